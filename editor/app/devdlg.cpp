// Device data and display dialogs: a device's strings, flags and prefixes,
// its package pin numbers, the display flags of the selected devices and the
// circuit-wide display overrides.
#include "app/dialogs.h"

#include "model/devdata.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Several dialogs here share these control ids: idName serves the device data and pin dialogs, the
// label, designation and package boxes serve the device data and device display dialogs, and
// idShowAll and idHideAll serve both display dialogs. A changed value therefore has to be changed
// in each dialog template that uses it.
enum : int {
    idName = 10176,
    idLabel = 10173,
    idDesig = 10174,
    idPackage = 10175,
    idBus = 10225,
    idZirov = 10226,
    idNameShown = 10202,
    idLabelShown = 10223,
    idDesigShown = 10224,
    idPackageShown = 10227,
    idAnalog = 10305,
    idDigital = 10306,
    idNoNetlist = 10307,
    idNoParts = 10308,
    idZirovPrefix = 10243,
    idDesigPrefix = 10242,
    idPins = 10177,
    idSave = 10152,
    idPinList = 10182,
    idPinNames = 10230,
    idPinNumbers = 10229,
    idDefaultPins = 10240,
    idShowAll = 10237,
    idHideAll = 10238,
    idDefaultAll = 10529,
};

// The cast to unsigned char is needed here and in the two functions below: the ctype functions are
// undefined for negative values, which a plain char above 127 can have.
bool isLetter(char c)
{
    return std::isalpha((unsigned char)c) != 0;
}
char upper(char c)
{
    return (char)std::toupper((unsigned char)c);
}
char lower(char c)
{
    return (char)std::tolower((unsigned char)c);
}

// Pin rows and pin-number checks take pins 1..63 while the library pin is
// drawn on a side.
bool sidePin(const ObjLibNode *lib, int pin)
{
    // strchr also finds the terminating zero of its string, so a direction of 0 would pass the
    // first test; the second one rules it out.
    return lib && std::strchr("lrud", lib->pinTable[pin].direction) &&
           lib->pinTable[pin].direction != 0;
}

// A library name that ends in '~' is not offered for display. The device must have a library
// record, which startDeviceData makes sure of before it asks.
bool nameHidden(const ObjListNode *d)
{
    return NameEndsWith(d->lib->name, '~');
}

// Offset 0 means the device has no such string.
bool hasString(const ObjListNode *d, int16_t offset)
{
    return d->s.data && offset != 0;
}

// A masked flag arrives as its bit value, and the bool brings it down to 0 or 1. Passed on as it
// is, a bit of value 2 would put a three-state box into its indeterminate state.
void setCheck(HWND dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? 1 : 0);
}

/* ---------------------------------------------------------------------------
 * EDITDEVICEDATA
 * ------------------------------------------------------------------------- */

struct StringField {
    // The edit field is limited to size - 1 characters, and applyDeviceData reads the field back
    // with the full size.
    int id, size; // size: characters kept + 1
};
// The order is a contract: the offsets in startDeviceData and the arguments applyDeviceData passes
// to SaveDeviceData follow it index by index. A row moved here without the other two would store
// one string in the place of another.
const StringField kStrings[] = {
    {idLabel, 16}, {idDesig, 8}, {idPackage, 16}, {idBus, 64}, {idZirov, 255},
};

// The netlist prefix as the field shows it: the letter in upper case, then
// 'Z' for a zener diode, 'P' or 'N' for the polarity of J, M, Q and Z.
std::string prefixText(char prefix)
{
    // Returning early also keeps a zero prefix away from strchr below, which would find it as the
    // end of the string. Examples: 'd' gives "DZ", 'D' gives "D ", 'Q' gives "QN" and 'q' gives
    // "QP". prefixFromText turns each of these back into the same letter.
    if (!prefix) return "";
    std::string text(1, upper(prefix));
    if (prefix == 'd')
        text += 'Z';
    else if (std::strchr("JMQZ", upper(prefix)))
        text += prefix == upper(prefix) ? 'N' : 'P';
    else
        text += ' ';
    return text;
}

