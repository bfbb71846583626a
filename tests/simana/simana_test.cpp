// Golden tests of the simana program: runs it on each case's netlist and
// compares the raw data, listing and message files with the expected ones
// (numbers within a tolerance, the run's date, times and memory figures
// by their words only, everything else exactly, CR LF line ends included).
//
// Each folder under cases/ holds the input files, an optional "args" file
// (the command line, default "deck.net deck.raw"), an optional "exit" file
// (the exit code, default 0), an optional "absent" file (names of files the
// run must not leave) and expect/ with the files to compare: every raw data,
// listing and message file the run leaves must have its expected file. Running
// with GOLDEN_UPDATE=1 writes expect/ from the program's output; nothing else
// writes there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scratch.h"
#include "simrun.h"

namespace fs = std::filesystem;

namespace {

const fs::path cases_dir = fs::path(PKG_TEST_DIR) / "cases";

std::string slurp(const fs::path &p)
{
    return simrun::slurp(p.string());
}

// The run's output files: raw data, listing and message files.
bool is_output(const fs::path &p)
{
    std::string ext = p.extension().string();
    return ext == ".raw" || ext == ".SIM" || ext == ".ERR";
}

std::string trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl + 1 - start));
        start = nl + 1;
    }
    return lines;
}

// Lines whose content changes from run to run, by the clock or the run's
// timing: only their fixed words are compared. A date line's fixed word is
// its label alone (weekday and month names change with the date); a timing
// line keeps its words and loses its figures.
struct VolatileLine {
    const char *prefix;
    bool label_only;
};
const VolatileLine *volatile_line(const std::string &l)
{
    static const VolatileLine lines[] = {
        {"Date: ", true},
        {"Total elapsed time", false},
        {"elapsed time since", false},
        {"Current dynamic", false},
        {"Dynamic memory", false},
        {"Total Analysis Time", false},
        {"Transient time", false},
        {"matrix reordering time", false},
        {"L-U decomposition time", false},
        {"Matrix solve time", false},
        {"transient L-U decomp time", false},
        {"Transient solve time", false},
        {"Load time", false},
    };
    for (const VolatileLine &v : lines)
        if (l.rfind(v.prefix, 0) == 0) return &v;
    return nullptr;
}

std::string words_of(const std::string &l, const VolatileLine &v)
{
    if (v.label_only) return l.rfind(v.prefix, 0) == 0 ? v.prefix : l;
    // A statistic "name = value": the value may take any form of a number.
    if (size_t eq = l.find(" = "); eq != std::string::npos) return l.substr(0, eq + 3);
    std::string out;
    for (char c : l)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') out += c;
    return out;
}

std::vector<std::string> tokens(const std::string &l)
{
    std::vector<std::string> t;
    std::string cur;
    for (char c : l) {
        if (c == '\t' || c == ' ' || c == ',' || c == '\r' || c == '\n') {
            t.push_back(cur);
            cur.clear();
            t.push_back(std::string(1, c));
        } else {
            cur += c;
        }
    }
    t.push_back(cur);
    return t;
}

bool as_number(const std::string &s, double &v)
{
    if (s.empty()) return false;
    char *end;
    v = std::strtod(s.c_str(), &end);
    return *end == '\0';
}

// Compares one line; numbers within a tolerance, raw-file numbers also in
// their exact written form.
bool same_line(const std::string &want, const std::string &got, std::string &why)
{
    if (want == got) return true;
    if (const VolatileLine *v = volatile_line(want))
        return words_of(want, *v) == words_of(got, *v) ? true : (why = "words differ", false);
    auto a = tokens(want), b = tokens(got);
    if (a.size() != b.size()) return why = "token count differs", false;
    static const std::regex raw_number("-?[0-9]\\.[0-9]{15}e[+-][0-9]{3}");
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == b[i]) continue;
        double x, y;
        if (!as_number(a[i], x) || !as_number(b[i], y))
            return why = "'" + a[i] + "' vs '" + b[i] + "'", false;
        if (std::regex_match(a[i], raw_number) && !std::regex_match(b[i], raw_number))
            return why = "number form of '" + b[i] + "'", false;
        if (std::fabs(x - y) > 1e-6 * std::max(std::fabs(x), std::fabs(y)) + 1e-12)
            return why = "number " + a[i] + " vs " + b[i], false;
    }
    return true;
}

// Checks the layout of a raw data file in text form: every plot has its
// header lines and exactly one value per column and point.
void check_raw(const fs::path &path)
{
    auto lines = split_lines(slurp(path));
    size_t i = 0;
    int plots = 0;
    while (i < lines.size()) {
        ASSERT_EQ(lines[i].rfind("Title: ", 0), 0u) << path << " line " << i + 1;
        int vars = 0, points = 0;
        for (; i < lines.size() && lines[i].rfind("Values:", 0) != 0 &&
               lines[i].rfind("Variables:", 0) != 0;
             i++) {
            if (lines[i].rfind("No. Variables: ", 0) == 0) vars = std::stoi(lines[i].substr(15));
            if (lines[i].rfind("No. Points: ", 0) == 0) points = std::stoi(lines[i].substr(12));
        }
        ASSERT_LT(i, lines.size());
        i++; // Variables:
        int columns = 0;
        while (i < lines.size() && lines[i][0] == '\t') {
            columns++;
            i++;
        }
        EXPECT_EQ(columns, vars) << path << " plot " << plots;
        // Every plot, one without points included, ends its header with
        // the keyword line.
        ASSERT_TRUE(i < lines.size() && lines[i].rfind("Values:", 0) == 0)
            << path << " plot " << plots << " has no Values: line";
        {
            i++;
            int values = 0;
            while (i < lines.size() && lines[i].rfind("Title: ", 0) != 0) {
                values++;
                i++;
            }
            EXPECT_EQ(values, vars * points) << path << " plot " << plots;
        }
        plots++;
    }
}

void compare_file(const fs::path &want_path, const fs::path &got_path)
{
    ASSERT_TRUE(fs::exists(got_path)) << got_path << " was not written";
    auto want = split_lines(slurp(want_path)), got = split_lines(slurp(got_path));
    for (size_t i = 0; i < got.size(); i++) {
        const std::string &l = got[i];
        if (l.back() == '\n') {
            EXPECT_TRUE(l.size() >= 2 && l[l.size() - 2] == '\r')
                << got_path.filename() << " line " << i + 1 << " does not end with CR LF";
        }
    }
    size_t n = std::min(want.size(), got.size());
    for (size_t i = 0; i < n; i++) {
        std::string why;
        EXPECT_TRUE(same_line(want[i], got[i], why))
            << got_path.filename() << " line " << i + 1 << ": " << why << "\n  want: " << want[i]
            << "  got:  " << got[i];
    }
    EXPECT_EQ(want.size(), got.size()) << got_path.filename() << " line count";
}

std::vector<std::string> case_names()
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(cases_dir))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, Outputs)
{
    fs::path src = cases_dir / GetParam();
    fs::path work = WorkFolder(GetParam());
    fs::remove_all(work);
    fs::create_directories(work);
    for (const auto &e : fs::directory_iterator(src))
        if (e.is_regular_file()) fs::copy_file(e.path(), work / e.path().filename());
    std::string args = fs::exists(src / "args") ? trim(slurp(src / "args")) : "deck.net deck.raw";
    int want_exit = fs::exists(src / "exit") ? std::stoi(slurp(src / "exit")) : 0;
    EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), args), want_exit);

    fs::path expect = src / "expect";
    if (std::getenv("GOLDEN_UPDATE")) {
        fs::create_directories(expect);
        for (const auto &e : fs::directory_iterator(work))
            if (is_output(e.path()))
                fs::copy_file(e.path(), expect / e.path().filename(),
                              fs::copy_options::overwrite_existing);
        return;
    }
    ASSERT_TRUE(fs::exists(expect)) << "no expected files (GOLDEN_UPDATE=1 writes them)";
    for (const auto &e : fs::directory_iterator(work))
        if (is_output(e.path())) {
            EXPECT_TRUE(fs::exists(expect / e.path().filename()))
                << "no expected " << e.path().filename() << " (GOLDEN_UPDATE=1 writes it)";
        }
    for (const auto &e : fs::directory_iterator(expect)) {
        compare_file(e.path(), work / e.path().filename());
        if (e.path().extension() == ".raw" && fs::file_size(e.path()) > 0)
            check_raw(work / e.path().filename());
    }
    if (fs::exists(src / "absent")) {
        std::istringstream in(slurp(src / "absent"));
        std::string name;
        while (in >> name)
            EXPECT_FALSE(fs::exists(work / name)) << name << " should not be written";
    }
}

fs::path fresh_work(const std::string &name)
{
    fs::path work = WorkFolder(name);
    fs::remove_all(work);
    fs::create_directories(work);
    return work;
}

const char good_deck[] = "t\nv1 1 0 1\nr1 1 0 1k\n.op\n.end\n";

// A listing file that cannot be opened runs nothing, yet the message file
// is still opened (and left empty); the run failed, so the exit code is 1
// and standard error says why.
TEST(Program, ListingUnopenable)
{
    fs::path work = fresh_work("listing_unopenable");
    fs::create_directories(work / "deck.SIM");
    std::ofstream(work / "deck.net") << good_deck;
    std::string why;
    EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw", &why), 1);
    EXPECT_NE(why.find("cannot write the listing file deck.SIM"), std::string::npos) << why;
    ASSERT_TRUE(fs::exists(work / "deck.ERR"));
    EXPECT_EQ(fs::file_size(work / "deck.ERR"), 0u);
    EXPECT_FALSE(fs::exists(work / "deck.raw"));
}

// Each argument is a whole path: blanks in it do not split it.
TEST(Program, PathsWithBlanks)
{
    fs::path work = fresh_work("paths_with_blanks");
    fs::create_directories(work / "my dir");
    std::ofstream(work / "my dir" / "c.net") << good_deck;
    EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "'my dir/c.net' 'my dir/c.raw'"), 0);
    EXPECT_TRUE(fs::exists(work / "my dir" / "c.SIM"));
    EXPECT_TRUE(fs::exists(work / "my dir" / "c.ERR"));
    auto plots = simrun::parseRaw(slurp(work / "my dir" / "c.raw"));
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_NEAR(plots[0].at(0, "V(1)").real(), 1.0, 1e-12);
    EXPECT_FALSE(fs::exists(work / "my"));
    EXPECT_FALSE(fs::exists(work / "my.ERR"));
}

// A netlist that cannot be read fails the run: standard error names the
// reason, and the exit code is 1. A missing one leaves its message file; one
// that is there but no file (a folder, a device, a FIFO) has nothing written
// beside it (for a device that would be in /dev).
TEST(Program, UnreadableNetlist)
{
    fs::path work = fresh_work("unreadable_netlist");
    fs::create_directories(work / "dir.net");
    // A device is named through a link here, so that the files a run might
    // write beside it would land in the test's folder rather than in /dev.
    fs::create_symlink("/dev/zero", work / "zero.net");
    ASSERT_EQ(mkfifo((work / "fifo.net").c_str(), 0644), 0);
    struct {
        const char *args, *why;
    } cases[] = {
        {"none.net none.raw", "cannot open the netlist none.net: No such file or directory"},
        {"dir.net dir.raw", "cannot open the netlist dir.net: is a directory"},
        {"zero.net zero.raw", "cannot open the netlist zero.net: is a device, not a file"},
        {"fifo.net fifo.raw", "cannot open the netlist fifo.net: is a FIFO, not a file"},
    };
    for (auto c : cases) {
        std::string why;
        EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), c.args, &why), 1) << c.args;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    // The message file gives the reason too, never the text of error number 0.
    EXPECT_EQ(slurp(work / "none.ERR"),
              "Error: cannot open the netlist none.net: No such file or directory\r\n");
    for (const char *name : {"dir", "zero", "fifo"})
        for (const char *ext : {".SIM", ".ERR", ".raw"})
            EXPECT_FALSE(fs::exists(work / (std::string(name) + ext))) << name << ext;
}

