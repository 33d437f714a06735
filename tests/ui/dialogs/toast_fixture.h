#pragma once
// A toast template for the toast tests: the NotifyText root, "panel", its background "panel/bg" and the
// message "panel/bg/msg" (font size 30).

namespace zr5::test {

inline constexpr const char* kToastTemplate = R"({
  "name": "NotifyTextUi",
  "transform": { "type": "Engine.UI.RectTransform" },
  "components": [ { "type": "NotifyText", "fields": {
    "bgCtrl": { "ref": "panel/bg", "component": "Engine.UI.Image" },
    "msgCtrl": { "ref": "panel/bg/msg", "component": "Engine.UI.Text" },
    "panel": { "ref": "panel" } } } ],
  "children": [ { "name": "panel", "transform": { "type": "Engine.UI.RectTransform" }, "children": [
    { "name": "bg", "transform": { "type": "Engine.UI.RectTransform", "fields": { "sizeDelta": [10, 10] } },
      "components": [ { "type": "Engine.UI.Image" } ],
      "children": [ { "name": "msg", "transform": { "type": "Engine.UI.RectTransform" },
                      "components": [ { "type": "Engine.UI.Text", "fields": { "fontSize": 30 } } ] } ] } ] } ]
})";

}  // namespace zr5::test
