// Tests of the raw file reader: real simulator output with several plots,
// files of our own with dimensions, parameters, strange lines and bad values,
// the binary form, long runs, bytes after the plots that begin no plot,
// headers cut short, a termination signal while reading, and a reader that
// runs out of memory.
#include "analogfix.h"

#include "plot/rawread.h"
#include "cpdefs.h"
#include "model/faults.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

class RawReadTest : public AnalogTest {
protected:
    void TearDown() override
    {
        FreePlots(read);
        RawRead = {};
        AnalogTest::TearDown();
    }

    // Reads text as a raw file; the reader's messages go to messages.
    plot *Read(const std::string &text)
    {
        WriteText(dir + "/test.raw", text);
        return ReadFile(dir + "/test.raw");
    }

    plot *ReadFile(const std::string &path)
    {
        FreePlots(read);
        FILE *saved = cp_err;
        cp_err = std::fopen((dir + "/messages.txt").c_str(), "w");
        read = raw_read(path.c_str());
        std::fclose(cp_err);
        cp_err = saved;
        messages = ReadText(dir + "/messages.txt");
        return read;
    }

    plot *read = nullptr;
    std::string messages;
};

dvec *Vec(plot *p, const char *name)
{
    for (dvec *v = p->pl_dvecs; v; v = v->v_next)
        if (std::strcmp(v->v_name, name) == 0) return v;
    return nullptr;
}

int CountPlots(plot *p)
{
    int n = 0;
    for (; p; p = p->pl_next)
        n++;
    return n;
}

// A real plot of two columns, time and out, with n points.
std::string TwoColumnPlot(const char *head, int n, const char *columns = nullptr)
{
    std::ostringstream s;
    s << head << "Plotname: Transient Analysis\nFlags: real\nNo. Variables: 2\nNo. Points: " << n
      << "\nVariables:\n"
      << (columns ? columns : "\t0\ttime\ttime\n\t1\tout\tvoltage\n") << "Values:\n";
    for (int i = 0; i < n; i++)
        s << i << "\t\t" << i * 0.5 << "\n\t" << i * 2.0 << "\n";
    return s.str();
}

/* ---------------------------------------------------------------------------
 * Real simulator output
 * ------------------------------------------------------------------------- */

TEST_F(RawReadTest, SimulatorOutputWithThreePlots)
{
    // An RC low-pass of 1 ms: operating point, AC sweep and a step.
    WriteText(dir + "/rc.net", "rc low-pass\r\n"
                               "vin in 0 dc 1 ac 1 pulse(0 1 0 1n 1n 1 2)\r\n"
                               "r1 in out 1k\r\nc1 out 0 1u\r\n"
                               ".op\r\n.ac dec 10 10 100k\r\n.tran 10u 2m\r\n.end\r\n");
    std::string cmd =
        "cd " + dir + " && ASAN_OPTIONS=detect_leaks=0 " + BuiltSimulator() + " rc.net rc.raw";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_NE(ReadText(dir + "/rc.raw").find("\r\n"), std::string::npos);
    plot *p = ReadFile(dir + "/rc.raw");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(RawRead.RawStatus, rawComplete);
    ASSERT_EQ(CountPlots(p), 3);
    // The last plot of the file comes first: transient, operating point, AC.
    plot *tran = p, *op = p->pl_next, *ac = p->pl_next->pl_next;
    EXPECT_STREQ(tran->pl_name, "Transient Analysis");
    EXPECT_STREQ(op->pl_name, "Operating Point");
    EXPECT_STREQ(ac->pl_name, "AC Analysis");
    EXPECT_STREQ(tran->pl_title, "rc low-pass");
    for (plot *q : {tran, op, ac})
        EXPECT_EQ(q->pl_scale, q->pl_dvecs);

    dvec *vout = Vec(op, "out");
    ASSERT_NE(vout, nullptr);
    ASSERT_EQ(vout->v_length, 1);
    EXPECT_NEAR(vout->v_realdata[0], 1.0, 1e-9);
    EXPECT_EQ(Vec(op, "vin#branch")->v_type, 4);

    // AC: every vector complex, the frequency too; |H| = 1/sqrt(1+(wRC)^2).
    dvec *f = ac->pl_scale, *aout = Vec(ac, "out");
    ASSERT_NE(aout, nullptr);
    EXPECT_STREQ(f->v_name, "frequency");
    EXPECT_EQ(f->v_type, 2);
    EXPECT_EQ(f->v_gridtype, 3);
    EXPECT_EQ(f->v_length, 41);
    EXPECT_TRUE(f->v_flags & VF_COMPLEX);
    EXPECT_EQ(f->v_realdata, nullptr);
    for (int i = 0; i < aout->v_length; i += 10) {
        double w = 2 * M_PI * f->v_compdata[i].cx_real * 1e-3;
        double mag = std::hypot(aout->v_compdata[i].cx_real, aout->v_compdata[i].cx_imag);
        EXPECT_NEAR(mag, 1 / std::sqrt(1 + w * w), 1e-6) << f->v_compdata[i].cx_real;
        EXPECT_EQ(f->v_compdata[i].cx_imag, 0);
    }

    // Transient: the step has reached 1 - 1/e after one time constant.
    dvec *t = tran->pl_scale, *tout = Vec(tran, "out");
    ASSERT_NE(tout, nullptr);
    EXPECT_EQ(t->v_type, 1);
    EXPECT_EQ(tout->v_length, t->v_length);
    EXPECT_GT(t->v_length, 200);
    for (int i = 1; i < t->v_length; i++)
        if (t->v_realdata[i] >= 1e-3) {
            double t0 = t->v_realdata[i - 1], t1 = t->v_realdata[i];
            double v = tout->v_realdata[i - 1] +
                       (tout->v_realdata[i] - tout->v_realdata[i - 1]) * (1e-3 - t0) / (t1 - t0);
            EXPECT_NEAR(v, 1 - std::exp(-1.0), 1e-3);
            break;
        }
}

