// Tests of the editor's state: the setters keep the zoom within its range and
// the current plot window an index of the six records or none.
#include "model/state.h"

#include <gtest/gtest.h>

namespace {

TEST(SetCircuitScale, KeepsTheZoomWithin10To2000)
{
    struct Case {
        int asked, kept;
    } const cases[] = {
        {-100, 10},   {0, 10},       {9, 10},                                   // below the range
        {10, 10},     {11, 11},      {100, 100},    {1999, 1999}, {2000, 2000}, // within it
        {2001, 2000}, {32767, 2000}, {70000, 2000}, // above it, also past 16 bits
    };
    for (const Case &c : cases) {
        SetCircuitScale(500);
        EXPECT_EQ(SetCircuitScale(c.asked), c.kept) << c.asked;
        EXPECT_EQ(View.CircuitScale, c.kept) << c.asked;
    }
    SetCircuitScale(100);
}

TEST(SetPlotWindowIndex, KeepsAnIndexOfTheSixRecordsOrNone)
{
    struct Case {
        int asked, kept;
    } const cases[] = {
        {-3, -2}, {-2, -2}, {-1, -1}, {0, 0}, {5, 5}, {6, -2}, {1000, -2},
    };
    for (const Case &c : cases) {
        SetPlotWindowIndex(3);
        SetPlotWindowIndex(c.asked);
        EXPECT_EQ(Session.PlotWindowIndex, c.kept) << c.asked;
    }
    SetPlotWindowIndex(-2);
}

} // namespace
