// Mouse click dispatch: what a left press in the circuit window does, by the
// interactive device under it and by the active tool; the double-click table.
#include "schematic/click.h"

#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "model/words.h"
#include "schematic/colors.h"
#include "schematic/deleting.h"
#include "schematic/devdraw.h"
#include "schematic/devgeom.h"
#include "schematic/hittest.h"
#include "schematic/macropins.h"
#include "schematic/moving.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/tracking.h"
#include "schematic/undo.h"
#include "schematic/wiremove.h"
#include "schematic/wiring.h"

#include <cctype>
#include <cstring>

namespace {

// A single window's worth of pulls of the window device; it stops on its own
// long before (the limit keeps a model that never does from hanging here).
constexpr int kWindowSteps = 10000;
constexpr int kRotaryShapes = 24; // shapes of a rotary switch drawn only in the library

// SendMessage returns only after the frame has handled the command, so a caller may select an
// item, call this and deselect again straight afterwards, as nameClick does.
void command(int id)
{
    SendMessage(ModelFrameWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0);
}

// Draws one device straight into the circuit window without waiting for a paint message. Device
// positions are in world units, so the scroll offsets are subtracted first. Without a circuit
// window there is nothing to draw on and the call does nothing.
void redraw(ObjListNode *d)
{
    if (!Sheet.IsMainWnd) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, dmNormal);
    ReleaseDC(Sheet.MainWnd, dc);
}

bool running()
{
    return SheetHooks.digital.simRunning() != FALSE;
}

// Changes a contact's state word with the switch nets undone around it.
void setContact(ObjListNode *d, int16_t value)
{
    SheetHooks.digital.restoreNodeNumbers();
    DrawContactMove(d, value);
    SheetHooks.digital.adjustNodeNumbersForSwitches();
}

// Turns a rotary switch to the clicked area. pins[10] keeps the current position and pins[11] the
// one just left, plus 16. Going from position 3 to area 5 gives pins[11] = 19 and pins[10] = 5.
// When pins[10] was 0 there is no position to leave, and pins[11] stays as it was. pins[12] is 1
// only while this function runs, so it marks the redraw made from here.
void rotaryClick(ObjListNode *d, int area)
{
    d->pins[12] = 1;
    if (d->pins[10] != 0) d->pins[11] = static_cast<int16_t>(d->pins[10] + 16);
    d->pins[10] = static_cast<int16_t>(area);
    ShapeNode *saved = d->lib->shapes, *s = saved;
    // The walk stops at the last shape when the list has fewer than 24 to skip, so s turns null
    // only if the list was empty.
    for (int i = 0; i < kRotaryShapes && s && s->next; i++)
        s = s->next;
    // The library record is made to start at the later shapes just for the redraw below. The head
    // must be put back before leaving, because the record does not belong to this device alone and
    // the skipped shapes are reachable only through it.
    d->lib->shapes = s;
    SheetHooks.digital.restoreNodeNumbers();
    redraw(d);
    SheetHooks.digital.adjustNodeNumbersForSwitches();
    d->lib->shapes = saved;
    d->pins[12] = 0;
}

