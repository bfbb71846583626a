// Output interface: engine messages, the raw file's number form, column
// lines and the patched point count, save requests and column choice,
// vector types and file names.
#include "ckt.h"
#include "cpdefs.h"
#include "frontend.h"
#include "ftedefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string contents(FILE *f)
{
    fflush(f);
    rewind(f);
    std::string s;
    int c;
    while ((c = getc(f)) != EOF)
        s += static_cast<char>(c);
    return s;
}

struct Streams {
    FILE *err = tmpfile();
    Streams() { cp_err = err; }
    ~Streams()
    {
        cp_err = stderr;
        fclose(err);
    }
};

TEST(EngineMessages, SeveritiesAndNames)
{
    struct {
        int flags;
        const char *format;
        std::vector<const char *> names;
        const char *want;
    } cases[] = {
        {SEVERITY_WARNING, "%s: value %d kept", {"r1"}, "Warning: r1: value %d kept\n"},
        {3, "text", {}, "Warning: Fatal error: text\n"},
        {SEVERITY_NOTE, "%s and %s", {nullptr, "b"}, "Note: (null) and b\n"},
        {SEVERITY_PANIC, "100%%s", {"x"}, "Panic: 100%%s\n"},
        {0, "plain", {}, "plain\n"},
    };
    for (auto &c : cases) {
        Streams s;
        std::vector<IFuid> uids;
        for (const char *n : c.names)
            uids.push_back(const_cast<char *>(n));
        OUTerror(c.flags, c.format, uids.empty() ? nullptr : uids.data());
        EXPECT_EQ(contents(s.err), c.want) << c.format;
    }
}

TEST(RawFile, NumberForm)
{
    struct {
        double v;
        const char *want;
    } cases[] = {
        {1000, "1.000000000000000e+003"},       {-2.5e-7, "-2.500000000000000e-007"},
        {0, "0.000000000000000e+000"},          {1e100, "1.000000000000000e+100"},
        {-1.5e-300, "-1.500000000000000e-300"},
    };
    for (auto c : cases) {
        char buf[64];
        ft_format_real(buf, sizeof buf, c.v);
        EXPECT_STREQ(buf, c.want);
    }
}

// The writer's own formatting gives exactly printf's "%.15e" with the
// exponent widened to three digits, for values of every kind: random bit
// patterns (subnormals, huge and tiny values, both signs), halfway cases
// of the 16th digit, and the values that are not finite.
TEST(RawFile, NumberFormIsPrintfToTheLastDigit)
{
    auto reference = [](double v) {
        char tmp[64], digits[16];
        snprintf(tmp, sizeof tmp, "%.15e", v);
        char *e = strchr(tmp, 'e');
        if (!e || strlen(e + 2) >= 3) return std::string(tmp);
        *e = '\0';
        snprintf(digits, sizeof digits, "%03d", atoi(e + 2));
        return std::string(tmp) + 'e' + e[1] + digits;
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  5e-324,
                                  -2.2250738585072014e-308,
                                  1.7976931348623157e308,
                                  0.5,
                                  1.25,
                                  0.1,
                                  2.5e-16,
                                  9.9999999999999995e22,
                                  1e23,
                                  HUGE_VAL,
                                  -HUGE_VAL,
                                  std::nan(""),
                                  -std::nan("")};
    uint64_t x = 88172645463325252u;
    for (int i = 0; i < 200000; i++) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        double v;
        memcpy(&v, &x, sizeof v);
        values.push_back(v);
        values.push_back(static_cast<double>(x % 100000000000000000u) * 1e-16); // 17 digits
        // Seventeen digits at every exponent of the whole-number path and a
        // little past it (1e-14 to 1e17).
        values.push_back(static_cast<double>(x % 100000000000000000u) *
                         std::pow(10.0, static_cast<int>(x >> 59) - 30));
        // Halfway cases of the 16th digit, near and exact, at the exponents
        // circuits give and beyond the quick path's range: seventeen digits
        // ending in 5, and integers of 16 digits and a half.
        char text[48];
        snprintf(text, sizeof text, "%llu5e%d",
                 static_cast<unsigned long long>(x % 9000000000000000u + 1000000000000000u),
                 static_cast<int>(x >> 57) - 80);
        values.push_back(strtod(text, nullptr));
        values.push_back(1e15 + static_cast<double>(x % 3000000000000000u) + 0.5);
    }
    int wrong = 0;
    for (double v : values) {
        char buf[64];
        ft_format_real(buf, sizeof buf, v);
        if (reference(v) != buf && ++wrong < 5) ADD_FAILURE() << reference(v) << " vs " << buf;
    }
    EXPECT_EQ(wrong, 0);
}

