// Calls of the digital simulator into the program around it, neutral until
// the layers that provide them fill their slots.
#include "digital/simshell.h"

#include "model/hooks.h"

namespace {

int16_t NumberThroughModel()
{
    ModelHooks.sheet.fillPinToNode();
    return 0;
}
int16_t NoNodes() { return 0; }
BOOL NoPoint(POINT *) { return FALSE; }
BOOL NoWindow() { return FALSE; }
int16_t NoNodeAt(POINT) { return 0; }
BOOL NoClickArea(ObjListNode *, POINT) { return FALSE; }
void NoDraw(ObjListNode *, int) {}
void Nothing() {}
void NoNodeWires(int16_t) {}
void NoToolButton(int, BOOL) {}
int ArrowTool() { return 0; }
void NoCursor(HCURSOR) {}

} // namespace

SimShell simShell = {
    NumberThroughModel, NoNodes, NoNodes,      NoPoint, NoWindow, NoNodeAt,  NoClickArea, NoDraw,
    Nothing,            NoNodeWires, Nothing, Nothing, NoToolButton, ArrowTool, NoCursor,
};
