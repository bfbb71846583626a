// Device data and display dialogs: the strings, flags and prefixes of a
// device with the bus data check, its pin numbers typed into the pin list,
// the display flags of the selection and the circuit-wide overrides; the
// netlist template of a meter kept whole through the device data dialog.
#include "usersheet.h"

#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "app/dialogs.h"
#include "model/ids.h"
#include "plot/meterdlg.h"
#include "model/devdata.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/select.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

enum : int {
    idLabel = 10173,
    idDesig = 10174,
    idBus = 10225,
    idZirov = 10226,
    idNameShown = 10202,
    idLabelShown = 10223,
    idZirovPrefix = 10243,
    idDesigPrefix = 10242,
};

// Opens Edit Device Data from its menu command, runs the steps on it (the
// message boxes answered with OK); the texts of the boxes shown.
std::vector<std::string> editDeviceData(std::vector<std::function<void(HWND)>> steps)
{
    Script run = OnDialog("Edit Device Data", steps);
    SendMessage(App.MainhWnd, WM_COMMAND, 4036, 0);
    EXPECT_EQ(run.done, steps.size());
    return BoxTexts();
}

} // namespace

class DeviceDataTest : public DialogTest {
protected:
    ObjListNode *placeGate(const char *name = "AND") { return PlaceSelected(name, 100, 100); }
};

TEST_F(DeviceDataTest, BusDataIsCheckedAndStoredWithoutBlanks)
{
    ObjListNode *d = placeGate();
    // Pins A and B carry package numbers 4 and 2.
    d->s.pinNumbers[1] = 4;
    d->s.pinNumbers[2] = 2;
    d->s.pinNumbers[3] = 0;
    const struct {
        const char *bus, *message;
    } refused[] = {
        {"A = 1 , 2 ; B = 3", "Visible pin number(s): 2,\nmay not be used in BusData."},
        {"1=2", "Bus Name must begin with a letter"},
        {"A:1", "Missing '=' after Bus name"},
        {"A", "Missing '=' after Bus name"},
        {"A=0", "Invalid or missing pin number"},
        {"A=1,;B=", "Invalid or missing pin number"},
        {"A=4;7x", "Visible pin number(s): 4,\nmay not be used in BusData."},
    };
    std::vector<std::function<void(HWND)>> steps;
    for (auto &r : refused)
        steps.push_back([&r](HWND w) {
            SetText(w, idBus, r.bus);
            Click(w, IDOK);
        });
    steps.push_back([](HWND w) {
        EXPECT_EQ(GetFocus(), GetDlgItem(w, idBus)) << "the bad field has the focus";
        SetText(w, idBus, "A=");
        Click(w, IDOK);
    });
    std::vector<std::string> boxes = editDeviceData(steps);
    ASSERT_EQ(boxes.size(), std::size(refused));
    for (size_t i = 0; i < boxes.size(); i++)
        EXPECT_EQ(boxes[i], refused[i].message) << refused[i].bus;
    EXPECT_STREQ(DeviceString(d->s, d->s.busOffset), "A=");

    // With no visible pin numbered 2 the same text is stored without blanks.
    d->s.pinNumbers[2] = 0;
    plat_clear_message_boxes();
    editDeviceData({[](HWND w) {
        SetText(w, idBus, "A = 1 , 2 ; B = 3");
        Click(w, IDOK);
    }});
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_STREQ(DeviceString(d->s, d->s.busOffset), "A=1,2;B=3");
}

TEST_F(DeviceDataTest, NetlistPrefixIsShownAndReadWithItsPolarity)
{
    ObjListNode *d = placeGate();
    const struct {
        char before;
        const char *shown, *typed;
        char stored;
    } cases[] = {
        {'q', "QP", "qn", 'Q'}, {'Q', "QN", "DZ", 'd'}, {'d', "DZ", "R1", 'R'},
        {'R', "R ", "jp", 'j'}, {'M', "MN", "1", 0},
    };
    for (auto &c : cases) {
        d->s.zirovPrefix = c.before;
        std::string shown;
        editDeviceData({[&](HWND w) {
            shown = GetText(w, idZirovPrefix);
            SetText(w, idZirovPrefix, c.typed);
            SetText(w, idDesigPrefix, "U");
            Click(w, IDOK);
        }});
        EXPECT_EQ(shown, c.shown) << c.before;
        if (c.stored == 0)
            EXPECT_EQ(d->s.zirovPrefix, 'M') << "a prefix that is no letter is refused";
        else {
            EXPECT_EQ(d->s.zirovPrefix, c.stored) << c.typed;
        }
    }
}

