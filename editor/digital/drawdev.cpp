// Drawing by the models: the display and animated devices redraw themselves
// inside the tick, while running only the tail of their library drawing.
#include "digital/drawdev.h"

#include "digital/simctl.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/devdraw.h"
#include "schematic/sheet.h"

namespace {

constexpr int16_t kControlShape = 12;

} // namespace

bool SimulationRunning()
{
    return DigitalRun.simRunning || DigitalRun.StepCount > 0;
}

ShapeNode *ShapesFrom(ShapeNode *first, int skip)
{
    ShapeNode *s = first;
    // The walk moves only while a next shape exists: skip 13 on a list of three ends on the third.
    for (int i = 0; s && s->next && i < skip; i++)
        s = s->next;
    return s;
}

ShapeNode *FirstControlShape(ShapeNode *first)
{
    for (ShapeNode *s = first; s; s = s->next)
        if (s->kind == kControlShape) return s;
    return nullptr;
}

void DrawDeviceFrom(HDC dc, ObjListNode *d, ShapeNode *from, int mode)
{
    if (!Sheet.IsMainWnd || d->level == -1 || !d->lib) return;
    ObjLibNode *lib = d->lib;
    // DrawObj is handed the library record rather than a shape, so the record's list head is
    // swapped for this one call. An early return before the restore would leave the record without
    // its leading shapes.
    ShapeNode *kept = lib->shapes;
    lib->shapes = from;
    // Subtracting the view offset gives the window position: x 500 with XOffset 120 draws at 380.
    DrawObj(dc, lib, d, d->x - View.XOffset, d->y - View.YOffset, mode);
    lib->shapes = kept;
}

void DrawDevice(ObjListNode *d, int mode)
{
    // Checked here because the shapes are read before DrawDeviceFrom makes its own test.
    if (d->lib) DrawDeviceFrom(nullptr, d, d->lib->shapes, mode);
}

void DrawDeviceTail(ObjListNode *d, int skip, int mode)
{
    if (!d->lib) return;
    ShapeNode *from = d->lib->shapes;
    if (SimulationRunning()) from = ShapesFrom(from, skip);
    DrawDeviceFrom(nullptr, d, from, mode);
}
