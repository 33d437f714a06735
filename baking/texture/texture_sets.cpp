/*
 * Hashes source-material records and compares them by whether one sampling rectangle encloses the
 * other.
 */
#include "baking/texture/texture_sets.h"

#include <functional>

namespace Quillmore::Vorn::Core {

std::size_t MatAndTransformToMerged::GetHashCode() const {
  const std::size_t material = std::hash<const engine::Material*>()(mat.get());
  return material ^ obUVRectIfTilingSame.GetHashCode() ^ samplingRectMatAndUVTiling.GetHashCode();
}

int SamplingRectEnclosesComparer::Compare(const MatAndTransformToMerged& x,
                                          const MatAndTransformToMerged& y) const {
  if (x.samplingRectMatAndUVTiling == y.samplingRectMatAndUVTiling) return 0;
  // When neither rectangle encloses the other, both argument orders give 1, so the result does not
  // rank such a pair.
  return x.samplingRectMatAndUVTiling.Encloses(y.samplingRectMatAndUVTiling) ? -1 : 1;
}

}  // namespace Quillmore::Vorn::Core
