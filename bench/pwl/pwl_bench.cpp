// Continuation-line benchmark: reads a deck whose one PWL voltage source has
// 10,000, 100,000 or 1,000,000 points, one time-value pair on each "+" line,
// and the same points on one line; prints the seconds to read and parse each.
#include "ckt.h"
#include "cpdefs.h"
#include "frontend.h"
#include "ftedefs.h"
#include "inpdefs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A PWL source of the given points into a resistor; the pairs each on a
// continuation line, or all on the source's own line.
std::string make_deck(int points, bool continued)
{
    std::string deck = "pwl source\nr1 1 0 1k\nv1 1 0 pwl(";
    char buf[64];
    for (int i = 0; i < points; i++) {
        snprintf(buf, sizeof buf, "%s%d.5u %d", continued ? "\n+ " : " ", i, i % 5);
        deck += buf;
    }
    deck += ")\n.end\n";
    return deck;
}

double read_seconds(int points, bool continued)
{
    std::string text = make_deck(points, continued);
    FILE *fp = fmemopen(text.data(), text.size(), "r");
    double t0 = now();
    inp_spsource(fp, false, "bench.net");
    double t1 = now();
    free_circuit(ft_curckt);
    return t1 - t0;
}

} // namespace

int main(int argc, char **argv)
{
    FILE *sink = fopen("/dev/null", "w");
    cp_out = sink;
    cp_err = sink;
    ft_init();
    init_time();
    int sizes[] = {10000, 100000, 1000000};
    int count = argc > 1 ? atoi(argv[1]) : 3;
    printf("%10s %16s %14s\n", "points", "on + lines s", "on one line s");
    for (int k = 0; k < count && k < 3; k++) {
        double lines = read_seconds(sizes[k], true);
        double one = read_seconds(sizes[k], false);
        printf("%10d %16.3f %14.3f\n", sizes[k], lines, one);
        fflush(stdout);
    }
    fclose(sink);
    return 0;
}
