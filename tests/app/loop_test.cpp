// The message loop: menu shortcuts and window keys in their order, the
// digital ticks between messages, and the shortcuts held back while a
// keyboard device takes the typed keys.
#include "appfix.h"
#include "hangguard.h"

#include "app/app.h"
#include "app/commands.h"
#include "btndeck.h"
#include "model/ids.h"
#include "digital/simctl.h"
#include "model/shared.h"
#include "model/words.h"
#include "plat.h"
#include "schematic/devdraw.h"
#include "schematic/sheet.h"

#include <string>

namespace {

const std::string kCounter = std::string(PKG_SOURCE_DIR) + "/examples/counter.cir";

} // namespace

TEST_F(StartedEditor, ShortcutsAndWindowKeysReachTheFrame)
{
    CommandLog log;
    Stroke('L', true); // Circuit Display Data: a dialog of the table
    Stroke('1', false, false, true);
    Stroke('2', false, false, true);
    EXPECT_EQ(log.ids, (std::vector<int>{4095, 4100, 4101}));
}

// The File menu dropped down with the mouse and closed with Escape: the menu
// has ended, and Ctrl+O is Open again (the menu bar does not keep the keys
// and take the O for the Options menu).
TEST_F(StartedEditor, EscapeEndsTheMenuAndShortcutsReachTheFrameAgain)
{
    CommandLog log;
    std::vector<std::string> waited;
    plat_set_modal_hook([&waited](HWND waiting) { waited.push_back(Caption(waiting)); });
    POINT file = FileMenu();
    plat_input_click(file.x, file.y);
    plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    plat_input_key_stroke('O', 0, TRUE, FALSE, FALSE);
    Pump();
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(log.ids, std::vector<int>{cmdOpen});
    EXPECT_EQ(waited, std::vector<std::string>{"Open Circuit File"});
}

TEST_F(StartedEditor, TicksRunBetweenMessagesUntilTheStepEnds)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    SetStepSize(5);
    int32_t before = Session.SimCount;
    Stroke(VK_F9);
    EXPECT_EQ(DigitalRun.StepCount, -1) << "the step ran out inside the loop";
    EXPECT_FALSE(DigitalRun.simRunning);
    EXPECT_EQ(Session.SimCount - before, 5);
}

TEST_F(StartedEditor, AKeyboardDeviceHoldsBackTheShortcutsButNotTheWindowKeysNorRun)
{
    ObjListNode *keypad = PlaceDevice("Hex Keypad", 100, 100);
    ASSERT_TRUE(keypad);
    Selection.KeyNodePtr = keypad;
    SetStepSize(100);
    CommandLog log;
    // The step starts from an idle loop; the keys that follow arrive one per
    // tick while it runs: Ctrl+N (New) is held back, Alt+1 switches windows,
    // F10 (Run) cancels the step, and C reaches the keypad.
    plat_input_key_stroke(VK_F9, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke('N', 'n', TRUE, FALSE, FALSE);
    plat_input_key_stroke('1', '1', FALSE, FALSE, TRUE);
    plat_input_key_stroke('C', 'c', FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE);
    Pump();
    EXPECT_EQ(log.ids, (std::vector<int>{cmdStep, cmdCircuitWindow, cmdRun}));
    EXPECT_FALSE(DigitalRun.simRunning);
    EXPECT_EQ(DigitalRun.StepCount, -1) << "Run cancelled the step";
    EXPECT_EQ(keypad->pins[pwKeypadChar], 'C') << "the typed key reached the keypad";
    EXPECT_EQ(keypad->pins[pwKeypadValue], 12);
}

// The terminal: while the ASCII keyboard takes the typed keys of a run, Run
// (F10) still stops the run, and the menu bar stays out of it.
TEST_F(StartedEditor, RunStopsARunWhileTheAsciiKeyboardTakesTheKeys)
{
    ObjListNode *keyboard = PlaceDevice("ASCII Keyboard", 100, 100);
    ASSERT_TRUE(keyboard);
    Selection.KeyNodePtr = keyboard;
    Circuit.Changes = 0;
    CommandLog log;
    plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke('H', 'h', FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE);
    // After the run: the menu bar took no key, so Escape and i go on as usual.
    plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
    plat_input_key_stroke('I', 'i', FALSE, FALSE, FALSE);
    Pump();
    EXPECT_EQ(log.ids, (std::vector<int>{cmdRun, cmdRun}));
    EXPECT_FALSE(DigitalRun.simRunning) << "the second F10 stopped the run";
    EXPECT_EQ(keyboard->pins[pwKeyWaiting], 1);
    EXPECT_EQ(keyboard->pins[pwKeyChar], 'i') << "the keys typed reached the keyboard";
    EXPECT_TRUE(IsWindow(App.MainhWnd));
}

TEST_F(StartedEditor, WithoutAKeyboardDeviceRunCancelsTheStep)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    SetStepSize(100);
    CommandLog log;
    plat_input_key_stroke(VK_F9, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE);
    Pump();
    ASSERT_GE(log.ids.size(), 2u);
    EXPECT_EQ(log.ids[0], 4078);
    EXPECT_EQ(log.ids[1], 4079);
    EXPECT_FALSE(DigitalRun.simRunning) << "Run during a step only cancels it";
    EXPECT_EQ(DigitalRun.StepCount, -1);
    EXPECT_LT(Session.SimCount, 100);
}

