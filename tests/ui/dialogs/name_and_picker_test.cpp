// The random name field and the number picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/ui/code_points.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/text/random_name.h"
#include "support/ui_scene.h"
#include "ui/dialogs/random_string_helper.h"
#include "ui/dialogs/repeat_list_view.h"
#include "ui/panels/atlas_name.h"

namespace {

using engine::Engine;
using engine::Input;
using engine::SceneObject;
using engine::Text;

// Counts code points, not bytes: "名字" is 2 here although it takes 6 bytes in UTF-8. Limits and
// cuts in these tests are in this unit.
std::size_t Characters(const std::string& s) {
  return engine::CodePointCount(s.data(), s.size());
}

class NameFieldTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  // A name panel whose input field has the limit `limit`, the helper made after it as a template would.
  static RandomStringHelper* Make(int limit) {
    SceneObject* panel = SceneObject::Create("NamePanel");
    // Kept inactive while the parts are put together, so the helper wakes at SetActive(true) below
    // and finds the field, its limit and both texts in place.
    panel->SetActive(false);
    SceneObject* field = SceneObject::Create("InputField", panel->GetTransform());
    field->AddComponent<engine::RectTransform>();
    auto* input = field->AddComponent<engine::InputField>();
    input->characterLimit = limit;
    for (const char* name : {"Placeholder", "Text"})
      SceneObject::Create(name, field->GetTransform())->AddComponent<Text>();
    auto* helper = panel->AddComponent<RandomStringHelper>();
    panel->SetActive(true);
    return helper;
  }
  // The name the generator gives next with the shared generator seeded with `seed`.
  static std::string NameFor(int seed, bool symbol) {
    // Drawing a name moves the shared generator on, so a test must seed it again with the same
    // number before the helper draws, or the two names differ.
    engine::Random::Shared().InitState(seed);
    return Quillmore::RandomName::GetName(false, symbol);
  }
};

// With a name of n characters and a limit of n - 2, the result has n - 3: ten characters under a
// limit of 8 are cut to 7. A limit of 0 means no cut, and a name exactly as long as the limit
// stays whole.
TEST_F(NameFieldTest, ANameLongerThanTheLimitIsCutToOneCharacterLessThanTheLimit) {
  RandomStringHelper* unlimited = Make(0);
  EXPECT_TRUE(unlimited->InputText);
  EXPECT_TRUE(unlimited->InputTextPlaceholder);
  EXPECT_TRUE(unlimited->inputField);
  EXPECT_EQ(unlimited->charLimit, 0);
  const std::string whole = NameFor(7, true);
  engine::Random::Shared().InitState(7);
  unlimited->GetRandomName();
  EXPECT_EQ(unlimited->randomStr, whole);
  EXPECT_EQ(unlimited->InputText->text, whole);
  EXPECT_EQ(unlimited->InputTextPlaceholder->text, whole);
  EXPECT_EQ(unlimited->inputField->GetText(), whole);

  const std::size_t length = Characters(whole);
  // Keeps the limit at 1 or more; a limit of 0 would switch the cut off and make the test
  // meaningless.
  ASSERT_GE(length, 3u);
  const int limit = static_cast<int>(length) - 2;
  RandomStringHelper* limited = Make(limit);
  EXPECT_EQ(limited->charLimit, limit);
  engine::Random::Shared().InitState(7);
  limited->OnClick(true, false);
  EXPECT_EQ(Characters(limited->randomStr), static_cast<std::size_t>(limit - 1));
  // rfind with position 0 can match at the very start alone, so a result of 0 means that the cut
  // name is a prefix of the whole one.
  EXPECT_EQ(whole.rfind(limited->randomStr, 0), 0u) << "a prefix of the name";

  // Exactly at the limit: whole.
  RandomStringHelper* exact = Make(static_cast<int>(length));
  engine::Random::Shared().InitState(7);
  exact->OnClick(true, false);
  EXPECT_EQ(exact->randomStr, whole);
}

TEST_F(NameFieldTest, TheSymbolToggleAndThePlaceholderCut) {
  RandomStringHelper* helper = Make(0);
  SceneObject* mark = SceneObject::Create("Check");
  // The helper starts with symbols allowed; each call flips the setting and shows or hides the
  // given mark to match.
  helper->UpdateSpecialSymbol(mark);
  EXPECT_FALSE(helper->ContainSpecialSymbol);
  EXPECT_FALSE(mark->ActiveSelf());
  const std::string plain = NameFor(3, false);
  engine::Random::Shared().InitState(3);
  helper->GetRandomName();
  EXPECT_EQ(helper->randomStr, plain) << "without the connector";
  helper->UpdateSpecialSymbol(mark);
  EXPECT_TRUE(mark->ActiveSelf());

  struct Case {
    std::string placeholder, expected;
  };
  // Seven characters stay, eight are cut to six. The last row shows that characters are counted:
  // eight Chinese characters, 24 bytes, become six characters, 18 bytes, with none split.
  for (const Case& c : std::vector<Case>{
           {"abcdefg", "abcdefg"}, {"abcdefgh", "abcdef"}, {"名字名字名字名字", "名字名字名字"}}) {
    helper->InputTextPlaceholder->text = c.placeholder;
    helper->EnableInputText();
    EXPECT_EQ(helper->InputTextPlaceholder->text, c.expected);
  }
  helper->InputText->text = "Typed";
  helper->OnSubmit();
  EXPECT_EQ(helper->InputTextPlaceholder->text, "Typed") << "no check set: nothing more";
}

class PickerTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  static RepeatListView* Make(engine::test::UiScene& ui, int cells) {
    engine::RectTransform* wheel = ui.Add("wheel", {0, 0}, {100, 300});
    // Inactive until the cells exist, because the picker collects its texts and fills them when it
    // wakes.
    wheel->GetSceneObject()->SetActive(false);
    for (int i = 0; i < cells; ++i)
      SceneObject::Create("cell", wheel)
          ->AddComponent<engine::RectTransform>()
          ->GetSceneObject()
          ->AddComponent<Text>();
    auto* picker = wheel->GetSceneObject()->AddComponent<RepeatListView>();
    wheel->GetSceneObject()->SetActive(true);
    return picker;
  }
  static std::vector<std::string> Cells(const RepeatListView* p) {
    std::vector<std::string> texts;
    // The chosen value is in the middle of this list, at index 2 of five, with its neighbours on
    // both sides.
    for (const auto& t : p->textArray) texts.push_back(t->text);
    return texts;
  }
};

using Texts = std::vector<std::string>;

// The default range is 0 to 10. Around 0, five cells stand for -2 to 2, and values below the range
// gain 11: -2 becomes 09 and -1 becomes 10. The chosen value itself is clamped, not wrapped, so 15
// gives 10 and -3 gives 00.
TEST_F(PickerTest, ValuesWrapAroundTheRangeAndShowTwoDigits) {
  engine::test::UiScene ui;
  RepeatListView* p = Make(ui, 5);
  EXPECT_EQ(Cells(p), (Texts{"09", "10", "00", "01", "02"})) << "made centred on minNum";
  EXPECT_EQ(p->GetValue(), "00");
  p->SetValue(15);
  EXPECT_EQ(p->GetValue(), "10");
  EXPECT_EQ(Cells(p), (Texts{"08", "09", "10", "00", "01"}));
  p->SetValue(-3);
  EXPECT_EQ(p->GetValue(), "00");
  EXPECT_EQ(p->GetTrueValue(11), 0);
  EXPECT_EQ(p->GetTrueValue(-1), 10);
  EXPECT_EQ(p->GetTrueValue(4), 4);
  // A range narrower than the wheel.
  p->minNum = 1;
  p->maxNum = 2;
  p->SetValue(1);
  // The range 1 to 2 has a span of 2 and the cells stand for -1 to 3: -1 and 0 gain 2 and become 1
  // and 2, while 3 loses 2 and becomes 1.
  EXPECT_EQ(Cells(p), (Texts{"01", "02", "01", "02", "01"}));
  // With a span of 1, the cells for 3 and 5 wrap to 4, but 2 reaches just 3 and 6 just 5. Those
  // two are still outside, so they take the bound, 4.
  p->minNum = p->maxNum = 4;
  p->SetValue(4);
  EXPECT_EQ(Cells(p), (Texts{"04", "04", "04", "04", "04"})) << "still outside after one wrap: the bound";
}

// Distance is measured from where the last step was taken, or from the start of the touch. The
// move to 19 takes no step and leaves that point at 0, so 20 is enough; after the jump to 120, the
// moves to 90 and 70 are 30 and 20 pixels down, one step each.
TEST_F(PickerTest, DragsMoveTheWheelOneStepPerEventOnceSensitiveIsReached) {
  engine::test::UiScene ui;
  RepeatListView* p = Make(ui, 5);
  p->SetValue(10);
  Input::BeginTouch(0, ui.ScreenAt());
  // One engine step after each touch change makes it a drag event of its own; two moves before a
  // step could not be told apart.
  engine::test::UiScene::Step();
  Input::MoveTouch(0, ui.ScreenAt({0, 19}));
  engine::test::UiScene::Step();
  EXPECT_EQ(p->GetValue(), "10") << "19 pixels are not enough";
  Input::MoveTouch(0, ui.ScreenAt({0, 20}));
  engine::test::UiScene::Step();
  EXPECT_EQ(p->GetValue(), "00") << "up by 20 pixels: 10 wraps to 00";
  Input::MoveTouch(0, ui.ScreenAt({0, 120}));
  engine::test::UiScene::Step();
  EXPECT_EQ(p->GetValue(), "01") << "one step per drag event, however far";
  Input::MoveTouch(0, ui.ScreenAt({0, 90}));
  engine::test::UiScene::Step();
  EXPECT_EQ(p->GetValue(), "00");
  Input::MoveTouch(0, ui.ScreenAt({0, 70}));
  engine::test::UiScene::Step();
  EXPECT_EQ(p->GetValue(), "10") << "down: 00 wraps to 10";
  Input::EndTouch(0);
  engine::test::UiScene::Step();
}

// Compares the characters of the C strings, not their addresses. These constants are resource
// paths, so a changed letter would point to a different atlas.
TEST(AtlasNameTest, TheFiveSharedAtlases) {
  EXPECT_STREQ(AtlasName::Main, "Atlas/main/main");
  EXPECT_STREQ(AtlasName::Common, "Atlas/common/common");
  EXPECT_STREQ(AtlasName::Title, "Atlas/title/title");
  EXPECT_STREQ(AtlasName::Npc, "Atlas/npc/npc");
  EXPECT_STREQ(AtlasName::Fight, "Atlas/fight/fight");
}

}  // namespace
