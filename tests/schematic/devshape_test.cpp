// Drawings of the device library: every pin meets its body's drawing, and the
// device name and pin names stay clear of the drawing in every rotation and
// at 35, 100 and 200 percent.
#include "sheetfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/devdraw.h"
#include "schematic/hittest.h"
#include "schematic/repaint.h"
#include "schematic/rotation.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1, dy = y2 - y1, len = dx * dx + dy * dy;
    double t = len == 0 ? 0 : std::clamp(((px - x1) * dx + (py - y1) * dy) / len, 0.0, 1.0);
    return std::hypot(px - x1 - t * dx, py - y1 - t * dy);
}

// How far a point lies from the outline a shape draws (world units).
double OutlineDistance(const ShapeNode &s, double px, double py)
{
    const int16_t *p = s.pts;
    switch (s.kind) {
    case 0: return SegmentDistance(px, py, p[0], p[1], p[2], p[3]);
    case 5:
    case 6:
        return std::min({SegmentDistance(px, py, p[0], p[1], p[2], p[1]),
                         SegmentDistance(px, py, p[2], p[1], p[2], p[3]),
                         SegmentDistance(px, py, p[0], p[3], p[2], p[3]),
                         SegmentDistance(px, py, p[0], p[1], p[0], p[3])});
    case 4:
    case 11: {
        double cx = (p[0] + p[2]) / 2.0, cy = (p[1] + p[3]) / 2.0;
        double a = std::abs(p[2] - p[0]) / 2.0, b = std::abs(p[3] - p[1]) / 2.0;
        if (a == 0 || b == 0) return 1e9;
        double angle = std::atan2((py - cy) / b, (px - cx) / a);
        return std::hypot(px - cx - a * std::cos(angle), py - cy - b * std::sin(angle));
    }
    case 10: {
        int n = std::clamp<int>(s.count, 1, 4);
        double best = 1e9;
        for (int i = 0; i < n; i++) {
            int j = (i + 1) % n;
            best = std::min(
                best, SegmentDistance(px, py, p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1]));
        }
        return best;
    }
    default: return 1e9;
    }
}

std::vector<ObjLibNode *> DrawnDevices()
{
    std::vector<ObjLibNode *> all;
    for (ObjLibNode *lib = Circuit.ObjLibListHead->next; lib != Circuit.ObjLibListHead;
         lib = lib->next)
        if (lib->type != dtPicture && lib->shapes) all.push_back(lib);
    return all;
}

class DeviceDrawing : public SheetTest {};

// The body end of every pin line, or of its bubble, lies on a visible shape of
// the device, so no pin stands apart from the body it belongs to. Rotation
// turns pins and shapes about one pivot by whole quarter turns, so what meets
// upright meets in every rotation.
TEST_F(DeviceDrawing, EveryPinMeetsItsBody)
{
    std::vector<ObjLibNode *> all = DrawnDevices();
    ASSERT_GT(all.size(), 100u);
    for (ObjLibNode *lib : all) {
        int pins = LibPinCount(lib);
        for (int pin = 1; pin <= pins; pin++) {
            const LibPin &p = lib->pinTable[pin];
            if (!std::strchr("udlr", p.direction)) continue;
            // A bubble meets the body with its far side at the pin, or sits
            // inside the outline with its line starting on the outline.
            int ix = p.x, iy = p.y;
            if (p.kind == '+') {
                ix += p.direction == 'l'   ? -Library.BubbleXDiameter
                      : p.direction == 'r' ? Library.BubbleXDiameter
                                           : 0;
                iy += p.direction == 'u'   ? -Library.BubbleYDiameter
                      : p.direction == 'd' ? Library.BubbleYDiameter
                                           : 0;
            }
            double best = 1e9;
            for (const ShapeNode *s = lib->shapes; s; s = s->next)
                if (s->kind != 12 && (s->color & 0x0FFF) != 0)
                    best = std::min(
                        {best, OutlineDistance(*s, p.x, p.y), OutlineDistance(*s, ix, iy)});
            EXPECT_LE(best, 1.5) << lib->name << " pin " << pin << " (" << p.name << ") at " << p.x
                                 << "," << p.y << " is " << best << " units from its body";
        }
    }
}

