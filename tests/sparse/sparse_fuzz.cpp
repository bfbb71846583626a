// Fuzz target of the sparse package: byte strings become sequences of stamps,
// clears, orderings, refactorisations and solves; the lists must stay whole.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "smpdefs.h"
#include "spmatrix.h"

namespace {

struct Reader {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    // Past the end of the input this gives 0, so a step cut short still runs: an input ending
    // after its op byte gets row 0, column 0 and value (0 - 128) / 16 = -8.
    int next() { return at < size ? data[at++] : 0; }
};

void failAt(int line)
{
    std::fprintf(stderr, "sparse_fuzz: check failed at line %d\n", line);
    std::abort();
}
// A macro, so that __LINE__ is the line of the failed check; unlike assert it stays active under
// NDEBUG.
#define check(ok) ((ok) ? (void)0 : failAt(__LINE__))

// Column and row lists in index order, each cell in both, diagonals right.
void checkLists(SpMatrix *m)
{
    long inColumns = 0, inRows = 0;
    for (int c = 1; c <= m->size; c++) {
        int last = 0;
        for (SpCell *e = m->colHead[c]; e; e = e->down, inColumns++) {
            // Starting from last = 0, the strict comparison rules out row 0, repeated rows and
            // cells out of order.
            check(e->row > last && e->row <= m->size);
            if (m->rowListsBuilt) check(e->col == c);
            if (e->row == c) check(m->diagCells[c] == e);
            last = e->row;
        }
    }
    // The total catches a cell that was counted but dropped out of its column's list.
    check(inColumns == m->cellCount);
    if (!m->rowListsBuilt) return;
    for (int r = 1; r <= m->size; r++) {
        int last = 0;
        for (SpCell *e = m->rowHead[r]; e; e = e->right, inRows++) {
            check(e->col > last && e->row == r);
            last = e->col;
        }
    }
    check(inRows == m->cellCount);
}

} // namespace

// Each input gets a matrix of its own, so a failing input reproduces alone. Failures abort; the
// return value carries nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in{data, size};
    SMPmatrix *m = nullptr;
    if (SMPnewMatrix(&m) != 0) return 0;
    std::vector<double> rhs, irhs;
    int steps = 0;
    while (in.more() && steps++ < 200) {
        // Each step reads four bytes (op, row, column, value), even where the op ignores some.
        // Stamps take three of the eight ops.
        int op = in.next() % 8;
        // Numbers run from 0 to 13; 0 is ground, where a stamp goes to the shared sink and makes
        // no cell.
        int row = in.next() % 14, col = in.next() % 14;
        // Bytes 0 to 255 give -8 to 7.9375 in steps of 1/16; byte 128 stamps an exact zero.
        double value = (in.next() - 128) / 16.0;
        switch (op) {
        case 0:
        case 1:
        case 2: { // a stamp, as a device adds it
            double *pair = SMPmakeElt(m, row, col);
            check(pair != nullptr);
            pair[0] += value;
            *SMPimagOf(pair) += value / 3.0;
            break;
        }
        case 3: SMPclear(m); break;
        case 4:
            if (!m->isFactored && !m->rowListsBuilt) SMPpreOrder(m);
            break;
        case 5:
        case 6: { // factor (real or complex, reorder or refactor) and solve
            // The clear also zeroes the cells, so this round factors without the earlier stamps.
            if (m->isFactored || SP_Error(m) != 0) SMPclear(m); // a new load, as the engine does
            int status;
            int swaps;
            bool complex = op == 6;
            // Row and column place nothing here: an odd row orders afresh, an even one refactors,
            // and an odd column picks SMPcaSolve for complex solves.
            if (row % 2)
                status = complex ? SMPcReorder(m, 1e-13, 1e-3, &swaps)
                                 : SMPreorder(m, 1e-13, 1e-3, value * 1e-3);
            else
                status = complex ? SMPcLUfac(m, 1e-13) : SMPluFac(m, 1e-13, 0.0);
            check(status == 0 || status == 102);
            checkLists(m);
            if (status == 0) {
                int n = SMPmatSize(m);
                // One entry more than the size, because numbering starts at 1.
                rhs.assign(n + 1, 1.0);
                irhs.assign(n + 1, 0.5);
                if (complex)
                    (col % 2 ? SMPcaSolve : SMPcSolve)(m, rhs.data(), irhs.data(), nullptr,
                                                       nullptr);
                else
                    SMPsolve(m, rhs.data(), nullptr);
                SPcomplex mant;
                int exponent;
                if (complex) SMPcDProd(m, &mant, &exponent);
            } else {
                int r, c;
                SMPgetError(m, &r, &c);
                check(r > 0 && c > 0);
                if (row % 2) check(m->orderNeeded == 1); // a failed ordering orders afresh
            }
            break;
        }
        case 7: // the pole-zero load's column surgery
            if (!m->isFactored) {
                SMPcAddCol(m, row, col);
                SMPcZeroCol(m, col);
                SMPzeroRow(m, row);
            }
            break;
        }
        // A factored matrix was already checked right after its factoring.
        if (!m->isFactored) checkLists(m);
    }
    SMPdestroy(m);
    return 0;
}