TEST_F(DeviceDataTest, DesignationPrefixMustStartWithALetterAndKeepsFour)
{
    ObjListNode *d = placeGate();
    int32_t changes = Circuit.Changes;
    std::vector<std::string> boxes = editDeviceData({
        [](HWND w) {
            SetText(w, idDesigPrefix, "1AB");
            Click(w, IDOK);
        },
        [](HWND w) {
            EXPECT_EQ(GetFocus(), GetDlgItem(w, idDesigPrefix));
            SetText(w, idDesigPrefix, "ABCDEF");
            Click(w, IDOK);
        },
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "First character\nmust be alphabetic");
    EXPECT_STREQ(d->s.desigPrefix, "ABCD");
    EXPECT_EQ(Circuit.Changes, changes + 1) << "OK counts one change";

    // Emptied, the field is taken and the device keeps no prefix.
    plat_clear_message_boxes();
    boxes = editDeviceData({[](HWND w) {
        SetText(w, idDesigPrefix, "");
        Click(w, IDOK);
    }});
    EXPECT_TRUE(boxes.empty());
    EXPECT_STREQ(d->s.desigPrefix, "");
}

// The AND gate of counter.cir has no netlist prefix: OK on its data as shown
// closes the dialog and changes nothing; an edited label is kept; a prefix
// typed in either field must still begin with a letter.
TEST_F(DeviceDataTest, AGateWithoutANetlistPrefixTakesOK)
{
    fs::copy_file(std::string(PKG_SOURCE_DIR) + "/examples/counter.cir", "counter.cir");
    ASSERT_EQ(LoadFrom("counter.cir"), "");
    Pump();
    ObjListNode *gate = nullptr;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (std::strcmp(d->lib->name, "AND") == 0) gate = d;
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->s.zirovPrefix, 0);
    int32_t changes = Circuit.Changes;
    // A double-click on the gate opens its data, as the user opens it.
    auto doubleClick = [&](std::vector<std::function<void(HWND)>> steps) {
        Script run = OnDialog("Edit Device Data", steps);
        DoubleClickDevice(gate);
        EXPECT_EQ(run.done, steps.size());
        // A dialog left open after the last step waits again (and is
        // cancelled by the window layer).
        EXPECT_EQ(std::count(run.seen.begin(), run.seen.end(), "Edit Device Data"),
                  (long)steps.size())
            << "the last OK closed the dialog";
        std::vector<std::string> boxes = BoxTexts();
        plat_clear_message_boxes();
        DeselectActiveItems();
        return boxes;
    };
    EXPECT_TRUE(doubleClick({[](HWND w) {
                    EXPECT_EQ(GetText(w, idZirovPrefix), "");
                    Click(w, IDOK);
                }}).empty());
    EXPECT_EQ(Circuit.Changes, changes) << "nothing changed";

    EXPECT_TRUE(doubleClick({[](HWND w) {
                    SetText(w, idLabel, "enable");
                    Click(w, IDOK);
                }}).empty());
    EXPECT_STREQ(GetDeviceLabel(gate), "enable");
    EXPECT_EQ(gate->s.zirovPrefix, 0) << "still no netlist prefix";
    EXPECT_EQ(Circuit.Changes, changes + 1);

    std::vector<std::string> boxes = doubleClick({
        [](HWND w) {
            SetText(w, idZirovPrefix, "1X");
            Click(w, IDOK);
        },
        [](HWND w) {
            EXPECT_EQ(GetFocus(), GetDlgItem(w, idZirovPrefix));
            SetText(w, idZirovPrefix, "");
            SetText(w, idDesigPrefix, " U");
            Click(w, IDOK);
        },
        [](HWND w) {
            EXPECT_EQ(GetFocus(), GetDlgItem(w, idDesigPrefix));
            SetText(w, idDesigPrefix, "");
            SetText(w, idLabel, "gate");
            Click(w, IDOK);
        },
    });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "First character\nmust be alphabetic");
    EXPECT_EQ(boxes[1], "First character\nmust be alphabetic");
    EXPECT_STREQ(GetDeviceLabel(gate), "gate");
    EXPECT_EQ(gate->s.zirovPrefix, 0);
    EXPECT_STREQ(gate->s.desigPrefix, "");
}

