// Macro dialogs: naming a new macro, the macro utilities (the list, Save
// Macro, Delete Macro kept when refused), the macro copier (its two library
// files, clearing the work area before the library list is read again,
// foreign files) and renaming the macro, a symbol pin and a connector.
#include "dlgfix.h"
#include "usersheet.h"

#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "app/dialogs.h"
#include "app/libmenus.h"
#include "app/commands.h"
#include "app/menustate.h"
#include "digital/simctl.h"
#include "model/binio.h"
#include "model/devdata.h"
#include "model/faults.h"
#include "model/fileio.h"
#include "model/ids.h"
#include "model/library.h"
#include "model/macrolib.h"
#include "model/message.h"
#include "model/records.h"
#include "model/state.h"
#include "nodestate/nodestate.h"
#include "plot/plotrec.h"
#include "plot/rawread.h"
#include "plat.h"
#include "schematic/macrodef.h"
#include "schematic/macropins.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include "hangguard.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes a macro of that name (a symbol with one gate inside) into a user
// library file.
void saveMacro(const char *name, FileReply *library, bool reload)
{
    DefineMacro(name);
    Place("AND", 200, 200);
    IndicateChange();
    ASSERT_EQ(SaveMacroCircuit(Sheet.MainWnd, reload, library, false, ""), "") << name;
}

bool inLibrary(const char *name)
{
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (StrMinusTildeCmp(l->name, name) == 0) return true;
    return false;
}

// Answers the file dialog with a path.
Step chooseFile(const std::string &path)
{
    return {"Open User Library File", [path](HWND d) {
                SetText(d, 1152, path);
                SendMessage(d, WM_COMMAND, IDOK, 0);
            }};
}

Step onCopier(std::function<void(HWND)> act)
{
    return {"Macro Copier", std::move(act)};
}

// Paints the whole circuit window at once.
void Redraw()
{
    InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    UpdateWindow(Sheet.MainWnd);
}

class MacroTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        saveMacro("Alpha", &Files.UserLibReply, true);
        saveMacro("Beta~", &Files.UserLibReply, true);
        plat_clear_message_boxes();
    }
    // Macro Utilities: Expand on the row of Beta, then Exit; the number of
    // steps that ran.
    size_t expandBetaFromUtilities()
    {
        Script script({{"Macro Utilities", [](HWND d) {
                            ClickRow(d, idUtilList, 1);
                            Click(d, idUtilExpand);
                            Click(d, 10043);
                        }}});
        Command(4051);
        return script.done;
    }
    // Loads a source library into the copier and leaves by Exit, which reads
    // USER.LIB again; the number of steps that ran.
    size_t reloadAfterSource(const std::string &source)
    {
        plat_clear_message_boxes();
        Script script({onCopier([](HWND d) { Click(d, idFromOpen); }), chooseFile(source),
                       onCopier([](HWND d) { Click(d, IDCANCEL); })});
        Command(4052);
        return script.done;
    }
};

} // namespace

TEST_F(MacroTest, NewMacroNamesMustBeNewToTheLibrary)
{
    for (int i = 0; i < 8; i++)
        plat_answer_message_box("", IDOK);
    HWND focus = nullptr, nameField = nullptr;
    Script script({
        {"Define New Macro", [](HWND d) { Click(d, IDOK); }},
        {"Define New Macro",
         [](HWND d) {
             SetText(d, idNewName, "AND-");
             Click(d, IDOK);
         }},
        {"Define New Macro",
         [](HWND d) {
             SetText(d, idNewName, "Beta");
             Click(d, IDOK);
         }},
        {"Define New Macro", [](HWND d) { Click(d, 10580); }},
        {"Define New Macro",
         [&](HWND d) {
             focus = GetFocus();
             nameField = GetDlgItem(d, idNewName);
             EXPECT_TRUE(IsDlgButtonChecked(d, 10580));
             EXPECT_FALSE(IsDlgButtonChecked(d, 10577));
             SetText(d, idNewName, "Gamma");
             Click(d, IDOK);
         }},
    });
    Command(4046);
    EXPECT_EQ(script.done, 5u);
    EXPECT_EQ(
        BoxTexts(),
        (std::vector<std::string>{
            "A macro name must be entered",
            "The macro name specified is already being\nused for a non-user defined device name.",
            "The macro name specified already exists.\rTherefore, before a new macro can use "
            "this\rname, the existing macro must be deleted."}));
    EXPECT_EQ(focus, nameField) << "a package click puts the focus into the name";
}

TEST_F(MacroTest, UserDefinedAsksForThePictureFormatFirst)
{
    Script script({{"Define New Macro",
                    [](HWND d) {
                        Click(d, 10584);
                        SetText(d, idNewName, "Pic");
                    }},
                   {"Define New Macro", [](HWND d) { Click(d, IDOK); }},
                   {"Import / Export Format", [](HWND d) { Click(d, IDOK); }}});
    EXPECT_EQ(BLD_DefineNewMacroDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDOK);
    EXPECT_EQ(script.done, 3u);
}

TEST_F(MacroTest, UtilitiesListTheMacrosAndEnableTheirButtons)
{
    std::vector<std::string> rows;
    std::vector<BOOL> before, after;
    auto buttons = [](HWND d) {
        return std::vector<BOOL>{IsWindowEnabled(GetDlgItem(d, idUtilExpand)),
                                 IsWindowEnabled(GetDlgItem(d, idUtilSaveMacro)),
                                 IsWindowEnabled(GetDlgItem(d, idUtilDelete))};
    };
    Script script({{"Macro Utilities",
                    [&](HWND d) {
                        rows = Rows(d, idUtilList);
                        before = buttons(d);
                        ClickRow(d, idUtilList, 1);
                    }},
                   {"Macro Utilities", [&](HWND d) { after = buttons(d); }}});
    Command(4051);
    EXPECT_EQ(rows, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(before, (std::vector<BOOL>{FALSE, FALSE, FALSE}));
    EXPECT_EQ(after, (std::vector<BOOL>{TRUE, FALSE, TRUE}));
}

TEST_F(MacroTest, DeleteMacroRefusedKeepsTheRowAndTheMacro)
{
    plat_answer_message_box("work area will be cleared", IDNO);
    plat_answer_message_box("work area will be cleared", IDYES);
    std::vector<std::string> refused, deleted;
    BOOL deleteEnabled = TRUE;
    Script script({{"Macro Utilities", [](HWND d) { ClickRow(d, idUtilList, 1); }},
                   {"Macro Utilities", [](HWND d) { Click(d, idUtilDelete); }},
                   {"Macro Utilities",
                    [&](HWND d) {
                        refused = Rows(d, idUtilList);
                        Click(d, idUtilDelete);
                    }},
                   {"Macro Utilities", [&](HWND d) {
                        deleted = Rows(d, idUtilList);
                        deleteEnabled = IsWindowEnabled(GetDlgItem(d, idUtilDelete));
                        Click(d, 10043);
                    }}});
    Command(4051);
    EXPECT_EQ(script.done, 4u);
    EXPECT_EQ(refused, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(deleted, (std::vector<std::string>{"Alpha"}));
    EXPECT_FALSE(deleteEnabled);
    EXPECT_TRUE(inLibrary("Alpha"));
    EXPECT_FALSE(inLibrary("Beta"));
    // The file agrees: read again, Beta is gone.
    ASSERT_EQ(ReadLibraries(llDeviceLib, &Files.DeviceLibReply, &Files.UserLibReply,
                            Circuit.ObjLibListHead)
                  .error,
              "");
    EXPECT_FALSE(inLibrary("Beta"));
    EXPECT_TRUE(inLibrary("Alpha"));
}

namespace {
// Whether a window's caption is drawn active, read from the screen at its
// right end.
bool captionActive(HWND w)
{
    RECT r;
    GetWindowRect(w, &r);
    return plat_screen_color(r.right - 12, r.top + 10) == GetSysColor(COLOR_ACTIVECAPTION);
}
} // namespace

// A message box owned by the frame over Macro Utilities (the error of an
// Expand Macro whose library is gone): clicks on Macro Utilities' buttons
// and on the circuit window change nothing while it is up (no button is
// pressed, no second box comes), and it keeps the active caption; once
// answered, Macro Utilities is the active window again.
TEST_F(MacroTest, ABoxOverMacroUtilitiesKeepsTheActivationAndTheClicks)
{
    HWND utilities = nullptr;
    struct Look {
        HWND active;
        bool boxDrawnActive, utilitiesDrawnActive;
    } first{}, after{}, back{};
    auto look = [&](HWND box) {
        return Look{GetActiveWindow(), box && captionActive(box), captionActive(utilities)};
    };
    Script script({{"Macro Utilities",
                    [&](HWND d) {
                        utilities = d;
                        ClickRow(d, idUtilList, 0);
                    }},
                   {"Macro Utilities",
                    [&](HWND d) {
                        fs::remove(Files.UserLibReply.path);
                        Click(d, idUtilExpand);
                    }},
                   {"ERROR",
                    [&](HWND box) {
                        first = look(box);
                        Click(utilities, idUtilDelete);
                        RECT circuit;
                        GetWindowRect(Sheet.MainWnd, &circuit);
                        plat_input_click(circuit.right - 40, circuit.bottom - 40);
                        plat_run_until_idle();
                        after = look(box);
                        Click(box, IDOK);
                    }},
                   {"Macro Utilities", [&](HWND d) {
                        back = look(nullptr);
                        Click(d, 10043); // Exit
                    }}});
    Command(4051);
    std::string seen;
    for (const std::string &c : script.seen)
        seen += c + "; ";
    EXPECT_EQ(script.done, 4u) << seen;
    EXPECT_EQ(std::count(script.seen.begin(), script.seen.end(), "WARNING"), 0)
        << "Delete Macro was not pressed under the box";
    EXPECT_TRUE(first.boxDrawnActive);
    EXPECT_FALSE(first.utilitiesDrawnActive);
    EXPECT_NE(after.active, utilities);
    EXPECT_TRUE(after.boxDrawnActive) << "the box keeps the active caption";
    EXPECT_FALSE(after.utilitiesDrawnActive);
    EXPECT_EQ(back.active, utilities) << "Macro Utilities is active again after the box";
    EXPECT_TRUE(back.utilitiesDrawnActive);
    EXPECT_TRUE(inLibrary("Alpha"));
}

// A user library the user has made read-only (mode 444) is neither
// replaced nor removed by Delete Macro: the delete is refused with the box
// a save to it gives, and the library, the macro and its row stay; deleting
// the last macro does not remove the file.
TEST_F(MacroTest, DeleteMacroLeavesAReadOnlyLibrary)
{
    const char *lib = Files.UserLibReply.path;
    auto remove = [this](const char *name) {
        plat_answer_message_box("work area will be cleared", IDYES);
        std::vector<std::string> rows;
        Script script({{"Macro Utilities",
                        [name](HWND d) {
                            const std::vector<std::string> all = Rows(d, idUtilList);
                            auto at = std::find(all.begin(), all.end(), name);
                            ASSERT_NE(at, all.end());
                            ClickRow(d, idUtilList, (int)(at - all.begin()));
                        }},
                       {"Macro Utilities", [](HWND d) { Click(d, idUtilDelete); }},
                       {"Macro Utilities", [&](HWND d) {
                            rows = Rows(d, idUtilList);
                            Click(d, 10043);
                        }}});
        Command(4051);
        EXPECT_EQ(script.done, 3u);
        return rows;
    };
    // Beta goes while the library may be written; Alpha is then the last.
    EXPECT_EQ(remove("Beta"), std::vector<std::string>{"Alpha"});
    ASSERT_EQ(chmod(lib, 0444), 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(lib);
    plat_clear_message_boxes();
    EXPECT_EQ(remove("Alpha"), std::vector<std::string>{"Alpha"});
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[1], "Could not save '" + std::string(lib) + "': it is read-only. ");
    EXPECT_EQ(ReadFileBytes(lib), bytes);
    EXPECT_TRUE(inLibrary("Alpha"));
    chmod(lib, 0644);
}

TEST_F(MacroTest, SaveMacroCommandSavesWithoutShowingTheList)
{
    DefineMacro("Delta");
    Place("AND", 150, 150);
    IndicateChange();
    Script script({});
    USERMenuCommand(App.MainhWnd, 4049);
    EXPECT_TRUE(script.seen.empty()) << "the dialog closed before waiting";
    EXPECT_FALSE(App.fSaveMacro);
    EXPECT_TRUE(inLibrary("Delta"));
    EXPECT_EQ(Circuit.MacroObjListPtr, nullptr);
    EXPECT_TRUE(EmptyCircuit());
}

// The lock of USER.LIB another program keeps (its rewrite has not ended):
// Save Macro waits, then says why in a box and writes nothing; the macro
// stays in the work area, and once the lock is let go the same command
// saves it.
TEST_F(MacroTest, SaveMacroIntoALibraryAnotherProgramIsRewritingKeepsTheMacro)
{
    const std::string lib = Files.UserLibReply.path;
    const std::vector<uint8_t> bytes = ReadFileBytes(lib);
    FSLock other;
    ASSERT_EQ(FSLockFile(lib.c_str(), &other), noErr);
    UseTestClock();
    DefineMacro("Delta");
    Place("AND", 150, 150);
    IndicateChange();
    USERMenuCommand(App.MainhWnd, 4049);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Could not save '" + lib +
                                       "': another program is rewriting it and holds its lock " +
                                       fs::weakly_canonical(lib).string() + ".LCK. "});
    EXPECT_EQ(ReadFileBytes(lib), bytes);
    ASSERT_NE(Circuit.MacroObjListPtr, nullptr) << "the macro stays in the work area";
    EXPECT_STREQ(Circuit.MacroObjListPtr->name, "Delta");
    EXPECT_FALSE(EmptyCircuit());
    FSUnlock(&other);
    USERMenuCommand(App.MainhWnd, 4049);
    EXPECT_TRUE(inLibrary("Delta"));
    EXPECT_TRUE(inLibrary("Alpha"));
    EXPECT_TRUE(EmptyCircuit());
}

