// Golden screenshots of a representative dialog of each family, opened
// headless from its menu command (or its double click) on a small circuit;
// compared pixel for pixel (rewritten with PLAT_UPDATE_GOLDEN=1).
#include "dlgfix.h"

#include "../platform/golden.h"

#include "app/app.h"
#include "app/dialogs.h"
#include "model/devdata.h"
#include "model/library.h"
#include "model/macrolib.h"
#include "model/records.h"
#include "plat.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

namespace {

// A device library cut down to the devices of these pictures, so that
// library changes do not move them.
const std::vector<std::string> kDevices = {"Resistor", "AND",         "LED",
                                           "Pulser",   "Hex Display", "Data Sequencer"};

class DialogPicture : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        KeepDevices(kDevices);
        ASSERT_TRUE(Start());
        Pump();
        plat_clear_message_boxes();
    }
    void TearDown() override
    {
        plat_set_modal_hook(nullptr);
        plat_clear_message_boxes();
        EditorTest::TearDown();
    }
    // The difference from the golden image once the dialog of that caption
    // waits, painted over the finished sheet, after the earlier steps on it
    // ran; -2 when it never waited.
    int picture(const char *caption, const char *golden, std::function<void()> open,
                std::vector<std::function<void(HWND)>> earlier = {})
    {
        int diff = -2;
        std::vector<Step> steps;
        for (auto &e : earlier)
            steps.push_back({caption, e});
        steps.push_back({caption, [&](HWND d) {
                             UpdateWindow(App.MainhWnd);
                             UpdateWindow(Sheet.MainWnd);
                             UpdateWindow(d);
                             diff = GoldenDiff(golden, plat_screen_pixels());
                         }});
        Script script(steps);
        open();
        return diff;
    }
    void command(int id) { SendMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0); }
    ObjListNode *place(const char *name, int x, int y)
    {
        ObjListNode *d = PlaceDevice(name, x, y);
        Pump();
        return d;
    }
};

} // namespace

// Device data (the device data dialog of a labelled resistor).
TEST_F(DialogPicture, EditDeviceData)
{
    ObjListNode *r = place("Resistor~", 200, 200);
    SaveDeviceData(r, "4k7", "R3", "0805", nullptr, nullptr);
    SelectObjects(r);
    Pump();
    EXPECT_EQ(picture("Edit Device Data", "edit_device_data.png", [&] { command(4036); }), 0);
}

// Macros (the utilities with the user library's macros listed).
TEST_F(DialogPicture, MacroUtilities)
{
    for (const char *name : {"Counter", "Decoder~"}) {
        DefineMacro(name);
        Place("AND", 200, 200);
        IndicateChange();
        ASSERT_EQ(SaveMacroCircuit(Sheet.MainWnd, true, &Files.UserLibReply, false, ""), "");
    }
    Pump();
    // A row clicked first: the buttons for it are enabled.
    EXPECT_EQ(picture("Macro Utilities", "macro_utilities.png", [&] { command(4051); },
                      {[](HWND d) { ClickRow(d, 10044, 1); }}),
              0);
}

// Device parameters (the data sequencer, opened by its double click).
TEST_F(DialogPicture, EditDataSequencer)
{
    ObjListNode *seq = place("Data Sequencer", 200, 200);
    seq->pins[11] = 3, seq->pins[12] = 1, seq->pins[13] = 16, seq->pins[14] = 2;
    for (int n = 1; n <= 16; n++)
        seq->memory[n] = (uint8_t)(n * 17);
    SelectObjects(seq);
    Pump();
    EXPECT_EQ(picture("Edit Data Sequencer", "edit_data_sequencer.png",
                      [] { RunSheetDialog(sdDataSeq); }),
              0);
}

// Options (the digital run options).
TEST_F(DialogPicture, DigitalOptions)
{
    place("AND", 200, 200);
    EXPECT_EQ(picture("Digital Options", "digital_options.png", [&] { command(4082); }), 0);
}

// Colours (an LED selected: the list shows its own item).
TEST_F(DialogPicture, SelectColors)
{
    ObjListNode *led = place("LED", 200, 200);
    SelectObjects(led);
    Pump();
    EXPECT_EQ(picture("Select Colors", "select_colors.png", [] { RunSheetDialog(sdColors); }), 0);
}

// The skeleton's help dialogs (the copier's, from its Help button).
TEST_F(DialogPicture, MacroCopierHelp)
{
    int diff = -2;
    Script script({{"Macro Copier", [](HWND d) { Click(d, 101); }},
                   {"Macro Copier Help", [&](HWND d) {
                        UpdateWindow(App.MainhWnd);
                        UpdateWindow(Sheet.MainWnd);
                        UpdateWindow(d);
                        diff = GoldenDiff("macro_copier_help.png", plat_screen_pixels());
                    }}});
    command(4052);
    EXPECT_EQ(diff, 0);
}

// The parts list: its question about devices that lack data, with the
// faulty device selected on the sheet.
TEST_F(DialogPicture, PartsListQuestion)
{
    place("Resistor~", 200, 200);
    place("AND", 300, 200);
    EXPECT_EQ(picture("Error", "parts_list_question.png", [&] { command(4016); }), 0);
}
