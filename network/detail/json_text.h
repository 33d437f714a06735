#pragma once
// The JSON text form the Android side and the account server take from this client: printable ASCII as it
// is (quote and backslash escaped), every other character as a "\u" escape of four lower-case hexadecimal
// digits (a surrogate pair above U+FFFF). Private to the network library.

#include <string>
#include <string_view>

namespace network_detail {

// Appends `text` as a JSON string; invalid UTF-8 becomes U+FFFD first.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace network_detail