// Save Macro on a disk without room for the new library: the box names
// USER.LIB and why (the bytes the library needs, the old one's and the
// macro's, and the bytes free); the library is left as it was and the
// macro stays in the work area.
TEST_F(MacroTest, SaveMacroOnAFullDiskNamesTheLibraryAndTheReason)
{
    const std::string lib = Files.UserLibReply.path;
    const std::vector<uint8_t> bytes = ReadFileBytes(lib);
    DefineMacro("Delta");
    Place("AND", 150, 150);
    IndicateChange();
    const int64_t need = (int64_t)bytes.size() + CircuitInfo(nullptr, 0);
    EditorFaults.statvfs = [](const char *, struct statvfs *room) {
        *room = {};
        room->f_bsize = room->f_frsize = 4096;
        room->f_bavail = 0;
        return 0;
    };
    USERMenuCommand(App.MainhWnd, 4049);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Could not save '" + lib + "': the disk is full (" +
                                       std::to_string(need) + " bytes needed, 0 free). "});
    EXPECT_EQ(ReadFileBytes(lib), bytes);
    ASSERT_NE(Circuit.MacroObjListPtr, nullptr) << "the macro stays in the work area";
    EXPECT_STREQ(Circuit.MacroObjListPtr->name, "Delta");
}

// A termination signal while Save Macro waits for the lock of USER.LIB that
// another program keeps: the wait ends at once, not after its ten seconds
// (no pause follows the signal), the library is left as it was, and the
// editor ends with 128 + the signal.
TEST_F(MacroTest, ASignalEndsTheWaitForTheLibrarysLock)
{
    const std::string lib = Files.UserLibReply.path;
    const std::vector<uint8_t> bytes = ReadFileBytes(lib);
    FSLock other;
    ASSERT_EQ(FSLockFile(lib.c_str(), &other), noErr);
    static int pauses;
    pauses = 0;
    // The signal comes in the first pause of the wait.
    EditorFaults.lockPause = [](useconds_t) {
        if (++pauses == 1) raise(SIGTERM);
        return 0;
    };
    DefineMacro("Delta");
    Place("AND", 150, 150);
    IndicateChange();
    USERMenuCommand(App.MainhWnd, 4049);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(ReadFileBytes(lib), bytes);
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
}

// Save Macro waiting for the lock of USER.LIB that another editor holds
// shows that it waits: the hourglass from the first pause, and the circuit
// window, uncovered meanwhile, is repainted during the wait. Once the other
// editor lets go, the macro is saved and the cursor is the tool's again.
TEST_F(MacroTest, TheWaitForTheLibrarysLockShows)
{
    const std::string lib = Files.UserLibReply.path;
    static FSLock other;
    ASSERT_EQ(FSLockFile(lib.c_str(), &other), noErr);
    static int pauses;
    static std::vector<bool> hourglass, painted;
    pauses = 0;
    hourglass.clear();
    painted.clear();
    EditorFaults.lockPause = [](useconds_t) {
        hourglass.push_back(GetCursor() == LoadCursor(nullptr, IDC_WAIT));
        RECT dirty;
        if (pauses > 0) painted.push_back(!GetUpdateRect(Sheet.MainWnd, &dirty, FALSE));
        InvalidateRect(Sheet.MainWnd, nullptr, TRUE); // another window moved off it
        if (++pauses == 3) FSUnlock(&other);
        return 0;
    };
    DefineMacro("Delta");
    Place("AND", 150, 150);
    IndicateChange();
    USERMenuCommand(App.MainhWnd, 4049);
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(hourglass, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(painted, (std::vector<bool>{true, true}));
    EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(inLibrary("Delta"));
}

// A macro whose circuit cannot be written into USER.LIB (a text longer than
// its record can count): the warning that says why, and the box that says
// the save failed (naming the library), wait for the user with the
// library's lock free, so that another editor's rewrite meanwhile goes on
// rather than giving up. The library stays as it was and the macro in the
// work area.
TEST_F(MacroTest, TheBoxesOfAMacroNotWrittenWaitWithTheLibrarysLockFree)
{
    const std::string lib = Files.UserLibReply.path;
    const std::vector<uint8_t> bytes = ReadFileBytes(lib);
    DefineMacro("Delta");
    Place("AND", 150, 150);
    AddText(std::string(40000, 'x').c_str(), 150, 200);
    IndicateChange();
    std::vector<bool> lockFree;
    plat_set_modal_hook([&](HWND) { lockFree.push_back(AnotherEditorTakesTheLock(lib)); });
    USERMenuCommand(App.MainhWnd, 4049);
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Bad file parameter",
                                                    "Could not save '" + lib + "': I/O error. "}));
    EXPECT_EQ(lockFree, (std::vector<bool>{true, true}));
    EXPECT_EQ(ReadFileBytes(lib), bytes);
    ASSERT_NE(Circuit.MacroObjListPtr, nullptr) << "the macro stays in the work area";
    EXPECT_STREQ(Circuit.MacroObjListPtr->name, "Delta");
}

// A new macro whose name another program saved into USER.LIB after this
// editor read the library: Save Macro does not put the editor's macro over
// the other program's; it says so in a box, and the macro stays in the work
// area to be renamed. A macro the editor read from the library is replaced
// as ever.
TEST_F(MacroTest, SaveMacroReplacesNoMacroAnotherProgramSavedMeanwhile)
{
    const std::string lib = Files.UserLibReply.path;
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The other program is this editor, forked; it saves Gamma.
        DefineMacro("Gamma");
        Place("OR", 200, 200);
        IndicateChange();
        _exit(SaveMacroCircuit(Sheet.MainWnd, true, &Files.UserLibReply, false, "").empty() ? 0
                                                                                            : 1);
    }
    int status;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(lib);
    EXPECT_FALSE(inLibrary("Gamma")) << "this editor read the library before";
    DefineMacro("Gamma");
    Place("AND", 150, 150);
    IndicateChange();
    USERMenuCommand(App.MainhWnd, 4049);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "The macro 'Gamma' is not saved: another program saved a macro of "
                              "that name\rinto '" +
                              lib +
                              "' since the library was read.\rRename the macro and save it "
                              "again."});
    EXPECT_EQ(ReadFileBytes(lib), bytes) << "the other program's Gamma stays";
    ASSERT_NE(Circuit.MacroObjListPtr, nullptr) << "the macro stays in the work area";
    EXPECT_STREQ(Circuit.MacroObjListPtr->name, "Gamma");
    // Once the library is read again, Gamma is the one read, and a save of
    // Beta replaces the Beta read.
    DisposeOfCircuit();
    ASSERT_EQ(ReadLibraries(llDeviceLib, &Files.DeviceLibReply, &Files.UserLibReply,
                            Circuit.ObjLibListHead)
                  .error,
              "");
    EXPECT_TRUE(inLibrary("Gamma"));
    saveMacro("Beta~", &Files.UserLibReply, true);
    EXPECT_TRUE(inLibrary("Gamma"));
}

