// Tests of editing in the started editor: every editing command reached by
// its shortcut, menu or tool with the mouse, each undone at once, leaves the
// circuit file as it was; the Edit menu's Undo item names the change.
#include "../app/appfix.h"
#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "app/menustate.h"
#include "model/binio.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/devgeom.h"
#include "schematic/rotation.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class EditorEditing : public StartedEditor {
protected:
    void MoveTo(int x, int y)
    {
        POINT p = ViewToScreen(x, y);
        plat_input_mouse_move(p.x, p.y);
    }
    void Click(int x, int y)
    {
        plat_clock_advance(1000);
        MoveTo(x, y);
        plat_input_mouse_button(0, TRUE);
        plat_input_mouse_button(0, FALSE);
        Pump();
        plat_clock_advance(1000);
    }
    void Drag(POINT from, POINT to)
    {
        plat_clock_advance(1000);
        MoveTo(from.x, from.y);
        plat_input_mouse_button(0, TRUE);
        plat_clock_advance(300);
        MoveTo(to.x, to.y);
        plat_input_key(VK_SHIFT, TRUE, 0);
        plat_input_key(VK_SHIFT, FALSE, 0);
        plat_input_mouse_button(0, FALSE);
        Pump();
        plat_clock_advance(1000);
    }
    // A command whose outline is dropped by a click at a view point.
    void Dropping(int vk, bool ctrl, int x, int y)
    {
        plat_clock_advance(1000);
        plat_input_key_stroke(vk, 0, ctrl, FALSE, FALSE);
        MoveTo(x, y);
        plat_input_mouse_button(0, TRUE);
        plat_input_mouse_button(0, FALSE);
        Pump();
        plat_clock_advance(1000);
    }
    void Undo() { Stroke('Z', true); }
};

// The live device with its origin at a world point, or null.
ObjListNode *DeviceAt(int x, int y)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->x == x && d->y == y && !(d->flags & ifDeleted)) return d;
    return nullptr;
}

int LiveItems()
{
    int n = 0;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        n += !(d->flags & ifDeleted);
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        n += !(w->flags & ifDeleted);
    for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next)
        n += !(t->flags & ifDeleted);
    return n;
}

// The circuit of the script: two gates joined, a lone gate, a bent wire and
// a text field, without needless vertices.
void BuildCircuit()
{
    ObjListNode *a = Place("INVERTER", 100, 100);
    ObjListNode *b = Place("INVERTER", 300, 100);
    Place("INVERTER", 100, 300);
    POINT out = PinTip(a, 2), in = PinTip(b, 1);
    AddWire(a, 2, b, 1, {{out.x, out.y}, {in.x, in.y}});
    AddWire(nullptr, 0, nullptr, 0, {{400, 200}, {500, 200}, {500, 300}, {600, 300}});
    AddText("note", 100, 400);
}

