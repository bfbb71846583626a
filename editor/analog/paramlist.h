// The parameter list of the model editor and the options dialog: rows made
// from a table of known parameters with their defaults, parameters of a
// card written into their rows, values entered row by row, and the card's
// text built back from the rows.
#pragma once

#include "analog/analysis.h"
#include "model/winapi.h"

#include <string>
#include <vector>

// Controls the list works with.
enum : int { kParamList = 10404, kParamValue = 10405, kParamEnter = 10409 };

// The string block of a model kind (its netlist prefix letter): the first
// id holds the caption, first + 1 to last the rows; 0 and 0 for no kind.
void GetZirovStringNums(char prefix, int *first, int *last);

/* ---------------------------------------------------------------------------
 * Rows
 *
 * A value row reads "KEY:\tdescription\tvalue", a flag row "flag\tNAME
 * description\tYES" or "...\tNO"; a row still at its table default ends
 * with the marker "\t*".
 * ------------------------------------------------------------------------- */

// The position just after the n-th tab, or the end of the text.
size_t FindTabNum(const std::string &text, int n);
bool IsFlagRow(const std::string &row);
bool RowHasMarker(const std::string &row);
// A value row's key (before its colon) or a flag row's name.
std::string RowKey(const std::string &row);
// The value: the text after the second tab up to the next tab.
std::string RowValue(const std::string &row);
// The row with another value and without the marker.
std::string RowWithValue(const std::string &row, const std::string &value);
// The row shown for a table row: the default in engineering notation for a
// value row, and the marker. A row's value is written with every digit it
// holds (WholeEngText), so what a row shows is what its card gets.
std::string ListRowOf(const std::string &tableRow);
// For a flag row: appends its name and a blank to flags when that fits in
// size characters and answers 1; otherwise 0 and flags unchanged.
int FlagInString(const std::string &row, std::string &flags, size_t size);

// The rows of a table (ids first + 1 to last) as the list shows them; also
// rebuilds FlagWords.
std::vector<std::string> TableRows(int first, int last);
// A number of a card or of a table default, with the netlist's scale
// factors (f, p, n, u, m, k, meg, g, t, mil); 0 for text that is no number.
float ParameterNumber(const std::string &text);
// The same number before its rounding to a single.
double CardNumber(const std::string &text);

// Writes the parameters of one line of a card into the rows that still
// carry the marker; a parameter goes to the row of exactly its key (any
// case). With cardStart the line is the card's first (its keyword, name and
// type are no parameters). With words, what was taken and what is unknown
// is kept there.
void ReadParameters(std::vector<std::string> &rows, const std::string &line, bool cardStart,
                    CardWords *words);

// What an entered value did to a row: nothing, a change, a flag row given
// another word than YES or NO, a value row given text that is no number or
// a number that does not fit a value (the row keeps its value).
enum EnterResult { erSame, erChanged, erFlagWordOnly, erNoNumber, erDoesNotFit };
// Enters a value into a row ("*" restores the table default, tableRow).
EnterResult EnterRowValue(std::string &row, const std::string &entered,
                          const std::string &tableRow);

// A card's items joined by blanks; a line that already holds more than 65
// characters is continued after the continuation text.
struct CardLines {
    std::string text;
    size_t lineLength;
    const char *continuation;
    void add(const std::string &item);
};

/* ---------------------------------------------------------------------------
 * The list control
 * ------------------------------------------------------------------------- */

// Fills the list with the rows of a table.
void SetupListBox(HWND dialog, int first, int last);
// Writes the parameters of a line into the list's rows (see ReadParameters).
void UpdateListBox(HWND dialog, const std::string &text, bool cardStart,
                   CardWords *words = nullptr);
// The list's rows.
std::vector<std::string> ListRows(HWND dialog);
// A click on the list copies its value into the value field; "Enter" puts
// the field into the selected row. 1 when the command was the list's.
int ListBoxCommand(HWND dialog, int id, HWND control, int code, int first, int last);
