// Placing devices: a library menu item's device dragged as an outline and
// placed at the click, plain devices with their defaults, macros with their
// inner circuit from the user macro library.
#include "schematic/place.h"

#include "model/bodyread.h"
#include "model/cirfile.h"
#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/macrolib.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "model/words.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/devdraw.h"
#include "schematic/pinmove.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMenuText = 20; // a library item's text: prefix and name

/* ---- Preparing the record --------------------------------------------------- */

// Shapes of colour classes 1..9 take the recolour class, keeping their fill.
void recolour(ObjLibNode *lib, int colour)
{
    for (ShapeNode *s = lib->shapes; s; s = s->next) {
        int cls = s->color & 0xFFF;
        if (s->kind != shControl && cls >= 1 && cls <= 9)
            s->color = static_cast<int16_t>((s->color & 0x1000) | colour);
    }
}

void blankPinNames(ObjLibNode *lib, int first, int last)
{
    for (int i = first; i <= last; i++)
        std::strcpy(lib->pinTable[i].name, "    ");
}

// Text pins written by the device at run time show no stale text.
void blankTextPins(ObjLibNode *lib)
{
    const TypePins &text = DevTypeOf(lib->type).textPins;
    if (text.first != 0) blankPinNames(lib, text.first, text.last);
}

bool isMacroRecord(const ObjLibNode *lib)
{
    return IsMacroType(lib->type) && IsMacroOrigin(lib->origin);
}

ObjLibNode *findLibRecord(const char *name)
{
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (StrMinusTildeCmp(l->name, name) == 0) return l;
    return nullptr;
}

void drawPlaced(ObjListNode *d, int mode)
{
    if (!Sheet.IsMainWnd) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, mode);
    ReleaseDC(Sheet.MainWnd, dc);
}

/* ---- Defaults of a new device --------------------------------------------- */

void signalGeneratorDefaults(ObjListNode *d)
{
    if (d->pins[3] != 0) return;
    d->pins[3] = 2;
    d->pins[4] = 'V';
    d->pins[5] = -8;
    d->pins[6] = 8;
    float params[20] = {};
    params[0] = 1.0f;
    params[1] = 1000.0f; // the frequency shown on the symbol, in hertz
    params[3] = 1.0f;
    static_assert(sizeof params == 40 * sizeof(int16_t));
    std::memcpy(&d->pins[16], params, sizeof params);
}

// The words a placed device of the type starts with (its line of the device
// type table), then what needs code: the scope probe tool's own probe, the
// macro pins' blank names and the signal generator's wave.
void typeDefaults(ObjListNode *d, ObjLibNode *lib)
{
    FillTypeWords(d);
    int item = TypeColourItem(d->type);
    if (item >= 0) d->pins[pwColour] = Drawing.DefinedColors[item];
    switch (d->type) {
    case dtScope:
        if (lib->name[0] == 0) {
            // The scope probe tool's own probe.
            SaveDeviceData(d, "Probe", nullptr, nullptr, nullptr, nullptr);
            std::strcpy(lib->name, "SCOPE");
            d->pins[10] = 1;
            d->level = -1;
        }
        break;
    case dtMacroIn:
    case dtMacroOut: blankTextPins(lib); break;
    case dtSignalGen: signalGeneratorDefaults(d); break;
    default: break;
    }
}

/* ---- Placing ----------------------------------------------------------------- */

// Unlinks and frees what a failed macro placing appended after the tails.
void dropAppended(ObjListNode *obj, WireListNode *wire, TextNode *text, int scopeRecords)
{
    for (int i = 0; i < scopeRecords; i++)
        SheetHooks.digital.removeScopeRecord(true);
    FreeListAfter(Circuit.ObjListHead, obj);
    FreeListAfter(Circuit.WireListHead, wire);
    FreeListAfter(Circuit.TextListHead, text);
}