TEST_F(EditorEditing, EveryCommandUndoneLeavesTheFileAsItWas)
{
    BuildCircuit();
    std::string built = dir + "/built.cir", start = dir + "/start.cir", end = dir + "/end.cir";
    ASSERT_EQ(SaveTo(built), "");
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(built), "");
    Pump();
    // The file as the editor writes the circuit it opened (node numbers
    // assigned on opening).
    ASSERT_EQ(SaveTo(start), "");

    const int items = LiveItems();
    Click(100, 100); // Cut
    Stroke('X', true);
    EXPECT_EQ(DeviceAt(100, 100), nullptr);
    EXPECT_EQ(ItemText(4019), "Undo Cut\tCtrl+Z");
    Undo();
    Click(100, 100); // Copy: no undo step of its own
    Stroke('C', true);
    EXPECT_EQ(ItemText(4019), "Redo Cut\tCtrl+Z");
    Click(100, 100); // Paste (of a copy kept)
    Stroke('C', true);
    Dropping('V', true, 200, 500);
    EXPECT_GT(LiveItems(), items);
    EXPECT_EQ(ItemText(4019), "Undo Paste\tCtrl+Z");
    Undo();
    Click(100, 100); // Duplicate
    Dropping('D', true, 250, 550);
    Undo();
    Click(110, 410); // Delete, then a drag
    Stroke(VK_DELETE);
    EXPECT_TRUE(Circuit.TextListHead->next->flags & ifDeleted);
    EXPECT_EQ(ItemText(4019), "Undo Delete\tCtrl+Z");
    Undo();
    Drag(POINT{100, 100}, POINT{100, 140});
    EXPECT_NE(DeviceAt(100, 140), nullptr);
    EXPECT_EQ(ItemText(4019), "Undo Move\tCtrl+Z");
    Undo();
    EXPECT_EQ(ItemText(4019), "Redo Move\tCtrl+Z");
    Drag(POINT{500, 250}, POINT{520, 250}); // a wire segment
    EXPECT_EQ(Circuit.WireListHead->next->next->vertices->next->x, 520);
    Undo();
    Drag(POINT{110, 410}, POINT{160, 450}); // a text field
    EXPECT_EQ(Circuit.TextListHead->next->editBox.left, 150);
    Undo();
    Stroke('D', false, false, true); // the Delete tool
    Click(300, 100);
    EXPECT_EQ(DeviceAt(300, 100), nullptr);
    Undo();
    Stroke('A', false, false, true); // the arrow again
    Stroke('A', true);               // Select All, Delete
    Stroke(VK_DELETE);
    EXPECT_EQ(LiveItems(), 0);
    Undo();
    EXPECT_EQ(LiveItems(), items);
    Click(100, 300); // Rotate four times, mirror twice
    ObjListNode *lone = DeviceAt(100, 300);
    ASSERT_NE(lone, nullptr);
    Stroke('R', false, false, true);
    EXPECT_EQ(lone->rotation, 90);
    for (int i = 0; i < 3; i++)
        Stroke('R', false, false, true);
    for (int i = 0; i < 2; i++)
        Stroke('M', false, false, true);
    Click(700, 600);

    ASSERT_EQ(SaveTo(end), "");
    std::vector<uint8_t> before = ReadFileBytes(start), after = ReadFileBytes(end);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); i++)
        ASSERT_EQ(after[i], before[i]) << "first difference at byte " << i;
}

