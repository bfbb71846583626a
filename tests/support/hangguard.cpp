// A guard for tests whose failure is a wait without end: it ends the test
// program with a message when the guarded part has not finished in time.
#include "hangguard.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

HangGuard::HangGuard(const std::string &what, int seconds)
{
    watcher_ = std::thread([this, what, seconds] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; }))
            return;
        std::fprintf(stderr, "%s: still waiting after %d s, the test program ends\n", what.c_str(),
                     seconds);
        std::fflush(stderr);
        std::_Exit(1);
    });
}

HangGuard::~HangGuard()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    watcher_.join();
}
