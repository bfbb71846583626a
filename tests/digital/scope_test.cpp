// Scope probes: the records of the list, histories round the ring, the AND
// and OR breakpoints on levels and edges, the Probe scope, and a list that
// cannot be allocated.
#include "rig.h"

#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/simshell.h"
#include "model/devdata.h"

#include <cstdlib>

namespace {

class ScopeTest : public DigitalTest {
protected:
    // A scope wired to the input of a buffer, whose pin the test drives (a
    // probe's pin has a node only when wired).
    ObjListNode *AddScope(int16_t mode)
    {
        ObjListNode *s = WiredScope();
        modes.push_back(mode);
        return s;
    }
    ObjListNode *WiredScope()
    {
        ObjListNode *s = AddDevice(12, 1);
        ObjListNode *buf = AddDevice(58, 2);
        Join(buf, 1, s, 1);
        scopes.push_back(buf);
        return s;
    }
    // Drives the node of a scope's pin.
    void Drive(size_t scope, NodeState v) { in.Set(scopes[scope], 1, v); }
    // Builds the list, gives the records their modes and starts a run.
    void StartRun()
    {
        BuildScopeList();
        ScopeListNode *rec = Scopes.ScopeListHead->next;
        for (int16_t mode : modes) {
            rec->breakMode = mode;
            rec = rec->next;
        }
        RunClick();
    }
    // One tick with the scopes' nodes at these values; true when it stopped
    // the run.
    bool TickWith(std::initializer_list<NodeState> values)
    {
        size_t i = 0;
        for (NodeState v : values)
            Drive(i++, v);
        in.Tick();
        return !DigitalRun.simRunning;
    }
    std::vector<ObjListNode *> scopes;
    std::vector<int16_t> modes;
    Inputs in;
};

TEST_F(ScopeTest, LevelBreakWithAndNeedsEveryScope)
{
    AddScope(bmHigh);
    AddScope(bmHigh);
    AddScope(bmNone);
    StartRun();
    EXPECT_FALSE(TickWith({H, L, L}));
    EXPECT_FALSE(TickWith({L, H, H}));
    EXPECT_TRUE(TickWith({H, H, L}));
}

TEST_F(ScopeTest, EdgeBreakWithAndNeedsAnExactEdge)
{
    Scopes.levelBreak = FALSE;
    AddScope(bmHigh);
    StartRun();
    EXPECT_FALSE(TickWith({U}));
    EXPECT_FALSE(TickWith({H})); // Unknown to High: no edge
    EXPECT_FALSE(TickWith({H}));
    EXPECT_FALSE(TickWith({L}));
    EXPECT_TRUE(TickWith({H}));
}

TEST_F(ScopeTest, EdgeBreakWithOrTakesAnyArrival)
{
    Scopes.levelBreak = FALSE;
    Scopes.andBreak = FALSE;
    AddScope(bmHigh);
    AddScope(bmLow);
    StartRun();
    EXPECT_FALSE(TickWith({U, U}));
    EXPECT_TRUE(TickWith({H, U})); // Unknown to High stops with OR
    RunClick();
    EXPECT_FALSE(TickWith({H, U}));
    EXPECT_TRUE(TickWith({H, L}));
}

TEST_F(ScopeTest, LevelBreakWithOr)
{
    Scopes.andBreak = FALSE;
    AddScope(bmLow);
    AddScope(bmNone);
    StartRun();
    EXPECT_FALSE(TickWith({H, L}));
    EXPECT_TRUE(TickWith({L, L}));
}

TEST_F(ScopeTest, NoBreakModeNeverStops)
{
    for (BOOL combine : {TRUE, FALSE}) {
        Scopes.andBreak = combine;
        scopes.clear();
        modes.clear();
        AddScope(bmNone);
        StartRun();
        for (int i = 0; i < 20; i++)
            EXPECT_FALSE(TickWith({i % 2 ? H : L}));
        RunClick();
        DisposeOfScopeList();
    }
}

TEST_F(ScopeTest, HistoryRingWrapsAtTwoHundredFiftyFive)
{
    AddScope(bmNone);
    Scopes.levelBreak = FALSE;
    Scopes.andBreak = FALSE;
    BuildScopeList();
    ScopeListNode *rec = Scopes.ScopeListHead->next;
    Reset();
    for (int i = 1; i <= 254; i++)
        in.Tick();
    Drive(0, H);
    in.Tick(); // the 255th tick
    EXPECT_EQ(rec->history[255], H);
    EXPECT_EQ(Scopes.ScopeStatesXInd, 1);
    rec->breakMode = bmLow;
    DigitalRun.breakPointSet = TRUE;
    Drive(0, L);
    in.Tick(); // writes position 1 and compares with 255
    EXPECT_EQ(rec->history[1], L);
    EXPECT_TRUE(Scopes.breakPointReached);
    EXPECT_EQ(rec->history[0], 0);
}

TEST_F(ScopeTest, ProbeScopeRecordsUnknownUnlessTheProbeToolIsActive)
{
    ObjListNode *probe = AddScope(bmNone);
    SaveDeviceData(probe, "Probe", nullptr, nullptr, nullptr, nullptr);
    ObjListNode *other = AddScope(bmNone);
    SaveDeviceData(other, "probe", nullptr, nullptr, nullptr, nullptr);
    BuildScopeList();
    ASSERT_EQ(Scopes.ScopeProbePtr, Scopes.ScopeListHead->next);
    Reset();
    Drive(0, H);
    Drive(1, H);
    in.Tick(3);
    EXPECT_EQ(Scopes.ScopeProbePtr->history[2], U);
    EXPECT_EQ(Scopes.ScopeListHead->next->next->history[2], H);
}

TEST_F(ScopeTest, RecordsOnlyForScopesThatAreSimulated)
{
    AddScope(bmNone);
    ObjListNode *inside = WiredScope();
    inside->level = -1;
    ObjListNode *insideOn = WiredScope();
    insideOn->level = -1;
    insideOn->pins[10] = 1;
    ObjListNode *deleted = AddDevice(12, 1);
    deleted->flags = ifDeleted;
    BuildScopeList();
    EXPECT_EQ(ScopeRecordCount(), 2);
    Reset();
    Drive(0, L);
    Drive(1, H);
    Drive(2, H);
    in.Tick(2);
    EXPECT_EQ(Scopes.ScopeListHead->next->history[1], L);
    EXPECT_EQ(Scopes.ScopeListHead->next->next->history[1], H); // the macro's probe with word 10
    DisposeOfScopeList();
    EXPECT_EQ(ScopeRecordCount(), 0);
}

TEST_F(ScopeTest, FailedAllocationBuildsNoPartialList)
{
    AddScope(bmNone);
    AddScope(bmNone);
    AddScope(bmNone);
    static int allowed;
    allowed = 2;
    Scopes.ScopeRecordAlloc = [](size_t size) -> void * {
        return allowed-- > 0 ? std::calloc(1, size) : nullptr;
    };
    BuildScopeList();
    EXPECT_EQ(ScopeRecordCount(), 0);
    EXPECT_EQ(Scopes.ScopeProbePtr, nullptr);
    // The tick meets the scope devices without records and writes nowhere.
    Reset();
    in.Tick(3);
    EXPECT_FALSE(BreakPointIsSet());
}

} // namespace