// Every way a run fails says why on standard error, in one line: the
// netlist's own faults (with the first error of the message file where the
// run found it there), the run's files, and the engine's refusals.
TEST(Program, EveryFailedRunSaysWhyInOneLine)
{
    std::string defs = "t\n", calls = "t\n";
    for (int k = 0; k < 101; k++)
        defs += ".subckt d" + std::to_string(k) + " a\n";
    defs += "r1 a 0 1\n";
    for (int k = 0; k < 101; k++)
        defs += ".ends\n";
    defs += "v1 1 0 1\nx1 1 d100\n.op\n";
    for (int k = 0; k < 30; k++)
        calls +=
            ".subckt s" + std::to_string(k) + " a\nx1 a s" + std::to_string(k + 1) + "\n.ends\n";
    calls += ".subckt s30 a\nr1 a 0 1\n.ends\nv1 1 0 1\nx1 1 s0\n.op\n";
    std::string sum = "t\nv1 1 0 1\nr1 1 0 1\nb1 2 0 v=v(1)";
    for (int k = 0; k < 1000; k++)
        sum += "+v(1)";
    sum += "\nr2 2 0 1\n.op\n";
    const std::string good = "t\nv1 1 0 1\nr1 1 0 1\n.op\n.end\n";
    const std::string longName(5000, 'n');
    struct {
        const char *name;
        std::string deck; // deck.net
        std::string args;
        const char *why; // what standard error says
    } cases[] = {
        {"empty", "", "", "deck.net: there aren't any circuits loaded."},
        {"title only", "t\n", "", "deck.net: there aren't any circuits loaded."},
        {"binary", std::string("\xff\xfet\0\n\0", 6), "", "deck.net is not plain text"},
        {"CR alone", "t\rv1 1 0 1\r.op\r", "", "deck.net ends its lines with CR alone"},
        {"missing include", "t\n.include nofile.lib\n.op\n", "",
         ".include nofile.lib at line 2 of deck.net: No such file or directory"},
        // Control bytes of a name would act on the terminal: they show as
        // '_', as in the listing.
        {"control bytes in an include name",
         "t\n.include \"a\x1b[2Jb\x07"
         "c\x08\x7f\x01\"\n.op\n",
         "", ".include \"a_[2Jb_c___\" at line 2 of deck.net: No such file or directory"},
        {"control bytes in the netlist's name", good, "n\x1b[2Jx\x07.net n.raw",
         "cannot open the netlist n_[2Jx_.net: No such file or directory"},
        {"subcircuit recursion", "t\n.subckt a 1\nx1 1 a\n.ends\nx1 1 a\nv1 1 0 1\n.op\n", "",
         "deck.net: infinite subckt recursion"},
        {"definitions too deep", defs, "",
         "deck.net: subcircuit definitions nested more than 100 levels deep"},
        {"calls too deep", calls, "", "deck.net: subcircuits nested more than 22 levels deep"},
        {"over-long sum", sum, "", "deck.net: expression nested more than 1000 levels deep"},
        {"unknown controlling source", "t\nv1 1 0 1\nr1 1 0 1\nf1 1 0 vx 2\n.op\n", "",
         "deck.net: f1: unknown controlling source vx"},
        {"sweep of a missing source", "t\nv1 1 0 1\nr1 1 0 1\n.dc v9 0 1 0.1\n", "",
         "deck.net: DCtrCurv: source v9 not in circuit"},
        {"refused analysis", "t\nv1 1 0 1\nr1 1 0 1\n.tran 0 0\n", "",
         "deck.net: Transient Analysis: tstep 0 s is not positive; analysis not run"},
        // A card error comes before the refusal's message: it is the reason,
        // by its line.
        {"card error, then a refused analysis",
         "t\nv1 1 0 1\nr1 1 0 1\n.ac log 10 1 10\n.tran 0 0\n", "",
         "deck.net: line 4: No such parameter on this device"},
        // Plots in the listing leave their place in the message file; that
        // line is no reason.
        {"refused analysis after a plot in the listing", "t\nv1 1 0 1\nr1 1 0 1\n.op\n.tran 0 0\n",
         "deck.net", "deck.net: Transient Analysis: tstep 0 s is not positive; analysis not run"},
        {"no analysis", "t\nv1 1 0 1\nr1 1 0 1\n", "", "no analysis was run"},
        {"netlist missing", good, "none.net none.raw",
         "cannot open the netlist none.net: No such file or directory"},
        {"netlist a folder", good, "folder deck.raw",
         "cannot open the netlist folder: is a directory"},
        {"netlist path too long", good, longName + ".net", "the netlist path is too long"},
        {"raw file is the netlist", good, "deck.net deck.net", "are one file; nothing was run"},
        {"raw file a folder", good, "deck.net folder",
         "cannot write the raw data file folder: Is a directory"},
        {"raw file full", good, "deck.net /dev/full",
         "cannot write the raw data file /dev/full: No space left on device"},
        {"listing file a folder", good, "list.net list.raw",
         "cannot write the listing file list.SIM: Is a directory"},
        {"listing and message files folders", good, "both.net both.raw",
         "cannot write the listing file both.SIM: Is a directory"},
    };
    for (auto &c : cases) {
        fs::path work = fresh_work("says_why");
        std::ofstream(work / "deck.net", std::ios::binary) << c.deck;
        std::ofstream(work / "list.net") << good;
        std::ofstream(work / "both.net") << good;
        fs::create_directories(work / "folder");
        fs::create_directories(work / "list.SIM");
        fs::create_directories(work / "both.SIM");
        fs::create_directories(work / "both.ERR");
        std::string why;
        EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(),
                                c.args.empty() ? "deck.net deck.raw" : c.args, &why),
                  1)
            << c.name;
        EXPECT_EQ(why.rfind("simana: ", 0), 0u) << c.name << ": " << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(std::count(why.begin(), why.end(), '\n'), 1) << c.name << ": " << why;
        EXPECT_EQ(why.back(), '\n') << c.name;
        EXPECT_TRUE(std::none_of(why.begin(), why.end() - 1, [](char b) {
            return static_cast<unsigned char>(b) < 32 || b == 127;
        })) << c.name;
    }
}

// The listing and the message file are read on terminals too: a title and
// an include name holding ESC, BEL, CR, BS and DEL show them as '_' there
// (only tabs and the CR LF line ends stay), and bytes above 127 stay, as
// UTF-8 names must.
TEST(Program, TheListingAndMessageFilesShowNoControlBytes)
{
    fs::path work = fresh_work("control_bytes");
    // A run with the title, and one whose include cannot be read.
    std::ofstream(work / "title.net", std::ios::binary)
        << "t\x1b[2Jx\x07y\rz\x08w\x7f\xc3\xbc\nv1 1 0 1\nr1 1 0 1\n.op\n.end\n";
    std::ofstream(work / "include.net", std::ios::binary)
        << "t\n.include \"a\x1b[2Jb\x07"
           "c\x08\x7f\xc3\xbc.lib\"\nv1 1 0 1\nr1 1 0 1\n.op\n.end\n";
    EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "title.net title.raw"), 0);
    EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "include.net include.raw"), 1);
    const std::string listing = slurp(work / "title.SIM"), messages = slurp(work / "include.ERR");
    EXPECT_NE(listing.find("Circuit: t_[2Jx_y_z_w_\xc3\xbc\r\n"), std::string::npos) << listing;
    EXPECT_NE(messages.find("Error: .include \"a_[2Jb_c__\xc3\xbc.lib\" at line 2 of include.net: "
                            "No such file or directory\r\n"),
              std::string::npos)
        << messages;
    for (const char *name : {"title.SIM", "title.ERR", "include.SIM", "include.ERR"}) {
        const std::string text = slurp(work / name);
        for (size_t i = 0; i < text.size(); i++) {
            unsigned char b = static_cast<unsigned char>(text[i]);
            bool lineEnd = (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                           (b == '\n' && i > 0 && text[i - 1] == '\r');
            EXPECT_TRUE(b >= 32 ? b != 127 : b == '\t' || lineEnd)
                << name << " byte " << i << ": " << int(b);
        }
    }
}

// A file the disk no longer takes fails the run: the raw data file (given as
// a full device, or a link to one), the listing and the message file (links
// to a full device beside the netlist), and a raw data file that cannot be
// made. Standard error names the file and the system's reason.
TEST(Program, WriteFailuresFailTheRun)
{
    fs::path work = fresh_work("write_failures");
    // A card error gives the message file a line to write.
    std::ofstream(work / "deck.net") << "t\nv1 1 0 1\nr1 1 0 1k\ny1 1 0\n.op\n.end\n";
    fs::create_directories(work / "folder.raw");
    struct {
        const char *link, *args, *why;
    } cases[] = {
        {nullptr, "deck.net /dev/full", "cannot write the raw data file /dev/full: No space left"},
        {"full.raw", "deck.net full.raw", "cannot write the raw data file full.raw: No space left"},
        {"deck.SIM", "deck.net deck.raw", "cannot write the listing file deck.SIM: No space left"},
        {"deck.ERR", "deck.net deck.raw", "cannot write the message file deck.ERR: No space left"},
        {nullptr, "deck.net nofolder/deck.raw",
         "cannot write the raw data file nofolder/deck.raw: No such file or directory"},
        {nullptr, "deck.net folder.raw",
         "cannot write the raw data file folder.raw: Is a directory"},
    };
    for (auto c : cases) {
        if (c.link) {
            fs::remove(work / c.link);
            fs::create_symlink("/dev/full", work / c.link);
        }
        std::string why;
        EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), c.args, &why), 1) << c.args;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.args << ": " << why;
        if (c.link) fs::remove(work / c.link);
    }
    // The message file keeps its text for a raw data file that cannot be made.
    std::string messages = slurp(work / "deck.ERR");
    EXPECT_NE(messages.find("Error: cannot write the raw data file folder.raw: Is a directory"),
              std::string::npos)
        << messages;
}

