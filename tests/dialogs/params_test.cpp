// Device parameter dialogs: delays, pulsers, the data sequencer and the PROM
// with their typed data rows, scope names, the bus dialogs and the travel
// distance of the rocket and the car.
#include "dlgfix.h"

#include "app/app.h"
#include "app/dialogs.h"
#include "model/devdata.h"
#include "model/records.h"
#include "plat.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <cstring>

// The dialog works with the stored delay plus 1: a stored 4 is shown as 5, and a typed 14 is
// stored as 13. The refused 0 and 15 lie just outside the range. The LED between the two gates is
// selected as well, to show that it is passed over while the gate after it is still reached.
TEST_F(DialogTest, DelayIsRefusedOutsideOneToFourteenAndSetOnEveryDelayDevice)
{
    ObjListNode *a = PlaceSelected("AND", 100, 100);
    ObjListNode *led = PlaceSelected("LED", 200, 100);
    ObjListNode *b = PlaceSelected("AND", 300, 100);
    a->delay = 4;
    led->delay = 7;
    int32_t changes = Circuit.Changes;
    std::string shown;
    {
        Script s = OnDialog("Edit Delay", {[&](HWND d) {
                                               shown = GetText(d, 10117);
                                               Enter(10117, "0")(d);
                                           },
                                           Enter(10117, "15"), Enter(10117, "14")});
        Command(4032);
        // Three steps done means that the dialog came back after each of the two refusals and took
        // the third value.
        EXPECT_EQ(s.done, 3u);
    }
    EXPECT_EQ(shown, "5") << "the first device's delay + 1";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Delay must be\nfrom 1 to 14",
                                                    "Delay must be\nfrom 1 to 14"}));
    EXPECT_EQ(a->delay, 13);
    EXPECT_EQ(b->delay, 13);
    EXPECT_EQ(led->delay, 7) << "an LED has no delay";
    EXPECT_EQ(Circuit.Changes, changes) << "no change is counted";
}

TEST_F(DialogTest, PulserValuesOfTheFirstPulserGoToEverySelectedPulser)
{
    // Nothing selected: low 5, high 5, normal.
    std::vector<std::string> shown;
    {
        Script s = OnDialog("Edit Pulser", {[&](HWND d) {
                                // Reads the values and leaves with Cancel; with no pulser selected
                                // there is nothing to store them in.
                                shown = {GetText(d, 10108), GetText(d, 10109)};
                                EXPECT_TRUE(IsDlgButtonChecked(d, 10111));
                                Click(d, IDCANCEL);
                            }});
        Command(4039);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "5"}));

    ObjListNode *p1 = PlaceSelected("Pulser", 100, 100);
    ObjListNode *gate = PlaceSelected("AND", 200, 100);
    ObjListNode *p2 = PlaceSelected("Pulser", 300, 100);
    // Only the first pulser gets values of its own, all different from the defaults, so the dialog
    // can have them only from there. pins[7] is shown in field 10108, pins[8] in 10109, and a 1 in
    // pins[6] ticks button 10112 instead of 10111.
    p1->pins[6] = 1, p1->pins[7] = 3, p1->pins[8] = 9, p1->pins[11] = 0;
    {
        Script s = OnDialog("Edit Pulser", {[&](HWND d) {
                                                shown = {GetText(d, 10108), GetText(d, 10109)};
                                                EXPECT_TRUE(IsDlgButtonChecked(d, 10112));
                                                // Each of the two value fields is refused once: this
                                                // one for 101, just above the range, and the other
                                                // for 0, just below it. The dialog stays open in
                                                // between, so a step has to correct only the field
                                                // that was wrong.
                                                Enter(10109, "101")(d);
                                            },
                                            [](HWND d) {
                                                SetText(d, 10109, "20");
                                                Enter(10108, "0")(d);
                                            },
                                            [](HWND d) {
                                                SetText(d, 10108, "2");
                                                // The button puts pins[6] back to 0, and the click
                                                // on box 10113 turns pins[11] from 0 to 1.
                                                Click(d, 10111);
                                                Click(d, 10113);
                                                Click(d, IDOK);
                                            }});
        Command(4039);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "9"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Pulser values must be from 1 to 100",
                                                    "Pulser values must be from 1 to 100"}));
    // Both pulsers must end up the same, although the second never supplied a value to the dialog.
    for (ObjListNode *p : {p1, p2}) {
        EXPECT_EQ(p->pins[6], 0);
        EXPECT_EQ(p->pins[7], 2);
        EXPECT_EQ(p->pins[8], 20);
        EXPECT_EQ(p->pins[11], 1);
    }
    EXPECT_EQ(gate->pins[7], 0) << "only pulsers";
}

