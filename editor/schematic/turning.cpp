// Rotate and mirror commands: the selected devices turned by a quarter turn
// or flipped, their wires cut loose first.
#include "schematic/turning.h"

#include "model/records.h"
#include "schematic/colors.h"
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
