// Netlist parsing and set-up benchmark: reads, expands and parses generated
// decks of 10,000, 100,000 and 1,000,000 resistor cards into the engine and
// sets the circuit up; prints the time per phase and per card, which must
// stay flat as the deck grows.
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

// A resistor ladder driven by one source: every card adds a node.
std::string make_deck(int cards)
{
    std::string deck = "resistor ladder\nv1 1 0 1\n";
    char buf[96];
    for (int i = 1; i <= cards; i++) {
        snprintf(buf, sizeof buf, "r%d %d %d 1k\n", i, i, i % 3 == 0 ? 0 : i + 1);
        deck += buf;
    }
    deck += ".end\n";
    return deck;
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
    printf("%10s %12s %12s %14s %14s\n", "cards", "parse s", "setup s", "parse us/card",
           "setup us/card");
    for (int k = 0; k < count && k < 3; k++) {
        int n = sizes[k];
        std::string text = make_deck(n);
        FILE *fp = fmemopen(text.data(), text.size(), "r");
        double t0 = now();
        inp_spsource(fp, false, "bench.net");
        double t1 = now();
        int err = ft_sim->doAnalyses(ft_curckt->ci_ckt, 1, ft_curckt->ci_defTask);
        double t2 = now();
        if (err) fprintf(stderr, "set-up failed: %d\n", err);
        printf("%10d %12.3f %12.3f %14.3f %14.3f\n", n, t1 - t0, t2 - t1, (t1 - t0) / n * 1e6,
               (t2 - t1) / n * 1e6);
        fflush(stdout);
        free_circuit(ft_curckt);
    }
    fclose(sink);
    return 0;
}