TEST_F(DeviceDataTest, StringsAndFlagsAreStoredOnOKAndCancelChangesNothing)
{
    ObjListNode *d = placeGate();
    d->flags = (int16_t)(ifShowName | ifNoNetlist);
    // Cancel after filling every field: nothing changes.
    int32_t changes = Circuit.Changes;
    Script cancel({{"Edit Device Data", [](HWND w) {
                        SetText(w, idLabel, "gate");
                        SetText(w, idDesig, "U9");
                        Click(w, 10305);
                        Click(w, IDCANCEL);
                    }}});
    Command(4036);
    EXPECT_EQ(d->s.labelOffset, 0);
    EXPECT_EQ(d->flags & ~ifSelected, ifShowName | ifNoNetlist);
    EXPECT_EQ(Circuit.Changes, changes);

    // The label shown in place of the name (the box's third state).
    editDeviceData({[](HWND w) {
        SetText(w, idLabel, "gate");
        SetText(w, idDesig, "U9");
        SetText(w, idZirov, "%D %1 %2 %3");
        CheckDlgButton(w, idLabelShown, BST_INDETERMINATE);
        CheckDlgButton(w, 10224, 1);
        CheckDlgButton(w, 10307, 0);
        CheckDlgButton(w, 10308, 1);
        Click(w, IDOK);
    }});
    EXPECT_STREQ(GetDeviceLabel(d), "gate");
    EXPECT_STREQ(DeviceString(d->s, d->s.desigOffset), "U9");
    EXPECT_STREQ(DeviceString(d->s, d->s.zirovOffset), "%D %1 %2 %3");
    EXPECT_EQ(d->flags & ~ifSelected, ifShowName | ifLabelAsName | ifShowDesig | ifNoPartsList);

    // The dialog shows what was stored; the label box checked clears 0x2000.
    editDeviceData({[](HWND w) {
        EXPECT_EQ(IsDlgButtonChecked(w, idLabelShown), (UINT)BST_INDETERMINATE);
        EXPECT_EQ(GetText(w, idDesig), "U9");
        CheckDlgButton(w, idLabelShown, 1);
        Click(w, IDOK);
    }});
    EXPECT_EQ(d->flags & (ifShowLabel | ifLabelAsName), ifShowLabel);
}

TEST_F(DeviceDataTest, AHiddenNameKeepsItsFlagWhateverTheBoxShows)
{
    ObjListNode *d = placeGate("Resistor~");
    ASSERT_TRUE(NameEndsWith(d->lib->name, '~'));
    for (int16_t flag : {(int16_t)0, (int16_t)ifShowName}) {
        d->flags = (int16_t)(flag | ifSelected);
        editDeviceData({[](HWND w) {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, idNameShown)));
            CheckDlgButton(w, idNameShown, 1);
            Click(w, IDOK);
        }});
        EXPECT_EQ(d->flags & ifShowName, flag);
    }
}

TEST_F(DeviceDataTest, SaveAsksAndAlsoStoresTheDataInTheLibraryRecord)
{
    ObjListNode *d = placeGate();
    plat_answer_message_box("device library data", IDNO);
    plat_answer_message_box("device library data", IDYES);
    int result = 0;
    Script script({
        {"Edit Device Data",
         [](HWND w) {
             SetText(w, idLabel, "fast");
             Click(w, 10152);
         }},
        {"Edit Device Data", [](HWND w) { Click(w, 10152); }},
    });
    result = BLD_EditDeviceDataDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    EXPECT_EQ(script.done, 2u) << "No keeps the dialog open";
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(GetDeviceLabel(d), "fast");
    EXPECT_STREQ(DeviceString(d->lib->s, d->lib->s.labelOffset), "fast");
    // A device placed later starts with it.
    ObjListNode *later = PlaceDevice("AND", 200, 100);
    CopyLibDeviceData(later, later->lib);
    EXPECT_STREQ(GetDeviceLabel(later), "fast");
}

