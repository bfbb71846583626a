// Fixtures of the circuit data model tests: a scratch folder per test, the
// built device library, and small circuits and macros made by our own code.
#pragma once

#include "model/cirfile.h"
#include "model/library.h"
#include "model/faults.h"
#include "model/records.h"

#include "faultguard.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

std::vector<uint8_t> ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);
bool FileExists(const std::string &path);

// Waits for a lock whose pauses take no time: each pause moves the clock
// that bounds the waits on by the pause it asks for, so that a wait for a
// lock another program keeps runs out after its pauses, not its seconds.
// UseTestClock puts both in the fault table; a test's own pause that should
// also pass the time calls PassTestClock.
int PassTestClock(useconds_t microseconds);
void UseTestClock();

// Whether another editor (this one, forked) takes the lock of a library at
// once, as its rewrite would, its wait cut short: false while this editor
// holds it.
bool AnotherEditorTakesTheLock(const std::string &library);

// While one lives, the next message boxes are answered at once (with
// IDCANCEL) instead of being laid out and run; it forgets them when it goes.
struct QuietBoxes {
    explicit QuietBoxes(int count = 8);
    ~QuietBoxes();
};

// Windows standing in for the circuit, waveform and frame windows: each is
// created at the given screen rectangle and put in its slot of the model's
// hook table. TearDown destroys them and puts the neutral hooks back.
HWND MakeCircuitWindow(int x = 0, int y = 0, int width = 300, int height = 200);
HWND MakeWaveWindow(int x, int y, int width, int height);
HWND MakeFrameWindow(int x = 0, int y = 0, int width = 600, int height = 400);
void DestroyTestWindows();

// The device library the build made from editor/resources.
std::string BuiltDeviceLib();

// Each test runs in a fresh scratch folder, with the model's records at
// their start values (ModelResetState), empty circuit lists and the built
// device library loaded (no macro library unless a test writes one).
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Rereads the device library and USER.LIB of the scratch folder.
    void ReloadLibraries();
    // The editor's fault table whole for the test.
    WholeFaults<EditorFaultTable> editorFaults{EditorFaults};
    // The working folder as the test found it, put back when the fixture goes.
    PlaceGuard place;
    // The scratch folder, removed with the fixture however the test ends.
    ScratchDir scratch{"model_" + RunningTestName()};
    std::string dir = scratch.path();
};

ObjLibNode *Lib(const char *name);
// Adds a bare library record at the end of the library list.
ObjLibNode *AddLibRecord(const char *name, int16_t type);
// Places a device from the library at the end of the device list.
ObjListNode *Place(const char *libName, int x, int y);
// A wire from pin a of one device to pin b of another through the vertices.
WireListNode *AddWire(ObjListNode *from, int fromPin, ObjListNode *to, int toPin,
                      std::vector<std::pair<int, int>> vertices);
TextNode *AddText(const char *text, int x, int y);

// Starts defining a macro: a library record of that name with a drawn
// symbol, and its symbol device as the first device of the circuit.
ObjListNode *DefineMacro(const char *name);
// Places a macro from the library as a macro device.
ObjListNode *PlaceMacro(const char *name, int x, int y);

// Saves the circuit to path; the error text or "".
std::string SaveTo(const std::string &path);
// Loads path as the Open command (or Merge) does. Tests of the started
// editor (tests/app/appfix.cpp) set EditorLoad to the program's own load,
// which places the windows and shows the messages; the others get the
// model's load followed by the refreshes of a load through the hooks their
// fixtures filled, with no window placed and no box shown. The error text
// or "".
std::string LoadFrom(const std::string &path, int mode = lcOpen);
extern std::string (*EditorLoad)(int mode, const char *path);
// The sheet's node numbering, which the model's load of LoadFrom ends with as
// the program's load does; the sheet tests' fixture sets it (null: none).
extern void (*NumberNodesAfterLoad)();
// The texts of the messages the last model load of LoadFrom returned, in
// order.
std::vector<std::string> LoadMessages();

// The devices of the level in a device list (the circuit's by default).
int CountDevices(int level, ObjListNode *head = Circuit.ObjListHead);
int CountWires(int level);
int CountTexts();

// The caption of a window (a dialog's title).
std::string Caption(HWND window);
// The rows of a dialog's list box.
std::vector<std::string> Rows(HWND dialog, int id);
