/*
 * One process-wide state carries each pass: BeginPass sets the event and point, the controls
 * called before EndPass either test the click or append to `drawing`, and EndPass publishes a
 * Repaint's list as `drawn`. SetDrawingComponent has to follow BeginPass, which clears the owner.
 * Clicks queue apart from this until TakeClicks empties them.
 */
#include "engine/core/gui.h"

#include <utility>

#include "engine/core/component.h"

namespace engine {
namespace {

struct GuiState {
  GuiEvent event = GuiEvent::None;
  Vector2 point;
  bool clickTaken = false;
  Handle<Component> owner;
  std::vector<GuiElement> drawing;
  std::vector<GuiElement> drawn;
  std::vector<Vector2> clicks;
};

GuiState& State() {
  static GuiState state;
  return state;
}

void Record(GuiElementKind kind, const Rect& position, std::string_view text, const GuiStyle& style) {
  GuiState& s = State();
  if (s.event != GuiEvent::Repaint) return;
  s.drawing.push_back({kind, position, std::string(text), style, s.owner});
}

}  // namespace

bool Gui::Button(const Rect& position, std::string_view text) {
  GuiState& s = State();
  if (s.event == GuiEvent::Click) {
    // Of overlapping buttons the first one called takes the click; the rest answer false for that
    // pass.
    if (s.clickTaken || !position.Contains(s.point)) return false;
    s.clickTaken = true;
    return true;
  }
  Record(GuiElementKind::Button, position, text, {});
  return false;
}

void Gui::Label(const Rect& position, std::string_view text) {
  Record(GuiElementKind::Label, position, text, {});
}

void Gui::Label(const Rect& position, std::string_view text, const GuiStyle& style) {
  Record(GuiElementKind::Label, position, text, style);
}

GuiEvent Gui::CurrentEvent() {
  return State().event;
}

Vector2 Gui::ClickPoint() {
  return State().point;
}

void Gui::Click(Vector2 point) {
  State().clicks.push_back(point);
}

const std::vector<GuiElement>& Gui::Drawn() {
  return State().drawn;
}

std::vector<GuiElement> Gui::Find(std::string_view text) {
  std::vector<GuiElement> found;
  for (const GuiElement& e : State().drawn)
    if (e.text == text) found.push_back(e);
  return found;
}

std::vector<Vector2> Gui::TakeClicks() {
  // Leaves an empty queue, so a click made while the taken ones are handled waits for the next
  // call.
  return std::exchange(State().clicks, {});
}

void Gui::BeginPass(GuiEvent event, Vector2 point) {
  GuiState& s = State();
  s.event = event;
  s.point = point;
  s.clickTaken = false;
  s.owner = nullptr;
  s.drawing.clear();
}

void Gui::SetDrawingComponent(Component* owner) {
  State().owner = owner;
}

void Gui::EndPass() {
  GuiState& s = State();
  // Only a Repaint replaces the record, so click passes leave the previous frame's elements
  // readable.
  if (s.event == GuiEvent::Repaint) s.drawn = std::move(s.drawing);
  // Also needed after the move, which leaves the vector's contents unspecified.
  s.drawing.clear();
  s.event = GuiEvent::None;
  s.owner = nullptr;
}

void Gui::Reset() {
  State() = GuiState{};
}

}  // namespace engine
