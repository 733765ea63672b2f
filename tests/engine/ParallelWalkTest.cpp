// Counting with worker threads must not change anything the receiver sees: random trees are
// counted with 1, 2, 8 and 32 threads, and every report, every failure, the totals, what was left
// pending and why the job failed must be the same byte for byte. A listing that fails ends the job
// at its place in the walk, whatever the workers did ahead of it.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/walk/LineCounter.h"
#include "platform/SystemCalls.h"
#include "tests/support/RecordingReceiver.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using testing::JobRecord;
using testing::TempTree;

// The system misbehaving on purpose, through the system-call table. Running as root, access rights
// deny nothing, so:
//  - a name holding "locked" cannot be opened (EACCES);
//  - a directory named "closed..." cannot be listed (EACCES), nor the one path given to Deny;
//  - the listing of a directory named "broken<k>..." breaks off with EIO once it has given k
//    entries ("." and ".." not counted), and so does the one path given to BreakAfter.
// Workers call the fakes, several at once, while the walk goes on: what they share is behind one
// lock. A breaking listing is known by its DIR*, noted by opendir and forgotten by closedir before
// the system may hand the same DIR* to another listing.
class FakeSystem {
public:
    // One listing the walk opened, and how many reports the watched receiver had by then.
    struct Listed {
        std::string path;
        std::size_t reportsBefore;
    };

    FakeSystem() {
        platform::ActiveSystemCalls().open = Open;
        platform::ActiveSystemCalls().opendir = OpenDir;
        platform::ActiveSystemCalls().readdir = ReadDir;
        platform::ActiveSystemCalls().closedir = CloseDir;
    }
    ~FakeSystem() {
        platform::ActiveSystemCalls() = platform::RealSystemCalls();
        Shared& s = State();
        const std::lock_guard lock(s.mutex);
        s.denied.clear();
        s.broken.clear();
        s.breaking.clear();
        s.watched = nullptr;
        s.listings.clear();
    }

    static void Deny(std::string path) {
        const std::lock_guard lock(State().mutex);
        State().denied = std::move(path);
    }
    static void BreakAfter(std::string path, int entries) {
        const std::lock_guard lock(State().mutex);
        State().broken = std::move(path);
        State().brokenAfter = entries;
    }

    // Notes every listing opened while `receiver` takes the job's events on this thread (one
    // thread only: the receiver is read while the job runs). Null stops watching.
    static void Watch(const testing::RecordingReceiver* receiver) {
        const std::lock_guard lock(State().mutex);
        State().watched = receiver;
        State().watcher = std::this_thread::get_id();
        if (receiver == nullptr) return;
        State().listings.clear();
        State().listedElsewhere = false;
    }
    static std::vector<Listed> Listings() {
        const std::lock_guard lock(State().mutex);
        EXPECT_FALSE(State().listedElsewhere) << "a listing was opened off the watched thread";
        return State().listings;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::string denied;
        std::string broken;
        int brokenAfter = 0;
        std::map<DIR*, int> breaking;  // open listings that break off: entries still to give
        const testing::RecordingReceiver* watched = nullptr;
        std::thread::id watcher;
        std::vector<Listed> listings;
        bool listedElsewhere = false;
    };
    static Shared& State() {
        static Shared shared;
        return shared;
    }

    static int Open(const char* path, int flags) {
        if (std::string_view(path).find("locked") != std::string_view::npos) {
            errno = EACCES;
            return -1;
        }
        return platform::RealSystemCalls().open(path, flags);
    }

    static DIR* OpenDir(const char* path) {
        const std::string_view p(path);
        const std::string_view name = p.substr(p.rfind('/') + 1);
        bool denied;
        int breakAfter = -1;
        Shared& s = State();
        {
            const std::lock_guard lock(s.mutex);
            if (s.watched != nullptr) {
                if (std::this_thread::get_id() == s.watcher) {
                    s.listings.push_back({path, s.watched->reports.size()});
                } else {
                    s.listedElsewhere = true;
                }
            }
            denied = name.starts_with("closed") || s.denied == p;
            if (name.starts_with("broken")) breakAfter = std::atoi(name.data() + 6);
            if (s.broken == p) breakAfter = s.brokenAfter;
        }
        if (denied) {
            errno = EACCES;
            return nullptr;
        }
        DIR* dir = platform::RealSystemCalls().opendir(path);
        if (dir != nullptr && breakAfter >= 0) {
            const std::lock_guard lock(s.mutex);
            s.breaking[dir] = breakAfter;
        }
        return dir;
    }

