#pragma once
// The fill records of the inline sprite text: one per tag of a text, telling the renderers which sprite of
// which atlas to draw and where. The text computes the quad from its laid-out placeholder characters; the
// renderers read it and the animation changes its texture coordinates.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/vector.h"
#include "ui/emoji/sprite_asset.h"

namespace Glimmet {

class IFillData {
 public:
  virtual ~IFillData() = default;
  virtual const std::string& Tag() const = 0;
  virtual std::int32_t ID() const = 0;
  // The quad's corners in the text's local space: top left, top right, bottom right, bottom left.
  virtual std::array<engine::Vector3, 4>& pos() = 0;
  // The texture coordinates of the frame shown; shared with the atlas's frame, not copied.
  virtual const std::shared_ptr<const QuadUV>& uv() const = 0;
  virtual void setUv(std::shared_ptr<const QuadUV> uv) = 0;
  // True when the quad must not be drawn.
  virtual bool ignore() const = 0;
  virtual void setIgnore(bool ignore) = 0;
  // Places the quad centred between the two corners of the placeholder run; -1.
  virtual int Fill(const engine::Vector3& start, const engine::Vector3& end) = 0;
  // The index of the last vertex of the last placeholder character in the laid-out text.
  virtual int GetPositionIdx() const = 0;
  // The number of placeholder characters.
  virtual int GetFillCnt() const = 0;
  // The tag's match number in the source text.
  virtual int GetTagIndex() const = 0;
};

// One sprite tag. The placeholder run's place is kept in three fields of their own, so that any length of
// text and any number of tags can be placed.
class SpriteTagInfo : public IFillData {
 public:
  static constexpr int Dv = 1000;
  static constexpr int DV2 = 1000000;

  const std::string& Tag() const override { return tag_; }
  std::int32_t ID() const override { return id_; }
  std::array<engine::Vector3, 4>& pos() override { return pos_; }
  const std::shared_ptr<const QuadUV>& uv() const override { return uv_; }
  void setUv(std::shared_ptr<const QuadUV> uv) override { uv_ = std::move(uv); }
  bool ignore() const override { return ignore_; }
  void setIgnore(bool ignore) override { ignore_ = ignore; }
  int Fill(const engine::Vector3& start, const engine::Vector3& end) override;
  int GetPositionIdx() const override { return positionIdx_; }
  int GetFillCnt() const override { return fillCnt_; }
  int GetTagIndex() const override { return tagIndex_; }

  void FillIdxAndPlaceHolder(int idx, int tagidx, int fillcnt) {
    positionIdx_ = idx;
    tagIndex_ = tagidx;
    fillCnt_ = fillcnt;
  }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  void SetID(std::int32_t id) { id_ = id; }
  // Width and height of the quad.
  engine::Vector2 Size;

 private:
  std::string tag_;
  std::int32_t id_ = 0;
  std::array<engine::Vector3, 4> pos_{};
  std::shared_ptr<const QuadUV> uv_;
  bool ignore_ = false;
  int positionIdx_ = -1;
  int tagIndex_ = 0;
  int fillCnt_ = 0;
};

}  // namespace Glimmet
