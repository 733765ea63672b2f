#include "platform/Descriptors.h"

namespace mirrel::platform {

// Windows has no small per-process limit of open files to run into (the handle table grows to
// millions), so the walk never needs to spare descriptors there.
long SpareDescriptors() { return 1L << 30; }

}  // namespace mirrel::platform