// Operates the device according to the click kind of its type. area is the nonzero shape number
// found by ShapeAtXY, and only the elevator and the rotary switch use it.
void interactiveClick(ObjListNode *d, int area)
{
    switch (DevTypeOf(d->type).click) {
    case ckToggle: setContact(d, d->pins[pwContact] ? 0 : 1); break;
    case ckKey: SelectKeyNode(d); break;
    case ckWindow:
        // pins[11] is the stop signal: it is cleared here and the loop steps the window until the
        // model sets it. While the simulation runs the loop makes no step at all, so the click
        // then only clears the pin.
        d->pins[11] = 0;
        for (int i = 0; !running() && d->pins[11] == 0 && i < kWindowSteps; i++)
            SheetHooks.digital.simWindow(d);
        break;
    case ckRocket:
        d->pins[10] = -1;
        SheetHooks.digital.simRocket(d);
        break;
    case ckCar:
        d->pins[10] = -1;
        SheetHooks.digital.simCar(d);
        break;
    case ckElevator:
        // Each area has its own word from pins[14] on, so area 2 loads the device's delay into
        // pins[16]. The test keeps an area beyond the pin array from writing outside it.
        if (14 + area < kPins) d->pins[14 + area] = d->delay;
        break;
    case ckButton: {
        // The pressed state depends on the type: dtButtonOpen goes to 1 and the other button types
        // to 0. With the simulation stopped the contact goes back at once, so the press is a short
        // pulse. With it running, holdPushButton takes over and the contact is not returned here.
        bool open = d->type == dtButtonOpen;
        setContact(d, open ? 1 : 0);
        if (running())
            SheetHooks.digital.holdPushButton(d);
        else
            setContact(d, open ? 0 : 1);
        break;
    }
    case ckRotary: rotaryClick(d, area); break;
    case ckNone: break;
    }
}

// While the plot windows are shown, a double-click on a multimeter opens its
// dialog; true when it did.
bool multimeterClick(POINT p, DWORD time)
{
    ObjListNode *d;
    if (!ObjectAtXY(p.x, p.y, &d) || d->type != dtMultimeter) return false;
    // A first click only notes its time and reports false, so MainWindowClick goes on treating it
    // as an ordinary press.
    if (!WithinDoubleClick(Selection.deviceClickTime, time)) {
        Selection.deviceClickTime = time;
        return false;
    }
    // The dialog is run without a device argument, so the multimeter is made the selection first,
    // and the selection is dropped once the dialog returns.
    DeselectItems();
    SelectObjects(d);
    SheetHooks.app.runDialog(sdMultimeter);
    DeselectItems();
    return true;
}

// The macro symbol under definition, when there is one.
ObjListNode *definingSymbol()
{
    return Circuit.MacroObjListPtr && IsMacroType(Circuit.MacroObjListPtr->type)
               ? Circuit.MacroObjListPtr
               : nullptr;
}

// The pin of the macro symbol under definition within 3 units; 0 when none.
int symbolPinAt(POINT p)
{
    // The hit test takes the coordinates by pointer, so it gets copies and the caller's point
    // stays as clicked.
    ObjListNode *symbol = definingSymbol();
    int x = p.x, y = p.y, pin = 0;
    if (!symbol ||
        !PinOfDeviceAtXY(symbol, &x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &pin))
        return 0;
    return pin;
}

WireListNode *wireAt(POINT p)
{
    int x = p.x, y = p.y;
    int16_t node;
    WireListNode *w;
    return WireAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &w, &node) ? w : nullptr;
}

// The bus dialog a wire opens: cmdEditBusWireNumber for a bus wire,
// cmdEditBusConnection for a tap, 0 else.
int busCommand(const WireListNode *w)
{
    // The bus flag is tested first, so a wire that is a bus itself opens the number dialog even if
    // it also has a bus connection.
    if (w->flags & ifBusOrDigital) return cmdEditBusWireNumber;
    return BusWireConnection(w) ? cmdEditBusConnection : 0;
}

/* ---- Tools ------------------------------------------------------------------ */

void doubleClicks(POINT p, DWORD time, ObjListNode *firstDevice, WireListNode *firstWire)
{
    // firstDevice and firstWire are what was selected before this press. A second press counts as
    // a double-click only on that same device or wire, so two quick clicks on different devices
    // open nothing. Pins of the symbol under definition are tested before the device itself and go
    // by time alone. A press on bare sheet takes the typed keys away from the keypad or keyboard.
    ObjListNode *d;
    if (ObjectAtXY(p.x, p.y, &d)) {
        if (symbolPinAt(p)) {
            if (WithinDoubleClick(Selection.pinClickTime, time))
                command(cmdEditMacroPin);
            else
                Selection.pinClickTime = time;
        } else if (d == firstDevice && WithinDoubleClick(Selection.deviceClickTime, time)) {
            ObjectDoubleClick(d);
        } else {
            Selection.deviceClickTime = time;
        }
    } else if (WireListNode *w = wireAt(p)) {
        if (w == firstWire && WithinDoubleClick(Selection.wireClickTime, time)) {
            // A double-click on a wire with no bus dialog is accepted and does nothing.
            if (int id = busCommand(w)) command(id);
        } else {
            Selection.wireClickTime = time;
        }
    } else {
        SelectKeyNode(nullptr);
    }
}

