// Fixtures of the editor program tests: a scratch working folder with the
// built device library, the editor started headless from the built program
// folder's resources, its message loop run until no input is left, and a
// record of the commands the frame receives.
#include "appfix.h"

#include "analog/shellhooks.h"
#include "app/app.h"
#include "app/menustate.h"
#include "btndeck.h"
#include "model/devdata.h"
#include "model/hooks.h"
#include "model/fileio.h"
#include "model/library.h"
#include "model/records.h"
#include "plat.h"
#include "schematic/devdraw.h"
#include "schematic/place.h"
#include "schematic/sellist.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kProgramDir = std::string(PKG_BINARY_DIR) + "/bin";

// LoadFrom of these tests loads as the program does.
std::string loadAsTheEditor(int mode, const char *path)
{
    return LoadCircuitFile(App.MainhWnd, mode, path);
}
[[maybe_unused]] const bool editorLoad = (EditorLoad = loadAsTheEditor, true);

CommandLog *activeLog;
WNDPROC frameProc;

LRESULT loggingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND && activeLog) activeLog->ids.push_back((int)LOWORD(wp));
    return CallWindowProc(frameProc, w, m, wp, lp);
}

} // namespace

void EditorTest::SetUp()
{
    // The editor as the program has it before start-up, whatever an earlier
    // test left; Start begins from it again, as the program's start does.
    ResetEditorState();
    for (const char *file : {"DEVICE.LIB", "USER.LIB"})
        fs::copy_file(kProgramDir + "/" + file, dir + "/" + file);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // The window layer's WIN.INI lives in the working folder: a fresh one
    // names the PDF printer as the default printer.
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
    plat_clock_virtual(1000, 1);
    // The resources are there before start-up too, for the tests of pieces
    // used without it; Start loads them again as the program does.
    char err[512];
    ASSERT_TRUE(LoadEditorResources(kProgramDir.c_str(), err, sizeof err)) << err;
}

// The editor's frame destroyed (which frees what the editor holds), the
// window layer shut down and the editor's state put back to its start
// values for the next start.
void EditorTest::Close()
{
    if (App.MainhWnd && IsWindow(App.MainhWnd)) DestroyWindow(App.MainhWnd);
    plat_shutdown();
    ResetEditorState();
}

void EditorTest::Restart()
{
    Close();
    ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
    plat_clock_virtual(1000, 1);
    char err[512];
    ASSERT_TRUE(LoadEditorResources(kProgramDir.c_str(), err, sizeof err)) << err;
    ASSERT_TRUE(Start());
    Pump();
}

void EditorTest::TearDown()
{
    Close();
}

bool EditorTest::Start()
{
    char err[512];
    bool started = StartSchemtrx(kProgramDir.c_str(), err, sizeof err);
    // A refusal the editor told the user of in a message box is one a test
    // may ask for; any other fails the test.
    if (!started && err[0] && plat_message_boxes().empty()) ADD_FAILURE() << err;
    return started;
}

void EditorTest::Pump()
{
    EditorMessageLoop();
}

void StartedEditor::SetUp()
{
    EditorTest::SetUp();
    ASSERT_TRUE(Start());
    Pump();
}

CommandLog::CommandLog()
{
    activeLog = this;
    frameProc = (WNDPROC)SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)loggingProc);
}

CommandLog::~CommandLog()
{
    if (IsWindow(App.MainhWnd)) SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)frameProc);
    activeLog = nullptr;
}

ObjListNode *PlaceDevice(const char *libName, int x, int y)
{
    ObjListNode *d = Place(libName, x, y);
    IndicateChange();
    SetOpenDim();
    return d;
}

void ExpectTerminationEndsTheEditor()
{
    PlaceDevice("AND", 100, 100);
    ASSERT_NE(Circuit.Changes, 0);
    plat_clear_message_boxes();
    raise(SIGTERM);
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
    EXPECT_TRUE(plat_message_boxes().empty());
}

