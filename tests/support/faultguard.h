// A fault table held whole for the life of a fixture: at its start values
// when the test begins and put back to them when it ends, however it ends.
#pragma once

#include <gtest/gtest.h>

// Each fixture that may replace entries of a fault table (EditorFaults,
// SimFaults, PlatFaults) holds one for that table: an entry a test replaced
// is the call it stands for again after the test, even when an assertion
// failed before the test's own end. The tables' start values are their
// members' initial values.
template <class Table> class WholeFaults {
public:
    explicit WholeFaults(Table &table) : table_(table) { table_ = Table{}; }
    ~WholeFaults() { table_ = Table{}; }
    WholeFaults(const WholeFaults &) = delete;
    WholeFaults &operator=(const WholeFaults &) = delete;

private:
    Table &table_;
};

// For a program whose cases are plain tests without a fixture: the table is
// at its start values when each case of the program begins and when it
// ends. Returns true, for a variable whose initialisation installs it.
template <class Table> bool WholeFaultsInEveryCase(Table &table)
{
    class Listener : public ::testing::EmptyTestEventListener {
    public:
        explicit Listener(Table &t) : table_(t) {}
        void OnTestStart(const ::testing::TestInfo &) override { table_ = Table{}; }
        void OnTestEnd(const ::testing::TestInfo &) override { table_ = Table{}; }

    private:
        Table &table_;
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener(table));
    return true;
}