// A disk that fills during a run: a file system of 64 KiB holding the run's
// files, and a limit on the size of a file (which fails as a full disk
// does). The run fails with one line on standard error naming the raw data
// file and the system's reason, which the message file gets too, and leaves
// no raw data file whose header counts points it does not hold. Standard
// error has one line, not one for each of the three files; the message file
// names no pause that no one asked for, nor a newer run that took the raw
// data file's name; and the signal of a write past the
// limit does not end the run with empty listing and message files and a raw
// data file cut at the limit.
TEST(Program, AFullDiskDuringARun)
{
    // Five thousand points of three columns: some 300 kB of raw data.
    const std::string deck =
        "t\nv1 1 0 pulse(0 1 0 1u 1u 1m 2m)\nr1 1 2 1k\nc1 2 0 1u\n.tran 1u 5m\n.end\n";
    struct {
        const char *name;
        int diskKiB;      // a small disk, or
        uint64_t fileMax; // a limit on a file's size
        const char *reason;
    } cases[] = {
        {"a disk of 64 KiB", 64, 0, "No space left on device"},
        {"files of at most 20,000 bytes", 0, 20000, "File too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The run's files in a folder of their own; standard error goes to
        // a file beside it.
        fs::path work = fresh_work("full_disk"), run = work / "run";
        std::unique_ptr<TinyDisk> disk;
        if (c.diskKiB) {
            disk = std::make_unique<TinyDisk>(run.string(), c.diskKiB);
            if (!disk->mounted()) {
                std::printf("(no small disk can be mounted here: %s passed over)\n", c.name);
                continue;
            }
        } else {
            fs::create_directories(run);
        }
        std::ofstream(run / "deck.net") << deck;
        std::string why;
        int code;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.fileMax) {
                limit = std::make_unique<FileSizeLimit>(c.fileMax);
                // The run meets the limit as a shell's `ulimit -f` leaves
                // it: the signal a write past it raises is at its default
                // (the guard puts back the test's own).
                std::signal(SIGXFSZ, SIG_DFL);
            }
            code = simrun::runIn(SIMANA_EXE, work.string(), "run/deck.net run/deck.raw", &why);
        }
        EXPECT_EQ(code, 1);
        const std::string reason =
            std::string("cannot write the raw data file run/deck.raw: ") + c.reason;
        EXPECT_EQ(why, "simana: " + reason + "\n");
        const std::string messages = slurp(run / "deck.ERR");
        EXPECT_NE(messages.find("Error: " + reason + "\r\n"), std::string::npos) << messages;
        // It stopped because the results could not be written: no one
        // asked for a pause, and no newer run took the raw data file's
        // name (the run took the file away itself).
        EXPECT_EQ(messages.find("Pause"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("newer run"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("interrupted"), std::string::npos) << messages;
        // The raw data file is gone, or holds the points its header counts.
        if (fs::exists(run / "deck.raw")) {
            std::vector<std::string> lines = split_lines(slurp(run / "deck.raw"));
            long claimed = -1, values = -1;
            for (const std::string &l : lines) {
                if (l.rfind("No. Points: ", 0) == 0) claimed = std::stol(l.substr(12));
                if (values >= 0 && !l.empty() && l.back() == '\n') values++;
                if (l.rfind("Values:", 0) == 0) values = 0;
            }
            EXPECT_EQ(values, claimed * 3) << "three lines of values a point";
        }
    }
}

// Two of the run's files that are one file, by the same path, another
// spelling or a link (also one to a file still to be made), are refused
// before anything is written: the netlist keeps its text, and no listing,
// message or raw data file is made.
TEST(Program, FilesThatAreOneFileAreRefused)
{
    fs::path work = fresh_work("one_file");
    struct {
        const char *netlist, *args, *link, *target, *why;
    } cases[] = {
        {"deck.net", "deck.net deck.net", nullptr, nullptr,
         "the netlist deck.net and the raw data file deck.net are one file"},
        {"deck.SIM", "deck.SIM deck.raw", nullptr, nullptr,
         "the netlist deck.SIM and the listing file deck.SIM are one file"},
        {"deck.ERR", "deck.ERR", nullptr, nullptr,
         "the netlist deck.ERR and the message file deck.ERR are one file"},
        {"deck.net", "deck.net deck.SIM", nullptr, nullptr,
         "the listing file deck.SIM and the raw data file deck.SIM are one file"},
        {"deck.net", "deck.net ../one_file/deck.ERR", nullptr, nullptr,
         "the message file deck.ERR and the raw data file ../one_file/deck.ERR are one file"},
        {"deck.net", "deck.net link.raw", "link.raw", "deck.net",
         "the netlist deck.net and the raw data file link.raw are one file"},
        {"deck.net", "deck.net deck.raw", "deck.ERR", "deck.SIM",
         "the listing file deck.SIM and the message file deck.ERR are one file"},
    };
    for (auto c : cases) {
        for (const auto &entry : fs::directory_iterator(work))
            fs::remove(entry.path());
        std::ofstream(work / c.netlist, std::ios::binary) << good_deck;
        if (c.link) fs::create_symlink(c.target, work / c.link);
        std::string why;
        EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), c.args, &why), 1) << c.args;
        EXPECT_EQ(why, std::string("simana: ") + c.why + "; nothing was run\n") << c.args;
        EXPECT_EQ(slurp(work / c.netlist), good_deck) << c.args;
        size_t files = 0;
        for (const auto &entry : fs::directory_iterator(work))
            files += entry.path().filename() != c.netlist && !fs::is_symlink(entry.path());
        EXPECT_EQ(files, 0u) << c.args << ": a file was written";
    }
}

// An include request that names one of the run's own files, by any
// spelling or a link, stops the reading: the raw data file an earlier run
// left is neither read as cards nor overwritten, and the listing and message
// files just emptied are not read.
TEST(Program, IncludesOfTheRunsOwnFilesAreRefused)
{
    fs::path work = fresh_work("include_own");
    fs::create_directories(work / "sub");
    const std::string leftover = "r9 1 0 5\n";
    struct {
        const char *include, *link, *args, *what, *path;
    } cases[] = {
        {"x.raw", nullptr, "x.net x.raw", "raw data file", "x.raw"},
        {"./sub/../x.raw", nullptr, "x.net x.raw", "raw data file", "x.raw"},
        {"x.raw", nullptr, "x.net sub/../x.raw", "raw data file", "sub/../x.raw"},
        {"old.raw", "old.raw", "x.net x.raw", "raw data file", "x.raw"},
        {"x.SIM", nullptr, "x.net x.raw", "listing file", "x.SIM"},
        {"x.ERR", nullptr, "x.net x.raw", "message file", "x.ERR"},
        {"x.ERR", nullptr, "x.net", "message file", "x.ERR"},
        {"sub/list.lib", "sub/list.lib", "x.net x.raw", "listing file", "x.SIM"},
    };
    for (auto c : cases) {
        for (const auto &entry : fs::directory_iterator(work))
            if (!entry.is_directory()) fs::remove(entry.path());
        fs::remove(work / "sub" / "list.lib");
        std::ofstream(work / "x.net")
            << "t\n.include " << c.include << "\nv1 1 0 1\nr1 1 0 1k\n.op\n.end\n";
        for (const char *name : {"x.raw", "x.SIM", "x.ERR"})
            std::ofstream(work / name, std::ios::binary) << leftover;
        // A link to the output, made beside the netlist or in the folder.
        if (c.link)
            fs::create_symlink(std::string(c.link) == "old.raw" ? "x.raw" : "../x.SIM",
                               work / c.link);
        std::string why;
        EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), c.args, &why), 1) << c.include;
        std::string reason = std::string("the include ") + c.include +
                             " at line 2 of x.net and the " + c.what + " " + c.path +
                             " are one file\n";
        EXPECT_EQ(why.find("simana: " + reason), 0u) << c.include << ": " << why;
        EXPECT_NE(slurp(work / "x.ERR").find("Error: " + reason.substr(0, reason.size() - 1)),
                  std::string::npos)
            << c.include;
        EXPECT_EQ(slurp(work / "x.raw"), leftover) << c.include;
        EXPECT_EQ(slurp(work / "x.SIM").find("r9"), std::string::npos) << c.include;
    }
}

// Every block the simulator allocates is freed at the end of a run, however
// many there are: 500 arbitrary sources take more than the allocator's
// first table of live blocks (LeakSanitizer fails the run on a leak). The
// k-th source gives k times the 1 V of node 1 into 1 ohm.
TEST(Program, ManyArbitrarySourcesLeaveNoBlockBehind)
{
    fs::path work = fresh_work("many_b_sources");
    std::string deck = "t\nv1 1 0 1\n";
    const int sources = 500;
    for (int k = 1; k <= sources; k++) {
        std::string n = std::to_string(k);
        deck += "b" + n + " n" + n + " 0 v=" + n + "*v(1)\nr" + n + " n" + n + " 0 1\n";
    }
    deck += ".op\n.end\n";
    std::ofstream(work / "deck.net") << deck;
    std::string why;
    EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw", &why), 0) << why;
    EXPECT_EQ(why.find("LeakSanitizer"), std::string::npos) << why;
    auto plots = simrun::parseRaw(slurp(work / "deck.raw"));
    ASSERT_EQ(plots.size(), 1u);
    for (int k : {1, 2, 409, 500})
        EXPECT_DOUBLE_EQ(plots[0].at(0, "n" + std::to_string(k)).real(), k) << k;
}

// A FIFO where a file belongs is refused at once, never waited on: as the
// netlist, an included file, the raw data file or the listing file.
TEST(Program, FifosAreRefused)
{
    fs::path work = fresh_work("fifos");
    std::ofstream(work / "deck.net") << good_deck;
    std::ofstream(work / "inc.net") << "t\n.include inc.lib\nv1 1 0 1\nr1 1 0 1k\n.op\n.end\n";
    for (const char *fifo : {"pipe.net", "inc.lib", "pipe.raw", "list.SIM"})
        ASSERT_EQ(mkfifo((work / fifo).c_str(), 0600), 0) << fifo;
    std::ofstream(work / "list.net") << good_deck;
    struct {
        const char *args, *why, *messages;
    } cases[] = {
        // Nothing is written beside a netlist that is no file.
        {"pipe.net pipe.raw", "cannot open the netlist pipe.net: is a FIFO, not a file", ""},
        {"inc.net inc.raw",
         "simana: .include inc.lib at line 2 of inc.net: is a FIFO, not a file\n",
         "Error: .include inc.lib at line 2 of inc.net: is a FIFO, not a file"},
        {"deck.net pipe.raw", "cannot write the raw data file pipe.raw: is a FIFO, not a file",
         "Error: cannot write the raw data file pipe.raw: is a FIFO, not a file"},
        {"list.net list.raw", "cannot write the listing file list.SIM: is a FIFO, not a file", ""},
    };
    for (auto c : cases) {
        std::string why;
        EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), c.args, &why), 1) << c.args;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.args << ": " << why;
        std::string errfile = std::string(c.args, strcspn(c.args, ".")) + ".ERR";
        EXPECT_NE(slurp(work / errfile).find(c.messages), std::string::npos) << c.args;
    }
}

// Node names that differ only in bytes above 127 are distinct nodes: "a\xe9"
// (a Latin-1 e acute) is not "ai", the byte less its high bit.
TEST(Program, NodeNamesKeepBytesAbove127)
{
    auto run = simrun::runProgram(SIMANA_EXE, fresh_work("high_bytes").string(),
                                  "t\nv1 a\xe9 0 1\nr1 a\xe9 0 1k\nv2 ai 0 2\nr2 ai 0 1k\n"
                                  "b1 b 0 v=10*v(a\xe9)\nr3 b 0 1\n.op\n.end\n");
    EXPECT_EQ(run.exitCode, 0) << run.messages;
    ASSERT_EQ(run.plots.size(), 1u);
    EXPECT_DOUBLE_EQ(run.plots[0].at(0, "a\xe9").real(), 1.0);
    EXPECT_DOUBLE_EQ(run.plots[0].at(0, "ai").real(), 2.0);
    EXPECT_DOUBLE_EQ(run.plots[0].at(0, "b").real(), 10.0);
}

// Card errors alone do not fail a run that simulates; a run that simulates
// nothing, or whose every analysis is refused or fails, does.
TEST(Program, ExitCodes)
{
    // Sixty lines of every control character but the line ends and the
    // end-of-file mark.
    std::string deep_calls = "t\nv1 1 0 1\nx1 1 s0\n.op\n";
    for (int k = 0; k < 2000; k++)
        deep_calls +=
            ".subckt s" + std::to_string(k) + " a\nx1 a s" + std::to_string(k + 1) + "\n.ends\n";
    deep_calls += ".subckt s2000 a\nr1 a 0 1\n.ends\n";
    std::string deep_sum = "t\nv1 1 0 1\nb1 2 0 v=v(1)";
    for (int k = 0; k < 5000; k++)
        deep_sum += "+v(1)";
    deep_sum += "\nr2 2 0 1\n.op\n";
    std::string controls;
    for (int line = 0; line < 60; line++) {
        for (char ch = 1; ch < 32; ch++)
            if (ch != '\n' && ch != '\r' && ch != 26) controls += ch;
        controls += '\n';
    }
    struct {
        const char *name;
        std::string deck;
        int exit;
        const char *message;
        const char *why = ""; // what standard error says, where it matters
    } cases[] = {
        {"controls", controls, 1, "Error: no analysis was run"},
        {"no_analysis", "t\nv1 1 0 1\nr1 1 0 1k\n.end\n", 1, "Error: no analysis was run"},
        {"unknown_model", "t\nv1 1 0 1\nr1 1 0 1k\nd1 1 0 nomod\n.op\n.end\n", 0,
         "unable to find definition of model nomod"},
        {"tran_points", "t\nv1 1 0 1\nr1 1 0 1k\n.tran 1e-300 1\n.end\n", 1,
         "too many points: 1e+300 (a plot holds at most 99999999)"},
        // A tstart a hair before tstop: the span of 100n - 99.9999999999n =
        // 1e-19 s leaves steps of a fiftieth of it, 2e-21 s (or of the span
        // itself, under a tmax of 1n), where a run to 1e-7 s holds in a plot
        // only at steps of 1e-7 / 99999999 = 1e-15 s.
        {"tran_span", "t\nv1 1 0 1\nr1 1 0 1k\n.tran 1n 100n 99.9999999999n\n.end\n", 1,
         "Transient Analysis: the span of 1e-19 s from tstart to tstop leaves steps of at most "
         "2e-21 s, shorter than the smallest step a run to 1e-07 s can take (1e-15 s: a plot "
         "holds at most 99999999 points); analysis not run",
         "simana: deck.net: line 4: the span of 1e-19 s from tstart to tstop leaves steps of at "
         "most 2e-21 s, shorter than the smallest step a run to 1e-07 s can take (1e-15 s: a "
         "plot holds at most 99999999 points)\n"},
        {"tran_span_tmax", "t\nv1 1 0 1\nr1 1 0 1k\n.tran 1n 100n 99.9999999999n 1n\n.end\n", 1,
         "\tthe span of 1e-19 s from tstart to tstop leaves steps of at most 1e-19 s, shorter "
         "than the smallest step a run to 1e-07 s can take (1e-15 s: a plot holds at most "
         "99999999 points)\r\n"},
        // A circuit that cannot be read whole does not run.
        // A circuit that cannot be read whole does not run, and standard
        // error says why.
        {"missing_include", "t\n.include /nonexistent/x.lib\nv1 1 0 1\nr1 1 0 1k\n.op\n.end\n", 1,
         "Error: .include /nonexistent/x.lib at line 2 of deck.net: No such file or directory",
         "simana: .include /nonexistent/x.lib at line 2 of deck.net: No such file or directory\n"},
        {"cr_only", "t\rv1 1 0 1\rr1 1 0 1k\r.op\r.end\r", 1,
         "Error: deck.net ends its lines with CR alone (no line feed); save it with LF or CR "
         "LF line ends",
         "simana: deck.net ends its lines with CR alone (no line feed); save it with LF or CR "
         "LF line ends\n"},
        // Subcircuit calls nested far beyond the passes' reach, and a sum of
        // more terms than an expression may nest, are refused with the limit.
        {"deep_calls", deep_calls, 1, "Error: subcircuits nested more than 22 levels deep"},
        {"deep_sum", deep_sum, 1, "Error: expression nested more than 1000 levels deep"},
    };
    for (auto &c : cases) {
        fs::path work = fresh_work(std::string("exit_") + c.name);
        std::ofstream(work / "deck.net", std::ios::binary) << c.deck;
        std::string why;
        EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw", &why), c.exit)
            << c.name;
        EXPECT_EQ(why.find(c.why), 0u) << c.name << ": " << why;
        EXPECT_NE(slurp(work / "deck.ERR").find(c.message), std::string::npos)
            << c.name << ":\n"
            << slurp(work / "deck.ERR");
    }
}

