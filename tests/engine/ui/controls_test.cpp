/*
 * Sets the values of four controls from code and records what their change events report. A plain
 * setter limits the value and notifies only if the result differs from the current one; the
 * WithoutNotify setters change it silently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine {
namespace {

class ControlsTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(ControlsTest, ValuesAreKeptInRangeAndOnlyChangesAreHeard) {
  auto* slider = SceneObject::Create("Slider")->AddComponent<Slider>();
  slider->minValue = 1;
  slider->maxValue = 5;
  std::vector<float> heard;
  slider->onValueChanged.Add([&](float v) { heard.push_back(v); });
  slider->SetValue(9);
  slider->SetValue(9);  // no change
  slider->SetValue(-2);
  slider->wholeNumbers = true;
  slider->SetValue(2.6f);
  slider->SetValueWithoutNotify(4);
  // 9 is limited to 5 and its repeat is silent, -2 is limited to 1, and 2.6 is rounded to 3. The 4
  // set without notice is missing here but is the current value.
  EXPECT_EQ(heard, (std::vector<float>{5, 1, 3}));
  EXPECT_FLOAT_EQ(slider->Value(), 4);

  auto* bar = SceneObject::Create("Bar")->AddComponent<Scrollbar>();
  heard.clear();
  bar->onValueChanged.Add([&](float v) { heard.push_back(v); });
  // Limited to 1, the upper end of a scrollbar's range.
  bar->SetValue(1.5f);
  bar->SetValue(0.25f);
  EXPECT_EQ(heard, (std::vector<float>{1, 0.25f}));

  auto* toggle = SceneObject::Create("Toggle")->AddComponent<Toggle>();
  std::vector<bool> flips;
  toggle->onValueChanged.Add([&](bool on) { flips.push_back(on); });
  toggle->SetIsOn(true);
  toggle->SetIsOn(true);
  // Turns it off silently, which makes the next SetIsOn(true) a change again: two trues are heard
  // with no false between them.
  toggle->SetIsOnWithoutNotify(false);
  toggle->SetIsOn(true);
  EXPECT_EQ(flips, (std::vector<bool>{true, true}));

  auto* field = SceneObject::Create("Field")->AddComponent<InputField>();
  std::vector<std::string> texts;
  field->onValueChanged.Add([&](const std::string& t) { texts.push_back(t); });
  field->SetText("a");
  field->SetText("a");
  field->SetTextWithoutNotify("b");
  EXPECT_EQ(texts, (std::vector<std::string>{"a"}));
  EXPECT_EQ(field->GetText(), "b");
}

}  // namespace
}  // namespace engine
