// Device parameter dialogs: delays, the pulser's timing, the data sequencer
// and PROM contents, scope names, bus connections and bus numbers, and the
// travel distance of the rocket and the car.
#include "app/dialogs.h"

#include "digital/simctl.h"
#include "digital/wave.h"
#include "model/devdata.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "model/words.h"
#include "schematic/colors.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/wiredraw.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Used by both the sequencer and the PROM dialog, where it opens a different sub-dialog in each.
constexpr int idDataHelp = 10135;

// Reads a number field and checks it lies in low..high; reports the field
// with the message text (a beep for null) when it does not.
bool numberIn(HWND dialog, int id, long low, long high, const char *message, long *value)
{
    // A field that cannot be read fails before its value is compared. Unlike a format, the message
    // is passed on as it stands, so callers fill in the limits first.
    if (DlgNumber(dialog, id, value) && *value >= low && *value <= high) return true;
    FieldError(dialog, id, message);
    return false;
}

std::string rangeText(const char *format, int low, int high)
{
    return FormatMessageText(format, low, high);
}

ObjListNode *firstDevice()
{
    return FirstSelectedDevice();
}

// The first selected device when it has the type (or the second type);
// otherwise the message is shown and the dialog ends with Cancel.
ObjListNode *deviceOfType(HWND dialog, int16_t type, int16_t other, int message)
{
    // Only the first selected device counts, even if a later one has the type. Callers that accept
    // a single type pass it twice. EndDialog does not leave the calling function, so a caller must
    // return on null before it uses the device.
    ObjListNode *d = firstDevice();
    if (d && (d->type == type || d->type == other)) return d;
    DisplayMessage(message, MB_OK | MB_ICONEXCLAMATION);
    EndDialog(dialog, IDCANCEL);
    return nullptr;
}

/* ---------------------------------------------------------------------------
 * EDITDELAYBOX
 * ------------------------------------------------------------------------- */

enum : int { idDelay = 10117, idDelaySpin = 10118 };
// Limits of the delay as the user sees it. The device stores one less, so 1..14 in the field is
// 0..13 in the node.
constexpr int kDelayMin = 1, kDelayMax = 14;
const Spin kDelaySpin[] = {{idDelaySpin, idDelay, kDelayMin, kDelayMax}};

void startDelay(HWND dialog)
{
    ObjListNode *d = firstDevice();
    // A stored 0 shows as 1 and a stored 13 as 14. With nothing selected the field starts at the
    // minimum.
    SetDlgItemInt(dialog, idDelay, d ? (UINT)(d->delay + 1) : 1, TRUE);
}

bool acceptDelay(HWND dialog)
{
    // The temporary string from rangeText lives until the whole return expression is done, so its
    // pointer stays valid during numberIn.
    return numberIn(dialog, idDelay, kDelayMin, kDelayMax,
                    rangeText("Delay must be\nfrom %d to %d", kDelayMin, kDelayMax).c_str(),
                    &AppDialogs.delayValue);
}

// Gives the delay to every selected device that DelayDevice accepts and passes over the others,
// although the dialog showed only the first device's value. An entered 5 is stored as 4.
void applyDelay(HWND)
{
    for (SelNode *n = Selection.selObjectList; n; n = n->next) {
        auto *d = static_cast<ObjListNode *>(n->item);
        if (DelayDevice(d)) d->delay = (int16_t)(AppDialogs.delayValue - 1);
    }
    // The delays are stored by now; only the redraw needs the circuit window.
    if (!Sheet.IsMainWnd) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    DrawSelectedObjects(dc, dmSelected);
    ReleaseDC(Sheet.MainWnd, dc);
}

BOOL delaySpin(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_VSCROLL && SpinField(dialog, wParam, lParam, kDelaySpin, 1);
}

const DialogWork kDelay = {nullptr,    0,       startDelay, acceptDelay,
                           applyDelay, nullptr, nullptr,    delaySpin};

/* ---------------------------------------------------------------------------
 * EDITPULSERBOX
 * ------------------------------------------------------------------------- */

