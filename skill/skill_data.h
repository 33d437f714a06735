#pragma once
// The skill timeline records: one hero's skills, each a list of blocks that play one pose clip (or a virtual
// clip without animation) and list frame events; an event names its handler and carries generic
// parameters whose meaning the handler gives. The timeline text is a JSON document mapped onto these
// records by field name (ReadSkills). Nothing changes the records after loading; handlers keep their event
// record by shared pointer. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {
class TextAsset;
}  // namespace engine

namespace Zal::Skill {

struct G_Vector4 {
  G_Vector4() = default;
  G_Vector4(double x, double y, double z, double w) : x(x), y(y), z(z), w(w) {}
  double x = 0, y = 0, z = 0, w = 0;
};

// One frame event. An engine object shared by pointer, so that the event registry hands it to a handler's
// constructor through the handler's type description.
class G_SkillEvent : public engine::Object, public std::enable_shared_from_this<G_SkillEvent> {
  ZR5_TYPE(G_SkillEvent, engine::Object, "Zal.Skill.G_SkillEvent")

 public:
  std::int32_t FrameId = -1;
  std::string EventName = "null";
  std::string StrParam0, StrParam1, StrParam2;
  bool BoolParams0 = true;
  bool BoolParams1 = false, BoolParams2 = false, BoolParams3 = false;
  double DoubleParams0 = 0, DoubleParams1 = 0, DoubleParams2 = 0, DoubleParams3 = 0;
  G_Vector4 Vec4Params0, Vec4Params1;
  std::string JsonObjectParam;
};

using G_SkillEventList = std::vector<std::shared_ptr<G_SkillEvent>>;

struct G_SkillBlock {
  // A clip name of the unit's pose player; "extenframe" in any letter case makes the block virtual.
  std::string AniName = "null";
  G_SkillEventList Events;
};

struct G_Skill {
  std::int32_t Id = -1;
  std::vector<std::shared_ptr<G_SkillBlock>> Blocks;
};

struct G_Skills {
  std::vector<std::shared_ptr<G_Skill>> SkillList;

  // The first skill of that id, or none.
  const std::shared_ptr<G_Skill>* Find(int id) const;
};

// Maps a timeline text onto the records: keys are field names (exact case), a key that names no field is
// skipped with its value, an absent key keeps its default. A value of the wrong JSON type keeps the field's
// default (a list element that is not an object is left out); the text's defects are reported in one
// warning naming `heroName`. None when the text is not JSON (or nests too deeply) or its root is not an
// object. Never throws.
std::shared_ptr<G_Skills> ReadSkills(std::string_view text, std::string_view heroName);
// The same for a timeline asset, whose records are shared: units made from one template read one copy of
// them while any of them holds it (a text with defects is read, and warned of, for each hero). Main thread.
std::shared_ptr<G_Skills> ReadSkills(const engine::TextAsset& asset, std::string_view heroName);

}  // namespace Zal::Skill