void startDeviceData(HWND dialog)
{
    AppDialogs.saveToLibrary = false;
    // The device is remembered here, and the check and apply steps work on it rather than asking
    // for the selection again.
    AppDialogs.dataDevice = FirstSelectedDevice();
    ObjListNode *d = AppDialogs.dataDevice;
    if (!d || !d->lib) {
        // With nothing to edit the dialog ends as cancelled before a field is filled.
        EndDialog(dialog, IDCANCEL);
        return;
    }
    SetDlgItemText(dialog, idName, StrMinusTildeAndMinus(d->lib->name));
    const int16_t offsets[5] = {d->s.labelOffset, d->s.desigOffset, d->s.packageOffset,
                                d->s.busOffset, d->s.zirovOffset};
    for (int i = 0; i < 5; i++) {
        // EM_LIMITTEXT restricts what the user types; it does not shorten text set by the program.
        SendDlgItemMessage(dialog, kStrings[i].id, EM_LIMITTEXT, (WPARAM)kStrings[i].size - 1, 0);
        SetDlgItemText(dialog, kStrings[i].id, DeviceString(d->s, offsets[i]));
    }
    if (nameHidden(d))
        EnableWindow(GetDlgItem(dialog, idNameShown), FALSE);
    else
        setCheck(dialog, idNameShown, d->flags & ifShowName);
    // This box has three states: 1 shows the label, 2 shows it in place of the name, 0 does
    // neither. ifShowLabel wins when both flags are set.
    CheckDlgButton(dialog, idLabelShown,
                   d->flags & ifShowLabel     ? 1
                   : d->flags & ifLabelAsName ? 2
                                              : 0);
    setCheck(dialog, idDesigShown, d->flags & ifShowDesig);
    setCheck(dialog, idPackageShown, d->flags & ifShowPackage);
    setCheck(dialog, idAnalog, d->flags & ifTapOrAnalog);
    setCheck(dialog, idDigital, d->flags & ifBusOrDigital);
    setCheck(dialog, idNoNetlist, d->flags & ifNoNetlist);
    setCheck(dialog, idNoParts, d->flags & ifNoPartsList);
    SetDlgItemText(dialog, idZirovPrefix, prefixText(d->s.zirovPrefix).c_str());
    SetDlgItemText(dialog, idDesigPrefix, d->s.desigPrefix);
    CenterWindow(dialog);
    // The snapshot must be taken last, after the fields and boxes are filled. takeDeviceData
    // compares against it, so a control set later would count as an edit by the user.
    AppDialogs.dataShown = DialogControls(dialog);
}

// The bus data with every white-space character removed.
std::string withoutBlanks(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (!std::isspace((unsigned char)c)) out += c;
    return out;
}

// Checks bus data ("NAME=1,2;NAME=3"): the error text, or "" when good. Pin
// numbers that a visible pin of the device carries may not be used.
std::string busDataError(const ObjListNode *d, const std::string &bus)
{
    // The scan alternates between a name and its pin numbers. For "A=7,14;B=3" it reads name A,
    // then 7 and 14, and the ';' brings it back to expecting a name, B, with number 3. A clash
    // with a visible pin is collected and the scan goes on, while a syntax error stops it.
    std::string visible = LoadText(msgVisiblePins), parseError;
    size_t p = 0, n = bus.size();
    bool name = true, listed = false;
    while (p < n) {
        if (name) {
            if (!isLetter(bus[p])) {
                parseError = LoadText(msgBusNameLetter);
                break;
            }
            while (p < n && std::isalnum((unsigned char)bus[p]))
                p++;
            if (p >= n || (bus[p] != '=' && bus[p] != ';')) {
                parseError = LoadText(msgBusNameEquals);
                break;
            }
            p++;
            name = false;
            continue;
        }
        long number = 0;
        size_t start = p;
        // The bound keeps number from overflowing on a long run of digits. "1234567" stops at
        // 123456, which is beyond the range of the 16-bit pin numbers and so matches none, and the
        // next loop passes over the rest of the digits.
        while (p < n && std::isdigit((unsigned char)bus[p]) && number < 100000)
            number = number * 10 + (bus[p++] - '0');
        while (p < n && std::isdigit((unsigned char)bus[p]))
            p++;
        if (p == start || number == 0) {
            parseError = LoadText(msgBadPinNumber);
            break;
        }
        // Pins are compared up to the first one that is not on a side, the same range the pin
        // dialog lists.
        for (int pin = 1; pin <= 63 && sidePin(d->lib, pin); pin++)
            if (d->s.pinNumbers[pin] == number) {
                visible += std::to_string(number) + ",";
                listed = true;
            }
        if (p >= n) break;
        // A ';' switches back to reading a name; after another separator the next number is read.
        name = bus[p++] == ';';
    }
    // Clashing pins take precedence over a syntax error found later in the same text.
    if (listed) return visible + "\nmay not be used in BusData.";
    return parseError;
}

