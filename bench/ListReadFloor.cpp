// The list-and-read floor: the least any counter must pay for a tree that it has to find by
// listing it. Walks ROOT with N threads taking folders from one shared stack (depth first): each
// folder is opened, listed with getdents64 and closed; each regular file whose extension is one of
// the given ones (the rule mirrel-count applies: what follows the last dot, or the whole name
// without one) is opened relative to its folder, read to the end and closed while the folder is
// open. Links and entries of unknown type are looked up (followed, as mirrel-count follows them).
// Nothing is counted, ordered or reported, so mirrel-count's time over this one is what its walk's
// order, the counting and the reports cost; this floor's over mirrel-bench-floor's is what
// listing the tree costs any program.
//   mirrel-bench-list-floor [--threads N] [--by-path] [--count-lf] --ext E [--ext E]... ROOT
// --by-path opens each file by its full path, as mirrel-bench-floor and mirrel-count do;
// --count-lf also counts the line feeds of what it reads (32 bytes a step with AVX2, else byte by
// byte): the least any line counter does, below mirrel-count's own line rule.

#include <dirent.h>
#include <fcntl.h>
#include <immintrin.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = 128 * 1024;  // the engine's read block, on a page like it
constexpr std::size_t kBlockAlignment = 4096;
constexpr std::size_t kListingSize = 32 * 1024;  // the engine's listing buffer
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr int kFolderFlags = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;
constexpr int kDeepest = 64;  // links that loop end here

struct Folder {
    std::string path;
    int depth = 0;
};

struct Options {
    std::vector<std::string> extensions;
    bool byPath = false;
    bool countLineFeeds = false;
};

// The folders still to list, and when the walk is over: no folder waits and no thread lists.
class FolderStack {
public:
    explicit FolderStack(Folder root) { m_folders.push_back(std::move(root)); }

    bool Pop(Folder& folder) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!m_folders.empty()) {
                folder = std::move(m_folders.back());
                m_folders.pop_back();
                ++m_busy;
                return true;
            }
            if (m_busy == 0) return false;
            m_wakes.wait(lock);
        }
    }
    // A listed folder's subfolders, pushed at once; the folder is done.
    void Done(std::vector<Folder>& found) {
        {
            std::lock_guard lock(m_mutex);
            for (Folder& folder : found) m_folders.push_back(std::move(folder));
            --m_busy;
        }
        found.clear();
        m_wakes.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wakes;
    std::vector<Folder> m_folders;
    int m_busy = 0;
};

__attribute__((target("avx2"))) std::uint64_t CountLineFeedsAvx2(const char* data,
                                                                 std::size_t size) {
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    std::uint64_t count = 0;
    std::size_t i = 0;
    while (size - i >= 32) {
        // Byte counters, summed before any can pass 255.
        __m256i counters = _mm256_setzero_si256();
        const std::size_t end = i + std::min<std::size_t>((size - i) / 32, 255) * 32;
        for (; i < end; i += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
            counters = _mm256_sub_epi8(counters, _mm256_cmpeq_epi8(bytes, lineFeed));
        }
        const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
        count += static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
    }
    for (; i < size; ++i) count += data[i] == '\n';
    return count;
}

std::uint64_t CountLineFeeds(const char* data, std::size_t size) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return CountLineFeedsAvx2(data, size);
    return static_cast<std::uint64_t>(std::count(data, data + size, '\n'));
}

bool Admitted(std::string_view name, const Options& options) {
    const std::size_t dot = name.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? name : name.substr(dot + 1);
    for (const std::string& admitted : options.extensions) {
        if (admitted == extension) return true;
    }
    return false;
}

struct Totals {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;
    std::uint64_t lineFeeds = 0;
};

