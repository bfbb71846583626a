// Benchmark of the digital simulator: ticks per second on generated gate
// networks of 100, 1,000 and 10,000 gates and on a chain of 4-bit adders.
#include <benchmark/benchmark.h>

#include "nodestate/nodestate.h"
#include "digital/simctl.h"
#include "model/records.h"
#include "plat.h"

#include <cstdlib>
#include <vector>

namespace {

int16_t nextNode;
ObjListNode *tail; // the last device, where the next one is linked

// A device without a library record, its pins on the given nodes (node
// numbering leaves such a device's pins as they are).
ObjListNode *Add(int16_t type, std::initializer_list<int16_t> nodes)
{
    auto *d = static_cast<ObjListNode *>(std::calloc(1, sizeof(ObjListNode)));
    d->type = type;
    int pin = 1;
    for (int16_t node : nodes)
        d->pins[pin++] = node;
    d->next = Circuit.ObjListHead;
    tail->next = d;
    tail = d;
    return d;
}

// A free-running pulser of equal phases; the node of its Q output.
int16_t Pulser(int phase)
{
    int16_t q = nextNode++, qbar = nextNode++;
    ObjListNode *p = Add(4, {nextNode++, nextNode++, q, qbar});
    p->pins[7] = p->pins[8] = static_cast<int16_t>(phase);
    return q;
}

void Start()
{
    plat_init(PLAT_BACKEND_HEADLESS);
    InitListHeads();
    InitNodeStateRing();
    nextNode = 2;
    tail = Circuit.ObjListHead;
}

void Finish()
{
    FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    plat_shutdown();
}

// Gates of five kinds, each input taken pseudo-randomly from the pulsers or
// an earlier gate's output.
void GateNetwork(int gates)
{
    const int16_t kinds[5] = {0, 1, 2, 3, 16};
    std::vector<int16_t> nodes;
    for (int phase : {2, 3, 5, 7})
        nodes.push_back(Pulser(phase));
    unsigned seed = 12345;
    auto pick = [&] {
        seed = seed * 1103515245 + 12345;
        return nodes[(seed >> 8) % nodes.size()];
    };
    for (int i = 0; i < gates; i++) {
        int16_t a = pick(), b = pick(), out = nextNode++;
        Add(kinds[i % 5], {a, b, out});
        nodes.push_back(out);
    }
}

// A ripple-carry chain of 4-bit adders, operands from eight pulsers.
void AdderChain(int adders)
{
    int16_t bits[8];
    for (int i = 0; i < 8; i++)
        bits[i] = Pulser(i + 2);
    int16_t carry = bits[0];
    for (int i = 0; i < adders; i++) {
        int16_t out = nextNode++;
        Add(105, {bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7], carry,
                  nextNode++, nextNode++, nextNode++, nextNode++, out});
        carry = out;
    }
}

void RunTicks(benchmark::State &state)
{
    InitializeSimulation();
    for (auto _ : state)
        DoSimulationTick();
    state.counters["ticks_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GateNetwork(benchmark::State &state)
{
    Start();
    GateNetwork(static_cast<int>(state.range(0)));
    RunTicks(state);
    Finish();
}
BENCHMARK(BM_GateNetwork)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AdderChain(benchmark::State &state)
{
    Start();
    AdderChain(static_cast<int>(state.range(0)));
    RunTicks(state);
    Finish();
}
BENCHMARK(BM_AdderChain)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace
