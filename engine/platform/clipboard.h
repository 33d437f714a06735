#pragma once
// The system clipboard's text. Headless there is no system to share it with: it is one process-wide text
// that the app and tests read and replace. Main thread only.

#include <string>

namespace engine {

class Clipboard {
 public:
  Clipboard() = delete;

  // The current text; empty until something is copied.
  static const std::string& GetText();
  static void SetText(std::string text);
};

}  // namespace engine
