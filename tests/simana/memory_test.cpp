// The simana program when memory runs out: each case runs the program's
// batch run in a child process of its own. Where a failure is chosen, the
// child makes one allocation of a kind fail once the raw data file is open
// (through the simulator's table of calls that tests replace), which holds
// on every build and allocator; where only a real limit shows the fault,
// the child limits its address space well below what the netlist needs.
// Memory that runs out must never end the run by abort.
#include "memlimit.h"
#include "scratch.h"
#include "simrun.h"

#include "ftedefs.h"
#include "simfaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The folder of a case: the parent's work folder of that name, which the
// child is told.
constexpr const char *kWorkVariable = "SIMANA_MEMORY_WORK";
fs::path workOf(const std::string &name)
{
    const char *parent = InLimitedChild() ? std::getenv(kWorkVariable) : nullptr;
    return parent ? fs::path(parent) / name : fs::path(WorkFolder(name));
}

// The first allocation of a kind after the raw data file is open fails;
// the ones after it do not.
void failTrackedBlock()
{
    SimFaults.calloc = [](std::size_t, std::size_t) -> void * {
        SimFaults.calloc = std::calloc;
        return nullptr;
    };
}

void failCommandBlock()
{
    SimFaults.commandCalloc = [](std::size_t, std::size_t) -> void * {
        SimFaults.commandCalloc = std::calloc;
        return nullptr;
    };
}

void (*onRawOpen)() = nullptr;

// The run's opens, watched for the raw data file's.
int openWatching(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, unsigned);
        va_end(ap);
    }
    int fd = open(path, flags, mode);
    if (fd >= 0 && (flags & O_WRONLY) && std::string_view(path).ends_with(".raw") && onRawOpen) {
        onRawOpen();
        onRawOpen = nullptr;
    }
    return fd;
}

struct Shortage {
    const char *name;
    std::string netlist;
    void (*fail)();         // the failure chosen once the raw data file is open
    int megabytes;          // else the room the run has beyond what the process has
    const char *stderrLine; // the start of what standard error says
    const char *errLine;    // a line of the message file
};

// A small divider whose operating point is written to the raw data file.
const char kDivider[] = "divider\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 1k\n.op\n.end\n";

// A netlist whose comment line alone is 8 MB, read into the reader's line.
std::string longLine()
{
    return "long line\n*" + std::string(8 << 20, 'x') + "\nv1 1 0 1\nr1 1 0 1k\n.op\n.end\n";
}

// In the child: the run as the program runs it, with the failure chosen or
// the address space limited; standard error goes to a file for the parent
// to read.
[[noreturn]] void runShort(const fs::path &work, const Shortage &c)
{
    std::string netlist = (work / "deck.net").string(), raw = (work / "deck.raw").string();
    int err = open((work / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    close(err);
    const char *args[] = {"simana", netlist.c_str(), raw.c_str(), nullptr};
    if (c.fail) {
        onRawOpen = c.fail;
        SimFaults.open = openWatching;
    } else {
        LimitMemory(c.megabytes);
    }
    std::exit(simana_main(3, args));
}

} // namespace

// A run that runs out of memory, in the simulator's allocator or in the C++
// library's, ends with exit code 1 and one line on standard error saying
// so; the message file says so too, both text files are closed whole, and
// no raw data file is left whose header counts points it does not hold.
TEST(SimanaMemory, ARunThatRunsOutEndsWithOneLineAndNoCutRawFile)
{
    const Shortage cases[] = {
        {"in the simulator's allocator, with the raw data file open", kDivider, failTrackedBlock, 0,
         "simana: out of memory: can't allocate ", "Fatal error: Out of Memory: can't allocate "},
        {"in a C++ allocation, with the raw data file open", kDivider, failCommandBlock, 0,
         "simana: out of memory\n", "Fatal error: Out of Memory\r\n"},
        {"in a C++ allocation, while the netlist is read", longLine(), nullptr, 4,
         "simana: out of memory\n", "Fatal error: Out of Memory\r\n"},
    };
    int number = 0;
    for (const Shortage &c : cases) {
        SCOPED_TRACE(c.name);
        fs::path work = workOf("memory_" + std::to_string(++number));
        if (InLimitedChild()) {
            const char *chosen = std::getenv("SIMANA_MEMORY_CASE");
            if (chosen && std::string(chosen) == c.name) runShort(work, c);
            continue;
        }
        fs::remove_all(work);
        fs::create_directories(work);
        std::ofstream(work / "deck.net") << c.netlist;
        ChildEnd end =
            RunLimitedChild({std::string("SIMANA_MEMORY_CASE=") + c.name,
                             std::string(kWorkVariable) + "=" + work.parent_path().string()});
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
