// Hooks of the circuit data model: the neutral defaults of the hook table and
// the few calls the model builds on its slots.
#include "model/hooks.h"

namespace {

HWND noWindow()
{
    return nullptr;
}
HINSTANCE noInstance()
{
    return nullptr;
}
void nothing() {}
void noTitle(const char *) {}
int32_t zero32()
{
    return 0;
}
int zero()
{
    return 0;
}
void noText(TextNode *) {}
void noLib(ObjLibNode *) {}
void noPinEnds(ObjListNode *, WireListNode *) {}

// Placed at (40, 25) this gives {40, 25, 40, 25}: no width or height, but still a position.
void emptyRect(ObjListNode *, int x, int y, RECT *rect)
{
    *rect = RECT{x, y, x, y};
}
void waitCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}
void arrowCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}
bool noFile(HWND, FileReply *, const char *, int, bool, bool)
{
    return false;
}
const char *noMenus(ObjLibNode *)
{
    return nullptr;
}
bool no()
{
    return false;
}

} // namespace

// Every slot needs an entry, since callers call through without a null test and an omitted one
// would be a null pointer.
const ModelHookTable kNeutralModelHooks = {
    .sheet = {.circuitWindow = noWindow,
              .setCircuitTitle = noTitle,
              .repaintCircuit = nothing,
              .objectRect = emptyRect,
              .changeUndo = nothing,
              .endTextEdit = nothing,
              .deselectActiveItems = nothing,
              .deselectAllLists = nothing,
              .clearSelectedPin = nothing,
              .reflowText = noText,
              .movePinEnds = noPinEnds,
              .libraryChanging = noLib,
              .libraryChanged = nothing},
    .app = {.instance = noInstance,
            .frameWindow = noWindow,
            .toolBar = noWindow,
            .checkTools = nothing,
            .beginWaitCursor = waitCursor,
            .endWaitCursor = arrowCursor,
            .getFile = noFile,
            .buildLibraryMenus = noMenus,
            .analogResultsCurrent = no},
    .digital = {.buildScopeList = nothing,
                .disposeOfScopeList = nothing,
                .scopeRecordCount = zero32,
                .waveWindow = noWindow,
                .setSimVarsToStopped = nothing,
                .updateWaveWindow = nothing,
                .initializeSimulation = zero},
    .analog = {.updateShadowList = nothing, .circuitChanged = nothing},
};

// A separate copy, so filling slots leaves the neutral table intact for ModelResetHooks.
ModelHookTable ModelHooks = kNeutralModelHooks;

void ModelResetHooks()
{
    // Overwrites all four groups at once; installers must run again to get their functions back.
    ModelHooks = kNeutralModelHooks;
}

void ModelSetCircuitTitle(const char *title)
{
    // Under the default the title is dropped, not kept for a later window.
    ModelHooks.sheet.setCircuitTitle(title);
}

void ModelRepaintCircuit()
{
    ModelHooks.sheet.repaintCircuit();
}
