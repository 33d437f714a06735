// The frame's layout follows changes: an unchanged canvas lays nothing out, and a change lays out the
// layout group it reaches, by setter or by plain write, through activation and hierarchy too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"

namespace engine {
namespace {

// A row that counts its layouts.
class CountingRow : public HorizontalLayoutGroup {
  ZR5_TYPE(CountingRow, HorizontalLayoutGroup, "Test.CountingRow")

 public:
  // Counts in the horizontal half only, so that a layout running both axes isn't counted twice,
  // then lets the real row do its work.
  void SetLayoutHorizontal() override {
    ++layouts;
    HorizontalLayoutGroup::SetLayoutHorizontal();
  }
  int layouts = 0;
};

class LayoutUpdateTest : public ::testing::Test {
 protected:
  // Builds two rows of two cells, 50 wide each, so that a case can change one row and use the
  // other as the control. The steps at the end let the layout caused by the building itself
  // finish; otherwise it would show up in the counters. Forced expansion is off because it would
  // spread the cells over the 400 wide row and hide the preferred widths.
  void SetUp() override {
    RegisterUiTypes();
    Screen::SetSize(800, 600);
    SceneObject* root = SceneObject::Create("Canvas");
    canvas = root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    for (int r = 0; r < 2; ++r) {
      RectTransform* row = Make("row" + std::to_string(r), canvas, {400, 20});
      rows[r] = row->GetSceneObject()->AddComponent<CountingRow>();
      rows[r]->childForceExpandWidth = false;
      for (int c = 0; c < 2; ++c) {
        RectTransform* cell = Make("cell", row, {10, 10});
        cells[r][c] = cell;
        elements[r][c] = cell->GetSceneObject()->AddComponent<LayoutElement>();
        elements[r][c]->SetPreferredWidth(50);
      }
    }
    Step();
    Step();
  }
  void TearDown() override { Engine::Reset(); }

  static RectTransform* Make(const std::string& name, Transform* parent, Vector2 size) {
    auto* rect = SceneObject::Create(name, parent)->AddComponent<RectTransform>();
    rect->sizeDelta = size;
    return rect;
  }
  static void Step() { Engine::Get().Step(0.02f); }
  // Clears only the two counters; the engine and the canvas stay as they are.
  void Reset() { rows[0]->layouts = rows[1]->layouts = 0; }

