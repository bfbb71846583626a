// Breakpoint table and the accept pass: insertion with the minimum distance,
// the refusal of times in the past, dropping passed entries, device order.
#include <gtest/gtest.h>

#include <vector>

#include "simutil.h"
#include "testfe.h"

using namespace testfe;

namespace {

struct Breaks : ::testing::Test {
    CKTcircuit *ckt = nullptr;

    void SetUp() override
    {
        install();
        ASSERT_EQ(CKTinit(&ckt), 0);
        ckt->CKTfinalTime = 10.0;
        ckt->CKTopt.minBreak = 0.01;
        table({0.0, 10.0});
    }
    void TearDown() override { CKTdestroy(ckt); }

    void table(const std::vector<double> &t)
    {
        CKTfreeBreaks(ckt);
        ckt->CKTbreaks = TMALLOC<double>(t.size());
        for (std::size_t i = 0; i < t.size(); i++)
            ckt->CKTbreaks[i] = t[i];
        ckt->CKTbreakSize = static_cast<int>(t.size());
    }
    std::vector<double> table() const
    {
        return std::vector<double>(ckt->CKTbreaks, ckt->CKTbreaks + ckt->CKTbreakSize);
    }
};

TEST_F(Breaks, InsertionRules)
{
    using V = std::vector<double>;
    struct Case {
        V before;
        double time;
        V after;
        double now = 0.0; // the present time; delmin is 1e-6
    } cases[] = {
        {{0, 10}, 5, {0, 5, 10}},            // inside
        {{0, 5, 10}, 5, {0, 5, 10}},         // equal to an entry: dropped
        {{0, 5, 10}, 4.995, {0, 4.995, 10}}, // just before an entry: moves it
        {{0, 5, 10}, 5.005, {0, 5, 10}},     // just after an entry ahead: dropped
        {{0, 5, 10}, 12, {0, 5, 10, 12}},    // beyond the last: appended
        {{0, 5, 10}, 10.005, {0, 5, 10}},    // just beyond the last: dropped
        {{1, 10}, 0.5, {0.5, 1, 10}},        // before the first: inserted in front
        {{1, 10}, 0.995, {0.995, 10}},       // within minBreak before the first
        {{0, 10}, 0.0, {0, 10}},             // now, on the first entry
        // Just after an entry the run has reached: kept, unless it cannot
        // be told from that entry.
        {{0, 10}, 0.005, {0, 0.005, 10}},
        {{5, 10}, 5.005, {5, 5.005, 10}, 5.0},
        {{5, 10}, 5.005, {5, 5.005, 10}, 5.001},
        {{5, 10}, 5.0000005, {5, 10}, 5.0},
        {{5, 10}, 5.005, {5, 10}, 4.0}, // the entry still ahead
    };
    ckt->CKTopt.delmin = 1e-6;
    for (const Case &k : cases) {
        table(k.before);
        ckt->CKTtime = k.now;
        EXPECT_EQ(CKTsetBreak(ckt, k.time), 0) << k.time;
        EXPECT_EQ(table(), k.after) << k.time << " at " << k.now;
    }
}

TEST_F(Breaks, TimeInThePastIsRefusedWithPanic)
{
    table({3, 5, 10});
    ckt->CKTtime = 3.0;
    EXPECT_EQ(CKTsetBreak(ckt, 2.5), ERR_INTERNAL);
    EXPECT_EQ(table(), (std::vector<double>{3, 5, 10}));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].severity, SEVERITY_PANIC);
    EXPECT_EQ(rec.messages[0].text, "breakpoint in the past - HELP!");
}

TEST_F(Breaks, ClearDropsTheFirstEntry)
{
    table({1, 2, 10});
    EXPECT_EQ(CKTclrBreak(ckt), 0);
    EXPECT_EQ(table(), (std::vector<double>{2, 10}));
    // Two entries: the table keeps two, ending with the final time.
    ckt->CKTfinalTime = 12.0;
    EXPECT_EQ(CKTclrBreak(ckt), 0);
    EXPECT_EQ(table(), (std::vector<double>{10, 12}));
}

TEST_F(Breaks, ManyInsertionsKeepTheTableSorted)
{
    ckt->CKTfinalTime = 1000.0;
    ckt->CKTopt.minBreak = 1e-6;
    table({0, 1000});
    for (int i = 999; i >= 1; i -= 2)
        ASSERT_EQ(CKTsetBreak(ckt, i), 0);
    for (int i = 2; i < 1000; i += 2)
        ASSERT_EQ(CKTsetBreak(ckt, i), 0);
    std::vector<double> t = table();
    ASSERT_EQ(t.size(), 1001u);
    for (int i = 0; i <= 1000; i++)
        EXPECT_EQ(t[i], i);
}