// Checks the fields; a change is counted when they differ from what was
// shown, or when the library's record takes them (toLibrary).
bool takeDeviceData(HWND dialog, bool toLibrary)
{
    // The fields are checked before anything is changed, so a refused entry leaves the device and
    // the circuit's change state as they were.
    std::string bus = withoutBlanks(DlgText(dialog, idBus, 64));
    if (!bus.empty()) {
        std::string error = busDataError(AppDialogs.dataDevice, bus);
        if (!error.empty()) {
            FieldError(dialog, idBus, error.c_str());
            return false;
        }
    }
    // An empty prefix is taken (the device keeps none); one typed must begin
    // with a letter.
    for (int id : {idDesigPrefix, idZirovPrefix}) {
        std::string prefix = DlgText(dialog, id, 8);
        if (!prefix.empty() && !isLetter(prefix[0])) {
            FieldErrorId(dialog, id, msgFirstAlphabetic);
            return false;
        }
    }
    // OK on the data as it was shown changes nothing.
    if (toLibrary || DialogControls(dialog) != AppDialogs.dataShown) IndicateChange();
    // applyDeviceData reads the field again, so the text without blanks has to be put back for it
    // to be the one stored. Doing this after the comparison keeps the removal of blanks from
    // counting as an edit.
    SetDlgItemText(dialog, idBus, bus.c_str());
    return true;
}

// This is the check without the library; the Save button calls takeDeviceData itself with true.
bool acceptDeviceData(HWND dialog)
{
    return takeDeviceData(dialog, false);
}

void applyDeviceFlags(HWND dialog, ObjListNode *d)
{
    // The flags are built in a copy and stored once at the end, so the device does not pass
    // through half-set states.
    int16_t flags = d->flags;
    if (!nameHidden(d))
        SetObjFlags(IsDlgButtonChecked(dialog, idNameShown), TRUE, &flags, ifShowName);
    // A Visible box keeps the user's choice while its string is empty: only a
    // string there is drawn, and one entered again shows as chosen.
    UINT label = IsDlgButtonChecked(dialog, idLabelShown);
    // This sees the new label, because applyDeviceData stores the strings before it calls here.
    bool hasLabel = hasString(d, d->s.labelOffset);
    SetObjFlags(label, TRUE, &flags, ifShowLabel);
    SetObjFlags(IsDlgButtonChecked(dialog, idDesigShown), TRUE, &flags, ifShowDesig);
    SetObjFlags(IsDlgButtonChecked(dialog, idPackageShown), TRUE, &flags, ifShowPackage);
    SetObjFlags(IsDlgButtonChecked(dialog, idAnalog), TRUE, &flags, ifTapOrAnalog);
    SetObjFlags(IsDlgButtonChecked(dialog, idDigital), TRUE, &flags, ifBusOrDigital);
    SetObjFlags(IsDlgButtonChecked(dialog, idNoNetlist), TRUE, &flags, ifNoNetlist);
    SetObjFlags(IsDlgButtonChecked(dialog, idNoParts), TRUE, &flags, ifNoPartsList);
    // The indeterminate state means the label stands in for the name, which takes ifShowName set
    // and ifShowLabel clear, whatever the name box says. Without a label there is nothing to stand
    // in, and ifLabelAsName is cleared.
    if (hasLabel && label == BST_INDETERMINATE)
        flags = (int16_t)((flags | ifLabelAsName | ifShowName) & ~ifShowLabel);
    else
        flags = (int16_t)(flags & ~ifLabelAsName);
    d->flags = flags;
}

