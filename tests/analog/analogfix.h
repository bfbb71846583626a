// Fixtures of the analog front end tests: the sheet's scratch folder and
// device library with the analog strings loaded, text files written and read
// back, the message boxes shown, and devices placed with their strings.
#pragma once

#include "../schematic/sheetfix.h"

#include <string>
#include <vector>

// Puts a folder first on PATH while it lives (where the simulator the build
// made is found), and PATH back as it was after.
struct FirstOnPath {
    explicit FirstOnPath(const std::string &folder);
    ~FirstOnPath();
    std::string saved;
};

// The sheet's fixture with the analog front end's and the plot windows'
// records at their start values and their hooks filled; the simulator the
// build made is found first along PATH while a test runs.
class AnalogTest : public SheetTest {
protected:
    void SetUp() override;
    void TearDown() override;
    FirstOnPath simulator{PKG_BINARY_DIR "/simulator/bin"};
};

void WriteText(const std::string &path, const std::string &text);
std::string ReadText(const std::string &path);
// The captions and texts of the message boxes shown so far, as
// "CAPTION: text", oldest first.
std::vector<std::string> ShownMessages();
// A device from the library with its designation, label-value and template
// (null keeps the library's).
ObjListNode *PutPart(const char *lib, int x, int y, const char *desig, const char *label,
                     const char *zirov = nullptr);
// A ground device at the point.
ObjListNode *PutGround(int x, int y);
// Stores a generator's frequency (signal value 1).
void SetFrequency(ObjListNode *generator, float hertz);
// The analog run as the Run command makes it: the netlist beside the circuit,
// the simulator on it, the run judged asking the user; 1 usable results, -1
// usable with warnings, 0 none.
int RunCircuit();
// The circuit's raw file read into tPlot; the number of plots read.
int ReadResults();
// The simulator the build made, the shipped model files, and the folder of
// this test's fixtures.
std::string BuiltSimulator();
std::string ShippedFile(const char *name);
std::string Fixture(const char *name);
// A lock call of a file system without locks (some network mounts): fails
// with ENOLCK, for the editor's fault table.
int FlockWithoutLocks(int fd, int operation);
