// Signals that end a run: SIGINT, SIGHUP, SIGTERM, SIGXCPU and a SIGPIPE
// sent by another process stop the run at its next point, and its files
// close whole.
#include "ftedefs.h"
#include "simfaults.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The signal that asked the run to end, 0 while none has. The handler only
// sets it (and the deadline below); the run notices it at its next pause
// test, and every analysis still to come stops at its first.
volatile sig_atomic_t stopSignal = 0;

// How long the run has after the signal to reach a point where it can stop
// (a long factorisation, a large netlist still being read), in
// milliseconds: past it, the last resort below ends the process. A test of
// the program may shorten it.
[[maybe_unused]] constexpr unsigned GRACE_MS = 5000;

unsigned grace_ms()
{
    return SIM_CALL(stopGraceMs, GRACE_MS);
}

// Starts the time the run has (again).
void start_grace()
{
    unsigned ms = grace_ms();
    itimerval t = {};
    t.it_value.tv_sec = ms / 1000;
    t.it_value.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
    setitimer(ITIMER_REAL, &t, nullptr);
}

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
// The raw data file's descriptor, and the plot being written in it: where
// the plot begins and where its count of points is (-1 while its header up
// to there is not on the disk yet); -1 for no plot begun, or the last one
// ended and on the disk.
std::atomic<int> rawFd{-1};
std::atomic<long> plotStart{-1}, plotCountAt{-1};
// The raw data file the run took with its set before its netlist was read,
// while the run command has not yet begun to write it: its name and the
// descriptor of the file below its stream.
std::atomic<const char *> takenPath{nullptr};
std::atomic<int> takenFd{-1};
// The whole points of that plot as the writer noted them (ft_signal_point):
// for each, the offset just past it and the count of points up to it, the
// last MARKS of them in a ring, marks[from % MARKS] to marks[(to - 1) %
// MARKS]. The file's bytes reach the disk in order, so a point whose end
// lies within the file's size on the disk is whole there. The writer puts
// its buffered bytes on the disk before the ring would drop a mark, and
// the first mark kept is then one the disk holds.
struct PointMark {
    long end;
    long count;
};
constexpr long MARKS = 4096;
PointMark marks[MARKS];
std::atomic<long> marksFrom{0}, marksTo{0};
// Set once the run came to where it ends (ft_signal_settled): a signal no
// longer starts the deadline, and the last resort gives the reason kept,
// when one is, as the run gave it.
std::atomic<bool> settled{false}, reasonKept{false};
char keptReason[300];
static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<const char *>::is_always_lock_free &&
              std::atomic<long>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The stop signals, each held off while its handler runs.
constexpr int taken[] = {SIGINT, SIGHUP, SIGTERM, SIGXCPU, SIGPIPE, SIGALRM, SIGCONT};

// Appends the text to the buffer at *used, within its size; safe in a
// handler.
void append(char *buf, size_t size, size_t *used, const char *text)
{
    size_t n = strlen(text);
    if (n > size - *used) n = size - *used;
    memcpy(buf + *used, text, n);
    *used += n;
}

