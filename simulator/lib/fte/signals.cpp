// Signals that end a run: SIGINT, SIGHUP, SIGTERM, SIGXCPU and a SIGPIPE
// sent by another process stop the run at its next point, and its files
// close whole.
#include "ftedefs.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// The signal that asked the run to end, 0 while none has. The handler only
// sets it (and the deadline below); the run notices it at its next pause
// test, and every analysis still to come stops at its first.
volatile sig_atomic_t stopSignal = 0;

// How long the run has after the signal to reach a point where it can stop
// (a long factorisation, a large netlist still being read): past it, the
// last resort below ends the process.
constexpr unsigned GRACE_SECONDS = 5;

// What the last resort needs, kept where a handler can read it: the files
// under the listing and message streams (-1 while they are not open, or
// when they take the raw data), and the raw data file being written.
std::atomic<int> listingFd{-1}, messagesFd{-1};
std::atomic<const char *> rawPath{nullptr};
static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<const char *>::is_always_lock_free);

// Appends the text to the buffer at *used, within its size; safe in a
// handler.
void append(char *buf, size_t size, size_t *used, const char *text)
{
    size_t n = strlen(text);
    if (n > size - *used) n = size - *used;
    memcpy(buf + *used, text, n);
    *used += n;
}

void write_all(int fd, const char *text, size_t size)
{
    while (fd >= 0 && size > 0) {
        ssize_t n = write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

// The run did not come to a point where it could stop: the process ends
// here, with only what a handler may do. The raw data file, cut anywhere,
// goes as a file not written whole does (the file a link names is
// emptied); the message and listing files get the reason as their last
// line, standard error its one line.
[[noreturn]] void last_resort(int sig)
{
    if (const char *path = rawPath.load()) ft_drop_cut_file(path);
    char why[200];
    size_t used = 0;
    append(why, sizeof why - 1, &used, "the run was stopped by ");
    append(why, sizeof why - 1, &used, ft_signal_name(sig));
    static_assert(GRACE_SECONDS == 5, "the text below says how long the run had");
    append(why, sizeof why - 1, &used,
           " and came to no point where it could stop within 5 seconds");
    if (rawPath.load()) append(why, sizeof why - 1, &used, "; its raw data file was removed");
    why[used] = '\0';
    char line[256];
    size_t n = 0;
    append(line, sizeof line, &n, "Error: ");
    append(line, sizeof line, &n, why);
    append(line, sizeof line, &n, "\r\n");
    write_all(messagesFd.load(), line, n);
    n = 0;
    append(line, sizeof line, &n, why);
    append(line, sizeof line, &n, "\r\n");
    write_all(listingFd.load(), line, n);
    if (!ft_said()) {
        n = 0;
        append(line, sizeof line, &n, "simana: ");
        append(line, sizeof line, &n, why);
        append(line, sizeof line, &n, "\n");
        write_all(2, line, n);
    }
    _exit(128 + sig);
}

void on_signal(int sig, siginfo_t *info, void *)
{
    // A write to a pipe that nobody reads any more raises SIGPIPE in the
    // writer itself: the write fails with EPIPE and the run goes on (its
    // files do not depend on standard error). Only one sent by another
    // process ends the run.
    if (sig == SIGPIPE && info && info->si_code == SI_USER && info->si_pid == getpid()) return;
    if (sig == SIGALRM) {
        if (stopSignal) last_resort(stopSignal);
        return;
    }
    // Past its limit on CPU time the system sends SIGXCPU again every
    // second of it: the run is stopping already, and the deadline stands.
    if (sig == SIGXCPU && stopSignal && info && info->si_code == SI_KERNEL) return;
    // A second signal does not wait for the run any longer.
    if (stopSignal) last_resort(stopSignal);
    stopSignal = sig;
    alarm(GRACE_SECONDS);
}

} // namespace

void ft_catch_signals()
{
    struct sigaction sa = {};
    sa.sa_sigaction = on_signal;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGXCPU, SIGPIPE, SIGALRM})
        sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGXCPU, SIGPIPE, SIGALRM})
        sigaction(sig, &sa, nullptr);
}

int ft_stop_signal()
{
    return stopSignal;
}

const char *ft_signal_name(int sig)
{
    switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGTERM: return "SIGTERM";
    case SIGXCPU: return "SIGXCPU";
    case SIGPIPE: return "SIGPIPE";
    default: return "a signal";
    }
}

void ft_signal_files(FILE *listing, FILE *messages)
{
    auto fd_of = [](FILE *stream) {
        FILE *below = stream ? ft_crlf_file(stream) : nullptr;
        return below ? fileno(below) : -1;
    };
    listingFd = fd_of(listing);
    messagesFd = fd_of(messages);
}

void ft_signal_rawfile(const char *path)
{
    rawPath = path;
}

void ft_signal_done()
{
    alarm(0);
    listingFd = -1;
    messagesFd = -1;
    rawPath = nullptr;
}
