// Edit control text model: the text, selection, limit, one-level undo, line
// layout with word wrap and the soft line breaks of EM_FMTLINES.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct EdmLine {
    int start; // first character
    int len;   // visible characters (no break characters)
    int next;  // start of the following line
};

struct EditModel {
    std::string text;
    int anchor = 0, caret = 0; // selection: from anchor to caret
    bool multiline = false;
    bool wrap = false; // multi-line without horizontal scrolling
    int limit = 30000;
    bool modified = false;
    bool fmtLines = false; // give soft breaks out with the text
    bool undoable = false;
    std::string undoText;
    int undoAnchor = 0, undoCaret = 0;
    int wrapWidth = 1 << 30;                      // pixels
    int desiredX = -1;                            // column kept for up and down moves
    std::function<int(std::string_view)> measure; // width of one line of text
    std::vector<EdmLine> lines;
};

// Results of an edit, for the control's notifications.
enum { EDM_CHANGED = 1, EDM_MAXTEXT = 2 };

void edm_Layout(EditModel &m);
void edm_SetText(EditModel &m, std::string_view s);
int edm_SelMin(const EditModel &m);
int edm_SelMax(const EditModel &m);
void edm_SetSel(EditModel &m, int start, int end);
int edm_ReplaceSel(EditModel &m, std::string_view s, bool keepUndo = true);
int edm_Char(EditModel &m, unsigned ch);
int edm_Key(EditModel &m, unsigned vk, bool shift, bool ctrl);
bool edm_Undo(EditModel &m);
void edm_FmtLines(EditModel &m, bool on);
std::string edm_GetText(const EditModel &m);
int edm_LineFromChar(const EditModel &m, int pos);
int edm_CharFromPoint(const EditModel &m, int line, int x);
int edm_XOfChar(const EditModel &m, int pos);
