/*
 * Enters the interface's component types in the type registry in one pass, from RectTransform and
 * the graphics through the canvas and the controls to the layout groups.
 */
#include "engine/ui/ui_types.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mesh_graphic.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {

// Register is a template called with the type itself, so a new component needs both its header
// included above and a line of its own here. Base types are entered as well as the types built on
// them: Selectable has its line ahead of Toggle, which derives from it.
void RegisterUiTypes() {
  TypeRegistry::Register<RectTransform>();
  TypeRegistry::Register<Graphic>();
  TypeRegistry::Register<MeshGraphic>();
  TypeRegistry::Register<Text>();
  TypeRegistry::Register<Image>();
  TypeRegistry::Register<RawImage>();
  TypeRegistry::Register<Canvas>();
  TypeRegistry::Register<CanvasScaler>();
  TypeRegistry::Register<CanvasGroup>();
  TypeRegistry::Register<GraphicRaycaster>();
  TypeRegistry::Register<EventSystem>();
  TypeRegistry::Register<Selectable>();
  TypeRegistry::Register<Button>();
  TypeRegistry::Register<Toggle>();
  TypeRegistry::Register<Slider>();
  TypeRegistry::Register<Scrollbar>();
  TypeRegistry::Register<ScrollRect>();
  TypeRegistry::Register<InputField>();
  TypeRegistry::Register<Dropdown>();
  TypeRegistry::Register<LayoutElement>();
  TypeRegistry::Register<ContentSizeFitter>();
  TypeRegistry::Register<HorizontalLayoutGroup>();
  TypeRegistry::Register<VerticalLayoutGroup>();
  TypeRegistry::Register<GridLayoutGroup>();
}

}  // namespace engine
