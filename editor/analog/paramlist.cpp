// The parameter list of the model editor and the options dialog: rows made
// from a table of known parameters with their defaults, parameters of a
// card written into their rows, values entered row by row, and the card's
// text built back from the rows.
#include "analog/paramlist.h"

#include "analog/analysis.h"
#include "dialog/dlgskel.h"
#include "model/engnum.h"
#include "model/message.h"
#include "model/resids.h"

#include "cpdefs.h"

#include <cstring>
#include <strings.h>

namespace {

// Limit on the collected flag names, counting the blank after each. FlagInString leaves out a name
// that would pass it, and isFlagWord then does not recognise that word on a card.
constexpr size_t kFlagWordsSize = 255;
// Ends a row that still holds its default. RowWithValue cuts it off, so a row without it counts as
// set.
constexpr const char *kMarker = "\t*";

struct StringBlock {
    char prefix;
    int first, last;
};

// In each block, first is the id before the first parameter row, because TableRows starts at first
// + 1. The 'X' block has first equal to last and so gives no rows.
const StringBlock kBlocks[] = {
    {'D', strDiodeModel, strDiodeLast},     {'Q', strBjtModel, strBjtLast},
    {'J', strJfetModel, strJfetLast},       {'M', strMosModel, strMosLast},
    {'Z', strMesfetModel, strMesfetLast},   {'S', strVSwitchModel, strVSwitchLast},
    {'W', strISwitchModel, strISwitchLast}, {'O', strLtraModel, strLtraLast},
    {'U', strUrcModel, strUrcLast},         {'X', strSubcircuit, strSubcircuit},
};

bool sameText(const std::string &a, const std::string &b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The words of a card's line; "NAME = value" written with blanks is one word.
std::vector<std::string> cardWords(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    // The added blank flushes the last word. Brackets separate like blanks, so "D(IS=1" gives "D"
    // and "IS=1".
    for (char c : line + " ") {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '(' || c == ')') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    std::vector<std::string> joined;
    for (const std::string &w : words) {
        // "RS = 2" arrives as "RS", "=", "2": the "=" joins "RS", then the "2" joins because the
        // word now ends in "=". Words are never empty here, so back() and w[0] are valid.
        bool glue = !joined.empty() && (joined.back().back() == '=' || w[0] == '=');
        if (glue)
            joined.back() += w;
        else
            joined.push_back(w);
    }
    return joined;
}

// The first row still at its default whose key is name; -1 when none.
int untouchedRow(const std::vector<std::string> &rows, const std::string &name, bool flag)
{
    for (size_t i = 0; i < rows.size(); i++)
        if (RowHasMarker(rows[i]) && IsFlagRow(rows[i]) == flag && sameText(RowKey(rows[i]), name))
            return (int)i;
    return -1;
}

// Unlike untouchedRow this ignores the marker, which lets ReadParameters tell a repeated parameter
// from an unknown one.
bool knownKey(const std::vector<std::string> &rows, const std::string &name, bool flag)
{
    for (const std::string &row : rows)
        if (IsFlagRow(row) == flag && sameText(RowKey(row), name)) return true;
    return false;
}

// Looks the word up in FlagWords, which holds the flags of the last table given to TableRows. That
// table must be loaded before a card is read against it.
bool isFlagWord(const std::string &word)
{
    size_t start = 0;
    while (start < AnalogDialogs.FlagWords.size()) {
        size_t end = AnalogDialogs.FlagWords.find(' ', start);
        if (end == std::string::npos) end = AnalogDialogs.FlagWords.size();
        if (sameText(AnalogDialogs.FlagWords.substr(start, end - start), word)) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

// The prefix must be the upper-case letter. Any other leaves 0 and 0, for which TableRows returns
// no rows.
void GetZirovStringNums(char prefix, int *first, int *last)
{
    *first = *last = 0;
    for (const StringBlock &b : kBlocks)
        if (b.prefix == prefix) {
            *first = b.first;
            *last = b.last;
        }
}

/* ---------------------------------------------------------------------------
 * Rows
 * ------------------------------------------------------------------------- */

size_t FindTabNum(const std::string &text, int n)
{
    // Gives the position just after the nth tab, or the text's size when there are fewer tabs, so
    // that a substr from it is empty instead of throwing.
    size_t at = 0;
    for (int i = 0; i < n; i++) {
        size_t tab = text.find('\t', at);
        if (tab == std::string::npos) return text.size();
        at = tab + 1;
    }
    return at;
}

bool IsFlagRow(const std::string &row)
{
    return row.size() >= 5 && strncasecmp(row.c_str(), "flag\t", 5) == 0;
}

bool RowHasMarker(const std::string &row)
{
    return row.size() >= 2 && row.compare(row.size() - 2, 2, kMarker) == 0;
}

// A flag row's key follows "flag" and its tab, up to a blank or tab. Another row's key is the text
// before the colon, or the whole row when it has none.
std::string RowKey(const std::string &row)
{
    if (IsFlagRow(row)) {
        size_t end = row.find_first_of(" \t", 5);
        return row.substr(5, end == std::string::npos ? std::string::npos : end - 5);
    }
    return row.substr(0, row.find(':'));
}

// The value lies between the second tab and the next one. The marker begins with a tab, so it is
// never part of the value.
std::string RowValue(const std::string &row)
{
    size_t start = FindTabNum(row, 2);
    size_t end = row.find('\t', start);
    return row.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Drops everything from the old value on, the marker included. A caller restoring a default must
// append the marker again.
std::string RowWithValue(const std::string &row, const std::string &value)
{
    return row.substr(0, FindTabNum(row, 2)) + value;
}

// A numeric default goes through the same conversion as a value read or entered, so both appear in
// one notation. A flag's default word stays as the table has it.
std::string ListRowOf(const std::string &tableRow)
{
    if (IsFlagRow(tableRow)) return tableRow + kMarker;
    return RowWithValue(tableRow, WholeEngText(ParameterNumber(RowValue(tableRow)), 1)) + kMarker;
}

int FlagInString(const std::string &row, std::string &flags, size_t size)
{
    if (row.size() <= 5 || !IsFlagRow(row)) return 0;
    std::string name = RowKey(row) + " ";
    // A name goes in whole or not at all: with 250 characters held, a five-letter name and its
    // blank would make 256, so it is left out.
    if (flags.size() + name.size() > size) return 0;
    flags += name;
    return 1;
}

std::vector<std::string> TableRows(int first, int last)
{
    AnalogDialogs.FlagWords.clear();
    std::vector<std::string> rows;
    // Row i comes from string first + 1 + i. enterValue uses the same sum to find a row's default,
    // so the list must keep this order.
    for (int id = first + 1; id <= last; id++) {
        std::string table = LoadText(id);
        FlagInString(table, AnalogDialogs.FlagWords, kFlagWordsSize);
        rows.push_back(ListRowOf(table));
    }
    return rows;
}

double CardNumber(const std::string &text)
{
    // The parser moves the pointer it is given through writable text, so it works on a copy. Text
    // it finds no number in gives 0, which callers cannot tell from a real 0.
    std::string copy = text;
    char *at = copy.data();
    const double *value = ft_numparse(&at, false);
    return value ? *value : 0.0;
}

// Narrowing to float lets EnterRowValue compare a row's number with an entered float at the same
// precision.
float ParameterNumber(const std::string &text)
{
    return (float)CardNumber(text);
}

void ReadParameters(std::vector<std::string> &rows, const std::string &line, bool cardStart,
                    CardWords *words)
{
    // Keeps taken[i] matched to rows[i]. An entry left empty means that the card did not set that
    // row.
    if (words) words->taken.resize(rows.size());
    std::vector<std::string> items = cardWords(line);
    for (size_t i = 0; i < items.size(); i++) {
        const std::string &w = items[i];
        size_t eq = w.find('=');
        if (eq == std::string::npos && ((cardStart && i < 3) || w == "+"))
            continue; // the card's keyword, name and type, or a continuation mark
        bool flag = eq == std::string::npos;
        std::string name = flag ? w : w.substr(0, eq);
        // A word without "=" can set a row only if it is a known flag. Once a row is set its
        // marker is gone, so a repeated parameter cannot overwrite it: the first value stands.
        int row = flag && !isFlagWord(w) ? -1 : untouchedRow(rows, name, flag);
        if (row >= 0) {
            rows[row] = RowWithValue(
                rows[row], flag ? "YES" : WholeEngText(ParameterNumber(w.substr(eq + 1)), 1));
            // Keeps the word as the card wrote it, since the row holds only the reformatted
            // number. The options dialog reads it again for rows shown in another unit.
            if (words) words->taken[row] = w;
        } else if (words && !knownKey(rows, name, flag)) {
            words->unknown.push_back(w);
        }
    }
    if (words) words->rowsRead = rows;
}

// A leading "*" restores the table's default and its marker. On any refusal the row is left
// untouched, and erChanged is returned only when its text really differs.
EnterResult EnterRowValue(std::string &row, const std::string &entered, const std::string &tableRow)
{
    std::string before = row;
    if (!entered.empty() && entered[0] == '*') {
        row = ListRowOf(tableRow);
    } else if (!IsFlagRow(row)) {
        // Text that is no number, or a number past the range of a value, is
        // refused and the row keeps its value; an empty field changes nothing.
        float value;
        switch (ReadEngNumber(entered.c_str(), &value)) {
        case engEmpty: return erSame;
        case engNoNumber: return erNoNumber;
        case engDoesNotFit: return erDoesNotFit;
        case engValue: break;
        }
        // Compares numbers, not notation: "50u" typed over "50.00u" is no change, and a default
        // row keeps its marker.
        if (value == ParameterNumber(RowValue(row))) return erSame;
        row = RowWithValue(row, WholeEngText(value, 1));
    } else {
        // A row at its default compares with its marker, so its own default
        // word typed in counts as a change.
        if (sameText(entered, row.substr(FindTabNum(row, 2)))) return erSame;
        if (!sameText(entered, "YES") && !sameText(entered, "NO")) return erFlagWordOnly;
        row = RowWithValue(row, sameText(entered, "YES") ? "YES" : "NO");
    }
    return row == before ? erSame : erChanged;
}

void CardLines::add(const std::string &item)
{
    // The length is tested before adding, so a line may run past 65: at 60, a ten-character item
    // and its blank make 71, and the next item starts the continuation. Each item leaves a
    // trailing blank, which OptionsText turns into the final line feed.
    if (lineLength > 65) {
        text += continuation;
        lineLength = 0;
    }
    text += item + " ";
    lineLength += item.size() + 1;
}

/* ---------------------------------------------------------------------------
 * The list control
 * ------------------------------------------------------------------------- */

namespace {

// A list box has no message to change a row's text, so the row is deleted and inserted again at
// the same index. LB_INSERTSTRING does not sort, which keeps rows in step with their string ids.
void replaceRow(HWND list, int index, const std::string &row)
{
    SendMessage(list, LB_DELETESTRING, (WPARAM)index, 0);
    SendMessage(list, LB_INSERTSTRING, (WPARAM)index, (LPARAM)row.c_str());
}

void enterValue(HWND dialog, int first)
{
    HWND list = GetDlgItem(dialog, kParamList);
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return;
    std::vector<std::string> rows = ListRows(dialog);
    if ((size_t)index >= rows.size()) return;
    std::string row = rows[(size_t)index];
    std::string entered = FieldText(dialog, kParamValue);
    EliminatePadding(entered.data());
    // EliminatePadding edits the characters in place, so the string's size must be brought back to
    // its new terminator.
    entered.resize(std::strlen(entered.c_str()));
    switch (EnterRowValue(row, entered, LoadText(first + (int)index + 1))) {
    case erFlagWordOnly: DisplayErrorMessage(dialog, nullptr, msgFlagYesNo, kParamValue); return;
    case erNoNumber: DisplayErrorMessage(dialog, nullptr, msgNotANumber, kParamValue); return;
    case erDoesNotFit:
        DisplayErrorMessage(dialog, nullptr, msgNumberDoesNotFit, kParamValue);
        return;
    case erChanged:
        // Set only for a real change; a refused or equal value touches neither the list nor this
        // mark.
        AnalogDialogs.ModelEdited = 1;
        replaceRow(list, (int)index, row);
        return;
    case erSame: return;
    }
}

} // namespace

void SetupListBox(HWND dialog, int first, int last)
{
    HWND list = GetDlgItem(dialog, kParamList);
    static const int kTabStops[] = {35, 195, 230};
    SendMessage(list, LB_SETTABSTOPS, 3, (LPARAM)kTabStops);
    // Clears the rows of an earlier setup. TableRows then also refills FlagWords, so this must run
    // before UpdateListBox.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const std::string &row : TableRows(first, last))
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)row.c_str());
}

std::vector<std::string> ListRows(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kParamList);
    std::vector<std::string> rows;
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT length = SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0);
        // LB_GETTEXTLEN leaves out the terminating null, hence the extra byte. An error result of
        // -1 counts as length 0.
        std::vector<char> text((size_t)(length > 0 ? length : 0) + 1, 0);
        SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text.data());
        rows.push_back(text.data());
    }
    return rows;
}