// Runs the arrow tool's press in a fixed order: device labels, click selection, text fields,
// dragging, then double-clicks. Each stage may end the press.
void arrowClick(POINT p, DWORD time)
{
    EndTextEdit();
    if (LabelAtXY(p, time)) return;
    // The old selection must be read before DeselectActiveItems runs. The double-click tests below
    // compare the item under the point with what the previous press had selected.
    auto *firstText =
        Selection.selTextList ? static_cast<TextNode *>(Selection.selTextList->item) : nullptr;
    WireListNode *firstWire = FirstSelectedWire();
    ObjListNode *firstDevice = FirstSelectedDevice();
    DeselectActiveItems();
    // Zero means the press started a wire, which leaves nothing to drag or open.
    if (!DoSelect(p)) return;
    TextNode *t = TextAtPoint(p);
    // TextAtPoint answers with the list head when no field is hit, so the head stands for none
    // here and must not be used as a field.
    if (t != Circuit.TextListHead) {
        // A field still selected after the deselection above is toggled off by this press.
        // Otherwise a quick second press on the same field starts editing it, and any other press
        // selects it and restarts the interval.
        if (t->flags & ifSelected) {
            DeselectField(t);
        } else if (t == firstText && WithinDoubleClick(Selection.textClickTime, time)) {
            IBeamClick(p);
        } else {
            Selection.textClickTime = time;
            SelectTextField(p, t);
        }
        return;
    }
    if (View.shiftClick) return;
    // A button released within 200 ms is a click and never starts a drag. A longer press tries to
    // move what lies under the point, and if nothing is there it becomes a selection drag. After a
    // move the press still reaches the double-click test, which notes its time.
    if (!ReleasedWithin(time, 200) && !DoMove(p)) {
        DoClickDrag(p);
        return;
    }
    doubleClicks(p, time, firstDevice, firstWire);
}

void deselectEverything()
{
    DeselectWires();
    DeselectItems();
    PurgeSelTextList(true);
}

// Picks the naming command by what lies under the point: a probe or macro input/output first, then
// a bus wire or tap, then a pin or the body of the macro symbol under definition. A press that
// finds nothing to name beeps. A plain wire counts as nothing to name, and it also hides a symbol
// beneath it, since the wire branch is taken first.
void nameClick(POINT p)
{
    deselectEverything();
    ObjListNode *d;
    int id = 0;
    bool onDevice = ObjectAtXY(p.x, p.y, &d);
    if (onDevice && (d->type == dtScope || d->type == dtMacroIn || d->type == dtMacroOut)) {
        SelectObjects(d);
        id = d->type == dtScope ? cmdEditProbeName : cmdEditInOut;
    } else if (WireListNode *w = wireAt(p)) {
        id = busCommand(w);
        if (id) SelectWire(w, &Selection.selWireList);
    } else if (ObjListNode *symbol = definingSymbol()) {
        if (int pin = symbolPinAt(p)) {
            SelectPin(static_cast<int16_t>(pin), symbol);
            id = cmdEditMacroPin;
        } else if (onDevice && d == symbol) {
            SelectObjects(symbol);
            id = cmdEditMacroName;
        }
    }
    if (!id) {
        MessageBeep(1);
        return;
    }
    // The command works on the item selected above, so the selection may be cleared only after the
    // command has returned.
    command(id);
    deselectEverything();
}

