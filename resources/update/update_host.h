#pragma once
// What the update controller needs of the start-up driver that runs it. The driver, the game manager,
// lives in the start-up composition above this library, which installs how the controller reaches it
// (UpdateAssetsOnlineCtrl::host) instead of the controller reaching up to it. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace Brimwick {

class IUpdateHost {
 public:
  virtual ~IUpdateHost() = default;

  // The game starts with what the data folder holds (the update ended without fetching anything).
  virtual void OnResourceInited() = 0;
  // The update's final failure: a box with `errorMsg` whose OK starts the game with the local files.
  virtual void OnUpdateFailed(const std::string& errorMsg) = 0;
  // The next tap on the update background runs the update again.
  virtual void RetryUpdateOnTap() = 0;
  // Whether the account server reports the package under review (its review flag above 0).
  virtual bool InReview() const = 0;

  // The comparison of the server's file-list lines with the data folder: builds NeedDownloadFiles() (the
  // lines to fetch now, in list order) and the background pack list, and returns the bytes to fetch.
  virtual std::int64_t GetTotalDownloadSize(const std::vector<std::string>& files) = 0;
  virtual const std::vector<std::string>& NeedDownloadFiles() const = 0;
  // Records a verified digest under the name's record key; saves the records when `isSave`.
  virtual void SetMd5(const std::string& name, const std::string& realMd5, bool isSave) = 0;

  // The fetch-everything switch that the packaged split.txt turns on.
  virtual bool DownloadAll() const = 0;
  virtual void SetDownloadAll(bool on) = 0;

  // The packaged version; the extraction makes the local version anew when it completes.
  virtual std::int64_t PackVersion() const = 0;
  virtual void SetLocalVersion(std::int64_t version) = 0;
};

}  // namespace Brimwick