// One error repeated on a thousand cards is written a hundred times to the
// message file and then counted; the listing keeps them all. So is one
// engine warning given for many elements. A model name defined a thousand
// times warns once.
TEST(Program, RepeatedMessagesAreCounted)
{
    fs::path work = fresh_work("repeated_messages");
    std::string deck = "t\nv1 1 0 1\nr1 1 0 1k\n";
    for (int i = 0; i < 1000; i++)
        deck += "y" + std::to_string(i) + " 1 0\n";
    for (int i = 0; i < 1000; i++)
        deck += ".model dd d is=" + std::to_string(i + 1) + "f\n";
    // An engine warning for each of 150 elements: 100 written, 50 counted.
    for (int i = 0; i < 150; i++)
        deck += "rz" + std::to_string(i) + " 1 0 0\n";
    deck += ".op\n.end\n";
    std::ofstream(work / "deck.net") << deck;
    EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw"), 0);
    auto count = [](const std::string &text, const std::string &what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            n++;
        return n;
    };
    std::string messages = slurp(work / "deck.ERR");
    EXPECT_EQ(count(messages, "unknown device type - error"), 101u);
    EXPECT_EQ(count(messages, "Note: 900 more of the message \"unknown device type - error\" "
                              "not written\r\n"),
              1u)
        << messages;
    EXPECT_EQ(count(slurp(work / "deck.SIM"), "unknown device type - error"), 1000u);
    EXPECT_EQ(count(messages, "Warning: model dd is defined again on line 1005; the first "
                              "definition is used\r\n"),
              1u)
        << messages;
    EXPECT_EQ(count(messages, "defined again"), 1u);
    EXPECT_EQ(count(messages, ": resistance=0, set to 1000\r\n"), 100u) << messages;
    EXPECT_EQ(count(messages, "Note: 50 more of the message \"%s: resistance=0, set to 1000\" "
                              "not written\r\n"),
              1u)
        << messages;
}

// DC sweeps reach a stop on the grid of whole steps, the last point holding
// the stop as typed, and end at the last grid point before a stop off the
// grid. Counts and last values worked by hand: (stop - start) / step whole
// steps, plus one.
TEST(Program, DcSweepsReachTheirStop)
{
    struct {
        const char *card;
        size_t points;
        double start, step, last;
    } cases[] = {
        {"v1 0 1.2 0.01", 121, 0, 0.01, 1.2},    // 120 steps
        {"v1 0 2 0.1", 21, 0, 0.1, 2},           // 20 steps
        {"v1 0 3 0.1", 31, 0, 0.1, 3},           // 30 steps
        {"v1 0 5 0.1", 51, 0, 0.1, 5},           // 50 steps
        {"v1 5 0 -0.1", 51, 5, -0.1, 0},         // 50 steps down, ending on 0 itself
        {"v1 1 2 0.3333", 4, 1, 0.3333, 1.9999}, // 3 steps; 2.3332 passes the stop
    };
    for (auto c : cases) {
        fs::path work = fresh_work("dc_grid");
        std::ofstream(work / "deck.net") << "t\nv1 1 0 0\nr1 1 0 1k\n.dc " << c.card << "\n.end\n";
        ASSERT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw"), 0) << c.card;
        auto plots = simrun::parseRaw(slurp(work / "deck.raw"));
        ASSERT_EQ(plots.size(), 1u) << c.card;
        const auto &p = plots[0];
        ASSERT_EQ(p.points.size(), c.points) << c.card;
        EXPECT_EQ(p.at(c.points - 1, "sweep").real(), c.last) << c.card;
        // Every value from the start and its index: no rounding builds up.
        for (size_t k = 0; k + 1 < c.points; k++)
            EXPECT_NEAR(p.at(k, "sweep").real(), c.start + k * c.step, 1e-15 * (1 + k))
                << c.card << " point " << k;
    }
    // Nested: 121 inner points at each of 4 outer values, 0 to 0.3 by 0.1;
    // the last point holds both stops.
    fs::path work = fresh_work("dc_grid_nested");
    std::ofstream(work / "deck.net")
        << "t\nv1 1 0 0\nr1 1 0 1k\nv2 2 0 0\nr2 2 0 1k\n.dc v1 0 1.2 0.01 v2 0 0.3 0.1\n.end\n";
    ASSERT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw"), 0);
    auto plots = simrun::parseRaw(slurp(work / "deck.raw"));
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0].points.size(), 484u);
    EXPECT_EQ(plots[0].at(483, "sweep").real(), 1.2);
    EXPECT_EQ(plots[0].at(483, "V(2)").real(), 0.3);
    EXPECT_EQ(plots[0].at(120, "sweep").real(), 1.2);
    EXPECT_EQ(plots[0].at(121, "sweep").real(), 0.0);
    EXPECT_NEAR(plots[0].at(121, "V(2)").real(), 0.1, 1e-15);
}

// Frequency sweeps and the transient end on their stop exactly, each value
// computed from the start and its index. Counts by hand: 10 a decade over 6
// decades is 60 steps, 3 an octave over 10 octaves 30 steps, 101 points of
// a linear sweep are 101 points, and 2 are its two ends.
TEST(Program, SweepEndsAreTheirStops)
{
    struct {
        const char *card, *plot, *scale;
        size_t points;
        double last, inner;
        size_t innerAt;
    } cases[] = {
        {".ac dec 10 1 1meg", "AC Analysis", "frequency", 61, 1e6, 10, 10},
        {".ac oct 3 1 1024", "AC Analysis", "frequency", 31, 1024, 32, 15},
        {".ac lin 101 0.1 1.2", "AC Analysis", "frequency", 101, 1.2, 0.65, 50},
        {".ac lin 2 1k 2k", "AC Analysis", "frequency", 2, 2e3, 1e3, 0},
        {".noise v(2) v1 dec 10 1 1meg", "Noise Spectral Density Curves - (V^2 or A^2)/Hz",
         "frequency", 61, 1e6, 1e3, 30},
    };
    for (auto c : cases) {
        fs::path work = fresh_work("sweep_ends");
        std::ofstream(work / "deck.net") << "t\nv1 1 0 dc 0 ac 1\nr1 1 2 1k\nc1 2 0 1n\n"
                                         << c.card << "\n.end\n";
        ASSERT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw"), 0) << c.card;
        auto plots = simrun::parseRaw(slurp(work / "deck.raw"));
        const simrun::RawPlot *p = nullptr;
        for (const auto &q : plots)
            if (q.name == c.plot) p = &q;
        ASSERT_NE(p, nullptr) << c.card;
        ASSERT_EQ(p->points.size(), c.points) << c.card;
        EXPECT_EQ(p->at(c.points - 1, c.scale).real(), c.last) << c.card;
        EXPECT_NEAR(p->at(c.innerAt, c.scale).real(), c.inner, 1e-15 * c.inner) << c.card;
    }
}

// A point's values in the text form: the node columns are written as one
// run and a device's column after them still gets its value, at every
// point. By hand: 1 V over two equal resistors, 0.5 V and 0.5 mA.
TEST(Program, DeviceColumnAfterTheNodeColumns)
{
    fs::path work = fresh_work("device_column");
    std::ofstream(work / "deck.net") << "t\nvin in 0 dc 1\nr1 in out 1k\nr2 out 0 1k\n"
                                        ".save v(out) @r1[i] v(in)\n.tran 1u 10u\n.end\n";
    ASSERT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw"), 0);
    auto plots = simrun::parseRaw(slurp(work / "deck.raw"));
    ASSERT_EQ(plots.size(), 1u);
    const auto &p = plots[0];
    ASSERT_GE(p.points.size(), 11u);
    for (size_t k = 0; k < p.points.size(); k++) {
        EXPECT_NEAR(p.at(k, "out").real(), 0.5, 1e-12) << k;
        EXPECT_NEAR(p.at(k, "in").real(), 1.0, 1e-12) << k;
        EXPECT_NEAR(p.at(k, "@r1[i]").real(), 5e-4, 1e-15) << k;
    }
}

// A capacitor's current and power in a transient, from its own current:
// a 1 V step through 1 kohm into 1 uF (1 ms) charges it with
// exp(-t / 1 ms) / 1 kohm, the resistor's current, and the power is that
// current times V(o) = 1 - exp(-t / 1 ms). Before the step (time 0) both
// are 0.
TEST(Program, CapacitorCurrentAndPowerInATransient)
{
    simrun::SimRun run = simrun::runProgram(SIMANA_EXE, fresh_work("cap_current").string(),
                                            "cap current\nvin in 0 pulse(0 1 0 1n 1n 1 2)\n"
                                            "r1 in o 1k\nc1 o 0 1u\n"
                                            ".save v(o) @c1[i] @r1[i] @c1[p]\n"
                                            ".tran 10u 3m\n.end\n");
    ASSERT_EQ(run.exitCode, 0) << run.messages;
    EXPECT_EQ(run.messages.find("@c1"), std::string::npos) << run.messages;
    const simrun::RawPlot *p = run.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    ASSERT_GT(p->points.size(), 100u);
    EXPECT_EQ(p->at(0, "@c1[i]").real(), 0.0);
    EXPECT_EQ(p->at(0, "@c1[p]").real(), 0.0);
    for (size_t k = 0; k < p->points.size(); k++) {
        double t = p->at(k, "time").real(), i = p->at(k, "@c1[i]").real();
        EXPECT_NEAR(i, p->at(k, "@r1[i]").real(), 1e-12) << t;
        if (t < 2e-9) continue; // the step's rise
        double decay = std::exp(-t / 1e-3);
        EXPECT_NEAR(i, decay / 1e3, 5e-9) << t;
        EXPECT_NEAR(p->at(k, "@c1[p]").real(), decay / 1e3 * (1 - decay), 5e-9) << t;
    }
    EXPECT_NEAR(p->at(p->points.size() - 1, "time").real(), 3e-3, 1e-15);
}

