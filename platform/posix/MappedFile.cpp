/*
 * Maps a whole regular file read-only into memory. Open succeeds only for a nonempty regular file
 * whose size fits size_t. Release drops the mapped pages, which a later access reads from the file
 * again. The destructor unmaps the file.
 */
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace mirrel::platform {

MappedFile::~MappedFile() {
    if (m_data != nullptr) munmap(const_cast<unsigned char*>(m_data), m_size);
}

void MappedFile::Release() const {
    if (m_data != nullptr) madvise(const_cast<unsigned char*>(m_data), m_size, MADV_DONTNEED);
}

bool MappedFile::Open(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    bool mapped = false;
    // An empty file, or one that is no regular file, maps nothing, and Open returns false as for
    // any other failure.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::uint64_t>(status.st_size) <= SIZE_MAX) {
        void* data =
            mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            m_data = static_cast<const unsigned char*>(data);
            m_size = static_cast<std::size_t>(status.st_size);
            mapped = true;
        }
    }
    close(fd);  // the mapping keeps the file
    return mapped;
}

}  // namespace mirrel::platform