    static dirent* ReadDir(DIR* dir) {
        const int callerErrno = errno;  // the walk clears it to tell the end from an error
        Shared& s = State();
        std::unique_lock lock(s.mutex);
        const auto breaking = s.breaking.find(dir);
        const bool breaks = breaking != s.breaking.end();
        if (breaks && breaking->second == 0) {
            lock.unlock();
            errno = EIO;
            return nullptr;
        }
        errno = callerErrno;
        dirent* entry = platform::RealSystemCalls().readdir(dir);
        const int error = errno;
        if (breaks && entry != nullptr && std::string_view(entry->d_name) != "." &&
            std::string_view(entry->d_name) != "..") {
            --breaking->second;
        }
        lock.unlock();
        errno = error;
        return entry;
    }

    static int CloseDir(DIR* dir) {
        {
            const std::lock_guard lock(State().mutex);
            State().breaking.erase(dir);
        }
        return platform::RealSystemCalls().closedir(dir);
    }
};

// Lines of every awkward kind: around the 128-character piece, CR LF and lone CR, NUL at the start
// of a line or inside one, a 0x1A that ends the file, no line end at the end; one text in
// `largeOneIn` is long enough for many blocks.
std::string RandomText(std::mt19937& random, unsigned largeOneIn = 30) {
    std::string text;
    const int lines = static_cast<int>(random() % 40);
    for (int i = 0; i < lines; ++i) {
        const std::size_t length = random() % 4 == 0 ? 120 + random() % 20 : random() % 60;
        std::string line(length, static_cast<char>('a' + random() % 26));
        switch (random() % 24) {
            case 0:
                line.insert(0, 1, '\0');
                break;
            case 1:
                line += '\x1a';
                break;
            case 2:
                if (!line.empty()) line[line.size() / 2] = '\0';
                break;
            case 3:
                line += '\r';
                break;
            default:
                break;
        }
        text += line;
        text += random() % 3 == 0 ? "\r\n" : "\n";
    }
    if (random() % 4 == 0) text += "no line end";
    if (random() % largeOneIn == 0) text += std::string(300 * 1024 + random() % 1000, '\n');
    return text;
}

std::string RandomName(std::mt19937& random, int n) {
    static const char* const kForms[] = {
        "f%d.cpp",       "g%d.h",       "%d.H",    "x%d.CPP",      "\xff\xfe%d.cpp",  "caf\xe9%d.h",
        ".hidden%d.cpp", "notes%d.txt", "obj%d.o", "locked%d.cpp", "line\nbreak%d.h",
    };
    char name[64];
    std::snprintf(name, sizeof name, kForms[random() % std::size(kForms)], n);
    return name;
}

// What a random tree holds besides files, plain directories and links that stay in place.
struct Hazards {
    bool loops;         // links up the tree, which the walk follows until the path gets too long
    unsigned perMille;  // directories that cannot be listed, or whose listing breaks off
};

