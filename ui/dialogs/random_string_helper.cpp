/*
 * Fills the name field's widgets, which OnCreate finds by child path and which stay null when a
 * path leads nowhere. OnClick produces each random name, cuts it to the limit and pushes it to the
 * widgets that exist; GetRandomName goes through it with the stored symbol flag. OnSubmit works
 * the other way, reading the text widget and passing the name on.
 */
#include "ui/dialogs/random_string_helper.h"

#include "engine/core/scene_object.h"
#include "engine/ui/code_points.h"
#include "foundation/text/random_name.h"

namespace {

// The first `count` characters of `text`.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  // NextCodePoint moves i past one code point, so the cut falls between characters. A text with
  // fewer than count characters comes back whole.
  for (std::size_t n = 0; n < count && i < text.size(); ++n)
    engine::NextCodePoint(text.data(), text.size(), i);
  return text.substr(0, i);
}

std::size_t Characters(const std::string& text) {
  return engine::CodePointCount(text.data(), text.size());
}

template <typename T>
T* At(engine::SceneObject* root, const char* path) {
  engine::Transform* t = root->GetTransform()->Find(path);
  return t ? t->GetSceneObject()->GetComponent<T>() : nullptr;
}

}  // namespace

void RandomStringHelper::OnCreate() {
  engine::SceneObject* self = GetSceneObject();
  InputTextPlaceholder = At<engine::Text>(self, "InputField/Placeholder");
  InputText = At<engine::Text>(self, "InputField/Text");
  inputField = At<engine::InputField>(self, "InputField");
  // Read once: replacing inputField later leaves this limit as it is.
  charLimit = inputField ? inputField->characterLimit : 0;
}

void RandomStringHelper::GetRandomName() {
  OnClick(ContainSpecialSymbol, false);
}

void RandomStringHelper::OnClick(bool SpecialSymbol, bool male) {
  std::string name = Quillmore::RandomName::GetName(male, SpecialSymbol);
  // With a limit of 7, a 7-character name stays whole and an 8-character one is cut to 6. Testing
  // for a positive limit first keeps a negative one from becoming huge in the cast.
  if (charLimit > 0 && Characters(name) > static_cast<std::size_t>(charLimit))
    name = FirstCharacters(name, static_cast<std::size_t>(charLimit - 1));
  randomStr = name;
  if (InputText) InputText->text = name;
  if (InputTextPlaceholder) InputTextPlaceholder->text = name;
  if (inputField) inputField->SetText(name);
}

void RandomStringHelper::UpdateSpecialSymbol(engine::SceneObject* go) {
  ContainSpecialSymbol = !ContainSpecialSymbol;
  if (go) go->SetActive(ContainSpecialSymbol);
}

void RandomStringHelper::EnableInputText() {
  if (InputTextPlaceholder && Characters(InputTextPlaceholder->text) > 7)
    InputTextPlaceholder->text = FirstCharacters(InputTextPlaceholder->text, 6);
}

void RandomStringHelper::OnSubmit() {
  const std::string name = InputText ? InputText->text : std::string();
  if (InputTextPlaceholder) InputTextPlaceholder->text = name;
  if (CheckNameValid) CheckNameValid.Call(name);
}

void RandomStringHelper::SetTextTarget(engine::Text* itp, engine::Text* it, engine::InputField* ip) {
  InputTextPlaceholder = itp;
  InputText = it;
  inputField = ip;
}
