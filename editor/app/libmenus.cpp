// The library device menus of the frame's menu bar, rebuilt from the library
// list whenever the libraries are loaded.
#include "app/libmenus.h"

#include "app/app.h"
#include "model/records.h"

#include <cstdio>

// Counts and popup handles shared with the frame, which removes the menus on its destruction. A
// rebuild replaces the whole bar if menus were built before, then walks the circular library list
// once, numbering items and opening popups as needed. Running out of popups ends the walk but
// keeps the menus made so far.
LibMenuState LibMenus;

const char *BuildLibraryMenus(ObjLibNode *head)
{
    HWND frame = App.MainhWnd;
    if (!frame || !IsWindow(frame)) return "Can not get main menu";
    HMENU bar = GetMenu(frame);
    if (LibMenus.LastMenuNum || LibMenus.LastItemNum) {
        for (int i = LibMenus.LastMenuNum; i >= 1; i--) {
            DestroyMenu(LibMenus.hPopupMenu[i]);
            LibMenus.hPopupMenu[i] = nullptr;
        }
        SetMenu(frame, nullptr);
        // SetMenu does not free the bar it detaches.
        if (bar) DestroyMenu(bar);
        bar = LoadMenu(App.hInst, "SCHEMTRX");
        if (!bar) bar = CreateMenu();
        SetMenu(frame, bar);
    } else if (!bar) {
        bar = CreateMenu();
        SetMenu(frame, bar);
    }
    LibMenus.LastItemNum = LibMenus.LastMenuNum = 0;
    const char *result = nullptr;
    for (ObjLibNode *lib = head->next; lib != head; lib = lib->next) {
        // Skipped before counting, so the ids stay without gaps.
        if (NameEndsWith(lib->name, '-')) continue;
        char text[kNameLen + 2];
        char prefix = lib->origin == loCircuitMacro  ? '*'
                      : lib->origin == loSymbolMacro ? (char)0xA4
                                                     : ' ';
        text[0] = prefix;
        StrMinusTildeCpy(text + 1, lib->name);
        LibMenus.LastItemNum++;
        // A negative menuId is kept, though the item still uses up a number.
        if (lib->menuId >= 0) lib->menuId = (int16_t)LibMenus.LastItemNum;
        // Item 25 gives 24 % 24 == 0 and opens L2; item 241 would need an eleventh popup, so the
        // count returns to 240.
        if ((LibMenus.LastItemNum - 1) % kItemsPerLibMenu == 0) {
            if (LibMenus.LastMenuNum + 1 > kMaxLibMenus) {
                LibMenus.LastItemNum--;
                result = "Maximum library menus exceeded";
                break;
            }
            HMENU popup = CreatePopupMenu();
            if (!popup) {
                result = "Can not create library menus";
                break;
            }
            LibMenus.hPopupMenu[++LibMenus.LastMenuNum] = popup;
            char title[16];
            std::snprintf(title, sizeof title, "L%d", (int)LibMenus.LastMenuNum);
            AppendMenu(bar, MF_POPUP, (UINT_PTR)popup, title);
        }
        AppendMenu(LibMenus.hPopupMenu[LibMenus.LastMenuNum], MF_STRING,
                   (UINT_PTR)LibMenus.LastItemNum, text);
    }
    // Appending to the bar does not redraw it.
    DrawMenuBar(frame);
    return result;
}
