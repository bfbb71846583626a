// Dialogs answered by posted input in the analog dialog tests: scripted
// steps run while a dialog waits, clicks on controls, and fields read and
// written.
#pragma once

#include "../model/fixtures.h"

#include "model/winapi.h"

#include <functional>
#include <string>
#include <vector>

// Runs the steps in order, one each time a dialog waits for input (given the
// waiting dialog); a dialog left waiting after the last step is cancelled.
void Script(std::vector<std::function<void(HWND)>> steps);
// A click of the mouse on a dialog's control.
void Click(HWND dialog, int id);
// Puts text into a dialog's field as if typed.
void Type(HWND dialog, int id, const char *text);
std::string Field(HWND dialog, int id);
bool Checked(HWND dialog, int id);
// Caption and Rows come with the model fixtures.

// The texts of a number field's two refusals: a value that does not fit,
// and text that is no number.
inline constexpr const char *kDoesNotFit =
    "The number does not fit: a value must\rlie between -3.4e38 and 3.4e38.";
inline constexpr const char *kNoNumber =
    "This is no number. A value is a number, an\roptional scale letter (T, G, MEG, K, M, U, N, P, "
    "F, MIL)\rand only letters after it, as 4.7k or 1.0GHz.";
