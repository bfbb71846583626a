// Stand-ins for the dialog and control half of the window layer: its
// start-up and shut-down hooks, and message boxes that are not shown (the
// first button of the style answers). That half replaces this file.
#include "plat_internal.h"

void plat_ext_init() {}
void plat_ext_shutdown() {}

int MessageBox(HWND, LPCSTR, LPCSTR, UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO: case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}
