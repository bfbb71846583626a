// Rotate and mirror commands: the selected devices turned by a quarter turn
// or flipped, their wires cut loose first.
#include "schematic/turning.h"

#include "model/records.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/schematic.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

namespace {

constexpr int16_t kMirrored = 0x200;
constexpr int16_t kAngleBits = 0x1FF;

// Erases the selected devices, changes each with turn and draws them again.
template <typename Turn> void turnSelected(Turn turn)
{
    if (!selObjectList) return;
    HDC dc = CircuitDC();
    if (dc) DrawSelectedObjects(dc, dmErase);
    for (SelNode *n = selObjectList; n; n = n->next)
        turn(static_cast<ObjListNode *>(n->item));
    if (dc) DrawSelectedObjects(dc, dmSelected);
    ReleaseCircuitDC(dc);
}

// A two-pin device turned a quarter: its label boxes are stacked beside the
// upright body, to the right of it and about its middle, or above the lying
// one as a new label is placed; either way the label-value is nearest the
// body's middle line with the designation, then the package, above it. No
// text runs across a lead.
void placeTwoPinLabels(ObjListNode *d)
{
    if (LibPinCount(d->lib) != 2 || !d->s.data) return;
    DeviceStrings &s = d->s;
    RECT *boxes[3] = {&s.labelBox, &s.desigBox, &s.packageBox};
    const int16_t offsets[3] = {s.labelOffset, s.desigOffset, s.packageOffset};
    int count = 0;
    for (int16_t offset : offsets)
        if (offset) count++;
    if (count == 0) return;
    RECT body;
    DetermineObjectsRect(d, 0, 0, &body, false);
    bool upright = (d->rotation & kAngleBits) % 180 != 0;
    int row = 0;
    for (int i = 0; i < 3; i++) {
        if (!offsets[i]) continue;
        RECT &box = *boxes[i];
        int width = box.right - box.left;
        if (upright) {
            box.left = body.right + 4;
            box.top = -(count * 10 - 2) / 2 + (count - 1 - row) * 10;
        } else {
            box.left = (body.left + body.right - width) / 2;
            box.top = body.top - 10 * (row + 1);
        }
        box.right = box.left + width;
        box.bottom = box.top + 8;
        row++;
    }
}

} // namespace

void Rotate90()
{
    turnSelected([](ObjListNode *d) {
        if (!d->lib || d->lib->type == dtPicture) return;
        DisconnectDevice(false, d);
        int16_t mirror = d->rotation & kMirrored;
        // A mirrored device turns the same way on the screen.
        int angle = ((d->rotation & kAngleBits) + (mirror ? 270 : 90)) % 360;
        d->rotation = static_cast<int16_t>(mirror | angle);
        placeTwoPinLabels(d);
    });
}

void MirrorDevice()
{
    turnSelected([](ObjListNode *d) {
        DisconnectDevice(false, d);
        d->rotation = static_cast<int16_t>((d->rotation & kMirrored) ? d->rotation & kAngleBits
                                                                     : d->rotation | kMirrored);
    });
}
