/*
 * Turns a reply body into an AccountReply in stages: text that is not JSON keeps Shape::NotJson,
 * another JSON value than an object stops at NotObject, and a FormatError from a value ends up as
 * the message in unreadable.
 */
#include "network/account/account_reply.h"

#include "engine/core/json.h"
#include "engine/log/error.h"
#include "foundation/text/json_entry.h"

const nlohmann::json* AccountReply::Data() const {
  return IsObject() ? Quillmore::JsonEntry(json).Object("data") : nullptr;
}

AccountReply AccountReply::Read(std::string text, const Options& options) {
  AccountReply reply;
  reply.text = std::move(text);
  if (options.dropByteOrderMarks) {
    std::string& t = reply.text;
    // The search resumes where the mark was cut out, so marks in a row all go.
    for (std::size_t at = t.find("\xEF\xBB\xBF"); at != std::string::npos; at = t.find("\xEF\xBB\xBF", at))
      t.erase(at, 3);
  }
  std::optional<nlohmann::json> parsed = engine::ParseOutsideJson(reply.text);
  if (!parsed) return reply;
  reply.json = std::move(*parsed);
  if (!reply.json.is_object()) {
    reply.shape = Shape::NotObject;
    return reply;
  }
  reply.shape = Shape::Object;
  try {
    // Read before the values, because Failed() needs it to decide whether the endpoint's reader
    // runs.
    if (options.readErrorCode) reply.errorCode = Quillmore::JsonEntry(reply.json).Int("errorCode");
    if (!reply.Failed() && options.values) reply.values = options.values(reply);
  } catch (const engine::FormatError& e) {
    reply.unreadable = e.what();
    reply.values.reset();
  }
  // Once the endpoint has its values the parsed body goes, here: the main thread frees none of it.
  if (options.values) reply.json = nullptr;
  return reply;
}
