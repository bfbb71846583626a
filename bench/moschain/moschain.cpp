// MOS chain benchmarks: the batch run of a chain of N CMOS inverters driven
// by a pulse, of a pass-gate and latch shift register of N transistors, or
// of a ring of N inverters, operating point and transient, for growing N;
// prints the wall time, the run's own accounting and the cost per stage and
// step.
#include "../support/simanarun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// The level 1 models of both benchmarks, with gate, overlap and junction
// capacitances.
const char *const models =
    ".model n nmos level=1 vto=0.7 kp=1.1e-4 lambda=0.05 tox=2e-8 cgso=3e-10 "
    "cgdo=3e-10 cj=5e-4 cjsw=2e-10\n"
    ".model p pmos level=1 vto=-0.7 kp=4e-5 lambda=0.05 tox=2e-8 cgso=3e-10 "
    "cgdo=3e-10 cj=5e-4 cjsw=2e-10\n";

// N inverters in a row, node i driving node i + 1, with gate, overlap and
// junction capacitances; the input pulses once high and low again.
std::string chain(int stages, bool opOnly)
{
    std::string deck = "cmos inverter chain\n.options acct\nvdd vdd 0 3.3\n"
                       "vin 1 0 pulse(0 3.3 0.5n 0.2n 0.2n 5n 10n)\n";
    char buf[160];
    for (int i = 1; i <= stages; i++) {
        snprintf(buf, sizeof buf,
                 "mn%d %d %d 0 0 n w=2u l=1u ad=4p as=4p pd=6u ps=6u\n"
                 "mp%d %d %d vdd vdd p w=5u l=1u ad=10p as=10p pd=9u ps=9u\n",
                 i, i + 1, i, i, i + 1, i);
        deck += buf;
    }
    return deck + models + (opOnly ? ".op\n" : ".tran 0.05n 20n\n") + ".end\n";
}

// A two-phase shift register of N / 5 cells, N transistors: in each cell a
// pass transistor (phi1 in odd cells, phi2 in even ones) writes the previous
// cell's output onto a stored node, an inverter drives the cell's output and
// a weak inverter feeds it back to the stored node as a keeper. Both clocks
// are high at 0, so the operating point passes the input through every
// cell; then they alternate and a data pulse shifts in. That operating point
// settles the latches one after another, about two Newton iterations each,
// so the iteration limit grows with the register.
std::string shiftRegister(int transistors, bool opOnly)
{
    std::string deck = "pass-gate and latch shift register\n.options acct itl1=" +
                       std::to_string(std::max(100, transistors)) +
                       "\nvdd vdd 0 3.3\n"
                       "vphi1 phi1 0 pulse(3.3 0 9n 0.2n 0.2n 10.8n 20n)\n"
                       "vphi2 phi2 0 pulse(3.3 0 0 0.2n 0.2n 9.4n 20n)\n"
                       "vin q0 0 pulse(0 3.3 25n 0.2n 0.2n 40n 80n)\n";
    char buf[400];
    for (int i = 1; i <= transistors / 5; i++) {
        snprintf(buf, sizeof buf,
                 "mt%d q%d %s s%d 0 n w=2u l=1u ad=4p as=4p pd=6u ps=6u\n"
                 "mn%d q%d s%d 0 0 n w=2u l=1u ad=4p as=4p pd=6u ps=6u\n"
                 "mp%d q%d s%d vdd vdd p w=5u l=1u ad=10p as=10p pd=9u ps=9u\n"
                 "mkn%d s%d q%d 0 0 n w=1u l=4u\nmkp%d s%d q%d vdd vdd p w=1u l=4u\n",
                 i, i - 1, i % 2 ? "phi1" : "phi2", i, i, i, i, i, i, i, i, i, i, i, i, i);
        deck += buf;
    }
    return deck + models + (opOnly ? ".op\n" : ".tran 0.05n 200n\n") + ".end\n";
}