enum : int {
    idHigh = 10109,
    idLow = 10108,
    idNormal = 10111,
    idInvert = 10112,
    idTrigger = 10113,
    idHighSpin = 10114,
    idLowSpin = 10115,
};
// Shared by the spin controls and acceptPulser, so spinning and typing obey the same limits.
constexpr int kPulseMin = 1, kPulseMax = 100;
const Spin kPulserSpins[] = {{idHighSpin, idHigh, kPulseMin, kPulseMax},
                             {idLowSpin, idLow, kPulseMin, kPulseMax}};

// Searches the whole selection, unlike firstDevice, so a pulser selected after other devices is
// still found. Null when there is none.
ObjListNode *firstPulser()
{
    for (SelNode *n = Selection.selObjectList; n; n = n->next)
        if (static_cast<ObjListNode *>(n->item)->type == dtPulser)
            return static_cast<ObjListNode *>(n->item);
    return nullptr;
}

void startPulser(HWND dialog)
{
    // The order is inverted, low, high, trigger. These defaults, 5 for both times with neither
    // flag set, show only when no pulser is selected.
    AppDialogs.pulser = {0, 5, 5, 0};
    if (ObjListNode *d = firstPulser())
        AppDialogs.pulser = {d->pins[pwPulserInverted], d->pins[pwPulserLow], d->pins[pwPulserHigh],
                             d->pins[pwPulserTrigger]};
    SetDlgItemInt(dialog, idHigh, (UINT)AppDialogs.pulser.high, TRUE);
    SetDlgItemInt(dialog, idLow, (UINT)AppDialogs.pulser.low, TRUE);
    CheckRadioButton(dialog, idNormal, idInvert, AppDialogs.pulser.inverted ? idInvert : idNormal);
    CheckDlgButton(dialog, idTrigger, AppDialogs.pulser.trigger ? 1 : 0);
}

// The choice of normal or inverted is kept in AppDialogs as soon as it is clicked, while the times
// and the trigger are read in acceptPulser. The devices themselves change only in applyPulser.
BOOL pulserCommand(HWND dialog, int id, int)
{
    if (id != idNormal && id != idInvert) return FALSE;
    AppDialogs.pulser.inverted = id == idInvert;
    CheckRadioButton(dialog, idNormal, idInvert, id);
    return TRUE;
}

bool acceptPulser(HWND dialog)
{
    std::string message = rangeText("Pulser values must be from %d to %d", kPulseMin, kPulseMax);
    long high, low;
    // Both numbers go into locals first, so a bad low time does not leave a new high time behind
    // in AppDialogs.
    if (!numberIn(dialog, idHigh, kPulseMin, kPulseMax, message.c_str(), &high) ||
        !numberIn(dialog, idLow, kPulseMin, kPulseMax, message.c_str(), &low))
        return false;
    AppDialogs.pulser.high = (int16_t)high;
    AppDialogs.pulser.low = (int16_t)low;
    AppDialogs.pulser.trigger = IsDlgButtonChecked(dialog, idTrigger) ? 1 : 0;
    return true;
}

// Writes all four values to every selected pulser, so pulsers that differed before end up alike.
// Other selected devices are skipped.
void applyPulser(HWND)
{
    for (SelNode *n = Selection.selObjectList; n; n = n->next) {
        auto *d = static_cast<ObjListNode *>(n->item);
        if (d->type != dtPulser) continue;
        d->pins[pwPulserInverted] = AppDialogs.pulser.inverted;
        d->pins[pwPulserLow] = AppDialogs.pulser.low;
        d->pins[pwPulserHigh] = AppDialogs.pulser.high;
        d->pins[pwPulserTrigger] = AppDialogs.pulser.trigger;
    }
}

BOOL pulserSpin(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_VSCROLL && SpinField(dialog, wParam, lParam, kPulserSpins, 2);
}

// Shared by the pulser, scope name and travel dialogs. Their tables give the count 1, which must
// follow the length of this array.
const SubDialog kNetlistSub[] = {{idDeviceNetlist, BLD_EditDeviceDataDlgFunc}};
const DialogWork kPulser = {kNetlistSub,   1,       startPulser, acceptPulser, applyPulser,
                            pulserCommand, nullptr, pulserSpin};

/* ---------------------------------------------------------------------------
 * Data lists of the sequencer and the PROM: rows "  NNNN  -  HH"
 * ------------------------------------------------------------------------- */

constexpr int kDataRowMax = 13, kDataAt = 11;