// A random tree below `relative`: files, subdirectories (several to a directory near the top, so
// that many wait while files are read), links to files and directories, dangling links, FIFOs.
void GrowTree(std::mt19937& random, const TempTree& tree, const std::string& relative, int depth,
              const Hazards& hazards, int& n) {
    const int entries =
        static_cast<int>(depth == 0 ? 8 + random() % 8 : random() % (depth < 3 ? 16 : 8));
    const unsigned directoryShare = depth < 3 ? 35 : (depth < 6 ? 15 : 0);
    for (int i = 0; i < entries; ++i, ++n) {
        const std::string here = relative.empty() ? "" : relative + "/";
        if (random() % 100 < directoryShare) {
            std::string name = (random() % 5 == 0 ? "\xe9t\xe9" : "d") + std::to_string(n);
            if (random() % 1000 < hazards.perMille) {
                name = random() % 2 ? "closed" + std::to_string(n)
                                    : "broken" + std::to_string(random() % 4) + "_" + name;
            }
            tree.Dir(here + name);
            GrowTree(random, tree, here + name, depth + 1, hazards, n);
            continue;
        }
        const unsigned kind = random() % 100;
        if (kind < 70 || (kind < 78 && !hazards.loops)) {
            // Named first: arguments drawn in one call would make each compiler grow its own tree.
            const std::string name = here + RandomName(random, n);
            tree.File(name, RandomText(random, 150));
        } else if (kind < 78) {
            // ".." from the root would leave the tree.
            const char* up = depth > 0 && random() % 2 ? ".." : ".";
            symlink(up, tree.Path(here + "up" + std::to_string(n)).c_str());
            if (random() % 2) break;  // one loop per directory at most keeps the walk short
        } else if (kind < 86) {
            symlink(("nowhere" + std::to_string(n)).c_str(),
                    tree.Path(here + "dangling" + std::to_string(n) + ".cpp").c_str());
        } else if (kind < 92) {
            mkfifo(tree.Path(here + "pipe" + std::to_string(n) + ".h").c_str(), 0600);
        } else {
            const std::string file = here + "real" + std::to_string(n) + ".h";
            tree.File(file, RandomText(random, 150));
            symlink(tree.Path(file).c_str(),
                    tree.Path(here + "alias" + std::to_string(n) + ".cpp").c_str());
        }
    }
}

JobRecord CountWithJobs(const std::string& root, int jobs) {
    LineCounter counter;
    counter.SetRoot(root);
    counter.SetJobs(jobs);
    return testing::RunJob(counter, 1);
}

void ExpectSameJob(const JobRecord& one, const JobRecord& many, const std::string& what) {
    EXPECT_EQ(many.complete, one.complete) << what;
    EXPECT_EQ(many.events, one.events) << what;
    EXPECT_EQ(many.total, one.total) << what;
    EXPECT_EQ(many.pending, one.pending) << what;
    EXPECT_EQ(many.failure.reason, one.failure.reason) << what;
    EXPECT_EQ(many.failure.where, one.failure.where) << what;
    EXPECT_EQ(many.failure.systemError, one.failure.systemError) << what;
}

std::ptrdiff_t Levels(const std::string& path) { return std::count(path.begin(), path.end(), '/'); }

// The job of `root` with 1, 2, 8 and 32 threads is `expected`.
void ExpectSameJobWithAnyThreads(const JobRecord& expected, const std::string& root,
                                 const std::string& what) {
    for (const int jobs : {1, 2, 8, 32})
        ExpectSameJob(expected, CountWithJobs(root, jobs),
                      what + ", " + std::to_string(jobs) + " jobs");
}

TEST(ParallelWalk, RandomTreesGiveTheSameEventsWithAnyNumberOfThreads) {
    FakeSystem fakes;
    int failedJobs = 0, brokenListings = 0, failures = 0;
    std::ptrdiff_t deepest = 0;  // directories between the root and a reported file, loops aside
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // A third of the trees have no directory that fails and most have no loop: their walks
        // go far, past many directories waiting on the stack.
        const Hazards hazards{seed % 4 == 0, seed % 3 * 30};
        TempTree tree;
        int n = 0;
        GrowTree(random, tree, "", 0, hazards, n);
        const JobRecord one = CountWithJobs(tree.Root() + "/*", 1);
        failedJobs += !one.complete;
        brokenListings += one.failure.reason == JobFailure::Reason::ListingBroken;
        failures += static_cast<int>(one.messages.size());
        for (const testing::Report& report : one.reports) {
            if (hazards.loops || !report.text.starts_with(tree.Root() + "/")) continue;
            deepest = std::max(deepest, Levels(report.text) - Levels(tree.Root()) - 1);
        }
        for (const int jobs : {2, 8, 32}) {
            ExpectSameJob(one, CountWithJobs(tree.Root() + "/*", jobs),
                          "seed " + std::to_string(seed) + ", " + std::to_string(jobs) + " jobs");
        }
    }
    // The trees must exercise what they are made for.
    EXPECT_GT(failedJobs, 3);
    EXPECT_GT(brokenListings, 3);
    EXPECT_GT(failures, 20);
    EXPECT_GE(deepest, 5);
}

