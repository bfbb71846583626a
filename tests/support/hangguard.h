// A guard for tests whose failure is a wait without end: it ends the test
// program with a message when the guarded part has not finished in time.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// While the guard lives a watcher waits; when it has lived longer than the
// given seconds the watcher writes what hung to standard error and ends the
// whole test program with exit code 1, so that the test fails rather than
// waits for ever. The guarded code needs no change.
class HangGuard {
public:
    HangGuard(const std::string &what, int seconds);
    ~HangGuard();
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watcher_;
};
