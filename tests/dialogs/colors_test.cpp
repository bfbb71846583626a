// Colour selection dialog: item and colour names, the item that stands for
// the selected devices, "All Items", the defaults, saving into the settings
// file (also when it cannot be rewritten), and the repaints OK asks for.
#include "dlgfix.h"

#include "app/app.h"
#include "app/dialogs.h"
#include "app/settings.h"
#include "digital/wave.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Ids of the dialog's controls. The tests also click two buttons by bare number: 10151 loads the
// default colours and 10152 saves the selections.
enum : int { idItems = 10145, idColorName = 10537, idRed = 10136, idBlue = 10139, idBrown = 10548 };

// Selects a list row by its text with a real click.
void chooseItem(HWND d, const char *name)
{
    // The row is looked up by its text because the list is sorted, so its position is not the
    // item's number. A missing name ends only this helper, without a click; the steps after it
    // still run.
    std::vector<std::string> rows = Rows(d, idItems);
    auto at = std::find(rows.begin(), rows.end(), name);
    ASSERT_NE(at, rows.end()) << name;
    ClickRow(d, idItems, (int)(at - rows.begin()));
}

std::vector<int16_t> colours()
{
    // A copy of all 32 entries, so a snapshot taken before a run can be compared with the table
    // after it.
    return std::vector<int16_t>(Drawing.DefinedColors, Drawing.DefinedColors + 32);
}

class ColorTest : public DialogTest {
protected:
    // Runs Select Colors from its menu command with steps on it.
    int run(std::vector<std::function<void(HWND)>> steps)
    {
        // Each step is tied to the dialog's title, so it runs only on Select Colors.
        std::vector<Step> all;
        for (auto &s : steps)
            all.push_back({"Select Colors", s});
        // The script must stand before the dialog is opened, because the call below returns only
        // when the dialog has closed. Comparing done with the number of steps catches a dialog
        // that closed too early. When the steps leave it open, the result is IDCANCEL.
        Script script(all);
        int result = BLD_SelectColorsDlgFunc(App.MainhWnd, 0, 0, 0, 0);
        EXPECT_EQ(script.done, steps.size());
        return result;
    }
};

} // namespace

TEST(ColorNames, OfCodesAndItems)
{
    EXPECT_STREQ(NameOfColor(10), "Red");
    EXPECT_STREQ(NameOfColor(21), "LtBlue");
    EXPECT_STREQ(NameOfColor(24), "Brown");
    EXPECT_STREQ(NameOfColor(9), "Unknown");
    // The second argument is the item that stands for the selection, or -1 for none. When it
    // equals the first, the name gets its "Sel-" form, if the item has one. Item 32 is "All
    // Items", one past the 32 real entries.
    EXPECT_STREQ(NameOfItem(0, -1), "Wire");
    EXPECT_STREQ(NameOfItem(13, -1), "LED");
    EXPECT_STREQ(NameOfItem(13, 13), "Sel-LED");
    EXPECT_STREQ(NameOfItem(8, 8), "Sel-Wave");
    EXPECT_STREQ(NameOfItem(29, 29), "Sel-Object");
    EXPECT_STREQ(NameOfItem(7, 7), "Device") << "only five items have a selection name";
    EXPECT_STREQ(NameOfItem(32, -1), "All Items");
    EXPECT_STREQ(NameOfItem(33, -1), "Unknown");
}

TEST_F(ColorTest, PlainItemsAreListedSortedWithAllItems)
{
    std::vector<std::string> rows;
    EXPECT_EQ(run({[&](HWND d) { rows = Rows(d, idItems); }}), IDCANCEL);
    // 32 colour items and "All Items". Nothing is selected here, so the LED appears under its
    // plain name.
    ASSERT_EQ(rows.size(), 33u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "All Items"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "LED"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "Sel-LED"), rows.end());
}

TEST_F(ColorTest, SelectedDevicesTakeTheSpecialItemsColour)
{
    ObjListNode *led = PlaceSelected("LED", 100, 100);
    ObjListNode *hex = PlaceSelected("Hex Display", 200, 100);
    // pins[0] holds the device's own colour code. Set to 12, green, it lets the test tell the
    // device's colour from the global one.
    led->pins[0] = 12;
    std::vector<int16_t> before = colours();
    std::vector<std::string> rows;
    std::string chosen, shownFirst;
    // The first step reads the list and the name shown at the start, then clicks Blue. The new
    // name is read in the second step, once the click has taken effect.
    EXPECT_EQ(run({[&](HWND d) {
                       rows = Rows(d, idItems);
                       shownFirst = GetText(d, idColorName);
                       Click(d, idBlue);
                   },
                   [&](HWND d) {
                       chosen = GetText(d, idColorName);
                       Click(d, IDOK);
                   }}),
              IDOK);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Sel-LED"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "7-Segment"), rows.end());
    EXPECT_EQ(shownFirst, "Green") << "the LED's own colour, chosen at the start";
    EXPECT_EQ(chosen, "Blue");
    // Blue is code 13. OK writes it to both selected devices, though only the LED was made the
    // special item.
    EXPECT_EQ(led->pins[0], 13);
    EXPECT_EQ(hex->pins[0], 13) << "every coloured device of the selection from the LED on";
    EXPECT_EQ(colours(), before) << "the global colours stay";
}

