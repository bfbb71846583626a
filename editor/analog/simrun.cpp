// The analog run: the simulator started on the netlist and waited for, and
// the run judged from the files it leaves beside the circuit.
#include "analog/simrun.h"

#include "analog/shellhooks.h"
#include "analog/modellib.h"
#include "analog/netlist.h"
#include "model/fileio.h"
#include "model/message.h"
#include "model/resids.h"
#include "plat.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

/* ---------------------------------------------------------------------------
 * Starting the simulator
 * ------------------------------------------------------------------------- */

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

// A run that failed without saying so in its messages (a crash, a kill, an
// exit code the messages do not explain) must not pass for a good one: the
// circuit's message file gets an error line, which the check then finds,
// with the simulator's reason where it gave one. The run's outcome says it
// failed, and why when the messages cannot (the disk full, say): the box
// then shows the reason in place of offering an empty file.
RunOutcome noteFailedExit(DWORD code, const std::string &reason)
{
    std::string messages = GetFileWithNewExt(".ERR");
    // Nothing to read in the messages: none, an empty file, or no file.
    std::string first;
    bool silent = !plat_read_file(messages.c_str(), &first, 1) || first.empty();
    std::string note = "Error: the simulator ended with exit code " + std::to_string(code);
    appendWhole(messages.c_str(), note + (reason.empty() ? "." : ": " + reason) + "\r\n");
    return RunOutcome{true, silent ? reason : ""};
}

// Whether a run holds the regular file at path (free when there is none).
FileHold holdOf(const char *path)
{
    FileHold hold = FileHold::free;
    if (FILE *f = FSOpenRegular(path, "r")) {
        hold = FSHeldByWriter(f);
        std::fclose(f);
    }
    return hold;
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
    const char *argv[] = {"SIMANA", netlist, rawFile, nullptr};
    UINT started = WinExecVChild(argv, SW_SHOWMINIMIZED);
    if (started < 32) return started;
    // Without a wait, WaitForProgram below blocks until the end.
    while (wait && !ProgramEnded(started)) {
        if (!wait()) {
            // Stopped: nothing the run wrote is a result. A raw file held
            // now is a newer run's, which took the name while this one ran.
            StopProgram(started);
            if (holdOf(rawFile) != FileHold::held) FSDelete(rawFile);
            if (stopped) *stopped = true;
            return started;
        }
    }
    DWORD code = 0;
    char said[1024] = "";
    if (!WaitForProgramErrors(started, &code, said, sizeof said) || code != 0)
        *run = noteFailedExit(code, reasonOf(said));
    run->ended = true;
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

// Scans the message file; false when it cannot be opened.
bool scanMessages(const char *path, bool *errors, bool *warnings)
{
    FILE *f = FSOpenRegular(path, "r");
    if (!f) return false;
    std::string line;
    while (ReadTextLine(f, line)) {
        const char *text = line.c_str();
        if (WordInString("error", text) >= 0 || WordInString("aborted", text) >= 0) {
            *errors = true;
            break;
        }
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

// A netlist less its first line, which names the circuit file and says
// nothing of the circuit.
std::string withoutTitle(const std::string &netlist)
{
    size_t end = netlist.find('\n');
    return end == std::string::npos ? "" : netlist.substr(end + 1);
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
           withoutTitle(used) == withoutTitle(NetlistText());
}

} // namespace

bool RunHoldsRawFile()
{
    return holdOf(GetFileWithNewExt(".RAW").c_str()) == FileHold::held;
}

int ValidRawFile(int ask, const RunOutcome &run)
{
    // The meters show nothing until results are read again.
    AnalogShell.updateMultiMeters(nullptr, 0);
    std::string messagesPath = GetFileWithNewExt(".ERR"), listingPath = GetFileWithNewExt(".SIM"),
                rawPath = GetFileWithNewExt(".RAW");
    const char *messages = messagesPath.c_str(), *listing = listingPath.c_str(),
               *raw = rawPath.c_str();
    // A run that still writes its files keeps them, whatever state of the
    // circuit it runs (another editor's, one this editor numbered before
    // its run, one saved since): its messages are not judged nor its
    // listing moved, and the reader says the results are not finished.
    FileHold hold = holdOf(raw);
    if (hold == FileHold::held) return 1;
    // Where no lock can be taken nothing tells a finished run from one that
    // still writes: its files are judged, but stay as they are, unless the
    // run this editor waited for has just ended and left them.
    bool keep = hold == FileHold::unknown && !run.ended;
    // A failed run's raw file goes with its judgement, so later checks find
    // no results and need not remember the failure.
    bool errors = run.failed, warnings = false;
    if (scanMessages(messages, &errors, &warnings) && !keep) {
        if (errors || warnings) {
            appendFile(messages, listing);
            FSDelete(listing);
        } else {
            FSDelete(messages);
        }
    }
    // Only files the run wrote go: a folder or a pipe at a result's name
    // stays (FSDelete).
    int result = 0;
    if (errors) {
        if (!keep) FSDelete(raw);
    } else if (FILE *f = FSOpenRegular(raw, "r")) {
        std::fclose(f);
        // Results of another state of the circuit go, as a failed run's do.
        if (resultsOfThisCircuit(raw))
            result = warnings ? -1 : 1;
        else if (!keep)
            FSDelete(raw);
    }
    if (!ask || result == 1) return result;
    if (!errors && !warnings) {
        DisplayMessage(msgNoSimulationData, MB_OK | MB_ICONEXCLAMATION, raw);
        return 0;
    }
    // A run that wrote no messages but said why on standard error: the
    // reason itself, not an offer of an empty file.
    if (errors && !run.reason.empty()) {
        DisplayMessage(msgSimulationFailed, MB_OK | MB_ICONEXCLAMATION, run.reason.c_str());
        return 0;
    }
    return offerMessages(result, errors, messages);
}
