#pragma once
// Lays rectangles into one atlas with a binary-tree (guillotine) packer: probes a series of atlas sizes,
// keeps the best-scoring layout, and when that is larger than the allowed maximum scales it down, packing
// again with larger minimum sizes when small images would vanish. One packer serves one packing.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "baking/kx_log.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/texture.h"

namespace Quillmore::Vorn::Core {

class KXTexturePacker {
 public:
  struct PixRect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    PixRect() = default;
    PixRect(std::int32_t xx, std::int32_t yy, std::int32_t ww, std::int32_t hh)
        : x(xx), y(yy), w(ww), h(hh) {}
  };

  struct Image {
    std::int32_t imgId = 0;
    std::int32_t w = 0, h = 0;  // padded size
    std::int32_t x = 0, y = 0;  // place, set when the result is read out
    Image(std::int32_t id, std::int32_t tw, std::int32_t th, std::int32_t padding, std::int32_t minImageSizeX,
          std::int32_t minImageSizeY);
    Image(const Image&) = default;
  };

  struct Node {
    std::array<std::unique_ptr<Node>, 2> child;
    PixRect r;
    std::shared_ptr<Image> img;

    bool isLeaf() const { return !child[0] || !child[1]; }
    // Places the image in the tree under this node; the node that took it, or none.
    Node* Insert(const std::shared_ptr<Image>& im, int handed);
  };

  struct ProbeResult {
    std::int32_t w = 0, h = 0;
    std::shared_ptr<Node> root;
    bool fitsInMaxSize = false;
    float efficiency = 0.0f;
    float squareness = 0.0f;

    void Set(std::int32_t ww, std::int32_t hh, std::shared_ptr<Node> r, bool fits, float e, float sq);
    float GetScore(bool doPowerOfTwoScore) const;
  };

  // Orders of images: negative when x goes first.
  struct ImageHeightComparer {
    int Compare(const Image& x, const Image& y) const;
  };
  struct ImageWidthComparer {
    int Compare(const Image& x, const Image& y) const;
  };
  struct ImageAreaComparer {
    int Compare(const Image& x, const Image& y) const;
  };
  struct ImgIDComparer {
    int Compare(const Image& x, const Image& y) const;
  };

  KXLogLevel LOG_LEVEL = KXLogLevel::info;
  std::shared_ptr<ProbeResult> bestRoot;
  bool doPowerOfTwoTextures = true;

  // One rectangle per (width, height) in input order, in atlas fractions; outW and outH the atlas size in
  // pixels. Empty, with a 0 by 0 atlas, when no packing could be found.
  std::vector<engine::Rect> GetRects(const std::vector<engine::Vector2>& imgWidthHeights, int maxDimension,
                                     int padding, int& outW, int& outH);
  std::vector<engine::Rect> _GetRects(const std::vector<engine::Vector2>& imgWidthHeights, int maxDimension,
                                      int padding, int minImageSizeX, int minImageSizeY, int masterImageSizeX,
                                      int masterImageSizeY, int& outW, int& outH, int recursionDepth);

  bool Probe(const std::vector<std::shared_ptr<Image>>& imgsToAdd, int idealAtlasW, int idealAtlasH,
             float imgArea, int maxAtlasDim, ProbeResult& pr);
  int StepWidthHeight(int oldVal, int step, int maxDim) const;
  static int CeilToNearestPowerOfTwo(float x);
  static int RoundToNearestPositivePowerOfTwo(float x);
  static void GetExtent(const Node* r, int& x, int& y);
  static void flattenTree(const Node* r, std::vector<std::shared_ptr<Image>>& putHere);
  // Debugging aids.
  static void printTree(const Node* r, const std::string& spc);
  static std::shared_ptr<engine::Texture2D> createFilledTex(const engine::Color& c, int w, int h);
};

}  // namespace Quillmore::Vorn::Core
