#pragma once
// This program's own file, and handing the process over to another program.

#include <string>

namespace mirrel::platform {

// The folder that holds this program, as the system tells it (argv[0] is the caller's choice);
// empty when it cannot be told.
std::string OwnFolder();

// Replaces this process with the program at `path`, given `argv`, when it is there and may be
// run. Returns only when it could not be started (on Windows, which cannot replace a process,
// always).
void ReplaceProcess(const std::string& path, char** argv);

}  // namespace mirrel::platform
