// Analog probes: clicks on the sheet turned into traces of the current plot
// window, their labelled marks on the sheet, and the probe lists saved with
// the circuit and put back into new plot windows.
#include "plot/probe.h"

#include "plot/plotcursor.h"
#include "plot/plotimage.h"
#include "plot/plotscale.h"
#include "plot/plotdraw.h"
#include "plot/rawread.h"
#include "analog/netlist.h"
#include "analog/results.h"
#include "analog/shellhooks.h"
#include "model/binio.h"
#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/hittest.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Analog kinds of the library records: the independent sources.
constexpr int32_t kCurrentSource = 20, kVoltageSource = 26;
constexpr int kMarkText = kNameLen; // characters a mark shows of a name

bool isWindow(int index)
{
    return index >= 0 && index < kPlotWindows && Plots.WindowList[index].window;
}

// The whole client area erased and painted at once.
void repaintNow(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// The suffix of a pin's vector name, or null when the pin has none.
const char *pinSuffix(const ObjListNode *d, int pin)
{
    int32_t kind = d->lib ? d->lib->analogKind : 0;
    if (kind == kVoltageSource || kind == kCurrentSource) return "#branch";
    if (TypeHas(d->type, tfBranchProbe)) return "#branch";
    if (d->type != dtSymbol) return nullptr;
    if (kind == 4) return "#internal";
    if (kind == 5 || kind == 6) return pin == 2 ? "#base" : pin == 1 ? "#collector" : "#emitter";
    if (kind >= 7 && kind <= 12) return pin == 2 ? "#gate" : pin == 1 ? "#drain" : "#source";
    return nullptr;
}

// The vectors of a wire's node; the ground net has none.
ProbeTarget wireTarget(int node, int index, POINT sheet)
{
    ProbeTarget target;
    target.hit = true;
    target.sheet = sheet;
    target.ground = node == Sheet.GndNode;
    const plot *p = isWindow(index) ? Plots.WindowList[index].shownPlot : nullptr;
    if (!target.ground && p)
        for (const dvec *v = p->pl_dvecs; v; v = v->v_next)
            if (v->v_name && NameHoldsNode(v->v_name, node)) target.names.push_back(v->v_name);
    return target;
}

// The vector of a device's pin; a pin without one on the ground net, and
// the ground connector, are ground.
ProbeTarget pinTarget(const ObjListNode *device, int pin, int index, POINT sheet)
{
    ProbeTarget target;
    target.hit = true;
    target.sheet = sheet;
    std::string name = device->type == dtGround ? std::string() : PinVectorName(device, pin);
    if (const dvec *v = name.empty() ? nullptr : FindPlotVariable(name.c_str(), index))
        target.names.push_back(v->v_name);
    else
        target.ground = device->type == dtGround || device->pins[pin] == Sheet.GndNode;
    return target;
}

/* ---------------------------------------------------------------------------
 * Traces of the window
 * ------------------------------------------------------------------------- */

// Takes a trace out of the window's selection, erasing its offset readouts.
void unselect(PlotWindow &rec, int index, const TraceNode *t)
{
    if (rec.selectedTrace != t) return;
    DrawCursorVal(index, nullptr, 22, 7, 1, 0);
    DrawCursorVal(index, nullptr, 22, 8, 1, 0);
    rec.selectedTrace = nullptr;
}

// Unlinks and frees a trace, its mark erased with draw.
void removeTrace(PlotWindow &rec, int index, TraceNode *t, int draw)
{
    for (TraceNode **link = &rec.traces; *link; link = &(*link)->next)
        if (*link == t) {
            *link = t->next;
            break;
        }
    unselect(rec, index, t);
    if (draw) DrawAnalogProbe(nullptr, t, 22);
    std::free(t);
}

void removeAllTraces(PlotWindow &rec, int index, int draw)
{
    while (rec.traces)
        removeTrace(rec, index, rec.traces, draw);
}

TraceNode *traceNamed(const PlotWindow &rec, const std::string &name)
{
    for (TraceNode *t = rec.traces; t; t = t->next)
        if (name == t->name) return t;
    return nullptr;
}

// A log Y axis cannot show the vector: ask to go linear. false when the
// user keeps the log axis (the trace is left out).
bool fitLogAxis(PlotWindow &rec, const char *name)
{
    if (!CanDisplayLogScale(rec, name)) return true;
    if ((rec.gridFlags & gfLogY) &&
        DisplayMessage(msgNotLogScale, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    rec.gridFlags = (int16_t)((rec.gridFlags & ~gfLogY) | gfNoLogY);
    return true;
}

// A new trace at the head of the list, placed at sheet point at.
bool addTrace(PlotWindow &rec, const std::string &name, POINT at)
{
    if (!fitLogAxis(rec, name.c_str())) return false;
    auto *t = (TraceNode *)std::calloc(1, sizeof(TraceNode));
    if (!t) return false;
    GetNextPlotLine(rec.traces, t);
    t->next = rec.traces;
    rec.traces = t;
    std::snprintf(t->name, sizeof t->name, "%s", name.c_str());
    t->sheetX = (int16_t)at.x;
    t->sheetY = (int16_t)at.y;
    GetThePlotInfoStruct(rec.window, rec);
    SendMessage(rec.window, WM_NCPAINT, 1, 0);
    return true;
}

void clearReference(PlotWindow &rec)
{
    rec.reference = nullptr;
    rec.refX = rec.refY = 0;
}

// Ctrl on a vector: it becomes the reference when it is a voltage.
void setReference(PlotWindow &rec, int index, const std::string &name, POINT at, int draw)
{
    if (draw) DrawAnalogRef(nullptr, index, 22);
    rec.refX = (int16_t)at.x;
    rec.refY = (int16_t)at.y;
    rec.reference = FindPlotVariable(name.c_str(), index);
    if (!rec.reference || !IsVoltage(rec.reference)) {
        clearReference(rec);
        MessageBeep(0);
    }
    if (Settings.AutoRefresh)
        RepaintCircuitNow();
    else if (draw)
        DrawAnalogRef(nullptr, index, 0);
}

// Adds (or with shift removes) the traces of the names; whether any was
// removed.
bool addTraces(PlotWindow &rec, int index, const ProbeTarget &target, bool shift, int draw)
{
    bool removed = rec.traces && !shift;
    if (!shift) removeAllTraces(rec, index, draw);
    for (const std::string &name : target.names) {
        if (TraceNode *t = shift ? traceNamed(rec, name) : nullptr) {
            removeTrace(rec, index, t, draw);
            removed = true;
        } else {
            addTrace(rec, name, target.sheet);
        }
    }
    return removed;
}

void drawTraceMarks(const PlotWindow &rec)
{
    for (const TraceNode *t = rec.traces; t; t = t->next)
        DrawAnalogProbe(nullptr, t, 0);
}

// After a change: the layout, the cursors on the plot and the window
// repainted at once.
void refreshWindow(PlotWindow &rec, int index)
{
    GetThePlotInfoStruct(rec.window, rec);
    SetTheCursorValues(index);
    repaintNow(rec.window);
}

/* ---------------------------------------------------------------------------
 * Marks
 * ------------------------------------------------------------------------- */

// The probe symbol drawn at a sheet point with a text in a colour; its
// rounded rectangle fits the text.
void drawMark(HDC dc, const char *text, int16_t color, int x, int y, int mode)
{
    ObjLibNode *lib = AnalogShell.probeSymbol;
    if (!lib || !lib->shapes || (!dc && !CircuitWindow())) return;
    ShapeNode &shape = *lib->shapes;
    const ShapeNode keptShape = shape;
    const int16_t keptFlags = lib->instanceFlags;
    char keptName[sizeof lib->name];
    std::memcpy(keptName, lib->name, sizeof keptName);
    std::snprintf(lib->name, sizeof lib->name, "%.*s", kMarkText, text);
    int half = (int)std::strlen(lib->name) * 7 / 2 + 2;
    shape.pts[0] = (int16_t)-half;
    shape.pts[2] = (int16_t)half;
    shape.color = color;
    lib->instanceFlags = (int16_t)(lib->instanceFlags | ifShowName);
    DrawObj(dc, lib, nullptr, x - View.XOffset, y - View.YOffset, mode);
    shape = keptShape;
    lib->instanceFlags = keptFlags;
    std::memcpy(lib->name, keptName, sizeof keptName);
}

/* ---------------------------------------------------------------------------
 * Saved probes
 * ------------------------------------------------------------------------- */

// What a trace lies on: the wire at its sheet point, or the pin there. A
// trace put back on a pin sits at the pin's tip, where its wire ends too:
// the wire counts only when its node is the trace's, so a pin's current
// stays a pin probe however often it is saved.
struct TracePlace {
    int part = 0; // wire segment or pin number; 0 for nothing
    POINT view{}; // the point moved onto it
    int16_t node = 0;
    WireListNode *wire = nullptr;
    ObjListNode *device = nullptr;
};

TracePlace placeOf(const TraceNode *t)
{
    TracePlace wire, pin;
    wire.view = pin.view = POINT{t->sheetX - View.XOffset, t->sheetY - View.YOffset};
    int x = wire.view.x, y = wire.view.y;
    wire.part =
        WireAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &wire.wire, &wire.node);
    wire.view = POINT{x, y};
    if (wire.part && NameHoldsNode(t->name, wire.node)) return wire;
    x = pin.view.x;
    y = pin.view.y;
    if (PinAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &pin.device, &pin.part,
                &pin.node)) {
        pin.view = POINT{x, y};
        return pin;
    }
    return wire;
}

// The saved probe of a trace; null when nothing lies at its point or memory
// ran out (out of memory ends the list).
ProbeNode *saveProbe(const TraceNode *t, bool *outOfMemory)
{
    TracePlace at = placeOf(t);
    if (!at.part) return nullptr;
    auto *p = (ProbeNode *)std::calloc(1, sizeof(ProbeNode));
    *outOfMemory = !p;
    if (!p) return nullptr;
    putI16(p->image + 4, (int16_t)(at.view.x + View.XOffset));
    putI16(p->image + 6, (int16_t)(at.view.y + View.YOffset));
    putI16(p->image + 8, at.node);
    putI16(p->image + 10, t->offsetX);
    putI16(p->image + 12, t->offsetY);
    putI16(p->image + 14, (int16_t)at.part);
    p->device = at.device;
    p->wire = at.wire;
    return p;
}

void saveProbes(const PlotWindow &rec, PlotWindowRec &shadow)
{
    ProbeNode **link = &shadow.probes;
    bool outOfMemory = false;
    for (const TraceNode *t = rec.traces; t && !outOfMemory; t = t->next) {
        if (ProbeNode *p = saveProbe(t, &outOfMemory)) {
            *link = p;
            link = &p->next;
        }
    }
}

// Whether the wire or pin a probe was saved on is still at its place.
bool probeStillThere(const ProbeNode *p)
{
    int x = getI16(p->image + 4) - View.XOffset, y = getI16(p->image + 6) - View.YOffset;
    int16_t node = 0;
    int16_t part = getI16(p->image + 14);
    if (p->wire) {
        WireListNode *wire = nullptr;
        int hit = WireAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &wire, &node);
        return wire == p->wire && hit == part;
    }
    if (p->device) {
        ObjListNode *device = nullptr;
        int pin = 0;
        return PinAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &device, &pin, &node) &&
               device == p->device && pin == part;
    }
    return false;
}