TEST_F(DeviceDataTest, TypedPinNumbersKeepTheLastTwoDigits)
{
    ObjListNode *d = placeGate();
    ASSERT_EQ(d->s.pinNumbers[2], 2);
    int32_t changes = Circuit.Changes;
    std::vector<std::string> before, after;
    Script script({{"Edit Device Pin Data",
                    [&](HWND w) {
                        before = Rows(w, 10182);
                        ClickRow(w, 10182, 1);
                        for (char c : {'1', '2', 'x', '3'})
                            TypeKey(c);
                    }},
                   {"Edit Device Pin Data", [&](HWND w) {
                        after = Rows(w, 10182);
                        Click(w, 10229);
                        Click(w, IDOK);
                    }}});
    BLD_PinsDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0], "   A     \t-   01");
    EXPECT_EQ(after[1], "   B     \t-   23");
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(d->s.pinNumbers[1], 1);
    EXPECT_EQ(d->s.pinNumbers[2], 23);
    EXPECT_EQ(d->s.pinNumbers[3], 3);
    EXPECT_TRUE(d->flags & ifShowPinNumbers);
    EXPECT_EQ(Circuit.Changes, changes + 1);

    // Default Pin #s puts the library's numbers back.
    Script defaults({{"Edit Device Pin Data", [](HWND w) {
                          Click(w, 10240);
                          Click(w, IDOK);
                      }}});
    BLD_PinsDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    EXPECT_EQ(d->s.pinNumbers[2], 2);
}

TEST_F(DeviceDataTest, DisplayDataOfTheSelectionShowsMixedStatesAndKeepsThem)
{
    ObjListNode *a = placeGate();
    ObjListNode *b = PlaceSelected("AND", 200, 100);
    a->flags |= ifShowName | ifShowPinNames;
    b->flags = (int16_t)((b->flags | ifShowPinNames) & ~ifShowName);
    std::vector<UINT> states;
    Script script({{"Device Display Data", [&](HWND w) {
                        for (int id : {10202, 10230, 10229})
                            states.push_back(IsDlgButtonChecked(w, id));
                        CheckDlgButton(w, 10229, 1);
                        CheckDlgButton(w, 10230, 0);
                        Click(w, IDOK);
                    }}});
    Command(4094);
    EXPECT_EQ(states, (std::vector<UINT>{2, 1, 0}));
    EXPECT_TRUE(a->flags & ifShowName) << "indeterminate leaves each device's bit";
    EXPECT_FALSE(b->flags & ifShowName);
    for (ObjListNode *d : {a, b}) {
        EXPECT_TRUE(d->flags & ifShowPinNumbers);
        EXPECT_FALSE(d->flags & ifShowPinNames);
    }
    // Show All checks all six; without a label the label bit stays clear.
    Script all({{"Device Display Data", [](HWND w) {
                     Click(w, 10237);
                     Click(w, IDOK);
                 }}});
    Command(4094);
    EXPECT_EQ(a->flags & (ifShowName | ifShowDesig | ifShowPackage | ifShowLabel),
              ifShowName | ifShowPackage);
}

