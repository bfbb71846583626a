// Fixtures of the sheet tests: the model's scratch folder and library with
// the sheet's colours, pens and fonts; a frame holding the circuit window; a
// circuit of our own that shows every kind of element the sheet draws.
#include "sheetfix.h"

#include "model/devdata.h"
#include "model/hooks.h"
#include "model/shared.h"
#include "nodestate/nodestate.h"
#include "plat.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/rotation.h"
#include "schematic/modelslots.h"
#include "schematic/nodenum.h"
#include "schematic/reset.h"
#include "schematic/sheet.h"

#include <cstdlib>
#include <cstring>

namespace {

// Gives each test a reset sheet and, on request, a frame with the circuit window in it, then helps
// it place devices, route wires, post mouse input and compare the screen. SetUp has to run before
// OpenCircuitWindow, and a window has to be open before painting or mouse positions make sense.
// The frame's handle is kept at file scope as well as in the fixture, because the hook that
// reports it is a plain function with no access to a fixture member. BuildScene fills the circuit
// through the placing and wiring helpers, then sends it through a file, so the pictures show
// loaded records.
HWND testFrame;
HWND frameWindow()
{
    return testFrame;
}

LRESULT FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(w, m, wp, lp);
}

} // namespace

// Hooks and state are reset before InitSheetDrawing and SheetInstallModelHooks run, since a later
// reset could undo what those two put in place.
void SheetTest::SetUp()
{
    ModelTest::SetUp();
    SheetResetHooks();
    SheetResetState();
    NodeStateResetState();
    // The virtual clock gives code that reads it the same starting time in each test.
    plat_clock_virtual(1000, 0);
    InitSheetDrawing();
    SheetInstallModelHooks();
    NumberNodesAfterLoad = [] { FillPinToNode(); };
    Settings.BusLabels = Settings.PinDots = TRUE;
}

// The circuit window goes before the frame that holds it, and both go before the model is torn
// down. A test that opened no window skips both calls. Clearing testFrame keeps frameWindow from
// returning a dead handle, and two-colour mode is switched off because a picture test may have set
// it.
void SheetTest::TearDown()
{
    if (Sheet.IsMainWnd) DestroyWindow(Sheet.MainWnd);
    if (frame) DestroyWindow(frame);
    testFrame = frame = nullptr;
    SheetResetHooks();
    NumberNodesAfterLoad = nullptr;
    plat_set_two_colour(FALSE);
    ModelTest::TearDown();
}

// A failed ASSERT returns from this function alone; it does not by itself stop the test that
// called it.
void SheetTest::OpenCircuitWindow()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = plat_instance();
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = "SheetTestFrame";
    RegisterClass(&wc);
    HMENU bar = CreateMenu();
    for (const char *name : {"&File", "&Edit", "&Options", "&Simulate", "&Window"})
        AppendMenu(bar, MF_POPUP, (UINT_PTR)CreatePopupMenu(), name);
    frame = CreateWindow("SheetTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024,
                         768, nullptr, bar, plat_instance(), nullptr);
    testFrame = frame;
    // Set before the circuit window is created, so a request for the frame during creation already
    // gets the new handle.
    ModelHooks.app.frameWindow = frameWindow;
    ASSERT_TRUE(CHILDWIN(plat_instance()));
    ASSERT_EQ(InitChild(plat_instance()), 1);
    SendMessage(Sheet.MainWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    plat_run_until_idle();
}

void SheetTest::Paint()
{
    SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
    plat_run_until_idle();
}

// LPtoDP applies the mapping that GetaDC left in the device context, and ClientToScreen adds the
// window's position. A result is therefore good only until the view or the window changes.
POINT ViewToScreen(int x, int y)
{
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    POINT p{x, y};
    LPtoDP(dc, &p, 1);
    ReleaseDC(Sheet.MainWnd, dc);
    ClientToScreen(Sheet.MainWnd, &p);
    return p;
}

void MouseToView(POINT p)
{
    POINT s = ViewToScreen(p.x, p.y);
    plat_input_mouse_move(s.x, s.y);
}

// Press and release happen wherever the pointer is, so MouseToView comes first. Nothing here runs
// the message loop; the caller does that before checking the effect.
void MouseClick()
{
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_button(0, FALSE);
}

// The pin number indexes pinTable directly, and the scene counts pins from 1. The tip is found
// unrotated first, then turned with the device.
POINT PinTip(ObjListNode *d, int pin)
{
    const LibPin &p = d->lib->pinTable[pin];
    int x = d->x + p.x, y = d->y + p.y;
    // A '+' pin has a bubble between body and line, which moves the tip out by its diameter. With
    // a line of 10 and a bubble of 4, a left pin at x 80 ends at 66.
    int bx = p.kind == '+' ? Library.BubbleXDiameter : 0,
        by = p.kind == '+' ? Library.BubbleYDiameter : 0;
    switch (p.direction) {
    case 'l': x -= Library.PinXLength + bx; break;
    case 'r': x += Library.PinXLength + bx; break;
    case 'u': y -= Library.PinYLength + by; break;
    case 'd': y += Library.PinYLength + by; break;
    default: break;
    }
    // The scroll offsets are zeroed so that the result is in world units, and put back afterwards.
    int sx = View.XOffset, sy = View.YOffset;
    View.XOffset = View.YOffset = 0;
    RECT r;
    // Called for its side effect, as the rectangle is not used: RotateXY and MirrorX receive no
    // device, so they depend on the rotation state this call leaves behind.
    DetermineObjectsRect(d, d->x, d->y, &r, false);
    RotateXY(&x, &y);
    MirrorX(&x);
    View.XOffset = sx;
    View.YOffset = sy;
    return POINT{x, y};
}

