// Fixtures of the editor program tests: a scratch working folder with the
// built device library, the editor started headless from the built program
// folder's resources, its message loop run until no input is left, and a
// record of the commands the frame receives.
#pragma once

#include "model/faults.h"
#include "model/records.h"
#include "plat_faults.h"
#include "model/winapi.h"

#include "../model/fixtures.h"
#include "faultguard.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each test runs in a fresh working folder holding DEVICE.LIB and USER.LIB,
// with the editor's state at its start values (ResetEditorState, again after
// Close); the window layer runs headless; Start loads the resources and
// starts the editor through the program's own start-up.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the editor as the program does, up to its message loop.
    bool Start();
    // Runs the editor's message loop until the queue is dry.
    void Pump();
    // Closes the started editor as leaving the program does and starts it
    // again in the same process, in the same working folder.
    void Restart();
    void Close();
    // The fault tables of the editor and the window layer whole for the
    // test.
    WholeFaults<EditorFaultTable> editorFaults{EditorFaults};
    WholeFaults<PlatFaultTable> platFaults{PlatFaults};
    // The working folder and XDG_CONFIG_HOME as the test found them, put back
    // when the fixture goes.
    PlaceGuard place{{"XDG_CONFIG_HOME"}};
    // The working folder, removed with the fixture however the test ends.
    ScratchDir scratch{"app_" + RunningTestName()};
    std::string dir = scratch.path();
};

// Replaces the working folder's DEVICE.LIB by one holding only the named
// devices of the built library, in their order there (before Start), so
// that pictures of the menus do not follow every change of the library.
void KeepDevices(const std::vector<std::string> &names);
// The devices of the pictures' library: two library menus.
extern const std::vector<std::string> kPictureDevices;

// The same, with the editor started.
class StartedEditor : public EditorTest {
protected:
    void SetUp() override;
};

// Records the WM_COMMAND ids that reach the frame (and passes them on)
// while it lives.
struct CommandLog {
    CommandLog();
    ~CommandLog();
    std::vector<int> ids;
};

// Places a device from the library (by its full name) at the end of the
// device list, counts the change and updates the menus, as placing does.
ObjListNode *PlaceDevice(const char *libName, int x, int y);
// A device as the library menu places it (with its type's defaults: a
// pulser's period, a generator's sine), linked at the end of the device list.
ObjListNode *PlaceLikeMenu(const char *libName, int x, int y);
// Menu item state by command id.
bool Greyed(int id);
bool Checked(int id);
// The text of a menu item by command id.
std::string ItemText(int id);
// Presses a key with its modifiers and runs the loop.
void Stroke(int vk, bool ctrl = false, bool shift = false, bool alt = false);
// With a change made in the started editor, SIGTERM ends its main loop at
// once with the signal's exit code, and no message box is shown.
void ExpectTerminationEndsTheEditor();
// Screen position of a toolbar button by its place (0..16).
POINT ToolBarButton(int index);
// A screen point on the frame's first menu bar item ("File").
POINT FileMenu();