// Files whose bytes are not in the page cache make a worker wait for the disk while another counts,
// and more workers start: still exactly the events of one thread. The pages are dropped with
// POSIX_FADV_DONTNEED after an fsync, which needs no privilege (on a file system without a page
// cache of its own the files are simply read from memory).
TEST(ParallelWalk, FilesReadFromTheDiskGiveTheSameEvents) {
    std::mt19937 random(11);
    TempTree tree;
    std::vector<std::string> files;
    for (int i = 0; i < 120; ++i) {
        std::string text = RandomText(random);
        if (i % 7 == 0) text += std::string(300 * 1024, '\n');  // several blocks to wait for
        files.push_back(
            tree.File("d" + std::to_string(i % 6) + "/f" + std::to_string(i) + ".cpp", text));
    }
    const auto dropFromCache = [&files] {
        for (const std::string& path : files) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << path;
            ::fsync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    };
    dropFromCache();
    const JobRecord one = CountWithJobs(tree.Root() + "/*", 1);
    ASSERT_TRUE(one.complete);
    for (const int jobs : {2, 8}) {
        dropFromCache();
        ExpectSameJob(one, CountWithJobs(tree.Root() + "/*", jobs), std::to_string(jobs) + " jobs");
    }
}

// More files than the read-ahead window holds, some failing, in one directory and below it: the
// window fills, wraps around and drains at the end and before a failed listing.
TEST(ParallelWalk, ManyFilesFillAndWrapTheReadAheadWindow) {
    FakeSystem fakes;
    std::mt19937 random(7);
    TempTree tree;
    for (int i = 0; i < 700; ++i) {
        tree.File((i % 50 == 0 ? "locked" : "f") + std::to_string(i) + ".cpp", RandomText(random));
    }
    for (int i = 0; i < 300; ++i) tree.File("sub/g" + std::to_string(i) + ".h", RandomText(random));
    const JobRecord one = CountWithJobs(tree.Root() + "/*", 1);
    ASSERT_TRUE(one.complete);
    for (const int jobs : {2, 8, 32})
        ExpectSameJob(one, CountWithJobs(tree.Root() + "/*", jobs), "complete");

    tree.Dir("closed");  // listed after sub or before it: either way the files before it stand
    const JobRecord failed = CountWithJobs(tree.Root() + "/*", 1);
    ASSERT_FALSE(failed.complete);
    for (const int jobs : {2, 8, 32})
        ExpectSameJob(failed, CountWithJobs(tree.Root() + "/*", jobs), "failed");
}

// Trees that a failing listing cuts at each of their directories in turn. Every directory but a few
// holds files (no two with the same number of lines, so that a total tells which were counted).
std::string NextLines(int& lines) { return std::string(static_cast<std::size_t>(++lines), '\n'); }

void WideFlat(const TempTree& tree) {
    int lines = 0;
    for (int f = 0; f < 3; ++f) tree.File("top" + std::to_string(f) + ".cpp", NextLines(lines));
    for (int d = 0; d < 8; ++d) {
        for (int f = 0; f < 3; ++f) {
            tree.File("w" + std::to_string(d) + "/f" + std::to_string(f) + ".cpp",
                      NextLines(lines));
        }
    }
}

void DeepChain(const TempTree& tree) {
    int lines = 0;
    std::string directory;
    for (int level = 0; level < 10; ++level, directory += "c/") {
        tree.File(directory + "a.cpp", NextLines(lines));
        tree.File(directory + "b.cpp", NextLines(lines));
    }
}