TEST_F(StartedEditor, RunTogglesTheDigitalRun)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_TRUE(DigitalRun.simRunning) << "the first press starts the run";
    EXPECT_TRUE(Checked(4079));
    EXPECT_TRUE(Greyed(4061));
    USERMenuCommand(App.MainhWnd, 4079);
    EXPECT_FALSE(DigitalRun.simRunning);
    EXPECT_FALSE(Greyed(4061));
}

TEST_F(StartedEditor, QuitDuringTicksEndsTheLoop)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    Circuit.Changes = 0;
    SetStepSize(100);
    plat_input_key_stroke(VK_F9, 0, FALSE, FALSE, FALSE);
    PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(EditorMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(App.MainhWnd));
}

TEST_F(StartedEditor, ClosingDuringARunEndsTheLoopWithoutAnotherTick)
{
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    Circuit.Changes = 0;
    USERMenuCommand(App.MainhWnd, 4079);
    ASSERT_TRUE(DigitalRun.simRunning);
    // The close comes through the loop while the run goes on; the frame's
    // destruction frees the lists, and no tick may follow it.
    PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(EditorMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(App.MainhWnd));
    EXPECT_FALSE(DigitalRun.simRunning);
}

namespace {

// A screen point on a window's system menu box, found by the window's own
// hit test.
POINT systemMenuBox(HWND w)
{
    RECT r;
    GetWindowRect(w, &r);
    for (int y = r.top; y < r.top + 30; y++)
        for (int x = r.left; x < r.left + 30; x++)
            if (SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTSYSMENU) return POINT{x, y};
    ADD_FAILURE() << "no system menu box";
    return POINT{0, 0};
}

} // namespace

// The bundled counter running (F10), its circuit window closed from its
// system menu: the run stops with the window, and the editor is as after a
// stop with no circuit: New, Open and Exit offered, Run neither ticked nor
// pressed; Ctrl+N makes a new circuit, F10 runs and stops a circuit opened
// again, and File > Exit ends the editor.
TEST_F(StartedEditor, ClosingTheCircuitWindowStopsADigitalRun)
{
    HangGuard guard("the editor after its circuit window closed during a run", 120);
    ASSERT_EQ(LoadCircuitFile(Sheet.MainWnd, lcOpen, kCounter.c_str()), "");
    Pump();
    CommandLog log;
    int32_t before = Session.SimCount;
    POINT box = systemMenuBox(Sheet.MainWnd);
    plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE);
    plat_input_click(box.x, box.y);
    plat_input_key_stroke('C', 'c', FALSE, FALSE, FALSE); // the system menu's Close
    Pump();
    EXPECT_EQ(log.ids, (std::vector<int>{cmdRun, cmdClose}));
    EXPECT_GT(Session.SimCount, before) << "the counter ran";
    ASSERT_FALSE(Sheet.IsMainWnd) << "the circuit window closed";
    EXPECT_FALSE(DigitalRun.simRunning);
    EXPECT_FALSE(DigitalRun.SimInProgress);
    for (int id : {cmdNew, cmdOpen, cmdExit})
        EXPECT_FALSE(Greyed(id)) << ItemText(id);
    EXPECT_FALSE(Checked(cmdRun));
    EXPECT_EQ(ISTOOLSELECTED(App.hToolBar, cmdRun), 0) << "the Run button is released";

    Stroke('N', true);
    ASSERT_TRUE(Sheet.IsMainWnd) << "Ctrl+N made a new circuit";
    ASSERT_EQ(LoadCircuitFile(Sheet.MainWnd, lcOpen, kCounter.c_str()), "");
    Pump();
    log.ids.clear();
    before = Session.SimCount;
    plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE);
    plat_input_key_stroke(VK_F10, 0, FALSE, FALSE, FALSE);
    Pump();
    EXPECT_EQ(log.ids, (std::vector<int>{cmdRun, cmdRun}));
    EXPECT_GT(Session.SimCount, before) << "F10 ran the counter";
    EXPECT_FALSE(DigitalRun.simRunning) << "and F10 stopped it";

    POINT file = FileMenu();
    plat_input_click(file.x, file.y);
    plat_input_key_stroke('X', 'x', FALSE, FALSE, FALSE); // E&xit
    EXPECT_EQ(EditorMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(App.MainhWnd)) << "File > Exit ended the editor";
}