// Two editors at one USER.LIB at once: one saves new macros with Save Macro,
// the other copies macros into the library as the Macro Copier does and
// deletes every other one it copied as Delete Macro does. At the end every
// macro whose save or copy reported success is in the library unless its
// deletion succeeded, and none whose deletion did: no rewrite puts back the
// library as it read it over the other's.
TEST_F(MacroTest, TwoEditorsAtOneMacroLibraryLoseNoMacro)
{
    // As many as the library menus hold beside the device library's.
    constexpr int kMacros = 40;
    pid_t editors[2];
    for (int e = 0; e < 2; e++) {
        editors[e] = fork();
        ASSERT_GE(editors[e], 0);
        if (editors[e] != 0) continue;
        // Each editor is this one, forked; it notes what it did that
        // reported success, one line each: "+name" or "-name".
        std::string done;
        SetReplyPath(&Files.MacroToLib, Files.UserLibReply.path);
        for (int i = 0; i < kMacros; i++) {
            const std::string name = (e == 0 ? "S" : "C") + std::to_string(i);
            DefineMacro(name.c_str());
            Place("AND", 200, 200);
            IndicateChange();
            if ((e == 0 ? SaveMacroCircuit(Sheet.MainWnd, true, &Files.UserLibReply, false, "")
                        : SaveMacroCircuit(Sheet.MainWnd, false, &Files.MacroToLib, false, ""))
                    .empty())
                done += "+" + name + "\n";
            if (e == 1 && i % 2 == 1) {
                const std::string gone = "C" + std::to_string(i - 1);
                if (MacroLibraryText(
                        RewriteMacroLibrary(&Files.UserLibReply, true, true, gone.c_str()))
                        .empty())
                    done += "-" + gone + "\n";
            }
        }
        WriteFileBytes(dir + "/done" + std::to_string(e),
                       std::vector<uint8_t>(done.begin(), done.end()));
        _exit(0);
    }
    HangGuard guard("two editors at one macro library", 600);
    for (pid_t pid : editors) {
        int status;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(ReadLibraries(llDeviceLib, &Files.DeviceLibReply, &Files.UserLibReply,
                            Circuit.ObjLibListHead)
                  .error,
              "");
    int saved = 0, lost = 0, back = 0;
    for (int e = 0; e < 2; e++) {
        const std::vector<uint8_t> bytes = ReadFileBytes(dir + "/done" + std::to_string(e));
        std::set<std::string> in, out;
        std::string line;
        for (uint8_t c : bytes) {
            if (c != '\n') {
                line += (char)c;
                continue;
            }
            (line[0] == '+' ? in : out).insert(line.substr(1));
            line.clear();
        }
        for (const std::string &name : in) {
            saved++;
            lost += !out.count(name) && !inLibrary(name.c_str());
        }
        for (const std::string &name : out)
            back += inLibrary(name.c_str());
    }
    EXPECT_EQ(lost, 0) << "of " << saved << " macros saved or copied";
    EXPECT_EQ(back, 0) << "deleted macros in the library again";
    EXPECT_EQ(saved, 2 * kMacros) << "no rewrite waited in vain";
    EXPECT_TRUE(inLibrary("Alpha") && inLibrary("Beta"));
}

TEST_F(MacroTest, CopierSidesMustBeDifferentFiles)
{
    FileReply other;
    SetReplyPath(&other, (dir + "/OTHER.LIB").c_str());
    saveMacro("Zeta", &other, false);
    plat_answer_message_box("COPY FROM", IDOK);
    std::vector<std::string> names;
    Script script({onCopier([](HWND d) { Click(d, idToOpen); }), chooseFile(dir + "/OTHER.LIB"),
                   onCopier([](HWND d) { Click(d, idFromOpen); }), chooseFile(dir + "/OTHER.LIB"),
                   onCopier([&](HWND d) {
                       names = {GetText(d, idFromName), GetText(d, idToName)};
                       EXPECT_TRUE(Rows(d, idFromList).empty());
                       EXPECT_EQ(Rows(d, idToList), std::vector<std::string>{"Zeta"});
                   })});
    Command(4052);
    EXPECT_EQ(script.done, 5u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"'COPY FROM' and 'COPY TO'\nfile names must be "
                                                   "different."});
    EXPECT_EQ(names[0], "");
    EXPECT_NE(names[1], "");
    EXPECT_EQ(Files.MacroFromLib.path[0], 0);
    EXPECT_TRUE(inLibrary("Alpha")) << "the library list was not read again";
}

// New... of the copier's right side starts the chosen library again,
// unless the user made it read-only (mode 444): that file is refused with
// the box a save to it gives, and stays, not removed.
TEST_F(MacroTest, CopierNewDeletesTheChosenFile)
{
    const std::string path = dir + "/NEW.LIB";
    FileReply other;
    SetReplyPath(&other, path.c_str());
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        saveMacro("Zeta", &other, false);
        ASSERT_TRUE(fs::exists(path));
        if (readOnly) {
            ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        }
        plat_clear_message_boxes();
        plat_answer_message_box("already exists", IDYES);
        std::string shown = "?";
        Script script({onCopier([](HWND d) { Click(d, idToNew); }),
                       {"Open User Library File",
                        [&](HWND d) {
                            SetText(d, 1152, path);
                            SendMessage(d, WM_COMMAND, IDOK, 0);
                        }},
                       onCopier([&](HWND d) {
                           shown = GetText(d, idToName);
                           SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                       })});
        Command(4052);
        EXPECT_EQ(script.done, 3u);
        EXPECT_EQ(fs::exists(path), readOnly);
        if (readOnly) {
            EXPECT_EQ(BoxTexts().back(), "Could not save '" + path + "': it is read-only. ");
            EXPECT_EQ(shown, "") << "the right side has no file";
            chmod(path.c_str(), 0644);
        }
    }
}

TEST_F(MacroTest, OpeningTheSourceLibraryClearsTheWorkAreaOnlyWhenAllowed)
{
    FileReply other;
    SetReplyPath(&other, (dir + "/OTHER.LIB").c_str());
    saveMacro("Zeta", &other, false);
    ObjListNode *gate = PlaceDevice("AND", 100, 100);
    Circuit.Changes = 0;
    // Refused: the circuit, the library list and the left side stay empty-handed.
    plat_answer_message_box("work area will be cleared", IDNO);
    std::vector<std::string> left;
    {
        Script script({onCopier([](HWND d) { Click(d, idFromOpen); }),
                       chooseFile(dir + "/OTHER.LIB"),
                       onCopier([&](HWND d) { left = Rows(d, idFromList); })});
        Command(4052);
        EXPECT_EQ(script.done, 3u);
    }
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(Circuit.ObjListHead->next, gate) << "the circuit is kept";
    EXPECT_TRUE(inLibrary("Alpha"));
    EXPECT_FALSE(inLibrary("Zeta"));

    // Allowed: the circuit goes before the library list is read again, and
    // Exit reads USER.LIB back.
    plat_answer_message_box("work area will be cleared", IDYES);
    bool zetaLoaded = false, alphaLoaded = true;
    {
        Script script({onCopier([](HWND d) { Click(d, idFromOpen); }),
                       chooseFile(dir + "/OTHER.LIB"), onCopier([&](HWND d) {
                           left = Rows(d, idFromList);
                           zetaLoaded = inLibrary("Zeta");
                           alphaLoaded = inLibrary("Alpha");
                           EXPECT_TRUE(EmptyCircuit());
                           Click(d, IDCANCEL);
                       })});
        Command(4052);
        EXPECT_EQ(script.done, 3u);
    }
    EXPECT_EQ(left, std::vector<std::string>{"Zeta"});
    EXPECT_TRUE(zetaLoaded);
    EXPECT_FALSE(alphaLoaded);
    EXPECT_TRUE(inLibrary("Alpha"));
    EXPECT_FALSE(inLibrary("Zeta"));
}

TEST_F(MacroTest, APlacedMacroOutlivesTheCopiersLibraryReloads)
{
    // Opening the source library and leaving the copier each read the library
    // list again, which frees every record the circuit's devices point at.
    // The circuit is saved when the user says so and cleared first, so
    // nothing drawn, saved or closed afterwards reaches a freed record (the
    // sanitizer build stops at any that does).
    FileReply other;
    SetReplyPath(&other, (dir + "/OTHER.LIB").c_str());
    saveMacro("Zeta", &other, false);
    const std::string saved = dir + "/WITHMACRO.CIR";
    ASSERT_NE(PlaceSelected("Alpha", 100, 100), nullptr);
    PlaceDevice("AND", 300, 100);
    SetReplyPath(&Files.FileName, saved.c_str());
    plat_answer_message_box("work area will be cleared", IDYES);
    plat_answer_message_box("Save changes to the circuit", IDYES);
    bool cleared = false;
    {
        Script script({onCopier([](HWND d) { Click(d, idFromOpen); }),
                       chooseFile(dir + "/OTHER.LIB"), onCopier([&](HWND d) {
                           cleared = EmptyCircuit() && !Selection.selObjectList;
                           Redraw();
                           Click(d, IDCANCEL);
                       })});
        Command(4052);
        EXPECT_EQ(script.done, 3u);
    }
    EXPECT_TRUE(cleared);
    Redraw();
    EXPECT_EQ(SaveTo(dir + "/EMPTY.CIR"), "");

    // The circuit saved on the way reads back onto the records of USER.LIB.
    ASSERT_EQ(LoadFrom(saved), "");
    ObjListNode *alpha = nullptr;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->level == 0 && d->lib && StrMinusTildeCmp(d->lib->name, "Alpha") == 0) alpha = d;
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->lib, Lib("Alpha"));
    Redraw();
    EXPECT_EQ(SaveTo(dir + "/AGAIN.CIR"), "");
    DisposeOfCircuit();
}

TEST_F(MacroTest, AFailedExpansionLeavesTheCircuitAlone)
{
    FileReply from, to;
    SetReplyPath(&from, (dir + "/FROM.LIB").c_str());
    saveMacro("Zeta", &from, false);
    SetReplyPath(&to, (dir + "/TO.LIB").c_str());
    saveMacro("Eta", &to, false);
    ObjListNode *placed = nullptr;
    BOOL copyEnabled = FALSE;
    Script script({onCopier([](HWND d) { Click(d, idFromOpen); }), chooseFile(dir + "/FROM.LIB"),
                   onCopier([](HWND d) { Click(d, idToOpen); }), chooseFile(dir + "/TO.LIB"),
                   onCopier([](HWND d) { ClickRow(d, idFromList, 0); }), onCopier([&](HWND d) {
                       copyEnabled = IsWindowEnabled(GetDlgItem(d, idCopy));
                       // The expansion of this build fails: whatever the work
                       // area holds then must stay.
                       placed = PlaceDevice("AND", 100, 100);
                       Click(d, idCopy);
                   }),
                   onCopier([&](HWND d) { EXPECT_EQ(Circuit.ObjListHead->next, placed); })});
    Command(4052);
    EXPECT_EQ(script.done, 7u);
    EXPECT_TRUE(copyEnabled);
}