 public:  // for the cases' changes
  // Public because the change functions reach these through a LayoutUpdateTest reference, and a
  // test class derived from the fixture may not use protected members that way.
  RectTransform* canvas = nullptr;
  CountingRow* rows[2] = {};
  RectTransform* cells[2][2] = {};
  LayoutElement* elements[2][2] = {};
};

TEST_F(LayoutUpdateTest, AnUnchangedCanvasLaysNothingOut) {
  // Two neighbouring cells of 50 have their centres 25 + 25 = 50 apart, the base for the distances
  // in the other cases.
  EXPECT_FLOAT_EQ(cells[0][1]->LocalPosition().x - cells[0][0]->LocalPosition().x, 50.0f);
  Reset();
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(rows[0]->layouts, 0);
  EXPECT_EQ(rows[1]->layouts, 0);
}

// Each change lays out its own row in the next frame, and the other row not at all.
TEST_F(LayoutUpdateTest, AChangeLaysOutItsOwnGroupOnly) {
  // The distance is half of each cell's width plus the spacing: 40 + 25 = 65 once the first cell
  // is 80 wide, 50 + 7 = 57 with spacing, and -50 when the second cell goes first. Zero can mark
  // "not looked at" because none of the checked distances is zero.
  const struct {
    const char* what;
    std::function<void(LayoutUpdateTest&)> change;
    float secondCellAt;  // the second cell's centre from the first's after the change (0: not looked at)
  } cases[] = {
      {"a setter", [](LayoutUpdateTest& t) { t.elements[0][0]->SetPreferredWidth(80); }, 65},
      {"a plain write of a group's field", [](LayoutUpdateTest& t) { t.rows[0]->spacing = 7; }, 57},
      {"a deactivated cell",
       [](LayoutUpdateTest& t) {
         t.cells[0][0]->GetSceneObject()->SetActive(false);
         t.cells[0][1]->GetSceneObject()->SetActive(true);
       },
       0},
      {"a disabled layout element", [](LayoutUpdateTest& t) { t.elements[0][0]->SetEnabled(false); }, 0},
      {"a sibling move", [](LayoutUpdateTest& t) { t.cells[0][1]->SetAsFirstSibling(); }, -50},
  };
  for (const auto& c : cases) {
    // SetUp has already run once before the body, so tearing down first is right for the first
    // case as well. SetUp refills the row, cell and element pointers, and the change functions
    // read them only when called, so they don't hold on to the previous canvas.
    TearDown();  // a fresh canvas for each
    SetUp();
    Reset();
    c.change(*this);
    Step();
    // A frame may lay a row out more than once, so this asks only for at least one layout; the
    // other row must have none.
    EXPECT_GE(rows[0]->layouts, 1) << c.what;
    EXPECT_EQ(rows[1]->layouts, 0) << c.what;
    if (c.secondCellAt != 0) {
      EXPECT_FLOAT_EQ(cells[0][1]->LocalPosition().x - cells[0][0]->LocalPosition().x, c.secondCellAt)
          << c.what;
    }
    Reset();
    Step();
    EXPECT_EQ(rows[0]->layouts, 0) << c.what << ": laid out once, then left alone";
  }
}

TEST_F(LayoutUpdateTest, ACellMovedToAnotherRowLaysOutBoth) {
  cells[0][1]->SetParent(rows[1]->GetTransform(), false);
  // Cleared after the move, so the layouts counted below come from the frame's step and not from
  // SetParent itself.
  Reset();
  Step();
  EXPECT_GE(rows[0]->layouts, 1);
  EXPECT_GE(rows[1]->layouts, 1);
  // The moved cell becomes the third in its new row, one cell width after that row's second.
  EXPECT_FLOAT_EQ(cells[0][1]->LocalPosition().x - cells[1][1]->LocalPosition().x, 50.0f)
      << "placed after the row's own cells";
}

TEST_F(LayoutUpdateTest, APlainWriteOfATextLaysItsRowOutToTheNewSize) {
  auto* text = cells[1][0]->GetSceneObject()->AddComponent<Text>();
  // A negative width withdraws the element's 50, so the text's own width counts. The distance to
  // the next cell then grows with the text, being half its width plus 25.
  elements[1][0]->SetPreferredWidth(-1);
  text->text = "a";
  Step();
  const float one = cells[1][1]->LocalPosition().x - cells[1][0]->LocalPosition().x;
  Reset();
  text->text = "a much longer text";  // a plain write
  Step();
  EXPECT_EQ(rows[0]->layouts, 0);
  EXPECT_GT(cells[1][1]->LocalPosition().x - cells[1][0]->LocalPosition().x, one);
}

TEST_F(LayoutUpdateTest, ACanvasEnabledAgainLaysOutWhatChangedWhileItWasOff) {
  auto* c = canvas->GetSceneObject()->GetComponent<Canvas>();
  c->SetEnabled(false);
  Step();
  // The change is made while the canvas is off and must outlast the steps below without being laid
  // out. Once the canvas is back on, the distance becomes 15 + 25 = 40.
  elements[1][0]->SetPreferredWidth(30);
  Step();
  Step();
  EXPECT_FLOAT_EQ(cells[1][1]->LocalPosition().x - cells[1][0]->LocalPosition().x, 50.0f) << "not yet";
  c->SetEnabled(true);
  Step();
  EXPECT_FLOAT_EQ(cells[1][1]->LocalPosition().x - cells[1][0]->LocalPosition().x, 40.0f);
}

}  // namespace
}  // namespace engine