// A run titled "title" writing real columns of the given names to f.
struct TestRun {
    std::vector<dataDesc> cols;
    runDesc run{};

    TestRun(FILE *f, const char *type, std::vector<std::string> &names, int refIndex)
        : cols(names.size())
    {
        for (size_t i = 0; i < names.size(); i++) {
            cols[i].name = names[i].data();
            cols[i].type = PARM_REAL;
            cols[i].gtype = GRID_LIN;
        }
        run.name = const_cast<char *>("title");
        run.type = const_cast<char *>(type);
        run.numData = static_cast<int>(names.size());
        run.data = cols.data();
        run.fp = f;
        run.refIndex = refIndex;
    }
};

TEST(RawFile, ColumnsAndPatchedCount)
{
    ft_init();
    FILE *f = tmpfile();
    std::vector<std::string> names = {"time", "5", "v1#branch"};
    TestRun test(f, "Transient Analysis", names, 0);
    runDesc &run = test.run;
    fileInit(&run);
    fileInit_pass2(&run);
    run.pointCount = 201;
    fileEnd(&run);
    std::string text = contents(f);
    fclose(f);
    size_t at = text.find("No. Points: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, 21), "No. Points: 201     \n");
    EXPECT_NE(text.find("Command: version 3f4\nVariables:\n\t0\ttime\ttime\n\t1\tV(5)\tvoltage\n"
                        "\t2\tv1#branch\tcurrent\nValues:\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Title: title\nDate: "), 0u);
}

// The column lines and a point are gathered in pieces and written as each
// fills: a run of many columns comes out whole and in order across them.
TEST(RawFile, ManyColumnsCrossThePiecesWhole)
{
    ft_init();
    FILE *f = tmpfile();
    constexpr int count = 30000;
    std::vector<std::string> names;
    for (int i = 0; i < count; i++)
        names.push_back("node_with_a_long_name_" + std::to_string(i));
    TestRun test(f, "Operating Point", names, -1);
    runDesc &run = test.run;
    fileInit(&run);
    fileInit_pass2(&run);
    fileStartPoint(f, 1);
    for (int i = 0; i < count; i++)
        fileAddRealValue(f, 0.5 + i);
    fileEndPoint(f);
    std::string text = contents(f);
    fclose(f);
    std::string expected = "Variables:\n";
    for (int i = 0; i < count; i++)
        expected += "\t" + std::to_string(i) + "\t" + names[i] + "\tvoltage\n";
    expected += "Values:\n0\t";
    char number[40];
    for (int i = 0; i < count; i++) {
        ft_format_real(number, sizeof number, 0.5 + i);
        expected += std::string("\t") + number + "\n";
    }
    size_t at = text.find("Variables:\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(text.compare(at, std::string::npos, expected) == 0);
}

// The engine's columns of a point go out a line each, to a stream of LF
// line ends as to one of CR LF (the program's raw files): each line ends
// in one LF, none is lost or doubled, and a negative and a zero value keep
// their forms.
TEST(RawFile, EngineColumnsOfAPointOnLinesOfTheirOwn)
{
    ft_init();
    FILE *f = tmpfile();
    std::vector<std::string> names = {"time", "1", "2", "3"};
    TestRun test(f, "Transient Analysis", names, 0);
    runDesc &run = test.run;
    run.writeOut = true;
    for (int i = 1; i < 4; i++) {
        test.cols[i].regular = true;
        test.cols[i].outIndex = i - 1;
    }
    fileInit(&run);
    double vec[3] = {1.5, -2.25e-12, 0.0};
    IFvalue ref;
    ref.rValue = 1e-9;
    IFvalue values{};
    values.v.numValue = 3;
    values.v.vec.rVec = vec;
    OUTpData(&run, &ref, &values);
    fileEnd(&run);
    std::string text = contents(f);
    fclose(f);
    size_t at = text.find("Values:\n");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at), "Values:\n0\t\t1.000000000000000e-009\n\t1.500000000000000e+000\n"
                               "\t-2.250000000000000e-012\n\t0.000000000000000e+000\n");
}

