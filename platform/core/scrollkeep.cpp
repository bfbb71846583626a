// Kept scrolls: an area of a window scrolled left a few pixels at a time and
// drawn on only near its right edge keeps its older part off the screen.
#include "core_int.h"

#include <cstring>
#include <vector>

// The waveform window scrolls its whole trace area left by one column in
// every simulation tick and then draws the new column at the right edge.
// Moving the area on the screen each time reads and writes every pixel of it
// and pushes everything else out of the processor's caches. Instead, the
// area's older part (all but its last kHot pixels) is kept in rows of its
// own that slide, and only the right part moves on the screen. The screen is
// brought up to date (settled) before anything reads it, moves pixels on it
// or draws on the older part, so that what shows, what is read and every
// picture are as if each scroll had moved the pixels at once.
bool plat_scroll_kept = false;

namespace {
constexpr int kHot = 96;     // the right part, moved on the screen
constexpr int kSlack = 1024; // room for the rows to slide before they are moved back
constexpr int kMostStep = 16;
struct Kept {
    RECT area{}; // screen coordinates
    int older = 0, stride = 0, offset = 0;
    std::vector<uint32_t> rows;
    uint32_t *row(int y) { return rows.data() + (size_t)(y - area.top) * stride; }
    RECT older_part() const { return RECT{area.left, area.top, area.left + older, area.bottom}; }
} kept;
} // namespace

void plat_screen_settle_now()
{
    if (!plat_scroll_kept) return;
    plat_scroll_kept = false;
    for (int y = kept.area.top; y < kept.area.bottom; y++)
        std::memcpy(plat_screen + y * PLAT_SCREEN_W + kept.area.left, kept.row(y) + kept.offset,
                    (size_t)kept.older * sizeof(uint32_t));
}

void plat_screen_forget()
{
    plat_scroll_kept = false;
}

void plat_screen_touch(const PlatCanvas &cv, const RECT &box)
{
    if (!plat_scroll_kept || cv.px != plat_screen) return;
    RECT older = kept.older_part(), i;
    if (IntersectRect(&i, &box, &older)) plat_screen_settle_now();
}

bool plat_scroll_keep(const RECT &sa, int dx, int dy, const std::vector<RECT> &vis)
{
    RECT scr{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H}, inside;
    bool fits = IntersectRect(&inside, &sa, &scr) && EqualRect(&inside, &sa);
    if (!plat_fast_draw || dy != 0 || dx >= 0 || -dx > kMostStep || vis.size() != 1 ||
        !EqualRect(&vis[0], &sa) || !fits || sa.right - sa.left < 4 * kHot)
        return false;
    if (plat_scroll_kept && !EqualRect(&kept.area, &sa)) plat_screen_settle_now();
    if (!plat_scroll_kept) {
        kept.area = sa;
        kept.older = sa.right - sa.left - kHot;
        kept.stride = kept.older + kSlack;
        kept.offset = 0;
        kept.rows.resize((size_t)kept.stride * (sa.bottom - sa.top));
        for (int y = sa.top; y < sa.bottom; y++)
            std::memcpy(kept.row(y), plat_screen + y * PLAT_SCREEN_W + sa.left,
                        (size_t)kept.older * sizeof(uint32_t));
        plat_scroll_kept = true;
    }
    int step = -dx;
    if (kept.offset + kept.older + step > kept.stride) {
        for (int y = sa.top; y < sa.bottom; y++)
            std::memmove(kept.row(y), kept.row(y) + kept.offset,
                         (size_t)kept.older * sizeof(uint32_t));
        kept.offset = 0;
    }
    // The right part's first pixels join the older part; the right part moves.
    for (int y = sa.top; y < sa.bottom; y++) {
        uint32_t *right = plat_screen + y * PLAT_SCREEN_W + sa.left + kept.older;
        uint32_t *end = kept.row(y) + kept.offset + kept.older;
        for (int k = 0; k < step; k++)
            end[k] = right[k]; // a few pixels: a block copy starts slower
        std::memmove(right, right + step, (size_t)(kHot - step) * sizeof(uint32_t));
    }
    kept.offset += step;
    return true;
}