// The clipboard's device-independent bitmap as bytes; empty when it holds none.
std::vector<uint8_t> ClipboardDib()
{
    std::vector<uint8_t> bytes;
    if (!OpenClipboard(App.MainhWnd)) return bytes;
    auto h = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
    if (auto *dib = static_cast<const uint8_t *>(GlobalLock(h))) {
        bytes.assign(dib, dib + GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return bytes;
}

void EmptyTheClipboard()
{
    ASSERT_TRUE(OpenClipboard(App.MainhWnd));
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(EditorEditing, CutPutsTheSelectionsPictureOnTheClipboardAndPasteGivesTheItemsBack)
{
    BuildCircuit();
    SetOpenDim(); // as placing leaves the menus: Select All enabled
    const int items = LiveItems();
    Stroke('A', true);
    Stroke('C', true);
    std::vector<uint8_t> copied = ClipboardDib();
    ASSERT_GT(copied.size(), 40u) << "Copy leaves a picture of the selection";
    EmptyTheClipboard();
    Stroke('X', true);
    EXPECT_EQ(LiveItems(), 0);
    EXPECT_EQ(ClipboardDib(), copied) << "Cut leaves the same picture, drawn before the delete";

    Dropping('V', true, 400, 400);
    EXPECT_EQ(LiveItems(), items);
    EXPECT_EQ(ItemText(4019), "Undo Paste\tCtrl+Z");
    // The wire between the gates joins the pasted gates.
    int joined = 0;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->flags & ifDeleted) continue;
        if (w->startDev && w->endDev) {
            EXPECT_FALSE(w->startDev->flags & ifDeleted);
            EXPECT_FALSE(w->endDev->flags & ifDeleted);
            joined++;
        }
    }
    EXPECT_EQ(joined, 1);
    TextNode *note = Circuit.TextListHead->next;
    ASSERT_NE(note, Circuit.TextListHead);
    EXPECT_FALSE(note->flags & ifDeleted);
    EXPECT_EQ(std::string(note->text, note->textLength), "note");
}

// A pasted wire is drawn in the colour a repaint gives it, at once, also
// while Trace colours the wires: each point along its segments reads the
// same before and after a repaint.
TEST_F(EditorEditing, PastedWireIsDrawnInItsColourAtOnce)
{
    BuildCircuit();
    SetOpenDim();
    Stroke('A', true);
    Stroke('C', true);
    std::vector<WireListNode *> before;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        before.push_back(w);
    Stroke(VK_F11); // Trace: a repaint draws wires in the colours of their states
    Dropping('V', true, 400, 400);
    std::vector<POINT> along;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (std::find(before.begin(), before.end(), w) != before.end()) continue;
        for (XYPair *v = w->vertices; v->next; v = v->next) {
            int mx = (v->x + v->next->x) / 2, my = (v->y + v->next->y) / 2;
            along.push_back(ViewToScreen(mx - View.XOffset, my - View.YOffset));
        }
    }
    ASSERT_FALSE(along.empty()) << "the pasted wire";
    std::vector<uint32_t> pasted;
    for (POINT p : along)
        pasted.push_back(plat_screen_pixel(p.x, p.y));
    InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    Pump();
    for (size_t i = 0; i < along.size(); i++) {
        uint32_t repainted = plat_screen_pixel(along[i].x, along[i].y);
        EXPECT_NE(repainted, 0xFFFFFFu) << "segment " << i << " shows on the sheet";
        EXPECT_EQ(pasted[i], repainted) << std::hex << "segment " << i;
    }
}

// Leaving the editor lets go of the library before it frees what Copy kept;
// the devices that waited for their records must not outlive their lists,
// or the next start (in one process, as a test run does) writes into them.
TEST_F(EditorEditing, CopiedItemsDoNotOutliveTheEditorClosing)
{
    BuildCircuit();
    SetOpenDim();
    Stroke('A', true);
    Stroke('C', true);
    ASSERT_FALSE(Greyed(4022)) << "Copy leaves something to paste";
    Restart();
    ASSERT_TRUE(App.MainhWnd && IsWindow(App.MainhWnd));
    EXPECT_TRUE(Greyed(4022)) << "a new start has nothing to paste";
    Stroke('A', true);
    Stroke('C', true);
    EXPECT_EQ(LiveItems(), 0);
}

} // namespace

// A capacitor pasted with the pointer at the window's left edge lands with
// its body and its "1u" inside the window, where they can be seen and saved,
// not left of the sheet's edge.
TEST_F(EditorEditing, PasteAtTheLeftEdgeKeepsTheLabelsOnTheSheet)
{
    ObjListNode *cap = PlaceLikeMenu("Capacitor~", 100, 100);
    ASSERT_TRUE(cap);
    ASSERT_NE(cap->s.labelOffset, 0);
    IndicateChange();
    Pump();
    Click(100, 100);
    Stroke('C', true);
    Dropping('V', true, 1, 300);
    ObjListNode *pasted = nullptr;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d != cap) pasted = d;
    ASSERT_TRUE(pasted);
    ASSERT_NE(pasted->s.labelOffset, 0);
    RECT all;
    DetermineObjectsRect(pasted, pasted->x - View.XOffset, pasted->y - View.YOffset, &all, true);
    EXPECT_GE(all.left, 0) << "the body and the label inside the window";
    EXPECT_GE(pasted->x + pasted->s.labelBox.left, View.XOffset);
}

