#pragma once
// Threads for counting workers: small stacks, and only as many as the address space allows. A
// worker needs little stack, while the default (8 MiB on Linux) would take address space that a
// process under a limit (ulimit -v) needs for its data: the job must then count with fewer workers
// rather than run out of memory.

#include <cstddef>

namespace mirrel::platform {

class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();  // joins a thread still running
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `body(context)` on a new thread. False when no thread could be started.
    bool Start(void (*body)(void*), void* context);
    void Join();

private:
    void* m_handle = nullptr;  // the system's thread, null while none runs
};

// The address space a new thread takes for its stack.
std::size_t WorkerStackSize();

// How much more address space the process may take before it reaches its limit; SIZE_MAX when it
// has none, or when it cannot be told.
std::size_t AddressSpaceLeft();

}  // namespace mirrel::platform
