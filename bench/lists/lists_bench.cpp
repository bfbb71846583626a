// List benchmark: the batch run of an RC ladder whose every node has an
// initial condition, a nodeset or a save request, beside the bare ladder;
// prints the times of each run, and those of another program in turn.
#include "../support/simanarun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

enum List { NONE, IC, NODESET, SAVE };
const char *listNames[] = {"none", "ic", "nodeset", "save"};

// N sections of 1 kOhm and 1 nF behind a 1 V source, and one card for each
// node n1 .. nN (values 1 / k, so that none is the solution), then a
// transient of two steps from its operating point: the run is mostly the
// reading of the list and its use at the operating point and in the output.
std::string deck(int sections, List list)
{
    std::string text = "rc ladder of " + std::to_string(sections) + " sections, " +
                       listNames[list] + "\nv1 n0 0 dc 1\n";
    char line[96];
    for (int k = 1; k <= sections; k++) {
        snprintf(line, sizeof line, "r%d n%d n%d 1k\nc%d n%d 0 1n\n", k, k - 1, k, k, k);
        text += line;
    }
    for (int k = 1; list != NONE && k <= sections; k++) {
        if (list == SAVE)
            snprintf(line, sizeof line, ".save v(n%d)\n", k);
        else
            snprintf(line, sizeof line, ".%s v(n%d)=%.6g\n", listNames[list], k, 1.0 / k);
        text += line;
    }
    return text + ".tran 1u 2u\n.end\n";
}

// The raw data file without its Date line, which changes from run to run.
std::string rawWithoutDate(const std::string &path)
{
    std::string text = BenchSlurp(path);
    size_t at = text.find("\nDate: ");
    if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
    return text;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // "--program PATH": another simana, run in turn with this build on each
    // deck, its raw file compared; "--rounds R": each run R times (default
    // 1), the medians printed; "--keep": the decks stay in lists_work.
    std::vector<int> sizes;
    std::string program;
    int rounds = 1;
    bool keep = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--program" && i + 1 < argc)
            program = argv[++i];
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, atoi(argv[++i]));
        else if (arg == "--keep")
            keep = true;
        else
            sizes.push_back(atoi(arg.c_str()));
    }
    if (sizes.empty()) sizes = {2500, 20000};
    std::string dir = "lists_work";
    mkdir(dir.c_str(), 0755);
    printf("%8s %9s %5s %9s %9s", "list", "sections", "exit", "wall s", "cpu s");
    if (!program.empty()) printf(" %9s %9s %9s %6s", "other", "other cpu", "ratio", "raw");
    printf("\n");
    fflush(stdout); // before the runs' children copy the buffer
    for (int n : sizes) {
        for (List list : {NONE, IC, NODESET, SAVE}) {
            std::string base = dir + "/" + listNames[list] + std::to_string(n);
            std::ofstream(base + ".net") << deck(n, list);
            std::vector<double> wall, cpu, otherWall, otherCpu;
            int code = 0, otherCode = 0;
            bool same = true;
            for (int r = 0; r < rounds; r++) {
                BenchSimanaRun run = BenchRunSimana(base + ".net", base + ".raw");
                code = run.code;
                wall.push_back(run.wall);
                cpu.push_back(run.cpu);
                if (program.empty()) continue;
                run = BenchRunProgram(program, base + ".net", base + ".other.raw");
                otherCode = run.code;
                otherWall.push_back(run.wall);
                otherCpu.push_back(run.cpu);
                same = same && rawWithoutDate(base + ".raw") == rawWithoutDate(base + ".other.raw");
            }
            printf("%8s %9d %5d %9.3f %9.3f", listNames[list], n, code, median(wall), median(cpu));
            if (!program.empty())
                printf(" %9.3f %9.3f %9.1f %6s", median(otherWall), median(otherCpu),
                       median(otherCpu) / median(cpu),
                       otherCode != code ? "exit"
                       : same            ? "equal"
                                         : "DIFFER");
            printf("\n");
            fflush(stdout);
            remove((base + ".raw").c_str());
            remove((base + ".other.raw").c_str());
            if (!keep) remove((base + ".net").c_str());
        }
    }
    return 0;
}
