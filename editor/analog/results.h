// Whether the analog results on hand belong to the circuit as it stands: the
// netlist their run read, kept, against the netlist the circuit writes now.
#pragma once

#include <cstdint>
#include <string>

struct AnalogResultsState {
    // The netlist the results on hand were made from, less its title line.
    std::string netlist;
    // The last answer, and the circuit's edit count it was worked out at;
    // known is false when the next ask works it out afresh.
    bool known = false;
    bool current = false;
    uint64_t edits = 0;
};
extern AnalogResultsState AnalogResults;
// The state of the editor's start: no results on hand.
void AnalogResultsResetState();

// A netlist less its first line, which names the circuit file and says
// nothing of the circuit.
std::string NetlistWithoutTitle(const std::string &netlist);
// The netlist the circuit writes as it stands now, its nets numbered afresh
// without touching the numbers it has, less its title line; empty when its
// nets cannot be numbered.
std::string CircuitNetlistNow();
// The circuit as it stands now is the one the results on hand are of: after
// a usable run, and when a circuit is opened or made new (the result files
// beside it are judged against its netlist before any is read).
void ResultsOfCircuitNow();
// Whether the analog results on hand are those of the circuit as it stands:
// the netlist it writes now is the one their run read, whatever was saved,
// opened or merged since. A change that leaves the netlist as it was (a
// meter's mode, a moved label, a text) keeps them current; any change of
// what the netlist says makes them stale. Worked out again only when the
// circuit was edited since the last ask, or when RecheckAnalogResults asked
// for it.
bool AnalogResultsCurrent();
// The next ask works the answer out afresh: once an edit has been made (an
// edit counts itself before it changes the circuit), and where files the
// netlist takes in (the libraries) may have changed.
void RecheckAnalogResults();
// The end of a plot window's caption while its results are not of the
// circuit as it stands.
constexpr const char *kEarlierResultsMark = " - earlier circuit";
// A plot window's caption with its results' standing: the title with the
// mark of earlier results at its end while they are not of the circuit as it
// stands, without it while they are.
std::string ResultsCaption(std::string title);
