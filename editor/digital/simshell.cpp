// Calls of the digital simulator into the program around it, neutral until
// the layers that provide them fill their slots.
#include "digital/simshell.h"

namespace {

BOOL NoPoint(POINT *)
{
    return FALSE;
}
BOOL NoWindow()
{
    return FALSE;
}
int16_t NoNodeAt(POINT)
{
    return 0;
}
BOOL NoClickArea(ObjListNode *, POINT)
{
    return FALSE;
}
void Nothing() {}
void NoToolButton(int, BOOL) {}

} // namespace

SimShell simShell = {NoPoint, NoWindow, NoNodeAt, NoClickArea, Nothing, NoToolButton};
