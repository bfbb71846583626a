// Options, analyses and value window dialogs: the .OPTIONS text and the
// analyses of the circuit's analysis record, and what the readouts of
// results show.
#pragma once

#include "model/shared.h"
#include "model/winapi.h"

#include <cstdint>
#include <string>
#include <vector>

int BLD_AnalogOptionsDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);
int BLD_AnalogAnalysesDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);
int BLD_ValueWindowDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);

/* ---------------------------------------------------------------------------
 * The rules of the dialogs, apart from their windows
 * ------------------------------------------------------------------------- */

// The words of the options' check boxes, in the order they are written:
// BADMOS3, KEEPOPINFO, TRYTOCOMPACT, METHOD=GEAR.
constexpr int kOptionFlags = 4;
// Which of the four words a stored options text holds (any case).
void OptionFlagsOf(const char *text, bool *on);
// The options text from the flags that are on and the list's rows (written
// when they differ from their defaults, with their sign); "" when it says
// nothing. Lines begin with ".OPTIONS " and end with a line feed.
std::string OptionsText(const bool *on, const std::vector<std::string> &rows);
// The word a row of the options list writes on the card: its key, "=" and
// its value in the card's unit (DEFL and DEFW in metres), "DEFW=50.00u".
std::string OptionCardWord(const std::string &row);
// Stores a new options text in the analysis record (an empty one: none),
// counting a change when it differs from the old; false when no memory.
bool StoreOptionsText(const std::string &text);

// A problem of the analyses' fields: the field to show it on and the
// message that names the field and its rule; field 0 for none.
struct AnalysisProblem {
    int field;
    int message;
};
// Checks the analyses a working record enables, in the dialog's order; the
// source names count as names when they are not empty and begin with a
// letter.
AnalysisProblem CheckAnalyses(const AnalysisSettings &a, bool primaryName, bool secondaryName);
