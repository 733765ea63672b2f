// A mutex whose lock tries a while before it sleeps: the sections it guards are a few dozen
// instructions, so a thread that finds it taken mostly gets it a moment later, and neither side
// then makes a system call (a sleeping waiter costs one futex call to sleep and one to wake).
#pragma once

#include <mutex>

namespace mirrel {

class BriefSpinMutex {
public:
    void lock() {
        for (int i = 0; i < kTries; ++i) {
            if (m_mutex.try_lock()) return;
            Pause();
        }
        m_mutex.lock();
    }
    bool try_lock() { return m_mutex.try_lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    static constexpr int kTries = 100;
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::mutex m_mutex;
};

}  // namespace mirrel
