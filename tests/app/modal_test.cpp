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

int CountType(int type)
{
    int n = 0;
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
        n += o->type == type;
    return n;
}

} // namespace

// A Macro Input placed with the mouse opens its naming dialog; clicking the
// frame's File menu and typing C (Close) meanwhile does nothing, and OK names
// the input. Before the mend the menu closed the circuit under the dialog,
// and OK wrote into the freed device.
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
