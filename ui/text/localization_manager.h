#pragma once
// The localization table: the id-to-text rows of the sheet "Language/MultiLanguage.asset" kept in the
// bundles, rebuilt for the current language. The scripts read it through their binding; the text
// component reads it when a panel is created. Main thread only; the table is static and unlocked.
//
// The sheet is a data asset of type MultiLanguage. Each row of its dataArray is a pair of texts, the id and
// the text of the one column, zh_cn:
//
//   {"type": "MultiLanguage",
//    "fields": {"SheetName": "MultiLanguage", "WorksheetName": "Sheet1",
//               "dataArray": [["LOGIN_TITLE", "登录"], ["LOGIN_HINT", "第一行\\n第二行"]]}}

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/asset/data_asset.h"
#include "engine/core/engine.h"
#include "engine/core/value.h"

// One row of the sheet.
class MultiLanguageData {
 public:
  const std::string& ID() const { return id; }
  void setID(std::string value) { id = std::move(value); }
  const std::string& ZH_CN() const { return zh_cn; }
  void setZH_CN(std::string value) { zh_cn = std::move(value); }

  std::string id;
  std::string zh_cn;
};

// A row travels as the list [id, zh_cn]; a null cell reads as the empty text.
template <>
struct engine::ValueTraits<MultiLanguageData> {
  static Value ToValue(const MultiLanguageData& row) { return Value(Value::List{row.id, row.zh_cn}); }
  static bool FromValue(const Value& v, MultiLanguageData& out) {
    const Value::List* cells = v.AsList();
    if (!cells || cells->size() != 2) return false;
    MultiLanguageData row;
    if (!Cell((*cells)[0], row.id) || !Cell((*cells)[1], row.zh_cn)) return false;
    out = std::move(row);
    return true;
  }

 private:
  static bool Cell(const Value& v, std::string& out) {
    if (v.IsNil()) return out.clear(), true;
    return ValueTraits<std::string>::FromValue(v, out);
  }
};

// The sheet. Its rows are never missing: a sheet stored without (or with a null) dataArray has none.
class MultiLanguage : public engine::DataAsset {
  ZR5_TYPE(MultiLanguage, engine::DataAsset, "MultiLanguage")

 public:
  static void Describe(engine::TypeBuilder<MultiLanguage>& t) {
    t.Field("SheetName", &MultiLanguage::SheetName)
        .Field("WorksheetName", &MultiLanguage::WorksheetName)
        .Field("dataArray", &MultiLanguage::dataArray);
  }

  std::string SheetName;
  std::string WorksheetName;
  std::vector<MultiLanguageData> dataArray;

 protected:
  void ReleaseContent() override {
    DataAsset::ReleaseContent();
    std::vector<MultiLanguageData>().swap(dataArray);
  }
};

class LocalizationManager {
 public:
  // Its names are also folder names in the paths of localized sprites and textures.
  enum class LanguageType : std::int32_t { Default = 0, ZH_CN = 1, TC = 2, EN = 3 };

  LocalizationManager() = delete;

  // The sheet's asset key.
  static inline const std::string RESOURCES_EXCELASSETS = "Language/MultiLanguage.asset";
  // The loaded sheet: none until the first rebuild, then kept for the run (loaded again only when its
  // bundle was unloaded with its assets).
  static inline std::shared_ptr<MultiLanguage> m_MultiLanguage;
  // Row id to text, for the current language.
  static inline std::unordered_map<std::string, std::string> m_LanguageTextDic;
  // ZH_CN until SetLanguage is called.
  static inline LanguageType curLanguage = LanguageType::ZH_CN;

  // Sets curLanguage from its exact name ("Default", "ZH_CN", "TC", "EN"); the table is not rebuilt.
  // engine::ArgumentError for any other text, curLanguage unchanged.
  static void SetLanguage(std::string_view language);
  // Rebuilds the table: the same as OnUpdateLanguage.
  static void InitLanguage();
  // Loads the sheet through the bundles on first use, then rebuilds the table for curLanguage: empty for
  // TC and EN; for Default and ZH_CN every row in order with a non-empty id, its text with each "\n" (the
  // two characters) made a line break. A repeated id logs "重复ID: " with the text already stored and ends
  // the walk, keeping the rows before it. A sheet that cannot be loaded leaves the table empty.
  static void OnUpdateLanguage();
  // The text of `id`; none when the id is empty or not in the table.
  static std::optional<std::string> GetLocalText(std::string_view id);
  // Whether the table holds at least one text.
  static bool IsAvalibleLanguage() { return !m_LanguageTextDic.empty(); }
  // The name of curLanguage.
  static std::string GetCurLanguage();

  // The name of a language; none for a value outside the enumeration.
  static std::optional<std::string_view> NameOf(LanguageType language);
  // The language of an exact name; none for any other text.
  static std::optional<LanguageType> Parse(std::string_view name);
};

// The table belongs to the run that built it: an engine reset gives the sheet, the table and the language
// their initial values.
inline const bool kLocalizationRestoredAtReset =
    engine::RestoreAtReset(LocalizationManager::m_MultiLanguage, LocalizationManager::m_LanguageTextDic,
                           LocalizationManager::curLanguage);
