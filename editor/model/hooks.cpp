// Hooks of the circuit data model: the neutral defaults of the hook table and
// the few calls the model builds on its slots.
#include "model/hooks.h"

#include <iterator>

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
// The button Enter would choose: the first of the box's buttons unless the
// style names another one it has.
int defaultButton(HWND, const char *, const char *, UINT style)
{
    static const int buttons[][3] = {
        {IDOK},        {IDOK, IDCANCEL},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO}, {IDRETRY, IDCANCEL}};
    UINT type = style & MB_TYPEMASK;
    UINT which = (style & MB_DEFMASK) >> 8;
    if (type >= std::size(buttons)) return IDOK;
    return which < 3 && buttons[type][which] ? buttons[type][which] : buttons[type][0];
}
void noBeep(UINT) {}
bool noFile(HWND, FileReply *, const char *, int, bool, bool)
{
    return false;
}
const char *noMenus(ObjLibNode *)
{
    return nullptr;
}

} // namespace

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
            .messageBox = defaultButton,
            .messageBeep = noBeep,
            .getFile = noFile,
            .buildLibraryMenus = noMenus},
    .digital = {.buildScopeList = nothing,
                .disposeOfScopeList = nothing,
                .scopeRecordCount = zero32,
                .waveWindow = noWindow,
                .setSimVarsToStopped = nothing,
                .updateWaveWindow = nothing,
                .initializeSimulation = zero},
    .analog = {.updateShadowList = nothing},
};

ModelHookTable ModelHooks = kNeutralModelHooks;

void ModelResetHooks()
{
    ModelHooks = kNeutralModelHooks;
}

void ModelSetCircuitTitle(const char *title)
{
    ModelHooks.sheet.setCircuitTitle(title);
}

void ModelRepaintCircuit()
{
    ModelHooks.sheet.repaintCircuit();
}
