// The analog run: the simulator started on the netlist and waited for, and
// the run judged from the files it leaves beside the circuit.
#include "analog/simrun.h"

#include "analog/shellhooks.h"
#include "analog/modellib.h"
#include "analog/netlist.h"
#include "analog/results.h"
#include "model/fileio.h"
#include "model/message.h"
#include "model/resids.h"
#include "plat.h"
#include "runreport.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

/* ---------------------------------------------------------------------------
 * Starting the simulator
 * ------------------------------------------------------------------------- */

SimRunState SimRun;

void SimRunResetState()
{
    for (int fd : SimRun.files)
        if (fd >= 0) close(fd);
    if (SimRun.report >= 0) close(SimRun.report);
    SimRun = {};
}

namespace {

// Adds text to the end of a file through a save of the whole file, so that
// a full disk leaves the file as it was rather than cut. A pipe, a device or
// a folder at the name takes nothing (and is not waited on).
void appendWhole(const char *path, const std::string &text)
{
    std::string whole;
    if (plat_read_file(path, &whole) || errno == ENOENT)
        FSSaveBytes(path, (whole + text).data(), whole.size() + text.size());
}

// The simulator's line on standard error, less its name, control bytes
// shown as '_': the first line it wrote, or "" when it wrote none.
std::string reasonOf(const std::string &said)
{
    std::string line = said.substr(0, said.find('\n'));
    if (line.rfind("simana: ", 0) == 0) line.erase(0, 8);
    for (char &c : line)
        if ((unsigned char)c < ' ' || c == 0x7F) c = '_';
    return line;
}

// Whether the simulator's line says that its names went to another run
// while it wrote (its files are at no name).
bool namesTaken(const std::string &reason)
{
    return reason.find(" went to a newer run while this one wrote ") != std::string::npos;
}

// A run that failed without saying so in its messages (a crash, a kill, an
// exit code the messages do not explain) must not pass for a good one: the
// circuit's message file gets an error line, which the check then finds,
// with the simulator's reason where it gave one, where the rule of the set
// lets the editor write it (never into a file another run holds or wrote).
// The run's outcome says it failed, and why when the messages cannot (the
// disk full, say): the box then shows the reason in place of offering an
// empty file.
void noteFailedExit(DWORD code, const std::string &reason, RunOutcome *run)
{
    run->failed = true;
    RunSetChange change;
    BeginRunSetChange(&change, &run->own);
    SayRunFolderLocked(change.folders.waited);
    const char *messages = change.paths[rfMessages].c_str();
    // Nothing to read in the messages: none, an empty file, or no file.
    std::string first;
    bool silent = !plat_read_file(messages, &first, 1) || first.empty();
    if (RunFileMayChange(change, rfMessages)) {
        std::string note = "Error: the simulator ended with exit code " + std::to_string(code);
        appendWhole(messages, note + (reason.empty() ? "." : ": " + reason) + "\r\n");
        // The save put a new file at the name: the run's own still.
        run->own.files[rfMessages] = RunFileIdOf(messages);
    }
    EndRunSetChange(&change);
    run->reason = silent ? reason : "";
}

static_assert(int(rrRaw) == int(rfRaw) && int(rrListing) == int(rfListing) &&
                  int(rrMessages) == int(rfMessages) && int(rrCount) == int(rfCount),
              "the run sends its files in the order of the set");

// Takes the files the run sent when it took its set (runreport.h), where it
// has sent them: its own files, known by their identity, held open to be
// read from then on. What the run wrote is the editor's to take even where
// a name no longer leads to it when the run ends (another editor's save
// removed its results just then). The message waits on the socket until it
// is taken, so a run that ends between two looks is known all the same.
void takeSentFiles(OwnRun *own)
{
    int fds[rrCount];
    if (SimRun.report < 0 || !runreport_take(SimRun.report, fds)) return;
    for (int i = 0; i < rfCount; i++) {
        struct stat st;
        if (fds[i] < 0) continue;
        if (SimRun.files[i] >= 0 || fstat(fds[i], &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fds[i]);
            continue;
        }
        own->files[i] = {true, st.st_dev, st.st_ino};
        SimRun.files[i] = fds[i];
    }
}

// The socket the run sends its files on: the editor's end kept in the
// record, the run's end given back (-1 where none could be made), above
// the standard streams so that the run never takes it for one of them.
int openReport()
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    if (pair[1] <= STDERR_FILENO) {
        int moved = fcntl(pair[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(pair[1]);
        pair[1] = moved;
    }
    if (pair[1] < 0) {
        close(pair[0]);
        return -1;
    }
    SimRun.report = pair[0];
    return pair[1];
}

// Copies what the open file holds into a new file at path (none may be
// there); false where it cannot be done whole, and then no file is left.
bool copyBack(int from, const char *path)
{
    struct stat st;
    if (fstat(from, &st) != 0) return false;
    int to = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (to < 0) return false;
    char buf[1 << 16];
    off_t at = 0;
    bool whole = true;
    for (;;) {
        ssize_t n = pread(from, buf, sizeof buf, at);
        if (n == 0) break;
        if (n < 0 || write(to, buf, static_cast<size_t>(n)) != n) {
            whole = false;
            break;
        }
        at += n;
    }
    whole = close(to) == 0 && whole;
    if (!whole) unlink(path);
    return whole;
}

// The run has ended well: a file of its own whose name leads to no file now
// (a save in another editor removed the results as the run ended, before
// this editor took them) is put back at its name from the file the editor
// holds, where no live run holds the set. The run's files are then at their
// names as when such a save comes while the run still writes them. A name
// that holds another file is another run's, and stays. A run that failed
// may have removed a file itself (a raw data file not written whole, or one
// it never wrote), and nothing of it is put back.
void takeOwnFiles(OwnRun *own)
{
    RunSetChange change;
    BeginRunSetChange(&change, own);
    SayRunFolderLocked(change.folders.waited);
    for (int i = 0; i < rfCount; i++) {
        const char *path = change.paths[i].c_str();
        if (SimRun.files[i] < 0 || !RunSetTaken(change) || change.hold == RunSetHold::held ||
            RunFileIdOf(path).known)
            continue;
        if (copyBack(SimRun.files[i], path)) own->files[i] = RunFileIdOf(path);
    }
    EndRunSetChange(&change);
    SimRunResetState();
}

} // namespace

UINT StartSimulator(const char *netlist, const char *rawFile, RunOutcome *run, SimulatorWait wait,
                    bool *stopped)
{
    if (stopped) *stopped = false;
    *run = RunOutcome{};
    // The simulator never outlives the editor: however the editor ends, a
    // kill -9 too, the system sends it SIGTERM, which stops its run at its
    // next point with its files whole and its message file saying it was
    // stopped, so that no editor later takes what it left for a result. One
    // stopped (SIGSTOP) takes the signal only once continued; a run of the
    // circuit started meanwhile gets files of its own at the names, as the
    // old one still holds its files locked, and keeps them.
    // The run sends the files it takes on a socket of the editor's, named
    // in its environment: its command line stays the user's.
    const char *argv[] = {"SIMANA", netlist, rawFile, nullptr};
    SimRunResetState();
    int report = openReport();
    UINT started = WinExecVChild(argv, SW_SHOWMINIMIZED, report, kRunReportEnv);
    if (report >= 0) close(report);
    if (started < 32) {
        SimRunResetState();
        return started;
    }
    // Without a wait, WaitForProgram below blocks until the end.
    while (wait && !ProgramEnded(started)) {
        takeSentFiles(&run->own);
        if (!wait()) {
            // Stopped: nothing the run wrote is a result. Its raw file goes
            // where it is still the run's own: one at the name now is
            // another run's, which took the name while this one ran.
            StopProgram(started);
            takeSentFiles(&run->own);
            run->own.ended = true;
            RunSetChange change;
            BeginRunSetChange(&change, &run->own);
            SayRunFolderLocked(change.folders.waited);
            if (RunFileMayChange(change, rfRaw)) FSDelete(rawFile);
            EndRunSetChange(&change);
            SimRunResetState();
            if (stopped) *stopped = true;
            return started;
        }
    }
    DWORD code = 0;
    char said[1024] = "";
    bool waited = WaitForProgramErrors(started, &code, said, sizeof said);
    takeSentFiles(&run->own);
    run->own.ended = true;
    const std::string reason = reasonOf(said);
    run->own.lost = namesTaken(reason);
    if (waited && code == 0 && !run->own.lost)
        takeOwnFiles(&run->own);
    else
        SimRunResetState();
    if (!waited || code != 0) noteFailedExit(code, reason, run);
    return started;
}

/* ---------------------------------------------------------------------------
 * Judging the run
 * ------------------------------------------------------------------------- */

bool CharsMatch(const char *text, const char *word, int count)
{
    for (int i = 0; i < count; i++)
        if (std::toupper((unsigned char)text[i]) != std::toupper((unsigned char)word[i]))
            return false;
    return true;
}

int WordInString(const char *word, const char *line)
{
    int n = (int)std::strlen(word), length = (int)std::strlen(line);
    for (int i = 0; i + n <= length; i++) {
        bool wordStart = i == 0 || !std::isalnum((unsigned char)line[i - 1]);
        if (wordStart && CharsMatch(line + i, word, n)) return i;
    }
    return -1;
}

namespace {

void appendFile(const char *to, const char *from)
{
    std::string text;
    if (plat_read_file(from, &text)) appendWhole(to, text);
}

// Scans the message file; false when it cannot be opened. *stopped, when
// given, tells whether a signal stopped the run that wrote it before its end.
bool scanMessages(const char *path, bool *errors, bool *warnings, bool *stopped = nullptr)
{
    FILE *f = FSOpenRegular(path, "r");
    if (!f) return false;
    std::string line;
    while (ReadTextLine(f, line)) {
        const char *text = line.c_str();
        if (stopped && line.find("the run was stopped by ") != std::string::npos) *stopped = true;
        if (WordInString("error", text) >= 0 || WordInString("aborted", text) >= 0) *errors = true;
        if (WordInString("warning", text) >= 0) *warnings = true;
    }
    std::fclose(f);
    return true;
}

// Offers the messages of a run without usable results, or with warnings;
// the result after the user's answer.
int offerMessages(int result, bool errors, const char *messages)
{
    if (DisplayMessage(errors ? msgSimulationErrors : msgSimulationWarnings,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return result < 0 ? 1 : result;
    const char *argv[] = {"NOTEPAD", messages, nullptr};
    if (WinExecV(argv, SW_SHOWNORMAL) < 32)
        DisplayMessage(msgMessagesNotShown, MB_OK | MB_ICONEXCLAMATION, messages);
    return result;
}

bool isFile(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool newer(const struct stat &a, const struct stat &b)
{
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// Whether the results beside the circuit are those of the circuit as it is
// now: the netlist beside them, which their run read, is the one the circuit
// gives now and was not written again after them. Results of an edit that
// was never saved, or of another state of the file, are not.
bool resultsOfThisCircuit(const char *raw)
{
    std::string netlist = GetFileWithNewExt(".NET");
    struct stat net, results;
    if (stat(netlist.c_str(), &net) != 0 || stat(raw, &results) != 0 || newer(net, results))
        return false;
    std::string used;
    return plat_read_file(netlist.c_str(), &used) &&
           NetlistWithoutTitle(used) == CircuitNetlistNow();
}

} // namespace

bool RunHoldsRawFile()
{
    return RunSetHoldNow() == RunSetHold::held;
}

int ValidRawFile(int ask, const RunOutcome &run)
{
    // The meters show nothing until results are read again.
    AnalogShell.updateMultiMeters(nullptr, 0);
    // The set is judged and tidied as one, with no run taking it meanwhile,
    // and every file it touches is one the rule lets it touch.
    OwnRun own = run.own;
    RunSetChange change;
    BeginRunSetChange(&change, own.ended ? &own : nullptr);
    const std::string messagesPath = change.paths[rfMessages],
                      listingPath = change.paths[rfListing], rawPath = change.paths[rfRaw];
    const char *messages = messagesPath.c_str(), *listing = listingPath.c_str(),
               *raw = rawPath.c_str();
    auto may = [&](RunFile f) { return RunFileMayChange(change, f); };
    // Another program kept the folders: nothing there is read or changed.
    if (!RunSetTaken(change)) {
        SayRunFolderLocked(change.folders.waited);
        EndRunSetChange(&change);
        return 0;
    }
    // This editor's run whose names went to another run while it ran: the
    // files there are that run's, and stay as they are.
    if (own.ended && (own.lost || !may(rfRaw))) {
        EndRunSetChange(&change);
        if (ask) DisplayMessage(msgRunNamesTaken, MB_OK | MB_ICONEXCLAMATION, raw);
        return 0;
    }
    // A run that still writes its files keeps them, whatever state of the
    // circuit it runs (another editor's, one this editor numbered before
    // its run, one saved since), from the moment it takes them, before it
    // reads its netlist: its messages are not judged nor its listing moved,
    // and the reader says the results are not finished.
    if (!own.ended && change.hold == RunSetHold::held) {
        EndRunSetChange(&change);
        return 1;
    }
    // A failed run's raw file goes with its judgement, so later checks find
    // no results and need not remember the failure. Where no lock can be
    // taken nothing tells a finished run from one that still writes: the
    // files are judged, but stay as they are, unless the run this editor
    // waited for has just ended and left them.
    bool errors = run.failed, warnings = false, stopped = false;
    bool scanned = scanMessages(messages, &errors, &warnings, &stopped);
    // The files of a run a signal stopped, found by an open: the user is
    // told before any of them goes.
    bool foundStopped = !own.ended && stopped && may(rfRaw) && isFile(raw);
    if (foundStopped) {
        // No run waits on the folders while the box is up; a run that took
        // the set meanwhile keeps it.
        EndRunSetChange(&change);
        DisplayMessage(msgRunStopped, MB_OK | MB_ICONEXCLAMATION, raw);
        BeginRunSetChange(&change);
        SayRunFolderLocked(change.folders.waited);
        if (!RunSetTaken(change)) {
            EndRunSetChange(&change);
            return 0;
        }
        if (change.hold == RunSetHold::held) {
            EndRunSetChange(&change);
            return 1;
        }
    }
    if (scanned) {
        if ((errors || warnings) && may(rfListing) && may(rfMessages)) {
            appendFile(messages, listing);
            FSDelete(listing);
        } else if (!errors && !warnings && may(rfMessages)) {
            FSDelete(messages);
        }
    }
    // Only files the run wrote go: a folder or a pipe at a result's name
    // stays (FSDelete).
    int result = 0;
    if (errors) {
        if (may(rfRaw)) FSDelete(raw);
    } else if (FILE *f = FSOpenRegular(raw, "r")) {
        std::fclose(f);
        // Results of another state of the circuit go, as a failed run's do.
        if (resultsOfThisCircuit(raw))
            result = warnings ? -1 : 1;
        else if (may(rfRaw))
            FSDelete(raw);
    }
    EndRunSetChange(&change);
    if (foundStopped || !ask || result == 1) return result;
    if (!errors && !warnings) {
        DisplayMessage(msgNoSimulationData, MB_OK | MB_ICONEXCLAMATION, raw);
        return 0;
    }
    // A run that wrote no messages but said why on standard error: the
    // reason itself, not an offer of an empty file.
    // The simulator says it as the host names files (UTF-8); the box shows
    // it in the program's code page.
    if (errors && !run.reason.empty()) {
        DisplayMessage(msgSimulationFailed, MB_OK | MB_ICONEXCLAMATION,
                       plat_program_text(run.reason.c_str()).c_str());
        return 0;
    }
    return offerMessages(result, errors, messages);
}
