/*
 * Packs padded image sizes by trial: _GetRects sorts the images, guesses a starting size and has
 * Probe build a fresh tree at growing sizes, keeping the best-scoring one in bestRoot. The winning
 * tree is read back into the images, put in input order, shrunk if it exceeds the maximum and
 * turned into fractions without the padding. The trees of different probes share the image
 * objects, so an image's place means nothing until flattenTree has run on the winner. bestRoot
 * outlives a call and competes with later probes, so a repacking clears it first.
 */
#include "baking/atlas/kx_texture_packer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {
namespace {

using engine::Log;

// Puts the larger value first. The arguments are 64 bits wide because the product of two image
// sides can exceed 32 bits.
int Order(std::int64_t firstWhenLarger, std::int64_t other) {
  return firstWhenLarger > other ? -1 : (firstWhenLarger < other ? 1 : 0);
}

// Sizes as the packer counts them: whole pixels, truncated toward zero. Values no texture can have
// (negative, not finite, beyond any atlas) are bounded so that padded sizes and areas cannot overflow.
std::int32_t WholePixels(float v) {
  constexpr float kMax = 1 << 24;
  // The negated test also catches NaN, which would otherwise reach the integer cast.
  if (!(v > 0.0f)) return 0;
  return static_cast<std::int32_t>(std::min(v, kMax));
}

// Numbers of the diagnostics in their default text form.
std::string Num(float v) {
  return fmt::format("{}", v);
}

}  // namespace

// Padding counts on both sides before the minimum applies: with padding 2 and a minimum of 6, a 1
// by 1 image becomes 5 by 5 and is then raised to 6 by 6.
KXTexturePacker::Image::Image(std::int32_t id, std::int32_t tw, std::int32_t th, std::int32_t padding,
                              std::int32_t minImageSizeX, std::int32_t minImageSizeY)
    : imgId(id), w(std::max(tw + 2 * padding, minImageSizeX)), h(std::max(th + 2 * padding, minImageSizeY)) {}

// Searches depth first; handed picks the child that is tried first. A 4 by 2 image in an empty 8
// by 8 leaf splits it into 8 by 2 above 8 by 6, then the 8 by 2 part into two 4 by 2 halves, and
// takes the first.
KXTexturePacker::Node* KXTexturePacker::Node::Insert(const std::shared_ptr<Image>& im, int handed) {
  const int f = 1 - handed, s = handed;
  if (!isLeaf()) {
    if (Node* n = child[f]->Insert(im, handed)) return n;
    return child[s]->Insert(im, handed);
  }
  if (img) return nullptr;
  if (r.w < im->w || r.h < im->h) return nullptr;
  if (r.w == im->w && r.h == im->h) {
    img = im;
    return this;
  }
  child[f] = std::make_unique<Node>();
  child[s] = std::make_unique<Node>();
  const int dw = r.w - im->w, dh = r.h - im->h;
  // The cut runs across the side with more room to spare, which leaves the larger remainder in one
  // piece for later images.
  if (dw > dh) {
    child[f]->r = PixRect(r.x, r.y, im->w, r.h);
    child[s]->r = PixRect(r.x + im->w, r.y, r.w - im->w, r.h);
  } else {
    child[f]->r = PixRect(r.x, r.y, r.w, im->h);
    child[s]->r = PixRect(r.x, r.y + im->h, r.w, r.h - im->h);
  }
  // This cannot fail: the first child matches the image in one dimension and is at least as large
  // in the other, so at most one more split follows.
  return child[f]->Insert(im, handed);
}

void KXTexturePacker::ProbeResult::Set(std::int32_t ww, std::int32_t hh, std::shared_ptr<Node> r, bool fits,
                                       float e, float sq) {
  w = ww;
  h = hh;
  root = std::move(r);
  fitsInMaxSize = fits;
  efficiency = e;
  squareness = sq;
}

// With powers of two, fitting is worth 2 and efficiency about 1 at most, so a fitting layout beats
// an oversized one. Otherwise fitting is just a bonus: 1 + 0.5 + 2 * 0.6 = 2.7 for a fitting
// layout loses to 0 + 1 + 2 * 0.9 = 2.8 for an oversized one.
float KXTexturePacker::ProbeResult::GetScore(bool doPowerOfTwoScore) const {
  const float f = fitsInMaxSize ? 1.0f : 0.0f;
  if (doPowerOfTwoScore) return f * 2.0f + efficiency;
  return f + squareness + efficiency * 2.0f;
}

