/*
 * Resolves a package URL to a file path and reads that file in a task on the main-thread queue, so
 * the caller holds the request object before there are any bytes. The task leaves either an error
 * text or the bytes in it and raises the done flag last.
 */
#include "resources/package_request.h"

#include <fmt/format.h>

#include "engine/log/error.h"
#include "engine/platform/device.h"
#include "engine/thread/main_thread_queue.h"
#include "foundation/paths/safe_path.h"
#include "resources/file_manager.h"

namespace Quillmore {

std::string PackageRequest::PathOf(const std::string& url) {
  const std::string jar = "jar:file://" + engine::Device::Facts().dataPath + "!/assets/";
  if (url.starts_with(jar))
    return Brimwick::SafeJoin(engine::Device::Facts().dataPath + "/assets", url.substr(jar.size()))
        .value_or("");
  if (url.starts_with("file://")) return url.substr(7);
  // Another jar URL must stop here, or the last line would take it for a plain path.
  if (url.starts_with("jar:")) return {};
  return url;
}

std::shared_ptr<PackageRequest> PackageRequest::Get(std::string url) {
  auto request = std::make_shared<PackageRequest>();
  // The task holds its own reference, so the request outlives a caller that drops it early.
  engine::MainThreadQueue::Enqueue([request, url = std::move(url)] {
    const std::string path = PathOf(url);
    if (path.empty()) {
      request->error_ = fmt::format("{}: not a file of the application package", url);
    } else if (!FileManager::FileExist(path)) {
      request->error_ = fmt::format("cannot read {}: no such file in the package", url);
    } else {
      try {
        request->bytes_ = FileManager::ReadFileByte(path);
      } catch (const engine::Error& e) {
        request->error_ = fmt::format("{}: {}", url, e.what());
      }
    }
    request->done_ = true;
  });
  return request;
}

}  // namespace Quillmore
