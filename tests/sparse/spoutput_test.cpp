// Tests of the matrix printout on the listing and of the matrix, vector and
// statistics files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "scratch.h"
#include "simutil.h"
#include "smpdefs.h"
#include "spdefs.h"

namespace {

// The listing stream belongs to the front end; the tests provide it through
// the front end's services.
FILE *listing = nullptr;
// Reads the stream at the time of the call, so the one constant services table serves every
// capture; outside a capture it gives null.
FILE *listingOf()
{
    return listing;
}
const IFservices services = {listingOf, nullptr};

// Each stamp is {row, column, value}, with the two numbers held as doubles and cast back. The
// order of the stamps is the order in which the matrix first meets the equation numbers, which the
// external order test relies on. The caller destroys the matrix.
SpMatrix *build(std::initializer_list<std::array<double, 3>> stamps, int complex = 0)
{
    int status;
    SpMatrix *m = spCreate(0, complex, &status);
    for (const auto &s : stamps)
        *spGetElement(m, static_cast<int>(s[0]), static_cast<int>(s[1])) = s[2];
    return m;
}

// Diagonally dominant band with 3n - 2 elements, for example 7 for n = 3. The caller destroys the
// matrix.
SpMatrix *tridiagonal(int n)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    for (int i = 1; i <= n; i++) {
        *spGetElement(m, i, i) = 4.0;
        // The two guards keep the band inside 1..n; an element in column n + 1 would enlarge the
        // matrix and upset the column counts tested below.
        if (i > 1) *spGetElement(m, i, i - 1) = -1.0;
        if (i < n) *spGetElement(m, i, i + 1) = -1.0;
    }
    return m;
}

// Runs print with the listing captured; returns what was written.
template <typename F> std::string captureListing(F print)
{
    listing = std::tmpfile();
    // Set before print runs, since the printing code finds the listing through this pointer.
    SPservices = &services;
    print();
    // A stream opened for update must be repositioned between writing and reading; this also
    // flushes the output and returns to its start.
    std::rewind(listing);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, listing)) > 0)
        text.append(buf, n);
    std::fclose(listing);
    // The temporary file is gone once closed, so both pointers are cleared lest a later print
    // reach a closed stream.
    listing = nullptr;
    SPservices = nullptr;
    return text;
}

// Empty lines are kept, but a final newline adds no extra entry: "a\n\n" gives "a" and "".
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Searching backwards from position 0 can match only at the start of a line.
int countPrefix(const std::string &text, const std::string &prefix)
{
    int count = 0;
    for (const std::string &l : linesOf(text))
        if (l.rfind(prefix, 0) == 0) count++;
    return count;
}

// A file that can't be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Removes what an earlier run left under this name; the vector file is appended to, so old lines
// would otherwise stay in front.
std::string scratchPath(const char *name)
{
    std::string path = WorkFolder(name);
    std::remove(path.c_str());
    return path;
}

// ---------------------------------------------------------------------------
// Printout
// ---------------------------------------------------------------------------

TEST(SparsePrint, AdapterPrintoutOfASmallMatrix)
{
    // Four of nine places are filled, hence the density of 44.44%; the others print as "...".
    // Largest and smallest go by magnitude.
    SpMatrix *m = build({{1, 1, 2.0}, {1, 2, -1.0}, {2, 2, 3.5}, {3, 3, 1e-3}});
    std::string text = captureListing([&] { SMPprint(m); });
    std::string want = "MATRIX SUMMARY\n\n"
                       "Size of matrix = 3 x 3.\n\n"
                       "Matrix before factorization:\n"
                       "             1         2         3\n\n"
                       "   1         2        -1       ...\n"
                       "   2       ...       3.5       ...\n"
                       "   3       ...       ...     0.001\n\n"
                       "\nLargest element in matrix = 3.5.\n"
                       "Smallest element in matrix = 0.001.\n"
                       "\nLargest pivot element = 3.5.\n"
                       "Smallest pivot element = 0.001.\n"
                       "\nDensity = 44.44%.\n\n";
    EXPECT_EQ(text, want);
    spDestroy(m);
}

