// The library device menus of the frame's menu bar, rebuilt from the library
// list whenever the libraries are loaded.
#include "app/libmenus.h"

#include "app/app.h"
#include "model/records.h"

#include <cstdio>

int32_t LastItemNum;
int32_t LastMenuNum;
HMENU hPopupMenu[kMaxLibMenus + 1];

const char *BuildLibraryMenus(ObjLibNode *head)
{
    HWND frame = MainhWnd;
    if (!frame || !IsWindow(frame)) return "Can not get main menu";
    HMENU bar = GetMenu(frame);
    if (LastMenuNum || LastItemNum) {
        for (int i = LastMenuNum; i >= 1; i--) {
            DestroyMenu(hPopupMenu[i]);
            hPopupMenu[i] = nullptr;
        }
        SetMenu(frame, nullptr);
        if (bar) DestroyMenu(bar);
        bar = LoadMenu(hInst, "SCHEMTRX");
        if (!bar) bar = CreateMenu();
        SetMenu(frame, bar);
    } else if (!bar) {
        bar = CreateMenu();
        SetMenu(frame, bar);
    }
    LastItemNum = LastMenuNum = 0;
    const char *result = nullptr;
    for (ObjLibNode *lib = head->next; lib != head; lib = lib->next) {
        if (NameEndsWith(lib->name, '-')) continue;
        char text[kNameLen + 2];
        char prefix = lib->origin == 3 ? '*' : lib->origin == 2 ? (char)0xA4 : ' ';
        text[0] = prefix;
        StrMinusTildeCpy(text + 1, lib->name);
        LastItemNum++;
        if (lib->menuId >= 0) lib->menuId = (int16_t)LastItemNum;
        if ((LastItemNum - 1) % kItemsPerLibMenu == 0) {
            if (LastMenuNum + 1 > kMaxLibMenus) {
                LastItemNum--;
                result = "Maximum library menus exceeded";
                break;
            }
            HMENU popup = CreatePopupMenu();
            if (!popup) {
                result = "Can not create library menus";
                break;
            }
            hPopupMenu[++LastMenuNum] = popup;
            char title[16];
            std::snprintf(title, sizeof title, "L%d", (int)LastMenuNum);
            AppendMenu(bar, MF_POPUP, (UINT_PTR)popup, title);
        }
        AppendMenu(hPopupMenu[LastMenuNum], MF_STRING, (UINT_PTR)LastItemNum, text);
    }
    DrawMenuBar(frame);
    return result;
}
