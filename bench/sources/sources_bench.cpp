// Source value benchmark: the pulse's value at 4,096 times spread over 64
// periods, for a pulse inside its period and for one its period cuts off.
#include <benchmark/benchmark.h>

#include <vector>

#include "srcwave.h"

namespace {

// V1 0, V2 1, delay 0.1m, rise 0.2m, fall 0.2m, the width and period given.
void pulseValues(benchmark::State &state, double width, double period)
{
    const double c[] = {0, 1, 0.1e-3, 0.2e-3, 0.2e-3, width, period};
    std::vector<double> times(4096);
    for (size_t i = 0; i < times.size(); i++)
        times[i] = 64 * period * (i + 0.37) / times.size();
    for (auto _ : state) {
        double sum = 0;
        for (double t : times)
            sum += SRCwaveValue(WAVE_PULSE, c, 7, t, 1e-6, 1.0, VSRC_SFFM_TWO_PI);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(times.size()));
}

void BM_PulseInsideItsPeriod(benchmark::State &state)
{
    pulseValues(state, 0.2e-3, 1e-3);
}
void BM_PulseCutByItsPeriod(benchmark::State &state)
{
    pulseValues(state, 0.5e-3, 0.6e-3);
}

} // namespace

BENCHMARK(BM_PulseInsideItsPeriod);
BENCHMARK(BM_PulseCutByItsPeriod);