// A ring of N inverters (N odd) at 5 V, node i driving node i % N + 1, with
// the chain's devices. From its operating point every node sits at the
// switching point, an equilibrium the ring leaves only by the rounding of
// its steps; with uic every node starts at 0 V and the ring oscillates.
std::string ring(int stages, bool uic)
{
    std::string deck = "cmos ring\n.options acct\nvdd vdd 0 5\n";
    char buf[160];
    for (int i = 1; i <= stages; i++) {
        int out = i % stages + 1;
        snprintf(buf, sizeof buf,
                 "mn%d %d %d 0 0 n w=2u l=1u ad=4p as=4p pd=6u ps=6u\n"
                 "mp%d %d %d vdd vdd p w=5u l=1u ad=10p as=10p pd=9u ps=9u\n",
                 i, out, i, i, out, i);
        deck += buf;
    }
    return deck + models + (uic ? ".tran 0.05n 50n uic\n" : ".tran 0.05n 50n\n") + ".end\n";
}

} // namespace

int main(int argc, char **argv)
{
    // "--op": the operating point alone (set-up and one solution, a raw file
    // of one point), for the set-up's growth at large sizes. "--latch": the
    // shift register of N transistors in place of the inverter chain.
    // "--ring" and "--ring-uic": a ring of N inverters from its operating
    // point or from 0 V.
    std::vector<int> sizes;
    bool opOnly = false, latch = false, ringOp = false, ringUic = false;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "--op")
            opOnly = true;
        else if (std::string(argv[i]) == "--latch")
            latch = true;
        else if (std::string(argv[i]) == "--ring")
            ringOp = true;
        else if (std::string(argv[i]) == "--ring-uic")
            ringUic = true;
        else
            sizes.push_back(atoi(argv[i]));
    }
    const bool isRing = ringOp || ringUic;
    if (sizes.empty())
        sizes = latch    ? std::vector<int>{100, 1000}
                : isRing ? std::vector<int>{101}
                         : std::vector<int>{10, 100, 1000, 10000};
    std::string dir = "moschain_work";
    mkdir(dir.c_str(), 0755);
    printf("%8s %6s %9s %9s %9s %7s %8s %9s %9s %12s\n", "stages", "exit", "wall s", "op s",
           "tran s", "points", "rejected", "op iter", "tr iter", "us/stage/it");
    for (int n : sizes) {
        std::string name = dir +
                           (latch    ? "/latch"
                            : isRing ? "/ring"
                                     : "/chain") +
                           std::to_string(n);
        std::string net = name + ".net";
        std::ofstream(net) << (latch    ? shiftRegister(n, opOnly)
                               : isRing ? ring(n, ringUic)
                                        : chain(n, opOnly));
        std::string raw = name + ".raw";
        BenchSimanaRun run = BenchRunSimana(net, raw);
        double wall = run.wall;
        int code = run.code;
        std::string base = net.substr(0, net.size() - 4);
        std::string listing = BenchSlurp(base + ".SIM");
        std::string messages = BenchSlurp(base + ".ERR");
        remove((base + ".raw").c_str()); // hundreds of megabytes at the larger sizes
        // A run without a transient has no transient lines: count them as 0.
        double total = BenchAccounted(listing, "Total Analysis Time");
        double tran = std::max(0.0, BenchAccounted(listing, "Transient time"));
        double iters = BenchAccounted(listing, "Total iterations");
        double tranIters = std::max(0.0, BenchAccounted(listing, "Transient iterations"));
        double points = std::max(0.0, BenchAccounted(listing, "Accepted timepoints"));
        double rejected = std::max(0.0, BenchAccounted(listing, "Rejected timepoints"));
        printf("%8d %6d %9.3f %9.3f %9.3f %7.0f %8.0f %9.0f %9.0f %12.3f\n", n, code, wall,
               total - tran, tran, points, rejected, iters - tranIters, tranIters,
               tranIters > 0 ? tran / (tranIters * n) * 1e6 : 0.0);
        if (messages.find("rror") != std::string::npos || code != 0)
            printf("  messages: %s\n", messages.c_str());
        fflush(stdout);
    }
    return 0;
}
