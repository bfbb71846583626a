// The circuit's extent as the user sees it: its devices, wires and free texts
// together with the texts drawn around them (device names, device texts and
// node numbers), for fitting the view, pictures and printed pages.
#include "schematic/extent.h"

#include "model/devdata.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/devgeom.h"
#include "schematic/rotation.h"
#include "schematic/wiredraw.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMargin = 5;

// Measures texts in the device font at 100 %, as they are laid out.
class TextMeasure {
public:
    TextMeasure() : dc(GetDC(nullptr))
    {
        SheetMapping(dc, 100);
        font = CreateFontIndirect(&Drawing.hFontDevices);
        old = SelectObject(dc, font);
    }
    ~TextMeasure()
    {
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(nullptr, dc);
    }
    int width(const char *text)
    {
        return LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text))));
    }

private:
    HDC dc;
    HFONT font, old;
};

bool wanted(int16_t level, int16_t flags, bool selectedOnly)
{
    return level != -1 && !(flags & ifDeleted) && (!selectedOnly || (flags & ifSelected));
}

// A text drawn with its bottom-left corner at (x, y).
RECT textBox(TextMeasure &m, int x, int y, const char *text)
{
    return RECT{x, y - Drawing.DeviceFontMetrics.tmHeight, x + m.width(text), y};
}

// The name above the device's body, turned with the device, and its texts.
void addDeviceTexts(TextMeasure &m, ObjListNode *d, RECT *bounds)
{
    RECT body;
    // Sets the device's pivot and rotation, which the name turns by.
    DetermineObjectsRect(d, d->x, d->y, &body, false);
    if (const char *name = ShownDeviceName(d->lib, d)) {
        int width = m.width(name);
        int x = d->lib->nameX + d->x - width / 2, y = d->lib->nameY + d->y;
        RECT r{x, y - Drawing.DeviceFontMetrics.tmAscent, x + width,
               y + Drawing.DeviceFontMetrics.tmDescent};
        RotateRect(&r);
        UpdateRect(&r, bounds);
    }
    const DeviceStrings &s = d->s;
    const struct {
        int text;
        int32_t offset;
        const RECT *box;
    } texts[] = {{dtxPackage, s.packageOffset, &s.packageBox},
                 {dtxDesignation, s.desigOffset, &s.desigBox},
                 {dtxLabel, s.labelOffset, &s.labelBox}};
    for (const auto &t : texts) {
        if (!t.offset || !DeviceTextShown(d, t.text)) continue;
        // Drawn from the box's bottom-left corner, 2 lower.
        RECT r =
            textBox(m, d->x + t.box->left, d->y + t.box->bottom + 2, DeviceString(s, t.offset));
        UpdateRect(&r, bounds);
    }
}

// The node number written beside the wire's numbered segment.
void addNodeNumber(TextMeasure &m, const WireListNode *w, RECT *bounds)
{
    char text[16];
    POINT at;
    if (!NodeNumberAt(w, &at, text, sizeof text)) return;
    RECT r = textBox(m, at.x, at.y, text);
    UpdateRect(&r, bounds);
}

} // namespace

void CircuitExtent(bool selectedOnly, int *left, int *top, int *right, int *bottom)
{
    GetMinMaxCircuitXY(selectedOnly, left, top, right, bottom);
    RECT texts{32700, 32700, -32700, -32700};
    TextMeasure m;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->lib && wanted(d->level, d->flags, selectedOnly)) addDeviceTexts(m, d, &texts);
    if (Settings.fShowNodeNumbers)
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
            if (wanted(w->level, w->flags, selectedOnly) && (w->flags & ifShowName))
                addNodeNumber(m, w, &texts);
    if (texts.left > texts.right) return;
    *left = std::min(*left, std::max(0, static_cast<int>(texts.left) - kMargin));
    *top = std::min(*top, std::max(0, static_cast<int>(texts.top) - kMargin));
    *right = std::max(*right, static_cast<int>(texts.right) + kMargin);
    *bottom = std::max(*bottom, static_cast<int>(texts.bottom) + kMargin);
}
