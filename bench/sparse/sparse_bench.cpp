// Sparse matrix package benchmarks: factor + solve with a fresh ordering and
// refactor + solve in the kept order, on RC-ladder and resistor-grid matrices.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "smpdefs.h"
#include "spdefs.h"
#include "spmatrix.h"

namespace {

struct Stamp {
    int row;
    int col;
    double value;
};

void stampConductance(std::vector<Stamp> &s, int a, int b, double g)
{
    s.push_back({a, a, g});
    if (b) {
        s.push_back({b, b, g});
        s.push_back({a, b, -g});
        s.push_back({b, a, -g});
    }
}

// A voltage source from node 1 to ground: branch equation `branch`.
void stampSource(std::vector<Stamp> &s, int branch)
{
    s.push_back({1, branch, 1.0});
    s.push_back({branch, 1, 1.0});
}

// An RC ladder of `equations` equations as a transient step sees it: series
// resistors between neighbouring nodes, each capacitor to ground as its
// companion conductance, driven by a voltage source at the first node.
std::vector<Stamp> rcLadder(int equations)
{
    int nodes = equations - 1;
    std::vector<Stamp> s;
    for (int i = 1; i <= nodes; i++) {
        if (i < nodes) stampConductance(s, i, i + 1, 1e-3);
        stampConductance(s, i, 0, 1e-12 / 1e-9); // C / h
    }
    stampSource(s, nodes + 1);
    return s;
}

// A k x k resistor grid with a leak to ground at every node, driven by a
// voltage source at a corner.
std::vector<Stamp> resistorGrid(int k)
{
    std::vector<Stamp> s;
    auto node = [k](int r, int c) { return r * k + c + 1; };
    for (int r = 0; r < k; r++)
        for (int c = 0; c < k; c++) {
            if (c + 1 < k) stampConductance(s, node(r, c), node(r, c + 1), 1e-2);
            if (r + 1 < k) stampConductance(s, node(r, c), node(r + 1, c), 1e-2);
            stampConductance(s, node(r, c), 0, 1e-9);
        }
    stampSource(s, k * k + 1);
    return s;
}

// A matrix with its elements made, as device set-up makes them.
struct Circuit {
    SMPmatrix *m = nullptr;
    std::vector<double *> pairs;
    std::vector<Stamp> stamps;
    std::vector<double> rhs;

    explicit Circuit(std::vector<Stamp> s) : stamps(std::move(s))
    {
        SMPnewMatrix(&m);
        for (const Stamp &st : stamps)
            pairs.push_back(SMPmakeElt(m, st.row, st.col));
        rhs.assign(SMPmatSize(m) + 1, 0.0);
    }
    ~Circuit() { SMPdestroy(m); }

    void load()
    {
        SMPclear(m);
        for (size_t i = 0; i < stamps.size(); i++)
            *pairs[i] += stamps[i].value;
        std::fill(rhs.begin(), rhs.end(), 0.0);
        rhs[rhs.size() - 1] = 1.0; // the source's voltage
    }
};

void report(benchmark::State &state, Circuit &c)
{
    state.counters["equations"] = SMPmatSize(c.m);
    state.counters["cells"] = spElementCount(c.m);
    state.counters["fillins"] = spFillinCount(c.m);
}

// Set-up, preorder, first ordering and factorisation, and one solve.
void factorSolve(benchmark::State &state, std::vector<Stamp> (*make)(int))
{
    std::vector<Stamp> stamps = make(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto *c = new Circuit(stamps);
        c->load();
        state.ResumeTiming();
        SMPpreOrder(c->m);
        if (SMPreorder(c->m, 1e-13, 1e-3, 0.0) != 0) state.SkipWithError("singular");
        SMPsolve(c->m, c->rhs.data(), nullptr);
        benchmark::DoNotOptimize(c->rhs.data());
        state.PauseTiming();
        report(state, *c);
        delete c;
        state.ResumeTiming();
    }
}

// Refactor in the kept order and solve: one Newton iteration's share of the
// solver once the devices have loaded the matrix (the clear and the load are
// outside the timing). No allocation may happen here.
void refactorSolve(benchmark::State &state, std::vector<Stamp> (*make)(int))
{
    Circuit c(make(static_cast<int>(state.range(0))));
    c.load();
    // The first ordering, timed once: the largest grid is ordered only here.
    auto start = std::chrono::steady_clock::now();
    SMPpreOrder(c.m);
    if (SMPreorder(c.m, 1e-13, 1e-3, 0.0) != 0) state.SkipWithError("singular");
    SMPsolve(c.m, c.rhs.data(), nullptr);
    std::chrono::duration<double, std::milli> once = std::chrono::steady_clock::now() - start;
    state.counters["first_factor_solve_ms"] = once.count();
    long allocations = spAllocationCount();
    for (auto _ : state) {
        state.PauseTiming();
        c.load();
        state.ResumeTiming();
        if (SMPluFac(c.m, 1e-13, 0.0) != 0) state.SkipWithError("singular");
        SMPsolve(c.m, c.rhs.data(), nullptr);
        benchmark::DoNotOptimize(c.rhs.data());
    }
    report(state, c);
    state.counters["allocations"] = static_cast<double>(spAllocationCount() - allocations);
}

void BM_LadderFactorSolve(benchmark::State &state)
{
    factorSolve(state, rcLadder);
}
void BM_LadderRefactorSolve(benchmark::State &state)
{
    refactorSolve(state, rcLadder);
}
void BM_GridFactorSolve(benchmark::State &state)
{
    factorSolve(state, resistorGrid);
}
void BM_GridRefactorSolve(benchmark::State &state)
{
    refactorSolve(state, resistorGrid);
}

} // namespace

BENCHMARK(BM_LadderFactorSolve)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LadderRefactorSolve)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
// The 316 x 316 grid's factor + solve is the one-shot figure of its refactor run.
BENCHMARK(BM_GridFactorSolve)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRefactorSolve)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