int KXTexturePacker::ImageHeightComparer::Compare(const Image& x, const Image& y) const {
  return Order(x.h, y.h);
}
int KXTexturePacker::ImageWidthComparer::Compare(const Image& x, const Image& y) const {
  return Order(x.w, y.w);
}
int KXTexturePacker::ImageAreaComparer::Compare(const Image& x, const Image& y) const {
  return Order(static_cast<std::int64_t>(x.w) * x.h, static_cast<std::int64_t>(y.w) * y.h);
}
// Negated to sort ascending, since an image's id is its index in the input.
int KXTexturePacker::ImgIDComparer::Compare(const Image& x, const Image& y) const {
  return -Order(x.imgId, y.imgId);
}

// The division turns the natural logarithm into base 2: 300 gives about 8.2, rounded up to 9,
// hence 512. The result is at least 2.
int KXTexturePacker::CeilToNearestPowerOfTwo(float x) {
  if (!(x > 1.0f)) return 2;
  const int p = static_cast<int>(std::pow(2.0f, std::ceil(std::log(x) / 0.6931472f)));
  return std::max(p, 2);
}

// Rounds the exponent, not the value: 300 gives about 8.2, rounded to 8, hence 256.
int KXTexturePacker::RoundToNearestPositivePowerOfTwo(float x) {
  if (!(x > 1.0f)) return 2;
  // Halves round to even, as the engine's rounding does.
  const int p = static_cast<int>(std::pow(2.0f, std::nearbyint(std::log(x) / 0.6931472f)));
  return std::max(p, 2);
}

// Powers of two double until they reach maxDim and grow by the step after that. Other sizes stop
// once at maxDim exactly, so that the largest allowed size gets its own probe: with maxDim 1024
// and step 150, 900 goes to 1024 and then to 1174.
int KXTexturePacker::StepWidthHeight(int oldVal, int step, int maxDim) const {
  if (doPowerOfTwoTextures && oldVal < maxDim) return oldVal * 2;
  int newVal = oldVal + step;
  if (newVal > maxDim && oldVal < maxDim) newVal = maxDim;
  return newVal;
}

// Finds the right and bottom edges of the area in use, which may be smaller than the probed size.
// It can only raise x and y, so the caller starts them at 0.
void KXTexturePacker::GetExtent(const Node* r, int& x, int& y) {
  if (!r) return;
  if (r->img) {
    x = std::max(x, r->r.x + r->img->w);
    y = std::max(y, r->r.y + r->img->h);
  }
  GetExtent(r->child[0].get(), x, y);
  GetExtent(r->child[1].get(), x, y);
}

// Copies each node's place into its image. Doing this during a probe would be useless, as the next
// probe places the same image objects elsewhere.
void KXTexturePacker::flattenTree(const Node* r, std::vector<std::shared_ptr<Image>>& putHere) {
  if (!r) return;
  if (r->img) {
    r->img->x = r->r.x;
    r->img->y = r->r.y;
    putHere.push_back(r->img);
  }
  flattenTree(r->child[0].get(), putHere);
  flattenTree(r->child[1].get(), putHere);
}

void KXTexturePacker::printTree(const Node* r, const std::string& spc) {
  if (!r) return;
  printTree(r->child[0].get(), spc + "  ");
  printTree(r->child[1].get(), spc + "  ");
}

std::shared_ptr<engine::Texture2D> KXTexturePacker::createFilledTex(const engine::Color& c, int w, int h) {
  auto t = std::make_shared<engine::Texture2D>(w, h);
  t->Fill(c);
  t->Apply();
  return t;
}

// Returns true when the images fit the probed size, even if that exceeds maxAtlasDim; the excess
// is recorded in the result's fitsInMaxSize. On false, pr is left untouched.
bool KXTexturePacker::Probe(const std::vector<std::shared_ptr<Image>>& imgsToAdd, int idealAtlasW,
                            int idealAtlasH, float imgArea, int maxAtlasDim, ProbeResult& pr) {
  auto root = std::make_shared<Node>();
  root->r = PixRect(0, 0, idealAtlasW, idealAtlasH);
  if (imgsToAdd.empty()) {
    Log::Error("Should never get here.");
    return false;
  }
  for (const auto& image : imgsToAdd)
    if (!root->Insert(image, 0)) return false;
  int ex = 0, ey = 0;
  GetExtent(root.get(), ex, ey);
  const bool fits = ex <= maxAtlasDim && ey <= maxAtlasDim;
  float area = 0.0f, squareness = 0.0f;
  if (doPowerOfTwoTextures) {
    // The area is that of the atlas as it would be created, with sides clamped to the maximum and
    // a ratio of at most 2 to 1. Each overlong side then scales the area up: an extent of 2048 by
    // 1000 under a maximum of 1024 counts as 2 * 1024 * 1024, which halves its efficiency.
    int aw = std::min(CeilToNearestPowerOfTwo(static_cast<float>(ex)), maxAtlasDim);
    int ah = std::min(CeilToNearestPowerOfTwo(static_cast<float>(ey)), maxAtlasDim);
    if (ah < aw / 2) ah = aw / 2;
    if (aw < ah / 2) aw = ah / 2;
    const float dim = static_cast<float>(maxAtlasDim);
    area = std::max(1.0f, static_cast<float>(ex) / dim) * static_cast<float>(aw) * static_cast<float>(ah) *
           std::max(1.0f, static_cast<float>(ey) / dim);
    squareness = 1.0f;
  } else {
    area = static_cast<float>(ex) * static_cast<float>(ey);
    squareness = static_cast<float>(std::min(ex, ey)) / static_cast<float>(std::max(ex, ey));
  }
  // This equals imgArea / area: images filling 768 of 1024 units score 0.75.
  const float efficiency = 1.0f - (area - imgArea) / area;
  pr.Set(ex, ey, root, fits, efficiency, squareness);
  if (LOG_LEVEL >= KXLogLevel::debug)
    KXLog::LogDebug("Probe success efficiency w=" + std::to_string(ex) + " h=" + std::to_string(ey) +
                    " e=" + Num(efficiency) + " sq=" + Num(squareness) + " fits=" + BoolText(fits));
  return true;
}

std::vector<engine::Rect> KXTexturePacker::GetRects(const std::vector<engine::Vector2>& imgWidthHeights,
                                                    int maxDimension, int padding, int& outW, int& outH) {
  // The 2 extra pixels are what remains of a tiny image once its padding is taken off again.
  const int minSize = 2 * padding + 2;
  return _GetRects(imgWidthHeights, maxDimension, padding, minSize, minSize, minSize, minSize, outW, outH, 0);
}

