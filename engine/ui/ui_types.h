#pragma once
// Makes the UI element types nameable in templates and scripts.

namespace engine {

// Registers RectTransform, Graphic, Text, Image, RawImage, Button, Canvas and the controls (Toggle, Slider,
// Scrollbar, InputField) with the type registry; calling it again changes nothing. The template loader
// calls it before its first build.
void RegisterUiTypes();

}  // namespace engine
