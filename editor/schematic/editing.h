// Editing entry points of the sheet that other editing parts build: free text
// fields, macro pins, moving, deleting, undo and the paste outline. They stay
// neutral here (nothing happens, or the answer an empty editor gives) until
// those parts are built on the sheet.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct TextNode;

/* ---- Free text fields ----------------------------------------------------- */

// Draws the free text fields.
void ShowText(HDC dc, bool printing);
// Ends a text edit in progress, storing the field.
void EndTextEdit();
// The field under a view point, or TextListHead when none.
TextNode *TextAtPoint(POINT p);
// An arrow click on a field; the fields a rubber band takes (world rectangle).
void SelectTextField(POINT p, TextNode *field);
void SelectTextFields(const RECT *rect, TextNode *head);
// Deselects one field and draws it in the Text colour.
void DeselectField(TextNode *field);
// Draws the selected fields in a draw mode.
void DrawSelectedText(HDC dc, bool plain, int mode);
// A click with the text tool.
void IBeamClick(POINT p);
// The modal drag of a rectangle outline (view coordinates); the boxes move
// with it.
void WalkTextRect(RECT *textBox, RECT *editBox, POINT p);

/* ---- Macro pins ----------------------------------------------------------- */

extern ObjListNode *selPinObjPtr; // device of the selected macro pin; null when none
extern int16_t selPinNum;         // the selected pin 1..64; 0 when none

// Places a new pin of a kind (0 plain, '+' inverted) and direction on the
// macro symbol under the pointer.
void PlacePin(char kind, char direction);
void DeletePin(int16_t pin, ObjListNode *device);
// Makes the pin the selected one and draws it in the selection colour.
void SelectPin(int16_t pin, ObjListNode *device);
// Draws the selected pin normally again and clears the selection.
void DeselectPin();

/* ---- Moving, deleting, undo, copy lists ------------------------------------ */

// Drags what lies under a view point; 1 when a macro pin, a wire segment or a
// device was there (moved or not), 0 when nothing was.
int DoMove(POINT p);
// A click with the Delete tool.
void DeleteToolClick();
// Commits the pending one-level undo state and enters the given one.
void ChangeUndo(int state);
// Gives a probe or test point a new unique "TP" label.
void GetUniqueLabel(bool pasting, ObjListNode *device);
// The bounding box of the copy lists, world units; false when they are empty.
bool GetPasteBox(RECT *box);
// The drag outline of the copy lists, placed so that the reference point
// (refX, refY) lies at (x, y), view coordinates.
void DrawPasteOutline(HDC dc, int x, int y, int refX, int refY);