TEST(SparsePrint, GroupsOfColumns)
{
    struct {
        int size, data, header, groups;
    } table[] = {
        {3, 1, 1, 1},  // 7 columns would fit
        {20, 1, 1, 3}, // 7, 7 and 6
        {20, 1, 0, 3}, // 8, 8 and 4
        {80, 0, 1, 2}, // 75 and 5
    };
    for (const auto &t : table) {
        SpMatrix *m = tridiagonal(t.size);
        std::string text = captureListing([&] { spPrint(m, 0, t.data, t.header); });
        // Each layout marks its groups differently. Row labels put their number within the first
        // four characters, so five leading spaces single out the column number lines. With neither
        // data nor header, size 20 in three groups gives 3 * 21 = 63 lines, and an extra closing
        // line is lost in the integer division.
        int groups;
        if (t.data && t.header) // column numbers above each group
            groups = countPrefix(text, "     ");
        else if (t.header)
            groups = countPrefix(text, "Columns ");
        else // a line per row in each group, an empty line after it
            groups = static_cast<int>(linesOf(text).size()) / (t.size + 1);
        EXPECT_EQ(groups, t.groups) << t.size << " " << t.data << t.header;
        if (!t.data && t.header) {
            EXPECT_NE(text.find("Columns 1 to 75.\n"), std::string::npos);
            EXPECT_NE(text.find("Columns 76 to 80.\n"), std::string::npos);
            // Row 1 of the band has elements in columns 1 and 2 only, shown as x, with dots for
            // the places without one.
            EXPECT_NE(text.find("   1 xx.."), std::string::npos);
        }
        spDestroy(m);
    }
}

TEST(SparsePrint, ExternalOrderAndFactoredSummary)
{
    // Number 5 is met before 2, so printing in internal order would put row 5 first. All four
    // places are filled, so factoring can make no fill-ins.
    SpMatrix *m = build({{5, 5, 2.0}, {5, 2, 1.0}, {2, 5, 1.0}, {2, 2, 4.0}});
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    std::string text = captureListing([&] { spPrint(m, 0, 1, 1); });
    size_t row2 = text.find("\n   2 "), row5 = text.find("\n   5 ");
    ASSERT_NE(row2, std::string::npos);
    ASSERT_NE(row5, std::string::npos);
    EXPECT_LT(row2, row5);
    EXPECT_NE(text.find("Matrix after factorization:\n"), std::string::npos);
    EXPECT_NE(text.find("Largest diagonal element"), std::string::npos);
    EXPECT_NE(text.find("Number of fill-ins = 0.\n"), std::string::npos);
    spDestroy(m);
}

TEST(SparsePrint, ComplexValuesGetASecondLine)
{
    int status;
    SpMatrix *m = spCreate(0, 1, &status);
    double *p = spGetElement(m, 1, 1);
    p[0] = 1.0;
    *SMPimagOf(p) = -2.0;
    std::string text = captureListing([&] { spPrint(m, 0, 1, 0); });
    EXPECT_EQ(text, "         1\n           -2j\n\n\n");
    spDestroy(m);
}