// The fields are START in 10127, STOP in 10126, PRESENT in 10128 and INCREMENT in 10129. Each of
// the first four answers draws a single message, and the fifth is accepted. The final values are
// checked in the device: pins[13] holds STOP and pins[14] the increment, while START and PRESENT
// both end as 10.
TEST_F(DialogTest, DataSequencerChecksItsAddressesInOrder)
{
    ObjListNode *seq = PlaceSelected("Data Sequencer", 100, 100);
    seq->pins[11] = 12, seq->pins[12] = 10, seq->pins[13] = 20, seq->pins[14] = 3;
    seq->pins[15] = 1;
    // The data addresses count from 1, so memory[5] belongs to the row labelled 0005, which is
    // rows[4].
    seq->memory[5] = 0xA7;
    std::vector<std::string> rows;
    int32_t changes = Circuit.Changes;
    {
        Script s = OnDialog("Edit Data Sequencer", {[&](HWND d) {
                                                        rows = Rows(d, 10131);
                                                        // START 10 with STOP 9 leaves no valid place for
                                                        // PRESENT either. That only STOP is named shows that
                                                        // it is checked before PRESENT.
                                                        SetText(d, 10127, "10");
                                                        Enter(10126, "9")(d);
                                                    },
                                                    [](HWND d) {
                                                        // STOP is now good, and PRESENT 5 lies below START
                                                        // 10.
                                                        SetText(d, 10126, "20");
                                                        Enter(10128, "5")(d);
                                                    },
                                                    [](HWND d) {
                                                        // PRESENT 10 equals START and passes, as the range
                                                        // includes its ends. The increment of 100 is then
                                                        // refused, being one above its limit.
                                                        SetText(d, 10128, "10");
                                                        Enter(10129, "100")(d);
                                                    },
                                                    [](HWND d) {
                                                        // The increment is put right in the same answer that
                                                        // spoils START, so START is the only wrong field
                                                        // left.
                                                        SetText(d, 10127, "0");
                                                        Enter(10129, "4")(d);
                                                    },
                                                    [](HWND d) { Enter(10127, "10")(d); }});
        Command(4042);
        EXPECT_EQ(s.done, 5u);
    }
    ASSERT_EQ(rows.size(), 1024u);
    EXPECT_EQ(rows[0], "  0001  -  00");
    EXPECT_EQ(rows[4], "  0005  -  A7");
    EXPECT_EQ(rows[1023], "  1024  -  00");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"STOP must be from START to 1024",
                                                    "PRESENT must be from START to STOP",
                                                    "INCREMENT must be from 1 to 99",
                                                    "START be from 1 to 1024."}));
    EXPECT_EQ(seq->pins[11], 10);
    EXPECT_EQ(seq->pins[12], 10);
    EXPECT_EQ(seq->pins[13], 20);
    EXPECT_EQ(seq->pins[14], 4);
    // The countdown stood at 1 and takes over the new increment of 4 at once.
    EXPECT_EQ(seq->pins[15], 4) << "a new increment restarts the countdown";
    // Several values changed, but one OK counts as one change, and the four refused answers count
    // nothing.
    EXPECT_EQ(Circuit.Changes, changes + 1);
}

// Every hex digit typed moves the byte up by one digit and enters from the right; other keys are
// ignored. Starting from 00, the keys give 01, then 12, nothing for "g", and 23 for the last one.
TEST_F(DialogTest, TypedDataRowsKeepTheLastTwoHexDigits)
{
    ObjListNode *seq = PlaceSelected("Data Sequencer", 100, 100);
    // These values pass the dialog's own checks (START 1, STOP 1024, PRESENT 1, INCREMENT 1), so
    // that OK can store the typed data.
    seq->pins[11] = seq->pins[12] = 1, seq->pins[13] = 1024, seq->pins[14] = seq->pins[15] = 1;
    std::string row;
    Script s = OnDialog("Edit Data Sequencer", {[](HWND d) {
                                                    // Row 2 is the third row, hence address 3: its text
                                                    // starts with 0003 and its byte is memory[3].
                                                    ClickRow(d, 10131, 2);
                                                    for (char c : {'1', '2', 'g', '3'})
                                                        TypeKey(c);
                                                },
                                                [&](HWND d) {
                                                    // The row is read in a step of its own, after the
                                                    // one that typed the keys.
                                                    row = Rows(d, 10131)[2];
                                                    Click(d, IDOK);
                                                }});
    Command(4042);
    EXPECT_EQ(row, "  0003  -  23");
    EXPECT_EQ(seq->memory[3], 0x23);
    // The neighbouring bytes stay 0, which would catch a row number that is off by one.
    for (int n : {1, 2, 4})
        EXPECT_EQ(seq->memory[n], 0) << n;
}