// Requests without an answer in an analysis hold 0, never another
// column's value, and the message file says once for each of its plots
// which request has none and why; in the AC plot every value is a pair.
// By hand: 1 V over r1 into r2 (both 1 kohm) with c1 across r2 gives
// 0.5 V, 0.5 mA and 0.25 mW at the operating point, where c1 carries
// nothing and vin -0.5 mA; at k 1000 rad/s c1 is -1 kohm j / k, so
// V(o) = 1 / (2 + k j), and the currents the solution holds are complex
// in the AC plot. Apart, 1 mA flows through l1 (no voltage across it
// at the operating point).
TEST(Program, RequestsWithoutAnAnswerHoldZeroAndSayWhy)
{
    fs::path work = fresh_work("no_answer");
    simrun::SimRun run = simrun::runProgram(
        SIMANA_EXE, work.string(),
        "no answer\nvin in 0 dc 1 ac 1\nr1 in o 1k\nr2 o 0 1k\nc1 o 0 1u\n"
        "il 0 l dc 1m ac 1m\nl1 l 0 1m\n"
        ".save v(o) @r1[p] @c1[i] @r1[i] @r9[i] @r1[bogus] @i1[current] @r1[resistance]\n"
        ".save @l1[i] @l1[p] @vin[i]\n"
        ".op\n.ac lin 3 159.1549430918953 477.4648292756860\n.end\n");
    ASSERT_EQ(run.exitCode, 0) << run.messages;

    const simrun::RawPlot *op = run.plot("Operating Point");
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->points.size(), 1u);
    struct {
        const char *column;
        double op;
    } values[] = {
        {"o", 0.5},       {"@r1[p]", 2.5e-4}, {"@c1[i]", 0},       {"@r1[i]", 5e-4},
        {"@r9[i]", 0},    {"@r1[bogus]", 0},  {"@i1[current]", 0}, {"@r1[resistance]", 1e3},
        {"@l1[i]", 1e-3}, {"@l1[p]", 0},      {"@vin[i]", -5e-4}};
    for (const auto &v : values)
        EXPECT_NEAR(op->at(0, v.column).real(), v.op, 1e-12 * std::fabs(v.op)) << v.column;

    const simrun::RawPlot *ac = run.plot("AC Analysis");
    ASSERT_NE(ac, nullptr);
    ASSERT_EQ(ac->points.size(), 3u);
    for (size_t k = 0; k < 3; k++) {
        std::complex<double> o = 1.0 / std::complex<double>(2, k + 1.0);
        EXPECT_NEAR(std::abs(ac->at(k, "o") - o), 0, 1e-12) << k;
        EXPECT_EQ(ac->at(k, "@r1[resistance]"), std::complex<double>(1e3, 0));
        // Currents that the solution holds are answered complex: r1 carries
        // (1 - V(o)) / 1 kohm, vin the opposite, l1 the source's 1 mA.
        std::complex<double> ir1 = (1.0 - o) / 1e3;
        EXPECT_NEAR(std::abs(ac->at(k, "@r1[i]") - ir1), 0, 1e-15) << k;
        EXPECT_NEAR(std::abs(ac->at(k, "@vin[i]") + ir1), 0, 1e-15) << k;
        EXPECT_NEAR(std::abs(ac->at(k, "@l1[i]") - 1e-3), 0, 1e-15) << k;
        for (const char *none :
             {"@r1[p]", "@c1[i]", "@r9[i]", "@r1[bogus]", "@i1[current]", "@l1[p]"})
            EXPECT_EQ(ac->at(k, none), std::complex<double>(0, 0)) << none;
    }
    std::string raw = slurp(work / "deck.raw");
    size_t from = raw.find("Values:", raw.find("Plotname: AC Analysis"));
    ASSERT_NE(from, std::string::npos);
    std::istringstream values_text(raw.substr(from, raw.find("Title:", from) - from));
    std::string line;
    std::getline(values_text, line);
    int pairs = 0;
    while (std::getline(values_text, line)) {
        EXPECT_NE(line.find(','), std::string::npos) << line;
        pairs++;
    }
    EXPECT_EQ(pairs, 3 * 12);

    const std::string tail = "; its column holds 0\r\n";
    std::vector<std::string> said = {
        "the plot AC Analysis: @r1[p] has no value: r1 has no power in this analysis",
        "the plot AC Analysis: @c1[i] has no value: c1 has no current in this analysis",
        "the plot AC Analysis: @r9[i] names no device",
        "the plot AC Analysis: @r1[bogus] names no parameter of r1",
        "the plot AC Analysis: @i1[current] names no device",
        "the plot AC Analysis: @l1[p] has no value: l1 has no power in this analysis",
        "the plot Operating Point: @c1[i] has no value: c1 has no current in this analysis",
        "the plot Operating Point: @r9[i] names no device",
        "the plot Operating Point: @r1[bogus] names no parameter of r1",
        "the plot Operating Point: @i1[current] names no device",
    };
    std::string expected;
    for (const std::string &s : said)
        expected += "Warning: " + s + tail;
    EXPECT_EQ(run.messages, expected);
}

// An AC plot whose only saved column is a device's current is a complex
// plot all the same: r1 (1 kohm) into c1 (1 uF) at 1000 rad/s carries
// 1 / (1 kohm - 1 kohm j) = 0.5 + 0.5j mA.
TEST(Program, AnAcPlotOfDeviceColumnsAloneHoldsPairs)
{
    fs::path work = fresh_work("ac_device_only");
    simrun::SimRun run = simrun::runProgram(SIMANA_EXE, work.string(),
                                            "device only\nvin in 0 ac 1\nr1 in o 1k\nc1 o 0 1u\n"
                                            ".save @r1[i]\n.ac lin 1 159.1549430918953 1k\n.end\n");
    ASSERT_EQ(run.exitCode, 0) << run.messages;
    const simrun::RawPlot *ac = run.plot("AC Analysis");
    ASSERT_NE(ac, nullptr);
    EXPECT_TRUE(ac->complex);
    ASSERT_EQ(ac->points.size(), 1u);
    EXPECT_NEAR(std::abs(ac->at(0, "@r1[i]") - std::complex<double>(0.5e-3, 0.5e-3)), 0, 1e-15);
}

// Save requests in many lines and orders: the raw file's columns follow the
// requests as written, a repeated request repeats its column, a name no
// equation has keeps none, i(v1) and v1#branch both name the source's
// current, and names are compared as the deck reader leaves them (V(N7) is
// n7). Values by hand: a chain of N + 1 equal resistors from 1 V to ground,
// v(nk) = 1 - k / (N + 1), and the source carries -1 / ((N + 1) 1k).
TEST(Program, SaveRequestsKeepTheirOrderAndRepeats)
{
    const int n = 300;
    std::ostringstream deck;
    deck << "save order\nv1 n0 0 dc 1\n";
    for (int k = 1; k <= n; k++)
        deck << "r" << k << " n" << k - 1 << " n" << k << " 1k\n";
    deck << "rend n" << n << " 0 1k\n";
    std::vector<std::string> want;
    for (int i = 0; i < n; i++) { // one request a line, in a scrambled order
        int k = 1 + (37 * i) % n;
        deck << ".save v(n" << k << ")\n";
        want.push_back("n" + std::to_string(k));
    }
    deck << ".save i(v1) nowhere V(N7) v1#branch v(n7)\n.save";
    want.insert(want.end(), {"v1#branch", "n7", "v1#branch", "n7"});
    for (int k = n; k >= 1; k -= 2) { // many requests on one line, again
        deck << " v(n" << k << ")";
        want.push_back("n" + std::to_string(k));
    }
    deck << "\n.op\n.end\n";
    simrun::SimRun run =
        simrun::runProgram(SIMANA_EXE, fresh_work("save_order").string(), deck.str());
    ASSERT_EQ(run.exitCode, 0) << run.messages;
    ASSERT_EQ(run.plots.size(), 1u);
    const simrun::RawPlot &p = run.plots[0];
    EXPECT_EQ(p.vars, want);
    ASSERT_EQ(p.points.size(), 1u);
    ASSERT_EQ(p.points[0].size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        double v = want[i] == "v1#branch" ? -1.0 / ((n + 1) * 1e3)
                                          : 1.0 - std::stoi(want[i].substr(1)) / double(n + 1);
        EXPECT_NEAR(p.points[0][i].real(), v, 1e-12 * std::fabs(v)) << want[i];
    }
}

// Initial conditions on every other node of a long RC ladder, given in the
// reverse order with one node given twice (the later card holds), and
// nodesets far off on the nodes between: the transient's operating point
// holds each node with an initial condition at it, and the nodes between
// come out from their resistors alone. By hand, with node k held at
// k / 1024 for odd k: an even node between two equal resistors is the mean
// of its neighbours, k / 1024 again, and the last node, open at its end,
// follows its neighbour.
TEST(Program, InitialConditionsAndNodesetsOnManyNodes)
{
    const int n = 400;
    std::ostringstream deck;
    deck << std::setprecision(17) << "ic ladder\nv1 n0 0 dc 1\n";
    for (int k = 1; k <= n; k++)
        deck << "r" << k << " n" << k - 1 << " n" << k << " 1k\nc" << k << " n" << k << " 0 1n\n";
    deck << ".ic v(n3)=0.75\n";
    for (int k = n - 1; k >= 1; k -= 2)
        deck << ".ic v(n" << k << ")=" << k / 1024.0 << "\n";
    for (int k = 2; k <= n; k += 2)
        deck << ".nodeset v(n" << k << ")=0.9\n";
    deck << ".tran 1n 2n\n.end\n";
    simrun::SimRun run = simrun::runProgram(SIMANA_EXE, fresh_work("ic_many").string(), deck.str());
    ASSERT_EQ(run.exitCode, 0) << run.messages;
    const simrun::RawPlot *p = run.plot("Transient Analysis");
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->points.empty());
    EXPECT_EQ(p->at(0, "time").real(), 0.0);
    EXPECT_NEAR(p->at(0, "n0").real(), 1.0, 1e-12);
    for (int k = 1; k <= n; k++) {
        double v = (k == n ? k - 1 : k) / 1024.0;
        EXPECT_NEAR(p->at(0, "n" + std::to_string(k)).real(), v, 1e-12 * v) << k;
    }
}

