// Tests of string-table messages in message boxes, with the model's own
// string table loaded into the window layer.
#include "fixtures.h"

#include "model/hooks.h"
#include "model/reset.h"
#include "model/shared.h"
#include "model/message.h"

#include <plat.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how numbered messages resolve to text, and how showing one in a headless window layer
// affects the beep count, the recorded caption and the returned answer.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModelResetHooks();
        ModelResetState();
        // A failure here or below skips the test body, but TearDown still runs.
        ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
        std::string err;
        ASSERT_TRUE(plat_load_resources(PKG_SOURCE_DIR "/editor/resources/model.res", &err)) << err;
    }
    void TearDown() override
    {
        ModelResetHooks();
        plat_shutdown();
    }
};

TEST_F(Messages, TextsComeFromTheStringTable)
{
    // The part before the tab becomes the box's caption, as the last test confirms with WARNING.
    EXPECT_EQ(MessageText(5009), "WARNING\tThe work area will be cleared following\r"
                                 "this operation. Do you want to continue?");
    EXPECT_EQ(MessageText(5071), "Save Circuit File");
    // The two fallback texts differ: 5999 reports a failed load, 4999 an invalid ID.
    EXPECT_EQ(MessageText(5999), "ERROR\tCannot load message string");
    EXPECT_EQ(MessageText(4999), "ERROR\tInvalid Message ID#");
}

TEST_F(Messages, OnlyAnErrorCaptionBeeps)
{
    int beeps = plat_beep_count();
    DisplayMessage(4999, MB_OK);
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    DisplayMessage(5999, MB_OK);
    EXPECT_EQ(plat_beep_count(), beeps + 2);
    // The answer must be set up before DisplayMessage, since no user is there to click.
    plat_answer_message_box("The work area will be cleared", IDYES);
    EXPECT_EQ(DisplayMessage(5009, MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(plat_message_boxes().back().caption, "WARNING");
    DisplayMessage(5020, MB_OK);
    // Still two above the starting count, so neither 5009 nor 5020 beeped.
    EXPECT_EQ(plat_beep_count(), beeps + 2);
}

} // namespace