// Files that fail or are not counted, directories without files, a FIFO, and one directory listed
// twice under two names.
void Mixed(const TempTree& tree) {
    int lines = 0;
    tree.File("top.cpp", NextLines(lines));
    tree.File("locked.cpp", NextLines(lines));
    tree.File("notes.txt", NextLines(lines));
    tree.File("a/one.cpp", NextLines(lines));
    tree.File("a/x/two.cpp", NextLines(lines));
    tree.File("a/x/three.cpp", NextLines(lines));
    tree.Dir("a/y/empty");
    tree.File("a/y/z/four.cpp", NextLines(lines));
    for (int f = 0; f < 12; ++f) tree.File("b/many" + std::to_string(f) + ".cpp", NextLines(lines));
    tree.File("b/locked2.cpp", NextLines(lines));
    tree.File("b/d/e/f/deep.cpp", NextLines(lines));
    mkfifo(tree.Path("b/pipe.cpp").c_str(), 0600);
    symlink("../b/d", tree.Path("a/alias").c_str());
}

const struct {
    const char* name;
    void (*grow)(const TempTree&);
} kShapes[] = {{"wide", WideFlat}, {"chain", DeepChain}, {"mixed", Mixed}};

// A complete one-thread walk, with every listing it opened and the reports made before each.
struct WatchedWalk {
    JobRecord job;
    std::vector<FakeSystem::Listed> listings;
};

WatchedWalk WatchWalk(const std::string& root) {
    LineCounter counter;
    counter.SetRoot(root + "/*");
    counter.SetJobs(1);
    counter.SetProjectType(1);
    testing::RecordingReceiver receiver;
    FakeSystem::Watch(&receiver);
    const bool complete = counter.Run(receiver);
    FakeSystem::Watch(nullptr);
    return {{complete, receiver.reports, receiver.messages, receiver.events, counter.Total(),
             counter.Pending(), counter.Failure()},
            FakeSystem::Listings()};
}