// Both devices must already have their final position and rotation, because the tips are worked
// out now. Without corners the wire is one straight line.
WireListNode *Wire(ObjListNode *from, int fromPin, ObjListNode *to, int toPin,
                   std::vector<std::pair<int, int>> corners)
{
    POINT a = PinTip(from, fromPin), b = PinTip(to, toPin);
    std::vector<std::pair<int, int>> v{{a.x, a.y}};
    v.insert(v.end(), corners.begin(), corners.end());
    v.push_back({b.x, b.y});
    return AddWire(from, fromPin, to, toPin, v);
}

// Returns null when Place does. Flags and rotation are set here, before any caller asks for a pin
// tip.
ObjListNode *Put(const char *libName, int x, int y, int rotation)
{
    ObjListNode *d = Place(libName, x, y);
    if (d) {
        d->flags = d->lib->instanceFlags;
        d->rotation = static_cast<int16_t>(rotation);
    }
    return d;
}

void ExpectScreen(const std::string &name)
{
    std::string golden = std::string(PKG_TEST_DIR) + "/golden/" + name + ".png";
    // After writing the picture the function carries on and reads it back, so an update run passes
    // through the same comparison.
    if (std::getenv("SHEET_UPDATE_GOLDEN")) {
        ASSERT_TRUE(plat_screenshot_png(golden.c_str()));
    }
    int w, h;
    std::vector<uint32_t> want;
    ASSERT_TRUE(plat_read_png(golden.c_str(), &w, &h, &want)) << golden;
    ASSERT_EQ(w * h, PLAT_SCREEN_W * PLAT_SCREEN_H);
    const uint32_t *px = plat_screen_pixels();
    int diff = 0;
    // The match is exact: one pixel of another value fails the test, and diff counts such pixels.
    for (size_t i = 0; i < want.size(); i++)
        diff += px[i] != want[i];
    if (diff) {
        std::string actual = std::string(PKG_BINARY_DIR) + "/" + name + "_actual.png";
        plat_screenshot_png(actual.c_str());
        ADD_FAILURE() << diff << " pixels differ from " << golden << "; the drawing is in "
                      << actual;
    }
}

/* ---------------------------------------------------------------------------
 * The scene of the golden pictures
 * ------------------------------------------------------------------------- */