// A thousand parts spread far over the sheet (a picture of them at full size
// would pass the largest bitmap the window layer makes) are copied without a
// word, with a picture of them on the clipboard, and pasted whole.
TEST_F(EditorEditing, AThousandPartsFarApartAreCopiedAndPasted)
{
    for (int i = 0; i < 1000; i++)
        Place("INVERTER", 100 + (i % 40) * 200, 100 + (i / 40) * 200);
    SetOpenDim();
    size_t boxes = plat_message_boxes().size();
    Stroke('A', true);
    Stroke('C', true);
    EXPECT_EQ(plat_message_boxes().size(), boxes) << "no \"Not enough memory\"";
    std::vector<uint8_t> picture = ClipboardDib();
    ASSERT_GT(picture.size(), 40u) << "a picture of the copy";
    EXPECT_GT(getI32(&picture[4]), 0);
    Stroke(VK_F3); // back to the sheet's origin at 100 %
    Dropping('V', true, 300, 300);
    EXPECT_EQ(LiveItems(), 2000);
    EXPECT_EQ(plat_message_boxes().size(), boxes);
}

// At every zoom step the paste outline sits with its middle under the
// pointer, and the click drops the block where the outline showed it: the
// pasted inverter's origin lies where the pointer's view point puts it.
TEST_F(EditorEditing, PasteLandsUnderThePointerAtEveryZoom)
{
    ObjListNode *source = Place("INVERTER", 60, 60);
    SetOpenDim();
    Click(60, 60);
    Stroke('C', true);
    RECT box;
    ASSERT_TRUE(GetPasteBox(&box));
    POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    for (int scale : {10, 25, 50, 100, 200, 400, 800, 1600, 2000}) {
        SCOPED_TRACE(scale);
        SetCircuitScale(scale);
        View.XOffset = View.YOffset = 0;
        InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
        Pump();
        // The pointer a pixel or two further into the window than the
        // outline's left and top halves need.
        HDC dc;
        GetaDC(Sheet.MainWnd, &dc);
        POINT at{(middle.x - box.left + 1) * scale / 100 + 2,
                 (middle.y - box.top + 1) * scale / 100 + 2};
        DPtoLP(dc, &at, 1);
        ReleaseDC(Sheet.MainWnd, dc);
        int before = LiveItems();
        Dropping('V', true, at.x, at.y);
        ASSERT_EQ(LiveItems(), before + 1);
        ObjListNode *pasted = Circuit.ObjListHead->next;
        ASSERT_NE(pasted, source);
        EXPECT_EQ(pasted->x - source->x, at.x + View.XOffset - middle.x);
        EXPECT_EQ(pasted->y - source->y, at.y + View.YOffset - middle.y);
    }
}

// The distance of a pixel centre from a closed polygon's edges, negative
// outside it.
double DepthInside(const std::vector<POINT> &poly, int x, int y)
{
    bool inside = false;
    double px = x, py = y, nearest = 1e9;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
        double dx = xj - xi, dy = yj - yi, len = dx * dx + dy * dy;
        double t = len > 0 ? std::clamp(((px - xi) * dx + (py - yi) * dy) / len, 0.0, 1.0) : 0;
        nearest = std::min(nearest, std::hypot(xi + t * dx - px, yi + t * dy - py));
    }
    return inside ? nearest : -nearest;
}

// The pixels of a macro connector's name drawn at one turn and zoom, read
// from the screen with the connector in the middle of the window: those on or
// outside the outline, and all of them; seen is false when the connector is
// larger than the window (turned, at the largest zooms).
struct NameOnScreen {
    bool seen = false;
    int inked = 0, astray = 0;
};