void deleteClick(POINT p)
{
    if (View.shiftClick) {
        CutWire(p);
    } else if (int pin = symbolPinAt(p)) {
        // The pin's erasing takes from the outline under it: the window is
        // redrawn as the Delete Items command redraws it.
        DeletePin(static_cast<int16_t>(pin), definingSymbol());
        RefreshIfAuto();
    } else {
        DeleteToolClick();
    }
}

// Probes the analog node under the point for the current plot window. Without Ctrl, the window
// found by analysisWindowIndex is served first if it is a different one.
void analogProbeClick(POINT p, bool ctrl)
{
    SheetAnalogHooks &analog = SheetHooks.analog;
    int index = Session.PlotWindowIndex;
    // A nonzero plot cursor is taken from the current window and invalidated before the new probe.
    if (int cursor = analog.takePlotCursor(index)) analog.invalCursor(cursor, index, 0);
    if (!ctrl) {
        int op = analog.analysisWindowIndex(0, 16);
        if (op >= 0 && op != index) {
            // The shift state belongs to this press. It is kept across the messages and the extra
            // probe below, so the final probe sees it as it was at the click.
            BOOL shift = View.shiftClick;
            // The plot window index is switched only for the extra probe, then set back, so the
            // final probe goes to the window that was current at the start.
            SetPlotWindowIndex(op);
            HWND w = analog.plotWindow(op);
            HWND focus = GetFocus();
            if (w) SendMessage(w, WM_ACTIVATE, 1, 0);
            analog.probeAnalogNode(p.x, p.y, ctrl, 0, 0);
            if (w) {
                // The meter took the probe (and the focus) for a moment; the
                // circuit window, clicked, stays the one active window, in
                // the frame that is active again.
                SendMessage(w, WM_ACTIVATE, 0, 0);
                SendMessage(w, WM_NCACTIVATE, FALSE, 0);
                if (IsWindow(focus)) SetFocus(focus);
                if (Sheet.IsMainWnd) SendMessage(Sheet.MainWnd, WM_NCACTIVATE, TRUE, 0);
            }
            SetPlotWindowIndex(index);
            View.shiftClick = shift;
        }
    }
    analog.probeAnalogNode(p.x, p.y, ctrl, 1, 1);
}

// A negative plot window index means no plot window is current, and the press toggles a digital
// node instead of probing an analog one.
void probeClick(POINT p, bool ctrl)
{
    if (Session.PlotWindowIndex < 0)
        SheetHooks.digital.toggleNodeState();
    else
        analogProbeClick(p, ctrl);
}

// The pin tools are numbered in groups of four directions, the first four without a sign and the
// later ones with '+'. The seventh tool has i = 6, which gives '+' and 6 % 4 = 2, so 'u'.
void pinToolClick(int tool)
{
    static const char kDirections[4] = {'l', 'r', 'u', 'd'};
    int i = tool - toolFirstPin;
    PlacePin(i < 4 ? 0 : '+', kDirections[i % 4]);
}

} // namespace

/* ---------------------------------------------------------------------------
 * The arrow tool: device labels, the click selection and the drag
 * ------------------------------------------------------------------------- */