TEST_F(ColorTest, AllItemsSetsEveryItemButTheBackgrounds)
{
    // This snapshot serves both runs below, since the first run must leave the table as it was.
    std::vector<int16_t> before = colours();
    std::string shown;
    EXPECT_EQ(
        run({[](HWND d) { chooseItem(d, "Wire"); }, [](HWND d) { chooseItem(d, "All Items"); },
             [&](HWND d) {
                 shown = GetText(d, idColorName);
                 Click(d, IDOK);
             }}),
        IDOK);
    // Item 0 is Wire, the row chosen before "All Items", so its colour name must still be shown.
    EXPECT_EQ(shown, NameOfColor(before[0])) << "the colour name stays";
    EXPECT_EQ(colours(), before) << "choosing All Items alone changes nothing";

    // Now a colour is clicked while "All Items" is chosen, and this is what spreads it over the
    // table.
    EXPECT_EQ(run({[](HWND d) { chooseItem(d, "All Items"); }, [](HWND d) { Click(d, idBrown); },
                   [](HWND d) { Click(d, IDOK); }}),
              IDOK);
    // The two backgrounds keep their old values; painted brown as well, they would hide everything
    // drawn on them in brown.
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(Drawing.DefinedColors[i], i == ciCircuitBkgnd || i == ciWaveBkgnd
                                                ? before[i]
                                                : static_cast<int16_t>(ccBrown))
            << i;
}

TEST_F(ColorTest, DefaultsThenCancelChangesNothing)
{
    // Pink makes the wire's colour recognisable, so a Cancel that let the defaults through would
    // show up.
    Drawing.DefinedColors[ciWire] = ccPink;
    std::vector<int16_t> before = colours();
    EXPECT_EQ(run({[](HWND d) { chooseItem(d, "Wire"); }, [](HWND d) { Click(d, 10151); },
                   [](HWND d) { Click(d, IDCANCEL); }}),
              IDCANCEL);
    EXPECT_EQ(colours(), before);
    // With OK the defaults are taken.
    run({[](HWND d) { Click(d, 10151); }, [](HWND d) { Click(d, IDOK); }});
    // The table still holds the pink wire when the second run starts, so a match with the defaults
    // shows that OK took them over.
    int16_t defaults[32];
    GetDefaultColors(defaults);
    EXPECT_EQ(colours(), std::vector<int16_t>(defaults, defaults + 32));
}

