#include "engine/ui/ui_types.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

void RegisterUiTypes() {
  TypeRegistry::Register<RectTransform>();
  TypeRegistry::Register<Graphic>();
  TypeRegistry::Register<Text>();
  TypeRegistry::Register<Image>();
  TypeRegistry::Register<RawImage>();
  TypeRegistry::Register<Button>();
  TypeRegistry::Register<Canvas>();
}

}  // namespace engine
