// Test front end: an in-memory callback table that records every message and
// output run of the engine, and a small builder for circuits in tests.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ckt.h"
#include "devframe.h"
#include "devices.h"
#include "frontend.h"

namespace testfe {

struct Message {
    int severity;
    std::string text; // the format with its "%s" filled, no severity word
};

// One output run as the engine produced it.
struct Plot {
    std::string name;
    bool hasRef = false;
    std::string refName;
    int refType = 0;
    int dataType = 0;
    std::vector<std::string> columns;
    std::vector<double> refs;                  // reference value of each point
    std::vector<std::vector<double>> rows;     // real runs
    std::vector<std::vector<IFcomplex>> crows; // complex runs
    std::map<std::string, int> scales;         // column ("" = reference) -> attribute
    bool ended = false;

    // Index of the named column, or -1.
    int column(const std::string &col) const;
    // Value of a column at point i of a real run.
    double at(std::size_t i, const std::string &col) const;
};

struct Recorder {
    std::vector<Message> messages;
    std::vector<Plot> plots;
    int pauseCountdown = -1; // pause test answers 1 when it reaches 0; -1 never
    int beginPlotError = 0;  // non-zero: OUTpBeginPlot fails with this code
    long clockReads = 0;     // calls of the clock (IFseconds)
    bool stepClock = false;  // the clock answers its read count (1 s a read)
};

extern Recorder rec;

// Installs the devices and binds the engine to the test front end
// (SIMinit), and clears the records.
void install();
// The interned name for a text (the same pointer for the same text).
IFuid uid(const std::string &text);
// Number of messages whose text contains the given part.
int countMessages(const std::string &part);
// True when every begun run was ended.
bool allPlotsEnded();

// ---------------------------------------------------------------------------
// Values for parameters
// ---------------------------------------------------------------------------

IFvalue real(double x);
IFvalue integer(int n);
IFvalue name(const std::string &text); // an instance name (uid)
IFvalue text(const char *s);           // a string value

// ---------------------------------------------------------------------------
// Building circuits through the simulator descriptor
// ---------------------------------------------------------------------------

class TestCircuit {
public:
    TestCircuit();
    ~TestCircuit();
    TestCircuit(const TestCircuit &) = delete;
    TestCircuit &operator=(const TestCircuit &) = delete;

    // A node by name; "0" is ground.
    CKTnode *node(const std::string &nodeName);
    // An instance of a device type (by type name) on the default model of
    // that type, or on the named model; parameters set by keyword.
    GENinstance *add(const char *typeName, const std::string &instName,
                     const std::vector<std::string> &nodes,
                     const std::vector<std::pair<std::string, IFvalue>> &params = {},
                     const std::string &modelName = "");
    GENmodel *model(const char *typeName, const std::string &modelName,
                    const std::vector<std::pair<std::string, IFvalue>> &params = {});
    // Sets an option of the task (keyword of the options table).
    int option(const std::string &keyword, IFvalue value);
    // A new job of the analysis (by its name, e.g. "OP"), parameters by keyword.
    JOB *analysis(const char *analName, const std::string &jobName,
                  const std::vector<std::pair<std::string, IFvalue>> &params = {});
    int setNodeset(const std::string &nodeName, double v);
    int setIc(const std::string &nodeName, double v);
    // doAnalyses with reset 1 (or the given flag).
    int run(int reset = 1);
    // The last result code of an operation made by the builder.
    int lastCode = 0;

    CKTcircuit *ckt = nullptr;
    TSKtask *task = nullptr;
    IFsimulator *sim = nullptr;
};

// The analysis type number of an analysis name, or -1.
int analysisType(const char *analName);

} // namespace testfe