// The four keys turn 5C into CF, FF, F5 and then 5C again. The byte was different on the way, but
// it is the same at OK, so the change counter must not move.
TEST_F(DialogTest, PromRowSetBackBeforeOKCountsNoChange)
{
    ObjListNode *prom = PlaceSelected("PROM 32", 100, 100);
    prom->memory[0] = 0x5C;
    prom->memory[31] = 0x01;
    int32_t changes = Circuit.Changes;
    std::vector<std::string> rows;
    Script s = OnDialog("Edit PROM Data", {[&](HWND d) {
                                               rows = Rows(d, 10134);
                                               ClickRow(d, 10134, 0);
                                               for (char c : {'f', 'f', '5', 'c'})
                                                   TypeKey(c);
                                           },
                                           [](HWND d) { Click(d, IDOK); }});
    Command(4038);
    ASSERT_EQ(rows.size(), 32u);
    // PROM addresses count from 0, unlike those of the data sequencer: row and memory index are
    // the same here, and the last of the 32 rows is 0031.
    EXPECT_EQ(rows[0], "  0000  -  5C");
    EXPECT_EQ(rows[31], "  0031  -  01");
    EXPECT_EQ(prom->memory[0], 0x5C);
    EXPECT_EQ(Circuit.Changes, changes);
    // The same edit without setting it back stores and counts.
    Script again = OnDialog("Edit PROM Data", {[](HWND d) {
                                                   ClickRow(d, 10134, 31);
                                                   // A single digit is enough for a change: 01 moves up
                                                   // and takes the E, giving 1E.
                                                   TypeKey('e');
                                               },
                                               [](HWND d) { Click(d, IDOK); }});
    Command(4038);
    EXPECT_EQ(prom->memory[31], 0x1E);
    EXPECT_EQ(Circuit.Changes, changes + 1);
}

// The selected AND is neither a sequencer, a PROM nor a scope, so each of the three functions must
// put up its message and return IDCANCEL before opening a dialog.
TEST_F(DialogTest, DataDialogsOfTheWrongDeviceSayWhatIsMissing)
{
    PlaceSelected("AND", 100, 100);
    // A script without steps: it is here for its record of the dialogs seen, which must stay
    // empty.
    Script none({});
    // One answer is queued for each of the three calls below, as each of them puts up one message
    // box.
    plat_answer_message_box("", IDOK);
    plat_answer_message_box("", IDOK);
    plat_answer_message_box("", IDOK);
    EXPECT_EQ(BLD_EditDataSeqDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(BLD_EditPROMDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(BLD_EditScopeNameDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"DATA SEQ not selected", "PROM not selected",
                                                    "SCOPE/PROBE not selected"}));
    EXPECT_EQ(plat_message_boxes()[0].caption, "ERROR");
    EXPECT_TRUE(none.seen.empty()) << "no dialog was shown";
}

// "CLK" belongs to the probe and is refused, and so is a name of a single space. "DATA1" is taken
// too, but by the edited device itself, which the search for duplicates must pass over; otherwise
// the dialog could not be closed with OK on an unchanged name.
TEST_F(DialogTest, ScopeNamesMustBeUniqueButMayStay)
{
    AddLibRecord("Named Scope", dtNamedScope);
    ObjListNode *probe = PlaceDevice("Scope Probe~", 100, 100);
    SaveDeviceData(probe, "CLK", nullptr, nullptr, nullptr, nullptr);
    ObjListNode *named = PlaceSelected("Named Scope", 200, 100);
    SaveDeviceData(named, "DATA1", nullptr, nullptr, nullptr, nullptr);
    std::string shown;
    Script s = OnDialog("Edit Scope Name", {[&](HWND d) {
                                                shown = GetText(d, 10051);
                                                Enter(10051, "CLK")(d);
                                            },
                                            Enter(10051, " "), Enter(10051, "DATA1")});
    Command(4044);
    EXPECT_EQ(shown, "DATA1");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"That label has already been used.",
                                                    "A unique name must be entered."}));
    EXPECT_EQ(s.done, 3u);
    EXPECT_STREQ(GetDeviceLabel(named), "DATA1");

    // A probe keeps 5 characters of a new name.
    DeselectActiveItems();
    SelectObjects(probe);
    Script probeName = OnDialog("Edit Scope Name", {Enter(10051, "RESET1")});
    Command(4044);
    EXPECT_STREQ(GetDeviceLabel(probe), "RESET");
}

