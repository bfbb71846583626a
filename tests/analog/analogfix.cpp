// Fixtures of the analog front end tests: the sheet's scratch folder and
// device library with the analog strings loaded, text files written and read
// back, the message boxes shown, and devices placed with their strings.
#include "analogfix.h"

#include "analog/analoghooks.h"
#include "analog/shellhooks.h"
#include "analog/analysis.h"
#include "analog/netlist.h"
#include "analog/simrun.h"
#include "plot/plotrec.h"
#include "plot/plotwin.h"
#include "plot/rawread.h"
#include "plot/plothooks.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "model/shared.h"
#include "plat.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

// PATH is copied into a string before setenv changes it, because the pointer from getenv may not
// survive that call. An unset PATH counts as empty, since a std::string can't be built from null.
FirstOnPath::FirstOnPath(const std::string &folder)
{
    const char *path = std::getenv("PATH");
    saved = path ? path : "";
    setenv("PATH", (folder + ":" + saved).c_str(), 1);
}

FirstOnPath::~FirstOnPath()
{
    setenv("PATH", saved.c_str(), 1);
}

void AnalogTest::SetUp()
{
    SheetTest::SetUp();
    AnalogResetShell();
    PlotResetState();
    AnalogResetState();
    std::string err;
    // A string file that fails to load ends SetUp here with the loader's message, before the hooks
    // are installed.
    for (const char *res : {"model.res", "analog.res"})
        ASSERT_TRUE(plat_load_resources(
            (std::string(PKG_SOURCE_DIR "/editor/resources/") + res).c_str(), &err))
            << err;
    AnalogInstallHooks();
    PlotInstallHooks();
    // Results read are shown in plot windows.
    ASSERT_TRUE(PlotWin(plat_instance()));
    // The netlist and raw file names derive from this path by extension, giving CIRCUIT.NET and
    // CIRCUIT.RAW in the scratch folder.
    SetReplyPath(&Files.FileName, (dir + "/CIRCUIT.CIR").c_str());
    plat_clear_message_boxes();
}

void AnalogTest::TearDown()
{
    DeletePlotWindows();
    // The options text is heap memory owned by the record, so it is freed before the assignment
    // below overwrites its pointer.
    std::free(Trailer.CircuitAnalysis.optionsText);
    Trailer.CircuitAnalysis = AnalysisSettings{};
    AnalogResetShell();
    plat_clear_message_boxes();
    SheetTest::TearDown();
}

void WriteText(const std::string &path, const std::string &text)
{
    // Binary mode keeps line ends exactly as given, so a test can write "\r\n" itself.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadText(const std::string &path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> ShownMessages()
{
    std::vector<std::string> shown;
    for (const PlatMessageBoxRecord &r : plat_message_boxes())
        shown.push_back(r.caption + ": " + r.text);
    return shown;
}

ObjListNode *PutPart(const char *lib, int x, int y, const char *desig, const char *label,
                     const char *zirov)
{
    ObjListNode *d = Put(lib, x, y);
    // SaveDeviceData takes the label before the designation, the reverse of this function's own
    // order.
    if (d) SaveDeviceData(d, label, desig, nullptr, nullptr, zirov);
    return d;
}

ObjListNode *PutGround(int x, int y)
{
    ObjListNode *g = Put("Ground~", x, y);
    SaveDeviceData(g, nullptr, nullptr, nullptr, "GND;", nullptr);
    return g;
}

void SetFrequency(ObjListNode *generator, float hertz)
{
    // All the signal values are read first and stored back together, so the others keep what the
    // generator had.
    float values[kSignalValues];
    GetSignalValues(values, generator);
    values[1] = hertz;
    SaveSignalValues(values, generator);
}

int RunCircuit()
{
    if (!SaveNetlist(nullptr, 0)) return 0;
    std::string netlist = GetFileWithNewExt(".NET"), raw = GetFileWithNewExt(".RAW");
    RunOutcome run;
    // A result below 32 counts as a simulator that did not start; otherwise the outcome filled in
    // here is what ValidRawFile judges.
    if (StartSimulator(netlist.c_str(), raw.c_str(), &run) < 32) return 0;
    return ValidRawFile(1, run);
}

int ReadResults()
{
    InitAnalogPlots();
    int n = 0;
    for (const plot *p = Plots.tPlot; p; p = p->pl_next)
        n++;
    return n;
}

std::string BuiltSimulator()
{
    return PKG_BINARY_DIR "/simulator/bin/simana";
}
std::string ShippedFile(const char *name)
{
    return std::string(PKG_BINARY_DIR "/") + name;
}
std::string Fixture(const char *name)
{
    return std::string(PKG_TEST_DIR "/fixtures/") + name;
}

int FlockWithoutLocks(int, int)
{
    // Callers learn the reason from errno, so it is set before the -1; both arguments are ignored.
    errno = ENOLCK;
    return -1;
}