namespace {

// An offset of 0 means the device has no such text. Otherwise the global show setting wins over
// the hide setting, and hide wins over the device's own flag. With both settings off, the flag
// alone decides.
bool labelShown(int16_t offset, BOOL show, BOOL hide, int16_t flags, int16_t flag)
{
    return offset != 0 && (show || (!hide && (flags & flag)));
}

// The first shown label of a device under the point.
bool labelHit(ObjListNode *d, POINT p, RECT **box, int16_t *offset)
{
    DeviceStrings &s = d->s;
    struct Label {
        RECT *box;
        int16_t offset;
        bool shown;
    };
    const Label labels[3] = {
        {&s.labelBox, s.labelOffset,
         labelShown(s.labelOffset, Settings.fShowDeviceLabel, Settings.fHideDeviceLabel, d->flags,
                    ifShowLabel)},
        {&s.desigBox, s.desigOffset,
         labelShown(s.desigOffset, Settings.fShowDesignation, Settings.fHideDesignation, d->flags,
                    ifShowDesig)},
        {&s.packageBox, s.packageOffset,
         labelShown(s.packageOffset, Settings.fShowPackage, Settings.fHidePackage, d->flags,
                    ifShowPackage)},
    };
    // Where labels overlap, the device label wins over the designation, and that over the package.
    // The box returned points into the device, so the drag can store the new place through it.
    for (const Label &l : labels) {
        if (!l.shown) continue;
        // Label boxes are kept relative to the device's position. A copy is moved to view
        // coordinates, leaving the stored box unchanged.
        RECT r = *l.box;
        OffsetRect(&r, d->x - View.XOffset, d->y - View.YOffset);
        if (PtWithin(r, p)) {
            *box = l.box;
            *offset = l.offset;
            return true;
        }
    }
    return false;
}

// Drags a device label with the text box outline and stores where it went.
void dragLabel(ObjListNode *d, RECT *box, int16_t offset)
{
    if (!Sheet.IsMainWnd) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    int ox = d->x - View.XOffset, oy = d->y - View.YOffset;
    const char *text = DeviceString(d->s, offset);
    // Drawing the text in the background colour wipes it from its old place before the outline
    // starts moving.
    DrawLabel(dc, box->left + ox, box->bottom + oy + 2, text, Drawing.DefinedColors[ciCircuitBkgnd],
              0, false);
    // The outline drag takes the label's box in world units.
    RECT textBox = *box, editBox = *box;
    OffsetRect(&textBox, d->x, d->y);
    OffsetRect(&editBox, d->x, d->y);
    POINT p;
    GetMouse(Sheet.MainWnd, &p);
    WalkTextRect(&textBox, &editBox, p);
    // The box goes back to device-relative units, so the label follows its device later on. With
    // the device at x = 200, a label dropped at world x = 240 is stored as 40.
    OffsetRect(&textBox, -d->x, -d->y);
    *box = textBox;
    DrawLabel(dc, box->left + ox, box->bottom + oy + 2, text, Drawing.DefinedColors[ciSelect], 0,
              false);
    ReleaseDC(Sheet.MainWnd, dc);
}

} // namespace

// Looks through the devices in list order and handles the first one with a shown label under the
// point. The list is a ring, so reaching its head again ends the search.
int LabelAtXY(POINT p, DWORD messageTime)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (!Eligible(d) || !d->s.data) continue;
        RECT *box;
        int16_t offset;
        if (!labelHit(d, p, &box, &offset)) continue;
        // The second press counts as a double-click only if the device is already the first one
        // selected.
        bool twice =
            FirstSelectedDevice() == d && WithinDoubleClick(Selection.lastLabelClick, messageTime);
        if (!twice) Selection.lastLabelClick = messageTime;
        // The device is selected before its editor opens, because the editor works on the selected
        // device.
        if (!(d->flags & ifSelected)) SelectObjects(d);
        if (twice)
            ObjectDoubleClick(d);
        else
            dragLabel(d, box, offset);
        return 1;
    }
    Selection.lastLabelClick = messageTime;
    return 0;
}

