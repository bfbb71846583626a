// Colour selection dialog: a palette colour for each display item, the
// defaults, saving them in the settings file, and the own colour of the
// selected LEDs, displays, sound and animated devices or of a plot trace.
#include "app/dialogs.h"

#include "plot/plotwin.h"
#include "app/settings.h"
#include "digital/wave.h"
#include "model/records.h"
#include "model/shared.h"
#include "model/words.h"
#include "schematic/colors.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "plot/plotrec.h"

#include <cstring>

namespace {

// These numbers have to match the control ids in the SELECTCOLORS dialog resource, since messages
// and lookups go by id alone.
enum : int { idItems = 10145, idColorName = 10537, idDefaults = 10151, idSave = 10152 };
// Also the index of the extra "All Items" row: loops up to kColorItems cover 0 to 31, and those
// that run to kAllItems take in row 32 as well.
constexpr int kAllItems = 32;
static_assert(kAllItems == kColorItems, "the working colours hold every item and All Items");

struct ColorButton {
    int16_t code;
    const char *name;
    int id;
};
// The colour buttons, each named by its colour.
enum : int {
    idRed = 10136,
    idGreen = 10137,
    idYellow = 10138,
    idBlue = 10139,
    idWhite = 10142,
    idBlack = 10143,
    idCyan = 10148,
    idMagenta = 10149,
    idGray = 10538,
    idDkGray = 10539,
    idLtGray = 10540,
    idOrange = 10547,
    idBrown = 10548,
    idLtBlue = 10549,
    idPink = 10550,
};
// Rows are found by code or by button id, so their order is free. Raising kColorCodes without
// adding a row would leave a zeroed entry with a null name.
const ColorButton kColors[kColorCodes] = {
    {ccRed, "Red", idRed},           {ccYellow, "Yellow", idYellow},
    {ccGreen, "Green", idGreen},     {ccBlue, "Blue", idBlue},
    {ccCyan, "Cyan", idCyan},        {ccMagenta, "Magenta", idMagenta},
    {ccWhite, "White", idWhite},     {ccGray, "Gray", idGray},
    {ccLtGray, "Lt Gray", idLtGray}, {ccDkGray, "Dk Gray", idDkGray},
    {ccBlack, "Black", idBlack},     {ccLtBlue, "LtBlue", idLtBlue},
    {ccPink, "Pink", idPink},        {ccOrange, "Orange", idOrange},
    {ccBrown, "Brown", idBrown},
};

// Indexed by item code, with "All Items" last at 32. The texts must stay distinct, because
// listSelection finds the item by its text.
const char *const kItemNames[kAllItems + 1] = {
    "Wire",        "High",          "Low",           "3-State",     "Grid",      "Select",
    "Dot",         "Device",        "Waveform",      "Text",        "7-Segment", "Break Box",
    "Key Cap",     "LED",           "Gate",          "Instrument",  "Symbol",    "Macro",
    "Ascii Disp",  "Pin",           "Wave X-Cursor", "Wave Grid",   "Wave Text", "Circuit Bkgnd",
    "Wave Bkgnd",  "Bus Wire",      "Bus Numbers",   "Device Text", "Sound",     "Object",
    "Symbol Text", "Wave Y-Cursor", "All Items",
};

// While no colour has been chosen (-1) the label keeps the text it has.
void showChosen(HWND dialog)
{
    if (AppDialogs.chosenColor >= 0)
        SetDlgItemText(dialog, idColorName, NameOfColor(AppDialogs.chosenColor));
}

// A colour chosen now (-1 for none) goes to the current item, or for
// "All Items" to every item but the two backgrounds.
void takeColor(HWND dialog, int color)
{
    if (color >= 0) {
        AppDialogs.chosenColor = color;
        // Before a list row is chosen currentItem is -1; the colour then only becomes the chosen
        // one and changes no item.
        if (AppDialogs.currentItem >= 0 && AppDialogs.currentItem <= kAllItems)
            AppDialogs.working[AppDialogs.currentItem] = (int16_t)color;
        if (AppDialogs.currentItem == kAllItems)
            for (int i = 0; i < kColorItems; i++)
                if (i != ciCircuitBkgnd && i != ciWaveBkgnd) AppDialogs.working[i] = (int16_t)color;
    }
    showChosen(dialog);
}

// Makes the selected row the current item and shows its colour.
void listSelection(HWND dialog)
{
    HWND list = GetDlgItem(dialog, idItems);
    LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (row < 0 || row > kAllItems) return;
    std::string text = ListRow(list, (int)row);
    // The row is matched by its text and not its number, so the list may order its rows as it
    // likes. A text that fits no single item leaves "All Items" as the current item.
    AppDialogs.currentItem = kAllItems;
    for (int i = 0; i < kColorItems; i++)
        if (text == NameOfItem(i, AppDialogs.specialItem)) {
            AppDialogs.currentItem = i;
            break;
        }
    // For a single item its own colour is written back unchanged, which just updates the label.
    // "All Items" passes -1, so choosing that row alone recolours nothing; that takes a colour
    // button.
    takeColor(dialog, AppDialogs.currentItem < kColorItems
                          ? AppDialogs.working[AppDialogs.currentItem]
                          : -1);
}

// Fills the working colours and the list, and finds the special item: the one whose row stands for
// the selected devices or trace instead of the general colour.
void startColors(HWND dialog)
{
    AppDialogs.currentItem = AppDialogs.specialItem = AppDialogs.chosenColor = -1;
    AppDialogs.specialDevice = nullptr;
    int traceColor = -1;
    // The first selected object whose type has a colour item decides. Its list node is kept, so
    // the selection list must stay as it is until applyColors has walked it.
    for (SelNode *n = Selection.selObjectList; n; n = n->next) {
        int item = TypeColourItem(static_cast<ObjListNode *>(n->item)->type);
        if (item >= 0) {
            AppDialogs.specialItem = item;
            AppDialogs.specialDevice = n;
            break;
        }
    }
    // A trace counts only when no such device is selected. traceColor stays -1 otherwise, which is
    // how the code below tells the two cases apart.
    if (AppDialogs.specialItem < 0 && Session.PlotWindowIndex >= 0 &&
        (traceColor = SelectedTraceColor()) >= 0)
        AppDialogs.specialItem = ciWaveform;
    // The dialog edits this copy; Drawing.DefinedColors keeps its values until applyColors runs.
    for (int i = 0; i < kColorItems; i++)
        AppDialogs.working[i] = Drawing.DefinedColors[i];
    AppDialogs.working[kAllItems] = 0;
    if (AppDialogs.specialItem >= 0)
        AppDialogs.working[AppDialogs.specialItem] =
            traceColor >= 0
                ? (int16_t)traceColor
                : static_cast<ObjListNode *>(AppDialogs.specialDevice->item)->pins[pwColour];
    HWND list = GetDlgItem(dialog, idItems);
    for (int i = 0; i <= kAllItems; i++)
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)NameOfItem(i, AppDialogs.specialItem));
    if (AppDialogs.specialItem >= 0) {
        for (int row = 0; row < kColorItems; row++)
            if (ListRow(list, row) == NameOfItem(AppDialogs.specialItem, AppDialogs.specialItem)) {
                SendMessage(list, LB_SETCURSEL, (WPARAM)row, 0);
                // LB_SETCURSEL sends no LBN_SELCHANGE, so the notification is sent by hand to make
                // the row current and show its colour.
                SendMessage(dialog, WM_COMMAND, idItems, MAKELPARAM((UINT_PTR)list, LBN_SELCHANGE));
                break;
            }
    }
    CenterWindow(dialog);
}