// A run that stops says on standard error where: the time, the last step and
// the culprit of a transient, the sweep value, the step and the culprit of a
// DC sweep, the culprit of an operating point, alone or a transient's. A
// singular matrix names its node, not the device that last failed to
// converge: here the MOSFETs of an inverter beside a node reached only
// through capacitors. A source's current that fails as the step falls
// (a voltage within its tolerance, times C / h) names the node that moved
// (13: a capacitor couples it to the falling input, and a B source's
// current jumps there by more than the capacitor's); a step that the
// truncation error rejected names the device whose charge did (here c1,
// under a truncation tolerance no step meets).
TEST(Program, StopsSayWhere)
{
    struct {
        const char *name, *deck, *why;
    } cases[] = {
        {"tran",
         "t\nv1 1 0 sin(0 5 1k)\nr1 1 2 1k\nd1 2 0 dmod\n.model dmod d\n"
         ".options itl4=1\n.tran 10u 1m\n.end\n",
         "simana: Timestep too small: transient analysis stopped at time 0, last step 1.25e-15: "
         "trouble with dmod-instance d1\n"},
        {"dc",
         "t\nv1 1 0 0\nr1 1 2 1k\nd1 2 0 dmod\n.model dmod d\n"
         ".options itl1=1 itl2=1 gminsteps=0 srcsteps=0\n.dc v1 0 5 0.5\n.end\n",
         "simana: Iteration limit reached: DC sweep stopped at sweep value v1 = 0, last step "
         "0.5: trouble with dmod-instance d1\n"},
        {"op",
         "t\nv1 1 0 5\nr1 1 2 1k\nd1 2 0 dmod\n.model dmod d\n"
         ".options itl1=1 gminsteps=0 srcsteps=0\n.op\n.end\n",
         "simana: Iteration limit reached: operating point not found: trouble with dmod-instance "
         "d1\n"},
        {"tranop",
         "t\nv1 1 0 5\nr1 1 2 1k\nd1 2 0 dmod\n.model dmod d\n"
         ".options itl1=1 gminsteps=0 srcsteps=0\n.tran 1u 10u\n.end\n",
         "simana: Iteration limit reached: transient analysis stopped at time 0, last step 0: "
         "trouble with dmod-instance d1\n"},
        {"singular",
         "t\nvdd vdd 0 5\nvin in 0 2\nmn out in 0 0 nn w=10u l=1u\n"
         "mp out in vdd vdd pp w=20u l=1u\nc1 x vdd 1p\nc2 x 0 1p\n"
         ".model nn nmos level=1 vto=0.8 kp=50u\n.model pp pmos level=1 vto=-0.8 kp=25u\n"
         ".op\n.end\n",
         "simana: Matrix is singular: operating point not found: trouble with node \"x\"\n"},
        // An expression without a finite value at the solution stops the
        // run with the message file's reason and the source's name, not
        // with the text of the code the source answered.
        {"expression", "t\nv2 2 0 1\nb1 1 0 v = exp(1000*v(2))\nr1 1 0 1k\n.op\n.end\n",
         "simana: Iteration limit reached: operating point not found: b1: 1000 out of range for "
         "exp\n"},
        {"tran expression",
         "t\nv2 2 0 1\nb1 1 0 v = exp(1000*v(2))\nr1 1 0 1k\n.tran 1u 10u\n.end\n",
         "simana: Iteration limit reached: transient analysis stopped at time 0, last step 0: b1: "
         "1000 out of range for exp\n"},
        {"negative infinity", "t\nv2 2 0 1\nb1 1 0 v = ln(v(2)-1)\nr1 1 0 1k\n.op\n.end\n",
         "simana: Iteration limit reached: operating point not found: b1: 0 out of range for ln\n"},
        {"time", "t\nv2 2 0 1\nb1 1 0 v = time*v(2)\nr1 1 0 1k\n.op\n.end\n",
         "simana: operating point not found: b1: \"time\" cannot be used in an expression\n"},
        {"branch",
         "t\nvin 5 0 pulse(0 5 1n 5n 5n 45n 100n)\nc1 5 13 10f\nr1 13 0 1e6\n"
         "b1 0 13 i = 20u*u(-0.3-v(13))\n.tran 0.5n 100n\n.end\n",
         "simana: Timestep too small: transient analysis stopped at time 5.13483274e-08, last step "
         "6.25e-20: trouble with node \"13\"\n"},
        {"trunc",
         "t\nvin 1 0 pulse(0 1 1n 1n 1n 5n 10n)\nr1 1 2 1k\nc1 2 0 1p\n"
         ".options trtol=1e-12 chgtol=1e-30 abstol=1e-30 reltol=1e-9\n.tran 0.1n 10n\n.end\n",
         "simana: Timestep too small: transient analysis stopped at time 1e-09, last step "
         "1.440000978e-29: trouble with C-instance c1\n"},
    };
    for (auto c : cases) {
        fs::path work = fresh_work(std::string("stops_") + c.name);
        std::ofstream(work / "deck.net") << c.deck;
        std::string why;
        EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw", &why), 1);
        EXPECT_EQ(why, c.why);
    }
}

// An AC analysis whose values overflow (400 stages of gain 10, each behind
// an RC of 1 us) keeps the values in the raw data file as computed, and its
// message file says which vectors leave the finite numbers from which point:
// stage k's gain is 10^k over its poles, so from stage 309 on (10^309 is
// above the largest double) every point is out of range, the first one
// included; ten vectors are named, the rest counted.
TEST(Program, OverflowingAcSaysWhichVectorFromWhere)
{
    std::string deck = "gain cascade\nvin 0v 0 dc 0 ac 1\n";
    std::string prev = "0v";
    const int stages = 400;
    for (int k = 1; k <= stages; k++) {
        std::string n = std::to_string(k);
        deck += "e" + n + " a" + n + " 0 " + prev + " 0 10\nr" + n + " a" + n + " " + n + " 1k\nc" +
                n + " " + n + " 0 1n\n";
        prev = n;
    }
    deck += ".ac dec 1 1 100\n.end\n";
    fs::path work = fresh_work("ac_overflow");
    std::ofstream(work / "deck.net") << deck;
    EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), "deck.net deck.raw"), 0);
    std::string messages = slurp(work / "deck.ERR");
    EXPECT_NE(messages.find("Warning: the plot AC Analysis: a309 is out of range (not a finite "
                            "number) from point 0 (frequency = 1) on\r\n"),
              std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("a308 is out of range"), std::string::npos) << messages;

    EXPECT_NE(messages.find("Warning: the plot AC Analysis: " +
                            std::to_string(3 * (stages - 308) - 10) + " more vectors out of range"),
              std::string::npos)
        << messages;
    std::vector<simrun::RawPlot> plots = simrun::parseRaw(slurp(work / "deck.raw"));
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0].points.size(), 3u);
    EXPECT_TRUE(std::isfinite(std::abs(plots[0].at(0, "V(308)"))));
    EXPECT_FALSE(std::isfinite(std::abs(plots[0].at(0, "V(400)"))));
}

// Options no one can mean, on a diode fed from 5 V through 1 kohm: each is
// refused with a warning naming it, and the run answers with the defaults
// kept. By hand (Is = 1e-14 A, n = 1, 27 C) the diode takes 0.692868 V, so
// 4.307 mA.
TEST(Program, TolerancesThatCannotBeMeantAreRefused)
{
    const char *refused[] = {"gmin=-1", "reltol=1e300", "abstol=-1", "vntol=-1", "chgtol=-1",
                             "trtol=0", "pivtol=-1",    "pivrel=0",  "reltol=0"};
    std::string options = ".options";
    for (const char *o : refused)
        options += std::string(" ") + o;
    simrun::SimRun r = simrun::runProgram(
        SIMANA_EXE, fresh_work("refused_options").string(),
        "diode\n" + options + "\nv1 a 0 5\nr1 a b 1k\nd1 b 0 dd\n.model dd d\n.op\n.end\n");
    EXPECT_EQ(r.exitCode, 0) << r.messages;
    for (const char *o : refused) {
        const std::string name(o, std::strchr(o, '=') - o);
        EXPECT_NE(r.messages.find("Warning: option " + name + " must "), std::string::npos)
            << name << "\n"
            << r.messages;
    }
    const simrun::RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr) << r.messages;
    EXPECT_NEAR(op->at(0, "b").real(), 0.692868, 1e-6);
    EXPECT_NEAR(op->at(0, "v1#branch").real(), -(5 - 0.692868) / 1e3, 1e-9);
}

// The deck of a square wave into an RC (RC = 1 us) with minbreak: a
// negative value is refused by the option, one of the run's whole span or
// more by the transient, each with a warning; the run then writes, to its
// stop at 1 ms, the points of the deck without the option, and so does a
// small value. By hand the wave is back at 0 V at 1 ms and the capacitor,
// 898 us after the wave's last fall, holds nothing.
TEST(Program, MinbreakThatCannotBeMeantIsRefused)
{
    auto deck = [](const std::string &options) {
        return "minbreak\n" + options +
               "\nv1 a 0 pulse(0 1 0 1u 1u 100u 200u)\nr1 a b 1k\nc1 b 0 1n\n.tran 10u 1m\n.end\n";
    };
    simrun::SimRun plain =
        simrun::runProgram(SIMANA_EXE, fresh_work("minbreak").string(), deck(""));
    ASSERT_EQ(plain.exitCode, 0) << plain.messages;
    const simrun::RawPlot *want = plain.plot("Transient Analysis");
    ASSERT_NE(want, nullptr) << plain.messages;
    ASSERT_GT(want->points.size(), 100u);
    const size_t last = want->points.size() - 1;
    EXPECT_EQ(want->at(last, "time").real(), 1e-3);
    EXPECT_NEAR(want->at(last, "a").real(), 0.0, 1e-12);
    EXPECT_NEAR(want->at(last, "b").real(), 0.0, 1e-9);

    const struct {
        const char *option;
        const char *warning; // nullptr: taken
    } cases[] = {
        {"-1", "Warning: option minbreak must not be negative; it keeps its value"},
        {"-1e-9", "Warning: option minbreak must not be negative; it keeps its value"},
        {"1e-9", nullptr},
        {"1m", "Warning: option minbreak must lie below the transient's span of 0.001 s; "
               "the transient derives its own"},
        {"1", "Warning: option minbreak must lie below the transient's span of 0.001 s; "
              "the transient derives its own"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.option);
        simrun::SimRun r = simrun::runProgram(SIMANA_EXE, fresh_work("minbreak").string(),
                                              deck(std::string(".options minbreak=") + k.option));
        EXPECT_EQ(r.exitCode, 0) << r.messages;
        if (k.warning) {
            EXPECT_NE(r.messages.find(k.warning), std::string::npos) << r.messages;
        } else {
            EXPECT_EQ(r.messages, plain.messages);
        }
        const simrun::RawPlot *got = r.plot("Transient Analysis");
        ASSERT_NE(got, nullptr) << r.messages;
        EXPECT_EQ(got->points, want->points);
    }
}

// The transient plot of a run that went through, of more than `least`
// points, the last on `stop`; nullptr, the failure recorded, otherwise.
const simrun::RawPlot *transientToStop(const simrun::SimRun &r, size_t least, double stop)
{
    EXPECT_EQ(r.exitCode, 0) << r.messages;
    const simrun::RawPlot *tran = r.plot("Transient Analysis");
    if (tran == nullptr || tran->points.size() <= least) {
        ADD_FAILURE() << "no transient of more than " << least << " points\n" << r.messages;
        return nullptr;
    }
    EXPECT_EQ(tran->at(tran->points.size() - 1, "time").real(), stop);
    return tran;
}

// A pulse (1 V after 0.1 ms, 1 us rise) into 1 kOhm and 1 uF (RC = 1 ms),
// run to 1 ms under minbreak values from small to just below the span: the
// run ends on its stop, not at its first point that close to it. By hand,
// after the ramp v(b) = 1 - (RC/tr)(exp(tr/RC) - 1) exp(-(t - td)/RC),
// 0.593227 V at 1 ms. The same pulse 0.95 ms late, beside another whose
// corner lies beyond the stop, puts its corner in the stop's place in the
// breakpoints: the run still lands on the stop, at 0.048300 V by hand.
TEST(Program, TransientEndsOnItsStopWhateverTheMinbreak)
{
    const std::string early = "v1 a 0 pulse(0 1 0.1m 1u 1u 2m 5m)\n";
    const std::string late = "v1 a 0 pulse(0 1 0.95m 1u 1u 2m 5m)\n"
                             "v2 c 0 pulse(0 1 1.2m 1u 1u 2m 5m)\nr2 c 0 1k\n";
    const struct {
        const std::string &sources;
        const char *minbreak;
        double hand;
    } cases[] = {
        {early, "1e-5", 0.593227},    {early, "1e-4", 0.593227}, {early, "5e-4", 0.593227},
        {early, "9.99e-4", 0.593227}, {late, "1e-4", 0.048300},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.sources + k.minbreak);
        simrun::SimRun r = simrun::runProgram(
            SIMANA_EXE, fresh_work("minbreak_stop").string(),
            "minbreak\n" + k.sources + "r1 a b 1k\nc1 b 0 1u\n.options minbreak=" + k.minbreak +
                "\n.tran 10u 1m\n.end\n");
        const simrun::RawPlot *tran = transientToStop(r, 20, 1e-3);
        if (tran == nullptr) continue;
        const size_t last = tran->points.size() - 1;
        EXPECT_GT(tran->at(last - 1, "time").real(), 0.98e-3);
        EXPECT_NEAR(tran->at(last, "b").real(), k.hand, 1e-3);
    }
}

