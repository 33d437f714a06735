/*
 * Turns timeline JSON text into shared skill records. Read parses the text and hands the root to a
 * Mapper, which walks down through skills, blocks and events, fills each field whose value has the
 * right type and counts the values that do not, so a defect costs that value and not the whole
 * text. One ReadSkills maps anew on every call; the other first looks in a static map of weak
 * references, which has no lock and so relies on main-thread use.
 */
#include "skill/skill_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "engine/asset/asset.h"
#include "engine/core/json.h"
#include "engine/log/log.h"

namespace Zal::Skill {
namespace {

using Json = nlohmann::json;

// Maps one document, noting every value of the wrong type (the first one by its path).
class Mapper {
 public:
  // Read has already checked that the root is an object. A text without SkillList gives an empty
  // record set and counts as no defect.
  std::shared_ptr<G_Skills> Skills(const Json& root) {
    auto skills = std::make_shared<G_Skills>();
    for (const auto& [key, value] : root.items())
      if (key == "SkillList") List(value, "SkillList", skills->SkillList, &Mapper::Skill);
    return skills;
  }

  // The count covers every defect, while the two strings below describe only the one met when the
  // count was still zero.
  int wrong = 0;
  std::string firstPath;
  std::string firstWants;

 private:
  // A member function that maps one list element; this lets List serve skills, blocks and events
  // alike. A reader may assume an object, since List checks that before the call.
  template <typename T>
  using Reader = std::shared_ptr<T> (Mapper::*)(const Json&, const std::string&);

  template <typename T>
  void List(const Json& value, const std::string& path, std::vector<std::shared_ptr<T>>& out,
            Reader<T> read) {
    if (!value.is_array()) return Wrong(path, "an array");
    for (std::size_t i = 0; i < value.size(); ++i) {
      // The index is the one in the JSON, not in the output. For [{}, 5, {}] under SkillList the
      // complaint names SkillList[1], yet two records come out and the last one sits at index 1.
      const std::string at = fmt::format("{}[{}]", path, i);
      if (!value[i].is_object()) {
        Wrong(at, "an object");
        continue;
      }
      out.push_back((this->*read)(value[i], at));
    }
  }

  std::shared_ptr<G_Skill> Skill(const Json& object, const std::string& path) {
    auto skill = std::make_shared<G_Skill>();
    for (const auto& [key, value] : object.items()) {
      if (key == "Id")
        Int(value, path + ".Id", skill->Id);
      else if (key == "Blocks")
        List(value, path + ".Blocks", skill->Blocks, &Mapper::Block);
    }
    return skill;
  }

  std::shared_ptr<G_SkillBlock> Block(const Json& object, const std::string& path) {
    auto block = std::make_shared<G_SkillBlock>();
    for (const auto& [key, value] : object.items()) {
      if (key == "AniName")
        Text(value, path + ".AniName", block->AniName);
      else if (key == "Events")
        List(value, path + ".Events", block->Events, &Mapper::Event);
    }
    return block;
  }

  std::shared_ptr<G_SkillEvent> Event(const Json& object, const std::string& path) {
    auto e = std::make_shared<G_SkillEvent>();
    // Pairs a JSON key with the member it fills, so a new text field needs only a new row in the
    // table.
    struct Texts {
      const char* key;
      std::string G_SkillEvent::*field;
    };
    static constexpr Texts kTexts[] = {{"EventName", &G_SkillEvent::EventName},
                                       {"StrParam0", &G_SkillEvent::StrParam0},
                                       {"StrParam1", &G_SkillEvent::StrParam1},
                                       {"StrParam2", &G_SkillEvent::StrParam2},
                                       {"JsonObjectParam", &G_SkillEvent::JsonObjectParam}};
    struct Flags {
      const char* key;
      bool G_SkillEvent::*field;
    };
    static constexpr Flags kFlags[] = {{"BoolParams0", &G_SkillEvent::BoolParams0},
                                       {"BoolParams1", &G_SkillEvent::BoolParams1},
                                       {"BoolParams2", &G_SkillEvent::BoolParams2},
                                       {"BoolParams3", &G_SkillEvent::BoolParams3}};
    struct Numbers {
      const char* key;
      double G_SkillEvent::*field;
    };
    static constexpr Numbers kNumbers[] = {{"DoubleParams0", &G_SkillEvent::DoubleParams0},
                                           {"DoubleParams1", &G_SkillEvent::DoubleParams1},
                                           {"DoubleParams2", &G_SkillEvent::DoubleParams2},
                                           {"DoubleParams3", &G_SkillEvent::DoubleParams3}};
    for (const auto& [key, value] : object.items()) {
      const std::string at = path + "." + key;
      if (key == "FrameId") {
        Int(value, at, e->FrameId);
      } else if (key == "Vec4Params0") {
        Vector(value, at, e->Vec4Params0);
      } else if (key == "Vec4Params1") {
        Vector(value, at, e->Vec4Params1);
      } else {
        // The keys of the three tables are distinct, so at most one row matches. A key found in
        // none of them is passed over without counting as a defect.
        for (const Texts& t : kTexts)
          if (key == t.key) Text(value, at, (*e).*t.field);
        for (const Flags& f : kFlags)
          if (key == f.key) Flag(value, at, (*e).*f.field);
        for (const Numbers& n : kNumbers)
          if (key == n.key) Number(value, at, (*e).*n.field);
      }
    }
    return e;
  }