// Tries a device pin first, then a loose wire end, a wire segment and last a device body. Pins and
// wire ends have to come before the rest, since they lie on devices and wires that would otherwise
// take the press. The result is 1 even when nothing was hit, so the caller goes on to its text and
// drag stages.
int DoSelect(POINT p)
{
    int x = p.x, y = p.y, pin;
    int16_t node;
    ObjListNode *device;
    if (PinAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &device, &pin, &node)) {
        if (device == Circuit.MacroObjListPtr && IsMacroType(device->type)) {
            SelectPin(static_cast<int16_t>(pin), device);
            return 1;
        }
        // With arrow wiring on, a press on a pin starts a wire. Holding Shift selects the device
        // instead.
        if (Sheet.ArrowWire && !View.shiftClick) {
            ModelHooks.digital.setSimVarsToStopped();
            Wire(p);
            return 0;
        }
        SelectObjects(device);
        return 1;
    }
    // The pin search took x and y by pointer, so they are set back to the clicked point before the
    // next search.
    x = p.x;
    y = p.y;
    int end, wasAttached = 0;
    if (Sheet.ArrowWire && EndOfWireAtXY(&x, &y, &end, &wasAttached)) {
        ModelHooks.digital.setSimVarsToStopped();
        Wire(p);
        return 0;
    }
    WireListNode *wire;
    XYPair *from, *to;
    int direction;
    if (WireSegmentAtXY(p, &wire, &from, &to, &direction))
        SelectWire(wire, &Selection.selWireList);
    else if (ObjectAtXY(p.x, p.y, &device))
        SelectObjects(device);
    return 1;
}

int DoMove(POINT p)
{
    if (!Sheet.IsMainWnd) return 0;
    POINT q = p;
    bool pinDragged = false;
    if (Circuit.MacroObjListPtr) {
        int x = p.x, y = p.y, pin;
        int16_t node;
        ObjListNode *device;
        if (PinAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &device, &pin, &node)) {
            // A pin that is hit gives its own coordinates. The drag, or the wire and device search
            // below, then starts exactly on the pin and not up to the hit tolerance beside it.
            q = POINT{x, y};
            if (device == Circuit.MacroObjListPtr && IsMacroType(device->type)) {
                MovePin(static_cast<int16_t>(pin), device, q);
                pinDragged = true;
            }
        }
    }
    if (!pinDragged) {
        WireListNode *wire;
        XYPair *from, *to;
        int direction;
        ObjListNode *device;
        if (WireSegmentAtXY(q, &wire, &from, &to, &direction)) {
            // The undo state is built before the move, while wires and devices still hold their
            // old positions.
            ChangeUndo(usMove);
            BuildUndoMoveWireList(wire, nullptr);
            MoveWire(q, wire, from, to, direction);
        } else if (ObjectAtXY(q.x, q.y, &device)) {
            ChangeUndo(usMove);
            if (BuildUndoMoveObjectList(device)) SheetOutOfMemory();
            BuildUndoMoveWireList(nullptr, device);
            MoveObject(device, q.x, q.y);
        } else {
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return 0;
        }
    }
    POINT now;
    GetMouse(Sheet.MainWnd, &now);
    // Redraws only if the mouse is no longer where the press was. With automatic refresh the whole
    // window is painted at once, otherwise just the selected objects are drawn.
    if (!EqualPt(now, p)) {
        if (Settings.AutoRefresh) {
            SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
        } else {
            HDC dc;
            GetaDC(Sheet.MainWnd, &dc);
            DrawSelectedObjects(dc, dmSelected);
            ReleaseDC(Sheet.MainWnd, dc);
        }
    }
    IndicateChange();
    return 1;
}

/* ---------------------------------------------------------------------------
 * Dispatch
 * ------------------------------------------------------------------------- */