namespace {

// A saved circuit (an AND, in KEPT.CIR) changed since by a macro, which is
// left selected for Expand Macro; the bytes of the saved file.
std::vector<uint8_t> changedCircuit(const std::string &path, const char *macro = "Alpha")
{
    DisposeOfCircuit();
    PlaceDevice("AND", 300, 100);
    EXPECT_EQ(SaveTo(path), "");
    UpdateCircuitTitle();
    ObjListNode *placed = PlaceDevice(macro, 100, 100);
    EXPECT_NE(placed, nullptr);
    if (placed) SelectObjects(placed);
    EXPECT_GT(Circuit.Changes, 0);
    return ReadFileBytes(path);
}

std::string windowTitle()
{
    char title[256] = {};
    GetWindowText(Sheet.MainWnd, title, sizeof title);
    return title;
}

} // namespace

// Expand Macro clears the work area: a changed circuit is offered for
// saving first, as New and Open do. Cancel keeps the circuit as it was, No
// expands without saving, Yes saves the circuit to its file, then expands.
TEST_F(MacroTest, ExpandMacroOffersToSaveAChangedCircuitFirst)
{
    const std::string path = dir + "/KEPT.CIR";
    const struct {
        int answer;
        bool expanded, saved;
    } cases[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        const std::vector<uint8_t> before = changedCircuit(path);
        const int changes = Circuit.Changes;
        const std::string title = windowTitle();
        plat_clear_message_boxes();
        plat_answer_message_box("The work area will be cleared", IDYES);
        plat_answer_message_box("Save changes to the circuit", c.answer);
        Command(4050); // Expand Macro
        const std::vector<PlatMessageBoxRecord> boxes = plat_message_boxes();
        ASSERT_EQ(boxes.size(), 2u) << "the clearing, then the save question";
        EXPECT_EQ(boxes[1].text, "Save changes to the circuit:\r'" + path + "'");
        EXPECT_EQ(boxes[1].caption, "Circuit Changed");
        EXPECT_EQ(boxes[1].style & 0xF, (UINT)MB_YESNOCANCEL);
        if (c.expanded) {
            ASSERT_NE(Circuit.MacroObjListPtr, nullptr);
            EXPECT_STREQ(Files.FileName.path, "Alpha");
        } else {
            EXPECT_EQ(Circuit.MacroObjListPtr, nullptr);
            EXPECT_EQ(CountDevices(0), 2) << "the AND and Alpha";
            EXPECT_EQ(Circuit.Changes, changes);
            EXPECT_EQ(Files.FileName.path, path);
            EXPECT_EQ(windowTitle(), title);
        }
        if (c.saved) {
            EXPECT_NE(ReadFileBytes(path), before);
            ASSERT_EQ(LoadFrom(path), "");
            EXPECT_EQ(CountDevices(0), 2) << "the AND and Alpha, saved";
        } else {
            EXPECT_EQ(ReadFileBytes(path), before);
        }
    }
}

// A macro whose body the library no longer holds whole: Expand says so in
// one box, the reason below "Unable to expand selected macro.", not in a
// box of its own.
TEST_F(MacroTest, AFailedExpansionIsOneBox)
{
    std::vector<uint8_t> library = ReadFileBytes(Files.UserLibReply.path);
    library.resize(library.size() - 20); // Beta, the last entry, cut short
    WriteFileBytes(Files.UserLibReply.path, library);
    EXPECT_FALSE(ExpandMacroDevice(Sheet.MainWnd, &Files.UserLibReply, "Beta", nullptr));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to expand selected macro.\r\r"
                                                   "Invalid USER.LIB file:\r'" +
                                                   std::string(Files.UserLibReply.path) + "'"});
    EXPECT_EQ(Circuit.MacroObjListPtr, nullptr);
}

// A macro that cannot be expanded (its library cut short, gone, or without
// it), from Expand Macro and from Macro Utilities: the failure is the only
// box (no question to save comes first), and the changed circuit stays as
// it was, with its file name and title.
TEST_F(MacroTest, AFailedExpansionLeavesTheCircuitAndItsFileNameAsTheyWere)
{
    FileReply other;
    SetReplyPath(&other, (dir + "/OTHER.LIB").c_str());
    saveMacro("Zeta", &other, false);
    const std::string lib = Files.UserLibReply.path;
    const std::vector<uint8_t> library = ReadFileBytes(lib);
    const std::string path = dir + "/KEPT.CIR";
    enum Damage { cutShort, gone, withoutIt };
    const struct {
        Damage damage;
        bool fromUtilities;
        std::string reason;
    } cases[] = {
        {cutShort, true, "Invalid USER.LIB file:\r'" + lib + "'"},
        {cutShort, false, "Invalid USER.LIB file:\r'" + lib + "'"},
        {gone, false, "Could not open:\r'" + lib + "'"},
        {withoutIt, true, "Macro device read error:\rCannot find 'Beta' in:\r'" + lib + "'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        WriteFileBytes(lib, library);
        changedCircuit(path, "Beta~");
        ObjListNode *first = Circuit.ObjListHead->next;
        const int changes = Circuit.Changes;
        const std::string title = windowTitle();
        if (c.damage == cutShort) {
            std::vector<uint8_t> cut = library;
            cut.resize(cut.size() - 20); // Beta, the last entry, cut short
            WriteFileBytes(lib, cut);
        } else if (c.damage == gone) {
            fs::remove(lib);
        } else {
            WriteFileBytes(lib, ReadFileBytes(other.path));
        }
        plat_clear_message_boxes();
        plat_answer_message_box("The work area will be cleared", IDYES);
        plat_answer_message_box("Save changes to the circuit", IDNO);
        if (c.fromUtilities) {
            EXPECT_EQ(expandBetaFromUtilities(), 1u);
        } else {
            Command(4050);
        }
        ASSERT_EQ(BoxTexts().size(), 1u) << "the failure alone";
        EXPECT_EQ(BoxTexts()[0], "Unable to expand selected macro.\r\r" + c.reason);
        EXPECT_EQ(Circuit.MacroObjListPtr, nullptr);
        EXPECT_EQ(Circuit.ObjListHead->next, first);
        EXPECT_EQ(CountDevices(0), 2) << "the AND and Beta";
        EXPECT_EQ(Circuit.Changes, changes);
        EXPECT_EQ(Files.FileName.path, path);
        EXPECT_EQ(windowTitle(), title);
    }
}

// An expansion that fails once the work area is cleared (here an emptied
// circuit, which is cleared without a question): the work area and its
// title no longer bear the old file's name, so what is drawn next and saved
// cannot go over that file.
TEST_F(MacroTest, AFailedExpansionLeavesNoOldFileNameOnTheClearedWorkArea)
{
    const std::string path = dir + "/KEPT.CIR";
    PlaceDevice("AND", 100, 100);
    ASSERT_EQ(SaveTo(path), "");
    const std::vector<uint8_t> saved = ReadFileBytes(path);
    DisposeOfCircuit(); // emptied; the file name stays
    std::vector<uint8_t> library = ReadFileBytes(Files.UserLibReply.path);
    library.resize(library.size() - 20); // Beta, the last entry, cut short
    WriteFileBytes(Files.UserLibReply.path, library);
    EXPECT_EQ(expandBetaFromUtilities(), 1u);
    ASSERT_EQ(BoxTexts().size(), 1u) << "the failure";
    EXPECT_TRUE(EmptyCircuit());
    EXPECT_EQ(Circuit.MacroObjListPtr, nullptr);
    EXPECT_STREQ(Files.FileName.path, "UNTITLED.CIR");
    EXPECT_EQ(windowTitle().find("KEPT"), std::string::npos) << windowTitle();
    PlaceDevice("OR", 200, 200);
    Command(4006); // Save: the Save As dialog is cancelled
    EXPECT_EQ(ReadFileBytes(path), saved);
}

// USER.LIB refused when the copier's Exit reads it again: the library menus
// show what the library list now holds, so no item is left that names a
// device the list lost (none of the copier's source library).
TEST_F(MacroTest, AFailedLibraryReloadRebuildsTheLibraryMenus)
{
    FileReply from;
    const std::string source = dir + "/FROM.LIB";
    SetReplyPath(&from, source.c_str());
    saveMacro("Zeta", &from, false);
    DisposeOfCircuit();
    std::vector<uint8_t> library = ReadFileBytes(Files.UserLibReply.path);
    library.resize(library.size() - 20);
    WriteFileBytes(Files.UserLibReply.path, library);
    EXPECT_EQ(reloadAfterSource(source), 3u);
    ASSERT_EQ(BoxTexts().size(), 1u) << "the refusal";
    ASSERT_GT(LibMenus.LastItemNum, 0) << "the device library's items";
    HMENU bar = GetMenu(App.MainhWnd);
    for (int id = 1; id <= LibMenus.LastItemNum; id++) {
        char text[64] = {};
        ASSERT_GT(GetMenuString(bar, (UINT)id, text, sizeof text, MF_BYCOMMAND), 0) << id;
        EXPECT_TRUE(inLibrary(text + 1)) << text + 1;
    }
}

TEST_F(MacroTest, ForeignLibrariesAreListedSafelyOrRefused)
{
    // A name that fills its 15 bytes without a terminator.
    FileReply foreign;
    SetReplyPath(&foreign, (dir + "/FOREIGN.LIB").c_str());
    saveMacro("ABCDEFGHIJKLMN", &foreign, false);
    std::vector<uint8_t> bytes = ReadFileBytes(dir + "/FOREIGN.LIB");
    // Version, count, heading, the next entry's offset, type and name place.
    const size_t name = 2 + 2 + 22 + 4 + 6;
    ASSERT_EQ(std::string(bytes.begin() + name, bytes.begin() + name + 14), "ABCDEFGHIJKLMN");
    ASSERT_EQ(bytes[name + 14], 0);
    bytes[name + 14] = 'O';
    WriteFileBytes(dir + "/FOREIGN.LIB", bytes);
    // A file that is no user library.
    WriteFileBytes(dir + "/NOTLIB.LIB", {5, 0, 1, 0, 'N', 'O', 'T', ' ', 'A', ' ', 'L', 'I', 'B'});
    plat_answer_message_box("Invalid MACRO LIBRARY", IDOK);
    std::vector<std::string> listed, refused;
    Script script({onCopier([](HWND d) { Click(d, idToOpen); }), chooseFile(dir + "/FOREIGN.LIB"),
                   onCopier([&](HWND d) {
                       listed = Rows(d, idToList);
                       Click(d, idToOpen);
                   }),
                   chooseFile(dir + "/NOTLIB.LIB"), onCopier([&](HWND d) {
                       refused = Rows(d, idToList);
                       EXPECT_EQ(GetText(d, idToName), "");
                   })});
    Command(4052);
    EXPECT_EQ(script.done, 5u);
    EXPECT_EQ(listed, std::vector<std::string>{"ABCDEFGHIJKLMNO"});
    EXPECT_TRUE(refused.empty());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Invalid MACRO LIBRARY:\n", 0), 0u) << BoxTexts()[0];
    EXPECT_EQ(Files.MacroToLib.path[0], 0);
}

// Libraries whose chain of entries is damaged (a first body that runs into
// the next entry among them): the copier's lists and the library list Macro
// Utilities shows refuse each with a box that names the file, and list none
// of its macros, not even those read before the damage.
TEST_F(MacroTest, DamagedLibrariesAreRefusedByTheListsNamingTheFile)
{
    FileReply other;
    const std::string sound = dir + "/OTHER.LIB", damaged = dir + "/DAMAGED.LIB";
    SetReplyPath(&other, sound.c_str());
    saveMacro("Zeta", &other, false);
    saveMacro("Eta", &other, false);
    const std::vector<uint8_t> good = ReadFileBytes(sound);
    const std::vector<uint8_t> user = ReadFileBytes(Files.UserLibReply.path);
    // The first entry's next offset, after the version, count and heading.
    const size_t first = 2 + 2 + 22;
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
    } cases[] = {
        // The first body's text count (its last word) says one text, which
        // would run into the second entry.
        {"a body running into the next entry",
         [](auto &f) { putI16(&f[(size_t)getI32(&f[first]) - 2], 1); }},
        {"a next offset pointing back", [](auto &f) { putI32(&f[first], (int32_t)first); }},
        {"a next offset past the end", [](auto &f) { putI32(&f[first], (int32_t)f.size() + 10); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        WriteFileBytes(damaged, bytes);
        // The copier's two sides.
        plat_clear_message_boxes();
        std::vector<std::string> to = {"?"}, from = {"?"};
        std::string toName = "?", fromName = "?";
        Script script({onCopier([](HWND d) { Click(d, idToOpen); }), chooseFile(damaged),
                       onCopier([&](HWND d) {
                           to = Rows(d, idToList);
                           toName = GetText(d, idToName);
                           Click(d, idFromOpen);
                       }),
                       chooseFile(damaged), onCopier([&](HWND d) {
                           from = Rows(d, idFromList);
                           fromName = GetText(d, idFromName);
                           Click(d, IDCANCEL);
                       })});
        Command(4052);
        EXPECT_EQ(script.done, 5u);
        EXPECT_TRUE(to.empty());
        EXPECT_TRUE(from.empty());
        EXPECT_EQ(toName, "");
        EXPECT_EQ(fromName, "");
        EXPECT_EQ(BoxTexts(), std::vector<std::string>(2, "Invalid MACRO LIBRARY:\n" + damaged));
        EXPECT_TRUE(inLibrary("Alpha")) << "the library list was not read again";
        EXPECT_FALSE(inLibrary("Zeta"));

        // USER.LIB damaged in the same way, read again as the copier's Exit
        // reads it after a sound library.
        WriteFileBytes(Files.UserLibReply.path, bytes);
        EXPECT_EQ(reloadAfterSource(sound), 3u);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid USER.LIB file:\r'" +
                                                       std::string(Files.UserLibReply.path) + "'"});
        std::vector<std::string> rows = {"?"};
        Script utilities({{"Macro Utilities", [&](HWND d) {
                               rows = Rows(d, idUtilList);
                               Click(d, 10043);
                           }}});
        Command(4051);
        EXPECT_EQ(utilities.done, 1u);
        EXPECT_TRUE(rows.empty()) << rows.front();
        // The library made sound again reads as before.
        WriteFileBytes(Files.UserLibReply.path, user);
        ASSERT_EQ(ReadLibraries(llDeviceLib, &Files.DeviceLibReply, &Files.UserLibReply,
                                Circuit.ObjLibListHead)
                      .error,
                  "");
    }
}