/* ---------------------------------------------------------------------------
 * Header lines
 * ------------------------------------------------------------------------- */

TEST_F(RawReadTest, HeaderLinesInAnyCase)
{
    plot *p = Read("Title: first\nDate: Mon Jan  1\nplotname: One\nFLAGS: real\n"
                   "no. variables: 1\nNO. POINTS: 2\nCommand: version 3f4\nValues\n"
                   "variables: 0 x voltage\nvalues:\n0 1.5\n1 2.5\n"
                   "Plotname: Two\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
                   "Variables:\n 0 y voltage\nValues:\n0 7\n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(messages, "");
    ASSERT_EQ(CountPlots(p), 2);
    plot *one = p->pl_next, *two = p;
    EXPECT_STREQ(one->pl_title, "first");
    EXPECT_STREQ(two->pl_title, "first");
    EXPECT_STREQ(two->pl_date, "Mon Jan  1");
    dvec *x = one->pl_dvecs;
    ASSERT_EQ(x->v_length, 2);
    EXPECT_EQ(x->v_realdata[1], 2.5);
    EXPECT_EQ(x->v_flags, VF_REAL | VF_PERMANENT);
    EXPECT_EQ(two->pl_dvecs->v_realdata[0], 7);
}

TEST_F(RawReadTest, DefaultTitleAndDate)
{
    plot *p = Read(TwoColumnPlot("", 2));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->pl_title, "default title");
    EXPECT_STREQ(p->pl_date, "Today");
}