// The netlist prefix from its field: a letter in upper case, lowered by a
// second character 'Z' (zener) or 'P' (P-type).
char prefixFromText(const std::string &text)
{
    if (text.empty() || !isLetter(text[0])) return 0;
    char prefix = upper(text[0]);
    char second = text.size() > 1 ? upper(text[1]) : 0;
    // The second character matters only for these letters: "DZ" gives 'd' and "qp" gives 'q', but
    // "RP" stays 'R'.
    if (second == 'Z' && prefix == 'D') return 'd';
    if (second == 'P' && std::strchr("JMQZ", prefix)) return lower(prefix);
    return prefix;
}

void applyDeviceData(HWND dialog)
{
    ObjListNode *d = AppDialogs.dataDevice;
    // The device is erased with its old strings and flags and drawn again once all are stored; a
    // change before this line would leave remains of the old drawing.
    DrawDeviceInWindow(d, dmErase);
    std::string text[5];
    for (int i = 0; i < 5; i++)
        text[i] = DlgText(dialog, kStrings[i].id, kStrings[i].size);
    SaveDeviceData(d, text[0].c_str(), text[1].c_str(), text[2].c_str(), text[3].c_str(),
                   text[4].c_str());
    applyDeviceFlags(dialog, d);
    d->s.zirovPrefix = prefixFromText(DlgText(dialog, idZirovPrefix, 8));
    std::string prefix = DlgText(dialog, idDesigPrefix, 5);
    // The whole array is cleared first, so an empty field leaves no prefix, and SetAutoDesignation
    // then passes over the device.
    std::memset(d->s.desigPrefix, 0, sizeof d->s.desigPrefix);
    if (isLetter(prefix[0]))
        std::snprintf(d->s.desigPrefix, sizeof d->s.desigPrefix, "%s", prefix.c_str());
    // This comes after the strings, flags and prefixes are set, because the library record is
    // filled from the device.
    if (AppDialogs.saveToLibrary) SaveLibDeviceData(d->lib, d);
    DrawDeviceInWindow(d, dmSelected);
}

// "Save...": OK that also stores the data in the library record, after the
// user agreed.
BOOL deviceDataCommand(HWND dialog, int id, int)
{
    if (id != idSave) return FALSE;
    // Answering No returns TRUE: the button has been dealt with and the dialog stays open.
    if (DisplayMessage(msgLibraryDataChanged, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return TRUE;
    if (!takeDeviceData(dialog, true)) return TRUE;
    // The mark must be set before applyDeviceData, which reads it; startDeviceData clears it for
    // the next use.
    AppDialogs.saveToLibrary = true;
    // EndDialog only marks the dialog for closing. Its controls exist until the dialog procedure
    // returns, so applyDeviceData can still read them.
    EndDialog(dialog, IDOK);
    applyDeviceData(dialog);
    return TRUE;
}

// The Pins button opens the pin dialog on top of this one. The number that follows this table in
// kDeviceData is its row count and has to change with it.
const SubDialog kDeviceDataSubs[] = {{idPins, BLD_PinsDlgFunc}};
const DialogWork kDeviceData = {
    kDeviceDataSubs,   1,       startDeviceData, acceptDeviceData, applyDeviceData,
    deviceDataCommand, nullptr, nullptr};

/* ---------------------------------------------------------------------------
 * EDITDEVICEPINDATA
 * ------------------------------------------------------------------------- */

constexpr int kPinRowMax = 15, kPinNumberAt = 14;

// The numbers are passed in so that the same code can list the device's own or the library's
// defaults. Pin n lands in row n - 1, which applyPins relies on, so the list must keep the order
// of insertion.
void fillPinRows(HWND dialog, const int16_t *numbers)
{
    HWND list = GetDlgItem(dialog, idPinList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int pin = 1; pin <= 63 && sidePin(AppDialogs.pinDevice->lib, pin); pin++) {
        char row[48];
        // With a name of up to six characters the number starts at index 14, kPinNumberAt: three
        // spaces, six for the name, a tab, a dash and three spaces. Pin "CLK" with number 5 has
        // "05" at 14 and 15.
        std::snprintf(row, sizeof row, "   %-6s\t-   %02d",
                      AppDialogs.pinDevice->lib->pinTable[pin].name, (int)numbers[pin]);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)row);
    }
}