TEST_F(MacroTest, MacroNameIsEditedOnlyWhileAMacroIsDefined)
{
    PlaceSelected("AND", 100, 100);
    Script none({});
    EXPECT_EQ(BLD_EditMacroNameDlgFunc(App.MainhWnd, 0, 0, 0, 0), -1);
    EXPECT_EQ(BLD_EditMacroPinDlgFunc(App.MainhWnd, 0, 0, 0, 0), -1);
    EXPECT_TRUE(none.seen.empty() && BoxTexts().empty()) << "nothing opened, nothing said";
    DeselectActiveItems();
    ObjListNode *symbol = DefineMacro("Omega");
    SelectObjects(symbol);
    int32_t changes = Circuit.Changes;
    for (int i = 0; i < 4; i++)
        plat_answer_message_box("", IDOK);
    Script script({{"Edit Macro Name",
                    [](HWND d) {
                        EXPECT_EQ(GetText(d, 10123), "Omega");
                        SetText(d, 10123, "Alpha");
                        Click(d, IDOK);
                    }},
                   {"Edit Macro Name",
                    [](HWND d) {
                        SetText(d, 10123, "AND");
                        Click(d, IDOK);
                    }},
                   {"Edit Macro Name", [](HWND d) {
                        SetText(d, 10123, "Omega");
                        Click(d, 10122);
                        Click(d, IDOK);
                    }}});
    EXPECT_EQ(BLD_EditMacroNameDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDOK);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{
                  "'Alpha' already exists. It must be deleted before\na new macro with the same "
                  "name can be created.",
                  "The name 'AND' is already being\nused for a non-user defined device."}));
    EXPECT_STREQ(symbol->lib->name, "Omega~") << "only the '~' changed: accepted";
    EXPECT_STREQ(symbol->name, "Omega~");
    EXPECT_GT(Circuit.Changes, changes) << "and counted";
}

TEST_F(MacroTest, SymbolPinAndConnectorNamesAreRenamed)
{
    ObjListNode *symbol = DefineMacro("Omega");
    SetSelectedPin(symbol, 2);
    Script pin({{"Edit Macro Pin", [](HWND d) {
                     EXPECT_EQ(GetText(d, 10124), "OUT");
                     SetText(d, 10124, "Q");
                     Click(d, IDOK);
                 }}});
    EXPECT_EQ(BLD_EditMacroPinDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDOK);
    EXPECT_STREQ(symbol->lib->pinTable[2].name, "Q");
    SetSelectedPin(nullptr, 0);

    ObjListNode *in = PlaceSelected("Macro Input", 100, 100);
    const char *old = "CLK";
    for (int i = 0; i < 8; i++)
        in->pins[10 + i] = (int16_t)(i < 3 ? old[i] : ' ');
    int32_t changes = Circuit.Changes;
    Script name({{"Edit Input/Output Name", [](HWND d) {
                      EXPECT_EQ(GetText(d, 10165), "CLK");
                      SetText(d, 10165, " DATA ");
                      Click(d, IDOK);
                  }}});
    Command(4041);
    std::string words;
    for (int i = 0; i < 8; i++)
        words += (char)in->pins[10 + i];
    EXPECT_EQ(words, "DATA    ");
    EXPECT_EQ(Circuit.Changes, changes + 2) << "counted before and after";
}

// OK with a new name: the dialog is gone and the sheet under it painted
// before the symbol follows the mouse to its place, so the click on OK
// ends the dialog and the next click places the symbol.
TEST_F(MacroTest, TheSheetIsPaintedBeforeTheNewSymbolIsPlaced)
{
    POINT ok{}, beside{};
    Script script(
        {{"Define New Macro", [&](HWND d) {
              RECT button, dialog;
              GetWindowRect(GetDlgItem(d, IDOK), &button);
              GetWindowRect(d, &dialog);
              ok = POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
              beside = POINT{dialog.right + 20, ok.y};
              SetText(d, idNewName, "Delta");
              Click(d, IDOK);
              // The symbol is put down on the sheet below the dialog.
              POINT place{(dialog.left + dialog.right) / 2, dialog.bottom + 60};
              plat_input_mouse_move(place.x, place.y);
              plat_input_click(place.x, place.y);
          }}});
    Command(4046);
    EXPECT_EQ(script.done, 1u);
    ASSERT_NE(Circuit.MacroObjListPtr, nullptr) << "the symbol was placed";
    // No paint has been dispatched since: the screen shows what the
    // placing left.
    POINT sheet = beside;
    ScreenToClient(Sheet.MainWnd, &sheet);
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    ASSERT_TRUE(PtInRect(&client, sheet)) << "a point of the sheet beside the dialog";
    EXPECT_EQ(plat_screen_color(ok.x, ok.y), plat_screen_color(beside.x, beside.y))
        << "the sheet where the OK button was";
}

// OK, then Escape while the symbol follows the mouse: nothing is defined,
// and an open circuit keeps its file name, its title and the command: the
// cancelled placement does not give the circuit the macro's name as its file
// name, which Save would then write to.
TEST_F(MacroTest, ACancelledPlacementLeavesTheOpenCircuitAsItWas)
{
    const std::string path = dir + "/KEPT.CIR";
    PlaceDevice("AND", 100, 100);
    ASSERT_EQ(SaveTo(path), "");
    char title[256];
    GetWindowText(Sheet.MainWnd, title, sizeof title);
    Script script({{"Define New Macro", [](HWND d) {
                        SetText(d, idNewName, "Delta");
                        Click(d, IDOK);
                        plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE);
                    }}});
    Command(4046);
    EXPECT_EQ(script.done, 1u);
    EXPECT_EQ(Circuit.MacroObjListPtr, nullptr);
    EXPECT_FALSE(inLibrary("Delta"));
    EXPECT_EQ(std::string(Files.FileName.path), path);
    char after[256];
    GetWindowText(Sheet.MainWnd, after, sizeof after);
    EXPECT_STREQ(after, title);
    EXPECT_FALSE(GetMenuState(FrameMenu(), 4046, MF_BYCOMMAND) & MF_GRAYED);
}

// Define New Macro turns the circuit into the new macro's inside: a changed
// circuit is offered for saving first, and Cancel there starts nothing.
TEST_F(MacroTest, DefineNewMacroAsksToSaveAChangedCircuitFirst)
{
    const std::string path = dir + "/CHANGED.CIR";
    PlaceDevice("AND", 100, 100);
    ASSERT_EQ(SaveTo(path), "");
    ObjListNode *moved = PlaceDevice("OR", 200, 100);
    ASSERT_NE(Circuit.Changes, 0);
    const std::vector<uint8_t> saved = ReadFileBytes(path);

    plat_answer_message_box("Save changes to the circuit", IDCANCEL);
    {
        Script script({});
        Command(4046);
        EXPECT_TRUE(script.seen.empty()) << "no Define New Macro dialog";
    }
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(Circuit.MacroObjListPtr, nullptr);
    EXPECT_EQ(Circuit.ObjListHead->next->next, moved) << "the circuit stays";
    EXPECT_EQ(ReadFileBytes(path), saved);

    plat_clear_message_boxes();
    plat_answer_message_box("Save changes to the circuit", IDYES);
    {
        Script script({{"Define New Macro", [](HWND d) { Click(d, IDCANCEL); }}});
        Command(4046);
        EXPECT_EQ(script.done, 1u);
    }
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(ReadFileBytes(path), saved) << "the changed circuit was saved first";
    EXPECT_EQ(Circuit.Changes, 0);
}