std::vector<engine::Rect> KXTexturePacker::_GetRects(const std::vector<engine::Vector2>& imgWidthHeights,
                                                     int maxDimension, int padding, int minImageSizeX,
                                                     int minImageSizeY, int masterImageSizeX,
                                                     int masterImageSizeY, int& outW, int& outH,
                                                     int recursionDepth) {
  const bool debug = LOG_LEVEL >= KXLogLevel::debug;
  if (debug)
    Log::Info(fmt::format(
        "_GetRects numImages={}, maxDimension={}, padding={}, minImageSizeX={}, minImageSizeY={}, "
        "masterImageSizeX={}, masterImageSizeY={}, recursionDepth={}",
        imgWidthHeights.size(), maxDimension, padding, minImageSizeX, minImageSizeY, masterImageSizeX,
        masterImageSizeY, recursionDepth));
  // Each repacking raises a minimum size and goes one level deeper; this bound stops the series
  // after depth 10.
  if (recursionDepth > 10) {
    Log::Error("Maximum recursion depth reached. Couldn't find packing for these textures.");
    outW = outH = 0;
    return {};
  }

  std::vector<std::shared_ptr<Image>> images;
  images.reserve(imgWidthHeights.size());
  int maxW = 0, maxH = 0;
  float imgArea = 0.0f;
  for (std::size_t i = 0; i < imgWidthHeights.size(); ++i) {
    auto image =
        std::make_shared<Image>(static_cast<std::int32_t>(i), WholePixels(imgWidthHeights[i].x),
                                WholePixels(imgWidthHeights[i].y), padding, minImageSizeX, minImageSizeY);
    maxW = std::max(maxW, image->w);
    maxH = std::max(maxH, image->h);
    imgArea += static_cast<float>(static_cast<std::int64_t>(image->w) * image->h);
    images.push_back(std::move(image));
  }

  const float ratio = static_cast<float>(maxH) / static_cast<float>(maxW);
  // A stable sort keeps images of equal key in input order, so the same input gives the same
  // layout.
  auto sortBy = [&images](auto comparer) {
    std::stable_sort(images.begin(), images.end(),
                     [&](const auto& a, const auto& b) { return comparer.Compare(*a, *b) < 0; });
  };
  if (ratio > 2.0f) {
    if (debug) KXLog::LogDebug("Using height Comparer");
    sortBy(ImageHeightComparer());
  } else if (ratio < 0.5f) {
    if (debug) KXLog::LogDebug("Using width Comparer");
    sortBy(ImageWidthComparer());
  } else {
    if (debug) KXLog::LogDebug("Using area Comparer");
    sortBy(ImageAreaComparer());
  }

  const int s = static_cast<int>(std::sqrt(imgArea));
  int w0 = s, h0 = s;
  if (doPowerOfTwoTextures) {
    w0 = h0 = RoundToNearestPositivePowerOfTwo(static_cast<float>(s));
  } else {
    // An atlas narrower than its widest image cannot work, so the start is stretched: four images
    // of 100 by 10 have area 4000 and s = 63, which becomes 100 by 40. Power-of-two starts are not
    // stretched and rely on the probing loop to grow.
    if (s < maxW) {
      w0 = maxW;
      h0 = std::max(static_cast<int>(std::ceil(imgArea / static_cast<float>(maxW))), maxH);
    }
    if (s < maxH) {
      h0 = maxH;
      w0 = std::max(static_cast<int>(std::ceil(imgArea / static_cast<float>(maxH))), maxW);
    }
  }
  if (w0 == 0) w0 = 1;
  if (h0 == 0) h0 = 1;
  // Steps are 15 percent of the starting side, and at least 1 so that the loops advance.
  const int stepW = std::max(1, static_cast<int>(static_cast<float>(w0) * 0.15f));
  const int stepH = std::max(1, static_cast<int>(static_cast<float>(h0) * 0.15f));
  // Bounds the search at 1000 times the ideal side. With no images it is 0, so no probe runs and
  // the result is empty.
  const std::int64_t limit = static_cast<std::int64_t>(s) * 1000;

  if (h0 < limit) {
    int h = h0;
    int fails = 0;
    // For each height, the width grows from w0 until the first success. The height then grows too,
    // until a height works at the starting width straight away (fails is 0), after which a taller
    // atlas has nothing left to gain.
    do {
      int w = w0;
      fails = 0;
      while (w < limit) {
        ProbeResult result;
        if (LOG_LEVEL >= KXLogLevel::trace) Log::Info(fmt::format("Probing h={} w={}", h, w));
        if (Probe(images, w, h, imgArea, maxDimension, result)) {
          // The strict comparison keeps the earlier layout on a tie.
          if (!bestRoot || result.GetScore(doPowerOfTwoTextures) > bestRoot->GetScore(doPowerOfTwoTextures))
            bestRoot = std::make_shared<ProbeResult>(std::move(result));
          break;
        }
        w = StepWidthHeight(w, stepW, maxDimension);
        ++fails;
        if (debug) KXLog::LogDebug(fmt::format("increasing Width h={} w={}", h, w));
      }
      h = StepWidthHeight(h, stepH, maxDimension);
      if (debug) KXLog::LogDebug(fmt::format("increasing Height h={} w={}", h, w));
    } while (fails != 0 && h < limit);
  }

  if (!bestRoot) {
    // Nothing to pack, or sizes no probe could start from: no layout exists.
    outW = outH = 0;
    if (!images.empty()) Log::Error("Couldn't find packing for these textures.");
    return {};
  }

  const ProbeResult& best = *bestRoot;
  if (doPowerOfTwoTextures) {
    // Must follow the same rules as the area in Probe, or the score would describe another atlas.
    // A best extent of 600 by 200 under 1024 gives 1024 by 256, then 1024 by 512.
    outW = std::min(CeilToNearestPowerOfTwo(static_cast<float>(best.w)), maxDimension);
    outH = std::min(CeilToNearestPowerOfTwo(static_cast<float>(best.h)), maxDimension);
    if (outH < outW / 2) outH = outW / 2;
    if (outW < outH / 2) outW = outH / 2;
  } else {
    outW = best.w;
    outH = best.h;
  }
  if (debug)
    KXLog::LogDebug(
        fmt::format("Best fit found: atlasW={} atlasH{} w={} h={} efficiency={} squareness={} fits in max "
                    "dimension={}",
                    outW, outH, best.w, best.h, Num(best.efficiency), Num(best.squareness),
                    BoolText(best.fitsInMaxSize)));

  std::vector<std::shared_ptr<Image>> placed;
  flattenTree(best.root.get(), placed);
  // The tree yields images in the order of its nodes; callers match rectangles to their input by
  // index.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return ImgIDComparer().Compare(*a, *b) < 0; });
  if (placed.size() != images.size()) Log::Error("Result images not the same lentgh as source");

  bool redo = false;
  int newMinX = minImageSizeX, newMinY = minImageSizeY;
  if (best.w > maxDimension) {
    const float t = static_cast<float>(maxDimension) / static_cast<float>(best.w);
    if (LOG_LEVEL >= KXLogLevel::warn) Log::Warning("Packing exceeded atlas width shrinking to " + Num(t));
    for (const auto& im : placed) {
      // The master size is the original minimum and stays fixed across repackings, while
      // minImageSizeX grows.
      if (t * static_cast<float>(im->w) < static_cast<float>(masterImageSizeX)) {
        if (debug)
          Log::Info(
              "Small images are being scaled to zero. Will need to redo packing with larger minTexSizeX.");
        // Divides by t so that the minimum survives the same shrink: 6 at t = 0.5 becomes 12.
        // Further small images in this loop compute the same value.
        newMinX = static_cast<int>(std::ceil(static_cast<float>(minImageSizeX) / t));
        redo = true;
      }
      // Both edges are scaled and truncated, and the width is their difference, so neighbours
      // still meet. At t = 0.5, x = 3 and w = 4 give edges 1 and 3; an image starting at 7 also
      // lands on 3.
      const int x = static_cast<int>(t * static_cast<float>(im->x));
      im->w = static_cast<int>(t * static_cast<float>(im->x + im->w)) - x;
      im->x = x;
    }
    outW = maxDimension;
  }
  if (best.h > maxDimension) {
    // Height has its own factor: an extent of 2048 by 1280 under 1024 shrinks by 0.5 and 0.8, so
    // proportions can change.
    const float t = static_cast<float>(maxDimension) / static_cast<float>(best.h);
    if (LOG_LEVEL >= KXLogLevel::warn) Log::Warning("Packing exceeded atlas height shrinking to " + Num(t));
    for (const auto& im : placed) {
      if (t * static_cast<float>(im->h) < static_cast<float>(masterImageSizeY)) {
        if (debug)
          Log::Info(
              "Small images are being scaled to zero. Will need to redo packing with larger minTexSizeY.");
        newMinY = static_cast<int>(std::ceil(static_cast<float>(minImageSizeY) / t));
        redo = true;
      }
      const int y = static_cast<int>(t * static_cast<float>(im->y));
      im->h = static_cast<int>(t * static_cast<float>(im->y + im->h)) - y;
      im->y = y;
    }
    outH = maxDimension;
  }

  if (redo) {
    if (debug) Log::Info("==================== REDOING PACKING ================");
    // Without this the rejected layout would compete with the new probes. The reference best may
    // dangle from here on and must not be used.
    bestRoot = nullptr;
    std::vector<engine::Rect> result =
        _GetRects(imgWidthHeights, maxDimension, padding, newMinX, newMinY, masterImageSizeX,
                  masterImageSizeY, outW, outH, recursionDepth + 1);
    if (debug) KXLog::LogDebug("Done GetRects");
    return result;
  }

  const float p = static_cast<float>(padding);
  const float aw = static_cast<float>(outW), ah = static_cast<float>(outH);
  std::vector<engine::Rect> rects;
  rects.reserve(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Image& im = *placed[i];
    // Moves in by the padding and drops it from both sides: in a 256-pixel atlas, x = 0, w = 68
    // and padding 2 give x = 2/256 and width 64/256. The padding is not scaled, even after a
    // shrink.
    const engine::Rect r(p / aw + static_cast<float>(im.x) / aw, p / ah + static_cast<float>(im.y) / ah,
                         static_cast<float>(im.w) / aw - 2.0f * p / aw,
                         static_cast<float>(im.h) / ah - 2.0f * p / ah);
    rects.push_back(r);
    if (debug)
      KXLog::LogDebug(fmt::format("Image: {} imgID={} x={} y={} w={} h={} padding={}", i, im.imgId,
                                  Num(r.x * aw), Num(r.y * ah), Num(r.width * aw), Num(r.height * ah),
                                  padding));
  }
  if (debug) KXLog::LogDebug("Done GetRects");
  return rects;
}

}  // namespace Quillmore::Vorn::Core