// The list control itself holds the state: its rows are read out, the text is applied to them, and
// only the rows that changed are written back.
void UpdateListBox(HWND dialog, const std::string &text, bool cardStart, CardWords *words)
{
    std::vector<std::string> rows = ListRows(dialog);
    std::vector<std::string> before = rows;
    ReadParameters(rows, text, cardStart, words);
    HWND list = GetDlgItem(dialog, kParamList);
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i] != before[i]) replaceRow(list, (int)i, rows[i]);
}

// Returns 1 when the command is dealt with here and 0 to leave it to the caller. Picking a row
// copies its value to the entry field, and the Enter button writes it back through enterValue.
int ListBoxCommand(HWND dialog, int id, HWND, int code, int first, int)
{
    if (id == kParamList) {
        // Focus reaching the list must not be passed straight on to the value field, as the code
        // below would do.
        if (code == LBN_SETFOCUS) return 0;
        HWND list = GetDlgItem(dialog, kParamList);
        LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (index == LB_ERR) return 1;
        std::vector<std::string> rows = ListRows(dialog);
        if ((size_t)index < rows.size()) {
            SetDlgItemText(dialog, kParamValue, RowValue(rows[(size_t)index]).c_str());
            SendDlgItemMessage(dialog, kParamValue, EM_SETSEL, 0, MAKELPARAM(0, -1));
            SetFocus(GetDlgItem(dialog, kParamValue));
        }
        return 1;
    }
    if (id == kParamEnter) {
        HWND focus = GetFocus();
        // With the focus on any other control the command is still taken as handled, but no value
        // is entered.
        if (focus == GetDlgItem(dialog, kParamValue) || focus == GetDlgItem(dialog, kParamEnter))
            enterValue(dialog, first);
        return 1;
    }
    return 0;
}
