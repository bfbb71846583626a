// Operating-point benchmark: a resistor ladder of N nodes driven by a current
// source, timed for set-up, the first solve and refactoring solves, with the
// heap allocations of the Newton loop counted.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testfe.h"

// ---------------------------------------------------------------------------
// Allocation counter: every heap allocation of the process passes here.
// ---------------------------------------------------------------------------

extern "C" void *__libc_malloc(std::size_t);
extern "C" void *__libc_calloc(std::size_t, std::size_t);
extern "C" void *__libc_realloc(void *, std::size_t);

static long allocations;

extern "C" void *malloc(std::size_t n)
{
    allocations++;
    return __libc_malloc(n);
}

extern "C" void *calloc(std::size_t n, std::size_t m)
{
    allocations++;
    return __libc_calloc(n, m);
}

extern "C" void *realloc(void *p, std::size_t n)
{
    allocations++;
    return __libc_realloc(p, n);
}

using namespace testfe;
using Clock = std::chrono::steady_clock;

static double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// N ladder nodes: I1 of 1 mA into node 1, 1 Ohm from node k to k+1 and
// 1 kOhm from every node to ground.
static void buildLadder(TestCircuit &c, int n)
{
    c.add("Isource", "i1", {"0", "1"}, {{"dc", real(1e-3)}});
    for (int k = 1; k <= n; k++) {
        std::string node = std::to_string(k);
        if (k < n)
            c.add("Resistor", "rs" + node, {node, std::to_string(k + 1)},
                  {{"resistance", real(1)}});
        c.add("Resistor", "rp" + node, {node, "0"}, {{"resistance", real(1000)}});
    }
}

static void runLadder(int n)
{
    install();
    auto t0 = Clock::now();
    TestCircuit c;
    buildLadder(c, n);
    double build = since(t0);

    c.analysis("OP", "op");
    long setupAllocs = allocations;
    t0 = Clock::now();
    int code = c.run(); // set-up, ordering and the first operating point
    setupAllocs = allocations - setupAllocs;
    double firstOp = since(t0);
    if (code != 0) {
        std::printf("N=%d: operating point failed with code %d\n", n, code);
        std::exit(1);
    }
    long firstLoads = c.ckt->CKTstat->STATnumIter;

    // Newton solves in the existing pivot order (the matrix is ordered).
    const int repeats = 20;
    CKTstatPhase(c.ckt); // the stages' times are counted per phase
    STATistics st0 = *c.ckt->CKTstat;
    long before = allocations;
    long loadsBefore = c.ckt->CKTstat->STATnumIter;
    t0 = Clock::now();
    for (int i = 0; i < repeats; i++) {
        c.ckt->CKTmode = MODE_DC_OP | INIT_FLOAT;
        if (NIiter(c.ckt, 100) != 0) {
            std::printf("N=%d: refactoring solve failed\n", n);
            std::exit(1);
        }
    }
    double refactor = since(t0);
    CKTstatPhase(c.ckt);
    long newtonAllocs = allocations - before;
    long loads = c.ckt->CKTstat->STATnumIter - loadsBefore;
    const STATistics &st = *c.ckt->CKTstat;
    std::fprintf(stderr, "N=%d per load: load %.5f s, factor %.5f s, solve %.5f s\n", n,
                 (st.STATloadTime - st0.STATloadTime) / loads,
                 (st.STATdecompTime - st0.STATdecompTime) / loads,
                 (st.STATsolveTime - st0.STATsolveTime) / loads);

    // A whole operating point again from junction start: it searches pivots
    // anew in the matrix that already holds every element and fill-in.
    before = allocations;
    t0 = Clock::now();
    code = CKTop(c.ckt, MODE_DC_OP | INIT_JUNCTION, MODE_DC_OP | INIT_FLOAT, 100);
    double again = since(t0);
    long againAllocs = allocations - before;
    double v1 = c.ckt->CKTrhsOld[1];

    std::printf("| %d | %.3f | %.3f (%ld loads, %ld allocations) | %.4f | %.5f | %ld | %.3f (%ld) "
                "| %.6f |\n",
                n, build, firstOp, firstLoads, setupAllocs, refactor / repeats, refactor / loads,
                newtonAllocs, again, againAllocs, v1);
}

int main(int argc, char **argv)
{
    std::printf("| nodes | build s | set-up + first OP s | Newton solve, ordered s | per load s | "
                "allocations in those solves | OP again from junction s (allocations) | V(1) |\n"
                "|---|---|---|---|---|---|---|---|\n");
    // Sizes from the command line, or the three of the notes.
    if (argc > 1) {
        for (int i = 1; i < argc; i++)
            runLadder(std::atoi(argv[i]));
        return 0;
    }
    int sizes[] = {1000, 10000, 100000};
    for (int n : sizes)
        runLadder(n);
    return 0;
}
