// The read floor: the least any counter must pay for a tree. Takes the list of files that
// mirrel-count admits (one path per line, or NUL-terminated with -0) and only opens each, reads it
// to the end and closes it, with N threads taking the next file from one shared list. Nothing is
// counted and nothing is walked, so mirrel-count's time over this one is what the walk, the
// counting and the ordered reports cost.
//   mirrel-bench-floor [--threads N] [-0] LIST

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = 128 * 1024;  // the engine's read block
// Like the engine's, the block starts on a page: the kernel's copy into a block a few bytes past
// one runs half as long again, and where malloc put this one would decide the floor.
constexpr std::size_t kBlockAlignment = 4096;

std::vector<std::string> ReadList(const char* file, char separator) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> paths;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        if (end > start) paths.emplace_back(text, start, end - start);
    }
    if (start < text.size()) paths.emplace_back(text, start);
    return paths;
}

// Reads every file this thread takes; returns the bytes read, so that nothing is optimised away.
std::uint64_t ReadFiles(const std::vector<std::string>& paths, std::atomic<std::size_t>& next) {
    struct Free {
        void operator()(char* block) const {
            ::operator delete[](block, std::align_val_t{kBlockAlignment});
        }
    };
    const std::unique_ptr<char[], Free> buffer(
        static_cast<char*>(::operator new[](kBlockSize, std::align_val_t{kBlockAlignment})));
    std::uint64_t bytes = 0;
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < paths.size();) {
        int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
        if (fd < 0) fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        for (ssize_t got; (got = ::read(fd, buffer.get(), kBlockSize)) > 0;)
            bytes += static_cast<std::uint64_t>(got);
        ::close(fd);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 1;
    char separator = '\n';
    const char* list = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "-0") == 0) {
            separator = '\0';
        } else {
            list = argv[i];
        }
    }
    if (list == nullptr || threads < 1) {
        std::fprintf(stderr, "usage: mirrel-bench-floor [--threads N] [-0] LIST\n");
        return 2;
    }
    const std::vector<std::string> paths = ReadList(list, separator);
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> bytes{0};
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back([&] { bytes += ReadFiles(paths, next); });
    bytes += ReadFiles(paths, next);
    for (std::thread& thread : pool) thread.join();
    std::printf("%zu files, %llu bytes\n", paths.size(),
                static_cast<unsigned long long>(bytes.load()));
    return 0;
}
