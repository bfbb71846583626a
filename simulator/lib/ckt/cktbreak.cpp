// Transient breakpoints: the ascending table of times the time step must land
// on, filled by the sources and lines and emptied as time passes them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ckt.h"
#include "frontend.h"

// The table lies inside a larger allocation with free entries on both of its
// sides: CKTbreaks points at the first live entry, CKTbreakHead entries of
// the allocation lie before it and CKTbreakRoom entries make up the whole
// (0 for a table allocated exactly, as at the start of a run). Dropping the
// first entry only moves the start, and an insertion moves the entries on
// the nearer side of its place by one, so that a table of very many times
// (a line's delayed corners, many sources) costs no copy of itself at every
// accepted point. Only when the side lacks room is the table laid out anew,
// with as much room again as it holds on each side.

void CKTfreeBreaks(CKTcircuit *ckt)
{
    if (ckt->CKTbreaks) txfree(ckt->CKTbreaks - ckt->CKTbreakHead);
    ckt->CKTbreaks = nullptr;
    ckt->CKTbreakSize = 0;
    ckt->CKTbreakHead = 0;
    ckt->CKTbreakRoom = 0;
}

// Lays the table out in a new allocation with at least as many free entries
// as it holds before and after it.
static int relayout(CKTcircuit *ckt)
{
    std::size_t size = static_cast<std::size_t>(ckt->CKTbreakSize);
    std::size_t room = std::max<std::size_t>(16, 3 * size + 2);
    if (room > static_cast<std::size_t>(INT32_MAX)) return ERR_NO_MEMORY;
    double *store = TMALLOC<double>(room);
    if (!store) return ERR_NO_MEMORY;
    std::size_t head = (room - size) / 2;
    if (size > 0) std::memcpy(store + head, ckt->CKTbreaks, size * sizeof(double));
    CKTfreeBreaks(ckt);
    ckt->CKTbreaks = store + head;
    ckt->CKTbreakSize = static_cast<int>(size);
    ckt->CKTbreakHead = static_cast<int>(head);
    ckt->CKTbreakRoom = static_cast<int>(room);
    return 0;
}

// Inserts the time as entry i, moving the entries before it down by one or
// those from it on up by one, whichever are fewer.
static int insertAt(CKTcircuit *ckt, int i, double time)
{
    int size = ckt->CKTbreakSize;
    bool front = i < size - i;
    int room = ckt->CKTbreakRoom > 0 ? ckt->CKTbreakRoom : ckt->CKTbreakHead + size;
    bool full = front ? ckt->CKTbreakHead == 0 : ckt->CKTbreakHead + size == room;
    if (full) {
        if (int error = relayout(ckt)) return error;
    }
    double *breaks = ckt->CKTbreaks;
    if (front) {
        std::memmove(breaks - 1, breaks, static_cast<std::size_t>(i) * sizeof(double));
        ckt->CKTbreaks = breaks - 1;
        ckt->CKTbreakHead -= 1;
    } else {
        std::memmove(breaks + i + 1, breaks + i,
                     static_cast<std::size_t>(size - i) * sizeof(double));
    }
    ckt->CKTbreaks[i] = time;
    ckt->CKTbreakSize = size + 1;
    return 0;
}

// Whether a new time merges into the entry before it: one still ahead of
// the run takes in the times within the smallest distance after it, one
// the run has reached (at or before the present time) only those it cannot
// be told from. Merging a later time into a reached entry would drop that
// time for good, and with it the corner a source schedules there (a pulse
// whose edges are shorter than the smallest distance would never be
// followed again).
static bool mergesIntoPrevious(const CKTcircuit *ckt, double previous, double time)
{
    double distance = previous > ckt->CKTtime ? ckt->CKTopt.minBreak : ckt->CKTopt.delmin;
    return time - previous <= distance;
}

int CKTsetBreak(CKTcircuit *ckt, double time)
{
    if (ckt->CKTtime > time) {
        SPfrontEnd->IFerror(SEVERITY_PANIC, "breakpoint in the past - HELP!", nullptr);
        return ERR_INTERNAL;
    }
    int size = ckt->CKTbreakSize;
    double *breaks = ckt->CKTbreaks;
    // The first entry not at or before the time; the table ascends, so the
    // entries at or before it are a prefix and a binary search finds its end.
    int i = static_cast<int>(
        std::partition_point(breaks, breaks + size, [time](double b) { return b <= time; }) -
        breaks);
    if (i < size && breaks[i] - time <= ckt->CKTopt.minBreak) {
        breaks[i] = time; // the earlier of the two survives
        return 0;
    }
    if (i > 0 && mergesIntoPrevious(ckt, breaks[i - 1], time)) return 0;
    return insertAt(ckt, i, time);
}

int CKTclrBreak(CKTcircuit *ckt)
{
    int size = ckt->CKTbreakSize;
    double *breaks = ckt->CKTbreaks;
    if (size > 2) {
        // The dropped entry stays in the allocation as room for the front.
        if (ckt->CKTbreakRoom == 0) ckt->CKTbreakRoom = ckt->CKTbreakHead + size;
        ckt->CKTbreaks = breaks + 1;
        ckt->CKTbreakHead += 1;
        ckt->CKTbreakSize = size - 1;
    } else if (size == 2) {
        breaks[0] = breaks[1];
        breaks[1] = ckt->CKTfinalTime;
    }
    return 0;
}