namespace {

ObjListNode *macroNamed(const char *name)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->level == 0 && IsMacroType(d->type) && StrMinusTildeCmp(d->name, name) == 0) return d;
    return nullptr;
}

} // namespace

// Deleting a macro the open circuit uses is asked with a warning that says
// so; the circuit then reopens without it, with one box naming it, and the
// rest of the circuit read (not "Macro device read error", then "Unable to
// ReadCircuit").
TEST_F(MacroTest, DeletingAMacroInUseWarnsAndTheCircuitReopensWithOneBox)
{
    const std::string path = dir + "/USES.CIR";
    placeFromMenu("Alpha", 150, 150, [this] { Pump(); });
    ASSERT_NE(macroNamed("Alpha"), nullptr);
    PlaceDevice("AND", 300, 150);
    ASSERT_EQ(SaveTo(path), "");

    // The warning answered No; then Yes with the circuit changed, and Cancel
    // to saving it; then Yes, and No to saving (the work area is cleared).
    struct Round {
        int warning, save;
        size_t boxes;
        bool kept;
    } rounds[] = {{IDNO, 0, 1, true}, {IDYES, IDCANCEL, 2, true}, {IDYES, IDNO, 2, false}};
    PlaceDevice("OR", 300, 300);
    for (const Round &r : rounds) {
        SCOPED_TRACE(&r - rounds);
        plat_clear_message_boxes();
        plat_answer_message_box("uses the macro 'Alpha'", r.warning);
        if (r.save) plat_answer_message_box("Save changes to the circuit", r.save);
        Script script({{"Macro Utilities", [](HWND d) { ClickRow(d, idUtilList, 0); }},
                       {"Macro Utilities", [](HWND d) { Click(d, idUtilDelete); }},
                       {"Macro Utilities", [](HWND d) { Click(d, 10043); }}});
        Command(4051);
        EXPECT_EQ(script.done, 3u);
        ASSERT_EQ(BoxTexts().size(), r.boxes);
        EXPECT_EQ(BoxTexts()[0].rfind("The circuit in the work area uses the macro 'Alpha':", 0),
                  0u)
            << BoxTexts()[0];
        EXPECT_EQ(inLibrary("Alpha"), r.kept);
        EXPECT_EQ(macroNamed("Alpha") != nullptr, r.kept) << "the circuit stays while refused";
    }

    plat_clear_message_boxes();
    EXPECT_EQ(LoadFrom(path), "");
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"1 device(s) of '" + path +
                                       "' are not in the present library and were "
                                       "left out:\rAlpha.\rSave asks for a file name."});
    EXPECT_EQ(CountDevices(0), 1) << "the gate after the macro is read; the OR was not saved";
    EXPECT_EQ(macroNamed("Alpha"), nullptr);
}

// A macro that would hold itself through another is refused when it is
// made: placing Outer (which holds Beta) while Beta is edited, and saving
// Beta with a copy of Beta in it; the library's Beta can still be placed.
TEST_F(MacroTest, AMacroThatWouldContainItselfIsRefusedWhenMade)
{
    DefineMacro("Outer");
    placeFromMenu("Beta~", 150, 150, [this] { Pump(); });
    ASSERT_NE(macroNamed("Beta"), nullptr);
    IndicateChange();
    ASSERT_EQ(SaveMacroCircuit(Sheet.MainWnd, true, &Files.UserLibReply, false, ""), "");
    DisposeOfCircuit();
    ASSERT_TRUE(inLibrary("Outer"));

    ASSERT_TRUE(ExpandMacroDevice(Sheet.MainWnd, &Files.UserLibReply, "Beta", nullptr));
    const int devices = CountDevices(0), changes = Circuit.Changes;
    plat_clear_message_boxes();
    placeFromMenu("Outer", 250, 250, [this] { Pump(); });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"'Outer' holds 'Beta', the macro being edited:"
                                                   "\rplaced inside it, the macro would contain "
                                                   "itself."});
    EXPECT_EQ(CountDevices(0), devices) << "nothing placed";
    EXPECT_EQ(Circuit.Changes, changes) << "and no change counted";

    // A copy of Beta come in another way (a paste) is refused at the save.
    const std::vector<uint8_t> library = ReadFileBytes(Files.UserLibReply.path);
    PlaceMacro("Beta~", 300, 300);
    IndicateChange();
    plat_clear_message_boxes();
    USERMenuCommand(App.MainhWnd, 4049);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("The macro 'Beta' cannot be saved:", 0), 0u) << BoxTexts()[0];
    EXPECT_EQ(ReadFileBytes(Files.UserLibReply.path), library);
    EXPECT_NE(Circuit.MacroObjListPtr, nullptr) << "the macro is still being edited";
}

namespace {

// Saves the macro being defined into the user library, the list read again.
void saveDefined()
{
    IndicateChange();
    ASSERT_EQ(SaveMacroCircuit(Sheet.MainWnd, true, &Files.UserLibReply, false, ""), "");
    DisposeOfCircuit();
}

// Macro Utilities: the first row (Alpha) selected and Delete pressed.
void deleteFirstMacro(std::function<void(int)> command)
{
    Script script({{"Macro Utilities", [](HWND d) { ClickRow(d, idUtilList, 0); }},
                   {"Macro Utilities", [](HWND d) { Click(d, idUtilDelete); }},
                   {"Macro Utilities", [](HWND d) { Click(d, 10043); }}});
    command(4051);
    EXPECT_EQ(script.done, 3u);
}

} // namespace

// Deleting a macro that other macros of the library hold warns in one box
// naming them, with the circuit that uses it; afterwards a macro that held
// it is placed, opened and expanded without it, with one box and the rest
// of its inside (none of these stops at "Macro device read error").
TEST_F(MacroTest, DeletingAMacroOtherMacrosHoldWarnsAndTheyAreReadWithoutIt)
{
    // Outer holds Alpha and a gate; Top holds Outer.
    DefineMacro("Outer");
    placeFromMenu("Alpha", 150, 150, [this] { Pump(); });
    PlaceDevice("OR", 300, 150);
    saveDefined();
    DefineMacro("Top");
    placeFromMenu("Outer", 150, 150, [this] { Pump(); });
    saveDefined();
    const std::string path = dir + "/OUTER.CIR";
    placeFromMenu("Outer", 150, 150, [this] { Pump(); });
    PlaceDevice("AND", 300, 300);
    ASSERT_EQ(SaveTo(path), "");
    DisposeOfCircuit();
    auto command = [this](int id) { Command(id); };

    const std::string library = "The macro(s) 'Outer', 'Top' of the library use the macro 'Alpha':"
                                "\ronce it is deleted, they are placed and opened without it.";
    plat_clear_message_boxes();
    plat_answer_message_box("of the library use", IDNO);
    deleteFirstMacro(command);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind(library, 0), 0u) << BoxTexts()[0];
    EXPECT_TRUE(inLibrary("Alpha"));

    // With the circuit using it too: one box says both.
    ASSERT_EQ(LoadFrom(path), "");
    plat_clear_message_boxes();
    plat_answer_message_box("of the library use", IDYES);
    deleteFirstMacro(command);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("The circuit in the work area uses the macro 'Alpha':\r"
                                  "once it is deleted, the circuit is read without it.\r\r" +
                                      library,
                                  0),
              0u)
        << BoxTexts()[0];
    EXPECT_FALSE(inLibrary("Alpha"));
    EXPECT_TRUE(inLibrary("Outer"));

    const std::vector<std::string> leftOut{
        "Macros that are not in the present library were left out of the macros holding "
        "them:\r'Alpha' in 'Outer'."};
    // Placed: Outer with its gate inside.
    plat_clear_message_boxes();
    placeFromMenu("Outer", 250, 250, [this] { Pump(); });
    EXPECT_EQ(BoxTexts(), leftOut);
    ASSERT_NE(macroNamed("Outer"), nullptr);
    EXPECT_EQ(CountDevices(-1), 1) << "the OR inside";

    // Opened: the circuit whole, Outer without Alpha; Save keeps its name.
    DisposeOfCircuit();
    plat_clear_message_boxes();
    EXPECT_EQ(LoadFrom(path), "");
    EXPECT_EQ(BoxTexts(), leftOut);
    EXPECT_EQ(CountDevices(0), 2) << "Outer and the AND";
    EXPECT_EQ(CountDevices(-1), 1);
    EXPECT_FALSE(SaveNeedsName());

    // Top, two deep, and Outer opened for editing say the same.
    DisposeOfCircuit();
    for (const char *name : {"Top", "Outer"}) {
        SCOPED_TRACE(name);
        plat_clear_message_boxes();
        DisposeOfCircuit();
        EXPECT_TRUE(ExpandMacroDevice(Sheet.MainWnd, &Files.UserLibReply, name, nullptr));
        EXPECT_EQ(BoxTexts(), leftOut);
    }
    EXPECT_EQ(CountDevices(0), 2) << "Outer's symbol and its OR";
}

