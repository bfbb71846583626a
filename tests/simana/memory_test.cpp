// The simana program under a memory limit: each case runs the program's batch
// run in a child process of its own whose address space it limits, on a
// netlist large enough to meet the limit, once in the simulator's own
// allocator and once in an allocation of the C++ library. Memory that runs
// out must never end the run by abort.
#include "memlimit.h"
#include "scratch.h"
#include "simrun.h"

#include "ftedefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path workOf(const std::string &name)
{
    return fs::path(PKG_BINARY_DIR) / "tests" / "simana" / "work" / name;
}

struct Shortage {
    const char *name;
    std::string netlist;
    int megabytes;          // the room the run has beyond what the process has
    const char *stderrLine; // the start of what standard error says
    const char *errLine;    // a line of the message file
};

// A ladder of 60,000 resistors from a source, whose operating point is
// written to the raw data file: the run's tables and vectors are some
// 500 kB to a few MB each.
std::string ladder()
{
    std::string deck = "ladder\nv1 1 0 1\n";
    for (int i = 1; i <= 60000; i++) {
        std::string n = std::to_string(i), next = std::to_string(i + 1);
        deck += "r" + n + " " + n + " " + next + " 1k\nrg" + n + " " + next + " 0 1meg\n";
    }
    return deck + ".op\n.end\n";
}

// A netlist whose comment line alone is 8 MB, read into the reader's line.
std::string longLine()
{
    return "long line\n*" + std::string(8 << 20, 'x') + "\nv1 1 0 1\nr1 1 0 1k\n.op\n.end\n";
}

// In the child: the run as the program runs it, with the address space
// limited; standard error goes to a file for the parent to read.
[[noreturn]] void runLimited(const fs::path &work, int megabytes)
{
    std::string netlist = (work / "deck.net").string(), raw = (work / "deck.raw").string();
    int err = open((work / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    close(err);
    const char *args[] = {"simana", netlist.c_str(), raw.c_str(), nullptr};
    LimitMemory(megabytes);
    std::exit(simana_main(3, args));
}

} // namespace

// A run that runs out of memory, in the simulator's allocator or in the C++
// library's, ends with exit code 1 and one line on standard error saying
// so; the message file says so too, both text files are closed whole, and
// no raw data file is left whose header counts points it does not hold.
TEST(SimanaMemory, ARunThatRunsOutEndsWithOneLineAndNoCutRawFile)
{
    // Where each limit is met was found by trying the limits in steps of
    // 1 MB: the allocator fails from 6 to 12 MB, an allocation of the C++
    // library from 14 to 16 MB (both with the raw data file open); the
    // reader's line below 8 MB.
    const Shortage cases[] = {
        {"in the simulator's allocator", ladder(), 10,
         "simana: out of memory: malloc: Internal Error: can't allocate ",
         "malloc: Internal Error: can't allocate "},
        {"in a C++ allocation, with the raw data file open", ladder(), 15,
         "simana: out of memory\n", "Fatal error: Out of Memory\r\n"},
        {"in a C++ allocation, while the netlist is read", longLine(), 4, "simana: out of memory\n",
         "Fatal error: Out of Memory\r\n"},
    };
    int number = 0;
    for (const Shortage &c : cases) {
        SCOPED_TRACE(c.name);
        fs::path work = workOf("memory_" + std::to_string(++number));
        if (InLimitedChild()) {
            const char *chosen = std::getenv("SIMANA_MEMORY_CASE");
            if (chosen && std::string(chosen) == c.name) runLimited(work, c.megabytes);
            continue;
        }
        fs::remove_all(work);
        fs::create_directories(work);
        std::ofstream(work / "deck.net") << c.netlist;
        ChildEnd end = RunLimitedChild({std::string("SIMANA_MEMORY_CASE=") + c.name});
        EXPECT_TRUE(end.exitedWith(1)) << end.describe();
        std::string said = simrun::slurp((work / "stderr").string());
        EXPECT_EQ(said.rfind(c.stderrLine, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(said.ends_with("\n")) << said;
        std::string messages = simrun::slurp((work / "deck.ERR").string());
        EXPECT_NE(messages.find(c.errLine), std::string::npos) << messages;
        // Written whole: the last line is there with its line end.
        EXPECT_TRUE(messages.ends_with("\r\n")) << messages;
        EXPECT_FALSE(fs::exists(work / "deck.raw"));
        EXPECT_TRUE(fs::exists(work / "deck.SIM"));
    }
}
