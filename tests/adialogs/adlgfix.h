// Fixtures of the analog dialog tests: the sheet's scratch folder with the
// dialogs' resources loaded, and devices placed and selected.
#pragma once

#include "../analog/analogfix.h"
#include "dlginput.h"

class DialogTest : public AnalogTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A device placed and selected alone.
ObjListNode *PutSelected(const char *lib, int x, int y, const char *desig, const char *label);
