// Drawings of the device library: every pin meets its body's drawing, and the
// device name and pin names stay clear of the drawing in every rotation and
// at 35, 100 and 200 percent.
#include "sheetfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/hittest.h"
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

// The screen square around the device that the test looks at.
constexpr int kBox = 560, kLeft = 408 - kBox / 2, kTop = 368 - kBox / 2;

class DeviceTexts : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        OpenCircuitWindow();
        Settings.Grid = Settings.PageBreaks = FALSE;
        FileHeader.TitleBox.mode = 0;
    }
    // The circuit window's pixels with one device drawn as placed from the
    // library, with its name and pin names or without them.
    std::vector<uint32_t> Draw(ObjLibNode *lib, int rotation, int scale, bool texts)
    {
        DisposeOfCircuit();
        ObjListNode *d = Put(lib->name, 0, 0, rotation);
        EXPECT_NE(d, nullptr);
        if (!d) return {};
        Settings.fHideDeviceName = Settings.fHidePinNames = !texts;
        Settings.fHidePinNumbers = Settings.fHideDesignation = Settings.fHidePackage =
            Settings.fHideDeviceLabel = TRUE;
        SetCircuitScale(scale);
        // The device in the middle of the window.
        View.XOffset = static_cast<int16_t>(-400 * 100 / scale);
        View.YOffset = static_cast<int16_t>(-300 * 100 / scale);
        InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
        Paint();
        const uint32_t *px = plat_screen_pixels();
        std::vector<uint32_t> box;
        box.reserve(kBox * kBox);
        for (int y = kTop; y < kTop + kBox; y++)
            box.insert(box.end(), px + y * PLAT_SCREEN_W + kLeft,
                       px + y * PLAT_SCREEN_W + kLeft + kBox);
        return box;
    }
};

// Where the name or a pin name is drawn, no pixel of it lies on a pixel of
// the device's drawing (body and pin lines), nor next to one at 100 and 200
// percent; at 35 percent a world unit rounds away and touching is allowed.
TEST_F(DeviceTexts, ClearOfTheDrawingInEveryRotationAndScale)
{
    const int rotations[] = {0, 90, 180, 270, 0x200};
    const int scales[] = {35, 100, 200};
    std::set<std::string> failed;
    for (ObjLibNode *lib : DrawnDevices()) {
        for (int scale : scales)
            for (int rotation : rotations) {
                std::vector<uint32_t> bare = Draw(lib, rotation, scale, false);
                std::vector<uint32_t> full = Draw(lib, rotation, scale, true);
                if (bare.empty()) continue;
                uint32_t paper = bare[0];
                int touching = 0, firstX = 0, firstY = 0;
                for (int y = 1; y < kBox - 1; y++)
                    for (int x = 1; x < kBox - 1; x++) {
                        size_t i = static_cast<size_t>(y) * kBox + x;
                        if (full[i] == bare[i]) continue; // not a text pixel
                        size_t reach = scale < 100 ? 0 : 1, row = reach * kBox;
                        for (size_t j : {i, i - reach, i + reach, i - row, i + row})
                            if (bare[j] != paper) {
                                if (!touching++) firstX = x + kLeft, firstY = y + kTop;
                                break;
                            }
                    }
                if (!touching || !failed.insert(lib->name + std::to_string(scale)).second) continue;
                std::string shot = std::string(PKG_BINARY_DIR) + "/texts_" +
                                   std::to_string(failed.size()) + ".png";
                plat_screenshot_png(shot.c_str());
                ADD_FAILURE() << lib->name << " rotation " << rotation << " at " << scale
                              << "%: " << touching << " text pixels on its drawing, first at "
                              << firstX << "," << firstY << "; the drawing is in " << shot;
            }
    }
}

} // namespace