// Density divides by the square of the size, so size 0 needs its own answer.
TEST(SparsePrint, EmptyMatrixPrintsHeaderAndSummaryOnly)
{
    int status;
    SpMatrix *m = spCreate(0, 0, &status);
    std::string text = captureListing([&] { spPrint(m, 0, 1, 1); });
    EXPECT_NE(text.find("Size of matrix = 0 x 0.\n"), std::string::npos);
    EXPECT_NE(text.find("Density = 0.00%.\n"), std::string::npos);
    spDestroy(m);
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

TEST(SparseFiles, MatrixFileOfARealMatrix)
{
    // The file lists elements column by column, unlike the stamps here, and closes with a line of
    // zeros.
    SpMatrix *m = build({{1, 1, 2.0}, {1, 2, -1.0}, {2, 1, 0.5}, {2, 2, 3.0}});
    std::string path = scratchPath("matrix.txt");
    EXPECT_EQ(spFileMatrix(m, path.c_str(), "test matrix", 0, 1, 1), 1);
    EXPECT_EQ(readFile(path), "test matrix\n2\treal\n"
                              "1\t1\t2\n2\t1\t0.5\n1\t2\t-1\n2\t2\t3\n"
                              "0\t0\t0.0\n");
    // Structure only, factored: no warning line without data.
    ASSERT_EQ(spOrderAndFactor(m, nullptr, 0.001, 0.0, 1), 0);
    EXPECT_EQ(spFileMatrix(m, path.c_str(), "s", 0, 0, 1), 1);
    EXPECT_EQ(readFile(path), "s\n2\treal\n1\t1\n2\t1\n1\t2\n2\t2\n0\t0\n");
    // With data, the values written are now factors, so the warning comes ahead of the label.
    EXPECT_EQ(spFileMatrix(m, path.c_str(), "f", 0, 1, 1), 1);
    EXPECT_EQ(
        readFile(path).rfind("Warning : The following matrix is factored in to LU form.\n", 0), 0u);
    // A path that can't be opened is reported by a return of 0, not by a panic.
    EXPECT_EQ(spFileMatrix(m, "/nonexistent-dir/x", "f", 0, 1, 1), 0);
    spDestroy(m);
}

TEST(SparseFiles, VectorFileAppends)
{
    SpMatrix *m = build({{1, 1, 1.0}, {2, 2, 1.0}});
    std::string path = scratchPath("vector.txt");
    // Entry 0 is unused: equations count from 1, and only entries 1 and 2 reach the file.
    double a[3] = {0, 1.5, -2.0}, b[3] = {0, 3.0, 4.0};
    EXPECT_EQ(spFileVector(m, path.c_str(), a, nullptr), 1);
    EXPECT_EQ(spFileVector(m, path.c_str(), b, nullptr), 1);
    EXPECT_EQ(readFile(path), "1.5\n-2\n3\n4\n");
    // The death test runs the call in a child process, so the matrix is still there to destroy
    // afterwards.
    EXPECT_DEATH(spFileVector(m, path.c_str(), nullptr, nullptr),
                 "sparse: panic in file `spoutput'");
    spDestroy(m);
}

TEST(SparseFiles, StatisticsCountFillins)
{
    SpMatrix *m = build({{1, 1, 4.0}, {2, 2, 0.0}});
    spcLinkRows(m);
    // Cell (1, 2) belongs above (2, 2), so the head of column 2 is its insertion point. The last
    // argument makes it count as a fill-in: 2 initial elements plus 1 give 3 of 4 places, or 75%.
    SpCell *fill = spcCreateElement(m, 1, 2, &m->colHead[2], 1);
    fill->real = -2.0;
    std::string path = scratchPath("stats.txt");
    EXPECT_EQ(spFileStats(m, path.c_str(), "label"), 1);
    std::string text = readFile(path);
    EXPECT_EQ(text.rfind("Matrix has not been factored.\n|||  Starting new matrix  |||\nlabel\n"
                         "Matrix is real.\n     Size = 2\n",
                         0),
              0u);
    EXPECT_NE(text.find("     Initial number of elements = 2\n"), std::string::npos);
    EXPECT_NE(text.find("     Fill-ins = 1\n"), std::string::npos);
    EXPECT_NE(text.find("     Total number of elements = 3\n"), std::string::npos);
    EXPECT_NE(text.find("     Density = 75.000000%\n"), std::string::npos);
    EXPECT_NE(text.find("     Largest Element = 4.000000e+00\n"), std::string::npos);
    // The stored zero at (2, 2) is passed over, and -2 counts by magnitude.
    EXPECT_NE(text.find("     Smallest Element = 2.000000e+00\n\n\n"), std::string::npos);
    spDestroy(m);
}

} // namespace
