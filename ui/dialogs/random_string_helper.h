#pragma once
// RandomStringHelper: the random name field of the name-entry panel. It fills its input field with a random
// role name (with or without a connector symbol), trims the placeholder, and hands the submitted name to
// a script check. The panel's controls call its operations. Lengths count characters, not bytes.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/lua/lua_ref.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

class RandomStringHelper : public engine::Component {
  ZR5_TYPE(RandomStringHelper, engine::Component, "RandomStringHelper")

 public:
  static void Describe(engine::TypeBuilder<RandomStringHelper>& t) {
    t.Field("InputTextPlaceholder", &RandomStringHelper::InputTextPlaceholder)
        .Field("InputText", &RandomStringHelper::InputText)
        .Field("inputField", &RandomStringHelper::inputField)
        .Field("ContainSpecialSymbol", &RandomStringHelper::ContainSpecialSymbol)
        .Field("randomStr", &RandomStringHelper::randomStr)
        .Field("charLimit", &RandomStringHelper::charLimit)
        .Method("GetRandomName", &RandomStringHelper::GetRandomName)
        .Method("EnableInputText", &RandomStringHelper::EnableInputText)
        .Method("OnSubmit", &RandomStringHelper::OnSubmit);
  }

  engine::Handle<engine::Text> InputTextPlaceholder;
  engine::Handle<engine::Text> InputText;
  engine::Handle<engine::InputField> inputField;
  // Whether generated names contain a connector (default true).
  bool ContainSpecialSymbol = true;
  std::string randomStr;
  // The input field's character limit when the component was created; 0 means none.
  std::int32_t charLimit = 0;
  // Checks a submitted name; may be none (the panel's script provides it).
  engine::LuaFunction CheckNameValid;

  // OnClick(ContainSpecialSymbol, false).
  void GetRandomName();
  // A name from the role-name generator, of the male list when `male`; with a limit, a longer name is cut
  // to its first charLimit - 1 characters. Shown in the text, the placeholder and the input field.
  void OnClick(bool SpecialSymbol, bool male);
  // Toggles ContainSpecialSymbol and shows `go` (the check mark) exactly when it is now on.
  void UpdateSpecialSymbol(engine::SceneObject* go);
  // A placeholder of more than 7 characters is cut to its first 6.
  void EnableInputText();
  // The placeholder takes the typed name, which goes to CheckNameValid when set.
  void OnSubmit();
  void SetInputField(engine::InputField* ip) { inputField = ip; }
  void SetTextTarget(engine::Text* itp, engine::Text* it, engine::InputField* ip);
  void SetTextTarget(engine::Text* it) { InputText = it; }

 protected:
  void OnCreate() override;
};