NameOnScreen ConnectorName(ObjListNode *d, const std::vector<POINT> &outline, int turn, int scale)
{
    NameOnScreen r;
    const uint32_t text = RGBColor(Drawing.DefinedColors[ciDeviceText]);
    d->rotation = (int16_t)turn;
    bool upright = (turn & 0x1FF) == 0 || (turn & 0x1FF) == 180;
    SetCircuitScale(scale);
    // The outline's corners turned as the drawing turns them (view units,
    // the sheet unscrolled), then scrolled to the middle of the window.
    View.XOffset = View.YOffset = 0;
    RECT drawn;
    DetermineObjectsRect(d, d->x, d->y, &drawn, false);
    auto turnPoint = [d](POINT p) {
        int x = d->x + p.x, y = d->y + p.y;
        RotateXY(&x, &y);
        if (Rotation.Mirror) MirrorX(&x);
        return POINT{x, y};
    };
    std::vector<POINT> turned;
    RECT span{32767, 32767, -32767, -32767};
    for (POINT p : outline) {
        POINT t = turnPoint(p);
        turned.push_back(t);
        span = RECT{std::min(span.left, t.x), std::min(span.top, t.y), std::max(span.right, t.x),
                    std::max(span.bottom, t.y)};
    }
    POINT tipView = turnPoint(POINT{d->lib->pinTable[1].x, d->lib->pinTable[1].y});
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    View.XOffset = (span.left + span.right) / 2 - client.right / 2 * 100 / scale;
    View.YOffset = (span.top + span.bottom) / 2 - client.bottom / 2 * 100 / scale;
    InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    EditorMessageLoop();
    std::vector<POINT> poly;
    for (POINT p : turned)
        poly.push_back(ViewToScreen(p.x - View.XOffset, p.y - View.YOffset));
    RECT box{poly[0].x, poly[0].y, poly[0].x, poly[0].y};
    for (POINT p : poly)
        box = RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                   std::max(box.bottom, p.y)};
    POINT corner[2] = {{0, 0}, {client.right, client.bottom}};
    ClientToScreen(Sheet.MainWnd, &corner[0]);
    ClientToScreen(Sheet.MainWnd, &corner[1]);
    if (box.left - 8 < corner[0].x || box.right + 8 > corner[1].x || box.top - 8 < corner[0].y ||
        box.bottom + 8 > corner[1].y)
        return r;
    r.seen = true;
    // The pin's line, drawn outward from the arrow's tip, is left out.
    POINT tip = ViewToScreen(tipView.x - View.XOffset, tipView.y - View.YOffset);
    RECT pinArea;
    if (upright) {
        bool right = tip.x >= (box.left + box.right) / 2;
        pinArea = RECT{right ? tip.x - 2 : box.left - 6, tip.y - 3,
                       right ? box.right + 6 : tip.x + 2, tip.y + 3};
    } else {
        bool below = tip.y >= (box.top + box.bottom) / 2;
        pinArea = RECT{tip.x - 3, below ? tip.y - 2 : box.top - 6, tip.x + 3,
                       below ? box.bottom + 6 : tip.y + 2};
    }
    // The outline is drawn in the text's colour: its own pixels, as thick as
    // its first edge, are left out; a name's pixel is clear of it a pixel
    // further in.
    POINT mid{(poly[0].x + poly[1].x) / 2, (poly[0].y + poly[1].y) / 2};
    int thick = 0;
    for (int k = -4; k <= 4; k++)
        thick += plat_screen_color(mid.x + (upright ? 0 : k), mid.y + (upright ? k : 0)) == text;
    double line = thick / 2.0 + 0.5;
    for (int y = box.top - 6; y <= box.bottom + 6; y++)
        for (int x = box.left - 6; x <= box.right + 6; x++) {
            if (plat_screen_color(x, y) != text) continue;
            if (x >= pinArea.left && x <= pinArea.right && y >= pinArea.top && y <= pinArea.bottom)
                continue;
            double depth = DepthInside(poly, x, y);
            if (std::abs(depth) < line) continue;
            r.inked++;
            if (depth < line + 1.0) r.astray++;
        }
    return r;
}

