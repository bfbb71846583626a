// Semiconductor circuits through the simana program: diode bridges (operating
// point, transient) and common-emitter cascades (AC) of 10 to 1,000 units.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// n full-wave bridges, each fed by its own 12 V 50 Hz sine and smoothing
// 470 uF into a load of 500 to 560 ohm; the analysis card given.
std::string bridges(int n, const char *analysis)
{
    std::ostringstream s;
    // A SPICE deck's first line is its title, so no element may stand there.
    s << n << " diode bridges\n.model dm d is=1e-14 rs=0.1 cjo=20p\n";
    for (int k = 0; k < n; k++) {
        // The source floats between a and b, and the 1 megohm resistor ties b to ground. While a
        // is positive, current flows through d1 into the load and returns from ground through d4;
        // d2 and d3 carry the other half wave. The bridges share only the ground node, and the
        // suffix k keeps their names apart.
        s << "vac" << k << " a" << k << " b" << k << " dc 0 sin(0 12 50)\n"
          << "rg" << k << " b" << k << " 0 1meg\n"
          << "d1_" << k << " a" << k << " o" << k << " dm\n"
          << "d2_" << k << " b" << k << " o" << k << " dm\n"
          << "d3_" << k << " 0 a" << k << " dm\n"
          << "d4_" << k << " 0 b" << k << " dm\n"
          << "c" << k << " o" << k << " 0 470u\n"
          << "rl" << k << " o" << k << " 0 " << 500 + k % 7 * 10 << "\n";
    }
    // The acct option asks for the accounting lines that run later picks out of the listing.
    s << ".options acct\n" << analysis << "\n.end\n";
    return s.str();
}

// n common-emitter stages of gain about -1 (collector and emitter 4.7 k),
// biased by base dividers and coupled by 1 uF, swept 10 Hz to 100 MHz.
std::string cascade(int n)
{
    std::ostringstream s;
    s << n << " stage cascade\n"
      << ".model qm npn is=1e-16 bf=100 cje=2p cjc=1p tf=0.3n vaf=50\n"
      << "vcc vcc 0 12\nvin in 0 dc 0 ac 1\ncin in b0 1u\n";
    for (int k = 0; k < n; k++) {
        // The divider puts the base near 12 * 22 / 122 = 2.16 V, less a little for the base
        // current.
        s << "rb1_" << k << " vcc b" << k << " 100k\n"
          << "rb2_" << k << " b" << k << " 0 22k\n"
          << "rc" << k << " vcc c" << k << " 4.7k\n"
          << "re" << k << " e" << k << " 0 4.7k\n"
          << "q" << k << " c" << k << " b" << k << " e" << k << " qm\n";
        // The last stage has no following base to couple to: with n = 10 the capacitors are cc0 to
        // cc8.
        if (k + 1 < n) s << "cc" << k << " c" << k << " b" << k + 1 << " 1u\n";
    }
    // Seven decades at 10 points each. The upper limit is written with meg because SPICE reads a
    // plain m as milli.
    s << ".options acct\n.ac dec 10 10 100meg\n.end\n";
    return s.str();
}

// A figure the accounting lines of the listing give, or -1.
double listed(const std::string &listing, const std::string &label)
{
    size_t at = listing.find(label + " = ");
    // Skips the label and the three characters of " = "; atof then stops at the first character
    // that is not part of the number.
    return at == std::string::npos ? -1 : std::atof(listing.c_str() + at + label.size() + 3);
}

void run(const fs::path &dir, const std::string &name, const std::string &size,
         const std::string &netlist)
{
    // The temporary stream closes at the end of this statement, so the netlist is complete on disk
    // before the command starts.
    std::ofstream(dir / (name + ".net")) << netlist;
    // SIMANA_EXE has to be a string literal, as it is joined to its neighbours at compile time.
    // Changing directory first lets the bare file names resolve inside dir.
    std::string cmd = "cd '" + dir.string() + "' && '" SIMANA_EXE "' " + name + ".net " + name +
                      ".raw >/dev/null 2>&1";
    auto t0 = std::chrono::steady_clock::now();
    int status = std::system(cmd.c_str());
    // Includes starting the shell and the program, and all file work, besides the analysis.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::ifstream in(dir / (name + ".SIM"));
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string listing = ss.str();
    // Stays at -1 when the listing has no such line; the row then shows a dash.
    double points = listed(listing, "Accepted timepoints");
    std::printf("| %s | %s | %.0f | %s | %.2f | %.2f | %.2f | %.2f | %.1f | %.2f |%s\n",
                name.c_str(), size.c_str(), listed(listing, "Circuit Equations"),
                points > 0 ? std::to_string(static_cast<long>(points)).c_str() : "-",
                listed(listing, "Total Analysis Time"), listed(listing, "Load time"),
                listed(listing, "L-U decomposition time"), listed(listing, "Matrix solve time"),
                fs::file_size(dir / (name + ".raw")) / 1e6, wall, status == 0 ? "" : " failed");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "semibench";
    fs::create_directories(dir);
    std::printf("| run | size | equations | accepted points | analysis s | load s | L-U s | "
                "solve s | raw file MB | wall s |\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (int n : {10, 100, 1000}) {
        std::string size = std::to_string(n) + " bridges";
        run(dir, "bridge" + std::to_string(n) + "_op", size, bridges(n, ".op"));
        // 100 ms covers five periods of the 50 Hz sources.
        run(dir, "bridge" + std::to_string(n) + "_tran", size, bridges(n, ".tran 0.1m 100m"));
    }
    for (int n : {10, 100, 1000})
        run(dir, "cascade" + std::to_string(n), std::to_string(n) + " stages", cascade(n));
    return 0;
}
