// The analog run: the simulator started on the netlist and waited for, and
// the run judged from the files it leaves beside the circuit.
#pragma once

#include "model/fileio.h"
#include "model/winapi.h"

#include <string>

// Looks after the editor while the simulator runs: called again and again
// until the run ends, it waits a little for the user and handles what comes;
// false when the user asked to stop the run.
typedef bool (*SimulatorWait)();

// How an analog run ended, as StartSimulator saw it, for ValidRawFile.
struct RunOutcome {
    // A non-zero exit code or a kill: the run's results are not used, even
    // when its message file could not take the error line (a full disk fails
    // the simulator and that line alike).
    bool failed = false;
    // Why the failed run stopped, as the simulator said on its standard
    // error (in UTF-8, as the host names files), when it left its message
    // file empty; else empty.
    std::string reason;
    // The run itself, for the rule of its set of files (RunFileMayChange):
    // it has just ended, the files it held at the names, and whether it
    // said that its names went to another run.
    OwnRun own;
};

// The editor's run while it goes and until it has been judged: the files the
// run sent when it took its set (its own, open to be read; -1 for none) and
// the editor's end of the socket the run sends them on (-1 for none).
struct SimRunState {
    int files[rfCount] = {-1, -1, -1};
    int report = -1;
};
extern SimRunState SimRun;
// Closes what the record holds and gives it its start values.
void SimRunResetState();

// Starts the simulator on a netlist and a raw file path (an argument vector,
// no shell) and waits until it has ended, with wait called meanwhile (null:
// a plain blocking wait); the start result (32 and up when it ran, 2 when no
// simulator program was found), and in *run how the run ended. A run that
// ends with a non-zero exit code, or is killed, leaves an error line in the
// circuit's message file, so that the check counts it as failed. A run the
// wait stopped is ended with all it started, its raw file goes (where it
// is still the run's own), and *stopped (when given) is set. The simulator is sent SIGTERM when the
// editor ends, however it ends, and stops its run as on any such signal.
UINT StartSimulator(const char *netlist, const char *rawFile, RunOutcome *run,
                    SimulatorWait wait = nullptr, bool *stopped = nullptr);
// Judges the results beside the circuit from its message file, with how the
// run that made them ended (StartSimulator) when it has just ended, and
// tidies the result files: 1 usable results, -1 usable with warnings, 0
// none. With ask set the user is told about a run without results and
// offered the messages. A set that a run still holds is that run's,
// whatever circuit it runs: 1, and none of the files is touched (the
// reader then says the run is not finished). Every file is removed, moved
// or written only where the rule of the run's set allows it (fileio.h):
// where no lock can be taken, the files of a run this editor did not just
// wait for are judged but stay; a run of this editor whose names went to
// another run is told (with ask) and nothing at the names is touched; an
// open that finds a stopped run's files says so before they go.
int ValidRawFile(int ask, const RunOutcome &run = {});
// Whether a live run holds the circuit's set of files, writing them (a run
// another editor started, or one stopped that has not ended).
bool RunHoldsRawFile();

// The position where word starts a word of line (any case), or -1.
int WordInString(const char *word, const char *line);
// Whether the first count characters of text and word agree in any case.
bool CharsMatch(const char *text, const char *word, int count);
