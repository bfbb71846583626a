// Stand-in for the parts list until it is built.
#include "app/stubs.h"

void SavePartsList(HWND) {}
