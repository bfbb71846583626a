// Free text fields: typed in place in a multi-line edit control, stored with
// their soft line breaks, drawn with tab stops, selected, dragged and given
// a font.
#pragma once

#include "model/winapi.h"

struct TextNode;
struct SelNode;

// The field being typed and the fonts of free text.
struct TextEditState {
    HWND TEXTWND = nullptr;    // the edit control while a field is typed; null else
    HFONT hTextFont = nullptr; // the font the edit control shows
    // The default text font (start-up) and the font the font dialog edits;
    // new fields take the default until the dialog is first used, then lf.
    LOGFONT defLogfont = {}, lf = {};
    bool fontDialogUsed = false;  // new fields take lf from now on
    LOGFONT editLogfont = {};     // the font of the field being edited
    RECT defaultTextRect = {};    // a new field's control, client pixels
    bool fEditingOldText = false; // an existing field is being edited
    bool fTextFontChosen = false; // the font dialog was used since the last edit ended
};
extern TextEditState TextEdit;

// The most characters a field keeps.
constexpr int kTextLimit = 1999;

/* ---- Editing ---------------------------------------------------------------- */

// Creates the edit control on a client rectangle of the circuit window;
// false (reported) when it could not be made.
bool InitEdit(HINSTANCE instance, int show, POINT topLeft, POINT bottomRight);
// A click with the text tool (view point): a new field, or the one under it.
void IBeamClick(POINT p);
// Opens an existing field for editing: it lives in the control until the
// edit ends.
void ChangeTextRect(TextNode *field);
// Ends the edit in progress, if any, and stores the field.
void EndTextEdit();
// Refits the control after its font changed.
void ResizeTextWindow();
// The font dialog; true when a font was chosen.
bool GetTextFont(HWND owner);
void DisposeOfTextWnd();
// Re-wraps an old field's lines as a control over its box would.
void ReflowText(TextNode *field);

/* ---- Drawing ------------------------------------------------------------------ */

// Draws every field (erase: in the background colour); the selected ones in
// the selection colour unless plain.
void ShowText(HDC dc, bool plain, bool erase = false);
void DrawSelectedText(HDC dc, bool plain, int mode);
void DrawTextNodeSeparate(HDC dc, TextNode *field, int colorItem);
// The text of a field from its top-left (x, y), view coordinates.
void DrawTheText(HDC dc, const TextNode *field, HFONT font, int x, int y);

/* ---- Selection and dragging ------------------------------------------------- */

// The field under a view point, or TextListHead when none.
TextNode *TextAtPoint(POINT p);
void SelectTextField(POINT p, TextNode *field);
// The fields a world rectangle meets join the selection.
void SelectTextFields(const RECT *rect, TextNode *head);
void FindSelectedField(const TextNode *field, SelNode **node, SelNode **prev);
void DeselectField(TextNode *field);
// Drags the field from a view point; true when it went somewhere else.
bool MoveText(POINT p, TextNode *field);
// The modal drag of a world rectangle's outline from a view point; both
// rectangles move with it.
void WalkTextRect(RECT *textBox, RECT *editBox, POINT p);
