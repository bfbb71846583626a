// Dialog templates: the dialog blocks of our resource format read into
// dialog and control descriptions, and the errors a broken block gives.
#include <gtest/gtest.h>

#include "plat_dialogs.h"
#include "win_services.h"

namespace {

// Builds by hand the block that dlgt_Parse reads, so the tests choose the exact words and lines.
// The kind and name stay fixed, and both vectors are moved in rather than copied.
PlatResBlock block(std::vector<std::string> header, std::vector<std::string> lines)
{
    PlatResBlock b;
    b.kind = "dialog";
    b.name = "TESTDLG";
    b.header = std::move(header);
    b.lines = std::move(lines);
    return b;
}

} // namespace

TEST(DialogTemplate, ControlsWithDefaultAndExtraStyles)
{
    // The resource reader gives the header as words with their quotes removed.
    PlatResBlock b = block({"10", "20", "180", "90", "Edit Delay", "DS_SYSMODAL"},
                           {"font 8 \"MS Sans Serif\"", "ltext \"&Delay:\" -1 10 10 40 8",
                            "edittext 101 55 8 60 12 ES_AUTOHSCROLL NOT WS_BORDER",
                            "auto3state \"Visible\" 10223 10 30 80 10",
                            "control \"Own\" 300 Button BS_OWNERDRAW|WS_TABSTOP 5 5 20 20",
                            "listbox 10402 10 40 100 40 LBS_SORT",
                            "defpushbutton \"OK\", 1, 20, 60, 40, 14", "; a comment line"});
    DlgTemplate t;
    std::string err;
    ASSERT_TRUE(dlgt_Parse(b, &t, &err)) << err;
    EXPECT_EQ(t.caption, "Edit Delay");
    EXPECT_EQ(t.cx, 180);
    // The header words give only DS_SYSMODAL, so WS_CAPTION has to come from the parser.
    EXPECT_TRUE(t.style & WS_CAPTION);
    EXPECT_TRUE(t.style & DS_SYSMODAL);
    // Eight lines give six items, because the font line and the comment line make none. The check
    // is an ASSERT since the indexing below relies on the count.
    ASSERT_EQ(t.items.size(), 6u);
    EXPECT_EQ(t.items[0].cls, "static");
    EXPECT_EQ(t.items[0].text, "&Delay:");
    EXPECT_EQ(t.items[0].id, -1);
    const DlgItem &edit = t.items[1];
    EXPECT_EQ(edit.cls, "edit");
    // WS_BORDER is in the mask but not in the expected value, which proves that NOT cleared it.
    // The tab stop, child and visible bits are expected though the line never writes them.
    EXPECT_EQ(edit.style & (ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD | WS_VISIBLE),
              DWORD(ES_AUTOHSCROLL | WS_TABSTOP | WS_CHILD | WS_VISIBLE));
    // The low four bits hold one button type as a number, not separate flags, so they are compared
    // whole.
    EXPECT_EQ(t.items[2].style & 0x0F, DWORD(BS_AUTO3STATE));
    EXPECT_EQ(t.items[3].cls, "button");
    EXPECT_EQ(t.items[3].style & 0x0F, DWORD(BS_OWNERDRAW));
    EXPECT_TRUE(t.items[3].style & WS_TABSTOP);
    EXPECT_TRUE(t.items[4].style & LBS_SORT);
    EXPECT_EQ(t.items[5].id, 1);
    EXPECT_EQ(t.items[5].x, 20);
    EXPECT_EQ(t.items[5].cy, 14);
}

TEST(DialogTemplate, BrokenBlocksNameTheirFault)
{
    struct Case {
        std::vector<std::string> header;
        std::vector<std::string> lines;
        // Searched for inside the message, so the text around it may vary.
        const char *fault;
    } cases[] = {
        {{"1", "2", "3"}, {}, "needs x y cx cy"},
        {{"1", "2", "3", "4", "WS_BOGUS"}, {}, "unknown style word"},
        {{"0", "0", "10", "10"}, {"wibble 1 2 3 4 5"}, "unknown control keyword"},
        {{"0", "0", "10", "10"}, {"pushbutton \"OK\" x 1 2 3 4"}, "bad id"},
        {{"0", "0", "10", "10"}, {"edittext 5 1 2 3"}, "needs x y cx cy"},
        {{"0", "0", "10", "10"}, {"control \"a\" 1 button"}, "control needs"},
        {{"0", "0", "10", "10"}, {"edittext 5 1 2 3 4 ES_NOPE"}, "unknown style word"},
    };
    for (const Case &c : cases) {
        std::string err;
        // The template pointer is null, so each of these failures must be reported without writing
        // through it.
        EXPECT_FALSE(dlgt_Parse(block(c.header, c.lines), nullptr, &err));
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    }
}

TEST(DialogTemplate, WordsKeepQuotedTextWhole)
{
    // Inside quotes a comma is text and a doubled quote gives one quote; outside, commas and
    // spaces both separate words.
    EXPECT_EQ(dlgt_Words("ltext \"a, \"\"b\"\"\" 1,2"),
              (std::vector<std::string>{"ltext", "a, \"b\"", "1", "2"}));
    // An empty quoted text still counts as a word, so later words keep their positions.
    EXPECT_EQ(dlgt_Words("x \"\" y"), (std::vector<std::string>{"x", "", "y"}));
    // An unclosed quote runs to the end of the line.
    EXPECT_EQ(dlgt_Words("\"open"), (std::vector<std::string>{"open"}));
    // Backslash escapes are decoded too: an escaped quote does not end the text.
    EXPECT_EQ(dlgt_Words("\"a\\tb\\\"c\""), (std::vector<std::string>{"a\tb\"c"}));
}
