/*
 * Turns a dropped item into a count root, and cuts its path to the window's length.
 */
#include "DropRules.h"

#include "engine/walk/SearchPattern.h"
#include "platform/ItemAttributes.h"
#include "platform/Paths.h"

namespace mirrel::presenter {

std::string RootForDroppedItem(const std::string& path) {
    // Only an attribute byte exactly equal to "directory" becomes a search pattern.
    if (platform::AttributeByte(path) == platform::kAttributeDirectory)
        return PatternForDirectory(path);
    return path;
}

std::string DroppedItemPath(std::string_view path) {
    return std::string(platform::CutToDisplayLength(path, platform::kMaxPathChars - 1));
}

}  // namespace mirrel::presenter