// A largest step far beyond the span of the run is taken as the span: the
// run ends on its stop with the very points of the same deck whose largest
// step is the span it writes. The pulse into 1 kOhm and 1 uF of the test
// above (0.593227 V by hand at 1 ms; the run's few points of steps up to
// 1 ms land within 0.5 % of it), written from 0 or from 0.5 ms; a 1 kHz
// sine into the same RC, run for 5 ms, where by hand
// v(b) = A (sin(wt - phi) + sin(phi) exp(-t/RC)), A = 1/sqrt(1 + (w RC)^2),
// tan(phi) = w RC: at 5 ms -0.154177 V (the run, some 50 points over five
// periods, comes within 7 %).
TEST(Program, LargestStepBeyondTheSpanTakesTheSpan)
{
    const std::string rc = "r1 a b 1k\nc1 b 0 1u\n";
    const std::string pulse = "v1 a 0 pulse(0 1 0.1m 1u 1u 2m 5m)\n" + rc;
    const std::string sine = "v1 a 0 sin(0 1 1k)\n" + rc;
    const struct {
        std::string elements;
        const char *tran;   // with the largest step beyond the span
        const char *atSpan; // the same with the span as the largest step
        double stop, hand, within;
    } cases[] = {
        {pulse, ".tran 1u 1m 0 1e6", ".tran 1u 1m 0 1m", 1e-3, 0.593227, 0.004},
        {pulse, ".tran 1u 1m 0 1e24", ".tran 1u 1m 0 1m", 1e-3, 0.593227, 0.004},
        {pulse, ".tran 1u 1m 0.5m 1e27", ".tran 1u 1m 0.5m 0.5m", 1e-3, 0.593227, 0.004},
        {sine, ".tran 10u 5m 0 99", ".tran 10u 5m 0 5m", 5e-3, -0.154177, 0.011},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.tran);
        auto run = [&](const char *card) {
            return simrun::runProgram(SIMANA_EXE, fresh_work("largest_step").string(),
                                      "largest step\n" + k.elements + card + "\n.end\n");
        };
        simrun::SimRun beyond = run(k.tran), atSpan = run(k.atSpan);
        const simrun::RawPlot *got = transientToStop(beyond, 2, k.stop);
        const simrun::RawPlot *want = transientToStop(atSpan, 2, k.stop);
        if (got == nullptr || want == nullptr) continue;
        EXPECT_EQ(got->points, want->points);
        EXPECT_NEAR(got->at(got->points.size() - 1, "b").real(), k.hand, k.within);
    }
}

// A pulse whose given period is below 0 describes no pulse, and one whose
// delay reaches so far back that the shifted times cannot tell its corners
// apart cannot be followed: the transient is refused, naming the source and
// its numbers, before it solves anything, and the run fails. A period that
// is exactly the sum of the rise, width and fall (a trapezoid without rest)
// is a pulse; so is one shorter than the sum (edges left out take the print
// step), whose end cuts off what is left, and one whose width is left out
// or 0, which holds its second value to the period's end. Before, a period
// shorter than the sum was refused ("pulse period 2e-06 s is shorter than
// its rise, width and fall together (3e-06 s)").
TEST(Program, PulsesTheRunCannotFollowAreRefusedByName)
{
    const struct {
        const char *source;
        const char *tran;
        const char *refusal; // nullptr: the run goes through, to its stop
        double stop = 0;
    } cases[] = {
        {"v1 a 0 pulse(0 1 0 1n 1n 1n -10n)", ".tran 1n 100n",
         "Fatal error: Transient Analysis: v1: pulse period -1e-08 s is negative; analysis not "
         "run"},
        {"i1 0 a pulse(0 1m 0 1u 1u 1u -2u)", ".tran 1u 100u",
         "i1: pulse period -2e-06 s is negative"},
        // Shifted by 1e300 s, times round to 2^-52 of it, far more than a
        // hundredth of the 1 ns edges; by 1e5 s, to 2.2e-11 s.
        {"v1 a 0 pulse(0 1 -1e300 1n 1n 1n 10n)", ".tran 1n 10n",
         "v1: pulse delay td = -1e+300 s lies too far before time 0: the times shifted by it "
         "round to 2.22045e+284 s, more than a hundredth of its shortest rise, width or fall "
         "(1e-11 s)"},
        {"v1 a 0 pulse(0 1 -1e5 1n 1n 1n 10n)", ".tran 1n 10n",
         "v1: pulse delay td = -100000 s lies too far before time 0"},
        {"v1 a 0 pulse(0 1 0 0.1u 0.2u 0.3u 0.6u)", ".tran 0.1u 10u", nullptr, 10e-6},
        // Periods shorter than the rise, width and fall together: each
        // period's end cuts off the rest of them, a jump, so the source
        // drives the capacitor through an ohm (a jump into a capacitor
        // alone asks an endless current). The width cut, the fall cut, the
        // rise cut (and the width of 0, lasting to the stop time, cut), a
        // period a rounding short.
        {"v1 s 0 pulse(0 1 0 1n 1n 0 10u)\nrs s a 1", ".tran 1u 100u", nullptr, 100e-6},
        {"v1 s 0 pulse(0 1 0 1u 1u 5u 4u)\nrs s a 1", ".tran 1u 100u", nullptr, 100e-6},
        {"i1 0 a pulse(0 1m 0 1u 1u 1u 2u)", ".tran 1u 100u", nullptr, 100e-6},
        {"v1 s 0 pulse(0 2 0 0.6m 0.6m 0 1m)\nrs s a 1", ".tran 0.1m 3m", nullptr, 3e-3},
        {"v1 s 0 pulse(0 1 0 0 0 1n 0.5u)\nrs s a 1", ".tran 1u 10u", nullptr, 10e-6},
        {"v1 s 0 pulse(0 1 0 1n 1n 1n 2.999999n)\nrs s a 1", ".tran 1n 10n", nullptr, 10e-9},
        {"v1 a 0 pulse(0 1 -2.5u 1n 1n 3n 10n)", ".tran 1n 1u", nullptr, 1e-6},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.source);
        simrun::SimRun r = simrun::runProgram(SIMANA_EXE, fresh_work("pulse_period").string(),
                                              std::string("pulse period\n") + k.source +
                                                  "\nr1 a 0 1k\nc1 a 0 1n\n" + k.tran + "\n.end\n");
        const simrun::RawPlot *tran = r.plot("Transient Analysis");
        if (k.refusal) {
            EXPECT_EQ(r.exitCode, 1) << r.messages;
            EXPECT_NE(r.messages.find(k.refusal), std::string::npos) << r.messages;
            EXPECT_TRUE(tran == nullptr || tran->points.empty()) << r.messages;
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.messages;
            EXPECT_EQ(r.messages.find("rror"), std::string::npos) << r.messages;
            ASSERT_NE(tran, nullptr) << r.messages;
            EXPECT_DOUBLE_EQ(tran->at(tran->points.size() - 1, "time").real(), k.stop);
        }
    }
}

