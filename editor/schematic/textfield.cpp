// Free text fields: typed in place in a multi-line edit control, stored with
// their soft line breaks, drawn with tab stops, selected, dragged and given
// a font.
#include "schematic/textfield.h"

#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/schematic.h"
#include "schematic/sellist.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"
#include "schematic/undo.h"
#include "win_cdlg.h"
#include "win_dlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Runs free text through one shared edit control, TextEdit.TEXTWND, and keeps the finished fields
// in the circular list at Circuit.TextListHead. IBeamClick ends the edit in progress, then opens
// an empty control or has ChangeTextRect load the clicked field into one and remove it from the
// list; EndTextEdit turns the control's text into a new field. GetTextFont and ReflowText use
// hidden controls to wrap and measure stored text. Drawing and hit testing work from the stored
// text and boxes alone. Boxes are in world units while the control is placed in client pixels, so
// the conversion helpers sit between the two.
TextEditState TextEdit;

namespace {

constexpr int kTabStops = 16;
constexpr int kMeasureTab = 8;   // tab stops of the stored boxes, in average widths
constexpr int kDrawTab = 9;      // tab stops of the drawn text
constexpr int kEmptyWidth = 360; // the width of a field without visible text
constexpr int kTopGap = 10;      // a new control starts this far above the click
constexpr int kNewWidth = 200;
constexpr int kWideLimit = 8000; // a font change widens boxes whose right lies below this

const LOGFONT &currentTextFont()
{
    return TextEdit.fontDialogUsed ? TextEdit.lf : TextEdit.defLogfont;
}

// Does not test for a circuit window as CircuitDC does, so callers make sure that one exists, and
// they release the context themselves.
HDC sheetDC()
{
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    return dc;
}

// World rectangles to client pixels of the circuit window and back.
RECT worldToClient(const RECT &world)
{
    RECT r = world;
    // The scroll offset is in logical units, so it comes off before the mapping to pixels;
    // clientToWorld undoes the two steps in reverse order. With XOffset 100, a left of 150 becomes
    // 50 and is then mapped.
    OffsetRect(&r, -View.XOffset, -View.YOffset);
    HDC dc = sheetDC();
    // A RECT is laid out like two POINTs, so a count of 2 converts both corners.
    LPtoDP(dc, reinterpret_cast<POINT *>(&r), 2);
    ReleaseDC(Sheet.MainWnd, dc);
    return r;
}

RECT clientToWorld(const RECT &client)
{
    RECT r = client;
    HDC dc = sheetDC();
    DPtoLP(dc, reinterpret_cast<POINT *>(&r), 2);
    ReleaseDC(Sheet.MainWnd, dc);
    OffsetRect(&r, View.XOffset, View.YOffset);
    return r;
}

// Line breaks: a CR not followed by another CR ends a line.
int lineCount(const char *text)
{
    // Text without a break is one line. A soft break is stored as CR CR LF, and only its second CR
    // counts, so "a\r\r\nb" gives 2, just as "a\r\nb" does.
    int n = 1;
    for (const char *c = text; *c; c++)
        if (*c == '\r' && c[1] != '\r') n++;
    return n;
}

std::string controlText(bool softBreaks)
{
    // EM_FMTLINES decides whether the text read back contains the soft breaks of word wrapping.
    // The setting stays with the control after this call, so ChangeTextRects switches it off
    // again.
    SendMessage(TextEdit.TEXTWND, EM_FMTLINES, softBreaks ? TRUE : FALSE, 0);
    char buffer[kTextLimit + 1] = "";
    GetWindowText(TextEdit.TEXTWND, buffer, sizeof buffer);
    return buffer;
}

// Text metrics of a font on the sheet context of the circuit window.
TEXTMETRIC GetTextItems(const LOGFONT &font)
{
    HDC dc = sheetDC();
    TEXTMETRIC tm = FontMetrics(dc, font);
    ReleaseDC(Sheet.MainWnd, dc);
    return tm;
}

void GetFormatRect(int lines, RECT *rect, int width, const TEXTMETRIC &tm)
{
    // Left and top are input and stay put; the size is laid out from them. Two lines with height
    // 16 and descent 3 give 2 * 19 + 3 = 41 units.
    rect->right = rect->left + width;
    rect->bottom = rect->top + lines * (tm.tmHeight + tm.tmDescent) + tm.tmDescent;
}

// The widest line of a text, with tab stops every eight average widths.
int widestLine(const std::string &text, const LOGFONT &font)
{
    HDC dc = sheetDC();
    HFONT f = CreateFontIndirect(&font);
    HFONT old = static_cast<HFONT>(SelectObject(dc, f));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int tabs[kTabStops];
    for (int i = 0; i < kTabStops; i++)
        tabs[i] = (i + 1) * kMeasureTab * tm.tmAveCharWidth;
    int widest = 0;
    // A run of CR and LF is skipped as a whole, so blank lines add nothing to the width. Text made
    // of breaks alone measures 0, which ChangeTextRects replaces by kEmptyWidth.
    for (size_t i = 0; i < text.size();) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) end = text.size();
        DWORD extent =
            GetTabbedTextExtent(dc, text.c_str() + i, static_cast<int>(end - i), kTabStops, tabs);
        widest = std::max(widest, static_cast<int>(LOWORD(extent)));
        i = text.find_first_not_of("\r\n", end);
        if (i == std::string::npos) break;
    }
    // A font must not be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(f);
    ReleaseDC(Sheet.MainWnd, dc);
    return widest;
}