TEST_F(ColorTest, SaveSelectionsWithoutTheFileKeepsTheDialogOpen)
{
    // The case depends on the file being absent, as the save only rewrites an existing one.
    ASSERT_FALSE(fs::exists(kSettingsFile));
    // The answer is set before the run, because the message box comes up while the steps are
    // running.
    plat_answer_message_box("SCHEMTRX.DAT", IDOK);
    // The fourth step can run only if the failed save left the dialog open; run() checks that it
    // did.
    EXPECT_EQ(run({[](HWND d) { chooseItem(d, "Grid"); }, [](HWND d) { Click(d, idRed); },
                   [](HWND d) { Click(d, 10152); }, [](HWND d) { Click(d, IDOK); }}),
              IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to open SCHEMTRX.DAT"});
    EXPECT_FALSE(fs::exists(kSettingsFile)) << "never created";
    EXPECT_EQ(Drawing.DefinedColors[ciGrid], ccRed) << "OK afterwards still applies";
}

TEST_F(ColorTest, SavedFileHoldsTheSpecialItemsWorkingColour)
{
    // The save needs a file to rewrite, so a blank record of 128 bytes is laid down in its stored
    // form. The same ScrambleSettings call turns it into that form and back.
    std::vector<uint8_t> empty(128, 0);
    ScrambleSettings(empty.data(), 128);
    WriteFileBytes(kSettingsFile, empty);
    PlaceSelected("LED", 100, 100);
    int16_t ledBefore = Drawing.DefinedColors[ciLED];
    // No step clicks OK: a successful save closes the dialog by itself with IDOK.
    EXPECT_EQ(run({[](HWND d) { Click(d, idBrown); }, [](HWND d) { Click(d, 10152); }}), IDOK);
    std::vector<uint8_t> saved = ReadFileBytes(kSettingsFile);
    ASSERT_EQ(saved.size(), 128u);
    ScrambleSettings(saved.data(), 128);
    // The record holds one byte per item from kSettingsColorAt on. The LED's byte takes the brown
    // chosen for the selected device, while the wire's byte matches the global table.
    EXPECT_EQ(saved[kSettingsColorAt + ciLED], ccBrown);
    EXPECT_EQ(saved[kSettingsColorAt + ciWire], Drawing.DefinedColors[ciWire]);
    EXPECT_EQ(Drawing.DefinedColors[ciLED], ledBefore) << "OK gave the colour to the device only";
}

TEST_F(ColorTest, AFailedRewriteShowsTheWriteErrorAndKeepsTheOldFile)
{
    std::vector<uint8_t> stored(128, 0);
    ScrambleSettings(stored.data(), 128);
    WriteFileBytes(kSettingsFile, stored);
    std::vector<int16_t> before = colours();
    plat_answer_message_box("SCHEMTRX.DAT", IDOK);
    size_t stepsRun = 0;
    {
        // The script is built here rather than through run(), so that the file size limit can
        // cover the dialog call. The last step does nothing: that it runs at all shows the dialog
        // outlived the failed save.
        Script script({{"Select Colors", [](HWND d) { chooseItem(d, "Text"); }},
                       {"Select Colors", [](HWND d) { Click(d, idRed); }},
                       {"Select Colors", [](HWND d) { Click(d, 10152); }},
                       {"Select Colors", [](HWND) {}}});
        // 64 bytes is half of the 128-byte record. The limit ends with this block, before the file
        // is read back.
        FileSizeLimit limit(64); // the record is written only in part
        EXPECT_EQ(BLD_SelectColorsDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDCANCEL);
        stepsRun = script.done;
    }
    EXPECT_EQ(stepsRun, 4u) << "the dialog was still open after the failed save";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "SCHEMTRX.DAT could not be saved:\rFile too large.\rThe colours were "
                              "not saved."});
    // The old record must survive byte for byte, and the red picked for Text must not reach the
    // table, as the dialog ended with Cancel.
    EXPECT_EQ(ReadFileBytes(kSettingsFile), stored);
    EXPECT_EQ(colours(), before);
}

TEST_F(ColorTest, OnlyWaveformWindowColoursRepaintTheWaveformWindow)
{
    // A plain static control plays the waveform window; its window procedure is replaced by one
    // that counts WM_PAINT and passes everything on.
    HWND wave = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, App.MainhWnd,
                             nullptr, App.hInst, nullptr);
    WNDPROC old = (WNDPROC)GetWindowLong(wave, GWL_WNDPROC);
    // These are static because a lambda used as a window procedure cannot capture locals.
    // staticOld must be set before the procedure is replaced, since each message is passed on
    // through it.
    static int paints;
    static WNDPROC staticOld;
    paints = 0;
    staticOld = old;
    SetWindowLong(
        wave, GWL_WNDPROC, (LONG_PTR) + [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_PAINT) paints++;
            return CallWindowProc(staticOld, w, m, wp, lp);
        });
    // The window's first paint is worked off here and the counter cleared, so only repaints caused
    // by the dialog are counted.
    UpdateWindow(wave);
    Pump();
    paints = 0;
    HWND keptWave = Wave.WaveWindow;
    Wave.WaveWindow = wave;
    Settings.Waves = TRUE;
    // "Waveform" is not among the colours that repaint this window, so the count must still be 0
    // after this run.
    run({[](HWND d) { chooseItem(d, "Waveform"); }, [](HWND d) { Click(d, idRed); },
         [](HWND d) { Click(d, IDOK); }});
    int afterWaveform = paints;
    run({[](HWND d) { chooseItem(d, "Wave Grid"); }, [](HWND d) { Click(d, idRed); },
         [](HWND d) { Click(d, IDOK); }});
    EXPECT_EQ(afterWaveform, 0);
    // The count was 0 after the first run, so each paint seen here comes from the Wave Grid
    // change.
    EXPECT_GT(paints, 0);
    EXPECT_EQ(Drawing.DefinedColors[ciWaveGrid], ccRed);
    Settings.Waves = FALSE;
    // The old handle goes back before the window is destroyed, so Wave.WaveWindow does not keep a
    // dead handle for later tests.
    Wave.WaveWindow = keptWave;
    DestroyWindow(wave);
}
