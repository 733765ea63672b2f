/*
 * Finds the folder holding the running executable. Replacing the process does nothing here.
 */
#include "platform/OwnProgram.h"

#include <vector>

#include "platform/WideText.h"
#include "platform/win32/WindowsHeaders.h"

namespace mirrel::platform {

std::string OwnFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), buffer.size());
        if (length == 0) return {};
        // A length equal to the buffer size means the name was cut off, so the buffer doubles and
        // the call repeats. A name with no separator gives an empty folder.
        if (length < buffer.size()) {
            const std::string path = NarrowFromWide(WideStringView(buffer.data(), length));
            const std::size_t separator = path.find_last_of("\\/");
            return separator == std::string::npos ? std::string() : path.substr(0, separator);
        }
        buffer.resize(buffer.size() * 2);
    }
}

void ReplaceProcess(const std::string&, char**) {}

}  // namespace mirrel::platform
