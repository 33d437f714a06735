#pragma once
// The error of a failed script run or call, as C++ sees it: the Lua message and, for errors raised while
// code ran, the traceback of the script stack where it was raised. what() holds both, message first.

#include <string>

#include "engine/log/error.h"

namespace engine {

class LuaError : public Error {
 public:
  explicit LuaError(std::string message, std::string traceback = {})
      : Error(traceback.empty() ? message : message + "\n" + traceback),
        message_(std::move(message)),
        traceback_(std::move(traceback)) {}

  // The Lua error message, as the script's error() or the runtime gave it ("Main.lua:3: boom").
  const std::string& Message() const { return message_; }
  // "stack traceback:" and its lines; empty for errors found before any code ran (loading, syntax).
  const std::string& Traceback() const { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

}  // namespace engine