// Reads a macro with its inner circuit at view point (x, y); its symbol, or
// null when nothing was placed.
ObjListNode *placeMacro(ObjLibNode *lib, const char *name, int x, int y, int colour)
{
    ObjListNode *lastObj = ListTail(Circuit.ObjListHead);
    WireListNode *lastWire = ListTail(Circuit.WireListHead);
    TextNode *lastText = ListTail(Circuit.TextListHead);
    int32_t number = Circuit.MacroNumber;
    ModelBeginWait();
    ReadMessages messages;
    bool read =
        ReadCircuit(messages, &Files.UserLibReply, false, 0, x, y, View.XOffset, View.YOffset, name,
                    Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    ShowMessages(Sheet.MainWnd, messages);
    ObjListNode *symbol = lastObj->next;
    // Only a complete read with a symbol is placed; a failed one takes away
    // what it appended.
    if (!read || symbol == Circuit.ObjListHead) {
        dropAppended(lastObj, lastWire, lastText, 0);
        Circuit.MacroNumber = number;
        ModelEndWait();
        return nullptr;
    }
    // Inside the macro being edited, a macro that holds it would make that
    // macro contain itself once saved: it is refused here, as the macro
    // itself is.
    if (const ObjListNode *edited = Circuit.MacroObjListPtr)
        if (edited->lib && MacroUser(symbol, edited->lib->name, edited)) {
            dropAppended(lastObj, lastWire, lastText, 0);
            Circuit.MacroNumber = number;
            ModelEndWait();
            std::string bare = StrMinusTildeAndMinus(edited->lib->name);
            ShowWarning(FormatMessageText("'%s' holds '%s', the macro being edited:\r",
                                          StrMinusTildeAndMinus(name), bare.c_str())
                            .append("placed inside it, the macro would contain itself.")
                            .c_str());
            return nullptr;
        }
    // Only a macro placed counts as a change.
    IndicateChange();
    MovePinEnds(Circuit.ObjListHead, Circuit.WireListHead);
    Circuit.MacroNumber = number + 1;
    auto macro = static_cast<int16_t>(Circuit.MacroNumber);
    int records = 0;
    for (ObjListNode *d = symbol->next; d != Circuit.ObjListHead; d = d->next) {
        d->level = -1;
        d->macroNumber = macro;
        if (d->type != dtScope) continue;
        int added = SheetHooks.digital.addScopeRecord(d, true);
        if (added < 0) {
            dropAppended(lastObj, lastWire, lastText, records);
            Circuit.MacroNumber = number;
            ModelEndWait();
            SheetOutOfMemory();
            return nullptr;
        }
        records += added;
    }
    for (WireListNode *w = lastWire->next; w != Circuit.WireListHead; w = w->next) {
        w->level = -1;
        w->macroNumber = macro;
    }
    for (TextNode *t = lastText->next; t != Circuit.TextListHead; t = t->next) {
        t->level = -1;
        t->macroNumber = macro;
    }
    symbol->level = 0;
    symbol->macroNumber = macro;
    if (symbol->type == dtSymbol && symbol->lib) recolour(symbol->lib, colour);
    symbol->rotation = 0;
    std::memset(symbol->pins, 0, sizeof symbol->pins);
    CopyLibDeviceData(symbol, lib);
    ModelEndWait();
    return symbol;
}

// The naming dialog a new device opens, selected alone; -1 when none.
int namingDialog(ObjListNode *d)
{
    const DevType &t = DevTypeOf(d->type);
    if (!(t.flags & tfNamedWhenPlaced)) return -1;
    int dialog;
    switch (t.open) {
    case opProbeName: dialog = sdScopeName; break;
    case opInOut: dialog = sdInOutPin; break;
    case opMultimeter: dialog = sdMultimeter; break;
    default: return -1;
    }
    if (t.flags & tfProbeLabel) GetUniqueLabel(false, d);
    DeselectItems();
    SelectObjects(d);
    int result = SheetHooks.app.runDialog(dialog);
    DeselectItems();
    return result;
}

// A plain device at view point (x, y); null when none was placed.
ObjListNode *placeDevice(ObjLibNode *lib, int x, int y)
{
    ObjListNode *d = AddToObjList(lib, x + View.XOffset, y + View.YOffset);
    if (!d) return nullptr;
    if (namingDialog(d) == 2) {
        if (d->type == dtScope) SheetHooks.digital.removeScopeRecord(false);
        drawPlaced(d, dmErase);
        Circuit.ObjListHead->next = d->next;
        FreeListNode(d);
        return nullptr;
    }
    IndicateChange();
    return d;
}

void putCursorInMiddle()
{
    RECT r;
    GetClientRect(Sheet.MainWnd, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(Sheet.MainWnd, &p);
    SetCursorPos(p.x, p.y);
}

/* ---- The outline drag --------------------------------------------------------- */

POINT snapped(POINT p, bool paste)
{
    if (!Sheet.SnapToGrid || paste) return p;
    return POINT{SnapToPitch(p.x, View.gratsX), SnapToPitch(p.y, View.gratsY)};
}

// At the window's edge: scrolls the sheet on, or at the end of the sheet puts
// the point back inside.
void scrollOrHold(POINT *p, const RECT &c)
{
    UINT message = 0;
    int code = 0;
    DetermineScroll(*p, POINT{c.left, c.top}, POINT{c.right, c.bottom}, &message, &code);
    if (!message) return;
    int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
    int lo, hi;
    GetScrollRange(Sheet.MainWnd, bar, &lo, &hi);
    int pos = GetScrollPos(Sheet.MainWnd, bar);
    if (pos <= lo && (p->x <= c.left || p->y <= c.top)) {
        if (p->x <= c.left) p->x = c.left + 1;
        if (p->y <= c.top) p->y = c.top + 1;
    } else if (pos < hi || (p->x < c.right && p->y < c.bottom)) {
        SendMessage(Sheet.MainWnd, message, static_cast<WPARAM>(code), 0);
    } else {
        if (p->x >= c.right) p->x = c.right - 1;
        if (p->y >= c.bottom) p->y = c.bottom - 1;
    }
}

void drawOutline(HDC dc, ObjLibNode *lib, POINT at, bool paste, POINT centre)
{
    if (paste)
        DrawPasteOutline(dc, at.x, at.y, centre.x, centre.y);
    else
        DrawObj(dc, lib, nullptr, at.x, at.y, dmOutline);
}

} // namespace

int SnapToPitch(int c, int pitch)
{
    if (pitch <= 0) return c;
    int r = c % pitch;
    return c - r + (r > pitch / 2 ? pitch : 0);
}

void WalkObj(ObjLibNode *lib, int *x, int *y, int *pasteX, int *pasteY, bool paste,
             bool keepOutline)
{
    *x = *y = 0;
    if (!Sheet.IsMainWnd) return;
    RECT c;
    GetClientRect(Sheet.MainWnd, &c);
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    POINT corners[2] = {{c.left, c.top}, {c.right, c.bottom}};
    DPtoLP(dc, corners, 2);
    c = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    const RECT sheet = c;
    POINT centre{0, 0};
    if (paste) {
        RECT box{0, 0, 0, 0};
        GetPasteBox(&box);
        *pasteX = (box.left + box.right) / 2;
        *pasteY = (box.top + box.bottom) / 2;
        centre = POINT{*pasteX - View.XOffset, *pasteY - View.YOffset};
        // The pointer holds the outline's middle: its left and top halves
        // (view units, as the pointer is read) stay inside the window; a
        // half too large for the window is not held.
        auto hold = [](LONG edge, LONG far, int half) {
            return edge + half < far - 1 ? edge + half : edge;
        };
        c.left = hold(c.left, c.right, *pasteX - box.left);
        c.top = hold(c.top, c.bottom, *pasteY - box.top);
        POINT p = centre;
        LPtoDP(dc, &p, 1);
        ClientToScreen(Sheet.MainWnd, &p);
        SetCursorPos(p.x, p.y);
    }
    int event = evMoved;
    POINT at, clicked{0, 0};
    do {
        POINT cur;
        GetMouse(Sheet.MainWnd, &cur);
        if (cur.x <= c.left || cur.x >= c.right || cur.y <= c.top || cur.y >= c.bottom)
            scrollOrHold(&cur, c);
        at = snapped(cur, paste);
        drawOutline(dc, lib, at, paste, centre);
        int nx, ny;
        // At the edge the sheet goes on scrolling while the pointer stays.
        if (cur.x < c.left + 1 || cur.x > c.right - 1 || cur.y < c.top + 1 || cur.y > c.bottom - 1)
            PollMoveOrClicks(&event, &nx, &ny);
        else
            WaitMoveOrClicks(&event, &nx, &ny);
        drawOutline(dc, lib, at, paste, centre);
        clicked = POINT{nx, ny};
        at = snapped(clicked, paste);
    } while (event < evClick || event > evKey);
    PenMode(dc, 13);
    // The drag holds the mouse wherever it goes: a part is placed only by a
    // click on the sheet. One on the window's title bar, its frame or
    // elsewhere places nothing and ends the drag, as a key does.
    if (event == evClick && !paste && !PtInRect(&sheet, clicked)) event = evKey;
    // A paste dropped past the window's left or top edge is held inside, as
    // its outline is while the pointer waits there: the items and their
    // labels stay on the sheet.
    if (event == evClick && paste) {
        at.x = std::max<int>(at.x, c.left + 1);
        at.y = std::max<int>(at.y, c.top + 1);
    }
    if (event == evClick) {
        *x = at.x;
        *y = at.y;
        if (!paste && !keepOutline) DrawObj(dc, lib, nullptr, at.x, at.y, dmNormal);
    }
    ReleaseDC(Sheet.MainWnd, dc);
}

ObjListNode *AddToObjList(ObjLibNode *lib, int x, int y)
{
    auto *d = static_cast<ObjListNode *>(SheetCalloc(1, sizeof(ObjListNode)));
    bool made = d != nullptr;
    // The device is linked only once its memory block and scope record exist.
    if (made && DeviceMemorySize(lib->type)) {
        d->memory = static_cast<uint8_t *>(SheetCalloc(1, DeviceMemorySize(lib->type)));
        made = d->memory != nullptr;
    }
    if (made) {
        d->type = lib->type;
        d->lib = lib;
        d->x = static_cast<int16_t>(x);
        d->y = static_cast<int16_t>(y);
        CopyLibDeviceData(d, lib);
        typeDefaults(d, lib);
        if (d->type == dtScope) made = SheetHooks.digital.addScopeRecord(d, false) >= 0;
    }
    if (!made) {
        FreeListNode(d);
        SheetOutOfMemory();
        return nullptr;
    }
    d->next = Circuit.ObjListHead->next;
    Circuit.ObjListHead->next = d;
    return d;
}

void SelectDevice(int menuId)
{
    if (!Sheet.IsMainWnd) return;
    char text[kMenuText] = {};
    if (!GetMenuString(GetMenu(ModelFrameWindow()), static_cast<UINT>(menuId), text, kMenuText,
                       MF_BYCOMMAND))
        return;
    int colour = text[0] == '*' ? 7 : 5;
    const char *name = text + 1;
    if (Circuit.MacroObjListPtr && StrMinusTildeCmp(name, Circuit.MacroObjListPtr->name) == 0) {
        DisplayMessage(msgMacroInUse, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ObjLibNode *lib = findLibRecord(name);
    if (!lib) return;
    bool macro = isMacroRecord(lib);
    if (macro && lib->type == dtSymbol) recolour(lib, colour);
    blankTextPins(lib);
    putCursorInMiddle();
    bool chosen;
    do {
        HideTheCursor();
        int x, y;
        WalkObj(lib, &x, &y, nullptr, nullptr, false, true);
        chosen = x != 0 || y != 0;
        if (chosen && Settings.RepeatOn) WaitLeftButtonUp();
        ShowTheCursor();
        if (x == 0 || y == 0) continue;
        ObjListNode *placed = macro ? placeMacro(lib, name, x, y, colour) : placeDevice(lib, x, y);
        if (!placed) break;
        drawPlaced(placed, dmNormal);
    } while (chosen && Settings.RepeatOn);
    if (Settings.Waves && lib->type == dtScope) ModelHooks.digital.updateWaveWindow();
}