void startPins(HWND dialog)
{
    // -1 means that no row has been chosen yet, and pinsKey ignores digits until one is.
    AppDialogs.pinRow = -1;
    AppDialogs.pinDevice = FirstSelectedDevice();
    if (!AppDialogs.pinDevice || !AppDialogs.pinDevice->lib) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    SetDlgItemText(dialog, idName, StrMinusTildeAndMinus(AppDialogs.pinDevice->lib->name));
    setCheck(dialog, idPinNames, AppDialogs.pinDevice->flags & ifShowPinNames);
    setCheck(dialog, idPinNumbers, AppDialogs.pinDevice->flags & ifShowPinNumbers);
    fillPinRows(dialog, AppDialogs.pinDevice->s.pinNumbers);
}

BOOL pinsCommand(HWND dialog, int id, int)
{
    if (id == idPinList) {
        AppDialogs.pinRow = RememberRow(GetDlgItem(dialog, idPinList), AppDialogs.pinRow);
        return TRUE;
    }
    if (id == idDefaultPins) {
        // Only the list changes here; the device takes the default numbers in applyPins.
        fillPinRows(dialog, AppDialogs.pinDevice->lib->s.pinNumbers);
        return TRUE;
    }
    return FALSE;
}

// Digits typed into the list go into the remembered row's number.
BOOL pinsKey(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_VKEYTOITEM) return FALSE;
    // The message carries a virtual key code, which for the main digit keys equals the character
    // '0' to '9'. Digits of the numeric keypad have other codes and are not taken.
    int key = LOWORD(wParam);
    if (AppDialogs.pinRow < 0 || key < '0' || key > '9') return FALSE;
    TypeIntoRow(GetDlgItem(dialog, idPinList), AppDialogs.pinRow, (char)key, kPinRowMax,
                kPinNumberAt);
    // -2 tells the list box that the key has been handled completely, so it does not also move its
    // selection.
    return -2;
}

void applyPins(HWND dialog)
{
    ObjListNode *d = AppDialogs.pinDevice;
    DrawDeviceInWindow(d, dmErase);
    SetObjFlags(IsDlgButtonChecked(dialog, idPinNames), TRUE, &d->flags, ifShowPinNames);
    SetObjFlags(IsDlgButtonChecked(dialog, idPinNumbers), TRUE, &d->flags, ifShowPinNumbers);
    HWND list = GetDlgItem(dialog, idPinList);
    int rows = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    // The limit of 64 keeps the index within pins 1 to 63, the range fillPinRows lists.
    for (int pin = 1; pin <= rows && pin < 64; pin++) {
        std::string row = ListRow(list, pin - 1);
        // A row too short to hold a number counts as 0, which pinWithoutNumber reports as missing.
        int number = row.size() > kPinNumberAt ? std::atoi(row.c_str() + kPinNumberAt) : 0;
        // Only a number that differs marks the circuit changed, so accepting the list as it was
        // shown does not.
        if (number != d->s.pinNumbers[pin]) {
            IndicateChange();
            d->s.pinNumbers[pin] = (int16_t)number;
        }
    }
    DrawDeviceInWindow(d, dmSelected);
}

