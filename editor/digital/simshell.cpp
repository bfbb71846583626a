// Calls of the digital simulator up into the application, neutral until
// start-up fills their slots.
#include "digital/simshell.h"

namespace {

void Nothing() {}
void NoToolButton(int, BOOL) {}

} // namespace

const SimShell kNeutralSimShell = {Nothing, NoToolButton};
SimShell simShell = kNeutralSimShell;
