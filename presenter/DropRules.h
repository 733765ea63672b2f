#pragma once
// What the window makes of an item dropped on it.

#include <string>
#include <string_view>

namespace mirrel::presenter {

// The root for a dropped item: a directory whose attribute byte is exactly "directory" (nothing
// hidden or read-only about it) is walked as a pattern; anything else, and an item whose status
// cannot be read, is handed over bare.
std::string RootForDroppedItem(const std::string& path);

// A dropped item's path as the window takes it: cut to 259 characters, never inside a character.
std::string DroppedItemPath(std::string_view path);

}  // namespace mirrel::presenter
