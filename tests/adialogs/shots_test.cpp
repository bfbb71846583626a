// The analog dialogs in the editor program: each opened as a user opens it
// (a double-click on a generator or a diode, a menu command), compared with
// its golden screenshot (rewritten with PLAT_UPDATE_GOLDEN=1).
#include "../app/appfix.h"
#include "../platform/golden.h"
#include "../schematic/sheetfix.h"

#include "analog/analysis.h"
#include "analog/gendlg.h"
#include "app/app.h"
#include "model/devdata.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"
#include "win_dlg.h"

#include <fstream>
#include <functional>
#include <memory>

namespace {

const char *const kLibrary = "* Models of the pictures\r\n"
                             "*Switching diode\r\n"
                             ".MODEL D1N4148 D(IS=2.52n RS=.568 N=1.752)\r\n"
                             "*Rectifier\r\n"
                             ".MODEL D1N4001 D(IS=25n N=1.8)\r\n";

class DialogPicture : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        KeepDevices({"Signal Gen", "Diode", "Ground", "Resistor"});
        std::ofstream("MODEL.DAT", std::ios::binary) << kLibrary;
        ASSERT_TRUE(Start());
        Pump();
    }
    // Two clicks on the device, the second within the sheet's double-click
    // time of the first, each taken by the editor's loop.
    void doubleClick(int x, int y)
    {
        POINT p = ViewToScreen(x, y);
        for (int i = 0; i < 2; i++) {
            plat_input_click(p.x, p.y);
            Pump();
            plat_clock_advance(150);
        }
    }
    // Opens a dialog by the action, compares the first dialog shown with its
    // golden picture and records its caption, then lets it be cancelled.
    void expectDialog(std::function<void()> open, const char *golden, const char *caption)
    {
        auto diff = std::make_shared<int>(-2);
        auto seen = std::make_shared<std::string>();
        plat_set_modal_hook([diff, seen, golden](HWND dialog) {
            if (*diff != -2) return;
            char text[100] = "";
            GetWindowText(dialog, text, sizeof text);
            *seen = text;
            *diff = GoldenDiff(golden, plat_screen_pixels());
        });
        open();
        Pump();
        plat_set_modal_hook(nullptr);
        EXPECT_EQ(*seen, caption);
        EXPECT_EQ(*diff, 0) << golden;
        EXPECT_TRUE(plat_message_boxes().empty());
    }
};

} // namespace

TEST_F(DialogPicture, ASignalGeneratorOpensItsPageOnADoubleClick)
{
    ObjListNode *gen = PlaceDevice("Signal Gen~", 200, 150);
    ASSERT_NE(gen, nullptr);
    // A sine of 1 kHz, as placing from the menu makes it.
    float values[kSignalValues];
    LoadSignalDefaults(skSine, values);
    SaveSignalValues(values, gen);
    gen->pins[seKind] = skSine;
    gen->pins[seUnit] = 'V';
    expectDialog([&] { doubleClick(200, 150); }, "sine_page.png", "Edit Sine Wave Data");
}

TEST_F(DialogPicture, ADiodeOpensTheModelSelectionOnADoubleClick)
{
    ObjListNode *diode = PlaceDevice("Diode~", 200, 150);
    ASSERT_NE(diode, nullptr);

    expectDialog([&] { doubleClick(200, 150); }, "select_model.png", "Diode Model Selections");
}

TEST_F(DialogPicture, TheAnalysesOpenFromTheOptionsMenu)
{
    expectDialog([] { PostMessage(App.MainhWnd, WM_COMMAND, 4084, 0); }, "analyses.png",
                 "Analog Analyses");
}
