#pragma once
// Observers that take one lock for each piece together. The members share the group's lock; the group
// subscribes once to the pieces of each download it is attached to and passes every piece to each member
// attached to that download, in order, under that one lock. A download with a file saver, a progress and a
// speed monitor thus pays one lock pass and one callback for a piece, not one for each observer.
//
//   auto group = std::make_shared<DownloadObserverGroup>(
//       std::vector<std::shared_ptr<AbstractDownloadObserver>>{speed, progress, saver});
//   group->Attach(download);  // each member attaches, then the group takes the pieces
//
// A member gets pieces only of the downloads the group is attached to; its other events and its queries
// are its own, as outside a group. A member detached or disposed on its own gets no further piece.

#include <memory>
#include <vector>

#include "resources/download/observer/abstract_download_observer.h"

namespace Vellor::Downloader::Business::Observer {

class DownloadObserverGroup : public Contract::IDownloadObserver,
                              public std::enable_shared_from_this<DownloadObserverGroup> {
 public:
  // The members in the order they get each piece. A missing member throws engine::ArgumentError "member";
  // one that is attached already or in another group throws std::logic_error.
  explicit DownloadObserverGroup(std::vector<std::shared_ptr<AbstractDownloadObserver>> members);
  ~DownloadObserverGroup() override;
  DownloadObserverGroup(const DownloadObserverGroup&) = delete;
  DownloadObserverGroup& operator=(const DownloadObserverGroup&) = delete;

  // A missing download throws engine::ArgumentError "download". Attaches every member in order, then
  // subscribes the group's pass to the download's pieces.
  void Attach(std::shared_ptr<Contract::IDownload> download) override;
  // Removes the group's latest subscription to the download, then detaches every member from it.
  void Detach(const std::shared_ptr<Contract::IDownload>& download) override;
  void DetachAll() override;
  void Dispose() override { DetachAll(); }

 private:
  void OnPiece(const Contract::Events::DownloadDataReceivedEventArgs& args);

  using Token = Contract::Events::DownloadEvent<Contract::Events::DownloadDataReceivedEventArgs>::Token;
  struct Subscription {
    std::shared_ptr<Contract::IDownload> download;
    Token token;
  };

  const std::vector<std::shared_ptr<AbstractDownloadObserver>> members_;
  ObserverMonitor monitor_;                  // the members' lock
  std::vector<Subscription> subscriptions_;  // guarded by monitor_
};

}  // namespace Vellor::Downloader::Business::Observer