// The row's number is also the index into memory, so the memory must reach index last. A device
// without memory shows 00 in every row.
void fillDataRows(HWND list, const uint8_t *memory, int first, int last)
{
    // Redrawing is off while rows are added, so that the list is not repainted for each of up to
    // 1024 rows.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    for (int n = first; n <= last; n++) {
        char row[32];
        std::snprintf(row, sizeof row, "  %04d  -  %02X", n, memory ? memory[n] : 0);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)row);
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

// Reads the hex digits back from column 11, so "3F" gives 63. A row too short to have any counts
// as 0, and the mask keeps the result within a byte.
int rowByte(HWND list, int row)
{
    std::string text = ListRow(list, row);
    return text.size() > kDataAt ? (int)std::strtol(text.c_str() + kDataAt, nullptr, 16) & 0xFF : 0;
}

// Stores the rows' bytes into the device memory (allocated when the device
// had none); a byte that differs counts a change.
void storeDataRows(ObjListNode *d, HWND list, int first)
{
    // Row 0 belongs to address first, which must be the value given to fillDataRows: 1 for the
    // sequencer and 0 for the PROM. Otherwise every byte would move to another address.
    int rows = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int row = 0; row < rows; row++) {
        int n = first + row, value = rowByte(list, row);
        // Missing memory compares as zero, so a list left at 00 neither allocates anything nor
        // counts a change.
        if (value == (d->memory ? d->memory[n] : 0)) continue;
        // Allocated at the first byte that is not zero. calloc clears it, so the rows already
        // passed over as 00 agree with it. If the allocation fails, nothing is stored.
        if (!d->memory &&
            !(d->memory = (uint8_t *)std::calloc(1, (size_t)DeviceMemorySize(d->type))))
            return;
        d->memory[n] = (uint8_t)value;
        IndicateChange();
    }
}

// Edits the hex digits of the remembered row. The reply -2 tells the list box that the key was
// dealt with and needs no further action; FALSE means it was not handled here.
BOOL dataListKey(HWND dialog, int listId, WPARAM wParam)
{
    int key = LOWORD(wParam);
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    bool letter = key >= 'A' && key <= 'Z', digit = key >= '0' && key <= '9';
    // A dataRow of -1 means that no row has been remembered yet, so there is nothing to type into.
    if (AppDialogs.dataRow < 0 || (!letter && !digit)) return FALSE;
    // G to Z are swallowed without typing, so the list box does not act on them by itself.
    if (letter && key > 'F') return -2;
    TypeIntoRow(GetDlgItem(dialog, listId), AppDialogs.dataRow, (char)key, kDataRowMax, kDataAt);
    return -2;
}

/* ---------------------------------------------------------------------------
 * EDITDATASEQ
 * ------------------------------------------------------------------------- */

enum : int {
    idPresent = 10128,
    idStart = 10127,
    idStop = 10126,
    idIncrement = 10129,
    idSeqTrigger = 10130,
    idSeqList = 10131,
    idIncrementSpin = 10132,
};
// The sequencer's addresses run from 1 to 1024, not from 0.
constexpr int kLastAddress = 1024;
const Spin kIncrementSpin[] = {{idIncrementSpin, idIncrement, 1, 99}};

void startDataSeq(HWND dialog)
{
    // Cleared before the device is looked up, so a row remembered from an earlier dialog cannot be
    // typed into.
    AppDialogs.dataRow = -1;
    // On null the dialog is already ending, and the pins below must not be touched.
    if (!(AppDialogs.sequencer = deviceOfType(dialog, dtSequencer, dtSequencer, msgNoSequencer)))
        return;
    // The settings live in the device's pin words: 11 present, 12 start, 13 stop, 14 increment and
    // 16 trigger. applyDataSeq writes the same words.
    const int16_t *w = AppDialogs.sequencer->pins;
    SetDlgItemInt(dialog, idPresent, (UINT)w[11], TRUE);
    SetDlgItemInt(dialog, idStart, (UINT)w[12], TRUE);
    SetDlgItemInt(dialog, idStop, (UINT)w[13], TRUE);
    SetDlgItemInt(dialog, idIncrement, (UINT)w[14], TRUE);
    CheckDlgButton(dialog, idSeqTrigger, w[16] ? 1 : 0);
    fillDataRows(GetDlgItem(dialog, idSeqList), AppDialogs.sequencer->memory, 1, kLastAddress);
}