// A device placed on the grid has every pin tip on the grid, turned by any
// quarter and mirrored, so a wire drawn on the grid lands on every pin.
TEST_F(DeviceDrawing, EveryPinTipOnTheGridInEveryRotation)
{
    const int rotations[] = {0, 90, 180, 270, 0x200, 0x200 | 90, 0x200 | 180, 0x200 | 270};
    View.XOffset = 30;
    View.YOffset = -20;
    int checked = 0;
    for (ObjLibNode *lib = Circuit.ObjLibListHead->next; lib != Circuit.ObjLibListHead;
         lib = lib->next) {
        if (lib->type == dtPicture) continue;
        for (int rotation : rotations) {
            DisposeOfCircuit();
            ObjListNode *d = Put(lib->name, 120, 240, rotation);
            ASSERT_NE(d, nullptr) << lib->name;
            int pins = LibPinCount(lib);
            for (int pin = 1; pin <= pins; pin++) {
                if (!std::strchr("udlr", lib->pinTable[pin].direction)) continue;
                POINT t = PinConnection(d, pin);
                int x = t.x + View.XOffset, y = t.y + View.YOffset;
                EXPECT_TRUE(x % 10 == 0 && y % 10 == 0)
                    << lib->name << " pin " << pin << " rotation " << rotation << " at " << x << ","
                    << y;
                checked++;
            }
        }
    }
    EXPECT_GT(checked, 8000);
}

/* ---- Texts clear of the drawing -------------------------------------------- */

// The screen pixels one device is drawn into, rows of a rectangle.
struct Pixels {
    RECT r{};
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const
    {
        return px[static_cast<size_t>(y - r.top) * (r.right - r.left) + (x - r.left)];
    }
};

class DeviceTexts : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        OpenCircuitWindow();
        Settings.Grid = Settings.PageBreaks = FALSE;
        FileHeader.TitleBox.mode = 0;
    }
    // Places the device as from the library at the middle of the window and
    // returns the screen rectangle its name and pin names can be drawn in:
    // its body and pins with the name's place, widened by the longest pin
    // name and a line of text, and one pixel more for the neighbours of the
    // text's pixels.
    RECT Place(ObjLibNode *lib, int rotation, int scale)
    {
        DisposeOfCircuit();
        ObjListNode *d = Put(lib->name, 0, 0, rotation);
        EXPECT_NE(d, nullptr);
        if (!d) return RECT{};
        SetCircuitScale(scale);
        View.XOffset = static_cast<int16_t>(-400 * 100 / scale);
        View.YOffset = static_cast<int16_t>(-300 * 100 / scale);
        Settings.fHideDeviceName = FALSE;
        RECT body;
        DetermineObjectsRect(d, d->x, d->y, &body, false);
        const TEXTMETRIC &tm = Drawing.DeviceFontMetrics;
        if (const char *name = ShownDeviceName(lib, d)) {
            int half = static_cast<int>(std::strlen(name)) * tm.tmMaxCharWidth / 2 + 1;
            RECT r{lib->nameX + d->x - half, lib->nameY + d->y - tm.tmAscent,
                   lib->nameX + d->x + half, lib->nameY + d->y + tm.tmDescent};
            RotateRect(&r);
            UpdateRect(&r, &body);
        }
        int margin = kPinNameLen * tm.tmMaxCharWidth + tm.tmHeight;
        InflateRect(&body, margin, margin);
        POINT a = ViewToScreen(body.left - View.XOffset, body.top - View.YOffset);
        POINT b = ViewToScreen(body.right - View.XOffset, body.bottom - View.YOffset);
        RECT screen{std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2, std::max(a.x, b.x) + 3,
                    std::max(a.y, b.y) + 3};
        RECT client;
        GetClientRect(Sheet.MainWnd, &client);
        POINT origin{0, 0};
        ClientToScreen(Sheet.MainWnd, &origin);
        OffsetRect(&client, origin.x, origin.y);
        IntersectRect(&screen, &screen, &client);
        // What placing and zooming asked to repaint is left: only the
        // rectangle is drawn.
        ValidateRect(Sheet.MainWnd, nullptr);
        return screen;
    }
    // The pixels of the rectangle with the placed device drawn, with its
    // name and pin names or without them; only the rectangle is drawn.
    Pixels Draw(const RECT &r, bool texts)
    {
        Settings.fHideDeviceName = Settings.fHidePinNames = !texts;
        Settings.fHidePinNumbers = Settings.fHideDesignation = Settings.fHidePackage =
            Settings.fHideDeviceLabel = TRUE;
        // The window's painting (ReDraw, as WM_PAINT draws it) clipped to
        // the rectangle.
        POINT origin{0, 0};
        ClientToScreen(Sheet.MainWnd, &origin);
        HDC dc = GetDC(Sheet.MainWnd);
        IntersectClipRect(dc, r.left - origin.x, r.top - origin.y, r.right - origin.x,
                          r.bottom - origin.y);
        SetBkColor(dc, RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]));
        SheetMapping(dc, View.CircuitScale);
        ReDraw(dc, true, false);
        ReleaseDC(Sheet.MainWnd, dc);
        const uint32_t *px = plat_screen_pixels();
        Pixels out{r, {}};
        out.px.reserve(static_cast<size_t>(r.right - r.left) * (r.bottom - r.top));
        for (int y = r.top; y < r.bottom; y++)
            out.px.insert(out.px.end(), px + y * PLAT_SCREEN_W + r.left,
                          px + y * PLAT_SCREEN_W + r.right);
        return out;
    }
};

