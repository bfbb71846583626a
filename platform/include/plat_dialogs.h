// Dialog templates: the dialog blocks of our resource files read into a
// plain description of the dialog and its controls, in dialog units.
#pragma once

#include "windows.h"
#include "plat.h"

#include <string>
#include <vector>

struct DlgItem {
    std::string cls; // window class: "button", "static", "edit", ...
    std::string text;
    int id = -1;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DlgTemplate {
    std::string name, caption;
    std::string fontFace = "MS Sans Serif";
    int pointSize = 8;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    bool pixels = false;  // positions in pixels (built in code)
    bool centred = false; // placed in the middle of the screen
    std::vector<DlgItem> items;
};

// Splits a line into words: blanks and commas separate, double quotes
// group (a doubled quote inside stands for one).
std::vector<std::string> dlgt_Words(const std::string &line);
// Style words (WS_TABSTOP, BS_AUTOCHECKBOX, ...) joined by blanks or '|',
// each optionally preceded by NOT; false for an unknown word.
bool dlgt_Styles(const std::vector<std::string> &words, size_t from, DWORD *style,
                 std::string *err);
bool dlgt_Parse(const PlatResBlock &block, DlgTemplate *out, std::string *err);
// A template written in the same format in the code that uses it: a
// "dialog NAME ..." line, the body lines, and "end".
bool dlgt_FromText(const char *text, DlgTemplate *out, std::string *err);
// Makes a dialog from a template already read (modal: run it with
// dlg_RunModal afterwards).
HWND dlg_CreateIndirect(const DlgTemplate &t, HWND owner, DLGPROC proc, LPARAM param, bool modal);
int dlg_RunModal(HWND dlg, HWND owner);
