/*
 * Checks how notices reach the sink that is installed. The static Notices calls forward to that
 * sink; without one, a notice is only logged, tips are empty and progress bars are null. The sink
 * is shared state, so the first test resets it and the second installs a recording one for a
 * limited scope. The rest covers the disk-full check and the names of the codes.
 */
#include "foundation/services/notices.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "engine/log/log.h"
#include "foundation/services/recording_notices.h"

namespace Brimwick {
namespace {

using Quillmore::MessageBox::DialogResult;
using Quillmore::MessageBox::MessageBoxButtons;

TEST(NoticesTest, WithoutASinkANoticeIsOnlyLoggedAndThereAreNoTipsOrBar) {
  Notices::sink.Reset();
  engine::LogCapture log;
  bool answered = false;
  // Nobody can answer without a sink, so the callback must not run; the log line carries both the
  // code's name and the text.
  Notices::Show({.code = NoticeCode::DiskFull, .text = "the disk is full", .onAnswer = [&](DialogResult) {
                   answered = true;
                 }});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "DiskFull"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the disk is full"));
  EXPECT_FALSE(answered);
  EXPECT_EQ(Notices::Tip("DISK_FULL"), "");
  EXPECT_EQ(Notices::ShowProgressBar(false, true), nullptr);
  EXPECT_EQ(Notices::CurrentProgressBar(), nullptr);
}

TEST(NoticesTest, TheInstalledSinkGetsTheNoticeWholeUntilItIsRemoved) {
  {
    zr5::test::RecordedNotices notices{{"DISK_FULL", "full!"}};
    EXPECT_EQ(Notices::Tip("DISK_FULL"), "full!");
    EXPECT_EQ(Notices::Tip("NOT_A_KEY"), "");
    const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
    DialogResult answer = DialogResult::Cancel;
    Notices::Show({.code = NoticeCode::NoWifiDownloading,
                   .text = "download anyway?",
                   .cause = full,
                   .buttons = MessageBoxButtons::YesNo,
                   .onAnswer = [&](DialogResult r) { answer = r; }});
    ASSERT_EQ(notices.Shown().size(), 1u);
    const Notice& shown = notices.Shown()[0];
    EXPECT_EQ(shown.code, NoticeCode::NoWifiDownloading);
    EXPECT_EQ(shown.text, "download anyway?");
    EXPECT_EQ(shown.cause, full);
    EXPECT_EQ(shown.buttons, MessageBoxButtons::YesNo);
    // Answering runs the callback stored in the recorded notice, which changes answer from Cancel
    // to No.
    EXPECT_TRUE(notices.Answer(0, DialogResult::No));
    EXPECT_EQ(answer, DialogResult::No);
  }
  // The block above ended the recorder's lifetime, and its destructor took the sink out.
  EXPECT_EQ(Notices::sink.Get().get(), nullptr);
}

TEST(NoticesTest, DiskFullIsAFullDeviceOrQuotaByCodeOnly) {
  struct Case {
    std::error_code code;
    bool full;
  };
  const Case cases[] = {
      {std::make_error_code(std::errc::no_space_on_device), true},
      {std::error_code(ENOSPC, std::generic_category()), true},
      {std::error_code(ENOSPC, std::system_category()), true},
      {std::error_code(EDQUOT, std::generic_category()), true},
      {std::error_code(EIO, std::generic_category()), false},
      {std::make_error_code(std::errc::permission_denied), false},
      {std::error_code(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDiskFull(c.code), c.full) << c.code.message();
}

TEST(NoticesTest, EveryCodeHasItsName) {
  EXPECT_EQ(NoticeCodeName(NoticeCode::DiskFull), "DiskFull");
  EXPECT_EQ(NoticeCodeName(NoticeCode::NoWifiDownloading), "NoWifiDownloading");
  EXPECT_EQ(NoticeCodeName(NoticeCode::AccountError), "AccountError");
  // Walks the values from 0 through AccountError, so a code placed after that one is not covered.
  for (int code = 0; code <= static_cast<int>(NoticeCode::AccountError); ++code)
    EXPECT_NE(NoticeCodeName(static_cast<NoticeCode>(code)), "Unknown") << code;
}

}  // namespace
}  // namespace Brimwick
