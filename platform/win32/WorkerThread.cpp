#include "platform/WorkerThread.h"

#include <process.h>

#include <cstdint>
#include <new>

#include "platform/win32/WindowsHeaders.h"

namespace mirrel::platform {
namespace {

struct Launch {
    void (*body)(void*);
    void* context;
};

unsigned __stdcall Run(void* launch) {
    const Launch what = *static_cast<Launch*>(launch);
    delete static_cast<Launch*>(launch);
    what.body(what.context);
    return 0;
}

}  // namespace

std::size_t WorkerStackSize() { return 512u << 10; }

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(void (*body)(void*), void* context) {
    Join();
    auto* launch = new (std::nothrow) Launch{body, context};
    if (launch == nullptr) return false;
    // _beginthreadex rather than CreateThread: the C run-time library is made ready for the thread.
    const std::uintptr_t thread =
        _beginthreadex(nullptr, static_cast<unsigned>(WorkerStackSize()), Run, launch,
                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) {
        delete launch;
        return false;
    }
    m_handle = reinterpret_cast<void*>(thread);
    return true;
}

void WorkerThread::Join() {
    if (m_handle == nullptr) return;
    WaitForSingleObject(static_cast<HANDLE>(m_handle), INFINITE);
    CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
}

// Windows has no per-process limit of address space to run into.
std::size_t AddressSpaceLeft() { return SIZE_MAX; }

}  // namespace mirrel::platform