void applyColors(HWND)
{
    // Compared before the loop below copies the working colours, after which no difference would
    // be left to see.
    bool waveChanged = false;
    for (int item : {ciWaveXCursor, ciWaveGrid, ciWaveText, ciWaveBkgnd, ciWaveYCursor})
        waveChanged = waveChanged || AppDialogs.working[item] != Drawing.DefinedColors[item];
    for (int item = 0; item < kColorItems; item++) {
        // With an LED selected, the general LED colour stays and the new one goes to the devices.
        // With no special item (-1) every item is copied.
        if (item != AppDialogs.specialItem || AppDialogs.specialItem == ciWaveform) {
            Drawing.DefinedColors[item] = AppDialogs.working[item];
            continue;
        }
        // Nodes before specialDevice had no colour item, so starting there misses none. Each later
        // device that has one takes this same colour, even when its type differs from the first.
        for (SelNode *n = AppDialogs.specialDevice; n; n = n->next) {
            auto *d = static_cast<ObjListNode *>(n->item);
            if (TypeColourItem(d->type) >= 0) d->pins[pwColour] = AppDialogs.working[item];
        }
    }
    if (waveChanged) {
        if (Settings.Waves && Wave.WaveWindow) {
            InvalidateRect(Wave.WaveWindow, nullptr, TRUE);
            SendMessage(Wave.WaveWindow, WM_PAINT, 0, 0);
        } else if (Settings.AnalogWaves) {
            for (int i = 0; i < kPlotWindows; i++)
                if (HWND plot = PlotWindowAt(i)) InvalidateRect(plot, nullptr, TRUE);
        }
    }
    RepaintCircuit();
}

BOOL colorsCommand(HWND dialog, int id, int)
{
    switch (id) {
    case idItems: listSelection(dialog); return TRUE;
    case idDefaults:
        GetDefaultColors(AppDialogs.working);
        // The label follows the current item's default; with "All Items" or no item current, -1
        // leaves the chosen colour alone.
        takeColor(dialog, AppDialogs.currentItem >= 0 && AppDialogs.currentItem < kColorItems
                              ? AppDialogs.working[AppDialogs.currentItem]
                              : -1);
        return TRUE;
    case idSave:
        // The file first: when it cannot be rewritten the dialog stays open.
        if (SaveSettingsColors(AppDialogs.working)) {
            EndDialog(dialog, IDOK);
            // EndDialog only marks the dialog to close, so the colours are still applied within
            // this call.
            applyColors(dialog);
        }
        return TRUE;
    }
    for (const ColorButton &c : kColors)
        if (c.id == id) {
            takeColor(dialog, c.code);
            return TRUE;
        }
    return FALSE;
}

const DialogWork kColorsWork = {nullptr,       0,       startColors, nullptr, applyColors,
                                colorsCommand, nullptr, nullptr};

} // namespace

const char *NameOfColor(int code)
{
    for (const ColorButton &c : kColors)
        if (c.code == code) return c.name;
    return "Unknown";
}

// Passing special equal to item gives the name for the selection: (ciLED, ciLED) is "Sel-LED",
// while (ciLED, -1) is "LED". Items without such a name keep their plain one.
const char *NameOfItem(int item, int special)
{
    if (item < 0 || item > kAllItems) return "Unknown";
    if (item == special) {
        switch (item) {
        case ciWaveform: return "Sel-Wave";
        case ciSevenSeg: return "Sel-Segment";
        case ciLED: return "Sel-LED";
        case ciSound: return "Sel-Sound";
        case ciObject: return "Sel-Object";
        }
    }
    return kItemNames[item];
}

BOOL BLD_SELECTCOLORSDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kColorsWork, d, m, w, l);
}

int BLD_SelectColorsDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "SELECTCOLORS", BLD_SELECTCOLORSDLGPROC);
}
