// Model library benchmark: reads generated decks that hold a library of
// 50,000, 100,000 and 200,000 distinct .model cards (and one of 100,000
// cards of one name) and one diode naming the last model; prints the read
// time and the time per model card, which must stay flat as the library
// grows.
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

// A diode on a source, and the library: model i is named d<i>, or all are
// named d0 when `same` is set.
std::string make_deck(int models, bool same)
{
    std::string deck = "model library\nv1 1 0 1\nr1 1 2 1k\n";
    char buf[96];
    snprintf(buf, sizeof buf, "d1 2 0 d%d\n", same ? 0 : models - 1);
    deck += buf;
    for (int i = 0; i < models; i++) {
        snprintf(buf, sizeof buf, ".model d%d d is=%de-15 n=1.%d\n", same ? 0 : i, 1 + i % 9,
                 i % 10);
        deck += buf;
    }
    deck += ".end\n";
    return deck;
}

} // namespace

int main()
{
    FILE *sink = fopen("/dev/null", "w");
    cp_out = sink;
    cp_err = sink;
    ft_init();
    init_time();
    struct {
        int models;
        bool same;
    } cases[] = {{50000, false}, {100000, false}, {200000, false}, {100000, true}};
    printf("%10s %8s %10s %12s\n", "models", "names", "read s", "us/model");
    for (const auto &c : cases) {
        std::string text = make_deck(c.models, c.same);
        FILE *fp = fmemopen(text.data(), text.size(), "r");
        double t0 = now();
        inp_spsource(fp, false, "bench.net");
        double t1 = now();
        printf("%10d %8s %10.3f %12.3f\n", c.models, c.same ? "one" : "distinct", t1 - t0,
               (t1 - t0) / c.models * 1e6);
        fflush(stdout);
        free_circuit(ft_curckt);
    }
    fclose(sink);
    return 0;
}