// The order matters, because each check uses numbers already accepted: START is the lower limit of
// STOP, and the two together limit PRESENT. With START 10 and STOP 20, a PRESENT of 25 is refused.
bool acceptDataSeq(HWND dialog)
{
    return numberIn(dialog, idStart, 1, kLastAddress, "START be from 1 to 1024.",
                    &AppDialogs.seqStart) &&
           numberIn(dialog, idStop, AppDialogs.seqStart, kLastAddress,
                    "STOP must be from START to 1024", &AppDialogs.seqStop) &&
           numberIn(dialog, idPresent, AppDialogs.seqStart, AppDialogs.seqStop,
                    "PRESENT must be from START to STOP", &AppDialogs.seqPresent) &&
           numberIn(dialog, idIncrement, 1, 99, "INCREMENT must be from 1 to 99",
                    &AppDialogs.seqIncrement);
}

void applyDataSeq(HWND dialog)
{
    int16_t *w = AppDialogs.sequencer->pins;
    int16_t trigger = IsDlgButtonChecked(dialog, idSeqTrigger) ? 1 : 0;
    // Must come before the words are overwritten, or there would be nothing left to compare. The
    // present address is stored but is not part of this comparison.
    if (AppDialogs.seqStart != w[12] || AppDialogs.seqStop != w[13] ||
        AppDialogs.seqIncrement != w[14] || trigger != w[16])
        IndicateChange();
    w[11] = (int16_t)AppDialogs.seqPresent;
    w[12] = (int16_t)AppDialogs.seqStart;
    w[13] = (int16_t)AppDialogs.seqStop;
    // Word 15 is set along with the increment, but only when the increment really changes;
    // otherwise it keeps its own value.
    if (AppDialogs.seqIncrement != w[14]) w[14] = w[15] = (int16_t)AppDialogs.seqIncrement;
    w[16] = trigger;
    // Changed bytes are found and counted row by row, apart from the settings above. The 1 matches
    // the first address given to fillDataRows.
    storeDataRows(AppDialogs.sequencer, GetDlgItem(dialog, idSeqList), 1);
}

// Any notification from the list refreshes the remembered row, which dataListKey needs to know
// where to type.
BOOL dataSeqCommand(HWND dialog, int id, int)
{
    if (id != idSeqList) return FALSE;
    AppDialogs.dataRow = RememberRow(GetDlgItem(dialog, idSeqList), AppDialogs.dataRow);
    return TRUE;
}

// The increment is the only field here with a spin control; the other message handled is a key
// pressed in the data list.
BOOL dataSeqOther(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL) return SpinField(dialog, wParam, lParam, kIncrementSpin, 1);
    return message == WM_VKEYTOITEM ? dataListKey(dialog, idSeqList, wParam) : FALSE;
}

// The table's count of 2 must follow this array.
const SubDialog kDataSeqSubs[] = {{idDataHelp, BLD_FunctionDlgFunc},
                                  {idDeviceNetlist, BLD_EditDeviceDataDlgFunc}};
const DialogWork kDataSeq = {kDataSeqSubs,   2,       startDataSeq, acceptDataSeq, applyDataSeq,
                             dataSeqCommand, nullptr, dataSeqOther};

/* ---------------------------------------------------------------------------
 * EDITPROMDATA
 * ------------------------------------------------------------------------- */

constexpr int idPromList = 10134, kPromBytes = 32;

void startProm(HWND dialog)
{
    AppDialogs.dataRow = -1;
    // The assignment is intended: without a PROM the list stays empty while the dialog ends.
    if ((AppDialogs.prom = deviceOfType(dialog, dtPROM, dtPROM, msgNoPROM)))
        fillDataRows(GetDlgItem(dialog, idPromList), AppDialogs.prom->memory, 0, kPromBytes - 1);
}

// The dialog needs no accept step, since rowByte turns each row into a value of 0..255.
void applyProm(HWND dialog)
{
    storeDataRows(AppDialogs.prom, GetDlgItem(dialog, idPromList), 0);
}

