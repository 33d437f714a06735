#pragma once
// AccountReply: the one reader of the account server's replies. Every endpoint's reply is a JSON object
// with an integer "errorCode" (0 for success) and an object "data" holding the endpoint's own keys; the
// reader takes the body where it is received (the HTTP thread), parses it within the JSON depth bound,
// reads its "errorCode" and lets the endpoint read the values it takes from "data" (ValueReader), so that
// the main thread only applies a result. Pure: everything it reads comes with the body.

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct AccountReply {
  enum class Shape { NotJson, NotObject, Object };

  // An endpoint's reading of the values it takes, off the main thread; it may move values out of `json`.
  // A value that does not read throws engine::FormatError, which the reply keeps as `unreadable`.
  using ValueReader = std::function<std::any(AccountReply& reply)>;

  struct Options {
    // The order reply may start with byte-order marks: they are removed from the text first.
    bool dropByteOrderMarks = false;
    // The content-version reply has no "errorCode" of its own.
    bool readErrorCode = true;
    ValueReader values;
  };

  std::string text;  // the body as the handlers see and log it
  Shape shape = Shape::NotJson;
  // The parsed body (NotObject and Object) while the endpoint's reader reads it; released once it has,
  // with the reader's options, so that it is freed where it was made.
  nlohmann::json json;
  std::optional<std::int32_t> errorCode;
  // Why a value of an object reply does not read ("errorCode" that is no integer, a value the endpoint's
  // reader refused); the endpoint's values are not read after a non-zero "errorCode".
  std::optional<std::string> unreadable;
  std::any values;     // what the endpoint's reader made
  std::string logged;  // `text` as a log line shows it (CenterServerManager::LoggedText)

  bool IsObject() const { return shape == Shape::Object; }
  // A readable reply whose "errorCode" is there and not 0.
  bool Failed() const { return !unreadable && errorCode && *errorCode != 0; }
  // "data" when the reply is an object that has it as an object (for readers: `json` is gone after).
  const nlohmann::json* Data() const;
  template <typename T>
  const T* Values() const {
    return std::any_cast<T>(&values);
  }

  static AccountReply Read(std::string text, const Options& options);
};
