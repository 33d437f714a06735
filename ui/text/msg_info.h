#pragma once
// MsgInfo: a toast waiting in the toast queue: its text, its kind and its background sprite.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/object.h"
#include "engine/render/sprite.h"

struct MsgInfo {
  // An empty message of kind 1 without sprite.
  MsgInfo() = default;
  MsgInfo(std::string msg, std::int32_t type, engine::Handle<engine::Sprite> sprite)
      : msg(std::move(msg)), type(type), sprite(std::move(sprite)) {}

  std::string msg;
  std::int32_t type = 1;
  // May be none; reads as none once the sprite is destroyed.
  engine::Handle<engine::Sprite> sprite;
};
