#pragma once
// Makes the UI element types nameable in templates and scripts.

namespace engine {

// Registers the rectangle transform, the graphics (Graphic, Text, Image, RawImage), canvases with their
// scalers, groups and ray casters, the event system, the controls (Selectable, Button, Toggle, Slider,
// Scrollbar, ScrollRect, InputField, Dropdown) and the layout components (LayoutElement, ContentSizeFitter,
// the horizontal, vertical and grid layout groups) with the type registry; calling it again changes nothing.
// RegisterEngineTypes calls it at start.
void RegisterUiTypes();

}  // namespace engine