TEST_F(DeviceDataTest, DisplayDataOfPicturesOnlyClosesAtOnce)
{
    AddLibRecord("Picture", dtPicture);
    PlaceSelected("Picture", 100, 100);
    Script script({});
    EXPECT_EQ(BLD_DeviceDisplayDataDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDOK);
    EXPECT_TRUE(script.seen.empty()) << "never shown";
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DeviceDataTest, CircuitDisplayDataSetsTheShowAndHidePairs)
{
    Settings.fShowPinNames = 1;
    Settings.fHidePackage = 1;
    std::vector<UINT> checked;
    Script script({{"Circuit Display Data", [&](HWND w) {
                        for (int id : {10206, 10217, 10235})
                            checked.push_back(IsDlgButtonChecked(w, id));
                        Click(w, 10237);
                        Click(w, 10208);
                        Click(w, 10232);
                        Click(w, IDOK);
                    }}});
    Command(4095);
    EXPECT_EQ(checked, (std::vector<UINT>{1, 1, 1}));
    EXPECT_TRUE(Settings.fHideDeviceName && !Settings.fShowDeviceName);
    EXPECT_TRUE(Settings.fShowDeviceLabel && Settings.fShowDesignation && Settings.fShowPackage &&
                Settings.fShowPinNames);
    EXPECT_FALSE(Settings.fHidePackage);
    EXPECT_TRUE(Settings.fShowPinNumbers && !Settings.fHidePinNumbers);
    Script reset({{"Circuit Display Data", [](HWND w) {
                       Click(w, 10529);
                       Click(w, IDOK);
                   }}});
    Command(4095);
    for (BOOL f : {Settings.fShowDeviceName, Settings.fHideDeviceName, Settings.fShowPinNames,
                   Settings.fHidePinNumbers})
        EXPECT_FALSE(f);
}

// A Visible box keeps its tick while its string is cleared: the label (and
// the designation) entered again shows as before, and one whose box was
// unticked stays hidden.
TEST_F(DeviceDataTest, ClearedStringKeepsItsVisibleBoxForTheNextValue)
{
    ObjListNode *d = placeGate();
    for (UINT tick : {1u, 0u}) {
        editDeviceData({[tick](HWND w) {
            SetText(w, idLabel, "1k");
            SetText(w, idDesig, "U1");
            CheckDlgButton(w, idLabelShown, tick);
            CheckDlgButton(w, 10224, tick);
            Click(w, IDOK);
        }});
        editDeviceData({[](HWND w) {
            SetText(w, idLabel, "");
            SetText(w, idDesig, "");
            Click(w, IDOK);
        }});
        EXPECT_EQ(d->s.labelOffset, 0);
        UINT shown[2] = {9, 9};
        editDeviceData({[&shown](HWND w) {
            shown[0] = IsDlgButtonChecked(w, idLabelShown);
            shown[1] = IsDlgButtonChecked(w, 10224);
            SetText(w, idLabel, "2k");
            SetText(w, idDesig, "U2");
            Click(w, IDOK);
        }});
        EXPECT_EQ(shown[0], tick) << "label box, ticked " << tick;
        EXPECT_EQ(shown[1], tick) << "designation box, ticked " << tick;
        EXPECT_STREQ(GetDeviceLabel(d), "2k");
        EXPECT_EQ((d->flags & ifShowLabel) != 0, tick == 1);
        EXPECT_EQ((d->flags & ifShowDesig) != 0, tick == 1);
    }
}

// Enter typed in the template field presses OK, as in every other field: it
// adds no line break to the template, and the lines it has stay.
TEST_F(DeviceDataTest, EnterInTheTemplateFieldPressesOK)
{
    ObjListNode *d = placeGate();
    SaveDeviceData(d, nullptr, nullptr, nullptr, nullptr, "%D %1 %2 %3\r\n* second card");
    Script run = OnDialog("Edit Device Data", {[](HWND w) {
                              SetFocus(GetDlgItem(w, idZirov));
                              plat_input_key_stroke(VK_END, 0, FALSE, FALSE, FALSE);
                              plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
                          }});
    EXPECT_EQ(BLD_EditDeviceDataDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDOK);
    EXPECT_EQ(run.seen.size(), 1u) << "Enter closed the dialog";
    EXPECT_STREQ(DeviceString(d->s, d->s.zirovOffset), "%D %1 %2 %3\r\n* second card");
}

/* ---------------------------------------------------------------------------
 * Templates of more than one line
 * ------------------------------------------------------------------------- */

