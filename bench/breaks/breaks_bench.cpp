// Breakpoint benchmark: the batch run of a pwl voltage source of N points,
// every point a breakpoint, into a resistor, into a matched line longer
// than the run or into one whose delay is half the run; prints the times and
// the run's own accounting.
#include "../support/simanarun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

enum Circuit { RESISTOR, LINE, INSIDE };
const char *circuitNames[] = {"resistor", "line", "inside"};

// Points 1 us apart, values 0 to 4 V; the run ends on the last point. With
// the long line every corner sets a breakpoint one delay later, beyond the
// stop time, so that the breakpoint table grows to hold all of them while
// the source inserts its next point at its front. With the line of half the
// run's delay the corners of the first half come back in the second, and
// the delay table holds half the run's points.
std::string deck(int points, Circuit circuit)
{
    std::string text = "pwl of " + std::to_string(points) + " points\n.options acct\n";
    if (circuit != RESISTOR) {
        char buf[96];
        snprintf(buf, sizeof buf, "t1 1 0 2 0 z0=50 td=%.1fu\nrl 2 0 50\n",
                 circuit == LINE ? 2.0 * points : 0.5 * (points - 1));
        text += buf;
    } else {
        text += "r1 1 0 1k\n";
    }
    text += "v1 1 0 pwl(";
    char pair[48];
    for (int i = 0; i < points; i++) {
        snprintf(pair, sizeof pair, "\n+ %du %d", i, (7 * i) % 5);
        text += pair;
    }
    return text + ")\n.tran 1u " + std::to_string(points - 1) + "u\n.end\n";
}

} // namespace

int main(int argc, char **argv)
{
    // "--resistor", "--line" (longer than the run), "--inside" (half the
    // run): only the decks named (default: the resistor and the long line);
    // "--keep": the decks stay in breaks_work for other programs.
    std::vector<int> sizes;
    bool chosen[3] = {false, false, false};
    bool keep = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--resistor")
            chosen[RESISTOR] = true;
        else if (arg == "--line")
            chosen[LINE] = true;
        else if (arg == "--inside")
            chosen[INSIDE] = true;
        else if (arg == "--keep")
            keep = true;
        else
            sizes.push_back(atoi(arg.c_str()));
    }
    if (!chosen[RESISTOR] && !chosen[LINE] && !chosen[INSIDE])
        chosen[RESISTOR] = chosen[LINE] = true;
    if (sizes.empty()) sizes = {100000, 1000000};
    std::string dir = "breaks_work";
    mkdir(dir.c_str(), 0755);
    printf("%9s %9s %5s %9s %9s %9s %9s %9s\n", "circuit", "points", "exit", "wall s", "cpu s",
           "tran s", "accepted", "us/point");
    for (Circuit circuit : {RESISTOR, LINE, INSIDE}) {
        if (!chosen[circuit]) continue;
        for (int n : sizes) {
            std::string base = dir + "/" + circuitNames[circuit] + std::to_string(n);
            std::ofstream(base + ".net") << deck(n, circuit);
            BenchSimanaRun run = BenchRunSimana(base + ".net", base + ".raw");
            std::string listing = BenchSlurp(base + ".SIM");
            std::string messages = BenchSlurp(base + ".ERR");
            remove((base + ".raw").c_str()); // hundreds of megabytes at a million points
            if (!keep) remove((base + ".net").c_str());
            double tran = BenchAccounted(listing, "Transient time");
            double accepted = BenchAccounted(listing, "Accepted timepoints");
            printf("%9s %9d %5d %9.3f %9.3f %9.3f %9.0f %9.3f\n", circuitNames[circuit], n,
                   run.code, run.wall, run.cpu, tran, accepted, tran / n * 1e6);
            if (messages.find("rror") != std::string::npos || run.code != 0)
                printf("  messages: %s\n", messages.c_str());
            fflush(stdout);
        }
    }
    return 0;
}
