// Tests of the library device menus of the started editor's frame: loading
// the libraries rebuilds them, 24 items to a menu and at most ten menus.
#include "appfix.h"

#include "app/app.h"
#include "app/libmenus.h"
#include "model/fileio.h"
#include "model/library.h"
#include "model/macrolib.h"

#include <string>

namespace {

std::string menuText(HMENU menu, int pos)
{
    char text[64] = "";
    GetMenuString(menu, (UINT)pos, text, sizeof text, MF_BYPOSITION);
    return text;
}

std::string itemText(HMENU menu, int id)
{
    char text[64] = "";
    GetMenuString(menu, (UINT)id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

// The records the library menus list: all but those kept out of them.
int menuCount()
{
    int n = 0;
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (l->origin != loHidden) n++;
    return n;
}

TEST_F(EditorTest, LoadLibBuildsTheMenusOfTheFrame)
{
    // Before start-up there is no frame: the menus are refused with the text
    // loading the libraries shows.
    EXPECT_STREQ(BuildLibraryMenus(Circuit.ObjLibListHead), "Can not get main menu");
    EXPECT_EQ(LibMenus.LastMenuNum, 0);
    ASSERT_TRUE(Start());
    Pump();
    // A macro with a circuit in USER.LIB, read again below.
    ObjListNode *sym = DefineMacro("AMP");
    ObjListNode *part = Place("Resistor~", 0, 0);
    AddWire(sym, 2, part, 1, {{20, 0}, {-20, 0}});
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
    for (int round = 0; round < 2; round++) {
        EXPECT_EQ(LoadLib(llAll, &Files.DeviceLibReply, &Files.UserLibReply, Circuit.ObjLibListHead)
                      .error,
                  "");
        // Every library device and the macro; 24 items to a menu.
        EXPECT_EQ(LibMenus.LastItemNum, menuCount());
        EXPECT_EQ(LibMenus.LastMenuNum, (LibMenus.LastItemNum + 23) / 24);
        // The frame's own five popups come back ahead of the library menus.
        HMENU bar = GetMenu(App.MainhWnd);
        ASSERT_EQ(GetMenuItemCount(bar), 5 + LibMenus.LastMenuNum);
        EXPECT_EQ(menuText(bar, 0), "&File");
        EXPECT_EQ(menuText(bar, 4), "&View");
        EXPECT_EQ(menuText(bar, 6), "L2");
        // The last item is the macro with a circuit, marked '*'.
        EXPECT_EQ(itemText(LibMenus.hPopupMenu[LibMenus.LastMenuNum], LibMenus.LastItemNum),
                  "*AMP");
        int resistor = Lib("Resistor~")->menuId;
        EXPECT_EQ(itemText(LibMenus.hPopupMenu[(resistor - 1) / 24 + 1], resistor), " Resistor");
    }
    EXPECT_GE(Lib("Resistor~")->menuId, 1);
}

TEST_F(StartedEditor, MenusSplitEvery24ItemsUpToTen)
{
    DisposeOfObjLibList(Circuit.ObjLibListHead);
    for (int i = 0; i < 25; i++)
        AddLibRecord((std::string("D").append(std::to_string(i)) + (i == 0 ? "~" : "")).c_str(),
                     dtSymbol);
    AddLibRecord("HIDDEN-", dtSymbol);
    EXPECT_EQ(BuildLibraryMenus(Circuit.ObjLibListHead), nullptr);
    HMENU bar = GetMenu(App.MainhWnd);
    EXPECT_EQ(LibMenus.LastItemNum, 25);
    EXPECT_EQ(LibMenus.LastMenuNum, 2);
    EXPECT_EQ(GetMenuItemCount(bar), 5 + 2);
    EXPECT_EQ(GetMenuItemCount(LibMenus.hPopupMenu[1]), 24);
    EXPECT_EQ(GetMenuItemCount(LibMenus.hPopupMenu[2]), 1);
    EXPECT_EQ(itemText(LibMenus.hPopupMenu[1], 1), " D0");
    for (int i = 25; i < 241; i++)
        AddLibRecord((std::string("E").append(std::to_string(i))).c_str(), dtSymbol);
    EXPECT_STREQ(BuildLibraryMenus(Circuit.ObjLibListHead), "Maximum library menus exceeded");
    EXPECT_EQ(LibMenus.LastMenuNum, 10);
    EXPECT_EQ(LibMenus.LastItemNum, 240);
    bar = GetMenu(App.MainhWnd);
    EXPECT_EQ(GetMenuItemCount(bar), 5 + 10);
    EXPECT_EQ(menuText(bar, 14), "L10");
    // The shipped menus again.
    EXPECT_EQ(
        LoadLib(llAll, &Files.DeviceLibReply, &Files.UserLibReply, Circuit.ObjLibListHead).error,
        "");
    EXPECT_EQ(GetMenuItemCount(GetMenu(App.MainhWnd)), 5 + LibMenus.LastMenuNum);
}

} // namespace
