/*
 * Checks the services that the forms lean on: a log set up from JSON, a key and value table shared
 * by its readers, texts looked up by id, and messages sent by type. Settings have to be in the
 * package before the first call that needs them, because the log reads them once per run.
 * Engine::Reset ends a run, which is how one test can try several settings. What the log did is
 * judged from its file and from the count of lines still buffered.
 */
#include "ui/forms/forms_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "support/temp_package.h"

namespace Pellum {
namespace {

class FormsSupportTest : public ::testing::Test {
 protected:
  // TearDown runs before the fixture's members are destroyed, so the engine is reset while the
  // package still exists.
  void TearDown() override { engine::Engine::Reset(); }
  // The pairs go into the array as raw JSON, so several of them must be separated by commas in the
  // argument.
  void Config(const std::string& name, const std::string& pairs) const {
    package.WriteResource(name + ".json", R"({"ConfigInfo": [)" + pairs + "]}");
  }
  // Binary mode keeps each "\r\n" as written on every platform, which Lines() depends on. If the
  // file cannot be opened, the result is an empty text.
  std::string LogFile() const {
    std::ifstream in(Log::LogPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts line ends and not pieces of text: "a\r\nb" gives 1, since the last piece is not closed.
  static int Lines(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
  }

  zr5::test::TempPackage package;
};

TEST_F(FormsSupportTest, TheLogStatesChooseTheLevelsThatReachTheFile) {
  // Each state lets fewer levels through: "Develop" all three, "Speacial" high and special,
  // "Deploy" high only, "Stop" none. An unknown state such as "Oops" behaves like "Stop". The
  // spelling "Speacial" is the one the log recognises.
  struct Case {
    const char* state;
    const char* buffer;
    int lines;  // after one line of each level
  } cases[] = {
      {"Develop", "1", 3}, {"Speacial", "1", 2}, {"Deploy", "1", 1}, {"Stop", "1", 0}, {"Oops", "1", 0}};
  for (const Case& c : cases) {
    // A fresh run and package per state: the log reads its settings once per run.
    engine::Engine::Reset();
    // The package lives for one pass of the loop. The exact line counts below hold only if each
    // state starts with an empty log.
    zr5::test::TempPackage run;
    run.WriteResource("SysConfigInfo.json",
                      std::string(R"({"ConfigInfo": [)") + std::string(R"({"Key": "LogState", "Value": ")") +
                          c.state + R"("}, {"Key": "LogBufferNumber", "Value": ")" + c.buffer + R"("}]})");
    Log::Write("high", Log::Level::High);
    Log::Write("special", Log::Level::Special);
    // Without a level the line has the lowest one, which only "Develop" writes.
    Log::Write("low");
    const std::string text = LogFile();
    EXPECT_EQ(Lines(text), c.lines) << c.state;
    if (c.lines >= 1) {
      // Position 0 is required because the high line was written first.
      EXPECT_EQ(text.find(std::string("@Important !!! ") + c.state + "|"), 0u) << text;
      EXPECT_NE(text.find("|   high\r\n"), std::string::npos);
    }
    if (c.lines >= 2) {
      EXPECT_NE(text.find(std::string("Warning ") + c.state + "|"), std::string::npos) << text;
    }
    EXPECT_EQ(Log::QueryLogBufferCount(), 0) << "each line written at once";
    engine::Engine::Reset();
  }
}

TEST_F(FormsSupportTest, ABufferedLogWritesEveryNthLineAndAFullBufferIsEmptied) {
  Config("SysConfigInfo",
         R"({"Key": "LogState", "Value": "Develop"}, {"Key": "LogBufferNumber", "Value": "3"},
                            {"Key": "LogMaxCapacity", "Value": "100"})");
  Log::Write("a");
  Log::Write("b");
  // With a buffer number of 3, the first two lines wait in memory and the third sends all three to
  // the file.
  EXPECT_EQ(Log::QueryLogBufferCount(), 2);
  EXPECT_EQ(LogFile(), "");
  Log::Write("");
  EXPECT_EQ(Log::QueryLogBufferCount(), 2) << "an empty text does nothing";
  Log::Write("c");
  EXPECT_EQ(Log::QueryLogBufferCount(), 0);
  EXPECT_EQ(Lines(LogFile()), 3);
  // A buffer number of 0 would divide by zero: it is taken as 1.
  engine::Engine::Reset();
  zr5::test::TempPackage run;
  run.WriteResource("SysConfigInfo.json",
                    R"({"ConfigInfo": [)"
                    R"({"Key": "LogState", "Value": "Develop"}, {"Key": "LogBufferNumber", "Value": "0"}]})");
  Log::Write("d");
  EXPECT_EQ(Log::QueryLogBufferCount(), 0);
}

TEST_F(FormsSupportTest, ASecondReadReplacesTheSharedTableAndTextsByIdLogWhatIsMissing) {
  Config("One", R"({"Key": "a", "Value": "1"}, {"Key": "b", "Value": "2"})");
  Config("Two", R"({"Key": "c", "Value": "3"})");
  ConfigManagerByJson first("One");
  // Held across the second read to show that the shared table is swapped for a new one and not
  // changed in place: the old one keeps its 2 entries while first now reports 1.
  auto kept = first.AppSetting();
  EXPECT_EQ(first.GetAppSettingMaxNumber(), 2);
  ConfigManagerByJson second("Two");
  EXPECT_EQ(first.GetAppSettingMaxNumber(), 1) << "the table is shared";
  EXPECT_EQ(kept->size(), 2u) << "a holder of the earlier table keeps it";
  EXPECT_THROW(ConfigManagerByJson("Missing"), JsonAnalysisException);
  package.WriteResource("Bad.json", R"({"ConfigInfo": 3})");
  try {
    ConfigManagerByJson bad("Bad");
    // Reached only if the constructor accepts a "ConfigInfo" that is not an array.
    FAIL();
  } catch (const JsonAnalysisException& e) {
    EXPECT_NE(std::string(e.what()).find("Parameter JsonPath= Bad"), std::string::npos);
  }
  // An empty path does not throw, unlike a missing file, and the count is 0 and not the 1 left by
  // "Two".
  EXPECT_EQ(ConfigManagerByJson("").GetAppSettingMaxNumber(), 0);

  // This state lets the warnings about missing texts through to the file.
  Config("SysConfigInfo", R"({"Key": "LogState", "Value": "Speacial"})");
  Config("LauguageJSONConfig", R"({"Key": "hello", "Value": "Hello"}, {"Key": "blank", "Value": ""})");
  EXPECT_EQ(LauguageMgr::GetInstance()->ShowText("hello"), "Hello");
  EXPECT_EQ(LauguageMgr::GetInstance()->ShowText(""), std::nullopt);
  EXPECT_EQ(LauguageMgr::GetInstance()->ShowText("blank"), std::nullopt);
  EXPECT_EQ(LauguageMgr::GetInstance()->ShowText("nope"), std::nullopt);
  const std::string text = LogFile();
  // Three of the four lookups give no text, but only two of them are logged.
  EXPECT_EQ(Lines(text), 2);
  EXPECT_NE(text.find("Warning Speacial|"), std::string::npos);
  EXPECT_NE(text.find("strLauguageId='nope"), std::string::npos);
}

TEST_F(FormsSupportTest, MessagesReachTheHandlersOfTheirType) {
  std::string got;
  // Only the addresses matter: they tell the two deliveries apart, so that removing a leaves b in
  // place.
  int keyA = 0, keyB = 0;
  DelMessageDelivery a([&](const KeyValuesUpdate& kv) { got += "a:" + kv.Key + " "; }, &keyA);
  DelMessageDelivery b([&](const KeyValuesUpdate& kv) { got += "b:" + kv.Key + " "; }, &keyB);
  MessageCenter::AddMsgListener("bag", a);
  MessageCenter::AddMsgListener("bag", b);
  MessageCenter::SendMessage("bag", {"gold", engine::Value()});
  // Nobody listens for "shop", so this send must neither fail nor reach the "bag" handlers.
  MessageCenter::SendMessage("shop", {"x", engine::Value()});
  EXPECT_EQ(got, "a:gold b:gold ");
  MessageCenter::RemoveMsgListener("bag", a);
  MessageCenter::RemoveMsgListener("none", a);
  got.clear();
  MessageCenter::SendMessage("bag", {"gem", engine::Value()});
  EXPECT_EQ(got, "b:gem ");
  // The handlers hold references to got, a local, so none of them may be called after this test
  // returns.
  MessageCenter::RemoveAllMsgListener();
  got.clear();
  MessageCenter::SendMessage("bag", {"gem", engine::Value()});
  EXPECT_EQ(got, "");
}

}  // namespace
}  // namespace Pellum
