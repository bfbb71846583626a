// Golden pictures of the circuit window: a circuit of our own saved, loaded
// and drawn at 100, 200 and 35 percent, in colour and in two colours.
#include "sheetfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

namespace {

class SheetPicture : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        OpenCircuitWindow();
        BuildScene(dir + "/scene.cir");
    }
    void Show(int scale, bool twoColour)
    {
        plat_set_two_colour(twoColour);
        InitSheetDrawing();
        SetCircuitScale(scale);
        View.XOffset = View.YOffset = 0;
        UpdateCircuitTitle();
        Paint();
    }
};

TEST_F(SheetPicture, ColourAt100)
{
    Show(100, false);
    ExpectScreen("sheet_100");
}

TEST_F(SheetPicture, ColourAt200)
{
    Show(200, false);
    ExpectScreen("sheet_200");
}

TEST_F(SheetPicture, ColourAt35)
{
    Show(35, false);
    ExpectScreen("sheet_35");
}

TEST_F(SheetPicture, TwoColourAt100)
{
    Show(100, true);
    ExpectScreen("sheet_100_mono");
}

TEST_F(SheetPicture, TwoColourAt35)
{
    Show(35, true);
    ExpectScreen("sheet_35_mono");
}

} // namespace
