#pragma once
// The errors of the download component.

#include <exception>
#include <string>

#include "engine/log/error.h"
#include "resources/download/contract/download_check_result.h"

namespace Vellor::Downloader::Business::Contract::Exceptions {

// The initial check of a multi-part download failed; keeps the check result and the check's error.
class DownloadCheckNotSuccessfulException : public engine::Error {
 public:
  DownloadCheckNotSuccessfulException(const std::string& message, std::exception_ptr innerException,
                                      Contract::DownloadCheckResult downloadCheckResult)
      : engine::Error(message), inner_(std::move(innerException)), result_(std::move(downloadCheckResult)) {}

  const Contract::DownloadCheckResult& DownloadCheckResult() const { return result_; }
  const std::exception_ptr& InnerException() const { return inner_; }

 private:
  std::exception_ptr inner_;
  Contract::DownloadCheckResult result_;
};

// The server does not announce byte ranges, which a multi-part download needs.
class ResumingNotSupportedException : public engine::Error {
 public:
  ResumingNotSupportedException() : engine::Error("The server does not support resuming (byte ranges)") {}
};

// A resuming download used up its failures.
class TooManyRetriesException : public engine::Error {
 public:
  explicit TooManyRetriesException(const std::string& msg) : engine::Error(msg) {}
};

// An operation that the download's state or the server's answer does not allow ("Invalid state: Running").
class InvalidOperationException : public engine::Error {
 public:
  using engine::Error::Error;
};

}  // namespace Vellor::Downloader::Business::Contract::Exceptions