  // Components are judged one by one: {"x": 1, "y": "2"} sets x to 1, leaves y at its default and
  // counts one defect at path ".y".
  void Vector(const Json& value, const std::string& path, G_Vector4& out) {
    if (!value.is_object()) return Wrong(path, "an object");
    for (const auto& [key, component] : value.items()) {
      if (key == "x") Number(component, path + ".x", out.x);
      if (key == "y") Number(component, path + ".y", out.y);
      if (key == "z") Number(component, path + ".z", out.z);
      if (key == "w") Number(component, path + ".w", out.w);
    }
  }

  void Int(const Json& value, const std::string& path, std::int32_t& out) {
    // A float such as 5.0 is refused even though it is whole. The unsigned case is compared as
    // unsigned because a value beyond the signed 64-bit range would turn negative if read as
    // signed and could pass the check; 3000000000 is above 2147483647 and ends in Wrong.
    if (value.is_number_integer()) {
      // Both signed and unsigned storage: compare as the wider signed type where it fits.
      if (value.is_number_unsigned()
              ? value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
              : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                    value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max()) {
        out = static_cast<std::int32_t>(value.get<std::int64_t>());
        return;
      }
    }
    Wrong(path, "a 32-bit integer");
  }
  // Takes integers as well as floats, so 3 is read as 3.0.
  void Number(const Json& value, const std::string& path, double& out) {
    if (value.is_number()) {
      out = value.get<double>();
      return;
    }
    Wrong(path, "a number");
  }
  void Flag(const Json& value, const std::string& path, bool& out) {
    if (value.is_boolean()) {
      out = value.get<bool>();
      return;
    }
    Wrong(path, "true or false");
  }
  void Text(const Json& value, const std::string& path, std::string& out) {
    if (value.is_string()) {
      out = value.get<std::string>();
      return;
    }
    Wrong(path, "a string");
  }

  void Wrong(const std::string& path, const char* wants) {
    // First means first in the walk, and the JSON library iterates object keys in sorted order,
    // not in text order: a bad entry in Blocks is named before a bad Id of the same skill. A
    // refused object or array counts once, whatever it contains.
    if (wrong++ == 0) {
      firstPath = path;
      firstWants = wants;
    }
  }
};

}  // namespace

// The result points into SkillList itself, so it holds only while the records live and the list is
// unchanged; copy the shared pointer to keep the skill longer.
const std::shared_ptr<G_Skill>* G_Skills::Find(int id) const {
  for (const std::shared_ptr<G_Skill>& skill : SkillList)
    if (skill && skill->Id == id) return &skill;
  return nullptr;
}

namespace {

// The flag starts false and stays so on a null return; it becomes true only when the mapping met
// no defect.
std::shared_ptr<G_Skills> Read(std::string_view text, std::string_view heroName, bool& clean) {
  clean = false;
  // Timeline texts arrive by hot update: parsed as outside JSON, whose depth is bounded.
  std::optional<Json> root = engine::ParseOutsideJson(text);
  if (!root || !root->is_object()) return nullptr;
  Mapper mapper;
  std::shared_ptr<G_Skills> skills = mapper.Skills(*root);
  clean = mapper.wrong == 0;
  if (!clean)
    engine::Log::Warning("[策划]技能数据类型有误! 英雄id:{}: {} wants {}; {} value(s) kept their defaults",
                         heroName, mapper.firstPath, mapper.firstWants, mapper.wrong);
  return skills;
}

}  // namespace

std::shared_ptr<G_Skills> ReadSkills(std::string_view text, std::string_view heroName) {
  // Required by Read but dropped here: the caller learns of defects only from the log.
  bool clean = false;
  return Read(text, heroName, clean);
}

std::shared_ptr<G_Skills> ReadSkills(const engine::TextAsset& asset, std::string_view heroName) {
  // By the asset's id, which no later object takes; an entry lives while some player holds its records.
  static std::unordered_map<int, std::weak_ptr<G_Skills>> shared;
  static std::size_t sweepAt = 64;  // entries of released records are dropped when the map has doubled
  const int id = asset.GetInstanceID();
  if (auto found = shared.find(id); found != shared.end()) {
    // A hit returns the very records other holders use, and heroName plays no part in it.
    if (std::shared_ptr<G_Skills> skills = found->second.lock()) return skills;
    // The expired entry has to go, because emplace further down leaves an existing key untouched
    // and the new records would then never be shared.
    shared.erase(found);
  }
  bool clean = false;
  std::shared_ptr<G_Skills> skills = Read(asset.Text(), heroName, clean);
  // A text with defects is read again for each hero, so that each is warned of them.
  if (!skills || !clean) return skills;
  // Runs before the insertion. With 64 entries of which 40 are alive, 24 are dropped and the next
  // sweep waits for 80; with 10 alive the threshold stays at 64. This spreads the cost of sweeping
  // over many insertions.
  if (shared.size() >= sweepAt) {
    std::erase_if(shared, [](const auto& entry) { return entry.second.expired(); });
    sweepAt = std::max<std::size_t>(64, 2 * shared.size());
  }
  // The map keeps only a weak reference, so the returned pointer is the sole owner at this point.
  shared.emplace(id, skills);
  return skills;
}

}  // namespace Zal::Skill
