// Fonts of bundles, as text measuring reads them (FreeType): any bytes measure every text, with the font's
// metrics or the fixed table, as finite widths and heights.
#include <cmath>
#include <string>

#include "engine/asset/font.h"
#include "engine/ui/text_generator.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  const engine::Font font(input.Bytes());
  engine::TextGenerationSettings settings;
  settings.font = &font;
  settings.fontSize = 24;
  settings.wrapWidth = 60;
  // Latin, a CJK character, an emoji beyond the first plane, the last code point and a line break.
  const std::string text = "Ab w\xe4\xbd\xa0\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\nzz";
  const float width = engine::TextGenerator::PreferredWidth(text, settings);
  const float height = engine::TextGenerator::PreferredHeight(text, settings);
  if (!std::isfinite(width) || !std::isfinite(height)) zr5::fuzz::Fail("a measure is not finite");
  (void)engine::TextGenerator::Lines(text, settings);
  return 0;
}