namespace {

// With pairs set, two characters share a word, the first in the high byte. "HEL" gives 0x4845 and
// 0x4C20: an even index writes its character with a space below it, and the next one replaces that
// space. Otherwise each character takes a whole word. No terminator is written.
void Text(ObjListNode *d, int firstWord, const char *text, bool pairs)
{
    for (int i = 0; text[i]; i++) {
        if (pairs) {
            int16_t &w = d->pins[firstWord + i / 2];
            w = static_cast<int16_t>(i % 2 ? (w & 0xFF00) | (uint8_t)text[i]
                                           : (uint8_t)text[i] << 8 | ' ');
        } else {
            d->pins[firstWord + i] = static_cast<int16_t>((uint8_t)text[i]);
        }
    }
}

// The wire starts on a bus instead of a device, so the start pin argument carries the bus line
// number. Unlike Wire, the vertices must include both end points.
WireListNode *Tap(WireListNode *bus, int line, std::vector<std::pair<int, int>> vertices,
                  ObjListNode *to, int pin)
{
    WireListNode *w = AddWire(nullptr, line, to, pin, vertices);
    w->startWire = bus;
    return w;
}

void LogicPart()
{
    ObjListNode *sw = Put("Logic Switch", 50, 60);
    ObjListNode *gate = Put("AND", 130, 70);
    gate->delay = 2;
    ObjListNode *inv = Put("INVERTER", 220, 70);
    ObjListNode *led = Put("LED", 300, 70);
    WireListNode *a = Wire(sw, 1, gate, 1, {{85, 60}, {85, 64}});
    WireListNode *b = AddWire(gate, 2, nullptr, 0, {{100, 76}, {85, 76}, {85, 62}});
    // Ends the wire on another wire. Its last vertex (85, 62) lies on the vertical run of that
    // wire from (85, 60) to (85, 64).
    b->endWire = a;
    Wire(gate, 3, inv, 1);
    Wire(inv, 2, led, 1);
    ObjListNode *turned = Put("AND", 380, 80, 0x5A | 0x200);
    ObjListNode *nand = Put("NAND", 150, 520);
    nand->flags |= ifShowPackage;
    ObjListNode *nor = Put("NOR", 300, 520, 180);
    auto *bus = AddWire(nullptr, 3, nullptr, 0, {{100, 450}, {400, 450}});
    bus->flags = ifBusOrDigital;
    Tap(bus, 1, {{130, 450}, {130, 514}, {120, 514}}, nand, 1);
    // The gate is turned by 180 degrees, so its tip is computed rather than written as numbers;
    // the tap then drops straight down from the bus at that x.
    POINT t = PinTip(nor, 2);
    Tap(bus, 1, {{t.x, 450}, {t.x, t.y}}, nor, 2);
    Tap(bus, 12, {{200, 450}, {200, 480}, {240, 480}}, nullptr, 0);
    POINT tip = PinTip(turned, 1);
    // The last corner shares the tip's x, which makes the final leg vertical.
    Wire(nand, 3, turned, 1, {{200, 520}, {200, 500}, {tip.x, 500}});
}

void AnalogPart()
{
    ObjListNode *vcc = Put("+V~", 120, 150);
    ObjListNode *r = Put("Resistor~", 160, 210);
    ObjListNode *q = Put("NPN~", 250, 210, 0x200);
    ObjListNode *g1 = Put("Ground~", 240, 290);
    ObjListNode *c = Put("Capacitor~", 330, 250, 90);
    ObjListNode *g2 = Put("Ground~", 330, 310);
    ObjListNode *d = Put("Diode~", 160, 350, 180);
    Wire(vcc, 1, r, 1, {{120, 210}});
    Wire(r, 2, q, 2);
    Wire(q, 3, g1, 1);
    Wire(q, 1, c, 2, {{240, 180}, {330, 180}});
    Wire(c, 1, g2, 1);
    // A second wire on the resistor's pin 1, which the supply already uses.
    Wire(d, 2, r, 1, {{110, 350}, {110, 220}});
}

void DisplayPart()
{
    ObjListNode *hex = Put("Hex Display", 450, 100);
    // In the usual a to g segment order these bits light a, c, d, f and g, the digit 5.
    const int five[7] = {1, 0, 1, 1, 0, 1, 1};
    for (int i = 0; i < 7; i++)
        hex->pins[11 + i] = static_cast<int16_t>(five[i]);
    hex->pins[18] = 5;
    ObjListNode *ascii = Put("ASCII Display", 530, 100);
    // 22 characters in pairs fill 11 words, pins 11 to 21.
    Text(ascii, 11, "HELLO, WORLD    LINE 2", true);
    ObjListNode *led2 = Put("LED 2-Pin", 720, 90);
    led2->pins[0] = 5;
    led2->pins[11] = 1; // lit
    ObjListNode *speaker = Put("Speaker", 800, 100);
    speaker->pins[10] = 1;
    ObjListNode *bar = Put("Bar Display", 900, 130);
    const int bits[8] = {1, 0, 1, 1, 0, 0, 1, 0};
    for (int i = 0; i < 8; i++)
        bar->pins[10 + i] = static_cast<int16_t>(bits[i]);
    ObjListNode *keypad = Put("Hex Keypad", 470, 260);
    // The key is held as a character code, not as the value 10.
    keypad->pins[11] = 'A';
    ObjListNode *keyboard = Put("ASCII Keyboard", 570, 260);
    keyboard->pins[11] = 13;
    ObjListNode *meter = Put("Multimeter", 680, 260);
    Text(meter, 10, "1.23", false);
    // "1.23" fills words 10 to 13, so the unit starts at 14.
    Text(meter, 14, "mA", false);
    meter->pins[20] = 1;
    ObjListNode *rocket = Put("Rocket", 800, 280);
    rocket->pins[12] = -20;
    ObjListNode *in = Put("Macro Input", 480, 380);
    Text(in, 10, "CLK", false);
    ObjListNode *out = Put("Macro Output", 600, 380);
    Text(out, 10, "Q", false);
    Wire(in, 1, out, 1);
    Put("Hex Keypad", 700, 400, 90 | 0x200)->pins[11] = '7';
}

} // namespace

// The circuit is disposed of between saving and loading, so what is drawn afterwards came from the
// file; device pointers from the three parts are dead by then. Names and dates are constants,
// which keeps the title box the same from run to run.
void BuildScene(const std::string &path)
{
    LogicPart();
    AnalogPart();
    DisplayPart();
    FileHeader.TitleBox.mode = 2;
    std::strcpy(FileHeader.TitleBox.title, "Sheet test");
    std::strcpy(FileHeader.TitleBox.drawnBy, "The sheet's tests");
    std::strcpy(FileHeader.TitleBox.startDate, "2024-01-02");
    std::strcpy(FileHeader.TitleBox.lastDate, "2024-01-03");
    std::strcpy(FileHeader.TitleBox.comments, "Every element drawn");
    Settings.Grid = Settings.PageBreaks = Settings.fShowNodeNumbers = TRUE;
    Settings.fPropDelays = TRUE;
    ASSERT_EQ(SaveTo(path), "");
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(path), "");
}