// Appends the number in decimal.
void append_number(char *buf, size_t size, size_t *used, unsigned long value)
{
    char digits[24];
    int k = 0;
    do {
        digits[k++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    char text[24];
    int n = 0;
    while (k > 0)
        text[n++] = digits[--k];
    text[n] = '\0';
    append(buf, size, used, text);
}

// A descriptor of its own that reads the file the descriptor fd names,
// which may be open only to be written; -1 where it cannot be had.
int open_to_read(int fd)
{
    char proc[64];
    size_t used = 0;
    append(proc, sizeof proc - 1, &used, "/proc/self/fd/");
    append_number(proc, sizeof proc - 1, &used, static_cast<unsigned long>(fd));
    proc[used] = '\0';
    return open(proc, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

// Whether the text is among the bytes.
bool holds(const char *bytes, size_t size, const char *text, size_t length)
{
    for (size_t i = 0; length <= size && i <= size - length; i++)
        if (memcmp(bytes + i, text, length) == 0) return true;
    return false;
}

// Adds the line at the end of what the file holds on the disk, on a line of
// its own: the text the run wrote last may end inside a line (the stream
// below hands the system its buffer in pieces of any length), and then a
// line end comes first. Where the file's last bytes hold the reason
// already (the run gave it and put it on the disk, a few lines may follow
// it there), nothing is added: the file tells the run's end once. The
// bytes before the end are read through a descriptor of their own, as the
// run's may only write; where they cannot be read, the line starts a line.
void append_line(int fd, const char *line, size_t size, const char *reason)
{
    if (fd < 0) return;
    off_t end = lseek(fd, 0, SEEK_CUR);
    if (end > 0) {
        static char tail[1 << 16];
        size_t want = sizeof tail;
        if (static_cast<off_t>(want) > end) want = static_cast<size_t>(end);
        int in = open_to_read(fd);
        ssize_t got = in >= 0 ? pread(in, tail, want, end - static_cast<off_t>(want)) : -1;
        if (in >= 0) close(in);
        // The reason is looked for past its first letter, which the
        // listing's note writes as a capital.
        if (got > 0 && *reason &&
            holds(tail, static_cast<size_t>(got), reason + 1, strlen(reason + 1)))
            return;
        if (got <= 0 || tail[got - 1] != '\n') write_all(fd, "\r\n", 2);
    }
    write_all(fd, line, size);
}

// What the last resort left of the raw data file.
// Whole: the file was left as it was, whole plots alone.
enum class RawLeft { None, Removed, Points, Plots, Whole };

// The raw data file, cut anywhere, ends after its last whole point, and
// the plot's count says how many points it holds: the file reads as that of
// a run that stopped there. The point is the last one the writer noted
// whole (ft_signal_point) that the file holds on the disk: the file is not
// read, whose bytes past that point may end anywhere in a point. A plot none of whose points is
// whole on the disk is left out, and a file left with nothing goes as a file not written whole does
// (the file a link names is emptied). *points gets the points kept of the last plot.
RawLeft keep_whole_points(const char *path, long *points)
{
    int fd = rawFd.load();
    long start = plotStart.load(), countAt = plotCountAt.load();
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ft_drop_cut_file(path);
        return RawLeft::Removed;
    }
    off_t cut = st.st_size;
    bool kept = false;
    if (start >= 0) {
        // The last point the writer noted whole that lies within the file.
        const long from = marksFrom.load();
        for (long i = marksTo.load(); countAt > start && i-- > from;) {
            const PointMark &m = marks[i % MARKS];
            if (m.end <= st.st_size) {
                kept = true;
                cut = m.end;
                *points = m.count;
                break;
            }
        }
        if (!kept) cut = start;
    }
    if (kept) {
        // The count field holds eight characters.
        char field[32];
        size_t used = 0;
        append_number(field, sizeof field, &used, static_cast<unsigned long>(*points));
        while (used < 8)
            field[used++] = ' ';
        kept = pwrite(fd, field, used, countAt) == static_cast<ssize_t>(used);
    }
    if (cut == 0 || (start >= 0 && !kept && cut != start) ||
        (cut < st.st_size && ftruncate(fd, cut) != 0)) {
        ft_drop_cut_file(path);
        return RawLeft::Removed;
    }
    if (kept) return RawLeft::Points;
    return cut < st.st_size ? RawLeft::Plots : RawLeft::Whole;
}

// The process ends here, with only what a handler may do: the run did not
// come to a point where it could stop, or got a second signal (second, 0
// for none). The raw data file, cut anywhere, keeps its whole points
// (keep_whole_points); the message and listing files get the reason as
// their last line, standard error its one line. Once the run gave its
// reason (where it stopped), all three say that.
[[noreturn]] void last_resort(int sig, int second)
{
    RawLeft left = RawLeft::None;
    long points = 0;
    if (const char *path = rawPath.load()) left = keep_whole_points(path, &points);
    // A raw data file taken with the set and not yet written goes where it
    // is empty (the run made it, or found it so), as the run's own end lets
    // it go; one that holds an earlier run's data stays as it was.
    if (const char *path = takenPath.load()) ft_drop_empty_file(path, takenFd.load());
    char why[sizeof keptReason + 200];
    size_t used = 0;
    if (reasonKept.load()) {
        append(why, sizeof why - 1, &used, keptReason);
    } else {
        append(why, sizeof why - 1, &used, "the run was stopped by ");
        append(why, sizeof why - 1, &used, ft_signal_name(sig));
        if (!settled.load() && second) {
            append(why, sizeof why - 1, &used, " and then by ");
            append(why, sizeof why - 1, &used, ft_signal_name(second));
            append(why, sizeof why - 1, &used, " before it came to a point where it could stop");
        } else if (!settled.load()) {
            append(why, sizeof why - 1, &used, " and came to no point where it could stop within ");
            unsigned ms = grace_ms();
            append_number(why, sizeof why - 1, &used, ms % 1000 ? ms : ms / 1000);
            append(why, sizeof why - 1, &used,
                   ms % 1000 ? " ms" : (ms == 1000 ? " second" : " seconds"));
        }
        append(why, sizeof why - 1, &used, ft_signal_cause());
    }
    switch (left) {
    case RawLeft::None: break;
    case RawLeft::Removed:
        append(why, sizeof why - 1, &used, "; its raw data file was removed");
        break;
    case RawLeft::Points:
        append(why, sizeof why - 1, &used, "; its raw data file keeps the first ");
        append_number(why, sizeof why - 1, &used, static_cast<unsigned long>(points));
        append(why, sizeof why - 1, &used,
               points == 1 ? " point of its last plot" : " points of its last plot");
        break;
    case RawLeft::Whole:
        // The run that gave its reason made the file whole before it did:
        // the reason tells what the file keeps.
        if (reasonKept.load()) break;
        [[fallthrough]];
    case RawLeft::Plots:
        append(why, sizeof why - 1, &used, "; its raw data file keeps only the plots it finished");
        break;
    }
    why[used] = '\0';
    char line[sizeof why + 16];
    size_t n = 0;
    append(line, sizeof line, &n, "Error: ");
    append(line, sizeof line, &n, why);
    append(line, sizeof line, &n, "\r\n");
    append_line(messagesFd.load(), line, n, why);
    n = 0;
    append(line, sizeof line, &n, why);
    append(line, sizeof line, &n, "\r\n");
    append_line(listingFd.load(), line, n, why);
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
            start_grace();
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
    // The same signal again is the same request: a supervisor or `timeout`
    // sends its signal to the process and then to its group, a group kill
    // or a shell's job control may reach the run twice. The run stops at
    // its next point as for one, within the time the first gave it.
    if (sig == stopSignal) return;
    if (getppid() != startParent) parentGone = 1;
    // A second signal of another kind does not wait for the run any longer.
    if (stopSignal) last_resort(stopSignal, sig);
    stopSignal = sig;
    if (!settled.load()) start_grace();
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

void ft_signal_rawfile(const char *path, int fd)
{
    rawFd = path ? fd : -1;
    plotStart = -1;
    plotCountAt = -1;
    rawPath = path;
}

void ft_signal_raw_taken(const char *path, int fd)
{
    takenPath = nullptr;
    takenFd = path ? fd : -1;
    takenPath = path;
}

void ft_signal_plot(long start, long countAt)
{
    plotStart = -1;
    plotCountAt = countAt;
    marksTo = 0;
    marksFrom = 0;
    plotStart = start;
}

bool ft_signal_point(long end, long count)
{
    // The ring full (the bytes could not be put on the disk): the oldest
    // mark goes.
    const long to = marksTo.load();
    if (to - marksFrom.load() == MARKS) marksFrom = marksFrom.load() + 1;
    marks[to % MARKS] = {end, count};
    marksTo = to + 1;
    return to + 1 - marksFrom.load() == MARKS;
}

void ft_signal_points_on_disk()
{
    const long to = marksTo.load();
    if (to > marksFrom.load()) marksFrom = to - 1;
}

void ft_signals_held(bool held)
{
    static sigset_t before;
    if (!held) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    sigset_t set;
    sigemptyset(&set);
    for (int sig : taken)
        sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &before);
}

void ft_signal_settled(const char *reason)
{
    // The reason is whole before a handler may take it, and taken before
    // the run counts as settled.
    if (reason && !reasonKept.load()) {
        snprintf(keptReason, sizeof keptReason, "%s", reason);
        reasonKept = true;
    }
    settled = true;
    alarm(0);
}

void ft_signal_done()
{
    ft_signal_settled(nullptr);
    listingFd = -1;
    messagesFd = -1;
    rawPath = nullptr;
    takenPath = nullptr;
}

#ifdef PKG_FAULTS
void ft_fault_hold(const char *fifo)
{
    if (!fifo || !*fifo) return;
    // Opened without waiting for a writer: an open that waits is started
    // again once a signal's handler returns, and would hold the run past
    // the signal. Until a writer comes the FIFO shows nothing to read.
    int fd = open(fifo, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    // The stop signals are let in only within the wait, so one that comes
    // just before it still ends it.
    sigset_t set, before;
    sigemptyset(&set);
    for (int sig : taken)
        sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &before);
    pollfd wait = {fd, POLLIN, 0};
    while (!stopSignal) {
        int ready = ppoll(&wait, 1, nullptr, &before);
        if (ready < 0 && errno != EINTR) break;
        // A byte, or the writer gone without one, lets the run go on.
        char byte;
        if (ready > 0 && (read(fd, &byte, 1) >= 0 || errno != EAGAIN)) break;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    close(fd);
}
#endif
