// The library device menus of the frame's menu bar: one popup "L1".."L10" for
// every 24 devices of the library list, the item ids counting from 1.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjLibNode;

constexpr int kMaxLibMenus = 10;
constexpr int kItemsPerLibMenu = 24;
// The library menus built so far.
struct LibMenuState {
    int32_t LastItemNum = 0;              // library menu items, command ids 1..LastItemNum
    int32_t LastMenuNum = 0;              // library popup menus
    HMENU hPopupMenu[kMaxLibMenus + 1]{}; // indexed 1..10
};
extern LibMenuState LibMenus;

// Rebuilds the library device menus of the frame from the library list and
// numbers the menu ids of its devices; "Can not get main menu" while there is
// no frame window, else null or the text of what stopped the menus.
const char *BuildLibraryMenus(ObjLibNode *head);
