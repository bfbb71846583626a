// Fixtures of the dialog tests: the editor started headless, a scripted user
// answering the modal dialogs as they wait for input, and the small helpers
// that fill and press their controls.
#pragma once

#include "../app/appfix.h"

#include "model/winapi.h"

#include <functional>
#include <string>
#include <vector>

// Each time a dialog waits for input, the next step runs when the waiting
// window's caption is the step's; a window no step is left for is cancelled
// by the window layer. Message boxes are answered with
// plat_answer_message_box, or cancelled.
struct Step {
    std::string caption;
    std::function<void(HWND)> act;
};
class Script {
public:
    Script(std::vector<Step> steps);
    ~Script();
    // The captions of every window that waited, in order.
    std::vector<std::string> seen;
    // The number of steps that ran.
    size_t done = 0;

private:
    std::vector<Step> steps_;
};

// A script of steps all on the dialog of that caption; the next eight
// message boxes are answered with OK.
Script OnDialog(const char *caption, std::vector<std::function<void(HWND)>> steps);
// A step that enters a value into a field and presses OK.
std::function<void(HWND)> Enter(int id, const char *value);

// Presses a control with a real mouse click at its middle.
void Click(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::string &text);
std::string GetText(HWND dialog, int id);
// Selects a list row by a real click on it.
void ClickRow(HWND dialog, int id, int row);
// Types a key into the focused control (a letter or digit, as typed).
void TypeKey(char key);
// The texts of the message boxes shown since the last clear.
std::vector<std::string> BoxTexts();
// A double-click with the arrow tool on a device's position, as a user opens
// its dialog; the loop runs until idle.
void DoubleClickDevice(const ObjListNode *d);

// The editor started, with a fresh circuit window.
class DialogTest : public StartedEditor {
protected:
    void SetUp() override;
    void TearDown() override;
    // Places a library device and selects it (with what the selection adds).
    ObjListNode *PlaceSelected(const char *libName, int x, int y);
    // Sends the frame a menu command as the menu does.
    void Command(int id);
};
