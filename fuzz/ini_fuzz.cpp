// The INI reader (config.txt and the other INI texts): any text parses or is refused with its own error,
// every value reads as each type without a crash, and the saved text reads back as the same model.
#include <string>
#include <vector>

#include "engine/log/error.h"
#include "foundation/config/ini_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  Quillmore::IniFile ini(false);
  try {
    ini.Read_From_String(input.Text());
  } catch (const engine::DuplicateKeyError&) {
    return 0;
  }
  const std::string saved = ini.ToString();

  // Walk the saved form: each "[name]" selects, each "key=value" is read as text, integer and number.
  std::string_view rest = saved;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      if (!ini.goTo(line.substr(1, line.size() - 2))) zr5::fuzz::Fail("a saved section cannot be selected");
      continue;
    }
    const std::string_view key = line.substr(0, line.find('='));
    if (!ini.IsContainsName(key)) zr5::fuzz::Fail("a saved key is not in its section");
    (void)ini.GetValue_String(key, "");
    try {
      (void)ini.GetValue_Int(key, 0);
    } catch (const engine::FormatError&) {
    }
    try {
      (void)ini.GetValue_Float(key, 0.0f);
    } catch (const engine::FormatError&) {
    }
  }

  Quillmore::IniFile again(saved, false);
  if (again.ToString() != saved) zr5::fuzz::Fail("the saved text does not read back as the same model");
  return 0;
}
