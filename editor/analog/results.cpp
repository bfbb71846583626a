// Whether the analog results on hand belong to the circuit as it stands: the
// netlist their run read, kept, against the netlist the circuit writes now.
#include "analog/results.h"

#include "analog/netlist.h"
#include "model/shared.h"
#include "schematic/nodenum.h"

AnalogResultsState AnalogResults;

void AnalogResultsResetState()
{
    AnalogResults = {};
}

std::string NetlistWithoutTitle(const std::string &netlist)
{
    size_t end = netlist.find('\n');
    return end == std::string::npos ? "" : netlist.substr(end + 1);
}

std::string CircuitNetlistNow()
{
    // The nets as the circuit joins them now: an edit does not number them,
    // and a wire drawn or moved since the last numbering changes the netlist
    // as surely as a value does.
    std::string netlist;
    WithNetsNumberedNow([&netlist] { netlist = NetlistWithoutTitle(NetlistText()); });
    return netlist;
}

void ResultsOfCircuitNow()
{
    AnalogResults.netlist = CircuitNetlistNow();
    AnalogResults.known = !AnalogResults.netlist.empty();
    AnalogResults.current = AnalogResults.known;
    AnalogResults.edits = Circuit.Edits;
}

bool AnalogResultsCurrent()
{
    if (AnalogResults.known && AnalogResults.edits == Circuit.Edits) return AnalogResults.current;
    std::string now = CircuitNetlistNow();
    AnalogResults.current = !now.empty() && now == AnalogResults.netlist;
    AnalogResults.known = true;
    AnalogResults.edits = Circuit.Edits;
    return AnalogResults.current;
}

void RecheckAnalogResults()
{
    AnalogResults.known = false;
}

std::string ResultsCaption(std::string title)
{
    const std::string mark = kEarlierResultsMark;
    if (title.size() >= mark.size() &&
        title.compare(title.size() - mark.size(), mark.size(), mark) == 0)
        title.resize(title.size() - mark.size());
    if (!AnalogResultsCurrent()) title += mark;
    return title;
}
