// Benchmark of the sheet: full repaints of the circuit window at 100 % with a
// generated circuit of 1,000 devices and 2,000 wires, grid on.
#include <benchmark/benchmark.h>

#include "../support/benchframe.h"

#include "model/devdata.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <cstdlib>

namespace {

// Times repaints of a generated circuit in the sheet window. Setup runs once: it makes the list
// heads, reads the device library, opens the windows and calls Generate, which needs both the
// heads and the library records. Generate and NewWire append to circular lists whose head is a
// sentinel, so an empty list is a head pointing to itself. BM_Repaint then sets grid, scale and
// offset and sends WM_PAINT directly.
WireListNode *NewWire(ObjListNode *from, int fromPin, ObjListNode *to, int toPin, int x1, int y1,
                      int x2, int y2)
{
    auto *w = static_cast<WireListNode *>(std::calloc(1, sizeof(WireListNode)));
    w->startDev = from;
    w->startPin = static_cast<int16_t>(fromPin);
    w->endDev = to;
    w->endPin = static_cast<int16_t>(toPin);
    // The bend lies halfway across at the start's height: from (90, 40) to (110, 34) the vertices
    // are (90, 40), (100, 40) and (110, 34).
    int xs[3] = {x1, (x1 + x2) / 2, x2}, ys[3] = {y1, y1, y2};
    // Points at the link to fill next, so the first vertex needs no special case and the order is
    // kept.
    XYPair **link = &w->vertices;
    for (int i = 0; i < 3; i++) {
        auto *v = static_cast<XYPair *>(std::calloc(1, sizeof(XYPair)));
        v->x = static_cast<int16_t>(xs[i]);
        v->y = static_cast<int16_t>(ys[i]);
        *link = v;
        link = &v->next;
    }
    WireListNode *last = Circuit.WireListHead;
    while (last->next != Circuit.WireListHead)
        last = last->next;
    w->next = Circuit.WireListHead;
    last->next = w;
    return w;
}

// 1,000 gates on a 40 x 25 grid, 80 units apart; each gate's output wired to
// both inputs of the next one: 2,000 wires of two segments.
void Generate()
{
    const char *kinds[] = {"AND", "NAND", "OR", "NOR", "XOR"};
    ObjListNode *last = Circuit.ObjListHead, *prev = nullptr;
    for (int i = 0; i < 1000; i++) {
        ObjLibNode *lib = BenchLib(kinds[i % 5]);
        auto *d = static_cast<ObjListNode *>(std::calloc(1, sizeof(ObjListNode)));
        d->type = lib->type;
        d->lib = lib;
        // Gate 41 is in column 1 of row 1, at (140, 120). The last gate, at (3180, 1960), still
        // fits 16 bits.
        d->x = static_cast<int16_t>(60 + 80 * (i % 40));
        d->y = static_cast<int16_t>(40 + 80 * (i / 40));
        d->flags = lib->instanceFlags;
        CopyLibDeviceData(d, lib);
        // Pointing each new device at the head keeps the ring closed after every step.
        d->next = Circuit.ObjListHead;
        last->next = d;
        last = d;
        if (prev) {
            NewWire(prev, 3, d, 1, prev->x + 30, prev->y, d->x - 30, d->y - 6);
            NewWire(prev, 3, d, 2, prev->x + 30, prev->y, d->x - 30, d->y + 6);
        }
        prev = d;
    }
    // The 999 neighbouring pairs give 1,998 wires; these two, back to the first gate at (60, 40),
    // make 2,000.
    NewWire(prev, 3, Circuit.ObjListHead->next, 1, prev->x + 30, prev->y, 30, 34);
    NewWire(prev, 3, Circuit.ObjListHead->next, 2, prev->x + 30, prev->y, 30, 46);
}

void Setup()
{
    plat_init(PLAT_BACKEND_HEADLESS);
    InitListHeads();
    FileReply lib{}, none{};
    SetReplyPath(&lib, SHEET_DEVICE_LIB);
    SetReplyPath(&none, "/nonexistent/USER.LIB");
    // Leaves out the menu part; the frame below has no menu bar.
    ReadLibraries(llAll & ~llMenus, &lib, &none, Circuit.ObjLibListHead);
    InitSheetDrawing();
    OpenBenchFrame(nullptr);
    CHILDWIN(plat_instance());
    InitChild(plat_instance());
    SendMessage(Sheet.MainWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    Generate();
    plat_run_until_idle();
}

void BM_Repaint(benchmark::State &state)
{
    // A second Setup would append another 1,000 devices.
    static bool ready = (Setup(), true);
    (void)ready;
    Settings.Grid = state.range(0) != 0;
    SetCircuitScale(100);
    View.XOffset = View.YOffset = 0;
    for (auto _ : state)
        SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
    // These counts are fixed numbers and must change along with Generate.
    state.counters["devices"] = 1000;
    state.counters["wires"] = 2000;
}
BENCHMARK(BM_Repaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
