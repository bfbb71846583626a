// Sparse matrix printing and file output: the matrix table for the listing
// and the matrix, vector and statistics files.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "simutil.h"
#include "smpdefs.h"
#include "spdefs.h"

// Writes a matrix as a table on the listing and writes matrix, vector and statistics to files,
// changing nothing in the matrix but its error code. The table is built in column groups that fit
// the printer width: sort orders come first, then each group prints its rows and adds its cells to
// one shared tally, which the closing summary reads. The file writers need no such setup; they
// walk the column lists or the vector directly. They return 1, or 0 when the file cannot be
// opened, and close what they opened.
#define SP_MODULE "spoutput"

// Characters per listing line. spPrint derives both the columns per group and the size of its cell
// buffer from it, so the two must stay in step.
int Printer_Width = 80;

// Returns the link rather than the cell because spcMag and spcImagValue take a link. An empty link
// means that the position holds no cell.
static SpLink cellAt(const SpMatrix *m, int row, int col)
{
    for (SpLink link = m->colHead[col]; SpCell *c = link; link = c->down) {
        if (c->row == row) return link;
        // Columns are kept in increasing row order, so a larger row proves that the wanted one is
        // absent.
        if (c->row > row) break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Matrix table on the listing
// ---------------------------------------------------------------------------

namespace {

// Running tally over the groups of one table. Each column falls in exactly one group, so every
// cell is counted once.
struct PrintStats {
    double largest = 0.0;
    double smallest = DBL_MAX;
    long count = 0;

    void add(const SpMatrix *m, SpLink cell)
    {
        double mag = spcMag(m, cell);
        count++;
        largest = std::max(largest, mag);
        // Zeros count as cells but not towards the smallest, which stays DBL_MAX if no nonzero
        // cell turns up.
        if (mag != 0.0) smallest = std::min(smallest, mag);
    }
};

// Fills order[1..n] with the internal indices sorted by external number.
void makePrintOrder(const SpMatrix *m, const int *intToExt, int *order)
{
    // A counting sort: order needs allocExtSize + 1 entries, zero on entry, since 0 marks an
    // external number not in use. With external numbers 5, 2, 9 for internal 1, 2, 3, it sets
    // order[5] = 1, order[2] = 2 and order[9] = 3.
    for (int i = 1; i <= m->size; i++)
        order[intToExt[i]] = i;
    // Closing the gaps in place works because packed never passes e, so no entry is overwritten
    // before it is read. The example above becomes 2, 1, 3 in order[1..3].
    int packed = 0;
    for (int e = 1; e <= m->allocExtSize; e++)
        if (order[e]) order[++packed] = order[e];
}

// Prints columns first to last for all rows. The two orders are used only when printReordered is
// 0; otherwise positions are internal indices.
void printGroup(const SpMatrix *m, FILE *out, int first, int last, const int *rowOrder,
                const int *colOrder, int printReordered, int data, int header, SpLink *imagCells,
                PrintStats *stats)
{
    int n = m->size;
    auto column = [&](int j) { return printReordered ? j : colOrder[j]; };
    if (header) {
        if (data) {
            std::fputs("    ", out);
            for (int j = first; j <= last; j++)
                std::fprintf(out, " %9d", m->intToExtCol[column(j)]);
            std::fputs("\n\n", out);
        } else if (printReordered) {
            std::fprintf(out, "Columns %1d to %1d.\n", first, last);
        } else {
            std::fprintf(out, "Columns %1d to %1d.\n", m->intToExtCol[colOrder[first]],
                         m->intToExtCol[colOrder[last]]);
        }
    }
    for (int i = 1; i <= n; i++) {
        int row = printReordered ? i : rowOrder[i];
        if (header) {
            // With values, rows are labelled by external number even in internal order, to match
            // the column headings. Only the reordered pattern of x and dots shows internal
            // positions.
            std::fprintf(out, "%4d", printReordered && !data ? i : m->intToExtRow[row]);
            if (!data) std::fputc(' ', out);
        }
        for (int j = first; j <= last; j++) {
            SpLink cell = cellAt(m, row, column(j));
            if (data) {
                // Kept so that the imaginary line below needs no second search down the columns.
                imagCells[j - first] = cell;
                if (cell)
                    std::fprintf(out, " %9.3g", cell->real);
                else
                    std::fputs("       ...", out);
            } else {
                std::fputc(cell ? 'x' : '.', out);
            }
            if (cell) stats->add(m, cell);
        }
        std::fputc('\n', out);
        if (m->isComplex && data) {
            std::fputs("    ", out);
            for (int j = first; j <= last; j++) {
                SpLink cell = imagCells[j - first];
                // Each field here is 10 characters wide, like those of the real parts.
                if (cell)
                    std::fprintf(out, " %8.2gj", spcImagValue(m, cell));
                else
                    std::fputs("          ", out);
            }
            std::fputc('\n', out);
        }
    }
    std::fputc('\n', out);
}

void printSummary(const SpMatrix *m, FILE *out, const PrintStats &stats)
{
    std::fprintf(out, "\nLargest element in matrix = %-1.4g.\n", stats.largest);
    std::fprintf(out, "Smallest element in matrix = %-1.4g.\n", stats.smallest);
    double largestDiag = 0.0, smallestDiag = DBL_MAX;
    for (int i = 1; i <= m->size; i++) {
        if (!m->diagCells[i]) continue;
        double mag = spcMag(m, m->diagCells[i]);
        largestDiag = std::max(largestDiag, mag);
        smallestDiag = std::min(smallestDiag, mag);
    }
    const char *what = m->isFactored ? "diagonal" : "pivot";
    std::fprintf(out, "\nLargest %s element = %-1.4g.\n", what, largestDiag);
    std::fprintf(out, "Smallest %s element = %-1.4g.\n", what, smallestDiag);
    // Multiplied as double, since the square of a large size would overflow an int. A 3 x 3 matrix
    // with 5 cells gives 55.56%; an empty one gives 0 instead of dividing by zero.
    double cells = static_cast<double>(m->size) * m->size;
    std::fprintf(out, "\nDensity = %2.2f%%.\n", cells > 0 ? 100.0 * stats.count / cells : 0.0);
    // The fill-in count is shown only once the matrix has an ordering.
    if (!m->orderNeeded) std::fprintf(out, "Number of fill-ins = %1d.\n", m->fillinCount);
}

} // namespace

void spPrint(SpMatrix *matrix, int printReordered, int data, int header)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    int *rowOrder = static_cast<int *>(spcAlloc(m->allocExtSize + 1, sizeof(int)));
    int *colOrder = static_cast<int *>(spcAlloc(m->allocExtSize + 1, sizeof(int)));
    auto *imagCells = static_cast<SpLink *>(spcAlloc(Printer_Width / 10 + 1, sizeof(SpLink)));
    if (!rowOrder || !colOrder || !imagCells) {
        // There is no return value, so the caller learns of the failure from the matrix's error
        // code.
        m->errorCode = SP_NO_MEMORY;
        spcFree(rowOrder);
        spcFree(colOrder);
        spcFree(imagCells);
        return;
    }
    makePrintOrder(m, m->intToExtRow, rowOrder);
    makePrintOrder(m, m->intToExtCol, colOrder);

    FILE *out = SPlisting();
    if (header) {
        std::fputs("MATRIX SUMMARY\n\n", out);
        std::fprintf(out, "Size of matrix = %1d x %1d.\n", m->size, m->size);
        if (m->wasOrdered && printReordered) std::fputs("Matrix has been reordered.\n", out);
        std::fputc('\n', out);
        std::fputs(m->isFactored ? "Matrix after factorization:\n"
                                 : "Matrix before factorization:\n",
                   out);
    }
    // The header takes 5 characters for the row label. A value takes 10, so at width 80 a group
    // has 75 pattern columns or (75 + 1) / 10 = 7 value columns; without the header, 80 or 8.
    int columns = header ? Printer_Width - 5 : Printer_Width;
    if (data) columns = (columns + 1) / 10;
    PrintStats stats;
    for (int first = 1; first <= m->size; first += columns) {
        int last = std::min(first + columns - 1, m->size);
        printGroup(m, out, first, last, rowOrder, colOrder, printReordered, data, header, imagCells,
                   &stats);
    }
    // Must follow the loop, as the tally is complete only after the last group.
    if (header) printSummary(m, out, stats);
    std::fputc('\n', out);
    std::fflush(out);
    spcFree(rowOrder);
    spcFree(colOrder);
    spcFree(imagCells);
}

// The adapter's printout: external order, values and summary.
void SMPprint(SMPmatrix *matrix)
{
    spPrint(matrix, 0, 1, 1);
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// Closes file; true when closing succeeded.
static bool closeFile(FILE *file)
{
    return std::fclose(file) == 0;
}

int spFileMatrix(SpMatrix *matrix, const char *file, const char *label, int reordered, int data,
                 int header)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    // Opened for writing, which empties an existing file, while the vector and statistics writers
    // append. To share one file, write the matrix first.
    FILE *out = std::fopen(file, "w");
    if (!out) return 0;
    // Once a write fails, ok stops all later ones, but control still reaches the close.
    bool ok = true;
    if (header) {
        if (m->isFactored && data)
            ok =
                std::fputs("Warning : The following matrix is factored in to LU form.\n", out) >= 0;
        ok = ok && std::fprintf(out, "%s\n", label) >= 0;
        ok = ok && std::fprintf(out, "%d\t%s\n", m->size, m->isComplex ? "complex" : "real") >= 0;
    }
    for (int i = 1; ok && i <= m->size; i++) {
        for (SpLink link = m->colHead[i]; ok && link; link = link->down) {
            const SpCell *c = link;
            // reordered has effect only for the pattern or a complex matrix; the values of a real
            // matrix are listed under external numbers either way.
            bool internal = reordered && !(data && !m->isComplex);
            int row = internal ? c->row : m->intToExtRow[c->row];
            int col = internal ? i : m->intToExtCol[i];
            if (!data)
                ok = std::fprintf(out, "%d\t%d\n", row, col) >= 0;
            else if (m->isComplex)
                ok = std::fprintf(out, "%d\t%d\t%-.15g\t%-.15g\n", row, col, c->real,
                                  spcImagValue(m, link)) >= 0;
            else
                ok = std::fprintf(out, "%d\t%d\t%-.15g\n", row, col, c->real) >= 0;
        }
    }
    if (ok && header) {
        // Row and column 0 end the list, with as many fields as the entry lines have.
        const char *end = !data ? "0\t0\n" : m->isComplex ? "0\t0\t0.0\t0.0\n" : "0\t0\t0.0\n";
        ok = std::fputs(end, out) >= 0;
    }
    // Closing comes first in the expression so that it happens even after a failed write. It also
    // flushes the buffer, so a full disk may show only here.
    ok = closeFile(out) && ok;
    return ok ? 1 : 0;
}

// Appends elements 1 to size, so the vectors need size + 1 entries. irhs is read only in complex
// mode and may be null for a real matrix.
int spFileVector(SpMatrix *matrix, const char *file, double *rhs, double *irhs)
{
    SP_CHECK(matrix);
    SP_ASSERT(rhs != nullptr);
    SpMatrix *m = matrix;
    FILE *out = std::fopen(file, "a");
    if (!out) return 0;
    bool ok = true;
    for (int i = 1; ok && i <= m->size; i++) {
        if (m->isComplex)
            ok = std::fprintf(out, "%-.15g\t%-.15g\n", rhs[i], irhs[i]) >= 0;
        else
            ok = std::fprintf(out, "%-.15g\n", rhs[i]) >= 0;
    }
    ok = closeFile(out) && ok;
    return ok ? 1 : 0;
}

int spFileStats(SpMatrix *matrix, const char *file, const char *label)
{
    SP_CHECK(matrix);
    SpMatrix *m = matrix;
    FILE *out = std::fopen(file, "a");
    if (!out) return 0;
    if (!m->isFactored) std::fputs("Matrix has not been factored.\n", out);
    std::fputs("|||  Starting new matrix  |||\n", out);
    std::fprintf(out, "%s\n", label);
    std::fputs(m->isComplex ? "Matrix is complex.\n" : "Matrix is real.\n", out);
    std::fprintf(out, "     Size = %d\n", m->size);
    long total = 0;
    double largest = 0.0, smallest = DBL_MAX;
    for (int i = 1; i <= m->size; i++) {
        for (SpLink link = m->colHead[i]; SpCell *c = link; link = c->down) {
            double mag = spcMag(m, link);
            total++;
            largest = std::max(largest, mag);
            if (mag != 0.0) smallest = std::min(smallest, mag);
        }
    }
    // With no nonzero element, smallest is still DBL_MAX and largest is 0, so this reports 0.
    smallest = std::min(smallest, largest);
    double n = m->size;
    // The walk counted fill-ins too: 12 cells with 3 fill-ins mean 9 initial elements.
    long initial = total - m->fillinCount;
    std::fprintf(out, "     Initial number of elements = %ld\n", initial);
    std::fprintf(out, "     Initial average number of elements per row = %f\n", initial / n);
    std::fprintf(out, "     Fill-ins = %d\n", m->fillinCount);
    std::fprintf(out, "     Average number of fill-ins per row = %f%%\n", m->fillinCount / n);
    std::fprintf(out, "     Total number of elements = %ld\n", total);
    std::fprintf(out, "     Average number of elements per row = %f\n", total / n);
    std::fprintf(out, "     Density = %f%%\n", total * 100.0 / (n * n));
    std::fprintf(out, "     Relative Threshold = %e\n", m->relThreshold);
    std::fprintf(out, "     Absolute Threshold = %e\n", m->absThreshold);
    std::fprintf(out, "     Largest Element = %e\n", largest);
    std::fprintf(out, "     Smallest Element = %e\n\n\n", smallest);
    std::fclose(out);
    return 1;
}
