#pragma once
// File names are bytes; JSON strings are Unicode. These helpers put any bytes into a JSON document
// so that it stays valid, safe on a terminal, and loses nothing. The one JSON string encoder of
// every output: mirrel-count's records, the git diff and both breakdown windows' exports.

#include <string>
#include <string_view>

namespace mirrel::report {

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view bytes);

// Appends `bytes` as a quoted JSON string. Each byte that is not part of well-formed UTF-8 becomes
// U+FFFD; control characters (C0, DEL, C1) are written as \uXXXX escapes, so the document never
// carries a raw control character to a terminal.
void AppendJsonString(std::string& out, std::string_view bytes);

// Standard base64 (RFC 4648, with padding): the exact bytes of a name that is not UTF-8.
std::string Base64(std::string_view bytes);

// Appends a "path" member; a path that is not UTF-8 also gets "path_base64" with its exact bytes.
void AppendJsonPath(std::string& out, std::string_view path);

// Appends the member `key` with a name; a name that is not UTF-8 also gets `key`_base64 with its
// exact bytes ("old_path", "old_path_base64").
void AppendJsonName(std::string& out, std::string_view key, std::string_view name);

// `text` with each byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace mirrel::report
