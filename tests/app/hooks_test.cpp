// The hook tables after the program's start-up: every slot through which a
// lower layer calls up holds the entry start-up gave it, none its neutral
// default.
#include "appfix.h"

#include "analog/shellhooks.h"
#include "dialog/dlgskel.h"
#include "digital/simshell.h"
#include "model/hooks.h"
#include "schematic/sheet.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The slots of a table still null or equal to the neutral table's; the table
// is a row of pointers, one name each (a slot added without its name here
// fails to compile).
template <class Table, size_t N>
void unfilled(std::vector<std::string> *out, const char *table, const Table &live,
              const Table &neutral, const char *const (&names)[N])
{
    // Compares sizes, not order: with 8-byte pointers the two names of kDialogSlots demand a table
    // of 16 bytes. A member wider or narrower than a pointer also breaks the match, and the loop
    // below relies on slots of one pointer each, lying without gaps.
    static_assert(sizeof(Table) == N * sizeof(void *), "one name for every slot");
    for (size_t i = 0; i < N; i++) {
        void *now, *before;
        // The slots are function pointers of differing types, so their bytes are copied into a
        // void pointer instead of being read through a cast. The offset is counted in bytes: with
        // 8-byte pointers, slot 2 is read from byte 16 of both tables.
        std::memcpy(&now, reinterpret_cast<const char *>(&live) + i * sizeof now, sizeof now);
        std::memcpy(&before, reinterpret_cast<const char *>(&neutral) + i * sizeof before,
                    sizeof before);
        // Null counts as unfilled even where the neutral entry is not null. A slot that start-up
        // deliberately set to the neutral function would be listed too, as the two pointers are
        // then equal.
        if (now == nullptr || now == before) out->push_back(std::string(table) + "." + names[i]);
    }
}

// Names are matched to slots by position, so they must follow the order of the members in the
// table, nested groups included. Two names swapped still compile, but a failure would then name
// the wrong slot.
const char *const kModelSlots[] = {"sheet.circuitWindow",
                                   "sheet.setCircuitTitle",
                                   "sheet.repaintCircuit",
                                   "sheet.objectRect",
                                   "sheet.changeUndo",
                                   "sheet.endTextEdit",
                                   "sheet.deselectActiveItems",
                                   "sheet.deselectAllLists",
                                   "sheet.clearSelectedPin",
                                   "sheet.reflowText",
                                   "sheet.movePinEnds",
                                   "sheet.libraryChanging",
                                   "sheet.libraryChanged",
                                   "app.instance",
                                   "app.frameWindow",
                                   "app.toolBar",
                                   "app.checkTools",
                                   "app.beginWaitCursor",
                                   "app.endWaitCursor",
                                   "app.getFile",
                                   "app.buildLibraryMenus",
                                   "app.analogResultsCurrent",
                                   "digital.buildScopeList",
                                   "digital.disposeOfScopeList",
                                   "digital.scopeRecordCount",
                                   "digital.waveWindow",
                                   "digital.setSimVarsToStopped",
                                   "digital.updateWaveWindow",
                                   "digital.initializeSimulation",
                                   "analog.updateShadowList",
                                   "analog.circuitChanged"};
const char *const kSheetSlots[] = {"app.menuCommand",
                                   "app.setCloseDim",
                                   "app.defWindowProc",
                                   "app.setOpenDim",
                                   "app.runDialog",
                                   "digital.simRunning",
                                   "digital.stepCount",
                                   "digital.probeNodeState",
                                   "digital.pushButtonHeld",
                                   "digital.holdPushButton",
                                   "digital.restoreNodeNumbers",
                                   "digital.adjustNodeNumbersForSwitches",
                                   "digital.toggleNodeState",
                                   "digital.simWindow",
                                   "digital.simRocket",
                                   "digital.simCar",
                                   "digital.addScopeRecord",
                                   "digital.removeScopeRecord",
                                   "digital.forgetDevice",
                                   "digital.drawWaveDisplay",
                                   "analog.drawAnalogProbes",
                                   "analog.deletePlotWindows",
                                   "analog.plotWindow",
                                   "analog.analysisWindowIndex",
                                   "analog.takePlotCursor",
                                   "analog.invalCursor",
                                   "analog.probeAnalogNode",
                                   "analog.editSignalGen",
                                   "analog.drawPlotGrid"};
const char *const kSimShellSlots[] = {"SetOpenDim", "CheckToolButton"};
const char *const kAnalogShellSlots[] = {
    "setAutoDesignation", "validCircuitData", "getDeviceErrors",
    "selObjList",         "selectArrowTool",  "drawBitmap",
    "selectColors",       "probeSymbol",      "updateMultiMeters"};
const char *const kDialogSlots[] = {"menuCommand", "editDeviceData"};

// Reads the live tables at the moment of the call, so the same function serves before and after
// start-up. The names come out table by table, in slot order, and an empty result means that every
// slot is filled. A new hook table is checked once it has a call here and a name list of its own.
std::vector<std::string> unfilledSlots()
{
    std::vector<std::string> out;
    unfilled(&out, "ModelHooks", ModelHooks, kNeutralModelHooks, kModelSlots);
    unfilled(&out, "SheetHooks", SheetHooks, kNeutralSheetHooks, kSheetSlots);
    unfilled(&out, "simShell", simShell, kNeutralSimShell, kSimShellSlots);
    unfilled(&out, "AnalogShell", AnalogShell, kNeutralAnalogShell, kAnalogShellSlots);
    unfilled(&out, "DialogHooks", DialogHooks, kNeutralDialogHooks, kDialogSlots);
    return out;
}

// Each name brings its own leading space, so the text can follow directly on the colon of the
// failure message; an empty list gives an empty string.
std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &n : names)
        text += " " + n;
    return text;
}

} // namespace

// The first count shows that the comparison can detect neutral slots at all: after the resets it
// must list all 31 + 29 + 2 + 9 + 2 = 73 names. Without it, an empty list after start-up could
// also come from a check that finds nothing.
TEST_F(EditorTest, StartUpFillsEverySlotOfEveryHookTable)
{
    // The tables are global and keep whatever was put in them earlier in the process, so all five
    // are reset before Start.
    ModelResetHooks();
    SheetResetHooks();
    // This table is put back by copying the neutral one over it whole, where the other four have a
    // reset function.
    simShell = kNeutralSimShell;
    AnalogResetShell();
    DialogResetHooks();
    // Every slot starts neutral, so each one found filled below was filled by
    // the start-up.
    EXPECT_EQ(unfilledSlots().size(), std::size(kModelSlots) + std::size(kSheetSlots) +
                                          std::size(kSimShellSlots) + std::size(kAnalogShellSlots) +
                                          std::size(kDialogSlots));
    // A failed start ends the test here, as the slots listed afterwards would only repeat that
    // failure.
    ASSERT_TRUE(Start());
    // Kept in a variable so that the check and its message use the same list.
    std::vector<std::string> left = unfilledSlots();
    EXPECT_TRUE(left.empty()) << "still neutral after start-up:" << joined(left);
}