// The half adder a user builds: the gates and the named connectors, Define
// New Macro, four pins from the pin toolbox, Save Macro. The pins join the
// circuit only through wires drawn to them, so Save Macro names the pins
// and the connectors no wire ties together; with the wires drawn it saves,
// and the placed macro adds in each of its four input states, after saving
// and reopening too. Before, Save Macro said nothing and S and C stayed
// Unknown in every state.
TEST_F(UserAtTheSheet, AHalfAdderOfOnesOwnTellsOfItsUntiedPinsAndAddsOnceTied)
{
    DrawHalfAdderInside();
    ASSERT_EQ(CountWires(0), 6);
    ObjListNode *symbol = HalfAdderSymbol("HALFADD");
    ASSERT_NE(symbol, nullptr);
    ASSERT_EQ(symbol->x, 260);
    ASSERT_EQ(symbol->y, 350);
    ASSERT_STREQ(symbol->lib->pinTable[4].name, "C");

    // As the user left it: the box names what no wire ties, and No leaves
    // the macro unsaved and open for the wires.
    const std::vector<uint8_t> library = ReadFileBytes(Files.UserLibReply.path);
    std::vector<std::string> boxes = SaveMacro(IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "In the macro 'HALFADD' names join no pin to its circuit:\ra pin is tied "
                        "to its connector only by a wire\rdrawn from the pin to the connector.\r"
                        "Pins that no connector serves: 'A', 'B', 'S', 'C'.\rConnectors that no "
                        "pin serves: 'A', 'B', 'S', 'C'.\r\rSave the macro as it is?");
    EXPECT_EQ(ReadFileBytes(Files.UserLibReply.path), library) << "nothing saved";
    ASSERT_EQ(Circuit.MacroObjListPtr, symbol);

    // Pins A and S tied; B and C still loose.
    TieHalfAdderPin(symbol, 1);
    TieHalfAdderPin(symbol, 3);
    boxes = SaveMacro(IDNO);
    ASSERT_EQ(boxes.size(), 1u) << CountWires(0);
    EXPECT_NE(boxes[0].find("\rPins that no connector serves: 'B', 'C'.\rConnectors that no pin "
                            "serves: 'B', 'C'.\r"),
              std::string::npos)
        << boxes[0];

    TieHalfAdderPin(symbol, 2);
    TieHalfAdderPin(symbol, 4);
    EXPECT_TRUE(SaveMacro(IDNO).empty()) << "every pin tied: saved without a word";
    ASSERT_TRUE(inLibrary("HALFADD"));

    // In a new circuit: two switches into A and B, two LEDs on S and C.
    Send(cmdNew);
    ObjListNode *adder = PlaceAt("HALFADD", {250, 200});
    ASSERT_EQ(adder->type, dtSymbol);
    ObjListNode *swA = PlaceAt("Logic Switch", {100, 190});
    ObjListNode *swB = PlaceAt("Logic Switch", {100, 260});
    ObjListNode *ledS = PlaceAt("LED", {380, 190});
    ObjListNode *ledC = PlaceAt("LED", {380, 260});
    WireByMouse({PinTip(swA, 1), PinTip(adder, 1)});
    WireByMouse({PinTip(swB, 1), {180, 260}, {180, 210}, PinTip(adder, 2)});
    WireByMouse({PinTip(adder, 3), PinTip(ledS, 1)});
    WireByMouse({PinTip(adder, 4), {320, 210}, {320, 260}, PinTip(ledC, 1)});
    ASSERT_EQ(CountWires(0), 4);
    const std::string path = dir + "/ADDER.CIR";
    ASSERT_EQ(SaveTo(path), "");

    auto addsInEveryState = [&](const char *when) {
        SCOPED_TRACE(when);
        if (!Settings.Trace) Send(cmdTrace);
        Send(cmdArrow);
        ObjListNode *in[2] = {nullptr, nullptr}, *led[2] = {nullptr, nullptr};
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
            if (d->level != 0) continue;
            if (d->type == dtLogicSwitch) in[d->y == 190 ? 0 : 1] = d;
            if (d->type == dtLED) led[d->y == 190 ? 0 : 1] = d;
        }
        ASSERT_TRUE(in[0] && in[1] && led[0] && led[1]);
        Send(cmdReset);
        for (int a : {0, 1})
            for (int b : {0, 1}) {
                for (int k = 0; k < 2; k++) {
                    const int wanted = k == 0 ? a : b;
                    for (int tries = 0; tries < 2 && StateOf(in[k]->pins[1]) != wanted; tries++) {
                        ClickAt({in[k]->x, in[k]->y});
                        for (int t = 0; t < 3; t++)
                            Send(cmdStep);
                    }
                    ASSERT_EQ(StateOf(in[k]->pins[1]), wanted) << "switch " << k;
                }
                for (int t = 0; t < 4; t++)
                    Send(cmdStep);
                EXPECT_EQ(StateOf(led[0]->pins[1]), a ^ b) << "S of " << a << b;
                EXPECT_EQ(StateOf(led[1]->pins[1]), a & b) << "C of " << a << b;
            }
    };
    addsInEveryState("placed");
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(path), "");
    addsInEveryState("reopened");
}

// The "Show Macro Name" check box of both macro name dialogs shows its
// label whole: its box, the gap and the text fit the control, and the
// control overlaps no other.
TEST_F(MacroTest, ShowMacroNameFitsInBothDialogs)
{
    ObjListNode *symbol = DefineMacro("Omega");
    SelectObjects(symbol);
    auto fits = [](int box) {
        return [box](HWND d) {
            HWND c = GetDlgItem(d, box);
            ASSERT_TRUE(c);
            RECT r;
            GetWindowRect(c, &r);
            HDC dc = GetDC(c);
            HFONT old = SelectObject(dc, (HFONT)SendMessage(c, WM_GETFONT, 0, 0));
            const char *label = "Show Macro Name";
            int text = LOWORD(GetTextExtent(dc, label, (int)std::strlen(label)));
            SelectObject(dc, old);
            ReleaseDC(c, dc);
            EXPECT_LE(12 + 5 + text, r.right - r.left)
                << Caption(d) << ": the box, a gap, the text";
            for (HWND o = GetWindow(d, GW_CHILD); o; o = GetWindow(o, GW_HWNDNEXT)) {
                RECT other, both;
                GetWindowRect(o, &other);
                if (o != c) {
                    EXPECT_FALSE(IntersectRect(&both, &r, &other)) << Caption(d);
                }
            }
            Click(d, IDCANCEL);
        };
    };
    Script script({{"Edit Macro Name", fits(10122)}, {"Define New Macro", fits(10116)}});
    Command(cmdEditMacroName);
    DisposeOfCircuit();
    Command(cmdDefineMacro);
    EXPECT_EQ(script.done, 2u);
}

namespace {

std::vector<uint32_t> screenNow()
{
    return std::vector<uint32_t>(plat_screen_pixels(),
                                 plat_screen_pixels() + PLAT_SCREEN_W * PLAT_SCREEN_H);
}

} // namespace

// A pin of the symbol of a macro under definition, with a wire at it, is
// deleted with the Delete tool and, selected, with Delete Items, with Auto
// Refresh on: the screen then is the screen a fresh redraw gives, the
// package outline whole where the pin was. Before, the Delete tool erased
// the pin in the background colour and left that gap in the outline until
// the next redraw.
TEST_F(UserAtTheSheet, ADeletedSymbolPinLeavesTheScreenAsARedrawShowsIt)
{
    ASSERT_TRUE(Settings.AutoRefresh);
    // The pixels of the screen that differ from the screen a fresh redraw
    // (Refresh Screen) gives.
    auto stale = [this] {
        const std::vector<uint32_t> edited = screenNow();
        Send(cmdRefresh);
        const std::vector<uint32_t> fresh = screenNow();
        size_t differ = 0;
        for (size_t i = 0; i < fresh.size(); i++)
            differ += edited[i] != fresh[i];
        return differ;
    };
    Send(cmdNew);
    ObjListNode *in = Connector("Macro Input", "A", {100, 100});
    ObjListNode *symbol = DefineMacroAt("PINS", {260, 350});
    ASSERT_NE(symbol, nullptr);
    // Pins on the outline: their lines run over its edge.
    SymbolPin(cmdPinLeft, "A", {234, 342});
    SymbolPin(cmdPinLeft, "B", {234, 358});
    SymbolPin(cmdPinRight, "C", {286, 342});
    WireByMouse(
        {PinTip(symbol, 1), {140, PinTip(symbol, 1).y}, {140, PinTip(in, 1).y}, PinTip(in, 1)});
    for (bool tool : {true, false}) {
        SCOPED_TRACE(tool ? "Delete tool" : "Delete Items");
        Send(cmdRefresh);
        const std::string next = symbol->lib->pinTable[2].name;
        POINT pin = PinTip(symbol, 1);
        if (tool) {
            Send(cmdDeleteTool);
            ClickAt(pin);
        } else {
            Send(cmdArrow);
            ClickAt(pin);
            ASSERT_EQ(Selection.selPinNum, 1);
            Send(cmdDeleteItems);
        }
        EXPECT_EQ(symbol->lib->pinTable[1].name, next) << "pin 1 gone";
        EXPECT_EQ(stale(), 0u);
    }
    EXPECT_EQ(CountWires(0), 0) << "the wire at the first pin went with it";
    Send(cmdArrow);
}

namespace {

// The tools a circuit enables (Delete, Name Item, Zoom, Probe, Reset, Step,
// Run and Trace), on the menu and on the toolbar: a click on the toolbar's
// Delete button sends its command only when the sheet holds something.
void expectToolsFor(bool filled)
{
    for (int id :
         {cmdDeleteTool, cmdNameItem, cmdZoom, cmdProbe, cmdReset, cmdStep, cmdRun, cmdTrace})
        EXPECT_EQ(Greyed(id), !filled) << id;
    CommandLog log;
    POINT button = ToolBarButton(3);
    plat_input_click(button.x, button.y);
    EditorMessageLoop();
    EXPECT_EQ(std::count(log.ids.begin(), log.ids.end(), (int)cmdDeleteTool), filled ? 1 : 0);
    SendMessage(App.MainhWnd, WM_COMMAND, cmdArrow, 0);
}

Step openFile(const std::string &path)
{
    return {"Open Circuit File", [path](HWND d) {
                SetText(d, 1152, path);
                SendMessage(d, WM_COMMAND, IDOK, 0);
            }};
}

} // namespace