BOOL promCommand(HWND dialog, int id, int)
{
    if (id != idPromList) return FALSE;
    AppDialogs.dataRow = RememberRow(GetDlgItem(dialog, idPromList), AppDialogs.dataRow);
    return TRUE;
}

BOOL promKey(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    return message == WM_VKEYTOITEM ? dataListKey(dialog, idPromList, wParam) : FALSE;
}

// The buttons have the same ids as in the sequencer dialog, but the help button leads to another
// function.
const SubDialog kPromSubs[] = {{idDataHelp, BLD_Function2DlgFunc},
                               {idDeviceNetlist, BLD_EditDeviceDataDlgFunc}};
const DialogWork kProm = {kPromSubs, 2,           startProm, nullptr,
                          applyProm, promCommand, nullptr,   promKey};

/* ---------------------------------------------------------------------------
 * EDITSCOPENAME
 * ------------------------------------------------------------------------- */

constexpr int idScopeName = 10051;

void startScopeName(HWND dialog)
{
    // Both scope types are taken here; acceptScopeName and applyScopeName tell them apart again.
    if (!(AppDialogs.scope = deviceOfType(dialog, dtScope, dtNamedScope, msgNoScope))) return;
    SetDlgItemText(dialog, idScopeName, GetDeviceLabel(AppDialogs.scope));
    MoveWndToXY(dialog);
}

bool acceptScopeName(HWND dialog)
{
    char name[16];
    // The length limit depends on the type: 6 for dtScope, 9 for dtNamedScope. The buffer has room
    // for either.
    GetDlgTextOnly(dialog, idScopeName, name, AppDialogs.scope->type == dtScope ? 6 : 9);
    if (!name[0]) {
        FieldErrorId(dialog, idScopeName, msgNameNeeded);
        return false;
    }
    // An unchanged name skips the uniqueness test, so that the scope's own label does not count
    // against it.
    if (std::strcmp(name, GetDeviceLabel(AppDialogs.scope)) != 0 && !UniqueDeviceLabel(name)) {
        FieldErrorId(dialog, idScopeName, msgLabelUsed);
        return false;
    }
    // Copied into AppDialogs because the local buffer is gone by the time applyScopeName runs.
    AppDialogs.scopeName = name;
    return true;
}

void applyScopeName(HWND)
{
    // With the same name no change is counted and no data saved, but the device is still redrawn
    // at the end.
    if (AppDialogs.scopeName != AppDialogs.scope->lib->name) {
        IndicateChange();
        SaveDeviceData(AppDialogs.scope, AppDialogs.scopeName.c_str(), nullptr, nullptr, nullptr,
                       nullptr);
        // Only a dtScope can affect the waveform window here, and only while that window is shown.
        // Sending WM_PAINT after the invalidation repaints it at once instead of when the message
        // queue gets to it.
        if (AppDialogs.scope->type == dtScope && Settings.Waves && Wave.WaveWindow) {
            InvalidateRect(Wave.WaveWindow, nullptr, TRUE);
            SendMessage(Wave.WaveWindow, WM_PAINT, 0, 0);
        }
    }
    DrawDeviceInWindow(AppDialogs.scope, dmSelected);
}

const DialogWork kScopeName = {kNetlistSub,    1,       startScopeName, acceptScopeName,
                               applyScopeName, nullptr, nullptr,        nullptr};

/* ---------------------------------------------------------------------------
 * EDITBUSWIRE and EDITBUSNUMBER
 * ------------------------------------------------------------------------- */

enum : int { idBusLine = 10168, idBusText = 10170, idAngle = 10171, idBusNumber = 10169 };
// One bit of a wire's flags. It is set and cleared by masking, so the other flags survive.
constexpr int16_t kAngleFlag = 0x0040;

// A bus keeps its number in its own startPin. Without a bus the number is 0.
int16_t busNumberAt(const WireListNode *bus)
{
    return bus ? bus->startPin : 0;
}

// Finds the wire for both bus dialogs. Without one it sets the cancel flag and ends the dialog,
// and the caller must return at once because busWire is null.
bool startBusDialog(HWND dialog)
{
    if ((AppDialogs.busWire = FirstSelectedWire())) return true;
    Sheet.fCancelBusWire = 1;
    EndDialog(dialog, IDCANCEL);
    return false;
}

