#pragma once
// The exception types that operations raise to their callers. Every boundary (component hook, routine,
// Lua call, worker item, frame) catches them as engine::Error or std::exception and logs them; none
// crosses a frame, a thread or a Lua call.

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

namespace engine {

// Base of every error this system raises on purpose.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An argument that breaks the operation's contract; the message names the argument or the condition.
class ArgumentError : public Error {
 public:
  using Error::Error;
};

// A key that a keyed container or text format already holds.
class DuplicateKeyError : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

// A text that does not have the form the reader expects (a number that is not a number, say).
class FormatError : public Error {
 public:
  using Error::Error;
};

// A file that exists but cannot be opened, read or written completely. Code() is what the system reported
// when it is known (a full device: std::errc::no_space_on_device), so callers never parse the message.
class IoError : public Error {
 public:
  using Error::Error;
  IoError(const std::string& message, std::error_code code) : Error(message), code_(code) {}

  const std::error_code& Code() const { return code_; }

 private:
  std::error_code code_;
};

// The code an I/O error carries; empty for any other exception and for none.
inline std::error_code ErrorCodeOf(const std::exception& error) {
  const auto* io = dynamic_cast<const IoError*>(&error);
  return io ? io->Code() : std::error_code();
}
inline std::error_code ErrorCodeOf(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return ErrorCodeOf(e);
  } catch (...) {
    return {};
  }
}

// A file or built-in resource that does not exist. what() is the message followed by the path, so a log
// line names the file; Message() and Path() give the two parts.
class FileNotFoundError : public IoError {
 public:
  FileNotFoundError(std::string message, std::string path)
      : IoError(path.empty() ? message : message + " " + path),
        message_(std::move(message)),
        path_(std::move(path)) {}

  const std::string& Message() const { return message_; }
  const std::string& Path() const { return path_; }

 private:
  std::string message_;
  std::string path_;
};

// An operation that the object does not support (read-only containers, say); nothing changes.
class NotSupportedError : public Error {
 public:
  using Error::Error;
};

// A cipher that is not set up or data that does not decrypt. Messages never contain key material.
class CryptoError : public Error {
 public:
  using Error::Error;
};

}  // namespace engine