ObjListNode *PlaceLikeMenu(const char *libName, int x, int y)
{
    ObjListNode *d = AddToObjList(Lib(libName), x, y);
    if (!d || d->next == Circuit.ObjListHead) return d;
    Circuit.ObjListHead->next = d->next;
    ObjListNode *last = d->next;
    while (last->next != Circuit.ObjListHead)
        last = last->next;
    last->next = d;
    d->next = Circuit.ObjListHead;
    return d;
}

const std::vector<std::string> kPictureDevices = {"Resistor",
                                                  "Capacitor",
                                                  "DC Volts",
                                                  "Ground",
                                                  "+V",
                                                  "Diode",
                                                  "NPN",
                                                  "AND",
                                                  "NAND",
                                                  "OR",
                                                  "NOR",
                                                  "XOR",
                                                  "INVERTER",
                                                  "BUFFER",
                                                  "Logic Switch",
                                                  "Pulser",
                                                  "LED",
                                                  "Switch SPST",
                                                  "Push Button",
                                                  "Scope Probe",
                                                  "Hex Display",
                                                  "Hex Keypad",
                                                  "ASCII Keyboard",
                                                  "Speaker",
                                                  "Buzzer",
                                                  "Bar Display"};

void KeepDevices(const std::vector<std::string> &names)
{
    ASSERT_TRUE(InitListHeads());
    FileReply device, user;
    SetReplyPath(&device, "DEVICE.LIB");
    SetReplyPath(&user, "USER.LIB");
    // The pin geometry is read too: the library written keeps it.
    ASSERT_EQ(
        ReadLibraries(llPinGeometry | llDeviceLib, &device, &user, Circuit.ObjLibListHead).error,
        "");
    ObjLibNode *prev = Circuit.ObjLibListHead;
    for (ObjLibNode *lib = Circuit.ObjLibListHead->next; lib != Circuit.ObjLibListHead;) {
        ObjLibNode *next = lib->next;
        bool keep = false;
        for (const std::string &name : names)
            keep = keep || StrMinusTildeCmp(lib->name, name.c_str()) == 0;
        if (keep) {
            prev = lib;
        } else {
            prev->next = next;
            DisposeOfObjLibNode(lib);
        }
        lib = next;
    }
    ASSERT_EQ(WriteDeviceLibrary("DEVICE.LIB", Library.DeviceLibVersion, Circuit.ObjLibListHead),
              noErr);
    DisposeOfObjLibList(Circuit.ObjLibListHead);
}

bool Greyed(int id)
{
    return GetMenuState(FrameMenu(), (UINT)id, MF_BYCOMMAND) & MF_GRAYED;
}
bool Checked(int id)
{
    return GetMenuState(FrameMenu(), (UINT)id, MF_BYCOMMAND) & MF_CHECKED;
}

std::string ItemText(int id)
{
    char text[128] = "";
    GetMenuString(FrameMenu(), (UINT)id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

void Stroke(int vk, bool ctrl, bool shift, bool alt)
{
    char ch = 0;
    if (vk >= 'A' && vk <= 'Z' && !ctrl && !alt) ch = (char)(shift ? vk : vk - 'A' + 'a');
    plat_input_key_stroke(vk, ch, ctrl, shift, alt);
    EditorMessageLoop();
}

POINT FileMenu()
{
    POINT p{0, 0};
    ClientToScreen(App.MainhWnd, &p);
    return POINT{p.x + 10, p.y - GetSystemMetrics(SM_CYMENU) / 2};
}

POINT ToolBarButton(int index)
{
    // Buttons are 24 wide from x = 10, with a gap of 10 before the places
    // that start a group.
    static const int gapsBefore[] = {1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5};
    RECT r;
    GetWindowRect(App.hToolBar, &r);
    return POINT{r.left + gapsBefore[index] * 10 + index * 24 + 12, r.top + 13};
}