void startBusWire(HWND dialog)
{
    if (!startBusDialog(dialog)) return;
    WireListNode *w = AppDialogs.busWire;
    CheckDlgButton(dialog, idAngle, w->flags & kAngleFlag ? 1 : 0);
    char text[64] = "not connected";
    int line = 0;
    switch (BusWireConnection(w)) {
    case 1:
        line = w->startPin;
        std::snprintf(text, sizeof text, "on Data Bus %d", busNumberAt(w->startWire));
        break;
    case 2:
        line = w->endPin;
        std::snprintf(text, sizeof text, "on Data Bus %d", busNumberAt(w->endWire));
        break;
    case 3:
        // With both ends on a bus the end pin's number is shown. A start on bus 2 and an end on
        // bus 5 read "on Bus 2 and 5".
        line = w->endPin;
        std::snprintf(text, sizeof text, "on Bus %d and %d", busNumberAt(w->startWire),
                      busNumberAt(w->endWire));
        break;
    }
    SetDlgItemInt(dialog, idBusLine, (UINT)line, TRUE);
    SetDlgItemText(dialog, idBusText, text);
    MoveWndToXY(dialog);
}

// Redraws a wire after a change of its numbers or flags, stops the digital
// simulation and counts the change.
void wireChanged(WireListNode *w, int16_t start, int16_t end, int16_t flags)
{
    // Stays null without a circuit window; the wire is then changed but not drawn.
    HDC dc = nullptr;
    if (Sheet.IsMainWnd) {
        GetaDC(Sheet.MainWnd, &dc);
        // Erased before the fields change, so that the wire is removed as it was last drawn.
        DrawWire(dc, w, dmErase, 0, 0);
    }
    w->startPin = start;
    w->endPin = end;
    w->flags = flags;
    if (dc) {
        DrawWire(dc, w, dmSelected, 0, 0);
        ReleaseDC(Sheet.MainWnd, dc);
    }
    SetSimVarsToStopped();
    IndicateChange();
}

// The upper limit is the largest number an int16_t pin can hold. The cancel flag is cleared only
// once the number is valid; cancelBus and a missing wire set it.
bool acceptBusNumber(HWND dialog, int id)
{
    if (!numberIn(dialog, id, 1, 32767, nullptr, &AppDialogs.busValue)) return false;
    Sheet.fCancelBusWire = 0;
    return true;
}

bool acceptBusWire(HWND dialog)
{
    return acceptBusNumber(dialog, idBusLine);
}

void applyBusWire(HWND dialog)
{
    WireListNode *w = AppDialogs.busWire;
    // Used as two bits: 1 selects the start pin and 2 the end pin. With connection 3 an entered 7
    // goes to both; with 0 the pins stay and only the angle flag can change.
    int connection = BusWireConnection(w);
    int16_t start = connection & 1 ? (int16_t)AppDialogs.busValue : w->startPin;
    int16_t end = connection & 2 ? (int16_t)AppDialogs.busValue : w->endPin;
    int16_t flags = IsDlgButtonChecked(dialog, idAngle) ? (int16_t)(w->flags | kAngleFlag)
                                                        : (int16_t)(w->flags & ~kAngleFlag);
    // An unchanged wire is left alone, because wireChanged would stop the simulation and count a
    // change.
    if (start != w->startPin || end != w->endPin || flags != w->flags)
        wireChanged(w, start, end, flags);
}

// Both bus dialogs have this in their cancel slot, so cancelling leaves the same flag as finding
// no wire.
void cancelBus(HWND)
{
    Sheet.fCancelBusWire = 1;
}

const DialogWork kBusWire = {nullptr,      0,       startBusWire, acceptBusWire,
                             applyBusWire, nullptr, cancelBus,    nullptr};

void startBusNumber(HWND dialog)
{
    if (!startBusDialog(dialog)) return;
    // A wire without the ifBusOrDigital flag shows 0, which is below the minimum that
    // acceptBusNumber takes.
    SetDlgItemInt(
        dialog, idBusNumber,
        AppDialogs.busWire->flags & ifBusOrDigital ? (UINT)AppDialogs.busWire->startPin : 0, TRUE);
    MoveWndToXY(dialog);
}

