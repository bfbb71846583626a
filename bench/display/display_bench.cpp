// Benchmark of the simulator drawing on the sheet: ticks per second of a
// 1,000-gate network alone, and with 16 LEDs and a waveform window of 8 scopes.
#include <benchmark/benchmark.h>

#include "../support/benchframe.h"

#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/wave.h"
#include "model/devdata.h"
#include "model/hooks.h"
#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/modelslots.h"
#include "schematic/sheet.h"

#include <cstdlib>
#include <vector>

namespace {

int16_t nextNode;

ObjListNode *Add(ObjLibNode *lib, int16_t type, std::initializer_list<int16_t> nodes)
{
    auto *d = static_cast<ObjListNode *>(std::calloc(1, sizeof(ObjListNode)));
    d->type = type;
    d->lib = lib;
    int pin = 1;
    for (int16_t node : nodes)
        d->pins[pin++] = node;
    ObjListNode *last = Circuit.ObjListHead;
    while (last->next != Circuit.ObjListHead)
        last = last->next;
    d->next = Circuit.ObjListHead;
    last->next = d;
    return d;
}

// Four free-running pulsers and 1,000 two-input gates of five kinds, each
// input taken pseudo-randomly from the pulsers or an earlier gate's output;
// the gates have no library record, so numbering leaves their nodes alone.
std::vector<int16_t> GateNetwork()
{
    std::vector<int16_t> nodes;
    for (int phase : {2, 3, 5, 7}) {
        int16_t q = nextNode++, qbar = nextNode++;
        ObjListNode *p = Add(nullptr, 4, {nextNode++, nextNode++, q, qbar});
        p->pins[7] = p->pins[8] = static_cast<int16_t>(phase);
        nodes.push_back(q);
    }
    const int16_t kinds[5] = {0, 1, 2, 3, 16};
    unsigned seed = 12345;
    auto pick = [&] {
        seed = seed * 1103515245 + 12345;
        return nodes[(seed >> 8) % nodes.size()];
    };
    for (int i = 0; i < 1000; i++) {
        int16_t a = pick(), b = pick(), out = nextNode++;
        Add(nullptr, kinds[i % 5], {a, b, out});
        nodes.push_back(out);
    }
    return nodes;
}

void Start()
{
    plat_init(PLAT_BACKEND_HEADLESS);
    InitListHeads();
    InitScopeList();
    nextNode = 2;
    Settings.SimulationSpeed = 10;
}

void Finish()
{
    if (Wave.WaveWindow) DestroyWindow(Wave.WaveWindow);
    if (Sheet.IsMainWnd) DestroyWindow(Sheet.MainWnd);
    if (BenchFrame) DestroyWindow(BenchFrame);
    BenchFrame = nullptr;
    DisposeOfScopeList();
    FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    DisposeOfObjLibList(Circuit.ObjLibListHead);
    ModelResetHooks();
    SheetResetHooks();
    plat_shutdown();
}

// The frame holding the maximised circuit window, as the program shows it.
void OpenSheet()
{
    FileReply lib{}, none{};
    SetReplyPath(&lib, DISPLAY_DEVICE_LIB);
    SetReplyPath(&none, "/nonexistent/USER.LIB");
    ReadLibraries(llAll & ~llMenus, &lib, &none, Circuit.ObjLibListHead);
    InitSheetDrawing();
    OpenBenchFrame(CreateMenu());
    SheetInstallModelHooks();
    CHILDWIN(plat_instance());
    InitChild(plat_instance());
    SendMessage(Sheet.MainWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    WaveWindowInit(plat_instance());
}

void RunTicks(benchmark::State &state)
{
    for (auto _ : state)
        DoSimulationTick();
    state.counters["ticks_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GatesAlone(benchmark::State &state)
{
    Start();
    GateNetwork();
    InitializeSimulation();
    RunTicks(state);
    Finish();
}
BENCHMARK(BM_GatesAlone)->Unit(benchmark::kMicrosecond);

// The same network with 16 LEDs in a row on the sheet and 8 scopes in the
// waveform window, on gate outputs spread over the network.
void BM_GatesWithDisplays(benchmark::State &state)
{
    Start();
    std::vector<int16_t> nodes = GateNetwork();
    OpenSheet();
    std::vector<ObjListNode *> probes;
    for (int i = 0; i < 16; i++) {
        ObjListNode *led = Add(BenchLib("LED"), dtLED, {});
        led->x = static_cast<int16_t>(60 + 50 * i);
        led->y = 100;
        led->flags = led->lib->instanceFlags;
        probes.push_back(led);
    }
    for (int i = 0; i < 8; i++) {
        ObjListNode *scope = Add(BenchLib("Scope Probe~"), dtScope, {});
        scope->x = static_cast<int16_t>(60 + 80 * i);
        scope->y = 200;
        CopyLibDeviceData(scope, scope->lib);
        probes.push_back(scope);
    }
    UpdateWaveWindow();
    WaveWindowMake(plat_instance());
    plat_run_until_idle();
    RunClick();
    // The reset numbered the displays' pins on nets of their own: put them
    // on gate outputs.
    for (size_t i = 0; i < probes.size(); i++)
        probes[i]->pins[1] = nodes[4 + 37 * i];
    RunTicks(state);
    Finish();
}
BENCHMARK(BM_GatesWithDisplays)->Unit(benchmark::kMicrosecond);

} // namespace
