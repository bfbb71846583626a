// The library device menus of the frame's menu bar: one popup "L1".."L10" for
// every 24 devices of the library list, the item ids counting from 1.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjLibNode;

constexpr int kMaxLibMenus = 10;
constexpr int kItemsPerLibMenu = 24;
extern int32_t LastItemNum;                // library menu items, command ids 1..LastItemNum
extern int32_t LastMenuNum;                // library popup menus
extern HMENU hPopupMenu[kMaxLibMenus + 1]; // indexed 1..10

// Rebuilds the library device menus of the frame from the library list and
// numbers the menu ids of its devices; "Can not get main menu" while there is
// no frame window, else null or the text of what stopped the menus.
const char *BuildLibraryMenus(ObjLibNode *head);
