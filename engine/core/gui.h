#pragma once
// The immediate-mode interface: components draw buttons and labels from their OnGui hook, which the frame
// loop calls in its interface passes, after the cameras have rendered. Nothing is drawn headless; the
// pass that paints (Repaint) records what was drawn, and the record of the last frame is what tests and
// the overlay's users read. Main thread only.
//
// Each frame has one pass per click waiting (GuiEvent::Click, in the order the clicks came) and then one
// Repaint pass; OnGui therefore runs several times in a frame. In a click pass the first button drawn that
// contains the click's point answers true, and draws nothing; in the Repaint pass every button answers
// false. Positions are pixels from the top left of the screen, y growing downwards.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class Component;

enum class GuiEvent {
  None,     // outside the interface passes
  Click,    // a click at Gui::ClickPoint()
  Repaint,  // the pass that draws
};

// How a label's text looks.
struct GuiStyle {
  // None: the interface's default font.
  Handle<Object> font;
  // 0: the font's own size.
  int fontSize = 0;
  Color textColor = Color::White;
};

enum class GuiElementKind { Button, Label };

// One element of a Repaint pass.
struct GuiElement {
  GuiElementKind kind = GuiElementKind::Label;
  Rect position;
  std::string text;
  GuiStyle style;
  // The component whose OnGui drew it.
  Handle<Component> owner;
};

class Gui {
 public:
  Gui() = delete;

  // A button: true in the click pass whose click it takes, else false; drawn in the Repaint pass.
  static bool Button(const Rect& position, std::string_view text);
  // A label in the default style, or in `style`; drawn in the Repaint pass.
  static void Label(const Rect& position, std::string_view text);
  static void Label(const Rect& position, std::string_view text, const GuiStyle& style);

  // The pass running now (None outside the passes), and the point of a click pass.
  static GuiEvent CurrentEvent();
  static Vector2 ClickPoint();

  // A click at `point` for the next frame's interface passes (the app's input and tests).
  static void Click(Vector2 point);
  // What the last Repaint pass drew, in drawing order; empty before the first.
  static const std::vector<GuiElement>& Drawn();
  // The elements of the last Repaint pass whose text is `text`.
  static std::vector<GuiElement> Find(std::string_view text);

  // ---- The frame loop ----

  // Clicks waiting for the next frame's passes (taken by the loop).
  static std::vector<Vector2> TakeClicks();
  // Opens a pass; elements drawn by `owner` from now on are its.
  static void BeginPass(GuiEvent event, Vector2 point = {});
  static void SetDrawingComponent(Component* owner);
  // Closes the pass; a Repaint pass becomes what Drawn() answers.
  static void EndPass();
  // Forgets clicks and records (the engine's reset).
  static void Reset();
};

}  // namespace engine