// A plot takes points up to the most its count field can say; the next one
// is not written, the message file says so once, and the run is asked to
// stop.
TEST(RawFile, OutputStopsAtThePointBound)
{
    ft_init();
    Streams s;
    FILE *f = tmpfile();
    dataDesc col{};
    col.name = const_cast<char *>("time");
    col.type = PARM_REAL;
    col.gtype = GRID_LIN;
    runDesc run{};
    run.name = const_cast<char *>("title");
    run.type = const_cast<char *>("Transient Analysis");
    run.numData = 1;
    run.data = &col;
    run.fp = f;
    run.refIndex = 0;
    run.writeOut = true;
    fileInit(&run);
    // The current circuit, whose run the plot is, keeps the stop asked for.
    circ ct{};
    ct.ci_ckt = run.circuit;
    ft_curckt = &ct;
    const long bound = static_cast<long>(ANAL_MAX_POINTS);
    run.pointCount = bound - 2;
    EXPECT_EQ(OUTstopnow(), 0);
    for (double t : {1.0, 2.0, 3.0, 4.0}) {
        IFvalue ref;
        ref.rValue = t;
        IFvalue values{};
        OUTpData(&run, &ref, &values);
    }
    EXPECT_EQ(run.pointCount, bound);
    EXPECT_EQ(OUTstopnow(), 1);
    EXPECT_EQ(OUTstopnow(), 0);
    ft_curckt = nullptr;
    fileEnd(&run);
    std::string text = contents(f);
    fclose(f);
    EXPECT_NE(text.find("No. Points: 99999999\n"), std::string::npos);
    EXPECT_NE(text.find("99999998\t\t2.000000000000000e+000\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("3.000000000000000e+000"), std::string::npos) << text;
    EXPECT_EQ(contents(s.err), "Warning: the plot Transient Analysis reached 99999999 points, the "
                               "most a plot holds; the run stops there\n");
}

// Begins a transient run over the given engine names with the given
// .save words and returns the column names it keeps.
// With indexes, each column's index too: the engine's (-1 for the
// reference), or a device column's selector.
std::vector<std::string> columns(std::vector<const char *> saves, std::vector<const char *> names,
                                 int *status = nullptr, std::vector<int> *indexes = nullptr)
{
    ft_init();
    ft_freesaves();
    wordlist *wl = nullptr;
    for (const char *w : saves)
        wl = wl_append(wl, wl_new(w));
    com_save(wl);
    wl_free(wl);
    JOB job{};
    job.JOBtype = 4; // TRAN
    std::vector<IFuid> uids;
    for (const char *n : names)
        uids.push_back(const_cast<char *>(n));
    IFplot plot = nullptr;
    int err = OUTpBeginPlot(nullptr, &job, const_cast<char *>("Transient Analysis"),
                            const_cast<char *>("time"), PARM_REAL, static_cast<int>(uids.size()),
                            uids.data(), PARM_REAL, &plot);
    if (status) *status = err;
    std::vector<std::string> got;
    if (!err) {
        auto *run = static_cast<runDesc *>(plot);
        for (int i = 0; i < run->numData; i++) {
            const dataDesc &d = run->data[i];
            got.push_back(d.name);
            if (indexes) indexes->push_back(d.spec ? d.spec->specIndex : d.outIndex);
        }
        OUTendPlot(plot);
    }
    ft_freesaves();
    return got;
}

TEST(SaveRequests, Tokens)
{
    wordlist *wl = gettoks("v(out) i(vin) v(a,b) (x) plain I(v2)");
    std::vector<std::string> got;
    for (wordlist *w = wl; w; w = w->wl_next)
        got.push_back(w->wl_word);
    wl_free(wl);
    EXPECT_EQ(got, (std::vector<std::string>{"out", "vin#branch", "a", "b", "plain", "v2#branch"}));
}

TEST(SaveRequests, ChooseColumns)
{
    std::vector<const char *> engine = {"in", "out", "vin#branch"};
    EXPECT_EQ(columns({}, engine), (std::vector<std::string>{"time", "in", "out", "vin#branch"}));
    EXPECT_EQ(columns({"vin#branch", "out"}, engine),
              (std::vector<std::string>{"time", "vin#branch", "out"}));
    EXPECT_EQ(columns({"all", "@r1[i]"}, engine),
              (std::vector<std::string>{"time", "in", "out", "vin#branch", "@r1[i]"}));
    Streams s;
    int status = 0;
    EXPECT_TRUE(columns({"nothing"}, engine, &status).empty());
    EXPECT_EQ(status, ERR_NOT_FOUND);
    EXPECT_EQ(contents(s.err), "Error: no data saved for Transient analysis; analysis not run\n");
}

// Each request takes the first engine name of its compared part (the name,
// or for one with "(" its text from the "(" to the next ")"; none for a "("
// without ")"), in the requests' order, a repeated request its column again;
// a device column's dependency takes the last column of its part, else the
// first engine name, which then becomes a column.
TEST(SaveRequests, MatchEachNameAsAWalkOverAllNames)
{
    struct {
        std::vector<const char *> saves, names;
        std::vector<std::string> want;
        std::vector<int> indexes;
    } cases[] = {
        {{"c", "a", "c", "zz", "b"},
         {"a", "b", "c"},
         {"time", "c", "a", "c", "b"},
         {-1, 2, 0, 2, 1}},
        {{"w(x)", "(x", "v(y"}, {"p", "v(x)", "u(x)", "v(y"}, {"time", "v(x)"}, {-1, 1}},
        {{"all", "@d[p,u(x)]"},
         {"v(x)", "u(x)"},
         {"time", "v(x)", "u(x)", "@d[p,u(x)]"},
         {-1, 0, 1, 1}},
        {{"b", "@d[p,a]", "@e[p,a]"},
         {"a", "b"},
         {"time", "b", "a", "@d[p,a]", "@e[p,a]"},
         {-1, 1, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        std::vector<int> indexes;
        EXPECT_EQ(columns(c.saves, c.names, nullptr, &indexes), c.want) << c.saves[0];
        EXPECT_EQ(indexes, c.indexes) << c.saves[0];
    }
    // Thousands of requests, each name twice from the last to the first.
    std::vector<std::string> text;
    for (int j = 0; j < 3000; j++)
        text.push_back("n" + std::to_string(j));
    std::vector<const char *> names, saves;
    std::vector<std::string> want = {"time"};
    for (const std::string &t : text)
        names.push_back(t.c_str());
    for (int j = 2999; j >= 0; j--) {
        saves.insert(saves.end(), 2, names[j]);
        want.insert(want.end(), 2, text[j]);
    }
    EXPECT_EQ(columns(saves, names), want);
}

TEST(SaveRequests, DependencyNotFound)
{
    Streams s;
    EXPECT_EQ(columns({"out", "@q1[ic,zz]"}, {"out"}), (std::vector<std::string>{"time", "out"}));
    EXPECT_EQ(contents(s.err), "Warning: can't find 'zz': value '@q1[ic,zz]' ignored\n");
}

TEST(Attributes, ScaleCodes)
{
    runDesc run{};
    dataDesc col{};
    col.name = const_cast<char *>("frequency");
    run.data = &col;
    run.numData = 1;
    run.refIndex = 0;
    EXPECT_EQ(OUTattributes(&run, nullptr, SCALE_LOG, nullptr), 0);
    EXPECT_EQ(col.gtype, GRID_XLOG);
    EXPECT_EQ(OUTattributes(&run, const_cast<char *>("frequency"), SCALE_LINEAR, nullptr), 0);
    EXPECT_EQ(col.gtype, GRID_LIN);
    EXPECT_EQ(OUTattributes(&run, nullptr, 3, nullptr), ERR_UNSUPPORTED);
}

TEST(VectorTypes, Lookups)
{
    EXPECT_EQ(ft_typnum("none"), 0);
    EXPECT_EQ(ft_typnum("Voltage"), 3);
    EXPECT_EQ(ft_typnum("bogus"), 0);
    EXPECT_STREQ(ft_typenames(4), "current");
    EXPECT_STREQ(ft_typenames(13), "s-param");
    EXPECT_EQ(ft_typenames(14), nullptr);
    EXPECT_EQ(ft_typenames(-1), nullptr);
    EXPECT_EQ(ft_typenames(128), nullptr);
    EXPECT_STREQ(ft_typabbrev(2), "Hz");
    EXPECT_EQ(ft_typabbrev(9), nullptr);
    EXPECT_EQ(notypes, 14);
}

TEST(FileNames, NewExtension)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"c:\\work\\amp.cir", "c:\\work\\amp.SIM"},
        {"dir.v/noext", "dir.v/noext.SIM"},
        {"a.b.net", "a.b.SIM"},
        {"amp1.net", "amp1.SIM"},
    };
    for (auto c : cases) {
        char buf[256];
        GetFileWithNewExt(c.in, buf, sizeof buf, ".SIM");
        EXPECT_STREQ(buf, c.out);
    }
}

} // namespace
