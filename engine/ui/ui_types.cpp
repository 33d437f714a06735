#include "engine/ui/ui_types.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {

void RegisterUiTypes() {
  TypeRegistry::Register<RectTransform>();
  TypeRegistry::Register<Graphic>();
  TypeRegistry::Register<Text>();
  TypeRegistry::Register<Image>();
  TypeRegistry::Register<RawImage>();
  TypeRegistry::Register<Button>();
  TypeRegistry::Register<Canvas>();
  TypeRegistry::Register<Toggle>();
  TypeRegistry::Register<Slider>();
  TypeRegistry::Register<Scrollbar>();
  TypeRegistry::Register<InputField>();
}

}  // namespace engine