// A pulse whose period ends before its width: 0 to 1 V, delay 0.1 ms, rise
// 0.2 ms, width 0.5 ms, fall 0.2 ms, period 0.6 ms, into a resistor alone,
// so that every point holds the source's value. By hand: 0 until 0.1 ms,
// rising 5 V/ms to 1 V at 0.3 ms, 1 V to the period's end at 0.7 ms (the
// width would last to 0.8 ms; the fall is never reached), where the point
// on the end keeps 1 V and the wave jumps back to 0 V to rise again: 0.5 V
// at 0.8 ms, 1 V from 0.9 ms to the next end at 1.3 ms. Before, the run was
// refused ("pulse period 0.0006 s is shorter than its rise, width and fall
// together (0.0009 s)"), exit 1.
TEST(Program, APulseCutOffByItsPeriodRunsAsItsWave)
{
    simrun::SimRun r = simrun::runProgram(
        SIMANA_EXE, fresh_work("pulse_cut").string(),
        "cut\nv1 a 0 pulse(0 1 0.1m 0.2m 0.2m 0.5m 0.6m)\nr1 a 0 1k\n.tran 0.01m 1.5m\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    EXPECT_EQ(r.messages.find("rror"), std::string::npos) << r.messages;
    const simrun::RawPlot *tran = r.plot("Transient Analysis");
    ASSERT_NE(tran, nullptr) << r.messages;
    const size_t n = tran->points.size();
    auto time = [&](size_t k) { return tran->at(k, "time").real(); };
    auto volts = [&](size_t k) { return tran->at(k, "a").real(); };
    // Between the two points about the time (no corner lies between them:
    // the source's corners are breakpoints).
    auto between = [&](double t) {
        size_t k = 1;
        while (k + 1 < n && time(k) < t)
            k++;
        return volts(k - 1) +
               (volts(k) - volts(k - 1)) * (t - time(k - 1)) / (time(k) - time(k - 1));
    };
    const struct {
        double at, volts;
    } wave[] = {{0.05e-3, 0},    {0.2e-3, 0.5}, {0.3e-3, 1}, {0.5e-3, 1},  {0.69e-3, 1},
                {0.75e-3, 0.25}, {0.8e-3, 0.5}, {0.9e-3, 1}, {1.29e-3, 1}, {1.4e-3, 0.5}};
    for (const auto &w : wave)
        EXPECT_NEAR(between(w.at), w.volts, 1e-9) << "at " << w.at;
    // Each period's end is a point (a breakpoint) that keeps 1 V, and the
    // next point lies just after it, back near 0 V.
    for (double end : {0.7e-3, 1.3e-3}) {
        SCOPED_TRACE(end);
        size_t k = 0;
        while (k + 1 < n && time(k) < end - 1e-15)
            k++;
        ASSERT_NEAR(time(k), end, 1e-15);
        EXPECT_NEAR(volts(k), 1, 1e-9);
        ASSERT_LT(k + 1, n);
        EXPECT_LT(time(k + 1) - end, 1e-12);
        EXPECT_NEAR(volts(k + 1), 5000 * (time(k + 1) - end), 1e-9);
    }
    EXPECT_NEAR(time(n - 1), 1.5e-3, 1e-15);
}

// A value whose scale letter digits follow ("1k5", the decimal point left
// out) reads by the number rule as its letter: 1k, the digits ignored. The
// run goes on, and the message file names each such value with the card
// and the value read; a scale word ("meg", "mil") and a unit after the
// letter ("10kohm", "10uF", "1MEG") are no digits and say nothing. By
// hand, 10 V through r1 (1k5 read as 1k) into r2 (4k7 read as 4k) beside
// 1 MOhm, 10 kOhm, 2.2 MOhm and r6 (1meg5 read as 1 MOhm), 2837.245 Ohm
// together: v(2) = 7.393964 V (the values meant would give 6.794 V); the
// b source 2000 V.
TEST(Program, DigitsAfterAScaleLetterAreNamedWithTheValueRead)
{
    simrun::SimRun r = simrun::runProgram(SIMANA_EXE, fresh_work("scale_digits").string(),
                                          "scale digits\n"
                                          "v1 1 0 10\n"
                                          "r1 1 2 1k5\n"
                                          "r2 2 0 4K7\n"
                                          "r3 2 0 1MEG\n"
                                          "r4 2 0 10kohm\n"
                                          "r5 2 0 2.2meg\n"
                                          "c1 2 0 10uF\n"
                                          "c2 2 0 4u7\n"
                                          "r6 2 0 1meg5\n"
                                          "b1 3 0 v=2k2*1\n"
                                          "r7 3 0 1k\n"
                                          ".op\n"
                                          ".end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    const std::vector<std::string> named = {
        "Warning: r1: value '1k5' is read as 1000 (the digits after the scale factor are "
        "ignored)",
        "Warning: r2: value '4k7' is read as 4000 (the digits after the scale factor are "
        "ignored)",
        "Warning: c2: value '4u7' is read as 4e-06 (the digits after the scale factor are "
        "ignored)",
        "Warning: r6: value '1meg5' is read as 1e+06 (the digits after the scale factor are "
        "ignored)",
        "Warning: b1: value '2k2' is read as 2000 (the digits after the scale factor are "
        "ignored)",
    };
    for (const std::string &line : named)
        EXPECT_NE(r.messages.find(line + "\r\n"), std::string::npos) << line << "\n" << r.messages;
    size_t warnings = 0;
    for (size_t at = r.messages.find("Warning:"); at != std::string::npos;
         at = r.messages.find("Warning:", at + 1))
        warnings++;
    EXPECT_EQ(warnings, named.size()) << r.messages;
    const simrun::RawPlot *op = r.plot("Operating Point");
    ASSERT_NE(op, nullptr) << r.messages;
    EXPECT_NEAR(op->at(0, "V(2)").real(), 7.393964, 1e-6);
    EXPECT_NEAR(op->at(0, "V(3)").real(), 2000, 1e-9);
}

// A delay before time 0 by a whole number of periods gives the wave as it
// is without one, as long as the shifted times round finely against its
// edges: by 1 s and by 1000 s (times rounding to 2.2e-16 and 2.2e-13 s
// against 1 ns edges), a 1 ns rise, 1 ns high, 1 ns fall in each 10 ns read,
// by hand, 1 V at 1.5 ns and 91.5 ns, 0.5 V at 2.5 ns and 50.5 ns (rising),
// 0 V at 3.5 ns. The source drives a resistor alone.
TEST(Program, APulseDelayedBeforeTimeZeroKeepsItsWave)
{
    const struct {
        double at, volts;
    } expected[] = {{1.5e-9, 1.0}, {2.5e-9, 0.5}, {3.5e-9, 0.0}, {50.5e-9, 0.5}, {91.5e-9, 1.0}};
    for (const char *td : {"-1", "-1000"}) {
        SCOPED_TRACE(td);
        simrun::SimRun r =
            simrun::runProgram(SIMANA_EXE, fresh_work("pulse_delay").string(),
                               std::string("delay\nv1 a 0 pulse(0 1 ") + td +
                                   " 1n 1n 1n 10n)\nr1 a 0 1k\n.tran 0.1n 100n\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        const simrun::RawPlot *tran = r.plot("Transient Analysis");
        ASSERT_NE(tran, nullptr) << r.messages;
        for (const auto &e : expected) {
            // The value at the time, between the two points about it.
            size_t k = 1;
            while (k + 1 < tran->points.size() && tran->at(k, "time").real() < e.at)
                k++;
            double t0 = tran->at(k - 1, "time").real(), t1 = tran->at(k, "time").real();
            double v0 = tran->at(k - 1, "a").real(), v1 = tran->at(k, "a").real();
            double v = v0 + (v1 - v0) * (e.at - t0) / (t1 - t0);
            EXPECT_NEAR(v, e.volts, 1e-3) << "at " << e.at;
        }
    }
}

// A pulse whose width is 0 holds its second value until its period ends,
// then starts the next rise from its first value: rising 0 to 2 V over
// 0.5 ms, 2 V to the end of each 1 ms period, into 1k and 0.1u. Each
// period's end is a jump back to 0: the point on it keeps 2 V, and the run
// goes on from its smallest steps, so that the RC reads there what the
// wave gives by hand. With RC = 0.1 ms and the ramp's slope k = 4000 V/s,
// a period that starts at v0 ends its rise at k (0.5m - RC) + (v0 + k RC)
// e^-5 and its hold at 2 - (2 - that) e^-5: 1.99732 V at 1 ms, 1.99741 V
// at 2, 3 and 4 ms. Before, the points at 2, 3 and 4 ms took 0 V, the
// source falling over the whole step before them, and the RC read 1.536 V
// there (0.1 ms print step) or 1.9486 V (0.01 ms).
TEST(Program, APulseOfWidthZeroHoldsToItsPeriodsEnd)
{
    const struct {
        const char *step;
        double within; // of the RC's hand value
    } runs[] = {{"0.1m", 1e-3}, {"0.01m", 5e-5}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.step);
        simrun::SimRun r = simrun::runProgram(SIMANA_EXE, fresh_work("pulse_width_0").string(),
                                              std::string("width 0\nv1 a 0 pulse(0 2 0 0.5m "
                                                          "0.5m 0 1m)\nr1 a b 1k\nc1 b 0 "
                                                          "0.1u\n.tran ") +
                                                  run.step + " 4m\n.end\n");
        ASSERT_EQ(r.exitCode, 0) << r.messages;
        EXPECT_EQ(r.messages.find("rror"), std::string::npos) << r.messages;
        const simrun::RawPlot *tran = r.plot("Transient Analysis");
        ASSERT_NE(tran, nullptr) << r.messages;
        ASSERT_GT(tran->points.size(), 30u);
        // The source at every point: on the rise, held, or on a period's
        // end (the first point there), where it keeps 2 V.
        int rising = 0, held = 0;
        std::vector<size_t> ends;
        for (size_t k = 0; k < tran->points.size(); k++) {
            double t = tran->at(k, "time").real();
            double periods = std::round(t / 1e-3);
            double expected;
            if (periods >= 1 && std::fabs(t - periods * 1e-3) < 1e-15 &&
                ends.size() + 1 == periods) {
                ends.push_back(k);
                expected = 2.0;
            } else {
                double inPeriod = t - std::floor(t / 1e-3 + 1e-12) * 1e-3;
                if (inPeriod < 0) inPeriod = 0;
                expected = inPeriod < 0.5e-3 ? 2 * inPeriod / 0.5e-3 : 2.0;
                (inPeriod < 0.5e-3 ? rising : held)++;
            }
            EXPECT_NEAR(tran->at(k, "a").real(), expected, 1e-9) << "at " << t;
        }
        EXPECT_GT(rising, 6);
        EXPECT_GT(held, 6);
        EXPECT_NEAR(tran->at(tran->points.size() - 1, "time").real(), 4e-3, 1e-15);
        // The RC at each period's end, against the hand wave; after each but
        // the last the run restarts from its smallest steps.
        ASSERT_EQ(ends.size(), 4u);
        double v = 0, e5 = std::exp(-5.0), k = 4000, rc = 1e-4;
        for (size_t n = 0; n < ends.size(); n++) {
            double risen = k * (0.5e-3 - rc) + (v + k * rc) * e5;
            v = 2 - (2 - risen) * e5;
            SCOPED_TRACE(n + 1);
            EXPECT_NEAR(tran->at(ends[n], "b").real(), v, run.within);
            if (n + 1 < ends.size())
                EXPECT_LT(tran->at(ends[n] + 1, "time").real() - tran->at(ends[n], "time").real(),
                          1e-12);
        }
        EXPECT_NEAR(v, 1.99741, 1e-5);
    }
}

// Transient cards whose times cannot make a run are refused, naming the
// value and what it was held against; no point is written and the run fails.
TEST(Program, TransientTimesThatMakeNoRunAreNamed)
{
    const struct {
        const char *card, *refusal;
    } cases[] = {
        {".tran 1n 10n 10n", "tstart 1e-08 s is not before tstop 1e-08 s"},
        {".tran 1n 10n 10.000001n", "tstart 1.0000001e-08 s is not before tstop 1e-08 s"},
        {".tran 1n 10n 0 -1n", "tmax -1e-09 s is negative"},
        {".tran 1n -10n -20n", "tstop -1e-08 s is not after time 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.card);
        simrun::SimRun r = simrun::runProgram(SIMANA_EXE, fresh_work("tran_times").string(),
                                              std::string("tran times\nv1 a 0 1\nr1 a 0 1k\n") +
                                                  c.card + "\n.end\n");
        EXPECT_EQ(r.exitCode, 1) << r.messages;
        EXPECT_NE(r.messages.find(std::string("Fatal error: Transient Analysis: ") + c.refusal +
                                  "; analysis not run"),
                  std::string::npos)
            << r.messages;
        const simrun::RawPlot *tran = r.plot("Transient Analysis");
        EXPECT_TRUE(tran == nullptr || tran->points.empty()) << r.messages;
    }
}

// A DC sweep that starts on its stop value is that one value, whatever its
// step (0 included), at either level of a nested sweep; a sweep whose step
// leads away says so with a stop that reads apart from the start.
TEST(Program, DcSweepFromItsStopIsOnePoint)
{
    const struct {
        const char *card;
        std::vector<double> sweep, v2; // per point: the inner value and V(2)
    } cases[] = {
        {".dc v1 1 1 0", {1}, {0.5}},
        {".dc v1 -2 -2 0.5", {-2}, {0.5}},
        {".dc v1 0 2 1 v2 1 1 0", {0, 1, 2}, {1, 1, 1}},
        {".dc v1 1 1 0 v2 0 2 1", {1, 1, 1}, {0, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.card);
        simrun::SimRun r =
            simrun::runProgram(SIMANA_EXE, fresh_work("dc_one_point").string(),
                               std::string("one point\nv1 1 0 0\nr1 1 0 1k\nv2 2 0 0.5\nr2 2 0 "
                                           "1k\n") +
                                   c.card + "\n.end\n");
        EXPECT_EQ(r.exitCode, 0) << r.messages;
        EXPECT_EQ(r.messages.find("cannot reach"), std::string::npos) << r.messages;
        const simrun::RawPlot *dc = r.plot("DC transfer characteristic");
        ASSERT_NE(dc, nullptr) << r.messages;
        ASSERT_EQ(dc->points.size(), c.sweep.size());
        for (size_t k = 0; k < c.sweep.size(); k++) {
            EXPECT_EQ(dc->at(k, "sweep").real(), c.sweep[k]) << k;
            EXPECT_DOUBLE_EQ(dc->at(k, "V(1)").real(), c.sweep[k]) << k;
            EXPECT_DOUBLE_EQ(dc->at(k, "V(2)").real(), c.v2[k]) << k;
        }
    }
    simrun::SimRun away =
        simrun::runProgram(SIMANA_EXE, fresh_work("dc_away").string(),
                           "away\nv1 1 0 0\nr1 1 0 1k\n.dc v1 1 1.0000001 -0.1\n.end\n");
    EXPECT_NE(away.messages.find("Warning: DCtrCurv: step -0.1 of source v1 leads away from its "
                                 "stop value 1.0000001; the sweep has no points"),
              std::string::npos)
        << away.messages;
}

// The output of a transfer function is the branch current of a voltage
// source: another element of that name is told as such, not as missing. A
// voltage source in series with a 1k resistor carries 1 mA per volt.
TEST(Program, TransferFunctionOutputSourceIsAVoltageSource)
{
    const std::string deck = "tf\nv1 a 0 1\nr1 a b 1k\nv2 b 0 0\n";
    simrun::SimRun r = simrun::runProgram(SIMANA_EXE, fresh_work("tf_out_r").string(),
                                          deck + ".tf i(r1) v1\n.end\n");
    EXPECT_EQ(r.exitCode, 1) << r.messages;
    EXPECT_NE(r.messages.find("Fatal error: Transfer Function: output source r1 is no voltage "
                              "source; analysis not run"),
              std::string::npos)
        << r.messages;
    simrun::SimRun ok = simrun::runProgram(SIMANA_EXE, fresh_work("tf_out_v").string(),
                                           deck + ".tf i(v2) v1\n.end\n");
    EXPECT_EQ(ok.exitCode, 0) << ok.messages;
    const simrun::RawPlot *tf = ok.plot("Transfer Function");
    ASSERT_NE(tf, nullptr) << ok.messages;
    EXPECT_NEAR(tf->at(0, "Transfer_function").real(), 1e-3, 1e-15);
}

// The listing's statistics of a transient (.options acct) add up, each in
// its phase: the load, factorisation, solve and reordering times together
// within the whole analysis time, the transient's factorisation and solve
// within the transient's time and within their totals, the transient's
// time within the whole. (The listing prints six digits: a little slack.)
TEST(Program, ListingTimesAddUpEachInItsPhase)
{
    simrun::SimRun r = simrun::runProgram(
        SIMANA_EXE, fresh_work("listing_times").string(),
        "times\n.options acct\nv1 a 0 pulse(0 5 0 1u 1u 20u 40u)\nr1 a b 1k\nd1 b c dd\n"
        "c1 c 0 10n\nr2 c 0 10k\n.model dd d\n.tran 0.1u 400u\n.end\n");
    ASSERT_EQ(r.exitCode, 0) << r.messages;
    auto stat = [&](const std::string &name) {
        size_t at = r.listing.find("\n" + name + " = ");
        EXPECT_NE(at, std::string::npos) << name << "\n" << r.listing;
        return at == std::string::npos
                   ? -1.0
                   : std::strtod(r.listing.c_str() + at + name.size() + 4, nullptr);
    };
    const double total = stat("Total Analysis Time"), tran = stat("Transient time");
    const double load = stat("Load time"), lu = stat("L-U decomposition time");
    const double solve = stat("Matrix solve time"), reorder = stat("matrix reordering time");
    const double tranLu = stat("transient L-U decomp time"),
                 tranSolve = stat("Transient solve time");
    auto within = [](double part, double whole) { return part <= whole * (1 + 1e-5) + 1e-6; };
    for (double t : {total, tran, load, lu, solve, reorder, tranLu, tranSolve})
        EXPECT_GE(t, 0.0);
    EXPECT_PRED2(within, load + lu + solve + reorder, total);
    EXPECT_PRED2(within, tranLu + tranSolve, tran);
    EXPECT_PRED2(within, tranLu, lu);
    EXPECT_PRED2(within, tranSolve, solve);
    EXPECT_PRED2(within, tran, total);
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(case_names()),
                         [](const auto &info) { return info.param; });

} // namespace
