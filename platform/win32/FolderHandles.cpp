#include "platform/FolderHandles.h"

namespace mirrel::platform {

// Folders are listed by their full paths here: nothing is ever held.
FolderHandles::~FolderHandles() = default;

int FolderHandles::OpenInParent(const std::string&, int) { return kNotHeld; }

void FolderHandles::Keep(std::string, int, unsigned) {}

}  // namespace mirrel::platform
