#include "resources/download/observer/abstract_download_observer.h"

#include <algorithm>

#include "engine/log/error.h"

namespace Vellor::Downloader::Business::Observer {

AbstractDownloadObserver::~AbstractDownloadObserver() {
  // The downloads are still held by attachedDownloads, so the events are alive.
  for (auto& attachment : attachments_) {
    for (auto& unsubscribe : attachment.unsubscribe) unsubscribe();
  }
}

void AbstractDownloadObserver::Attach(std::shared_ptr<Contract::IDownload> download) {
  if (!download) throw engine::ArgumentError("download");
  {
    std::lock_guard lock(monitor);
    attachedDownloads.push_back(download);
    attachments_.push_back(Attachment{download.get(), {}});
  }
  OnAttach(download);
}

void AbstractDownloadObserver::Detach(const std::shared_ptr<Contract::IDownload>& download) {
  if (!download) throw engine::ArgumentError("download");
  bool found = false;
  {
    std::lock_guard lock(monitor);
    auto it = std::find(attachedDownloads.begin(), attachedDownloads.end(), download);
    if (it != attachedDownloads.end()) {
      attachedDownloads.erase(it);
      found = true;
    }
  }
  if (found) Unlisten(download.get());
  OnDetach(download);
}

void AbstractDownloadObserver::DetachAll() {
  std::vector<std::shared_ptr<Contract::IDownload>> copy;
  {
    std::lock_guard lock(monitor);
    copy = attachedDownloads;
  }
  for (const auto& download : copy) Detach(download);
}

void AbstractDownloadObserver::ListenToPieces(Contract::IDownload& download) {
  if (grouped_) return;
  std::weak_ptr<AbstractDownloadObserver> weak = weak_from_this();
  if (weak.expired()) throw std::logic_error("download observers must be owned by a std::shared_ptr");
  auto& event = download.DataReceived();
  auto token = event.Subscribe([weak](const Contract::Events::DownloadDataReceivedEventArgs& args) {
    if (auto self = weak.lock()) {
      std::lock_guard lock(self->monitor);
      self->OnPiece(args);
    }
  });
  Remember(&download, [&event, token] { event.Unsubscribe(token); });
}

bool AbstractDownloadObserver::IsAttachedTo(const Contract::IDownload* download) const {
  for (const auto& attached : attachedDownloads) {
    if (attached.get() == download) return true;
  }
  return false;
}

void AbstractDownloadObserver::Remember(Contract::IDownload* download, std::function<void()> unsubscribe) {
  std::lock_guard lock(monitor);
  for (auto it = attachments_.rbegin(); it != attachments_.rend(); ++it) {
    if (it->download == download) {
      it->unsubscribe.push_back(std::move(unsubscribe));
      return;
    }
  }
  attachments_.push_back(Attachment{download, {std::move(unsubscribe)}});
}

void AbstractDownloadObserver::Unlisten(Contract::IDownload* download) {
  std::vector<std::function<void()>> unsubscribe;
  {
    std::lock_guard lock(monitor);
    for (auto it = attachments_.rbegin(); it != attachments_.rend(); ++it) {
      if (it->download == download) {
        unsubscribe = std::move(it->unsubscribe);
        attachments_.erase(std::next(it).base());
        break;
      }
    }
  }
  for (auto& f : unsubscribe) f();
}

}  // namespace Vellor::Downloader::Business::Observer
