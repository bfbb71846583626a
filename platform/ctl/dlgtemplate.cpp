// Dialog templates: reads a dialog block of our resource format.
//
//   dialog NAME x y cx cy "Caption" [style words]
//     font 8 "MS Sans Serif"
//     ltext "Delay:" -1 10 10 40 8
//     edittext 101 55 8 60 12 ES_AUTOHSCROLL
//     defpushbutton "OK" 1 20 60 40 14
//     control "Text" 102 button BS_AUTO3STATE 10 30 80 10 [more style words]
//   end
//
// Control keywords give the class and default styles; style words after the
// position are added (NOT removes one). Positions are in dialog units.
#include "plat_dialogs.h"
#include "win_dlg.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the text form of a dialog into a DlgTemplate. dlgt_FromText cuts a plain text into a
// header and lines and passes them to dlgt_Parse, which also takes blocks from the resource reader
// directly. Each line is split by dlgt_Words, its first word picks a row of kControls or one of
// the special words, and the words after the position go through dlgt_Styles, which looks them up
// in kStyles. The first error stops the parse with a message, and the caller's template is written
// on success alone.
struct StyleName {
    const char *name;
    DWORD value;
};

// Looked up from top to bottom with an exact match, so the case of the letters counts here, unlike
// in the control keywords.
const StyleName kStyles[] = {
    {"WS_POPUP", WS_POPUP},
    {"WS_CHILD", WS_CHILD},
    {"WS_VISIBLE", WS_VISIBLE},
    {"WS_DISABLED", WS_DISABLED},
    {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER},
    {"WS_DLGFRAME", WS_DLGFRAME},
    {"WS_VSCROLL", WS_VSCROLL},
    {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU},
    {"WS_THICKFRAME", WS_THICKFRAME},
    {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
    {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
    {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
    {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
    {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_SYSMODAL", DS_SYSMODAL},
    {"DS_ABSALIGN", DS_ABSALIGN},
    {"DS_SETFONT", DS_SETFONT},
    {"DS_LOCALEDIT", DS_LOCALEDIT},
    {"DS_NOIDLEMSG", DS_NOIDLEMSG},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
    {"BS_RADIOBUTTON", BS_RADIOBUTTON},
    {"BS_3STATE", BS_3STATE},
    {"BS_AUTO3STATE", BS_AUTO3STATE},
    {"BS_GROUPBOX", BS_GROUPBOX},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
    {"BS_OWNERDRAW", BS_OWNERDRAW},
    {"BS_LEFTTEXT", BS_LEFTTEXT},
    {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},
    {"SS_ICON", SS_ICON},
    {"SS_BLACKRECT", SS_BLACKRECT},
    {"SS_GRAYRECT", SS_GRAYRECT},
    {"SS_WHITERECT", SS_WHITERECT},
    {"SS_BLACKFRAME", SS_BLACKFRAME},
    {"SS_GRAYFRAME", SS_GRAYFRAME},
    {"SS_WHITEFRAME", SS_WHITEFRAME},
    {"SS_SIMPLE", SS_SIMPLE},
    {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
    {"SS_NOPREFIX", SS_NOPREFIX},
    {"ES_LEFT", ES_LEFT},
    {"ES_CENTER", ES_CENTER},
    {"ES_RIGHT", ES_RIGHT},
    {"ES_MULTILINE", ES_MULTILINE},
    {"ES_UPPERCASE", ES_UPPERCASE},
    {"ES_LOWERCASE", ES_LOWERCASE},
    {"ES_PASSWORD", ES_PASSWORD},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
    {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"ES_NOHIDESEL", ES_NOHIDESEL},
    {"ES_READONLY", ES_READONLY},
    {"ES_WANTRETURN", ES_WANTRETURN},
    {"LBS_NOTIFY", LBS_NOTIFY},
    {"LBS_SORT", LBS_SORT},
    {"LBS_NOREDRAW", LBS_NOREDRAW},
    {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
    {"LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED},
    {"LBS_HASSTRINGS", LBS_HASSTRINGS},
    {"LBS_USETABSTOPS", LBS_USETABSTOPS},
    {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
    {"LBS_WANTKEYBOARDINPUT", LBS_WANTKEYBOARDINPUT},
    {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL},
    {"LBS_STANDARD", LBS_STANDARD},
    {"CBS_SIMPLE", CBS_SIMPLE},
    {"CBS_DROPDOWN", CBS_DROPDOWN},
    {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL},
    {"CBS_SORT", CBS_SORT},
    {"CBS_HASSTRINGS", CBS_HASSTRINGS},
    {"SBS_HORZ", SBS_HORZ},
    {"SBS_VERT", SBS_VERT},
};

// What a control keyword stands for: window class, starting style, and whether a text comes before
// the id on its line.
struct Keyword {
    const char *word;
    const char *cls;
    DWORD style;
    bool hasText;
};

// Static texts carry WS_GROUP, so a label ends the arrow key group before it. Radio buttons have
// neither WS_GROUP nor WS_TABSTOP; the template has to add them, normally on the first button of a
// group, or Tab does not stop there.
const Keyword kControls[] = {
    {"ltext", "static", SS_LEFT | WS_GROUP, true},
    {"ctext", "static", SS_CENTER | WS_GROUP, true},
    {"rtext", "static", SS_RIGHT | WS_GROUP, true},
    {"icon", "static", SS_ICON, true},
    {"pushbutton", "button", BS_PUSHBUTTON | WS_TABSTOP, true},
    {"defpushbutton", "button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"checkbox", "button", BS_CHECKBOX | WS_TABSTOP, true},
    {"autocheckbox", "button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"state3", "button", BS_3STATE | WS_TABSTOP, true},
    {"auto3state", "button", BS_AUTO3STATE | WS_TABSTOP, true},
    {"radiobutton", "button", BS_RADIOBUTTON, true},
    {"autoradiobutton", "button", BS_AUTORADIOBUTTON, true},
    {"groupbox", "button", BS_GROUPBOX, true},
    {"edittext", "edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"listbox", "listbox", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, false},
    {"combobox", "combobox", CBS_SIMPLE | WS_TABSTOP, false},
    {"scrollbar", "scrollbar", SBS_HORZ, false},
};

// Base 0 accepts decimal, 0x hexadecimal and a leading 0 for octal: "0x10" is 16, "010" is 8. The
// range covers signed and unsigned 16-bit values, and trailing characters as in "12a" are refused.
// On failure *v keeps its old value.
bool toInt(const std::string &s, int *v)
{
    if (s.empty()) return false;
    char *end = nullptr;
    long n = std::strtol(s.c_str(), &end, 0);
    if (*end || n < -32768 || n > 65535) return false;
    *v = (int)n;
    return true;
}

// Used for control keywords, class names and the words dialog and end, which may therefore be
// written in either case.
std::string lower(std::string s)
{
    for (char &c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

bool fail(std::string *err, const std::string &what)
{
    if (err) *err = what;
    return false;
}

} // namespace

/* ---------------------------------------------------------------------
 * Words and styles
 * ------------------------------------------------------------------- */

std::vector<std::string> dlgt_Words(const std::string &line)
{
    // Commas and blanks both separate words, so "10, 20" and "10 20" read alike. The quotes are
    // dropped, and callers cannot tell a quoted word from a plain one.
    std::vector<std::string> w;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
            i++;
            continue;
        }
        std::string cur;
        if (c == '"') {
            i++;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) { // escapes as in the resource files
                    char e = line[i + 1];
                    cur += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    // A doubled quote inside a quoted text stands for one: "Say ""hi""" gives Say
                    // "hi". A single one closes the word, and a missing one lets the word run to
                    // the end of the line.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        cur += '"';
                        i += 2;
                        continue;
                    }
                    i++;
                    break;
                }
                cur += line[i++];
            }
            // Pushed even when empty, so that a control with the text "" keeps its id and position
            // in the expected places.
            w.push_back(cur);
            continue;
        }
        while (i < line.size() && !strchr(" \t,\r\n", line[i]))
            cur += line[i++];
        w.push_back(cur);
    }
    return w;
}

bool dlgt_Styles(const std::vector<std::string> &words, size_t from, DWORD *style, std::string *err)
{
    // Words may come joined by '|' without blanks: split them first.
    std::vector<std::string> parts;
    for (size_t i = from; i < words.size(); i++) {
        size_t start = 0;
        const std::string &w = words[i];
        // For "A|B" the bar at 1 gives "A" and start 2; then bar is 3, which gives "B", and start
        // 4 ends the loop. Empty pieces, as from a lone "|", are skipped.
        while (start <= w.size()) {
            size_t bar = w.find('|', start);
            if (bar == std::string::npos) bar = w.size();
            if (bar > start) parts.push_back(w.substr(start, bar - start));
            start = bar + 1;
        }
    }
    // NOT holds for the one word after it: "NOT WS_TABSTOP|WS_GROUP" removes the tab stop and adds
    // the group.
    bool negate = false;
    for (const std::string &w : parts) {
        if (w == "NOT" || w == "not") {
            negate = true;
            continue;
        }
        int num;
        DWORD v = 0;
        bool found = false;
        // A number may stand for a style too, within the 16-bit range of toInt.
        if (toInt(w, &num)) {
            v = (DWORD)num;
            found = true;
        }
        for (const StyleName &s : kStyles)
            if (!found && w == s.name) {
                v = s.value;
                found = true;
            }
        if (!found) return fail(err, "unknown style word " + w);
        if (negate)
            *style &= ~v;
        else
            *style |= v;
        negate = false;
    }
    return true;
}

/* ---------------------------------------------------------------------
 * Templates
 * ------------------------------------------------------------------- */

bool dlgt_Parse(const PlatResBlock &block, DlgTemplate *out, std::string *err)
{
    // Filled on the side and moved to *out at the end, so a failed parse leaves the caller's
    // template as it was.
    DlgTemplate t;
    t.name = block.name;
    // The resource reader hands the header over as words, quotes removed.
    const std::vector<std::string> &hw = block.header;
    if (hw.size() < 4 || !toInt(hw[0], &t.x) || !toInt(hw[1], &t.y) || !toInt(hw[2], &t.cx) ||
        !toInt(hw[3], &t.cy))
        return fail(err, "dialog " + t.name + ": needs x y cx cy");
    t.style = WS_POPUP | WS_BORDER | WS_SYSMENU | DS_MODALFRAME;
    size_t next = 4;
    // The caption is optional, and with the quotes gone it is known by what it is not: a fifth
    // word that starts with neither WS_ nor DS_ and is not NOT. Style words then begin at index 5
    // instead of 4.
    if (hw.size() > 4 && hw[4].rfind("WS_", 0) != 0 && hw[4].rfind("DS_", 0) != 0 &&
        hw[4] != "NOT") {
        t.caption = hw[4];
        t.style |= WS_CAPTION;
        next = 5;
    }
    if (!dlgt_Styles(hw, next, &t.style, err))
        return fail(err, "dialog " + t.name + ": " + (err ? *err : ""));

    for (const std::string &line : block.lines) {
        std::vector<std::string> w = dlgt_Words(line);
        // Lines that start with ';' or '#' are comments.
        if (w.empty() || w[0][0] == ';' || w[0][0] == '#') continue;
        std::string kw = lower(w[0]);
        std::string where = "dialog " + t.name + ", line \"" + line + "\": ";
        if (kw == "font") {
            if (w.size() < 3 || !toInt(w[1], &t.pointSize))
                return fail(err, where + "font needs a size and a face");
            t.fontFace = w[2];
            continue;
        }
        // Replaces a caption given in the header; of several such lines the last one counts.
        if (kw == "caption") {
            if (w.size() < 2) return fail(err, where + "caption needs a text");
            t.caption = w[1];
            t.style |= WS_CAPTION;
            continue;
        }
        DlgItem it;
        size_t pos = 1;
        // Both are set for each control, and a template hides one with NOT WS_VISIBLE.
        DWORD style = WS_CHILD | WS_VISIBLE;
        if (kw == "control") {
            // control "text" id class style x y cx cy [styles]
            if (w.size() < 9)
                return fail(err, where + "control needs text, id, class, style and position");
            it.text = w[1];
            if (!toInt(w[2], &it.id)) return fail(err, where + "bad id");
            it.cls = lower(w[3]);
            DWORD extra = 0;
            if (!dlgt_Styles({w[4]}, 0, &extra, err)) return fail(err, where + *err);
            style |= extra;
            // Words 0 to 4 are the keyword, text, id, class and style, so the position starts at
            // 5. The style has to be one word, joined by '|' when it names several.
            pos = 5;
        } else {
            const Keyword *k = nullptr;
            for (const Keyword &c : kControls)
                if (kw == c.word) k = &c;
            if (!k) return fail(err, where + "unknown control keyword");
            it.cls = k->cls;
            style |= k->style;
            // Moves pos past the text. In ltext "Delay:" -1 10 10 40 8 the id is word 2 and the
            // position starts at 3; in edittext 101 55 8 60 12 they are at 1 and 2.
            if (k->hasText) {
                if (w.size() < 2) return fail(err, where + "missing text");
                it.text = w[pos++];
            }
            if (w.size() <= pos || !toInt(w[pos++], &it.id)) return fail(err, where + "bad id");
        }
        if (w.size() < pos + 4 || !toInt(w[pos], &it.x) || !toInt(w[pos + 1], &it.y) ||
            !toInt(w[pos + 2], &it.cx) || !toInt(w[pos + 3], &it.cy))
            return fail(err, where + "needs x y cx cy");
        if (!dlgt_Styles(w, pos + 4, &style, err)) return fail(err, where + *err);
        it.style = style;
        t.items.push_back(it);
    }
    if (out) *out = std::move(t);
    return true;
}

bool dlgt_FromText(const char *text, DlgTemplate *out, std::string *err)
{
    PlatResBlock b;
    // A null text counts as empty; with no header words, dlgt_Parse then refuses it.
    std::string all = text ? text : "";
    size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        size_t nl = all.find('\n', start);
        if (nl == std::string::npos) nl = all.size();
        std::string line = all.substr(start, nl - start);
        start = nl + 1;
        size_t a = line.find_first_not_of(" \t\r");
        if (a == std::string::npos) continue;
        line = line.substr(a, line.find_last_not_of(" \t\r") - a + 1);
        if (first) {
            std::vector<std::string> w = dlgt_Words(line);
            if (w.size() < 2 || lower(w[0]) != "dialog")
                return fail(err, "a dialog text starts with: dialog NAME");
            b.kind = "dialog";
            b.name = w[1];
            // The name is taken off, so the header starts with x as dlgt_Parse expects.
            b.header.assign(w.begin() + 2, w.end());
            first = false;
            continue;
        }
        // Text after end is ignored. Without an end the lines run to the end of the text.
        if (lower(line) == "end") break;
        b.lines.push_back(line);
    }
    return dlgt_Parse(b, out, err);
}
