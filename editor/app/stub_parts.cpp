// Stand-ins for the device designations and the parts list until they are
// built.
#include "app/stubs.h"

void SetAutoDesignation(int) {}
void SavePartsList(HWND) {}