// The view, cursors and modes of a saved record, taken by a live window.
void takeSavedView(PlotWindow &rec, const PlotWindow &saved)
{
    rec.cursorXa = saved.cursorXa;
    rec.cursorXb = saved.cursorXb;
    rec.cursorYa = saved.cursorYa;
    rec.cursorYb = saved.cursorYb;
    rec.zoomX = saved.zoomX;
    rec.zoomY = saved.zoomY;
    rec.panX = saved.panX;
    rec.panY = saved.panY;
    rec.panXFraction = saved.panXFraction;
    rec.panYFraction = saved.panYFraction;
    rec.refX = saved.refX;
    rec.refY = saved.refY;
    rec.gridFlags = saved.gridFlags;
    // A saved logarithmic axis that these results cannot show goes linear.
    FitLogAxes(rec);
    // The restore state bits belong to the first shadow record alone.
    const int32_t state = KindInFlags(akRestorePending | akShownAtSaving);
    rec.windowFlags = (saved.windowFlags & ~state) | (rec.windowFlags & state);
}

// Probes a saved probe quietly into window index; the probes after it add
// their traces to its.
void placeProbe(int index, const ProbeNode *p)
{
    POINT at{getI16(p->image + 4), getI16(p->image + 6)};
    // A pin is probed as itself: the wire that ends at its tip would take
    // the point.
    if (p->device)
        ProbeTargetInto(pinTarget(p->device, getI16(p->image + 14), index, at), 0, 0, 0);
    else
        ProbeAnalogNode(at.x - View.XOffset, at.y - View.YOffset, 0, 0, 0);
    View.shiftClick = 1;
}