// The control's window and formatting rectangles, world units.
void GetTextWndSize(RECT *editBox, RECT *textBox)
{
    RECT window;
    GetWindowRect(TextEdit.TEXTWND, &window);
    // GetWindowRect answers in screen pixels, so both corners pass through the circuit window's
    // client coordinates before they become world units.
    POINT corners[2] = {{window.left, window.top}, {window.right, window.bottom}};
    ScreenToClient(Sheet.MainWnd, &corners[0]);
    ScreenToClient(Sheet.MainWnd, &corners[1]);
    *editBox = clientToWorld(RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    RECT format;
    SendMessage(TextEdit.TEXTWND, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    format.right += format.left;
    format.bottom += format.top;
    POINT f[2] = {{format.left, format.top}, {format.right, format.bottom}};
    ClientToScreen(TextEdit.TEXTWND, &f[0]);
    ClientToScreen(TextEdit.TEXTWND, &f[1]);
    ScreenToClient(Sheet.MainWnd, &f[0]);
    ScreenToClient(Sheet.MainWnd, &f[1]);
    *textBox = clientToWorld(RECT{f[0].x, f[0].y, f[1].x + 5, f[1].y + 5});
}

// Puts the control at a client rectangle of the circuit window and makes its
// text area that size: its frame goes outside to the right and below, so the
// lines of a field wrap where they did when the field was stored.
void placeControl(const RECT &box)
{
    RECT window, inside;
    GetWindowRect(TextEdit.TEXTWND, &window);
    GetClientRect(TextEdit.TEXTWND, &inside);
    // The client rectangle starts at 0, so its right is the client width and the difference is
    // what the frame takes. For a window 210 wide with a client width of 200, frameX is 10, and a
    // box 120 wide needs a control 130 wide.
    int frameX = (window.right - window.left) - inside.right;
    int frameY = (window.bottom - window.top) - inside.bottom;
    int width = box.right - box.left, height = box.bottom - box.top;
    MoveWindow(TextEdit.TEXTWND, box.left, box.top, width + frameX, height + frameY, TRUE);
    RECT format{0, 0, width, height};
    SendMessage(TextEdit.TEXTWND, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
}

// Fits both boxes and the control to the control's text (world units).
void ChangeTextRects(RECT *editBox, RECT *textBox)
{
    // Wrapped lines have to count as lines here, so the text is read with its soft breaks.
    std::string text = controlText(true);
    int lines = lineCount(text.c_str());
    // The boxes, the control's place and its font stay as they were for such a text.
    if (lines > 32766) return;
    // Measures with TextEdit.editLogfont, so callers set that font before they ask for a fit.
    int width = widestLine(text, TextEdit.editLogfont);
    if (width == 0) width = kEmptyWidth;
    SendMessage(TextEdit.TEXTWND, EM_FMTLINES, FALSE, 0);
    TEXTMETRIC tm = GetTextItems(TextEdit.editLogfont);
    GetFormatRect(lines, textBox, width, tm);
    // Takes the descents out again, leaving the bare line heights. Three lines with height 16 and
    // descent 4 give 3 * 20 + 4 = 64, less 4 * 4, which is 48 or 3 * 16.
    textBox->bottom -= (lines + 1) * tm.tmDescent;
    GetFormatRect(lines, editBox, width, tm);
    // One average character of slack beside the widest line, which would otherwise fill the box
    // exactly.
    editBox->right += tm.tmAveCharWidth;
    placeControl(worldToClient(*editBox));
    // The control gets the new font before the old one goes.
    HFONT previous = TextEdit.hTextFont;
    TextEdit.hTextFont = CreateFontIndirect(&TextEdit.editLogfont);
    SendMessage(TextEdit.TEXTWND, WM_SETFONT, reinterpret_cast<WPARAM>(TextEdit.hTextFont), TRUE);
    if (previous) DeleteObject(previous);
}

// The text of the control with trailing white space dropped, the font and
// the fitted boxes.
std::string GetTextInfo(RECT *editBox, RECT *textBox, LOGFONT *font)
{
    std::string text = controlText(true);
    size_t end = text.find_last_not_of(" \t\r\n\v\f");
    // White space alone leaves an empty string, for which EndTextEdit stores no field. Only the
    // returned text is trimmed: ChangeTextRects reads the control again, so trailing blank lines
    // still count in the height of the boxes.
    text.resize(end == std::string::npos ? 0 : end + 1);
    // A reopened field keeps its own font unless the font dialog was confirmed since the last edit
    // ended.
    if (TextEdit.fEditingOldText && !TextEdit.fTextFontChosen) {
        *font = TextEdit.editLogfont;
        TextEdit.fEditingOldText = false;
    } else {
        *font = currentTextFont();
    }
    // Supplies the left and top of both boxes; ChangeTextRects keeps those and sets right and
    // bottom from the text.
    GetTextWndSize(editBox, textBox);
    ChangeTextRects(editBox, textBox);
    TextEdit.fTextFontChosen = false;
    TextEdit.fEditingOldText = false;
    return text;
}

void GetDefaultTextRect(POINT p)
{
    LOGFONT saved = TextEdit.editLogfont;
    TextEdit.editLogfont = currentTextFont();
    TEXTMETRIC tm = GetTextItems(TextEdit.editLogfont);
    TextEdit.editLogfont = saved;
    HDC dc = sheetDC();
    // The click arrives in view units, but InitEdit places the control in client pixels.
    LPtoDP(dc, &p, 1);
    ReleaseDC(Sheet.MainWnd, dc);
    int top = p.y - kTopGap;
    // Room for two lines plus the gap. A click at pixel row 100 with ascent 13 and descent 3 gives
    // a top of 90 and a bottom of 90 + 32 + 10 = 132.
    TextEdit.defaultTextRect =
        RECT{p.x, top, p.x + kNewWidth, top + 2 * (tm.tmAscent + tm.tmDescent) + kTopGap};
}

// Puts the field at the head of the selection and sets its flag, two records of the same fact that
// have to change together. The caller checks that the field is not selected yet, or it would be
// listed twice. When memory runs out, the message is shown here and neither record changes.
SelNode *newSelNode(TextNode *field)
{
    auto *n = static_cast<SelNode *>(SheetCalloc(1, sizeof(SelNode)));
    if (!n) {
        SheetOutOfMemory();
        return nullptr;
    }
    n->item = field;
    n->next = Selection.selTextList;
    Selection.selTextList = n;
    SetFlag(&field->flags, ifSelected);
    return n;
}

// Fields at level -1 or marked deleted stay in the list, so drawing and hit testing have to ask
// here first.
bool shown(const TextNode *t)
{
    return t->level != -1 && !(t->flags & ifDeleted);
}

bool holdsPoint(const TextNode *t, POINT world)
{
    return PtInRect(&t->editBox, world) != FALSE;
}

void drawField(HDC dc, const TextNode *t)
{
    HFONT font = CreateFontIndirect(&t->font);
    // The box is in world units and the context in view units, hence the offsets. DrawTheText puts
    // the previous font back before it returns, which lets the font be deleted next.
    DrawTheText(dc, t, font, t->textBox.left - View.XOffset, t->textBox.top - View.YOffset);
    DeleteObject(font);
}

void frameOutline(HDC dc, RECT r)
{
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Editing
 * ------------------------------------------------------------------------- */

bool InitEdit(HINSTANCE instance, int show, POINT topLeft, POINT bottomRight)
{
    // Overwrites TEXTWND without looking at it, so a caller disposes of the present control or
    // saves its handle first. With no ES_AUTOHSCROLL style the control wraps words at its width,
    // which is where the soft breaks come from; ES_WANTRETURN makes Enter start a new line.
    TextEdit.TEXTWND = CreateWindow(
        "edit", "", WS_CHILD | WS_VISIBLE | WS_THICKFRAME | ES_MULTILINE | ES_WANTRETURN, topLeft.x,
        topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y, Sheet.MainWnd, nullptr,
        instance, nullptr);
    if (!TextEdit.TEXTWND) {
        DisplayMessage(msgNoTextWindow, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    ShowWindow(TextEdit.TEXTWND, show);
    return true;
}

void IBeamClick(POINT p)
{
    // Stores the text being typed first, so the search below can find that field as well.
    EndTextEdit();
    if (!Sheet.IsMainWnd) return;
    GetDefaultTextRect(p);
    TextNode *field = TextAtPoint(p);
    // The list head is TextAtPoint's answer for a click that hit nothing.
    if (field == Circuit.TextListHead) {
        if (TextEdit.hTextFont) DeleteObject(TextEdit.hTextFont);
        TextEdit.hTextFont = CreateFontIndirect(&currentTextFont());
        TextEdit.editLogfont = currentTextFont();
        if (InitEdit(ModelHooks.app.instance(), SW_SHOW,
                     POINT{TextEdit.defaultTextRect.left, TextEdit.defaultTextRect.top},
                     POINT{TextEdit.defaultTextRect.right, TextEdit.defaultTextRect.bottom}))
            SendMessage(TextEdit.TEXTWND, WM_SETFONT, reinterpret_cast<WPARAM>(TextEdit.hTextFont),
                        TRUE);
        TextEdit.fEditingOldText = false;
    } else {
        ChangeTextRect(field);
    }
    // The handle is null when the control could not be made.
    if (TextEdit.TEXTWND) SetFocus(TextEdit.TEXTWND);
}

// Moves a field from the circuit into the control. The node is freed at the end, so the caller's
// pointer is dead afterwards, and until EndTextEdit builds a new node the text exists only in the
// control. If the control cannot be made, the field stays in the list.
void ChangeTextRect(TextNode *field)
{
    // A saved position must not outlive the field it names.
    if (UndoMoveHoldsText(field)) ChangeUndo(usNothing);
    if (TextEdit.TEXTWND)
        DisposeOfTextWnd();
    else if (TextEdit.hTextFont)
        DeleteObject(TextEdit.hTextFont);
    TextEdit.hTextFont = CreateFontIndirect(&field->font);
    // One less than the line count, but at least 1 because the next step divides by it.
    int k = std::max(1, lineCount(field->text ? field->text : "") - 1);
    RECT box = worldToClient(field->editBox);
    // Adds about half a line of room below. Three lines give k = 2, so a box 40 pixels high grows
    // by 40 / 2 / 2 = 10.
    box.bottom += ((box.bottom - box.top) / k) / 2;
    if (!InitEdit(ModelHooks.app.instance(), SW_SHOW, POINT{box.left, box.top},
                  POINT{box.right, box.bottom})) {
        // Without a control the field stays as it was.
        DeleteObject(TextEdit.hTextFont);
        TextEdit.hTextFont = nullptr;
        return;
    }
    SendMessage(TextEdit.TEXTWND, WM_SETFONT, reinterpret_cast<WPARAM>(TextEdit.hTextFont), TRUE);
    placeControl(box);
    TextEdit.editLogfont = TextEdit.lf = field->font;
    // Tells GetTextInfo to hand back the field's own font when the edit ends.
    TextEdit.fEditingOldText = true;
    SetFocus(TextEdit.TEXTWND);
    // A field marked deleted opens as an empty control.
    if (!(field->flags & ifDeleted)) {
        SendMessage(TextEdit.TEXTWND, WM_SETTEXT, 0,
                    reinterpret_cast<LPARAM>(field->text ? field->text : ""));
        SendMessage(TextEdit.TEXTWND, EM_FMTLINES, FALSE, 0);
        // Selects the whole text, so the first key typed replaces it.
        SendMessage(TextEdit.TEXTWND, EM_SETSEL, 0, GetWindowTextLength(TextEdit.TEXTWND));
    }
    // Has to come before the node is freed: the selection list points at the field, and
    // DeselectField redraws from it.
    if (field->flags & ifSelected) DeselectField(field);
    DeleteTextFromList(field);
    IndicateChange();
}

// Turns the control into a stored field and closes it; without a control nothing happens. A
// reopened field left empty is not put back, because ChangeTextRect has already taken its old node
// out.
void EndTextEdit()
{
    if (!TextEdit.TEXTWND) return;
    RECT editBox, textBox;
    LOGFONT font;
    std::string text = GetTextInfo(&editBox, &textBox, &font);
    DisposeOfTextWnd();
    if (!text.empty()) {
        auto *t = static_cast<TextNode *>(SheetCalloc(1, sizeof(TextNode)));
        // The two extra bytes stay zero from the allocation and end the string, since the copy
        // below brings no terminator.
        char *block = t ? static_cast<char *>(SheetCalloc(1, text.size() + 2)) : nullptr;
        // Covers both failures: without a node the block is not even asked for, and std::free
        // accepts the null.
        if (!block) {
            std::free(t);
            DisplayMessage(msgNoTextMemory, MB_OK | MB_ICONEXCLAMATION);
        } else {
            std::memcpy(block, text.data(), text.size());
            t->text = block;
            t->textLength = static_cast<int32_t>(text.size());
            t->editBox = editBox;
            t->textBox = textBox;
            t->font = font;
            // Goes in right behind the head, so of overlapping unselected fields the newest is the
            // first that TextAtPoint meets.
            t->next = Circuit.TextListHead->next;
            Circuit.TextListHead->next = t;
            IndicateChange();
        }
    }
    if (HWND frame = ModelFrameWindow()) SetFocus(frame);
}

// Refits after the control's size changed. Its new width decides where lines wrap, and the boxes
// then close in on the widest wrapped line while the top left corner stays.
void ResizeTextWindow()
{
    if (!TextEdit.TEXTWND) return;
    RECT editBox, textBox;
    GetTextWndSize(&editBox, &textBox);
    ChangeTextRects(&editBox, &textBox);
    SetFocus(TextEdit.TEXTWND);
}

bool GetTextFont(HWND owner)
{
    CHOOSEFONT cf{};
    cf.lStructSize = CHOOSEFONT_SIZE16;
    cf.hwndOwner = Sheet.IsMainWnd ? Sheet.MainWnd : owner;
    // The dialog opens on the font of the first selected field, unless a control is open, whose
    // font is in use then.
    if (Selection.selTextList && !TextEdit.TEXTWND)
        TextEdit.lf = static_cast<TextNode *>(Selection.selTextList->item)->font;
    // The dialog writes its result straight into TextEdit.lf.
    cf.lpLogFont = &TextEdit.lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    cf.rgbColors = RGBColor(Drawing.DefinedColors[ciText]);
    cf.nFontType = SCREEN_FONTTYPE;
    if (!ChooseFont(&cf)) return false;
    TextEdit.fontDialogUsed = true;
    TextEdit.fTextFontChosen = true;
    IndicateChange();
    TextEdit.editLogfont = TextEdit.lf;
    // While a control is open the selected fields keep their fonts; the choice goes to the text
    // being typed.
    if (TextEdit.TEXTWND || !Sheet.IsMainWnd) return true;
    for (SelNode *n = Selection.selTextList; n; n = n->next) {
        auto *t = static_cast<TextNode *>(n->item);
        t->font = TextEdit.lf;
        if (t->editBox.right < kWideLimit) {
            // A wide control keeps the lines from wrapping before the refit.
            t->editBox.right = std::min<LONG>(t->editBox.right * 3, 32767);
            // The factor applies to the coordinate, not the width: left 100 and right 500 become
            // 100 and 1500. The limit keeps the result in 16-bit range, so a bottom of 12000 stops
            // at 32767 instead of 36000.
            t->editBox.bottom = std::min<LONG>(t->editBox.bottom * 3, 32767);
        }
        RECT client = worldToClient(t->editBox);
        if (!InitEdit(ModelHooks.app.instance(), SW_HIDE, POINT{client.left, client.top},
                      POINT{client.right, client.bottom}))
            break;
        SetWindowText(TextEdit.TEXTWND, t->text ? t->text : "");
        // Replaces the enlarged right and bottom by fitted ones.
        ChangeTextRects(&t->editBox, &t->textBox);
        // Closed for every field, because the next InitEdit would overwrite the handle.
        DisposeOfTextWnd();
    }
    InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    return true;
}

void DisposeOfTextWnd()
{
    if (TextEdit.hTextFont) DeleteObject(TextEdit.hTextFont);
    if (TextEdit.TEXTWND) DestroyWindow(TextEdit.TEXTWND);
    // The cleared handles make a second call harmless and tell the other methods that no edit is
    // open.
    TextEdit.hTextFont = nullptr;
    TextEdit.TEXTWND = nullptr;
}

void DeleteTextFromList(TextNode *field)
{
    // The head is the list's fixed anchor and is never freed; TextAtPoint also returns it for
    // "nothing hit".
    if (!field || field == Circuit.TextListHead) return;
    // Finds the predecessor, since the links run one way. A field that is not in the list is
    // neither unlinked nor freed.
    for (TextNode *p = Circuit.TextListHead; p->next != Circuit.TextListHead; p = p->next)
        if (p->next == field) {
            p->next = field->next;
            FreeTextNode(field);
            return;
        }
}

void UndoTyping()
{
    if (TextEdit.TEXTWND) SendMessage(TextEdit.TEXTWND, EM_UNDO, 0, 0);
}

// Wraps a stored text anew at its box width, using a hidden control with the field's font, and
// stores it with the resulting soft breaks. The boxes stay as they are.
void ReflowText(TextNode *field)
{
    if (!Sheet.IsMainWnd || !field->text) return;
    RECT box = worldToClient(field->editBox);
    // An edit may be open, so its handle is set aside and put back on both ways out. The font is
    // kept in a local for the same reason, leaving TextEdit.hTextFont alone.
    HWND saved = TextEdit.TEXTWND;
    if (!InitEdit(ModelHooks.app.instance(), SW_HIDE, POINT{box.left, box.top},
                  POINT{box.right, box.bottom})) {
        TextEdit.TEXTWND = saved;
        return;
    }
    HFONT font = CreateFontIndirect(&field->font);
    SendMessage(TextEdit.TEXTWND, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessage(TextEdit.TEXTWND, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(field->text));
    std::string text = controlText(true);
    char *block = static_cast<char *>(SheetCalloc(1, text.size() + 2));
    // The old text is freed only once its replacement exists; without memory the field keeps its
    // old breaks.
    if (block) {
        std::memcpy(block, text.data(), text.size());
        std::free(field->text);
        field->text = block;
        field->textLength = static_cast<int32_t>(text.size());
    }
    DestroyWindow(TextEdit.TEXTWND);
    DeleteObject(font);
    TextEdit.TEXTWND = saved;
}

/* ---------------------------------------------------------------------------
 * Drawing
 * ------------------------------------------------------------------------- */

void DrawTheText(HDC dc, const TextNode *field, HFONT font, int x, int y)
{
    if (!field->text) return;
    // Tab and line steps come from the circuit window's context, not from dc, so a context of
    // another device gets the same steps.
    HDC plain = GetDC(Sheet.MainWnd);
    HFONT old = static_cast<HFONT>(SelectObject(plain, font));
    TEXTMETRIC tm;
    GetTextMetrics(plain, &tm);
    SelectObject(plain, old);
    ReleaseDC(Sheet.MainWnd, plain);
    int tabs[kTabStops];
    for (int i = 0; i < kTabStops; i++)
        tabs[i] = x + (i + 1) * kDrawTab * tm.tmAveCharWidth;
    old = static_cast<HFONT>(SelectObject(dc, font));
    for (const char *c = field->text; *c;) {
        const char *end = c + std::strcspn(c, "\r\n");
        TabbedTextOut(dc, x, y, c, static_cast<int>(end - c), kTabStops, tabs, x);
        // Takes CR CR LF as one break, like CR LF. A second break right after it yields an empty
        // piece that still moves y down, so blank lines keep their height.
        while (*end == '\r')
            end++;
        if (*end == '\n') end++;
        c = end;
        y += tm.tmHeight + tm.tmExternalLeading;
    }
    SelectObject(dc, old);
}

void ShowText(HDC dc, bool plain, bool erase)
{
    SetTextColor(dc, RGBColor(Drawing.DefinedColors[erase ? ciCircuitBkgnd : ciText]));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]));
    // Selected fields are left out here and drawn last, so they lie on top in their own colour.
    for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next)
        if (shown(t) && !(t->flags & ifSelected)) drawField(dc, t);
    SetBkMode(dc, oldMode);
    DrawSelectedText(dc, plain, dmSelected);
}

void DrawSelectedText(HDC dc, bool plain, int mode)
{
    if (!Selection.selTextList) return;
    // Erasing uses the background colour; the selection colour needs both dmSelected and a context
    // that is not plain. A plain drawing of selected text thus comes out in the normal text
    // colour.
    ColorItem item = mode == dmErase                 ? ciCircuitBkgnd
                     : (plain || mode != dmSelected) ? ciText
                                                     : ciSelect;
    SetTextColor(dc, RGBColor(Drawing.DefinedColors[item]));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    for (SelNode *n = Selection.selTextList; n; n = n->next) {
        auto *t = static_cast<TextNode *>(n->item);
        if (!(t->flags & ifSelected)) break;
        if (shown(t)) drawField(dc, t);
    }
    SetBkMode(dc, oldMode);
    // Leaves the normal text colour set, not the one the context had on entry.
    SetTextColor(dc, RGBColor(Drawing.DefinedColors[ciText]));
}

// Draws without asking whether the field is shown or selected. With the background colour it
// erases the field, as MoveText does.
void DrawTextNodeSeparate(HDC dc, TextNode *field, int colorItem)
{
    SetTextColor(dc, RGBColor(Drawing.DefinedColors[colorItem]));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    drawField(dc, field);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, RGBColor(Drawing.DefinedColors[ciText]));
}

/* ---------------------------------------------------------------------------
 * Selection and dragging
 * ------------------------------------------------------------------------- */

TextNode *TextAtPoint(POINT p)
{
    POINT world{p.x + View.XOffset, p.y + View.YOffset};
    // Selected fields are tried first, matching their place on top in the drawing.
    for (SelNode *n = Selection.selTextList; n; n = n->next) {
        auto *t = static_cast<TextNode *>(n->item);
        if (holdsPoint(t, world) && shown(t)) return t;
    }
    // The first field in list order that contains the point settles the answer. If that one is
    // hidden, the click counts as a miss and the fields behind it are not tried.
    for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next)
        if (holdsPoint(t, world)) return shown(t) ? t : Circuit.TextListHead;
    return Circuit.TextListHead;
}

void SelectTextField(POINT p, TextNode *field)
{
    // A plain click makes the field the sole selected text and starts a drag; a shift click
    // toggles it and moves nothing.
    if (!View.shiftClick) {
        PurgeSelTextList(true);
        if (!newSelNode(field)) return;
        ChangeUndo(usMove);
        // Saves the positions before MoveText changes them. If that fails, the message appears and
        // the drag still takes place.
        if (BuildUndoMoveTextList(field)) SheetOutOfMemory();
        MoveText(p, field);
        return;
    }
    if (field->flags & ifSelected) {
        DeselectField(field);
    } else if (newSelNode(field) && Sheet.IsMainWnd) {
        HDC dc = sheetDC();
        DrawTextNodeSeparate(dc, field, ciSelect);
        ReleaseDC(Sheet.MainWnd, dc);
    }
}

void SelectTextFields(const RECT *rect, TextNode *head)
{
    for (TextNode *t = head->next; t != head; t = t->next) {
        RECT common;
        // Compares with textBox, so the rectangle has to be in world units. Fields already
        // selected are passed over, which keeps them from being listed twice.
        if (!shown(t) || (t->flags & ifSelected) || !IntersectRect(&common, &t->textBox, rect))
            continue;
        // Stops at the first failure, so the memory message appears once and not for each
        // remaining field.
        if (!newSelNode(t)) break;
    }
    if (Sheet.IsMainWnd) {
        HDC dc = sheetDC();
        DrawSelectedText(dc, false, dmSelected);
        ReleaseDC(Sheet.MainWnd, dc);
    }
}

void FindSelectedField(const TextNode *field, SelNode **node, SelNode **prev)
{
    *node = *prev = nullptr;
    // The trailing pointer gives DeselectField the node to relink. A null prev with a node found
    // means the head of the list; both null means that the field is not selected.
    for (SelNode *p = nullptr, *n = Selection.selTextList; n; p = n, n = n->next)
        if (n->item == field) {
            *node = n;
            *prev = p;
            return;
        }
}

void DeselectField(TextNode *field)
{
    ClearFlag(&field->flags, ifSelected);
    SelNode *node, *prev;
    FindSelectedField(field, &node, &prev);
    // With no predecessor the list head itself moves on to the next node.
    if (node) {
        (prev ? prev->next : Selection.selTextList) = node->next;
        std::free(node);
    }
    if (Sheet.IsMainWnd) {
        HDC dc = sheetDC();
        DrawTextNodeSeparate(dc, field, ciText);
        ReleaseDC(Sheet.MainWnd, dc);
    }
}

// Runs a whole drag, from the button press at p to its release, and returns true if the mouse
// ended elsewhere.
bool MoveText(POINT p, TextNode *field)
{
    if (!Sheet.IsMainWnd || !field) return false;
    RECT editBox = field->editBox, textBox = field->textBox;
    HDC dc = sheetDC();
    // Erases at the old place, so it has to happen before the boxes change: drawField takes its
    // position from textBox.
    DrawTextNodeSeparate(dc, field, ciCircuitBkgnd);
    WalkTextRect(&textBox, &editBox, p);
    field->editBox = editBox;
    field->textBox = textBox;
    DrawTextNodeSeparate(dc, field, ciSelect);
    ReleaseDC(Sheet.MainWnd, dc);
    POINT now;
    GetMouse(Sheet.MainWnd, &now);
    // A click without movement ends here, so the circuit is not marked as changed.
    if (now.x == p.x && now.y == p.y) return false;
    // Erasing may have cut into items around the field, so they are drawn again at once.
    if (Settings.AutoRefresh) SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
    IndicateChange();
    return true;
}

// Tracks the mouse with an outline until the button goes up and shifts both boxes along; the text
// itself is not redrawn here.
void WalkTextRect(RECT *textBox, RECT *editBox, POINT p)
{
    if (!Sheet.IsMainWnd) return;
    HDC dc = sheetDC();
    RECT outer;
    GetWindowRect(Sheet.MainWnd, &outer);
    // The highest and leftmost place the outline may take, view units.
    POINT limit{outer.left, outer.top + 10};
    ScreenToClient(Sheet.MainWnd, &limit);
    DPtoLP(dc, &limit, 1);
    PenMode(dc, 7);
    int16_t flag;
    HPEN oldPen = PenPat(dc, Drawing.DefinedColors[ciSelect], &flag);
    HideTheCursor();
    RECT r = *textBox;
    OffsetRect(&r, -View.XOffset, -View.YOffset);
    frameOutline(dc, r);
    POINT last{p.x + View.XOffset, p.y + View.YOffset};
    int state = 1;
    while (state == 1) {
        int x, y;
        WaitMoveOrButtonUp(Sheet.MainWnd, &state, &x, &y, true);
        POINT now;
        GetMouse(Sheet.MainWnd, &now);
        POINT world{now.x + View.XOffset, now.y + View.YOffset};
        // Without movement the outline is left alone, which avoids flicker; the loop condition
        // still sees a released button.
        if (world.x == last.x && world.y == last.y) continue;
        // Drawing the outline again where it stands takes it off the screen. This has to happen
        // before r changes, and once more after the loop.
        frameOutline(dc, r);
        int dx = world.x - last.x, dy = world.y - last.y;
        // Follows the mouse itself, not the held-back outline, so the outline leaves the edge as
        // soon as the mouse turns round.
        last = world;
        OffsetRect(&r, dx, dy);
        // Pushes the outline back by the amount it overshoots. With limit.x 0 and a left of -7
        // after the move, cx is 7 and the left ends at 0.
        int cx = r.left < limit.x ? limit.x - r.left : 0;
        int cy = r.top < limit.y ? limit.y - r.top : 0;
        OffsetRect(&r, cx, cy);
        // Both boxes get the same corrected shift as the outline, so they keep their distance from
        // each other and end where the outline was last seen.
        OffsetRect(textBox, dx + cx, dy + cy);
        OffsetRect(editBox, dx + cx, dy + cy);
        frameOutline(dc, r);
    }
    frameOutline(dc, r);
    RestorePen(dc, oldPen, flag);
    PenMode(dc, 13);
    ReleaseDC(Sheet.MainWnd, dc);
    ShowTheCursor();
}
