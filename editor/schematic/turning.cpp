// Rotate and mirror commands: the selected devices turned by a quarter turn
// or flipped, their wires cut loose first.
#include "schematic/turning.h"

#include "model/records.h"
#include "model/state.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/schematic.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <algorithm>

namespace {

constexpr int16_t kMirrored = 0x200;
constexpr int16_t kAngleBits = 0x1FF;

// Changes each selected device with turn. With Auto Refresh on the sheet is
// painted again whole, as after a move or a delete, so that nothing of the
// old drawing stays and nothing its erasing took from the devices, wires and
// texts around it is missing; else the devices are erased and drawn again.
template <typename Turn> void turnSelected(Turn turn)
{
    if (!Selection.selObjectList) return;
    HDC dc = Settings.AutoRefresh ? nullptr : CircuitDC();
    if (dc) DrawSelectedObjects(dc, dmErase);
    for (SelNode *n = Selection.selObjectList; n; n = n->next)
        turn(static_cast<ObjListNode *>(n->item));
    if (dc) DrawSelectedObjects(dc, dmSelected);
    ReleaseCircuitDC(dc);
    RefreshIfAuto();
}

// A two-pin device turned a quarter: its label boxes move as one stack, from
// above the lying body to beside the upright one (to its right, about its
// middle) and back, so that no text runs across a lead. The shift follows
// from the lying body and the stack's size alone, so turning back undoes it
// and four quarter turns leave the boxes where they were.
void shiftTwoPinLabels(ObjListNode *d)
{
    if (LibPinCount(d->lib) != 2 || !d->s.data) return;
    DeviceStrings &s = d->s;
    RECT *boxes[3] = {&s.labelBox, &s.desigBox, &s.packageBox};
    const int16_t offsets[3] = {s.labelOffset, s.desigOffset, s.packageOffset};
    int count = 0, width = 0;
    for (int i = 0; i < 3; i++)
        if (offsets[i]) {
            count++;
            width = std::max<int>(width, boxes[i]->right - boxes[i]->left);
        }
    if (count == 0) return;
    int16_t turned = d->rotation;
    d->rotation = static_cast<int16_t>(turned & kMirrored);
    RECT lying;
    DetermineObjectsRect(d, 0, 0, &lying, false);
    d->rotation = turned;
    // Above the lying body, the stack's bottom 2 units over it about its
    // middle; beside the upright one, its left 4 units right of it and its
    // middle level with the body's.
    int middle = (lying.left + lying.right) / 2;
    int dx = std::max<int>(-lying.top, lying.bottom) + 4 + width / 2 - middle;
    int dy = middle + (count * 10 - 2) / 2 - (lying.top - 2);
    bool upright = (turned & kAngleBits) % 180 != 0;
    for (int i = 0; i < 3; i++)
        if (offsets[i]) OffsetRect(boxes[i], upright ? dx : -dx, upright ? dy : -dy);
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
        shiftTwoPinLabels(d);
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