// Probes a saved probe quietly into window index and gives the window the
// saved view; the new trace takes the probe's offsets.
void restoreProbe(int index, const PlotWindow &saved, const ProbeNode *p)
{
    PlotWindow &rec = Plots.WindowList[index];
    const TraceNode *before = rec.traces;
    placeProbe(index, p);
    takeSavedView(rec, saved);
    GetThePlotInfoStruct(rec.window, rec);
    for (int cursor = 1; cursor <= 4; cursor++)
        UpdateACursorValue(cursor, index, 0, 0);
    if (rec.traces && rec.traces != before) {
        rec.traces->offsetX = getI16(p->image + 10);
        rec.traces->offsetY = getI16(p->image + 12);
    }
}

// The saved probes of shadow record i put back into window index. Probes
// are placed oldest first, so the traces come back in their order and
// colours; those whose wire or pin is gone are dropped from the list.
void restoreWindow(int shadow, int index)
{
    PlotWindow saved;
    ReadShadowRecord(shadow, saved);
    SetPlotWindowIndex(index);
    if (saved.refX != 0 && saved.refY != 0)
        ProbeAnalogNode(saved.refX - View.XOffset, saved.refY - View.YOffset, 1, 0, 0);
    View.shiftClick = 0;
    std::vector<ProbeNode *> kept;
    ProbeNode **link = &Trailer.WindowListShadow[shadow].probes;
    while (ProbeNode *p = *link) {
        if (probeStillThere(p)) {
            kept.push_back(p);
            link = &p->next;
        } else {
            *link = p->next;
            std::free(p);
        }
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        restoreProbe(index, saved, *it);
}

// Whether two saved probes show one quantity: the same pin's, or the
// voltage of one node (on any of its wires).
bool sameQuantity(const ProbeNode *a, const ProbeNode *b)
{
    if (a->device || b->device)
        return a->device == b->device && getI16(a->image + 14) == getI16(b->image + 14);
    return getI16(a->image + 8) == getI16(b->image + 8);
}

// The probes saved for all windows whose wire or pin is still there, each
// quantity once, oldest first within a record and the records in order.
std::vector<const ProbeNode *> allSavedProbes()
{
    std::vector<const ProbeNode *> all;
    for (int i = 0; i < kPlotWindows; i++) {
        std::vector<const ProbeNode *> record;
        for (const ProbeNode *p = Trailer.WindowListShadow[i].probes; p; p = p->next)
            if (probeStillThere(p)) record.insert(record.begin(), p);
        for (const ProbeNode *p : record)
            if (std::none_of(all.begin(), all.end(),
                             [p](const ProbeNode *q) { return sameQuantity(p, q); }))
                all.push_back(p);
    }
    return all;
}

// A window of an analysis that no saved record is of (one added since the
// probes were saved) shows the saved probes of the other windows, in the
// view it opens with; the operating-point window, which shows one value,
// the first of them.
void probeNewWindow(int index, const std::vector<const ProbeNode *> &saved)
{
    SetPlotWindowIndex(index);
    View.shiftClick = 0;
    for (const ProbeNode *p : saved) {
        placeProbe(index, p);
        if (IsOpWindow(Plots.WindowList[index])) break;
    }
}

} // namespace

