// The editor while it waits for an answer: a dialog disables the frame, so
// that its menus cannot change the circuit the dialog works on; and a
// termination signal ends the editor without a question no one would answer.
#include "appfix.h"

#include "app/app.h"
#include "app/libmenus.h"
#include "model/message.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/sheet.h"

#include <csignal>
#include <vector>

namespace {

constexpr int kInOutName = 10165;

// The command id of a device in the library menus, by the name shown after
// the item's origin mark.
UINT LibraryItem(const char *name)
{
    for (int m = 1; m <= LibMenus.LastMenuNum; m++)
        for (int i = 0; i < GetMenuItemCount(LibMenus.hPopupMenu[m]); i++) {
            char text[64] = {};
            GetMenuString(LibMenus.hPopupMenu[m], (UINT)i, text, sizeof text, MF_BYPOSITION);
            if (std::string(text + 1) == name)
                return GetMenuItemID(LibMenus.hPopupMenu[m], (UINT)i);
        }
    ADD_FAILURE() << "no library item " << name;
    return 0;
}

// The frame watched: a termination signal raised as the first of its menus
// drops down (with input still queued behind the click that opened it), and
// the commands that reach it.
struct MenuSignal {
    static inline WNDPROC frameProc = nullptr;
    static inline int popups = 0;
    static inline std::vector<int> commands;
    static LRESULT proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_INITMENUPOPUP && popups++ == 0) raise(SIGTERM);
        if (m == WM_COMMAND) commands.push_back((int)LOWORD(wp));
        return CallWindowProc(frameProc, w, m, wp, lp);
    }
    MenuSignal()
    {
        popups = 0;
        commands.clear();
        frameProc = (WNDPROC)SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)proc);
    }
    ~MenuSignal()
    {
        if (IsWindow(App.MainhWnd)) SetWindowLong(App.MainhWnd, GWL_WNDPROC, (LONG_PTR)frameProc);
    }
};

int CountType(int type)
{
    int n = 0;
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
        n += o->type == type;
    return n;
}

} // namespace

// A Macro Input placed with the mouse opens its naming dialog; clicking the
// frame's File menu and typing C (Close) meanwhile does nothing (the circuit
// under the dialog stays open), and OK names the input.
TEST_F(StartedEditor, TheFrameWaitsWhileANamingDialogIsOpen)
{
    UINT item = LibraryItem("Macro Input");
    ASSERT_NE(item, 0u);
    plat_answer_message_box("Save changes", IDNO);
    int waits = 0;
    bool frameDisabled = false;
    plat_set_modal_hook([&](HWND waiting) {
        if (Caption(waiting) != "Edit Input/Output Name") return;
        if (waits++ == 0) {
            frameDisabled = !IsWindowEnabled(App.MainhWnd);
            POINT file = FileMenu();
            plat_input_click(file.x, file.y);
            plat_input_key_stroke('C', 'c', FALSE, FALSE, FALSE);
            return;
        }
        SetDlgItemText(waiting, kInOutName, "IN1");
        PostMessage(waiting, WM_COMMAND, IDOK, 0);
    });
    // The device chosen from its menu follows the mouse until the click.
    PostMessage(App.MainhWnd, WM_COMMAND, item, 0);
    POINT at{200, 150};
    ClientToScreen(Sheet.MainWnd, &at);
    plat_input_click(at.x, at.y);
    Pump();
    plat_set_modal_hook(nullptr);
    EXPECT_TRUE(frameDisabled);
    EXPECT_EQ(waits, 2) << "one dialog, answered once";
    ASSERT_EQ(CountType(dtMacroIn), 1) << "the circuit was not closed";
    ObjListNode *in = Circuit.ObjListHead->next;
    while (in->type != dtMacroIn)
        in = in->next;
    EXPECT_EQ(in->pins[10], 'I');
    EXPECT_EQ(in->pins[12], '1');
    EXPECT_TRUE(IsWindowEnabled(App.MainhWnd)) << "enabled again once answered";
}

// SIGTERM with unsaved changes: the editor ends at once, without asking,
// also while a question waits; the exit code says why it ended.
TEST_F(StartedEditor, ATerminatedEditorEndsWithoutAsking)
{
    ExpectTerminationEndsTheEditor();
}

TEST_F(StartedEditor, ATerminationEndsTheQuestionThatWaits)
{
    PlaceDevice("AND", 100, 100);
    plat_clear_message_boxes();
    int asked = 0;
    plat_set_modal_hook([&](HWND) {
        // The save question waits; no one answers it.
        if (asked++ == 0) raise(SIGTERM);
    });
    PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
    plat_set_modal_hook(nullptr);
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_NE(plat_message_boxes()[0].text.find("Save changes"), std::string::npos);
    EXPECT_EQ(asked, 1) << "nothing else was asked";
}

// A termination signal while a menu is pulled down ends the menu at once,
// then the editor, with the signal's exit code: the keys typed after the
// click stay untaken, so Open is not chosen.
TEST_F(StartedEditor, ATerminationEndsAPulledDownMenu)
{
    PlaceDevice("AND", 100, 100);
    plat_clear_message_boxes();
    MenuSignal watch;
    POINT file = FileMenu();
    plat_input_click(file.x, file.y);
    plat_input_key_stroke('O', 'o', FALSE, FALSE, FALSE);
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
    EXPECT_EQ(MenuSignal::popups, 1) << "the File menu dropped down once";
    EXPECT_TRUE(MenuSignal::commands.empty()) << "nothing was chosen from it";
    EXPECT_TRUE(plat_message_boxes().empty()) << "nothing was asked";
}

// SIGINT while a dialog waits: the dialog ends as cancelled and the editor
// ends with the signal's exit code, asking nothing more.
TEST_F(StartedEditor, AnInterruptEndsTheDialogThatWaits)
{
    struct sigaction caught;
    ASSERT_EQ(sigaction(SIGINT, nullptr, &caught), 0);
    if (caught.sa_handler == SIG_IGN) GTEST_SKIP() << "started with SIGINT ignored";
    plat_clear_message_boxes();
    std::vector<std::string> waited;
    plat_set_modal_hook([&](HWND dialog) {
        waited.push_back(Caption(dialog));
        if (waited.size() == 1) raise(SIGINT);
    });
    PostMessage(App.MainhWnd, WM_COMMAND, cmdOpen, 0);
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGINT);
    plat_set_modal_hook(nullptr);
    ASSERT_EQ(waited.size(), 1u) << "one dialog, left unanswered";
    EXPECT_EQ(waited[0], "Open Circuit File");
    EXPECT_TRUE(plat_message_boxes().empty());
}
