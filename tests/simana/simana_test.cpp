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

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
        {"Total elapsed time", false},    {"elapsed time since", false},
        {"Current dynamic", false},       {"Dynamic memory", false},
        {"Total Analysis Time", false},   {"Transient time", false},
        {"matrix reordering time", false}, {"L-U decomposition time", false},
        {"Matrix solve time", false},     {"transient L-U decomp time", false},
        {"Transient solve time", false},  {"Load time", false},
    };
    for (const VolatileLine &v : lines)
        if (l.rfind(v.prefix, 0) == 0)
            return &v;
    return nullptr;
}

std::string words_of(const std::string &l, const VolatileLine &v)
{
    if (v.label_only)
        return l.rfind(v.prefix, 0) == 0 ? v.prefix : l;
    std::string out;
    for (char c : l)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.')
            out += c;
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
    if (s.empty())
        return false;
    char *end;
    v = std::strtod(s.c_str(), &end);
    return *end == '\0';
}

// Compares one line; numbers within a tolerance, raw-file numbers also in
// their exact written form.
bool same_line(const std::string &want, const std::string &got, std::string &why)
{
    if (want == got)
        return true;
    if (const VolatileLine *v = volatile_line(want))
        return words_of(want, *v) == words_of(got, *v) ? true : (why = "words differ", false);
    auto a = tokens(want), b = tokens(got);
    if (a.size() != b.size())
        return why = "token count differs", false;
    static const std::regex raw_number("-?[0-9]\\.[0-9]{15}e[+-][0-9]{3}");
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == b[i])
            continue;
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
            if (lines[i].rfind("No. Variables: ", 0) == 0)
                vars = std::stoi(lines[i].substr(15));
            if (lines[i].rfind("No. Points: ", 0) == 0)
                points = std::stoi(lines[i].substr(12));
        }
        ASSERT_LT(i, lines.size());
        i++;  // Variables:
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
        if (e.is_directory())
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, Outputs)
{
    fs::path src = cases_dir / GetParam();
    fs::path work = fs::path(PKG_BINARY_DIR) / "tests" / "simana" / "work" / GetParam();
    fs::remove_all(work);
    fs::create_directories(work);
    for (const auto &e : fs::directory_iterator(src))
        if (e.is_regular_file())
            fs::copy_file(e.path(), work / e.path().filename());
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
    fs::path work = fs::path(PKG_BINARY_DIR) / "tests" / "simana" / "work" / name;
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

// A netlist that cannot be read fails the run: the message file keeps its
// text, standard error names the reason, and the exit code is 1.
TEST(Program, UnreadableNetlist)
{
    fs::path work = fresh_work("unreadable_netlist");
    fs::create_directories(work / "dir.net");
    struct {
        const char *args, *why;
    } cases[] = {
        {"none.net none.raw", "cannot open the netlist none.net: No such file or directory"},
        {"dir.net dir.raw", "cannot open the netlist dir.net: is a directory"},
        {"/dev/zero zero.raw", "cannot open the netlist /dev/zero: is a device, not a file"},
    };
    for (auto c : cases) {
        std::string why;
        EXPECT_EQ(simrun::runIn(SIMANA_EXE, work.string(), c.args, &why), 1) << c.args;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    EXPECT_EQ(slurp(work / "none.ERR"), "none.net: Error 0");
    EXPECT_EQ(slurp(work / "dir.ERR"), "dir.net: Error 0");
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(case_names()),
                         [](const auto &info) { return info.param; });

}  // namespace