TEST_F(RawReadTest, RefusedFiles)
{
    const struct {
        const char *text, *message;
    } cases[] = {
        {"Title: x\nVariables:\n", "Error: no plot name given\n"},
        {"Values:\n", "Error: no plot name given\n"},
        {"Plotname: A\nNo.  Points: 3\n",
         "Error: strange line in rawfile;\n\t\"Points: 3\"\nload aborted.\n"},
        {"Plotname: A\nsomething else here\n",
         "Error: strange line in rawfile;\n\t\"else here\"\nload aborted.\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Read(c.text), nullptr) << c.text;
        EXPECT_EQ(messages, c.message) << c.text;
        EXPECT_EQ(RawRead.RawStatus, rawDamaged);
    }
    EXPECT_EQ(ReadFile(dir + "/none.raw"), nullptr);
    EXPECT_EQ(messages, "");
}

TEST_F(RawReadTest, FlagsAndOptions)
{
    plot *p = Read("Option: misplaced\nPlotname: A\nFlags: real, odd\n"
                   "Option: temp=27 noisy\nOption: method = gear\n"
                   "No. Variables: 1\nNo. Points: 1\nVariables:\n0 a voltage\nValues:\n0 1\n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(messages, "Error: misplaced Option: line\nWarning: unknown flag odd\n");
    std::vector<std::string> names;
    for (variable *v = p->pl_env; v; v = v->va_next)
        names.push_back(v->va_name);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.back(), "method");
    for (variable *v = p->pl_env; v; v = v->va_next)
        if (std::strcmp(v->va_name, "temp") == 0) {
            EXPECT_EQ(v->va_type, VT_REAL);
            EXPECT_EQ(v->va_real, 27);
        }
}

/* ---------------------------------------------------------------------------
 * Columns
 * ------------------------------------------------------------------------- */

TEST_F(RawReadTest, ColumnNamesAndParameters)
{
    plot *p = Read("Plotname: A\nFlags: real\nNo. Variables: 5\nNo. Points: 1\nVariables:\n"
                   "0 sweep voltage grid=3 plot=2 color=red min=-1 max=2.5e1\n"
                   "1 3 voltage scale=SWEEP\n"
                   "2 4 notype\n"
                   "3 5 output-noise min=x odd=1\n"
                   "4 q current scale=missing\n"
                   "Values:\n0 1 2 3 4 5\n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(messages, "Error: bad arg min=x\nWarning: bad var param odd=1\n"
                        "Error: no such vector missing\n");
    dvec *sweep = Vec(p, "sweep");
    EXPECT_EQ(sweep->v_gridtype, 3);
    EXPECT_EQ(sweep->v_plottype, 2);
    EXPECT_STREQ(sweep->v_defcolor, "red");
    EXPECT_EQ(sweep->v_flags, VF_REAL | VF_PERMANENT | VF_MINGIVEN | VF_MAXGIVEN);
    EXPECT_EQ(sweep->v_minsignal, -1);
    EXPECT_EQ(sweep->v_maxsignal, 25);
    ASSERT_NE(Vec(p, "V(3)"), nullptr);
    EXPECT_EQ(Vec(p, "V(3)")->v_scale, sweep);
    // Types without an abbreviation put their name in front.
    EXPECT_NE(Vec(p, "notype(4)"), nullptr);
    EXPECT_NE(Vec(p, "output-noise(5)"), nullptr);
    EXPECT_EQ(Vec(p, "q")->v_scale, nullptr);
    EXPECT_EQ(Vec(p, "q")->v_realdata[0], 5);
}

TEST_F(RawReadTest, BadColumnLineIsSkippedWithItsValues)
{
    plot *p = Read("Plotname: A\nFlags: real\nNo. Variables: 3\nNo. Points: 2\nVariables:\n"
                   "0 time time\n1 broken\n2 out voltage\nValues:\n0 1 99 10\n1 2 98 20\n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(messages, "Error: bad var line 1 broken\n");
    ASSERT_EQ(CountPlots(p), 1);
    std::vector<std::string> names;
    for (dvec *v = p->pl_dvecs; v; v = v->v_next)
        names.push_back(v->v_name);
    EXPECT_EQ(names, (std::vector<std::string>{"time", "out"}));
    dvec *out = Vec(p, "out");
    EXPECT_EQ(out->v_realdata[0], 10);
    EXPECT_EQ(out->v_realdata[1], 20);
}

TEST_F(RawReadTest, Dimensions)
{
    const char *columns = "\t0\ttime\ttime\n\t1\tout\tvoltage dims=2,3\n";
    plot *p = Read(TwoColumnPlot("", 10, columns));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(messages, "");
    dvec *out = Vec(p, "out");
    EXPECT_EQ(out->v_length, 6);
    EXPECT_EQ(out->v_numdims, 2);
    EXPECT_EQ(out->v_realdata[5], 10);
    EXPECT_EQ(p->pl_scale->v_length, 10);
    EXPECT_EQ(p->pl_scale->v_numdims, 1);
    EXPECT_EQ(p->pl_scale->v_dims[0], 10);

    p = Read(TwoColumnPlot("", 10, "\t0\ttime\ttime\n\t1\tout\tvoltage dims=[4][4]\n"));
    ASSERT_NE(p, nullptr);
    out = Vec(p, "out");
    EXPECT_EQ(out->v_length, 10);
    EXPECT_EQ(out->v_numdims, 1); // the plot's
}

TEST_F(RawReadTest, DimensionLines)
{
    const struct {
        const char *lines, *message;
        int ndims;
    } cases[] = {
        {"No. Points: 6\nDimensions: 2,3\n", "", 2},
        {"No. Points: 6\nDimensions: [2][3]\n", "", 2},
        {"No. Points: 6\nDimensions: 2x3\n", "Warning: syntax error in dimensions, ignored.\n", 1},
        {"No. Points: 6\nDimensions: 2,4\n",
         "Warning: dimensions inconsistent with no. of points, ignored.\n", 1},
        {"Dimensions: 2,3\nNo. Points: 6\n", "Error: misplaced Dimensions: line\n", 1},
        {"No. Points: 6\nDimensions: 1,1,1,1,1,1,1,1,6\n", "", 1},
    };
    for (const auto &c : cases) {
        std::string text = std::string("Plotname: A\nFlags: real\nNo. Variables: 1\n") + c.lines +
                           "Variables:\n0 a voltage\nValues:\n0 1\n1 2\n2 3\n3 4\n4 5\n5 6\n";
        plot *p = Read(text);
        ASSERT_NE(p, nullptr) << c.lines;
        EXPECT_EQ(messages, c.message) << c.lines;
        EXPECT_EQ(p->pl_dvecs->v_numdims, c.ndims) << c.lines;
        EXPECT_EQ(p->pl_dvecs->v_length, 6) << c.lines;
    }
}

TEST_F(RawReadTest, DimensionListSyntax)
{
    const struct {
        const char *text;
        int result, count;
    } cases[] = {
        {"2,3", 0, 2},
        {" [2] [3] ", 0, 2},
        {"7", 0, 1},
        {"[7]", 0, 1},
        {"2x3", 1, 0},
        {"[2,3]", 1, 0},
        {"[2][3", 1, 0},
        {"2]", 1, 0},
        {"2,3]", 1, 0},
        {"[2]x", 0, 1},
        {"1,2,3,4,5,6,7,8", 0, 8},
        {"1,2,3,4,5,6,7,8,9", 2, 0},
    };
    for (const auto &c : cases) {
        int32_t dims[MAXDIMS];
        int count = -1;
        EXPECT_EQ(atodims(c.text, dims, &count), c.result) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    int count = 5;
    int32_t dims[MAXDIMS];
    EXPECT_EQ(atodims(nullptr, dims, &count), 0);
    EXPECT_EQ(count, 0);
}

/* ---------------------------------------------------------------------------
 * Values
 * ------------------------------------------------------------------------- */

TEST_F(RawReadTest, BadValuesKeepTheCompletePoints)
{
    const struct {
        const char *what;
        std::string text;
        int points;
    } cases[] = {
        {"cut in a point", TwoColumnPlot("", 5).substr(0, TwoColumnPlot("", 5).rfind('\t')), 4},
        {"cut between points", TwoColumnPlot("", 5).substr(0, TwoColumnPlot("", 5).rfind("4\t")),
         4},
        {"a word for a value",
         "Plotname: A\nFlags: real\nNo. Variables: 2\nNo. Points: 4\n"
         "Variables:\n0 t time\n1 v voltage\nValues:\n0 0 1\n1 1 2\n2 2 x\n"
         "3 3 4\n",
         2},
        {"no values",
         "Plotname: A\nFlags: real\nNo. Variables: 2\nNo. Points: 4\n"
         "Variables:\n0 t time\n1 v voltage\nValues:\n",
         0},
    };
    for (const auto &c : cases) {
        plot *p = Read(c.text);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(messages, "Error: bad rawfile\n") << c.what;
        EXPECT_EQ(RawRead.RawStatus, rawDamaged) << c.what;
        for (dvec *v = p->pl_dvecs; v; v = v->v_next) {
            EXPECT_EQ(v->v_length, c.points) << c.what;
            EXPECT_EQ(v->v_dims[0], c.points) << c.what;
        }
    }
    plot *p = Read(TwoColumnPlot("", 5).substr(0, TwoColumnPlot("", 5).rfind('\t')));
    EXPECT_EQ(Vec(p, "out")->v_realdata[3], 6);
}

TEST_F(RawReadTest, PlotWithoutValuesHasEmptyVectors)
{
    // The simulator leaves a plot so when its run ends before the first
    // point: the count 0, nothing after the Variables: line. A column line
    // there, as a file of our own may have, is read.
    for (const char *columns : {"", "0 t time\n"}) {
        plot *p = Read(std::string("Plotname: A\nFlags: real\nNo. Variables: 1\n"
                                   "No. Points: 0       \nCommand: version 3f4\nVariables:\n") +
                       columns);
        ASSERT_NE(p, nullptr) << columns;
        EXPECT_EQ(messages, "") << columns;
        EXPECT_EQ(RawRead.RawStatus, rawComplete) << columns;
        if (!*columns) continue;
        EXPECT_EQ(p->pl_dvecs->v_length, 0);
        EXPECT_EQ(p->pl_dvecs->v_realdata, nullptr);
    }
}

TEST_F(RawReadTest, ShortVectorsInPaddedAndUnpaddedFiles)
{
    // Padded: every point carries a value of the short vector, read and
    // dropped; unpadded: its values stop with its length.
    const char *padded = "Plotname: A\nFlags: real\nNo. Variables: 2\nNo. Points: 3\n"
                         "Variables:\n0 t time\n1 v voltage dims=2\nValues:\n"
                         "0 0 10\n1 1 11\n2 2 12\n";
    const char *unpadded = "Plotname: A\nFlags: real unpadded\nNo. Variables: 2\nNo. Points: 3\n"
                           "Variables:\n0 t time\n1 v voltage dims=2\nValues:\n"
                           "0 0 10\n1 1 11\n2 2\n";
    for (const char *text : {padded, unpadded}) {
        plot *p = Read(text);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(messages, "");
        EXPECT_EQ(Vec(p, "t")->v_length, 3);
        EXPECT_EQ(Vec(p, "t")->v_realdata[2], 2);
        EXPECT_EQ(Vec(p, "v")->v_length, 2);
        EXPECT_EQ(Vec(p, "v")->v_realdata[1], 11);
    }
}

TEST_F(RawReadTest, BinaryValues)
{
    std::string text = "Plotname: AC Analysis\nFlags: complex\nNo. Variables: 2\nNo. Points: 2\n"
                       "Variables:\n0 frequency frequency\n1 out voltage\nBinary:\n";
    const double values[] = {10, 0, 0.5, -0.5, 100, 0, 0.25, -0.75};
    text.append(reinterpret_cast<const char *>(values), sizeof values);
    plot *p = Read(text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(messages, "");
    dvec *out = Vec(p, "out");
    ASSERT_EQ(out->v_length, 2);
    EXPECT_EQ(out->v_compdata[1].cx_real, 0.25);
    EXPECT_EQ(out->v_compdata[1].cx_imag, -0.75);
    // Cut short.
    p = Read(text.substr(0, text.size() - 4));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(messages, "Error: bad rawfile\n");
    EXPECT_EQ(Vec(p, "out")->v_length, 1);
}

TEST_F(RawReadTest, BinaryPlotWithoutColumnsEndsAtOnce)
{
    // No column to read: a huge point count is not run through point by point.
    plot *p = Read("Plotname: B\nFlags: complex\nNo. Variables: 4\nNo. Points: 2000000000\n"
                   "Binary:\n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pl_dvecs, nullptr);
}

TEST_F(RawReadTest, LongRuns)
{
    // 100,000 points of a transient and 50,000 complex points of a sweep.
    std::string text = "Title: long\nPlotname: Transient Analysis\nFlags: real\n"
                       "No. Variables: 2\nNo. Points: 100000  \nVariables:\n"
                       "\t0\ttime\ttime\n\t1\tout\tvoltage\nValues:\n";
    char buf[96];
    for (int i = 0; i < 100000; i++) {
        std::snprintf(buf, sizeof buf, "%d\t\t%.15e\r\n\t%.15e\r\n", i, i * 1e-6, i * 0.25);
        text += buf;
    }
    text += "Plotname: AC Analysis\nFlags: complex\nNo. Variables: 2\nNo. Points: 50000\n"
            "Variables:\n\t0\tfrequency\tfrequency\tgrid=3\n\t1\tout\tvoltage\nValues:\n";
    for (int i = 0; i < 50000; i++) {
        std::snprintf(buf, sizeof buf, "%d\t\t%.15e,0.0\n\t%.15e,%.15e\n", i, 1.0 + i, i * 0.5,
                      -i * 0.5);
        text += buf;
    }
    plot *p = Read(text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(messages, "");
    ASSERT_EQ(CountPlots(p), 2);
    dvec *ac = Vec(p, "out"), *tran = Vec(p->pl_next, "out");
    ASSERT_EQ(tran->v_length, 100000);
    EXPECT_EQ(tran->v_realdata[99999], 99999 * 0.25);
    EXPECT_EQ(tran->v_realdata[40000], 10000);
    ASSERT_EQ(ac->v_length, 50000);
    EXPECT_EQ(ac->v_compdata[49999].cx_imag, -49999 * 0.5);
    EXPECT_EQ(p->pl_scale->v_compdata[49999].cx_real, 50000);
}

/* ---------------------------------------------------------------------------
 * What follows the plots, headers cut short, termination signals
 * ------------------------------------------------------------------------- */

// Counts the bytes the reader takes one at a time at or after an offset of
// the file, and raises SIGTERM as it takes the one at another.
long countFrom = 0, raiseAt = -1;
long counted = 0;
int countingGetc(FILE *stream)
{
    long at = std::ftell(stream);
    if (at == raiseAt) std::raise(SIGTERM);
    int c = std::getc(stream);
    counted += c != EOF && at >= countFrom;
    return c;
}

class RawTailTest : public RawReadTest {
protected:
    void SetUp() override
    {
        RawReadTest::SetUp();
        countFrom = 0;
        raiseAt = -1;
        counted = 0;
        EditorFaults.rawGetc = countingGetc;
    }
    // Reads text as a raw file grown by `zeros` NUL bytes that take no room
    // on the disk.
    plot *ReadGrown(const std::string &text, off_t zeros)
    {
        WriteText(dir + "/test.raw", text);
        EXPECT_EQ(truncate((dir + "/test.raw").c_str(), off_t(text.size()) + zeros), 0);
        return ReadFile(dir + "/test.raw");
    }
    void ExpectStopped(plot *p)
    {
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(RawRead.RawStatus, rawStopped);
        EXPECT_EQ(messages, "");
        EXPECT_LE(counted, 4096);
    }
};

std::string JunkWarning(long long bytes, long long offset)
{
    return "Warning: " + std::to_string(bytes) + " bytes from offset " + std::to_string(offset) +
           " begin no plot, ignored.\n";
}

// After the plots, bytes that begin no plot end the reading with a word:
// the plots are kept whole, and of those bytes the reader takes no more
// than show that no keyword begins there (the longest, "No. Variables:",
// has 14 characters). A little white space alone after them is no fault;
// more than the longest line the reader takes (64 KiB) begins no plot.
TEST_F(RawTailTest, BytesAfterThePlotsThatBeginNoPlotAreLeftWithAWord)
{
    std::string text = TwoColumnPlot("Title: rc\r\nDate: today\r\n", 3) + TwoColumnPlot("", 2);
    std::string binary = "Plotname: AC Analysis\nFlags: complex\nNo. Variables: 2\n"
                         "No. Points: 1\nVariables:\n0 frequency frequency\n1 out voltage\n"
                         "Binary:\n";
    const double point[] = {10, 0, 0.5, -0.5};
    binary.append(reinterpret_cast<const char *>(point), sizeof point);
    const struct {
        const char *what;
        const std::string &plots;
        std::string tail; // written after the plots
        off_t zeros;      // NUL bytes after the tail
        int blanks;       // white space that begins the tail; -1 where the
                          // run of it begins at the last value's line end
        long most;        // the bytes of the junk taken at most
    } cases[] = {
        {"64 MiB of NUL bytes", text, "", off_t(64) << 20, 0, 1},
        {"NUL bytes after a blank line", text, "\r\n", 4096, 2, 1},
        {"a binary plot, then NUL bytes", binary, "", 1 << 20, 0, 1},
        {"a line of words", text, "\nnot a plot at all\n", 0, 1, 3},
        {"a lone word", text, "garbage\n", 0, 0, 1},
        {"a keyword spelt on", text, "titles: x\n", 0, 0, 6},
        {"a keyword cut short", text, "No. Variab", 0, 0, 10},
        {"a keyword with two blanks", text, "No.  Points: 3\n", 0, 0, 5},
        {"more blank lines than a line's length", text, std::string(70000, '\n'), 0, -1, 65537},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        long long junk = (long long)c.plots.size() + c.blanks;
        countFrom = (long)junk;
        counted = 0;
        plot *p = ReadGrown(c.plots + c.tail, c.zeros);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(messages, JunkWarning((long long)c.tail.size() - c.blanks + c.zeros, junk));
        EXPECT_EQ(RawRead.RawStatus, rawJunkAfter);
        EXPECT_LE(counted, c.most);
        if (&c.plots == &text) {
            ASSERT_EQ(CountPlots(p), 2);
            EXPECT_EQ(Vec(p->pl_next, "out")->v_length, 3);
            EXPECT_EQ(Vec(p, "out")->v_realdata[1], 2.0);
        } else {
            EXPECT_EQ(Vec(p, "out")->v_compdata[0].cx_imag, -0.5);
        }
    }
    plot *p = Read(text + "\r\n\n \t\n");
    EXPECT_EQ(CountPlots(p), 2);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(RawRead.RawStatus, rawComplete);
}

// The simulator writes a plot's count when its run ends, and 0 till then:
// a plot that counts no points with points after it is a run still being
// written, or one that was killed; nothing of the file is a result, and the
// word says the run is not finished. Its points in text or binary, cut
// anywhere, alike. A plot whose run gave no point is followed by the next
// plot, whole or cut in its first keyword, and is read.
TEST_F(RawTailTest, APlotWhosePointsAreNotCountedIsAnUnfinishedRun)
{
    std::string first = TwoColumnPlot("Title: rc\n", 2);
    std::string head = "Title: rc\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 2\n"
                       "No. Points: 0       \nVariables:\n\t0\ttime\ttime\n\t1\tout\tvoltage\n";
    std::string points = "0\t\t0.0e+000\n\t1.5e+000\n1\t\t1.0e-006\n\t2.5e-0";
    const double binary[] = {0, 1.5, 1e-6};
    std::string packed(reinterpret_cast<const char *>(binary), sizeof binary);
    const std::string unfinished = "Error: plot Transient Analysis counts no points, yet points "
                                   "follow: its run is not finished; nothing read.\n";
    const struct {
        const char *what;
        std::string text;
        int plots;
        RawReadStatus status;
        std::string messages;
    } cases[] = {
        {"text points", first + head + "Values:\n" + points, 0, rawUnfinished, unfinished},
        {"one byte of a point", first + head + "Values:\n0", 0, rawUnfinished, unfinished},
        {"binary points", first + head + "Binary:\n" + packed, 0, rawUnfinished, unfinished},
        {"no point yet, the next plot", head + "Values:\n" + first, 2, rawComplete, ""},
        {"no point yet, a keyword cut", head + "Values:\nTitl", 1, rawJunkAfter,
         JunkWarning(4, (long long)(head.size() + 8))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        plot *p = Read(c.text);
        EXPECT_EQ(CountPlots(p), c.plots);
        EXPECT_EQ(RawRead.RawStatus, c.status);
        EXPECT_EQ(messages, c.messages);
    }

    // The simulator holds its raw file locked while it writes it: a file
    // so held is not read, however whole it looks, and is read once the
    // lock is gone.
    WriteText(dir + "/test.raw", first);
    int fd = open((dir + "/test.raw").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(ReadFile(dir + "/test.raw"), nullptr);
    EXPECT_EQ(RawRead.RawStatus, rawUnfinished);
    EXPECT_EQ(messages, "Error: a run is writing the file; nothing read.\n");
    // Where no lock can be taken (ENOLCK) the file is read: its own counts
    // still tell a run not finished.
    EditorFaults.flock = FlockWithoutLocks;
    EXPECT_EQ(CountPlots(ReadFile(dir + "/test.raw")), 1);
    EXPECT_EQ(RawRead.RawStatus, rawComplete);
    WriteText(dir + "/live.raw", first + head + "Values:\n" + points);
    EXPECT_EQ(ReadFile(dir + "/live.raw"), nullptr);
    EXPECT_EQ(RawRead.RawStatus, rawUnfinished);
    EditorFaults = {};
    close(fd);
    EXPECT_EQ(CountPlots(ReadFile(dir + "/test.raw")), 1);
    EXPECT_EQ(RawRead.RawStatus, rawComplete);
}

// A count of points that is no count (a sign, a letter, nothing) is no run
// still writing its file: the file is damaged, and the word says so. A text
// plot's points are read as far as they go, up to the next plot, which is
// read too, or the end of the file; binary points, which nothing tells
// from what follows them, are not read, and those bytes begin no plot.
TEST_F(RawTailTest, APointCountThatIsNoCountIsADamagedFile)
{
    std::string head = "Title: rc\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 2\n"
                       "No. Points: -5      \nVariables:\n\t0\ttime\ttime\n\t1\tout\tvoltage\n";
    std::string points = "0\t\t0.0e+000\n\t1.5e+000\n1\t\t1.0e-006\n\t2.5e+000\n";
    const double binary[] = {0, 1.5, 1e-6, 2.5};
    std::string packed(reinterpret_cast<const char *>(binary), sizeof binary);
    const std::string damaged = "Error: the point count of plot Transient Analysis reads \"-5\", "
                                "which is no count: the file is damaged.\n";
    std::string next = TwoColumnPlot("", 3);
    const struct {
        const char *what;
        std::string text;
        int plots;
        int32_t points; // of the damaged plot
        std::string messages;
    } cases[] = {
        {"text points to the end", head + "Values:\n" + points, 1, 2, damaged},
        {"text points, the last cut", head + "Values:\n" + points + "2\t\t2.0e-0", 1, 2,
         damaged + "Error: bad rawfile\n"},
        {"text points, then a plot", head + "Values:\n" + points + next, 2, 2, damaged},
        {"a letter", std::string(head).replace(head.find("-5"), 2, "x5") + "Values:\n" + points, 1,
         2,
         "Error: the point count of plot Transient Analysis reads \"x5\", which is no count: "
         "the file is damaged.\n"},
        {"binary points", head + "Binary:\n" + packed, 1, 0,
         damaged + JunkWarning((long long)packed.size(), (long long)(head.size() + 8))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        plot *p = Read(c.text);
        ASSERT_EQ(CountPlots(p), c.plots);
        plot *first = p;
        while (first->pl_next)
            first = first->pl_next;
        EXPECT_EQ(Vec(first, "time")->v_length, c.points);
        EXPECT_EQ(Vec(first, "out")->v_length, c.points);
        if (c.points == 2) {
            EXPECT_EQ(Vec(first, "time")->v_realdata[1], 1e-6);
            EXPECT_EQ(Vec(first, "out")->v_realdata[1], 2.5);
        }
        if (c.plots == 2) {
            EXPECT_EQ(Vec(p, "out")->v_length, 3);
        }
        EXPECT_EQ(RawRead.RawStatus, rawDamaged);
        EXPECT_EQ(messages, c.messages);
    }
}

// A file that ends anywhere inside a plot's header, from its name on, gets
// the word of a cut file, and the plot is left out: alone, or after a plot
// read whole, which is kept. Bytes that are no text there (a NUL byte, a
// line without end longer than any of the simulator's) cut it alike, and
// are taken no further.
TEST_F(RawTailTest, AFileCutInsideAPlotHeaderLeavesThatPlotOut)
{
    std::string first = TwoColumnPlot("Title: rc\r\nDate: today\r\n", 2);
    std::string second = TwoColumnPlot("Title: rc\r\nDate: today\r\n", 3);
    const std::string cutShort = " is cut short; plot left out.\n";
    size_t from = second.find("Plotname:") + std::strlen("Plotname:");
    size_t to = second.find("Values:") + std::strlen("Values");
    for (size_t cut = from; cut <= to; cut++) {
        for (const std::string &before : {std::string(), first}) {
            SCOPED_TRACE(std::to_string(cut) + (before.empty() ? " alone" : " after a plot"));
            plot *p = Read(before + second.substr(0, cut));
            EXPECT_EQ(RawRead.RawStatus, rawHeaderCut);
            ASSERT_GE(messages.size(), cutShort.size());
            EXPECT_EQ(messages.substr(messages.size() - cutShort.size()), cutShort);
            EXPECT_NE(messages.find("Error: the header of plot "), std::string::npos);
            if (before.empty()) {
                EXPECT_EQ(p, nullptr);
            } else {
                ASSERT_EQ(CountPlots(p), 1);
                EXPECT_EQ(Vec(p, "out")->v_length, 2);
            }
        }
    }

    size_t middle = second.find("\t1\tout");
    const struct {
        const char *what;
        std::string tail;
        off_t zeros;
        long most;
    } breaks[] = {
        {"NUL bytes", "", off_t(64) << 20, 1},
        {"a line without end", std::string(1 << 20, 'x'), 0, 65537},
    };
    for (const auto &b : breaks) {
        SCOPED_TRACE(b.what);
        countFrom = long(first.size() + middle);
        counted = 0;
        plot *p = ReadGrown(first + second.substr(0, middle) + b.tail, b.zeros);
        ASSERT_EQ(CountPlots(p), 1);
        EXPECT_EQ(messages, JunkWarning((long long)b.tail.size() + b.zeros, countFrom) +
                                "Error: the header of plot Transient Analysis" + cutShort);
        EXPECT_EQ(RawRead.RawStatus, rawHeaderCut);
        EXPECT_LE(counted, b.most);
    }
}

// SIGTERM while the reader reads ends the reading at once: nothing is
// returned, nothing is said, and few bytes more are taken (at most as many
// as pass between two looks for it). Each test raises it once: it stays
// noted to the test's end.
TEST_F(RawTailTest, ATerminationSignalInTheValuesEndsTheReading)
{
    std::string text = TwoColumnPlot("Title: rc\n", 20000);
    raiseAt = countFrom = long(text.find("Values:"));
    ExpectStopped(Read(text));
}

TEST_F(RawTailTest, ATerminationSignalInBlankLinesAfterThePlotsEndsTheReading)
{
    std::string text = TwoColumnPlot("Title: rc\n", 3);
    raiseAt = countFrom = long(text.size()) + 1000;
    ExpectStopped(Read(text + std::string(1 << 20, '\n')));
}

// Fails every allocation after the first few.
int allocations;
void *failLater(void *block, size_t size)
{
    return --allocations < 0 ? nullptr : std::realloc(block, size);
}

TEST_F(RawReadTest, OutOfMemoryAbandonsTheRead)
{
    std::string text = TwoColumnPlot("", 3000);
    for (int budget : {0, 3, 8, 12}) {
        allocations = budget;
        EditorFaults.rawRealloc = failLater;
        EXPECT_EQ(Read(text), nullptr) << budget;
        EXPECT_EQ(RawRead.RawStatus, rawOutOfMemory) << budget;
        EXPECT_EQ(messages, "Error: out of memory, load abandoned.\n") << budget;
    }
    EditorFaults.rawRealloc = std::realloc;
    EXPECT_NE(Read(text), nullptr);
}

} // namespace
