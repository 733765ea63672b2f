// The read floor through io_uring instead of threads: one thread keeps DEPTH files in flight, each
// opened, read to the end and closed by requests to the ring (openat, read, close), nothing
// counted. Measures what many reads in flight from one thread would give the engine, against
// mirrel-bench-floor's threads.
//   mirrel-bench-floor-uring [--depth N] LIST

#include <fcntl.h>
#include <liburing.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each read request asks for up to this many bytes, so a file takes as many reads as it has
// blocks, plus one more that returns 0 at its end.
constexpr unsigned kBlockSize = 128 * 1024;

// Splits on newlines only and skips empty lines, so a trailing newline or a blank line adds no
// path.
std::vector<std::string> ReadList(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> paths;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) paths.push_back(line);
    }
    return paths;
}

// One file in flight: step is the request now outstanding for it and file indexes paths. Each
// flight owns its buffer, so reads of different files never share memory, and the buffer is kept
// when the flight moves on to the next file.
struct Flight {
    enum class Step { Open, Read, Close } step = Step::Open;
    std::size_t file = 0;
    int fd = -1;
    std::uint64_t offset = 0;
    std::unique_ptr<char[]> buffer{new char[kBlockSize]};
};

}  // namespace

int main(int argc, char** argv) {
    unsigned depth = 16;
    const char* list = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc) {
            depth = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            list = argv[i];
        }
    }
    if (list == nullptr || depth < 1) {
        std::fprintf(stderr, "usage: mirrel-bench-floor-uring [--depth N] LIST\n");
        return 2;
    }
    const std::vector<std::string> paths = ReadList(list);
    io_uring ring;
    // The queue has twice as many entries as there are flights, and each flight has at most one
    // request outstanding, so there is room for every flight's next request.
    if (io_uring_queue_init(depth * 2, &ring, 0) != 0) {
        std::fprintf(stderr, "io_uring is not available here\n");
        return 1;
    }
    std::vector<Flight> flights(depth);
    std::size_t next = 0, active = 0;
    std::uint64_t bytes = 0;
    // Queues the request for f's current step and tags it with f's address, which is how the
    // completion loop finds the flight again. It does not submit.
    const auto start = [&](Flight& f) {
        io_uring_sqe* sqe = io_uring_get_sqe(&ring);
        switch (f.step) {
            case Flight::Step::Open:
                io_uring_prep_openat(sqe, AT_FDCWD, paths[f.file].c_str(),
                                     O_RDONLY | O_CLOEXEC | O_NOATIME, 0);
                break;
            case Flight::Step::Read:
                io_uring_prep_read(sqe, f.fd, f.buffer.get(), kBlockSize, f.offset);
                break;
            case Flight::Step::Close:
                io_uring_prep_close(sqe, f.fd);
                break;
        }
        io_uring_sqe_set_data(sqe, &f);
    };
    // Starts one file per flight until depth or the paths run out. With fewer paths than flights
    // the rest stay idle, and active counts only the started ones.
    for (Flight& f : flights) {
        if (next == paths.size()) break;
        f.file = next++;
        start(f);
        ++active;
    }
    io_uring_submit(&ring);
    while (active > 0) {
        io_uring_cqe* cqe = nullptr;
        if (io_uring_wait_cqe(&ring, &cqe) != 0) break;
        Flight& f = *static_cast<Flight*>(io_uring_cqe_get_data(cqe));
        const int result = cqe->res;
        // res is copied before the entry is marked seen, since the ring may reuse the entry after
        // that.
        io_uring_cqe_seen(&ring, cqe);
        bool more = true;
        switch (f.step) {
            case Flight::Step::Open:
                if (result >= 0) {
                    f.fd = result;
                    f.offset = 0;
                    f.step = Flight::Step::Read;
                } else {
                    // A file that could not be opened has no descriptor to close, so the flight
                    // goes straight on to the next path.
                    more = false;
                }
                break;
            case Flight::Step::Read:
                // A 300 KiB file is read at offsets 0, 131072 and 262144, getting 131072, 131072
                // and 45056 bytes. The fourth read returns 0, which moves the flight to Close, as
                // an error result would.
                if (result > 0) {
                    bytes += static_cast<std::uint64_t>(result);
                    f.offset += static_cast<std::uint64_t>(result);
                } else {
                    f.step = Flight::Step::Close;
                }
                break;
            case Flight::Step::Close:
                // The result of close is not looked at; the file is finished either way.
                more = false;
                break;
        }
        // With no paths left, the flight retires without a new request, and the loop ends when the
        // last flight has retired.
        if (!more) {
            if (next == paths.size()) {
                --active;
                continue;
            }
            f.file = next++;
            f.step = Flight::Step::Open;
        }
        // Each flight's single next request is submitted at once.
        start(f);
        io_uring_submit(&ring);
    }
    io_uring_queue_exit(&ring);
    std::printf("%zu files, %llu bytes\n", paths.size(), static_cast<unsigned long long>(bytes));
    return 0;
}