void Walk(FolderStack& stack, const Options& options, Totals& totals) {
    struct Free {
        void operator()(char* block) const {
            ::operator delete[](block, std::align_val_t{kBlockAlignment});
        }
    };
    const std::unique_ptr<char[], Free> buffer(
        static_cast<char*>(::operator new[](kBlockSize, std::align_val_t{kBlockAlignment})));
    const std::unique_ptr<char[]> listing(new char[kListingSize]);
    std::vector<Folder> found;
    std::string path;
    Folder folder;
    while (stack.Pop(folder)) {
        const int dir = ::open(folder.path.c_str(), kFolderFlags);
        if (dir >= 0) {
            ++totals.folders;
            for (long got;
                 (got = ::syscall(SYS_getdents64, dir, listing.get(), kListingSize)) > 0;) {
                for (long at = 0; at < got;) {
                    const auto* entry =
                        reinterpret_cast<const struct dirent64*>(listing.get() + at);
                    at += entry->d_reclen;
                    const char* name = entry->d_name;
                    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                        continue;
                    unsigned char type = entry->d_type;
                    if (type == DT_LNK || type == DT_UNKNOWN) {
                        struct stat status {};
                        if (::fstatat(dir, name, &status, 0) != 0) continue;
                        type = S_ISDIR(status.st_mode)   ? DT_DIR
                               : S_ISREG(status.st_mode) ? DT_REG
                                                         : DT_UNKNOWN;
                    }
                    if (type == DT_DIR) {
                        if (folder.depth < kDeepest)
                            found.push_back({folder.path + '/' + name, folder.depth + 1});
                        continue;
                    }
                    if (type != DT_REG || !Admitted(name, options)) continue;
                    int fd;
                    if (options.byPath) {
                        path.assign(folder.path).append(1, '/').append(name);
                        fd = ::open(path.c_str(), kOpenFlags | O_NOATIME);
                    } else {
                        fd = ::openat(dir, name, kOpenFlags | O_NOATIME);
                    }
                    if (fd < 0) continue;
                    ++totals.files;
                    for (ssize_t read; (read = ::read(fd, buffer.get(), kBlockSize)) > 0;) {
                        totals.bytes += static_cast<std::uint64_t>(read);
                        if (options.countLineFeeds) {
                            totals.lineFeeds +=
                                CountLineFeeds(buffer.get(), static_cast<std::size_t>(read));
                        }
                    }
                    ::close(fd);
                }
            }
            ::close(dir);
        }
        stack.Done(found);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 1;
    Options options;
    const char* root = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--ext") == 0 && i + 1 < argc) {
            options.extensions.emplace_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--by-path") == 0) {
            options.byPath = true;
        } else if (std::strcmp(argv[i], "--count-lf") == 0) {
            options.countLineFeeds = true;
        } else {
            root = argv[i];
        }
    }
    if (root == nullptr || threads < 1 || options.extensions.empty()) {
        std::fprintf(stderr,
                     "usage: mirrel-bench-list-floor [--threads N] [--by-path] [--count-lf] --ext "
                     "E [--ext E]... "
                     "ROOT\n");
        return 2;
    }
    std::string start(root);
    while (start.size() > 1 && start.back() == '/') start.pop_back();
    FolderStack stack({start, 0});
    std::vector<Totals> totals(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back([&, t] { Walk(stack, options, totals[static_cast<std::size_t>(t)]); });
    Walk(stack, options, totals[0]);
    for (std::thread& thread : pool) thread.join();
    Totals sum;
    for (const Totals& part : totals) {
        sum.files += part.files;
        sum.folders += part.folders;
        sum.bytes += part.bytes;
        sum.lineFeeds += part.lineFeeds;
    }
    std::printf("%llu files, %llu bytes, %llu folders", static_cast<unsigned long long>(sum.files),
                static_cast<unsigned long long>(sum.bytes),
                static_cast<unsigned long long>(sum.folders));
    if (options.countLineFeeds)
        std::printf(", %llu line feeds", static_cast<unsigned long long>(sum.lineFeeds));
    std::printf("\n");
    return 0;
}