// Names of up to eight characters (two rows of four) sit inside the outline
// of a macro input and output connector at every zoom step, turned and
// mirrored, read from the screen: every pixel of the name lies inside the
// outline and clear of it. Below 50 % no name fits, and none is drawn.
TEST_F(EditorEditing, MacroConnectorNamesSitInsideTheirOutlinesAtEveryZoom)
{
    const char *names[] = {"A", "Y", "IN_A", "OUT_Y", "CLOCK_IN", "WWWWWWWW", "MMMM"};
    ObjListNode *last = nullptr;
    for (const char *device : {"Macro Input", "Macro Output"})
        for (const char *name : names) {
            if (last) last->flags |= ifDeleted;
            ObjListNode *d = last = Place(device, 60, 60);
            ASSERT_TRUE(d);
            for (int i = 0; i < 8; i++)
                d->pins[10 + i] = (int16_t)(i < (int)std::strlen(name) ? name[i] : ' ');
            // The outline: the device's lines in the macro colour.
            std::vector<POINT> outline;
            for (ShapeNode *s = d->lib->shapes; s; s = s->next)
                if (s->kind == 0 && s->color != 0) outline.push_back(POINT{s->pts[0], s->pts[1]});
            ASSERT_GE(outline.size(), 4u);
            for (int turn : {0, 90, 180, 270, 0x200, 0x200 | 90})
                for (int scale : {10, 25, 50, 100, 200, 400, 800, 1600, 2000}) {
                    SCOPED_TRACE(std::string(device) + " \"" + name + "\" turned " +
                                 std::to_string(turn) + " at " + std::to_string(scale) + " %");
                    NameOnScreen shown = ConnectorName(d, outline, turn, scale);
                    if (!shown.seen) continue;
                    if (scale >= 50) {
                        EXPECT_GT(shown.inked, 0) << "the name is drawn";
                    }
                    EXPECT_EQ(shown.astray, 0) << "pixels of the name on or outside the outline";
                }
        }
}

// The whole screen as it shows now.
std::vector<uint32_t> Screen()
{
    return std::vector<uint32_t>(plat_screen_pixels(), plat_screen_pixels() + 1024 * 768);
}

// A device with an outline and names, lying over another like it and with a
// wire on its first pin, is clicked to select it, turned with Alt+R and
// mirrored with Alt+M in turn, with Auto Refresh on: after each, the screen
// is the screen a fresh redraw (Ctrl+F) gives, so nothing of the old drawing
// stays and nothing its erasing took from the others is missing, at two
// zooms: the outline and text of the device beneath and the wire stay
// whole.
TEST_F(EditorEditing, ATurnOrMirrorLeavesNothingOfTheOldDrawing)
{
    ASSERT_TRUE(Settings.AutoRefresh);
    const char *devices[] = {"Macro Input",  "Macro Output", "ASCII Display", "ASCII Keyboard",
                             "Hex Keypad",   "Multimeter",   "Capacitor~",    "Signal Gen~",
                             "Scope Probe~", "NAND"};
    for (int scale : {100, 200})
        for (const char *device : devices) {
            SCOPED_TRACE(std::string(device) + " at " + std::to_string(scale) + " %");
            DisposeOfCircuit();
            SetCircuitScale(scale);
            View.XOffset = View.YOffset = 0;
            ObjListNode *under = PlaceLikeMenu(device, 110, 110);
            ObjListNode *d = PlaceLikeMenu(device, 120, 100);
            ASSERT_TRUE(under && d);
            for (ObjListNode *named : {under, d})
                if (TypeHas(named->type, tfMacroPin))
                    for (int i = 0; i < 8; i++)
                        named->pins[10 + i] = (int16_t) "CLOCK_IN"[i];
            POINT tip = PinTip(d, 1);
            AddWire(d, 1, nullptr, 0, {{tip.x, tip.y}, {tip.x + 60, tip.y}});
            IndicateChange();
            SetOpenDim();
            InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
            Pump();
            RECT body;
            DetermineObjectsRect(d, d->x, d->y, &body, false);
            Click((body.left + body.right) / 2 - View.XOffset,
                  (body.top + body.bottom) / 2 - View.YOffset);
            if (!(d->flags & ifSelected)) {
                // A device that takes the click (a keypad's key) is selected
                // as a rubber band selects it.
                DeselectItems();
                SelectObjects(d);
                SetOpenDim();
            }
            ASSERT_TRUE(d->flags & ifSelected);
            ASSERT_FALSE(under->flags & ifSelected);
            int turns = 0;
            for (int key : {'R', 'M', 'R', 'R', 'M', 'R'}) {
                int16_t before = d->rotation;
                Stroke(key, false, false, true);
                if (d->rotation == before) continue; // a device that does not turn
                turns++;
                const std::vector<uint32_t> turned = Screen();
                Stroke('F', true);
                const std::vector<uint32_t> fresh = Screen();
                size_t stale = 0;
                for (size_t i = 0; i < fresh.size(); i++)
                    stale += turned[i] != fresh[i];
                EXPECT_EQ(stale, 0u)
                    << "pixels left after " << (char)key << " to rotation " << d->rotation;
            }
            EXPECT_GT(turns, 0);
        }
}

