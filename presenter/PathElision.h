#pragma once
// Shortening a path for a status bar: on a deep tree the end of a path, the file name, is what
// the user wants to read, and a plain cut at the bar's edge loses exactly that.

#include <functional>
#include <string>
#include <string_view>

#include "platform/Paths.h"

namespace mirrel::presenter {

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// Whether a text fits the space it is meant for (the view measures it in its own font).
using FitsTest = std::function<bool(std::string_view text)>;

// The characters that part a path's folders and its file name on this system.
using platform::kPathSeparators;

// `text` as it fits: whole when it fits; else as much of its start as fits, an ellipsis and the
// whole file name from the last of `separators` on ("/home/ann/pro…/main.cpp",
// "C:\Users\ann\pro…\main.cpp"); when not even that fits, or there is no separator, the start
// and the end of the text around an ellipsis. Never splits a UTF-8 sequence; a byte that starts
// none counts as one character.
std::string ElidePath(std::string_view text, const FitsTest& fits,
                      std::string_view separators = kPathSeparators);

}  // namespace mirrel::presenter