// The rules of the table on a plain vector, entry by entry (delmin 0): a
// time within minBreak after an entry is dropped when that entry is still
// ahead of the present time, and a time equal to an entry always.
void referenceSet(std::vector<double> &t, double time, double minBreak, double now)
{
    auto mergesInto = [&](double previous) {
        return time - previous <= (previous > now ? minBreak : 0.0);
    };
    for (std::size_t i = 0; i < t.size(); i++) {
        if (t[i] <= time) continue;
        if (t[i] - time <= minBreak)
            t[i] = time;
        else if (!(i > 0 && mergesInto(t[i - 1])))
            t.insert(t.begin() + static_cast<long>(i), time);
        return;
    }
    if (t.empty() || !mergesInto(t.back())) t.push_back(time);
}

// A long mixed run of insertions (at the front, in the middle, far beyond the
// end, on and near entries) and clears keeps the table equal to the rules
// applied to a plain vector, while it grows to thousands of entries, shrinks
// and grows again.
TEST_F(Breaks, LongMixedRunFollowsTheRules)
{
    ckt->CKTfinalTime = 1e9;
    ckt->CKTopt.minBreak = 1e-3;
    table({0, 1e9});
    std::vector<double> want = {0, 1e9};
    unsigned seed = 7;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int op = 0; op < 12000; op++) {
        // Mostly insertions in the first half, mostly clears in the second.
        bool clear = next() % 100 < (op < 6000 ? 30u : 75u);
        if (clear) {
            ASSERT_EQ(CKTclrBreak(ckt), 0);
            if (want.size() > 2)
                want.erase(want.begin());
            else
                want = {want[1], ckt->CKTfinalTime};
            ckt->CKTtime = want[0];
        } else {
            double now = ckt->CKTtime, time;
            switch (next() % 5) {
            case 0: time = now + (next() % 100) * 0.01; break;        // near the front
            case 1: time = now + (next() % 100000) * 0.1; break;      // anywhere
            case 2: time = want.back() + 1.0 + next() % 10; break;    // beyond the end
            case 3: time = want[next() % want.size()]; break;         // on an entry
            default: time = want[next() % want.size()] + 5e-4; break; // just after one
            }
            if (time < now) time = now;
            ASSERT_EQ(CKTsetBreak(ckt, time), 0);
            referenceSet(want, time, ckt->CKTopt.minBreak, now);
        }
        ASSERT_EQ(table(), want) << "operation " << op;
    }
}

// ---------------------------------------------------------------------------
// The accept pass over the device table
// ---------------------------------------------------------------------------

std::vector<int> calls;
int acceptError = 0;

int acceptA(CKTcircuit *, GENmodel *)
{
    calls.push_back(1);
    return acceptError;
}

int acceptB(CKTcircuit *, GENmodel *)
{
    calls.push_back(2);
    return 0;
}

TEST_F(Breaks, AcceptCallsTypesWithModelsInOrderAndStopsAtAnError)
{
    constexpr int slotA = 4, slotB = 6;
    ZIROVdev devA{}, devB{};
    devA.DEVaccept = acceptA;
    devB.DEVaccept = acceptB;
    ZIROVdev *savedA = DEVices[slotA], *savedB = DEVices[slotB];
    DEVices[slotA] = &devA;
    DEVices[slotB] = &devB;
    GENmodel mA{}, mB{};

    calls.clear();
    acceptError = 0;
    EXPECT_EQ(CKTaccept(ckt), 0);
    EXPECT_TRUE(calls.empty()); // no models, no calls

    ckt->CKThead[slotA] = &mA;
    ckt->CKThead[slotB] = &mB;
    EXPECT_EQ(CKTaccept(ckt), 0);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    calls.clear();
    acceptError = ERR_INTERNAL;
    EXPECT_EQ(CKTaccept(ckt), ERR_INTERNAL);
    EXPECT_EQ(calls, (std::vector<int>{1}));

    ckt->CKThead[slotA] = ckt->CKThead[slotB] = nullptr;
    DEVices[slotA] = savedA;
    DEVices[slotB] = savedB;
}

} // namespace
