#pragma once
// File names are bytes; JSON strings are Unicode. These helpers put any bytes into a JSON document
// so that it stays valid, safe on a terminal, and loses nothing.

#include <string>
#include <string_view>

namespace mirrel::cli {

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

}  // namespace mirrel::cli
