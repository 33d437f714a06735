/*
 * Installs NoticeBoxes as the sink of Notices and checks what becomes of a notice: a message box
 * with its text, buttons and answer, or a log entry when no box can be built. The sink also serves
 * tips and the loading bar to code that knows Notices alone. The template, the tips and the sink
 * must all be in place before the first notice, which SetUp takes care of.
 */
#include "ui/dialogs/notice_boxes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "foundation/config/user_config.h"
#include "support/message_boxes.h"
#include "support/temp_package.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/text/language_tips.h"

namespace Quillmore::MessageBox {
namespace {

using Brimwick::Notice;
using Brimwick::NoticeCode;
using Brimwick::Notices;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Notices raised below ui/ as the player sees them once ui's sink is installed.
class NoticeBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package.WriteResource("Message Box.json",
                          ReadFile(std::string(ZR5_TEST_DATA_DIR) + "/ui/Message Box.json"));
    LanguageTips::Initialize(R"([{"name": "OK", "value": "tip-ok"}, {"name": "YES", "value": "tip-yes"},
                                 {"name": "NO", "value": "tip-no"}, {"name": "DISK_FULL", "value": "tip-disk-full"}])");
    // From here on Notices::Show opens real message boxes, so the template and the tips are
    // prepared first.
    Notices::sink.Install(std::make_shared<NoticeBoxes>());
  }
  void TearDown() override {
    // The sink is static and would stay for the next test; it goes before the engine that its
    // boxes live in is reset.
    Notices::sink.Reset();
    engine::Engine::Reset();
  }

  zr5::test::TempPackage package;
};

TEST_F(NoticeBoxesTest, ANoticeBecomesABoxWithItsTextButtonsAndAnswer) {
  std::vector<DialogResult> answers;
  // Gives neither buttons nor an answer callback. The checks below show that the buttons then
  // default to OK, as just the right-hand one is visible.
  Notices::Show({NoticeCode::DiskFull, Notices::Tip("DISK_FULL")});
  Notices::Show({.code = NoticeCode::NoWifiDownloading,
                 .text = "download anyway?",
                 .buttons = MessageBoxButtons::YesNo,
                 .onAnswer = [&](DialogResult r) { answers.push_back(r); }});
  // The texts come in the order in which the notices were raised, and the indexes into boxes below
  // rely on the same order.
  EXPECT_EQ(zr5::test::BoxTexts(), (std::vector<std::string>{"tip-disk-full", "download anyway?"}));
  std::vector<MessageBox*> boxes = zr5::test::Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // An OK box without an answer closes with nothing to call.
  EXPECT_TRUE(boxes[0]->RightButton->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(boxes[0]->LeftButton->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(boxes[0]->RightButton->Press());
  // The Yes/No box answers with the player's button.
  EXPECT_TRUE(boxes[1]->LeftButton->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(boxes[1]->LeftButton->Press());
  EXPECT_EQ(answers, std::vector<DialogResult>{DialogResult::No});
  // Both boxes were closed by a press but remain until the frame ends.
  engine::Engine::Get().Step(0.02f);
  EXPECT_TRUE(zr5::test::Boxes().empty());
}

TEST_F(NoticeBoxesTest, ANoticeThatCannotBeShownIsLoggedAndNeverAnswers) {
  // With no such template MessageBox::Show throws. The sink has to catch that, because whoever
  // raises a notice does not expect an exception.
  MessageBox::PrefabResourceName = "No Such Box";
  engine::LogCapture log;
  bool answered = false;
  EXPECT_NO_THROW(Notices::Show({.code = NoticeCode::VersionError,
                                 .text = "a newer package",
                                 .onAnswer = [&](DialogResult) { answered = true; }}));
  // Put back right away, since TearDown of this fixture does not restore the name.
  MessageBox::PrefabResourceName = "Message Box";
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Exception, "Cannot show the box VersionError \"a newer package\""));
  // A notice that was never shown must not look like one the player has answered.
  EXPECT_FALSE(answered);
  EXPECT_TRUE(zr5::test::Boxes().empty());
}

TEST_F(NoticeBoxesTest, TipsAndTheLoadingBarAreUisOwn) {
  EXPECT_EQ(Notices::Tip("DISK_FULL"), "tip-disk-full");
  EXPECT_EQ(Notices::Tip("NOT_A_KEY"), "");
  EXPECT_EQ(Notices::CurrentProgressBar(), nullptr);
  // The channel is part of the path from which the bar is loaded, as the first resource below
  // shows, so it is set before the bar is created.
  Config::User_Config::channel = "Tavrin";
  package.WriteResource("Other/loading/Tavrin/ProgressBar.json",
                        ReadFile(std::string(ZR5_TEST_DATA_DIR) + "/ui/loading/ProgressBar.json"));
  package.WriteResource("Other/loading/Ui_loading.json",
                        ReadFile(std::string(ZR5_TEST_DATA_DIR) + "/ui/loading/Ui_loading.json"));
  IProgressBar* bar = ProgressBar::CreateProgressObject();
  // Creating a bar is not enough: CurrentProgressBar reports it once the manager has been given
  // it.
  ProgressBarManager::AddProgressBar(bar);
  EXPECT_EQ(Notices::CurrentProgressBar(), bar);
  EXPECT_EQ(Notices::ShowProgressBar(false, true), bar);
  EXPECT_NE(static_cast<ProgressBar*>(bar)->progressGo(), nullptr) << "shown anew";
}

}  // namespace
}  // namespace Quillmore::MessageBox
