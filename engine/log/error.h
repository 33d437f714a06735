#pragma once
// The exception types that operations raise to their callers. Every boundary (component hook, routine,
// Lua call, worker item, frame) catches them as engine::Error or std::exception and logs them; none
// crosses a frame, a thread or a Lua call.

#include <stdexcept>
#include <string>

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

// A file that exists but cannot be opened or read completely.
class IoError : public Error {
 public:
  using Error::Error;
};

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