// Where the name or a pin name is drawn, no pixel of it lies on a pixel of
// the device's drawing (body and pin lines), nor next to one at 100 and 200
// percent; at 35 percent a world unit rounds away and touching is allowed.
// Only the pixels where the texts can be are drawn and looked at; a text
// pixel on the edge of them would mean the texts reach past them, and fails.
TEST_F(DeviceTexts, ClearOfTheDrawingInEveryRotationAndScale)
{
    const int rotations[] = {0, 90, 180, 270, 0x200};
    const int scales[] = {35, 100, 200};
    std::set<std::string> failed;
    int looked = 0;
    for (ObjLibNode *lib : DrawnDevices()) {
        for (int scale : scales)
            for (int rotation : rotations) {
                RECT r = Place(lib, rotation, scale);
                if (IsRectEmpty(&r)) continue;
                Pixels bare = Draw(r, false);
                Pixels full = Draw(r, true);
                uint32_t paper = bare.at(r.left, r.top);
                int touching = 0, atEdge = 0, firstX = 0, firstY = 0;
                int reach = scale < 100 ? 0 : 1;
                for (int y = r.top; y < r.bottom; y++)
                    for (int x = r.left; x < r.right; x++) {
                        if (full.at(x, y) == bare.at(x, y)) continue; // not a text pixel
                        if (x - reach < r.left || x + reach >= r.right || y - reach < r.top ||
                            y + reach >= r.bottom) {
                            atEdge++;
                            continue;
                        }
                        for (POINT n : {POINT{x, y}, POINT{x - reach, y}, POINT{x + reach, y},
                                        POINT{x, y - reach}, POINT{x, y + reach}})
                            if (bare.at(n.x, n.y) != paper) {
                                if (!touching++) firstX = x, firstY = y;
                                break;
                            }
                    }
                looked++;
                EXPECT_EQ(atEdge, 0) << lib->name << " rotation " << rotation << " at " << scale
                                     << "%: texts reach the edge of " << r.left << "," << r.top
                                     << " - " << r.right << "," << r.bottom;
                if (!touching || !failed.insert(lib->name + std::to_string(scale)).second) continue;
                std::string shot = std::string(PKG_BINARY_DIR) + "/texts_" +
                                   std::to_string(failed.size()) + ".png";
                InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
                Paint();
                plat_screenshot_png(shot.c_str());
                ADD_FAILURE() << lib->name << " rotation " << rotation << " at " << scale
                              << "%: " << touching << " text pixels on its drawing, first at "
                              << firstX << "," << firstY << "; the drawing is in " << shot;
            }
    }
    EXPECT_GT(looked, 1500);
}

} // namespace
