#pragma once
// The message boxes a test has on screen.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "ui/dialogs/message_box.h"

namespace zr5::test {

// The message boxes on screen, in creation order.
inline std::vector<Quillmore::MessageBox::MessageBox*> Boxes() {
  std::vector<Quillmore::MessageBox::MessageBox*> boxes;
  for (const auto& scene : engine::Engine::Get().Scenes()) {
    if (scene->kind == engine::SceneKind::Prototypes) continue;
    for (engine::SceneObject* root : scene->roots)
      if (root->IsAlive())
        if (auto* box = root->GetComponent<Quillmore::MessageBox::MessageBox>())
          if (box->IsAlive()) boxes.push_back(box);
  }
  return boxes;
}

inline std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (auto* box : Boxes()) texts.push_back(box->Message ? box->Message->text : std::string());
  return texts;
}

}  // namespace zr5::test
