#pragma once
// The base of the observers: the list of attached downloads and the bookkeeping of the subscriptions
// each attachment made. Observers are shared objects (std::shared_ptr): their handlers hold them weakly,
// so a download never calls into an observer that is gone.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "resources/download/contract/interfaces.h"

namespace Vellor::Downloader::Business::Observer {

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
  // Guards the list and the subclass fields; every handler and query takes it.
  mutable std::recursive_mutex monitor;

 private:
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
