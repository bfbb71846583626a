// Message boxes until the dialog half of the layer provides them: the box
// is not shown and the first button of its style is the answer.
#include "windows.h"

int MessageBox(HWND, LPCSTR, LPCSTR, UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO: case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}
