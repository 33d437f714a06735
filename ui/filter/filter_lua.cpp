/*
 * Exposes the word filter to scripts and converts their loosely typed arguments on the way in. A
 * missing text becomes an empty one, and a missing word array turns a list edit into a no-op.
 * Array items of other types are turned into texts before they reach the filter's lists.
 */
#include "ui/filter/filter_lua.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/lua/lua_state.h"
#include "foundation/services/singleton_lua.h"
#include "ui/filter/sensitive_word_logic.h"

namespace Brimwick {
namespace {

// A script array's items as texts: strings as they are, numbers as the scripts print them ("5", "2.5").
std::vector<std::string> Texts(const std::vector<engine::Value>& items) {
  // One text comes out for each item, in the same order; nothing is skipped.
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const engine::Value& v : items) {
    if (const auto* s = v.Ptr<std::string>()) {
      texts.push_back(*s);
    } else if (const auto* i = v.Ptr<std::int64_t>()) {
      texts.push_back(std::to_string(*i));
    } else if (const auto* d = v.Ptr<double>()) {
      // The finite test comes first, and the 1e15 limit keeps the cast below within the 64-bit
      // range. So 5.0 becomes "5", while 2.5 and larger whole values go through the general
      // format.
      const bool whole = std::isfinite(*d) && std::floor(*d) == *d && std::fabs(*d) < 1e15;
      texts.push_back(whole ? std::to_string(static_cast<std::int64_t>(*d)) : fmt::format("{}", *d));
    } else if (const auto* b = v.Ptr<bool>()) {
      texts.push_back(*b ? "True" : "False");
    } else {
      // Items of other types, such as nested tables, enter the list as their type name.
      texts.push_back(v.TypeName());
    }
  }
  return texts;
}

using Words = std::optional<std::vector<engine::Value>>;
using Edit = void (SensitiveWordLogic::*)(const std::vector<std::string>&);

// A list edit that does nothing for a missing array.
auto EditOf(Edit edit) {
  // The member pointer is captured by value, so one wrapper serves the add and remove calls of all
  // the lists. An empty array is still passed on; only a missing one is ignored.
  return [edit](SensitiveWordLogic& logic, Words words) {
    if (words) (logic.*edit)(Texts(*words));
  };
}

}  // namespace

void BindFilter(engine::LuaState& lua) {
  using L = SensitiveWordLogic;
  using Text = std::optional<std::string>;
  engine::LuaClass<L> logic(lua);
  // The two "filter" entries differ in argument count, and the shorter one acts like a missing
  // replacement. The Chinese character checks use no instance state but are bound as methods, so
  // scripts call them on the instance, unlike GetSpellCode.
  Quillmore::BindSingleton(logic)
      .Static("GetInstance", [] { return L::GetInstance(); })
      .Method("filter",
              [](const L& l, Text src, Text replace) {
                // A missing replacement stays distinct from an empty one: the first passes no
                // value, the second an empty text. The view points into the `replace` parameter,
                // so it is valid only during this call.
                return l.filter(src.value_or(""), replace ? std::optional<std::string_view>(*replace)
                                                          : std::nullopt);
              })
      .Method("filter", [](const L& l, Text src) { return l.filter(src.value_or(""), std::nullopt); })
      .Method("isSensitive", [](const L& l, Text src) { return l.isSensitive(src.value_or("")); })
      .Method("isRiskLib", [](const L& l, Text src) { return l.isRiskLib(src.value_or("")); })
      .Method("isHighestSensitive", [](const L& l, Text src) { return l.isHighestSensitive(src.value_or("")); })
      .Method("isPinYinSensitive", [](const L& l, Text src) { return l.isPinYinSensitive(src.value_or("")); })
      .Method("isChineseCharacters", [](const L&, Text src) { return L::isChineseCharacters(src.value_or("")); })
      .Method("isAllChineseCharacters",
              [](const L&, Text src) { return L::isAllChineseCharacters(src.value_or("")); })
      .Static("GetSpellCode", [](Text text) { return L::GetSpellCode(text.value_or("")); })
      .Method("AddSensitiveWord", EditOf(&L::AddSensitiveWord))
      .Method("RemoveSensitiveWord", EditOf(&L::RemoveSensitiveWord))
      .Method("AddRiskLib", EditOf(&L::AddRiskLib))
      .Method("RemoveRiskLib", EditOf(&L::RemoveRiskLib))
      .Method("AddHighestSensitiveWord", EditOf(&L::AddHighestSensitiveWord))
      .Method("RemoveHighestSensitiveWord", EditOf(&L::RemoveHighestSensitiveWord))
      .Method("AddPinYinSensitiveWord", EditOf(&L::AddPinYinSensitiveWord))
      .Method("RemovePinYinSensitiveWord", EditOf(&L::RemovePinYinSensitiveWord));
}

}  // namespace Brimwick