namespace {

// The netlist's cards (each line without its CR LF).
std::vector<std::string> cardsOf(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> cards;
    for (std::string line; std::getline(f, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        cards.push_back(line);
    }
    return cards;
}

std::string zirovOf(const ObjListNode *d)
{
    return DeviceString(d->s, d->s.zirovOffset);
}

// The eight characters a meter shows.
std::string readingOf(const ObjListNode *meter)
{
    std::string text;
    for (int i = 0; i < 8; i++)
        text += (char)meter->pins[mwReading + i];
    return text;
}

} // namespace

// The meter circuit a user builds: 10 V, 1k, an ammeter, 4k to ground and a
// voltmeter across the 4k, both meters reading the operating point; run with
// the simulator the build made.
class MeterCircuit : public UserAtTheSheet {
protected:
    void SetUp() override
    {
        UserAtTheSheet::SetUp();
        v = PlaceAt("DC Volts", POINT{100, 200});
        r1 = PlaceAt("Resistor", POINT{200, 100});
        am = meter(true, POINT{320, 60});
        r2 = PlaceAt("Resistor", POINT{460, 100});
        vm = meter(false, POINT{560, 240});
        ObjListNode *g1 = PlaceAt("Ground", POINT{100, 300});
        ObjListNode *g2 = PlaceAt("Ground", POINT{520, 200});
        ObjListNode *g3 = PlaceAt("Ground", POINT{600, 340});
        ASSERT_TRUE(v && r1 && am && r2 && vm && g1 && g2 && g3);
        editDataOf(v, {Enter(idLabel, "10")});
        editDataOf(r2, {Enter(idLabel, "4k")});
        POINT vPlus = PinTip(v, 1), r1In = PinTip(r1, 1), r1Out = PinTip(r1, 2);
        POINT amIn = PinTip(am, 1), amOut = PinTip(am, 4), r2In = PinTip(r2, 1),
              r2Out = PinTip(r2, 2);
        POINT vmIn = PinTip(vm, 1), vmOut = PinTip(vm, 4), g2In = PinTip(g2, 1),
              g3In = PinTip(g3, 1);
        WireByMouse({vPlus, {vPlus.x, r1In.y}, r1In});
        WireByMouse({r1Out, {r1Out.x, amIn.y}, amIn});
        WireByMouse({amOut, {amOut.x + 20, amOut.y}, {amOut.x + 20, r2In.y}, r2In});
        WireByMouse({r2Out, {g2In.x, r2Out.y}, g2In});
        WireByMouse(
            {vmIn, {vmIn.x, vmIn.y + 30}, {r2In.x - 10, vmIn.y + 30}, {r2In.x - 10, r2In.y}, r2In});
        WireByMouse({vmOut, {vmOut.x, g3In.y - 20}, {g3In.x, g3In.y - 20}, g3In});
        WireByMouse({PinTip(v, 2), PinTip(g1, 1)});
        Send(cmdArrow);
        Trailer.CircuitAnalysis.image[0] = 1; // the operating point alone
        Send(cmdSimMode);
        ASSERT_TRUE(Settings.fAnalogMode);
        plat_clear_message_boxes();
    }
    // A multimeter from its library menu, its dialog answered as a user does.
    ObjListNode *meter(bool current, POINT at)
    {
        Script script({{"Multimeter", [current](HWND w) {
                            Click(w, current ? 10269 : 10268);
                            Click(w, 10575); // OP
                            Click(w, IDOK);
                        }}});
        ObjListNode *d = PlaceAt("Multimeter", at);
        EXPECT_EQ(script.done, 1u);
        return d;
    }
    // Edit Device Data on the device, selected by a click on it.
    void editDataOf(ObjListNode *d, std::vector<std::function<void(HWND)>> steps)
    {
        DeselectActiveItems();
        ClickAt(POINT{d->x, d->y});
        ASSERT_EQ(FirstSelectedDevice(), d);
        Script run = OnDialog("Edit Device Data", steps);
        Send(cmdEditDeviceData);
        EXPECT_EQ(run.done, steps.size());
        DeselectActiveItems();
    }
    // File > Save Netlist under the name it proposes; the cards written.
    std::vector<std::string> savedNetlist()
    {
        const std::string net = dir + "/UNTITLED.NET";
        std::remove(net.c_str());
        Script script({{"Save Netlist File", [](HWND) {
                            plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
                        }}});
        Send(cmdSaveNetlist);
        EXPECT_EQ(script.done, 1u);
        return cardsOf(net);
    }
    ObjListNode *v = nullptr, *r1 = nullptr, *am = nullptr, *r2 = nullptr, *vm = nullptr;
    SimulatorOnPath simulator;
};

// Edit Device Data on a device whose template has more than one line (the
// ammeter's three cards, and any of the library's) keeps every line: OK with
// nothing typed changes nothing, and a typed designation or label-value
// changes only the cards that name it. The one-line voltmeter is the control.
TEST_F(MeterCircuit, EditDeviceDataKeepsEveryLineOfATemplate)
{
    std::vector<ObjListNode *> devices{am, vm};
    int x = 100;
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (l->s.zirovOffset && std::strpbrk(DeviceString(l->s, l->s.zirovOffset), "\r\n")) {
            devices.push_back(PlaceAt(l->name, POINT{x, 420}));
            x += 80;
        }
    ASSERT_NE(zirovOf(am).find("\r\n%D %2 %3 DC 0\r\n"), std::string::npos) << zirovOf(am);
    for (ObjListNode *d : devices) {
        SCOPED_TRACE(d->lib->name);
        const std::string zirov = zirovOf(d), desig = DeviceString(d->s, d->s.desigOffset),
                          label = GetDeviceLabel(d);
        const std::vector<std::string> before = savedNetlist();
        ASSERT_GT(before.size(), 3u);
        int32_t changes = Circuit.Changes;
        std::string shown;
        editDataOf(d, {[&shown](HWND w) {
                       shown = GetText(w, idZirov);
                       Click(w, IDOK);
                   }});
        EXPECT_EQ(shown, zirov) << "the field holds every line";
        EXPECT_EQ(zirovOf(d), zirov);
        EXPECT_EQ(Circuit.Changes, changes) << "nothing changed";
        EXPECT_EQ(savedNetlist(), before);

        // A designation, then a label-value typed: the template stays whole,
        // and the cards that change are those naming the text, each the card
        // before with the new text. (A meter's designation is given anew by
        // every netlist, so a typed one changes none of its cards.)
        const struct {
            int id;
            const char *typed;
        } edits[] = {{idDesig, "AM1"}, {idLabel, "2.5k"}};
        std::vector<std::string> was = before;
        for (const auto &e : edits) {
            SCOPED_TRACE(e.typed);
            const std::string old = e.id == idDesig ? desig : label;
            editDataOf(d, {Enter(e.id, e.typed)});
            EXPECT_EQ(zirovOf(d), zirov);
            const std::vector<std::string> now = savedNetlist();
            ASSERT_EQ(now.size(), was.size());
            size_t changed = 0;
            for (size_t i = 0; i < now.size(); i++) {
                if (now[i] == was[i]) continue;
                changed++;
                size_t at = was[i].find(old);
                ASSERT_TRUE(!old.empty() && at != std::string::npos) << was[i] << " -> " << now[i];
                EXPECT_EQ(now[i], std::string(was[i]).replace(at, old.size(), e.typed));
            }
            if (e.id == idLabel) {
                EXPECT_GT(changed, 0u);
            }
            was = now;
        }
    }
}

// The meter circuit after Edit Device Data on the ammeter (OK, then a
// designation typed) runs as it did: by hand, 4k || 1 Meg = 3984.064 ohms,
// with 1k and the ammeter's 1.000001 m in series 4984.065 ohms, so
// 10 V / 4984.065 = 2.006 mA and 7.994 V across the 4k.
TEST_F(MeterCircuit, AnEditedAmmeterStillReadsItsBranch)
{
    editDataOf(am, {[](HWND w) { Click(w, IDOK); }});
    editDataOf(am, {Enter(idDesig, "AM")});
    Stroke(VK_F10);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(readingOf(am), " 2.006mA");
    EXPECT_EQ(readingOf(vm), " 7.994V ");
    const std::vector<std::string> cards = cardsOf(dir + "/UNTITLED.NET");
    auto node = [](const ObjListNode *d, int pin) { return std::to_string(d->pins[pin]); };
    for (const std::string &card : {"R1V0m1 " + node(am, 1) + " " + node(am, 2) + " 1.000m",
                                    "V0m1 " + node(am, 2) + " " + node(am, 3) + " DC 0",
                                    "R2V0m1 " + node(am, 3) + " " + node(am, 4) + " 1E-6"})
        EXPECT_EQ(std::count(cards.begin(), cards.end(), card), 1) << card;
}
