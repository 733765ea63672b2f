/*
 * Reads a whole file through ReadOnlyFile in 64 KiB blocks and returns an empty string on success
 * or the failure's message; on any failure `bytes` is left empty, never partly filled.
 */
#include "WorkFile.h"

#include <new>

#include "engine/progress/FileFailure.h"
#include "platform/ReadOnlyFile.h"

namespace mirrel::git {

std::string ReadWorkFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    platform::ReadOnlyFile file;
    platform::FileFailure failure;
    if (!file.Open(path, failure)) return FailureMessage(failure);
    try {
        char block[64 * 1024];
        for (;;) {
            const ssize_t got = file.Read(block, sizeof block, failure);
            if (got < 0) {
                // Bytes read before the failure are dropped.
                bytes = std::string();
                return FailureMessage(failure);
            }
            // A read of zero bytes is the end of the file.
            if (got == 0) return {};
            bytes.append(block, static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        bytes = std::string();
        // Thrown by append when the file outgrows memory.
        return path + ": out of memory";
    }
}

}  // namespace mirrel::git
