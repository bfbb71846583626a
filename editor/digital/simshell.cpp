// Calls of the digital simulator up into the application, neutral until
// start-up fills their slots.
#include "digital/simshell.h"

namespace {

void nothing() {}
void noToolButton(int, BOOL) {}

} // namespace

const SimShell kNeutralSimShell = {nothing, noToolButton};
SimShell simShell = kNeutralSimShell;
