// Raw data file writing benchmark: the raw file writer's own routines write
// the points of a transient plot of many columns into a CR LF text file,
// as the output interface does for every point; prints the time and the
// rate in megabytes a second (best of three). Arguments: the file (default
// raw_bench.raw, removed afterwards unless a fourth argument is given), the
// columns (10,002) and the points (443).
#include "cpdefs.h"
#include "ftedefs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Values spread over many decades and both signs, as a ladder's nodes give
// them; worked out before the timing.
std::vector<double> values()
{
    std::vector<double> v(1 << 16);
    for (size_t i = 0; i < v.size(); i++)
        v[i] = (i % 7 == 0 ? -1 : 1) * std::exp(-double(i % 5000) * 3e-3) *
               (1 - std::exp(-double(i % 443) / (1 + i % 97)));
    return v;
}

// One plot of `points` points over `columns` columns (time first).
long writePlot(const char *path, int columns, int points, const std::vector<double> &v)
{
    FILE *f = ft_fopen_text(path, "w");
    if (!f) {
        perror(path);
        exit(1);
    }
    std::vector<std::string> names(static_cast<size_t>(columns));
    std::vector<dataDesc> cols(static_cast<size_t>(columns));
    for (int i = 0; i < columns; i++) {
        names[static_cast<size_t>(i)] = i == 0 ? "time" : std::to_string(i);
        cols[static_cast<size_t>(i)].name = names[static_cast<size_t>(i)].data();
        cols[static_cast<size_t>(i)].type = PARM_REAL;
        cols[static_cast<size_t>(i)].gtype = GRID_LIN;
    }
    runDesc run{};
    run.name = const_cast<char *>("rc ladder");
    run.type = const_cast<char *>("Transient Analysis");
    run.numData = columns;
    run.data = cols.data();
    run.fp = f;
    run.refIndex = 0;
    fileInit(&run);
    fileInit_pass2(&run);
    for (int p = 0; p < points; p++) {
        double t = 2.3e-8 * p;
        fileStartPoint(f, p + 1);
        fileAddRealValue(f, t);
        for (int c = 1; c < columns; c++)
            fileAddRealValue(f, v[static_cast<size_t>(c * 131 + p) & 0xffff]);
        fileEndPoint(f);
    }
    run.pointCount = points;
    fileEnd(&run);
    long size = ftell(f);
    fclose(f);
    return size;
}

} // namespace

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "raw_bench.raw";
    int columns = argc > 2 ? atoi(argv[2]) : 10002;
    int points = argc > 3 ? atoi(argv[3]) : 443;
    FILE *sink = fopen("/dev/null", "w");
    cp_out = sink;
    cp_err = sink;
    ft_init();
    std::vector<double> v = values();
    double best = 1e30;
    long bytes = 0;
    for (int k = 0; k < 3; k++) {
        remove(path); // each run writes a new file, as the program does
        double t0 = now();
        bytes = writePlot(path, columns, points, v);
        best = std::min(best, now() - t0);
    }
    printf("%d columns x %d points: %ld bytes in %.3f s, %.1f MB/s\n", columns, points, bytes, best,
           bytes / best / 1e6);
    if (argc <= 4) remove(path); // a fourth argument keeps the file
    return 0;
}
