#include "resources/download/contract/events.h"

#include <exception>

namespace Vellor::Downloader::Business::Contract::Events {

std::string ErrorMessage(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::string DownloadCancelledEventArgs::Message() const {
  return ErrorMessage(Exception);
}

}  // namespace Vellor::Downloader::Business::Contract::Events
