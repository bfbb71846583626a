// A small library for the reset check: records its reset covers in each way
// the check knows (assigned, cleared with memset two calls down), records it
// misses, and data that is no record (read-only, or not exported).
#include <cstring>

struct Record {
    int count;
    char *text;
};

void noCall() {}

Record Assigned;
int Cleared[4];
Record Deep = {1, nullptr};
Record Forgotten;             // named by no reset: reported
void (*Hook)() = noCall;      // reset only by a call with arguments: reported
int LeftOut;                  // listed as left out on purpose
extern const Record kNeutral; // read-only
const Record kNeutral = {2, nullptr};
extern void (*const kNeutralHook)(); // read-only after relocation
void (*const kNeutralHook)() = noCall;

namespace {
Record hidden; // not exported
} // namespace

void Touch()
{
    hidden.count++;
}

void setHook(void (*hook)())
{
    Hook = hook;
}

void clearDeep()
{
    Deep = {};
    std::memset(Cleared, 0, sizeof Cleared);
}

void clearLayer()
{
    clearDeep();
    setHook(noCall);
}

void FixtureReset()
{
    Assigned = {};
    clearLayer();
}
