#pragma once
// A notice sink for tests of the libraries below ui/: it keeps the notices it is shown, answers tips from
// a table ("" for a key it does not hold, as ui's tips do) and has no loading bar unless a test gives it
// one. Installed for the lifetime of a RecordedNotices.

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/services/notices.h"

namespace zr5::test {

class RecordingNotices : public Brimwick::INoticeSink {
 public:
  void Show(Brimwick::Notice notice) override { shown.push_back(std::move(notice)); }
  std::string Tip(std::string_view key) override {
    auto it = tips.find(key);
    return it == tips.end() ? std::string() : it->second;
  }
  Quillmore::IProgressBar* ShowProgressBar(bool, bool) override { return bar; }
  Quillmore::IProgressBar* CurrentProgressBar() override { return bar; }

  std::vector<Brimwick::Notice> shown;
  std::map<std::string, std::string, std::less<>> tips;
  Quillmore::IProgressBar* bar = nullptr;
};

// A recording sink, installed while the object lives.
class RecordedNotices {
 public:
  // The tips as key and text: RecordedNotices notices{{"DISK_FULL", "full"}};
  RecordedNotices(std::initializer_list<std::pair<const std::string, std::string>> tips = {})
      : sink_(std::make_shared<RecordingNotices>()) {
    sink_->tips.insert(tips.begin(), tips.end());
    Brimwick::Notices::sink.Install(sink_);
  }
  ~RecordedNotices() {
    if (Brimwick::Notices::sink.Get().get() == sink_.get()) Brimwick::Notices::sink.Reset();
  }
  RecordedNotices(const RecordedNotices&) = delete;
  RecordedNotices& operator=(const RecordedNotices&) = delete;

  RecordingNotices& Sink() { return *sink_; }
  const std::vector<Brimwick::Notice>& Shown() const { return sink_->shown; }
  // The texts of the notices shown, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Brimwick::Notice& n : sink_->shown) texts.push_back(n.text);
    return texts;
  }
  // Answers the notice at `index` as the player would; false when there is none or it takes no answer.
  bool Answer(std::size_t index, Quillmore::MessageBox::DialogResult result) {
    if (index >= sink_->shown.size() || !sink_->shown[index].onAnswer) return false;
    auto answer = sink_->shown[index].onAnswer;
    answer(result);
    return true;
  }
  void Clear() { sink_->shown.clear(); }

 private:
  std::shared_ptr<RecordingNotices> sink_;
};

}  // namespace zr5::test