// A wire is begun with the Wire tool from a gate's pin, taken round a corner
// and across another gate's outline and an existing wire, and given up with
// Escape before its end, with Auto Refresh on and off: the circuit is as it
// was, and the screen is the screen a fresh redraw (Ctrl+F) gives, without a
// piece of the given-up wire and without a gap where it ran over the others.
// Before, its segments stayed drawn until the next repaint.
TEST_F(EditorEditing, AWireGivenUpWithEscapeLeavesNothingOnTheScreen)
{
    for (bool autoRefresh : {true, false}) {
        SCOPED_TRACE(autoRefresh ? "Auto Refresh on" : "Auto Refresh off");
        DisposeOfCircuit();
        View.XOffset = View.YOffset = 0;
        Settings.AutoRefresh = autoRefresh;
        BuildCircuit();
        IndicateChange();
        SetOpenDim();
        InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
        Pump();
        const int items = LiveItems();
        Stroke('W', false, false, true);
        const std::vector<uint32_t> before = Screen();
        ObjListNode *gate = DeviceAt(100, 300);
        ASSERT_NE(gate, nullptr);
        POINT start = PinTip(gate, 2);
        const POINT path[] = {{start.x + 150, start.y}, {start.x + 150, 60}, {start.x + 250, 60}};
        plat_clock_advance(1000);
        MoveTo(start.x, start.y);
        plat_input_mouse_button(0, TRUE);
        plat_input_mouse_button(0, FALSE);
        for (size_t i = 0; i < std::size(path); i++) {
            plat_clock_advance(300);
            MoveTo(path[i].x, path[i].y);
            plat_clock_advance(300);
            if (i + 1 < std::size(path)) {
                plat_input_mouse_button(0, TRUE);
                plat_input_mouse_button(0, FALSE);
            }
        }
        plat_clock_advance(300);
        plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE);
        Pump();
        plat_clock_advance(1000);
        EXPECT_EQ(LiveItems(), items) << "nothing added";
        const std::vector<uint32_t> given = Screen();
        Stroke('F', true);
        const std::vector<uint32_t> fresh = Screen();
        size_t stale = 0, changed = 0;
        for (size_t i = 0; i < fresh.size(); i++) {
            stale += given[i] != fresh[i];
            changed += before[i] != fresh[i];
        }
        EXPECT_EQ(stale, 0u) << "pixels left by the given-up wire";
        EXPECT_EQ(changed, 0u) << "the redraw differs from the screen before the wire";
        Stroke('A', false, false, true);
    }
    Settings.AutoRefresh = 1;
}
