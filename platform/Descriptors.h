#pragma once
// How close the process is to its limit of open files.

namespace mirrel::platform {

// How many more files the process may open before it reaches its limit: the soft limit less the
// descriptors open now. 0 when either cannot be told.
long SpareDescriptors();

}  // namespace mirrel::platform