const DialogWork kPinData = {nullptr,   0,           startPins, nullptr,
                             applyPins, pinsCommand, nullptr,   pinsKey};

/* ---------------------------------------------------------------------------
 * DEVICEDISPLAYDATA
 * ------------------------------------------------------------------------- */

struct DisplayBit {
    int id;
    int16_t bit;
};
// The position in this table is also the index into the state array of startDisplayData, whose
// size of 6 has to grow with it.
const DisplayBit kDisplayBits[] = {
    {idNameShown, ifShowName},       {idLabelShown, ifShowLabel},  {idDesigShown, ifShowDesig},
    {idPackageShown, ifShowPackage}, {idPinNames, ifShowPinNames}, {idPinNumbers, ifShowPinNumbers},
};

// Whether a device has what a display bit would show.
BOOL displayAvailable(const ObjListNode *d, int16_t bit)
{
    switch (bit) {
    case ifShowLabel: return hasString(d, d->s.labelOffset);
    case ifShowDesig: return hasString(d, d->s.desigOffset);
    case ifShowPackage: return hasString(d, d->s.packageOffset);
    default: return TRUE;
    }
}

// Selected pictures are passed over for both reading and storing the flags, so the boxes reflect
// the same devices that are changed later.
template <class Visit> void eachDisplayedDevice(Visit visit)
{
    for (SelNode *n = Selection.selObjectList; n; n = n->next) {
        auto *d = static_cast<ObjListNode *>(n->item);
        if (d->type != dtPicture) visit(d);
    }
}

void startDisplayData(HWND dialog)
{
    // -1 means no device seen yet, 0 or 1 that the devices so far agree, and 2 that they differ,
    // which is the indeterminate state of a check box. Devices with 1, 1, 0 give 1, 1, 2, and 2
    // then stays because has is never 2.
    int state[6] = {-1, -1, -1, -1, -1, -1};
    eachDisplayedDevice([&](ObjListNode *d) {
        for (int i = 0; i < 6; i++) {
            int has = (d->flags & kDisplayBits[i].bit) ? 1 : 0;
            state[i] = state[i] < 0 ? has : state[i] == has ? has : 2;
        }
    });
    // Each visited device sets all six states, so the first one tells whether there was a device
    // at all.
    if (state[0] < 0) {
        EndDialog(dialog, IDOK);
        return;
    }
    for (int i = 0; i < 6; i++)
        CheckDlgButton(dialog, kDisplayBits[i].id, (UINT)state[i]);
    MoveWndToXY(dialog);
}

// The two buttons only set the boxes; the devices change in applyDisplayData.
BOOL displayDataCommand(HWND dialog, int id, int)
{
    if (id != idShowAll && id != idHideAll) return FALSE;
    for (const DisplayBit &b : kDisplayBits)
        CheckDlgButton(dialog, b.id, id == idShowAll ? 1 : 0);
    return TRUE;
}

void applyDisplayData(HWND dialog)
{
    eachDisplayedDevice([&](ObjListNode *d) {
        DrawDeviceInWindow(d, dmErase);
        for (const DisplayBit &b : kDisplayBits) {
            // A name ending in '~' stays out of this, so Show All does not turn on a name that the
            // device data dialog refuses to offer.
            if (b.bit == ifShowName && nameHidden(d)) continue;
            SetObjFlags(IsDlgButtonChecked(dialog, b.id), displayAvailable(d, b.bit), &d->flags,
                        b.bit);
        }
        DrawDeviceInWindow(d, dmSelected);
    });
}

const DialogWork kDisplayData = {
    nullptr, 0, startDisplayData, nullptr, applyDisplayData, displayDataCommand, nullptr, nullptr};

/* ---------------------------------------------------------------------------
 * CIRCUITDISPLAYDATA
 * ------------------------------------------------------------------------- */