// Every command that fills or empties the sheet leaves the tools as the
// sheet's content asks: over the macro's circuit that Expand Macro in Macro
// Utilities opened, Delete, Name Item, Zoom, Probe, Reset, Step, Run and
// Trace are not greyed.
TEST_F(MacroTest, CommandsThatFillOrEmptyTheSheetLeaveTheToolsAsItAsks)
{
    const std::string saved = dir + "/TWO.CIR";
    DisposeOfCircuit();
    PlaceDevice("AND", 100, 100);
    PlaceDevice("OR", 300, 100);
    ASSERT_EQ(SaveTo(saved), "");
    SetReplyPath(&Files.FileName, saved.c_str());
    FileReply to;
    SetReplyPath(&to, (dir + "/TO.LIB").c_str());
    saveMacro("Eta", &to, false);
    const std::string userLib = Files.UserLibReply.path;

    // Each case starts from a new circuit, empty or holding one gate.
    auto start = [&](bool filled) {
        plat_answer_message_box("Save changes", IDNO);
        Command(cmdNew);
        if (filled) PlaceDevice("AND", 100, 100);
        SetOpenDim();
        plat_clear_message_boxes();
    };
    const struct Case {
        const char *what;
        bool before, after;
        std::function<void()> act;
    } cases[] = {
        {"Expand Macro in Macro Utilities", false, true,
         [&] {
             Script script({{"Macro Utilities", [](HWND d) {
                                 ClickRow(d, idUtilList, 1);
                                 Click(d, idUtilExpand);
                             }}});
             Command(cmdMacroUtilities);
             EXPECT_EQ(script.done, 1u);
             EXPECT_NE(Circuit.MacroObjListPtr, nullptr);
         }},
        {"Expand Macro from the menu", false, true,
         [&] {
             DisposeOfCircuit();
             ObjListNode *alpha = PlaceDevice("Alpha", 100, 100);
             SelectObjects(alpha);
             Circuit.Changes = 0;
             plat_answer_message_box("work area will be cleared", IDYES);
             Command(cmdExpandMacro);
             EXPECT_NE(Circuit.MacroObjListPtr, nullptr);
         }},
        {"Copy in the Macro Copier", true, false,
         [&] {
             plat_answer_message_box("work area will be cleared", IDYES);
             plat_answer_message_box("Save changes", IDNO);
             Script script({onCopier([](HWND d) { Click(d, idFromOpen); }), chooseFile(userLib),
                            onCopier([](HWND d) { Click(d, idToOpen); }),
                            chooseFile(dir + "/TO.LIB"),
                            onCopier([](HWND d) { ClickRow(d, idFromList, 0); }),
                            onCopier([](HWND d) { Click(d, idCopy); }),
                            onCopier([](HWND d) { Click(d, IDCANCEL); })});
             Command(cmdMacroCopier);
             EXPECT_EQ(script.done, 7u);
         }},
        {"Open", false, true,
         [&] {
             Script script({openFile(saved)});
             Command(cmdOpen);
             EXPECT_EQ(script.done, 1u);
         }},
        {"Merge", false, true,
         [&] {
             Script script({openFile(saved)});
             Command(cmdMerge);
             EXPECT_EQ(script.done, 1u);
         }},
        {"Revert", false, true,
         [&] {
             SetReplyPath(&Files.FileName, saved.c_str());
             Script script({{"Revert", [](HWND d) { Click(d, IDOK); }}});
             Command(cmdRevert);
             EXPECT_EQ(script.done, 1u);
         }},
        {"Paste", false, true,
         [&] {
             ObjListNode *gate = PlaceDevice("AND", 300, 100);
             SelectObjects(gate);
             Command(cmdCut);
             ASSERT_TRUE(EmptyCircuit());
             // The copy follows the mouse and goes down where it is clicked.
             POINT drop{250, 200};
             ClientToScreen(Sheet.MainWnd, &drop);
             plat_input_mouse_move(drop.x, drop.y);
             plat_input_click(drop.x, drop.y);
             Command(cmdPaste);
         }},
        {"Undo", true, true,
         [&] {
             Command(cmdSelectAll);
             Command(cmdDeleteItems);
             ASSERT_TRUE(EmptyCircuit());
             Command(cmdUndo);
         }},
        {"Close", true, false,
         [&] {
             plat_answer_message_box("Save changes", IDNO);
             Command(cmdClose);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start(c.before);
        c.act();
        Pump();
        EXPECT_EQ(EmptyCircuit(), !c.after);
        expectToolsFor(c.after);
    }
}

namespace {

// A user's macro DIV3 of three resistors in series between its pins A and B
// (R1 1k, R2 1k and R3 2k, two inner nodes between them: 4k), and the
// divider it is placed in: 10 V through 1k into X, and X through the macro
// and through a 1k load to ground. By hand v(X) = 10 * (4k || 1k) / (1k +
// 4k || 1k) = 4.4444 V; with R3 at 1k (3k in all) it would be 4.2857 V.
// Run with the simulator the build made.
class MacroDivider : public UserAtTheSheet {
protected:
    // A wire from one point to another with one corner, across then down.
    void WireAcross(POINT from, POINT to) { WireByMouse({from, {to.x, from.y}, to}); }

    // The macro drawn on the sheet as it is, defined and saved into USER.LIB.
    void DefineDivider()
    {
        ObjListNode *a = Connector("Macro Input", "A", {100, 100});
        ObjListNode *r[3];
        const char *values[3] = {"1k", "1k", "2k"};
        for (int i = 0; i < 3; i++) {
            r[i] = PlaceAt("Resistor", {200 + 100 * i, 100});
            ASSERT_NE(r[i], nullptr);
            std::string desig = "R" + std::to_string(i + 1);
            SaveDeviceData(r[i], values[i], desig.c_str(), nullptr, nullptr, nullptr);
        }
        ObjListNode *b = Connector("Macro Output", "B", {500, 100});
        ASSERT_TRUE(a && b);
        WireAcross(PinTip(a, 1), PinTip(r[0], 1));
        WireAcross(PinTip(r[0], 2), PinTip(r[1], 1));
        WireAcross(PinTip(r[1], 2), PinTip(r[2], 1));
        WireAcross(PinTip(r[2], 2), PinTip(b, 1));
        ObjListNode *symbol = DefineMacroAt("DIV3", {260, 350});
        ASSERT_NE(symbol, nullptr);
        SymbolPin(cmdPinLeft, "A", {220, 350});
        SymbolPin(cmdPinRight, "B", {300, 350});
        // Each pin tied to the wire at its connector.
        WireByMouse({PinTip(symbol, 1), {150, PinTip(symbol, 1).y}, {150, PinTip(a, 1).y}});
        WireByMouse({PinTip(symbol, 2), {470, PinTip(symbol, 2).y}, {470, PinTip(b, 1).y}});
        ASSERT_TRUE(SaveMacro(IDNO).empty()) << "every pin tied";
    }

    // The divider drawn on the sheet with the macro, its operating point
    // run in analog mode.
    void DrawAndRun()
    {
        ObjListNode *v = PlaceAt("DC Volts", {100, 200});
        source = PlaceAt("Resistor", {200, 100});
        ObjListNode *load = PlaceAt("Resistor", {300, 200});
        macro = PlaceAt("DIV3", {340, 100});
        ObjListNode *g[3] = {PlaceAt("Ground", {100, 300}), PlaceAt("Ground", {460, 200}),
                             PlaceAt("Ground", {380, 300})};
        ASSERT_TRUE(v && source && load && macro && g[0] && g[1] && g[2]);
        ASSERT_EQ(macro->type, dtSymbol);
        SaveDeviceData(v, "10", nullptr, nullptr, nullptr, nullptr);
        POINT x = PinTip(source, 2);
        WireAcross(PinTip(v, 1), PinTip(source, 1));
        WireAcross(x, PinTip(macro, 1));
        WireAcross(PinTip(macro, 2), PinTip(g[1], 1));
        // The load from a point on the wire into the macro.
        WireByMouse({PinTip(load, 1), {x.x + 10, PinTip(load, 1).y}, {x.x + 10, x.y}});
        WireAcross(PinTip(load, 2), PinTip(g[2], 1));
        WireByMouse({PinTip(v, 2), PinTip(g[0], 1)});
        Send(cmdArrow);
        Trailer.CircuitAnalysis.image[0] = 1; // the operating point alone
        if (!Settings.fAnalogMode) Send(cmdSimMode);
        ASSERT_TRUE(Settings.fAnalogMode);
        Run();
    }
    void Run()
    {
        plat_clear_message_boxes();
        if (DigitalRun.simRunning) Send(cmdRun); // Run: the plots shown are put away
        Send(cmdRun);
        for (const std::string &box : BoxTexts())
            ADD_FAILURE() << box;
    }
    // The inner resistors' cards of the last netlist, in list order.
    std::vector<std::string> InnerCards(const std::string &netName)
    {
        std::vector<std::string> cards;
        std::ifstream in(dir + "/" + netName);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > 3 && line[0] == 'R' && line.find('m') < line.find(' '))
                cards.push_back(line);
        }
        return cards;
    }
    // The values the inner cards give the three resistors.
    std::vector<std::string> InnerValues(const std::string &netName)
    {
        std::vector<std::string> values;
        for (const std::string &card : InnerCards(netName))
            values.push_back(card.substr(card.rfind(' ') + 1));
        std::sort(values.begin(), values.end());
        return values;
    }
    // v(X) of the last run.
    double VoltsAtX()
    {
        const std::string name = "V(" + std::to_string(source->pins[2]) + ")";
        for (const plot *p = Plots.tPlot; p; p = p->pl_next)
            for (const dvec *v = p->pl_dvecs; v; v = v->v_next)
                if (name == v->v_name) return v->v_realdata[0];
        ADD_FAILURE() << name << " not found";
        return 0;
    }

    ObjListNode *source = nullptr, *macro = nullptr;
    SimulatorOnPath simulator;
};

} // namespace

// The macro placed on the sheet the editor starts with keeps its parts'
// strings, as after New and after Open, and the circuit saved from that
// sheet reads back the same. Before, the start-up sheet was of no file
// version and its placed macros took the library's default strings: every
// inner resistor 1k, v(X) 4.2857 V, while New and the reopened file gave 2k.
TEST_F(MacroDivider, AMacroRunsWithItsOwnValuesOnEverySheet)
{
    DefineDivider();
    const std::string path = dir + "/DIVIDER.CIR";
    const std::vector<std::string> own = {"1k", "1k", "2k"};
    {
        SCOPED_TRACE("the sheet the editor starts with");
        SetReplyPath(&Files.FileName, path.c_str());
        DrawAndRun();
        EXPECT_EQ(InnerValues("DIVIDER.NET"), own)
            << testing::PrintToString(InnerCards("DIVIDER.NET"));
        EXPECT_EQ(InnerCards("DIVIDER.NET").size(), 3u);
        EXPECT_NEAR(VoltsAtX(), 40.0 / 9, 1e-6);
        ASSERT_EQ(SaveTo(path), "");
    }
    {
        SCOPED_TRACE("after New");
        plat_answer_message_box("Save changes", IDNO);
        Send(cmdNew);
        SetReplyPath(&Files.FileName, (dir + "/NEW.CIR").c_str());
        DrawAndRun();
        EXPECT_EQ(InnerValues("NEW.NET"), own);
        EXPECT_NEAR(VoltsAtX(), 40.0 / 9, 1e-6);
    }
    {
        SCOPED_TRACE("the circuit saved from the first sheet, opened");
        plat_answer_message_box("Save changes", IDNO);
        Script script({openFile(path)});
        Send(cmdOpen);
        EXPECT_EQ(script.done, 1u);
        source = nullptr;
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
            if (d->level == 0 && d->lib && StrMinusTildeCmp(d->lib->name, "Resistor") == 0 &&
                d->y == 100)
                source = d;
        ASSERT_NE(source, nullptr);
        Run();
        EXPECT_EQ(InnerValues("DIVIDER.NET"), own);
        EXPECT_NEAR(VoltsAtX(), 40.0 / 9, 1e-6);
    }
    {
        SCOPED_TRACE("a circuit file of version 3.1 opened");
        // An empty circuit as version 3.1 wrote it: the header of the
        // circuit saved above, the title block (177 bytes: its mode and five
        // texts) and no devices, wires or texts. Its own parts would take
        // the library's strings; a macro placed on it keeps those it was
        // saved with.
        std::string old(219, '\0');
        std::ifstream(path, std::ios::binary).read(&old[0], 34);
        const float version = 3.1f;
        std::memcpy(&old[0], &version, 4);
        old[34] = (char)177;
        old[36] = 1;
        const std::string oldPath = dir + "/OLD.CIR";
        std::ofstream(oldPath, std::ios::binary) << old;
        Script script({openFile(oldPath)});
        Send(cmdOpen);
        EXPECT_EQ(script.done, 1u);
        ASSERT_TRUE(EmptyCircuit());
        DrawAndRun();
        EXPECT_EQ(InnerValues("OLD.NET"), own);
        EXPECT_NEAR(VoltsAtX(), 40.0 / 9, 1e-6);
    }
}