/* ---------------------------------------------------------------------------
 * What lies under a point
 * ------------------------------------------------------------------------- */

std::string PinVectorName(const ObjListNode *d, int pin)
{
    const char *suffix = pinSuffix(d, pin);
    std::string name = suffix ? NetlistName(d) : std::string();
    if (name.empty()) return name;
    for (char &c : name)
        c = (char)std::tolower((unsigned char)c);
    return name + suffix;
}

bool NameHoldsNode(const char *name, int node)
{
    const char *open = name;
    while ((open = std::strchr(open, '(')) && !std::isdigit((unsigned char)open[1]))
        open++;
    if (!open) return false;
    char *end = nullptr;
    long number = std::strtol(open + 1, &end, 10);
    return *end == ')' && number == node;
}

ProbeTarget FindProbeTarget(int x, int y, int index)
{
    WireListNode *wire = nullptr;
    ObjListNode *device = nullptr;
    int16_t node = 0;
    int px = x, py = y, pin = 0;
    if (WireAtXY(&px, &py, kHitTolerance, kHitTolerance, kPlainTest, 0, &wire, &node))
        return wireTarget(node, index, POINT{x + View.XOffset, y + View.YOffset});
    if (PinAtXY(&px, &py, kHitTolerance, kHitTolerance, kPlainTest, 0, &device, &pin, &node))
        return pinTarget(device, pin, index, POINT{x + View.XOffset, y + View.YOffset});
    return ProbeTarget{};
}

