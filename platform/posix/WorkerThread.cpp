/*
 * Runs a function on its own joinable pthread with a fixed stack size, and reports how much
 * address space the process may still take. Start copies the body and context into a heap Launch,
 * which the new thread frees. It keeps the thread id on the heap in m_handle. Join, the destructor
 * or the next Start waits for that thread before anything else happens.
 */
#include "platform/WorkerThread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <new>

#include "platform/Sanitizers.h"

namespace mirrel::platform {
namespace {

struct Launch {
    void (*body)(void*);
    void* context;
};

void* Run(void* launch) {
    // Copied out before the delete, so the body never touches the freed Launch.
    const Launch what = *static_cast<Launch*>(launch);
    delete static_cast<Launch*>(launch);
    what.body(what.context);
    return nullptr;
}

}  // namespace

// The sanitizers keep their own bookkeeping on the stack and need far more of it.
#ifdef MIRREL_SANITIZED
std::size_t WorkerStackSize() { return 8u << 20; }
#else
std::size_t WorkerStackSize() { return 512u << 10; }
#endif

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(void (*body)(void*), void* context) {
    Join();
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, WorkerStackSize());
    auto* launch = new (std::nothrow) Launch{body, context};
    pthread_t thread{};
    const bool started =
        launch != nullptr && pthread_create(&thread, &attributes, Run, launch) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        delete launch;
        return false;
    }
    m_handle = new (std::nothrow) pthread_t(thread);
    if (m_handle == nullptr) {  // cannot be joined later: joined now
        pthread_join(thread, nullptr);
        return false;
    }
    return true;
}

void WorkerThread::Join() {
    if (m_handle == nullptr) return;
    pthread_join(*static_cast<pthread_t*>(m_handle), nullptr);
    delete static_cast<pthread_t*>(m_handle);
    m_handle = nullptr;
}

std::size_t AddressSpaceLeft() {
    rlimit limit{};
    // A failed query or no limit counts as unlimited and gives SIZE_MAX.
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return SIZE_MAX;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    if (!read) return SIZE_MAX;
    // The first statm field is the total size in pages. For example, 1000 pages of 4096 bytes
    // under a 1 GiB limit leaves 1073741824 − 4096000 = 1069645824 bytes.
    const std::size_t used = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur) - used : 0;
}

}  // namespace mirrel::platform
