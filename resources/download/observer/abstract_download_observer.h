#pragma once
// The base of the observers: the list of attached downloads and the bookkeeping of the subscriptions
// each attachment made. Observers are shared objects (std::shared_ptr): their handlers hold them weakly,
// so a download never calls into an observer that is gone. Observers put in one DownloadObserverGroup share
// its lock, and each piece reaches all of them in one pass under it.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "resources/download/contract/interfaces.h"

namespace Vellor::Downloader::Business::Observer {

class DownloadObserverGroup;

// The lock of an observer: its own, or the one its group shares with the other members.
class ObserverMonitor {
 public:
  ObserverMonitor() : mutex_(std::make_shared<std::recursive_mutex>()) {}
  void lock() const { mutex_->lock(); }
  void unlock() const { mutex_->unlock(); }
  bool try_lock() const { return mutex_->try_lock(); }

 private:
  friend class DownloadObserverGroup;
  std::shared_ptr<std::recursive_mutex> mutex_;
};

class AbstractDownloadObserver : public Contract::IDownloadObserver,
                                 public std::enable_shared_from_this<AbstractDownloadObserver> {
 public:
  // Removes the subscriptions that are left.
  ~AbstractDownloadObserver() override;
  AbstractDownloadObserver(const AbstractDownloadObserver&) = delete;
  AbstractDownloadObserver& operator=(const AbstractDownloadObserver&) = delete;

  // A missing download throws engine::ArgumentError "download". Under the lock the download is appended
  // (attaching it twice subscribes twice); after the lock, OnAttach.
  void Attach(std::shared_ptr<Contract::IDownload> download) override;
  // Under the lock its first occurrence leaves the list; after the lock the subscriptions of that
  // attachment are removed, then OnDetach (also when it was not attached).
  void Detach(const std::shared_ptr<Contract::IDownload>& download) override;
  // Detaches every attached download, going through a copy of the list.
  void DetachAll() override;
  void Dispose() override { DetachAll(); }

 protected:
  AbstractDownloadObserver() = default;

  virtual void OnAttach(const std::shared_ptr<Contract::IDownload>& /*download*/) {}
  virtual void OnDetach(const std::shared_ptr<Contract::IDownload>& /*download*/) {}
  // A piece of an attached download, called under `monitor` (see ListenToPieces).
  virtual void OnPiece(const Contract::Events::DownloadDataReceivedEventArgs& /*args*/) {}
  // An observer that reads the file of its downloads while they run: in a group, the members before it
  // make what they hold readable in the file (FlushForReaders) before it gets a piece.
  virtual bool ReadsFile() const { return false; }
  // Under `monitor`: writes out what the observer holds of the file (the file saver's buffer).
  virtual void FlushForReaders() {}

  // Subscribes OnPiece to the pieces of `download` for the attachment in hand (call it from OnAttach); in a
  // group the group passes the pieces instead, so this subscribes nothing.
  void ListenToPieces(Contract::IDownload& download);

  // Subscribes the member `handler` of this observer to `event` of `download`, for the attachment in hand
  // (call it from OnAttach); Detach removes the subscription again.
  template <typename Self, typename Args>
  void Listen(Contract::IDownload& download, Contract::Events::DownloadEvent<Args>& event,
              void (Self::*handler)(const Args&)) {
    std::weak_ptr<AbstractDownloadObserver> weak = weak_from_this();
    if (weak.expired()) throw std::logic_error("download observers must be owned by a std::shared_ptr");
    auto token = event.Subscribe([weak, handler](const Args& args) {
      if (auto self = weak.lock()) (static_cast<Self*>(self.get())->*handler)(args);
    });
    Remember(&download, [&event, token] { event.Unsubscribe(token); });
  }
  std::vector<std::shared_ptr<Contract::IDownload>> attachedDownloads;
  // Guards the list and the subclass fields; every handler and query takes it. Shared with the other
  // members of a group.
  mutable ObserverMonitor monitor;

 private:
  friend class DownloadObserverGroup;
  bool IsAttachedTo(const Contract::IDownload* download) const;  // under `monitor`
  bool grouped_ = false;                                         // set before any attachment

  struct Attachment {
    Contract::IDownload* download;
    std::vector<std::function<void()>> unsubscribe;
  };
  void Remember(Contract::IDownload* download, std::function<void()> unsubscribe);
  // Removes the subscriptions of the latest attachment of `download`.
  void Unlisten(Contract::IDownload* download);
  std::vector<Attachment> attachments_;  // guarded by `monitor`
};

}  // namespace Vellor::Downloader::Business::Observer