/* ---------------------------------------------------------------------------
 * Probing
 * ------------------------------------------------------------------------- */

void ProbeAnalogNode(int x, int y, BOOL setRef, int report, int draw)
{
    if (!isWindow(Session.PlotWindowIndex)) return;
    // The sheet's node numbers and designations name nothing sure in results
    // of an earlier state of the circuit: nothing is probed until it runs.
    if (!AnalogResultsCurrent()) {
        if (report) DisplayMessage(msgCircuitChanged, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ProbeTargetInto(FindProbeTarget(x, y, Session.PlotWindowIndex), setRef, report, draw);
}

void ProbeTargetInto(const ProbeTarget &target, BOOL setRef, int report, int draw)
{
    int index = Session.PlotWindowIndex;
    if (!isWindow(index)) return;
    PlotWindow &rec = Plots.WindowList[index];
    bool shift = View.shiftClick && !IsOpWindow(rec);
    bool hadTraces = rec.traces != nullptr;
    if (!target.hit) {
        MessageBeep(0);
        return;
    }
    if (target.names.empty()) {
        if (!(setRef && target.ground)) {
            if (report) DisplayMessage(msgNoPlotData, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (draw) DrawAnalogRef(nullptr, index, 22);
        clearReference(rec);
        if (Settings.AutoRefresh && report) RepaintCircuitNow();
    } else if (setRef) {
        setReference(rec, index, target.names.front(), target.sheet, draw);
    } else {
        bool removed = addTraces(rec, index, target, shift, draw);
        if (removed && Settings.AutoRefresh) {
            if (report) RepaintCircuitNow();
        } else if (draw && Settings.AnalogWaves && IsWindowVisible(rec.window)) {
            drawTraceMarks(rec);
        }
    }
    // Without traces the Y axis shows the X range, and the Y cursors read in
    // its scale: when the first traces come, or the last go, the Y cursors go
    // to the ends of the new Y range.
    if (hadTraces != (rec.traces != nullptr)) {
        GetThePlotInfoStruct(rec.window, rec);
        HomeYCursors(rec);
    }
    refreshWindow(rec, index);
}

int TakePlotCursor(int index)
{
    if (!isWindow(index)) return 0;
    int cursor = Plots.WindowList[index].activeCursor;
    Plots.WindowList[index].activeCursor = 0;
    return cursor;
}

/* ---------------------------------------------------------------------------
 * Marks on the sheet
 * ------------------------------------------------------------------------- */

void DrawAnalogProbe(HDC dc, const TraceNode *trace, int mode)
{
    if (trace) drawMark(dc, trace->name, trace->color, trace->sheetX, trace->sheetY, mode);
}

void DrawAnalogRef(HDC dc, int index, int mode)
{
    if (isWindow(index) && Plots.WindowList[index].reference)
        drawMark(dc, "Ref", Drawing.DefinedColors[ciSelect], Plots.WindowList[index].refX,
                 Plots.WindowList[index].refY, mode);
}

void DrawAnalogProbes(HDC dc, int index, int mode)
{
    if (!isWindow(index) || !Settings.AnalogWaves ||
        (PlotWindowFlags(Trailer.WindowListShadow[0]) & KindInFlags(akRestorePending)) ||
        !IsWindowVisible(Plots.WindowList[index].window))
        return;
    DrawAnalogRef(dc, index, mode);
    for (const TraceNode *t = Plots.WindowList[index].traces; t; t = t->next)
        DrawAnalogProbe(dc, t, mode);
}

void RepaintCircuitNow()
{
    if (HWND circuit = CircuitWindow()) repaintNow(circuit);
}

/* ---------------------------------------------------------------------------
 * Saving and restoring
 * ------------------------------------------------------------------------- */

void UpdateShadowList()
{
    // Without plot windows the records are those of the circuit file (or
    // of the last windows) and stay: a circuit opened and changed, saved or
    // run before its waveforms were shown, keeps its probes.
    if (NumPlotWindows() == 0) return;
    Plots.WindowList[0].windowFlags &= ~(KindInFlags(akRestorePending | akShownAtSaving));
    for (int i = 0; i < kPlotWindows; i++) {
        FreeShadowProbes(i);
        PlotWindow copy = Plots.WindowList[i];
        copy.probes = nullptr;
        if (copy.window) GetWindowRect(copy.window, &copy.windowRect);
        EncodePlotWindow(copy, Trailer.WindowListShadow[i].image);
        if (copy.window) saveProbes(Plots.WindowList[i], Trailer.WindowListShadow[i]);
    }
}

void AutoProbe()
{
    const int32_t pending = KindInFlags(akRestorePending);
    SetPlotWindowFlags(Trailer.WindowListShadow[0],
                       PlotWindowFlags(Trailer.WindowListShadow[0]) | pending);
    bool restored[kPlotWindows] = {};
    for (int i = 0; i < kPlotWindows; i++) {
        // A record saved without a window carries nothing to put back.
        if (PlotWindowHandleWord(Trailer.WindowListShadow[i]) == 0) continue;
        int index = GetWindowIndex(PlotWindowFlags(Trailer.WindowListShadow[i]));
        if (index >= 0) {
            restoreWindow(i, index);
            restored[index] = true;
        }
    }
    std::vector<const ProbeNode *> saved;
    for (int i = 0; i < kPlotWindows; i++) {
        if (!Plots.WindowList[i].window || restored[i]) continue;
        if (saved.empty()) saved = allSavedProbes();
        if (!saved.empty()) probeNewWindow(i, saved);
    }
    View.shiftClick = 0;
    bool shown = PlotWindowFlags(Trailer.WindowListShadow[0]) & KindInFlags(akShownAtSaving);
    // The current window is the last visible one met going from the last
    // record down: the lowest record shown, whose marks the sheet then shows.
    SetPlotWindowIndex(-1);
    for (int i = kPlotWindows - 1; i >= 0; i--) {
        PlotWindow &rec = Plots.WindowList[i];
        if (!rec.window || !(KindBits(rec) & akVisible)) continue;
        if (shown) repaintNow(rec.window);
        SetPlotWindowIndex(i);
    }
    SetPlotWindowFlags(Trailer.WindowListShadow[0],
                       PlotWindowFlags(Trailer.WindowListShadow[0]) & ~pending);
}
