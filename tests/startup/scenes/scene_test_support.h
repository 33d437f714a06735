#pragma once
// Shared set-up of the start-up scene tests: a temporary package with the built-in resources start-up
// reads (cipher text, tip texts, message box, loading bar and update canvas templates) and start-up's
// services, frame stepping until a condition holds.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/net/http.h"
#include "startup/start_up_services.h"
#include "support/message_boxes.h"
#include "support/step_until.h"
#include "support/temp_package.h"
#include "ui/dialogs/message_box.h"

namespace zr5::test {

inline std::string ReadTestData(const std::string& relative) {
  std::ifstream in(std::string(ZR5_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read test data " + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The built-in resources of start-up, for the channel "Tavrin", and start-up's services (the boxes on
// screen).
inline void WriteStartUpResources(const TempPackage& package) {
  Brimwick::InstallStartUpServices();
  package.WriteResource("crypto.txt", "test-key-material|0123456789abcdef");
  package.WriteResource("Message Box.json", ReadTestData("ui/Message Box.json"));
  package.WriteResource("Language/Default/language.json", R"([
    {"name": "OK", "value": "OK"},
    {"name": "NETWORK_NOT_REACHABLE", "value": "tip: no network"},
    {"name": "VERSION_ERROR", "value": "tip: new version"}])");
  package.WriteResource("Other/loading/Tavrin/ProgressBar.json", ReadTestData("ui/loading/ProgressBar.json"));
  package.WriteResource("Other/loading/Ui_loading.json", ReadTestData("ui/loading/Ui_loading.json"));
  package.WriteResource("Other/loading/Tavrin/UpdateCanvas.json",
                        ReadTestData("startup/scenes/UpdateCanvas.json"));
}

// Returns once the HTTP thread has run every task posted before the call: the local reads of simple web
// requests (package and data files) among them, which it runs in the order posted.
inline void SettleHttpThread() {
  auto ran = std::make_shared<std::promise<void>>();
  std::future<void> done = ran->get_future();
  engine::Http::RunOnHttpThread([ran] { ran->set_value(); });
  done.wait();
}

// StepUntil for start-up that reads package files through web requests while frames of `dt` scaled
// seconds pass: before each frame the HTTP thread finishes the reads asked for so far, so a frame never
// outruns them and the frames needed do not depend on how fast that thread is scheduled.
inline bool StepSettledUntil(const std::function<bool()>& done, float dt, int frames = 2000) {
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    SettleHttpThread();
    engine::Engine::Get().Step(dt);
  }
  return done();
}

inline void StepFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
}

}  // namespace zr5::test
