// Signals that end a run: SIGINT, SIGHUP, SIGTERM, SIGXCPU and a SIGPIPE
// sent by another process stop the run at its next point, and its files
// close whole.
#include "ftedefs.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// The process that started the run, and whether it had ended when a signal
// came (the signal the system sends the run when its editor ends, say):
// the run's files then say so, for no one is left to ask why it stopped.
pid_t startParent = 0;
volatile sig_atomic_t parentGone = 0;
// The time the run has to reach its point begins at the signal, and again
// when the run is continued after being stopped (SIGSTOP, a suspended job):
// time stopped is none the run had. An alarm that came while it was stopped
// is then waiting still, and is passed over.
volatile sig_atomic_t staleAlarm = 0;

bool is_pending(int sig)
{
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, sig) == 1;
}

// What the last resort needs, kept where a handler can read it: the files
// under the listing and message streams (-1 while they are not open, or
// when they take the raw data), and the raw data file being written.
std::atomic<int> listingFd{-1}, messagesFd{-1};
std::atomic<const char *> rawPath{nullptr};
// Set once the run came to where it ends (ft_signal_settled): a signal no
// longer starts the deadline, and the last resort gives the reason kept,
// when one is, as the run gave it.
std::atomic<bool> settled{false}, reasonKept{false};
char keptReason[300];
static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<const char *>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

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

// Adds the line at the end of what the file holds on the disk, on a line of
// its own: the text the run wrote last may end inside a line (the stream
// below hands the system its buffer in pieces of any length), and then a
// line end comes first. Where the file ends with this very line already
// (the run said it and put it on the disk), nothing is added. The bytes
// before the end are read through a descriptor of their own, as the run's
// may only write; where they cannot be read, the line starts a line.
void append_line(int fd, const char *line, size_t size)
{
    if (fd < 0) return;
    off_t end = lseek(fd, 0, SEEK_CUR);
    if (end > 0) {
        char proc[64] = "/proc/self/fd/", tail[320];
        size_t used = strlen(proc);
        char digits[16];
        int k = 0;
        for (int v = fd; v > 0 || k == 0; v /= 10)
            digits[k++] = static_cast<char>('0' + v % 10);
        while (k > 0)
            proc[used++] = digits[--k];
        proc[used] = '\0';
        size_t want = size < sizeof tail ? size : sizeof tail;
        if (static_cast<off_t>(want) > end) want = static_cast<size_t>(end);
        int in = open(proc, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ssize_t got = in >= 0 ? pread(in, tail, want, end - static_cast<off_t>(want)) : -1;
        if (in >= 0) close(in);
        if (got == static_cast<ssize_t>(size) && memcmp(tail, line, size) == 0) return;
        if (got <= 0 || tail[got - 1] != '\n') write_all(fd, "\r\n", 2);
    }
    write_all(fd, line, size);
}

// The process ends here, with only what a handler may do: the run did not
// come to a point where it could stop, or got a second signal (second, 0
// for none). The raw data file, cut anywhere, goes as a file not written
// whole does (the file a link names is emptied); the message and listing
// files get the reason as their last line, standard error its one line.
// Once the run gave its reason (where it stopped), all three say that.
[[noreturn]] void last_resort(int sig, int second)
{
    if (const char *path = rawPath.load()) ft_drop_cut_file(path);
    char why[sizeof keptReason + 200];
    size_t used = 0;
    if (reasonKept.load()) {
        append(why, sizeof why - 1, &used, keptReason);
    } else {
        append(why, sizeof why - 1, &used, "the run was stopped by ");
        append(why, sizeof why - 1, &used, ft_signal_name(sig));
        static_assert(GRACE_SECONDS == 5, "the text below says how long the run had");
        if (!settled.load() && second) {
            append(why, sizeof why - 1, &used, " and then by ");
            append(why, sizeof why - 1, &used, ft_signal_name(second));
            append(why, sizeof why - 1, &used, " before it came to a point where it could stop");
        } else if (!settled.load()) {
            append(why, sizeof why - 1, &used,
                   " and came to no point where it could stop within 5 seconds");
        }
        append(why, sizeof why - 1, &used, ft_signal_cause());
    }
    if (rawPath.load()) append(why, sizeof why - 1, &used, "; its raw data file was removed");
    why[used] = '\0';
    char line[sizeof why + 16];
    size_t n = 0;
    append(line, sizeof line, &n, "Error: ");
    append(line, sizeof line, &n, why);
    append(line, sizeof line, &n, "\r\n");
    append_line(messagesFd.load(), line, n);
    n = 0;
    append(line, sizeof line, &n, why);
    append(line, sizeof line, &n, "\r\n");
    append_line(listingFd.load(), line, n);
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
    if (sig == SIGCONT) {
        // Continued after a stop: the run has its whole time again.
        if (stopSignal && !settled.load()) {
            alarm(GRACE_SECONDS);
            if (is_pending(SIGALRM)) staleAlarm = 1;
        }
        return;
    }
    if (sig == SIGALRM) {
        // An alarm that came while the run was stopped is none: the SIGCONT
        // held off here is still to come and starts the time again, or came
        // first and did.
        if (is_pending(SIGCONT)) return;
        if (staleAlarm) {
            staleAlarm = 0;
            return;
        }
        if (stopSignal && !settled.load()) last_resort(stopSignal, 0);
        return;
    }
    // Past its limit on CPU time the system sends SIGXCPU again every
    // second of it: the run is stopping already, and the deadline stands.
    if (sig == SIGXCPU && stopSignal && info && info->si_code == SI_KERNEL) return;
    if (getppid() != startParent) parentGone = 1;
    // A second signal does not wait for the run any longer.
    if (stopSignal) last_resort(stopSignal, sig);
    stopSignal = sig;
    if (!settled.load()) alarm(GRACE_SECONDS);
}

} // namespace

void ft_catch_signals()
{
    startParent = getppid();
    struct sigaction sa = {};
    sa.sa_sigaction = on_signal;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    // The handler runs with each of the signals it takes held off.
    constexpr int taken[] = {SIGINT, SIGHUP, SIGTERM, SIGXCPU, SIGPIPE, SIGALRM, SIGCONT};
    for (int sig : taken)
        sigaddset(&sa.sa_mask, sig);
    for (int sig : taken)
        sigaction(sig, &sa, nullptr);
}

int ft_stop_signal()
{
    return stopSignal;
}

const char *ft_signal_cause()
{
    return parentGone ? "; the program that started it had ended" : "";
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

void ft_signal_settled(const char *reason)
{
    settled = true;
    alarm(0);
    if (reason && !reasonKept.load()) {
        snprintf(keptReason, sizeof keptReason, "%s", reason);
        reasonKept = true;
    }
}

void ft_signal_done()
{
    ft_signal_settled(nullptr);
    listingFd = -1;
    messagesFd = -1;
    rawPath = nullptr;
}