// The sign is a matter of storage only: 500 is kept as -500 for the rocket and shown as 500 again,
// while the car keeps its 750 positive. The values 0 and 1001 are refused, one just below and one
// just above the range.
TEST_F(DialogTest, TravelDistanceOfTheRocketIsStoredNegated)
{
    ObjListNode *rocket = PlaceSelected("Rocket", 100, 100);
    Script s = OnDialog("Edit Travel Distance",
                        {Enter(10245, "0"), Enter(10245, "1001"), Enter(10245, "500")});
    EXPECT_EQ(RunSheetDialog(sdTravelDistance), IDOK);
    EXPECT_EQ(rocket->pins[20], -500);
    EXPECT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[0], "The travel distance must be from 1 to 1000.");
    std::string shown;
    Script again({{"Edit Travel Distance", [&](HWND d) { shown = GetText(d, 10245); }}});
    RunSheetDialog(sdTravelDistance);
    EXPECT_EQ(shown, "500");

    AddLibRecord("Car", 182);
    // Without this the rocket would still be selected along with the car.
    DeselectActiveItems();
    ObjListNode *car = PlaceSelected("Car", 300, 100);
    Script carDistance = OnDialog("Edit Travel Distance", {Enter(10245, "750")});
    RunSheetDialog(sdTravelDistance);
    EXPECT_EQ(car->pins[20], 750);
}

// Three wires are edited in turn: a plain one, one that starts on the bus, and the bus itself. The
// meaning of startPin differs between them. It is a device pin on the plain wire, the line number
// on the tap, and the bus number on the bus.
TEST_F(DialogTest, BusConnectionShowsWhereTheWireMeetsABus)
{
    ObjListNode *gate = PlaceDevice("AND", 100, 100);
    WireListNode *bus = AddWire(gate, 3, gate, 1, {{120, 100}, {200, 100}});
    // The flag makes the wire a bus, and its startPin, given as 3 above, now serves as the bus
    // number 7.
    bus->flags |= ifBusOrDigital;
    bus->startPin = 7;
    WireListNode *tap = AddWire(gate, 3, gate, 2, {{150, 100}, {150, 150}});
    WireListNode *plain = AddWire(gate, 1, gate, 2, {{80, 94}, {80, 106}});
    // A wire meeting no bus: only the angle flag changes.
    SelectWire(plain, &Selection.selWireList);
    std::vector<std::string> shown;
    // Notes the number field and the text beside it, which says what the wire meets. Both must be
    // read before a step closes the dialog.
    auto look = [&](HWND d) { shown = {GetText(d, 10168), GetText(d, 10170)}; };
    {
        Script s = OnDialog("Edit Bus Connection", {[&](HWND d) {
                                look(d);
                                Click(d, 10171);
                                Enter(10168, "5")(d);
                            }});
        Command(4034);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "not connected"}));
    // The 5 was typed and accepted, but no end lies on a bus, so both pin numbers stay as they
    // were.
    EXPECT_EQ(plain->startPin, 1);
    EXPECT_EQ(plain->endPin, 2);
    EXPECT_TRUE(plain->flags & 0x0040);
    EXPECT_EQ(Sheet.fCancelBusWire, 0);

    // A tap on the bus at its start: the line number goes there.
    DeselectWires();
    tap->startWire = bus;
    tap->startPin = 3;
    SelectWire(tap, &Selection.selWireList);
    int32_t changes = Circuit.Changes;
    {
        Script s = OnDialog("Edit Bus Connection", {[&](HWND d) {
                                                        look(d);
                                                        Enter(10168, "0")(d);
                                                    },
                                                    Enter(10168, "6")});
        int beeps = plat_beep_count();
        Command(4034);
        EXPECT_EQ(plat_beep_count(), beeps + 1) << "a bad number only beeps";
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "on Data Bus 7"}));
    EXPECT_EQ(tap->startPin, 6);
    EXPECT_EQ(Circuit.Changes, changes + 1);
    // Cancel tells the wiring to take the wire away.
    Script cancel({});
    Command(4034);
    EXPECT_EQ(Sheet.fCancelBusWire, 1);

    // The bus's own number.
    DeselectWires();
    SelectWire(bus, &Selection.selWireList);
    {
        Script s = OnDialog("Edit Bus Wire Number", {[&](HWND d) {
                                shown = {GetText(d, 10169)};
                                Enter(10169, "9")(d);
                            }});
        Command(4035);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"7"}));
    EXPECT_EQ(bus->startPin, 9);
    // The flag was still 1 from the Cancel before, so this also shows that a later edit ending in
    // OK leaves it at 0.
    EXPECT_EQ(Sheet.fCancelBusWire, 0);
}