bool acceptBusNumberField(HWND dialog)
{
    return acceptBusNumber(dialog, idBusNumber);
}

void applyBusNumber(HWND)
{
    WireListNode *w = AppDialogs.busWire;
    // The flag is tested again, so a number entered for any other wire is ignored. The end pin and
    // flags are passed on unchanged.
    if ((w->flags & ifBusOrDigital) && AppDialogs.busValue != w->startPin)
        wireChanged(w, (int16_t)AppDialogs.busValue, w->endPin, w->flags);
}

const DialogWork kBusNumber = {nullptr,        0,       startBusNumber, acceptBusNumberField,
                               applyBusNumber, nullptr, cancelBus,      nullptr};

/* ---------------------------------------------------------------------------
 * EDITTRAVELDISTANCE
 * ------------------------------------------------------------------------- */

constexpr int idTravel = 10245, kTravelWord = 20;

// Takes the first selected device without checking its type. The sign is dropped for display: a
// rocket's stored -250 shows as 250.
void startTravel(HWND dialog)
{
    if (!(AppDialogs.vehicle = firstDevice())) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    SetDlgItemInt(dialog, idTravel, (UINT)std::abs((int)AppDialogs.vehicle->pins[kTravelWord]),
                  TRUE);
    MoveWndToXY(dialog);
}

// Checks the range itself instead of calling numberIn, because the message here is a resource id
// and not a text.
bool acceptTravel(HWND dialog)
{
    if (DlgNumber(dialog, idTravel, &AppDialogs.travel) && AppDialogs.travel >= 1 &&
        AppDialogs.travel <= 1000)
        return true;
    FieldErrorId(dialog, idTravel, msgTravelRange);
    return false;
}

// The rocket's distance is stored negative and any other device's positive: 250 becomes -250 for a
// rocket and stays 250 for the car.
void applyTravel(HWND)
{
    AppDialogs.vehicle->pins[kTravelWord] =
        (int16_t)(AppDialogs.vehicle->type == dtRocket ? -AppDialogs.travel : AppDialogs.travel);
}

const DialogWork kTravel = {kNetlistSub, 1,       startTravel, acceptTravel,
                            applyTravel, nullptr, nullptr,     nullptr};

} // namespace

// These procedures differ only in the table they hand to BLDDialogProc; the behaviour of each
// dialog is in its table's functions.
BOOL BLD_EDITDELAYDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kDelay, d, m, w, l);
}
BOOL BLD_EDITPULSERDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kPulser, d, m, w, l);
}
BOOL BLD_EDITDATASEQDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kDataSeq, d, m, w, l);
}
BOOL BLD_EDITPROMDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kProm, d, m, w, l);
}
BOOL BLD_EDITSCOPENAMEDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kScopeName, d, m, w, l);
}
BOOL BLD_EDITBUSCONNECTIONDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kBusWire, d, m, w, l);
}
BOOL BLD_EDITBUSWIRENUMBERDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kBusNumber, d, m, w, l);
}
BOOL BLD_EDITTRAVELDISTANCEDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kTravel, d, m, w, l);
}

// The template name and the procedure have to match, since the table's control ids belong to that
// template. The four UINT arguments are not used.
int BLD_EditDelayDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITDELAYBOX", BLD_EDITDELAYDLGPROC);
}
int BLD_EditPulserDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITPULSERBOX", BLD_EDITPULSERDLGPROC);
}
int BLD_EditDataSeqDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITDATASEQ", BLD_EDITDATASEQDLGPROC);
}
int BLD_EditPROMDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITPROMDATA", BLD_EDITPROMDLGPROC);
}
int BLD_EditScopeNameDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITSCOPENAME", BLD_EDITSCOPENAMEDLGPROC);
}
// The bus connection dialog is EDITBUSWIRE, which edits a wire's line number on a bus; the bus's
// own number is edited by the next function.
int BLD_EditBusConnectionDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITBUSWIRE", BLD_EDITBUSCONNECTIONDLGPROC);
}
int BLD_EditBusWireNumberDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITBUSNUMBER", BLD_EDITBUSWIRENUMBERDLGPROC);
}
int BLD_EditTravelDistanceDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITTRAVELDISTANCE", BLD_EDITTRAVELDISTANCEDLGPROC);
}