void MainWindowClick(int x, int y, bool ctrl)
{
    // This is the time of the mouse message itself, so delays in handling it do not stretch the
    // double-click intervals.
    DWORD time = GetMessageTime();
    SetRectEmpty(&Selection.selectRect);
    POINT p{x, y};
    if (Sheet.ActiveTool == toolArrow || Sheet.ActiveTool == toolProbe) {
        ObjListNode *d;
        // An interactive shape takes the press before any tool does, but only while its device is
        // not selected. A selected switch can therefore be dragged without being operated. The
        // area test must come first, as d is used only when a shape was found.
        if (int area = ShapeAtXY(p, &d); area && !(d->flags & ifSelected)) {
            interactiveClick(d, area);
            return;
        }
        if (running() && Session.PlotWindowIndex >= 0 && multimeterClick(p, time)) return;
        for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
            if (TypeHas(o->type, tfDisplay)) SetFlag(&o->flags, ifRedraw);
    }
    // While the simulation runs or has steps behind it, only the probe tool goes on, so the other
    // tools cannot edit the circuit.
    if (Sheet.ActiveTool != toolProbe && (running() || SheetHooks.digital.stepCount() > 0)) return;
    switch (Sheet.ActiveTool) {
    case toolArrow: arrowClick(p, time); break;
    case toolDelete: deleteClick(p); break;
    case toolWire:
        ModelHooks.digital.setSimVarsToStopped();
        Wire(p);
        break;
    case toolProbe: probeClick(p, ctrl); break;
    case toolText: IBeamClick(p); break;
    case toolName: nameClick(p); break;
    default:
        if (Sheet.ActiveTool >= toolFirstPin && Sheet.ActiveTool <= toolLastPin)
            pinToolClick(Sheet.ActiveTool);
        else
            return;
        break;
    }
    SheetHooks.app.setOpenDim();
}

void ObjectDoubleClick(ObjListNode *d)
{
    // The editor comes from the open kind in the type table: either a dialog run through the
    // application hook or a command sent to the frame.
    int (*dialog)(int) = SheetHooks.app.runDialog;
    switch (DevTypeOf(d->type).open) {
    case opPulser: dialog(sdPulser); break;
    case opColors: dialog(sdColors); break;
    case opProbeName: command(cmdEditProbeName); break;
    case opPROM: dialog(sdPROM); break;
    case opDataSeq: dialog(sdDataSeq); break;
    case opInOut: command(cmdEditInOut); break;
    case opTravel: dialog(sdTravelDistance); break;
    case opSignalGen: SheetHooks.analog.editSignalGen(); break;
    case opMultimeter: dialog(sdMultimeter); break;
    case opData:
        // The order matters: the macro symbol under definition gets its name edited even if its
        // prefix would also allow a model. Next come devices that take a model, and all others
        // open the device data.
        if (IsMacroType(d->type) && d == definingSymbol())
            command(cmdEditMacroName);
        else if (UseModelSubcircuit(d))
            dialog(sdSelectModel);
        else
            command(cmdEditDeviceData);
        break;
    }
}

void SelectKeyNode(ObjListNode *d)
{
    if (ObjListNode *k = Selection.KeyNodePtr) {
        if (k != d) {
            // The pointer is cleared before the redraw, so the old device is drawn as one that no
            // longer takes keys.
            Selection.KeyNodePtr = nullptr;
            redraw(k);
        } else if (d->type == dtHexKeypad) {
            // The value runs from 0 to 15 and wraps, with its character kept in step: 9 becomes 10
            // and 'A', 15 becomes 0 and '0'.
            int v = d->pins[pwKeypadValue] + 1;
            if (v < 0 || v > 15) v = 0;
            d->pins[pwKeypadValue] = static_cast<int16_t>(v);
            d->pins[pwKeypadChar] = static_cast<int16_t>(v < 10 ? '0' + v : 'A' + v - 10);
        } else if (d->type == dtKeyboard) {
            int c = d->pins[pwKeyChar] + 1;
            // Characters stay within printable ASCII, so 126 is followed by 32, the space, and a
            // value outside the range also restarts there.
            if (c < 32 || c > 126) c = 32;
            d->pins[pwKeyChar] = static_cast<int16_t>(c);
            d->pins[pwKeyWaiting] = 1;
        }
    }
    Selection.KeyNodePtr = d;
    if (d) redraw(d);
}

int UseModelSubcircuit(const ObjListNode *d)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(d->s.zirovPrefix)));
    if (d->type == dtOpto) return c == 'X';
    // The test against 0 is needed since strchr also finds the terminating null, which would make
    // an empty prefix match. A prefix of 'q' is accepted as 'Q', while 'R' is not.
    if (IsMacroType(d->type) && c != 0) return std::strchr("DJMOQSUWXZ", c) != nullptr;
    return 0;
}
