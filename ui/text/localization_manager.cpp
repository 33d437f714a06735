/*
 * Holds the current language and builds the id-to-text table that localized texts are read from.
 * SetLanguage only records the choice; OnUpdateLanguage loads the sheet if needed and refills the
 * table, so a change of language takes effect on texts after both have run in that order. The
 * sheet is kept between rebuilds, whereas the table is emptied and filled anew each time.
 */
#include "ui/text/localization_manager.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "resources/resource_manager.h"
#include "ui/text/localization_components.h"

namespace {

using LanguageType = LocalizationManager::LanguageType;

// The one list behind both NameOf and Parse, so the two directions cannot disagree. A new language
// needs a row here and a larger array size.
constexpr std::array<std::pair<std::string_view, LanguageType>, 4> kLanguages = {{
    {"Default", LanguageType::Default},
    {"ZH_CN", LanguageType::ZH_CN},
    {"TC", LanguageType::TC},
    {"EN", LanguageType::EN},
}};

// The sheet writes a line break as the two characters backslash and n.
std::string WithLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The four characters a, backslash, n, b become three: a, line break, b. A backslash at the
    // very end, or before any other character, is copied as it is, and the bound check keeps the
    // look-ahead inside the text.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

namespace {
// The language, the sheet and its table are run-wide: an engine reset starts them afresh.
const bool kResetHooked = [] {
  engine::Engine::AddResetListener([] {
    LocalizationManager::m_MultiLanguage.reset();
    LocalizationManager::m_LanguageTextDic.clear();
    LocalizationManager::curLanguage = LocalizationManager::LanguageType::ZH_CN;
  });
  return true;
}();
}  // namespace

std::optional<std::string_view> LocalizationManager::NameOf(LanguageType language) {
  for (const auto& [name, value] : kLanguages)
    if (value == language) return name;
  return std::nullopt;
}

std::optional<LanguageType> LocalizationManager::Parse(std::string_view name) {
  for (const auto& [known, value] : kLanguages)
    if (known == name) return value;
  return std::nullopt;
}

void LocalizationManager::SetLanguage(std::string_view language) {
  const std::optional<LanguageType> parsed = Parse(language);
  if (!parsed)
    throw engine::ArgumentError(fmt::format("\"{}\" is not a language (Default, ZH_CN, TC or EN)", language));
  curLanguage = *parsed;
}

void LocalizationManager::InitLanguage() {
  OnUpdateLanguage();
}

void LocalizationManager::OnUpdateLanguage() {
  // A held pointer is not enough: the sheet object can still exist after its asset is no longer
  // alive, and then it must be loaded again.
  if (!m_MultiLanguage || !m_MultiLanguage->IsAlive()) {
    // The sheet's type must be known before its entry is decoded.
    RegisterLocalizationTypes();
    m_MultiLanguage =
        Quillmore::Resources::ResourceManager::LoadAssetBundle<MultiLanguage>(RESOURCES_EXCELASSETS);
    if (!m_MultiLanguage)
      engine::Log::Warning("LocalizationManager: the sheet {} is not loaded; there are no localized texts",
                           RESOURCES_EXCELASSETS);
  }
  // Emptied before the early returns below, so TC, EN or a failed load cannot leave texts of the
  // previous language behind.
  m_LanguageTextDic.clear();
  if (curLanguage == LanguageType::TC || curLanguage == LanguageType::EN) return;
  if (!m_MultiLanguage) return;
  for (const MultiLanguageData& row : m_MultiLanguage->dataArray) {
    if (row.ID().empty()) continue;
    // try_emplace does not overwrite, so on a repeated id the iterator points to the row stored
    // first.
    auto [it, added] = m_LanguageTextDic.try_emplace(row.ID(), WithLineBreaks(row.ZH_CN()));
    if (!added) {
      engine::Log::Error("重复ID: {}", it->second);
      return;
    }
  }
}

std::optional<std::string> LocalizationManager::GetLocalText(std::string_view id) {
  if (id.empty()) return std::nullopt;
  auto it = m_LanguageTextDic.find(std::string(id));
  if (it == m_LanguageTextDic.end()) return std::nullopt;
  return it->second;
}

std::string LocalizationManager::GetCurLanguage() {
  // A value outside the enumeration gives its number, so 7 reads as "7", and the asset paths built
  // from this name would contain that number.
  if (std::optional<std::string_view> name = NameOf(curLanguage)) return std::string(*name);
  return std::to_string(static_cast<std::int32_t>(curLanguage));
}
