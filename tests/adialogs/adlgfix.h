// Fixtures of the analog dialog tests: the dialogs' resources loaded, the
// dialogs answered by scripted steps of posted input, and their fields read
// and written.
#pragma once

#include "../analog/analogfix.h"

#include <functional>
#include <string>
#include <vector>

class DialogTest : public AnalogTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs the steps in order, one each time a dialog waits for input (given the
// waiting dialog); a dialog left waiting after the last step is cancelled.
void Script(std::vector<std::function<void(HWND)>> steps);
// A click of the mouse on a dialog's control.
void Click(HWND dialog, int id);
// Puts text into a dialog's field as if typed.
void Type(HWND dialog, int id, const char *text);
std::string Field(HWND dialog, int id);
bool Checked(HWND dialog, int id);
// The caption of a dialog.
std::string Caption(HWND dialog);
// The rows of a list control.
std::vector<std::string> Rows(HWND dialog, int id);
// A device placed and selected alone.
ObjListNode *PutSelected(const char *lib, int x, int y, const char *desig, const char *label);
