#include "resources/download/observer/download_observer_group.h"

#include "engine/log/error.h"

namespace Vellor::Downloader::Business::Observer {

DownloadObserverGroup::DownloadObserverGroup(std::vector<std::shared_ptr<AbstractDownloadObserver>> members)
    : members_(std::move(members)) {
  for (const auto& member : members_) {
    if (!member) throw engine::ArgumentError("member");
    std::lock_guard lock(member->monitor);
    if (member->grouped_) throw std::logic_error("a download observer is in one group at most");
    if (!member->attachedDownloads.empty()) {
      throw std::logic_error("a download observer joins a group before it is attached");
    }
  }
  for (const auto& member : members_) {
    // Not attached anywhere, so no handler holds its old lock.
    member->monitor.mutex_ = monitor_.mutex_;
    member->grouped_ = true;
  }
}

DownloadObserverGroup::~DownloadObserverGroup() {
  // The downloads are held here, so their events are alive.
  for (auto& subscription : subscriptions_)
    subscription.download->DataReceived().Unsubscribe(subscription.token);
}

void DownloadObserverGroup::Attach(std::shared_ptr<Contract::IDownload> download) {
  if (!download) throw engine::ArgumentError("download");
  std::weak_ptr<DownloadObserverGroup> weak = weak_from_this();
  if (weak.expired()) throw std::logic_error("download observers must be owned by a std::shared_ptr");
  for (const auto& member : members_) member->Attach(download);
  auto token =
      download->DataReceived().Subscribe([weak](const Contract::Events::DownloadDataReceivedEventArgs& a) {
        if (auto self = weak.lock()) self->OnPiece(a);
      });
  std::lock_guard lock(monitor_);
  subscriptions_.push_back(Subscription{std::move(download), token});
}

void DownloadObserverGroup::Detach(const std::shared_ptr<Contract::IDownload>& download) {
  if (!download) throw engine::ArgumentError("download");
  {
    std::lock_guard lock(monitor_);
    for (auto it = subscriptions_.rbegin(); it != subscriptions_.rend(); ++it) {
      if (it->download == download) {
        download->DataReceived().Unsubscribe(it->token);
        subscriptions_.erase(std::next(it).base());
        break;
      }
    }
  }
  for (const auto& member : members_) member->Detach(download);
}

void DownloadObserverGroup::DetachAll() {
  std::vector<std::shared_ptr<Contract::IDownload>> downloads;
  {
    std::lock_guard lock(monitor_);
    for (const auto& subscription : subscriptions_) downloads.push_back(subscription.download);
  }
  for (const auto& download : downloads) Detach(download);
}

void DownloadObserverGroup::OnPiece(const Contract::Events::DownloadDataReceivedEventArgs& args) {
  std::lock_guard lock(monitor_);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    AbstractDownloadObserver& member = *members_[i];
    if (!member.IsAttachedTo(args.Download)) continue;
    if (member.ReadsFile()) {
      for (std::size_t k = 0; k < i; ++k) {
        if (members_[k]->IsAttachedTo(args.Download)) members_[k]->FlushForReaders();
      }
    }
    member.OnPiece(args);
  }
}

}  // namespace Vellor::Downloader::Business::Observer