bool IsCountedFile(const std::string& path) {
    struct stat status {};
    return path.ends_with(".cpp") && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The job that `walk` becomes when listing number `at` fails after giving its first `given`
// entries: the walk's events up to that listing, then the reports of the files among those
// entries; left pending, the directories queued by then and not listed yet, the next to list last.
JobRecord CutWalk(const WatchedWalk& walk, std::size_t at, std::size_t given, JobFailure failure) {
    const std::string& failing = walk.listings[at].path;
    std::vector<std::string> entries = testing::ListingOrder(failing);
    entries.resize(std::min(given, entries.size()));
    const std::size_t reports =
        walk.listings[at].reportsBefore +
        std::count_if(entries.begin(), entries.end(),
                      [&](const std::string& name) { return IsCountedFile(failing + "/" + name); });

    JobRecord cut;
    cut.failure = std::move(failure);
    std::size_t seen = 0;
    for (const std::string& event : walk.job.events) {
        if (!event.starts_with("failure\t") && seen++ == reports) break;
        cut.events.push_back(event);
    }
    cut.total = walk.job.reports.at(reports).total;
    // Queued by then: the subdirectories of the directories listed before, and those among the
    // entries given.
    const auto queued = [&](const std::string& path) {
        const std::string parent = path.substr(0, path.rfind('/'));
        if (parent == failing) {
            return std::find(entries.begin(), entries.end(), path.substr(parent.size() + 1)) !=
                   entries.end();
        }
        for (std::size_t before = 0; before < at; ++before) {
            if (walk.listings[before].path == parent) return true;
        }
        return false;
    };
    for (std::size_t later = walk.listings.size() - 1; later > at; --later) {
        const std::string& path = walk.listings[later].path;
        if (queued(path)) cut.pending.push_back(path + "/*");
    }
    return cut;
}

// Wherever in the walk a directory cannot be listed, the job ends there, whatever the workers
// have listed or read ahead of it: the files before it reported, nothing after.
TEST(ParallelWalk, UnlistableDirectoryEndsTheJobAtItsPlaceInTheWalk) {
    FakeSystem fakes;
    for (const auto& shape : kShapes) {
        TempTree tree;
        shape.grow(tree);
        const WatchedWalk walk = WatchWalk(tree.Root());
        ASSERT_TRUE(walk.job.complete) << shape.name;
        ASSERT_GE(walk.listings.size(), 9u) << shape.name;
        for (std::size_t at = 0; at < walk.listings.size(); ++at) {
            const std::string& failing = walk.listings[at].path;
            FakeSystem::Deny(failing);
            const JobRecord cut =
                CutWalk(walk, at, 0, {JobFailure::Reason::CannotList, failing, EACCES});
            ExpectSameJobWithAnyThreads(
                cut, tree.Root() + "/*",
                std::string(shape.name) + ", listing " + std::to_string(at));
            if (HasFailure()) return;
        }
        FakeSystem::Deny({});
    }
}

// The same when a listing breaks off part-way: the entries it gave stand, so its files among them
// are reported and its subdirectories among them are left pending.
TEST(ParallelWalk, ListingThatBreaksOffEndsTheJobAfterTheEntriesItGave) {
    FakeSystem fakes;
    for (const auto& shape : kShapes) {
        TempTree tree;
        shape.grow(tree);
        const WatchedWalk walk = WatchWalk(tree.Root());
        ASSERT_TRUE(walk.job.complete) << shape.name;
        for (std::size_t at = 0; at < walk.listings.size(); ++at) {
            const std::string& failing = walk.listings[at].path;
            // At once, halfway, or after the last entry.
            const std::size_t size = testing::ListingOrder(failing).size();
            std::vector<std::size_t> cuts = {0, size / 2, size};
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
            for (const std::size_t given : cuts) {
                FakeSystem::BreakAfter(failing, static_cast<int>(given));
                const JobRecord cut =
                    CutWalk(walk, at, given, {JobFailure::Reason::ListingBroken, failing, EIO});
                ExpectSameJobWithAnyThreads(cut, tree.Root() + "/*",
                                            std::string(shape.name) + ", listing " +
                                                std::to_string(at) + " after " +
                                                std::to_string(given));
                if (HasFailure()) return;
            }
        }
        FakeSystem::BreakAfter({}, 0);
    }
}

// Leaves exactly `spare` descriptors free below a limit of 64 for the life of the object.
class FewDescriptors {
public:
    explicit FewDescriptors(int spare) {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        low.rlim_cur = 64;
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) m_hogs.push_back(fd);
        for (int i = 0; i < spare && !m_hogs.empty(); ++i) {
            close(m_hogs.back());
            m_hogs.pop_back();
        }
    }
    ~FewDescriptors() {
        for (const int fd : m_hogs) close(fd);
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    rlimit m_saved{};
    std::vector<int> m_hogs;
};

// With few descriptors left, workers meet "too many open files" where the walk alone would not:
// the walk's thread then counts those files itself and the result is the one of a single thread,
// in every run: a worker's open never slips in while the walk swaps a listing for the descriptor
// that keeps its place.
TEST(ParallelWalk, FewDescriptorsLeftGiveTheSameResultAsOneThreadEveryTime) {
    TempTree tree;
    for (int i = 0; i < 40; ++i) tree.File("f" + std::to_string(i) + ".cpp", std::string(i, '\n'));
    tree.File("sub/g.h", "1\n");
    tree.File("sub/deeper/h.h", "1\n2\n");
    ASSERT_EQ(symlink("missing", tree.Path("sub/gone.h").c_str()), 0);
    // The sanitizers' type checks need descriptors the first time they meet a call: every call
    // made below is made once before the descriptors run out.
    const JobRecord unlimited = CountWithJobs(tree.Root() + "/*", 1);
    ASSERT_EQ(unlimited.messages.size(), 1u);
    ExpectSameJob(unlimited, CountWithJobs(tree.Root() + "/*", 8), "unlimited");
    for (const int spare : {1, 2, 3}) {  // 1: the listing alone fits, no file can be opened
        JobRecord one;
        std::vector<JobRecord> many;
        {
            FewDescriptors few(spare);
            one = CountWithJobs(tree.Root() + "/*", 1);
            for (int run = 0; run < 100; ++run) {
                many.push_back(CountWithJobs(tree.Root() + "/*", run % 2 == 0 ? 2 : 8));
            }
        }
        for (std::size_t run = 0; run < many.size(); ++run) {
            ExpectSameJob(one, many[run],
                          std::to_string(spare) + " spare descriptors, run " + std::to_string(run));
            if (::testing::Test::HasFailure()) return;
        }
        if (spare > 1) {
            EXPECT_EQ(one.events, unlimited.events) << spare;
        } else {
            EXPECT_GT(one.messages.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace mirrel