struct DisplayGroup {
    // Both values 0 mean the default, where neither override is in force.
    BOOL *show, *hide;
    int defaultId; // show and hide follow it
};
// The Default button of each row; Show and Hide are the two ids after it.
enum : int {
    idNameDefault = 10206,
    idLabelDefault = 10209,
    idDesigDefault = 10212,
    idPackageDefault = 10215,
    idPinNumbersDefault = 10231,
    idPinNamesDefault = 10234,
};
const DisplayGroup kGroups[] = {
    {&Settings.fShowDeviceName, &Settings.fHideDeviceName, idNameDefault},
    {&Settings.fShowDeviceLabel, &Settings.fHideDeviceLabel, idLabelDefault},
    {&Settings.fShowDesignation, &Settings.fHideDesignation, idDesigDefault},
    {&Settings.fShowPackage, &Settings.fHidePackage, idPackageDefault},
    {&Settings.fShowPinNames, &Settings.fHidePinNames, idPinNamesDefault},
    {&Settings.fShowPinNumbers, &Settings.fHidePinNumbers, idPinNumbersDefault},
};

void checkGroup(HWND dialog, const DisplayGroup &g, int choice)
{
    // CheckRadioButton clears the other buttons between the first and last id, so the three ids of
    // a row must be consecutive: 10206 to 10208 for the name row, with choice 2 checking 10208.
    CheckRadioButton(dialog, g.defaultId, g.defaultId + 2, g.defaultId + choice);
}

void startCircuitDisplay(HWND dialog)
{
    // Show wins if both settings should be on.
    for (const DisplayGroup &g : kGroups)
        checkGroup(dialog, g, *g.show ? 1 : *g.hide ? 2 : 0);
    MoveWndToXY(dialog);
}

BOOL circuitDisplayCommand(HWND dialog, int id, int)
{
    // -1 marks an id that is none of the three buttons and is left unhandled.
    int choice = id == idShowAll ? 1 : id == idHideAll ? 2 : id == idDefaultAll ? 0 : -1;
    if (choice < 0) return FALSE;
    for (const DisplayGroup &g : kGroups)
        checkGroup(dialog, g, choice);
    return TRUE;
}

void applyCircuitDisplay(HWND dialog)
{
    for (const DisplayGroup &g : kGroups) {
        *g.show = IsDlgButtonChecked(dialog, g.defaultId + 1) ? 1 : 0;
        *g.hide = IsDlgButtonChecked(dialog, g.defaultId + 2) ? 1 : 0;
    }
    // The settings apply to the whole circuit, so it is repainted as a whole rather than device by
    // device.
    RepaintCircuit();
}

const DialogWork kCircuitDisplay = {
    nullptr, 0,      startCircuitDisplay, nullptr, applyCircuitDisplay, circuitDisplayCommand,
    nullptr, nullptr};

} // namespace

// A dialog procedure has a fixed signature with no room for the DialogWork table, so each dialog
// gets a small procedure of its own that adds it.
BOOL BLD_EDITDEVICEDATADLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kDeviceData, d, m, w, l);
}
BOOL BLD_PINSDLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kPinData, d, m, w, l);
}
BOOL BLD_DEVICEDISPLAYDATADLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kDisplayData, d, m, w, l);
}
BOOL BLD_CIRCUITDISPLAYDATADLGPROC(HWND d, UINT m, WPARAM w, LPARAM l)
{
    return BLDDialogProc(kCircuitDisplay, d, m, w, l);
}

// The unnamed parameters keep the signature the callers use; BLD_PinsDlgFunc is also entered in
// kDeviceDataSubs and has to match the type expected there.
int BLD_EditDeviceDataDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITDEVICEDATA", BLD_EDITDEVICEDATADLGPROC);
}
int BLD_PinsDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "EDITDEVICEPINDATA", BLD_PINSDLGPROC);
}
int BLD_DeviceDisplayDataDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "DEVICEDISPLAYDATA", BLD_DEVICEDISPLAYDATADLGPROC);
}
int BLD_CircuitDisplayDataDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    return BLDRunDialog(owner, "CIRCUITDISPLAYDATA", BLD_CIRCUITDISPLAYDATADLGPROC);
}
