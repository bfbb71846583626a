// Edit control text model: limits, selection, undo, word wrap and the soft
// line breaks that EM_FMTLINES adds and removes.
#include <gtest/gtest.h>

#include "editmodel.h"

namespace {

// Every character 10 pixels wide.
EditModel multi(int wrapWidth)
{
    EditModel m;
    m.multiline = true;
    m.wrap = wrapWidth > 0;
    m.wrapWidth = wrapWidth;
    m.measure = [](std::string_view s) { return int(s.size()) * 10; };
    edm_SetText(m, "");
    return m;
}

void type(EditModel &m, const char *s)
{
    for (; *s; s++)
        edm_Char(m, (unsigned char)*s);
}

const unsigned VKL = 0x25, VKU = 0x26, VKR = 0x27, VKD = 0x28, VKHOME = 0x24, VKEND = 0x23,
               VKDEL = 0x2E;

} // namespace

TEST(EditModel, SingleLineLimitAndBreaks)
{
    EditModel m;
    m.limit = 5;
    edm_SetText(m, "ab\r\ncd"); // a single line keeps its first line
    EXPECT_EQ(m.text, "ab");
    edm_SetSel(m, 2, 2);
    EXPECT_EQ(edm_ReplaceSel(m, "cdefg"), EDM_CHANGED | EDM_MAXTEXT);
    EXPECT_EQ(m.text, "abcde");
    EXPECT_EQ(edm_Char(m, 'x'), EDM_MAXTEXT);
    EXPECT_EQ(edm_Char(m, '\r'), 0); // Enter types nothing in one line
    edm_SetSel(m, 0, -1);
    EXPECT_EQ(edm_SelMax(m), 5);
    type(m, "Q");
    EXPECT_EQ(m.text, "Q");
    EXPECT_TRUE(m.modified);
}

TEST(EditModel, KeysMoveOverLineBreaksWhole)
{
    EditModel m = multi(0);
    type(m, "ab\rcd");
    EXPECT_EQ(m.text, "ab\r\ncd");
    edm_Key(m, VKHOME, false, false);
    EXPECT_EQ(m.caret, 4);
    edm_Key(m, VKL, false, false); // over CR LF in one step
    EXPECT_EQ(m.caret, 2);
    edm_Key(m, VKR, true, false);
    EXPECT_EQ(m.caret, 4);
    EXPECT_EQ(m.anchor, 2);
    edm_Char(m, 8); // backspace deletes the selected break
    EXPECT_EQ(m.text, "abcd");
    edm_SetSel(m, 3, 3); // inside a break would snap, here plain
    edm_Key(m, VKDEL, false, false);
    EXPECT_EQ(m.text, "abc");
    edm_SetText(m, "x\r\ny");
    edm_SetSel(m, 2, 2); // between CR and LF: moved onto the break's start
    EXPECT_EQ(m.caret, 1);
    edm_Key(m, VKEND, false, true);
    EXPECT_EQ(m.caret, 4);
    edm_Key(m, VKU, false, false);
    EXPECT_EQ(m.caret, 1);
    edm_Key(m, VKD, false, false);
    EXPECT_EQ(m.caret, 4);
}

TEST(EditModel, UndoSwapsStates)
{
    EditModel m = multi(0);
    edm_SetText(m, "hello");
    EXPECT_FALSE(edm_Undo(m)); // setting the text leaves nothing to undo
    edm_SetSel(m, 0, 5);
    edm_ReplaceSel(m, "bye");
    EXPECT_TRUE(edm_Undo(m));
    EXPECT_EQ(m.text, "hello");
    EXPECT_TRUE(edm_Undo(m)); // undo again redoes
    EXPECT_EQ(m.text, "bye");
}

TEST(EditModel, WordWrapAndSoftBreaks)
{
    EditModel m = multi(60); // six characters a line
    edm_SetText(m, "one two three\r\nfour");
    ASSERT_EQ(m.lines.size(), 4u);
    EXPECT_EQ(m.text.substr(m.lines[0].start, m.lines[0].len), "one ");
    EXPECT_EQ(m.text.substr(m.lines[1].start, m.lines[1].len), "two ");
    EXPECT_EQ(m.text.substr(m.lines[2].start, m.lines[2].len), "three");
    EXPECT_EQ(m.text.substr(m.lines[3].start, m.lines[3].len), "four");
    EXPECT_EQ(edm_GetText(m), "one two three\r\nfour");
    edm_FmtLines(m, true);
    EXPECT_EQ(edm_GetText(m), "one \r\r\ntwo \r\r\nthree\r\nfour");
    // Text given back with its soft breaks loses them again.
    edm_SetText(m, edm_GetText(m));
    edm_SetSel(m, 0, -1);
    edm_FmtLines(m, false);
    EXPECT_EQ(m.text, "one two three\r\nfour");
    EXPECT_EQ(edm_SelMax(m), (int)m.text.size());
    // A word longer than a line is cut inside.
    edm_SetText(m, "abcdefghij");
    ASSERT_EQ(m.lines.size(), 2u);
    EXPECT_EQ(m.lines[0].len, 6);
}

TEST(EditModel, PointsAndCharacters)
{
    EditModel m = multi(0);
    edm_SetText(m, "abc\r\nde");
    EXPECT_EQ(edm_CharFromPoint(m, 0, 14), 1); // nearer the edge after 'a'
    EXPECT_EQ(edm_CharFromPoint(m, 0, 16), 2);
    EXPECT_EQ(edm_CharFromPoint(m, 0, 999), 3);
    EXPECT_EQ(edm_CharFromPoint(m, 5, 0), 5); // past the last line
    EXPECT_EQ(edm_XOfChar(m, 6), 10);
    EXPECT_EQ(edm_LineFromChar(m, 5), 1);
}

// Each byte is a character of the Western code page: bytes that would form
// UTF-8 are never joined into one, where the wrap cuts a long word, where
// the limit cuts what is inserted, or where a deletion puts them side by
// side.
TEST(EditModel, EachByteIsACharacter)
{
    EditModel m = multi(30); // 10 pixels a byte: three characters a line
    edm_SetText(m, "\xC3\x96\xC3\x96\xC3\x96");
    std::vector<int> starts;
    for (const EdmLine &l : m.lines)
        starts.push_back(l.start);
    EXPECT_EQ(starts, (std::vector<int>{0, 3}));

    EditModel one;
    one.limit = 4;
    edm_SetText(one, "ab");
    edm_SetSel(one, 2, 2);
    EXPECT_EQ(edm_ReplaceSel(one, "\xE2\x82\xAC"), EDM_CHANGED | EDM_MAXTEXT); // room for two
    EXPECT_EQ(one.text, "ab\xE2\x82");

    // A-tilde, x, en dash: without the x, A-tilde and the en dash stay two
    // characters, and the caret goes between them.
    edm_SetText(one, "\xC3x\x96");
    edm_SetSel(one, 1, 1);
    edm_Key(one, VKDEL, false, false);
    EXPECT_EQ(one.text, "\xC3\x96");
    EXPECT_EQ(one.caret, 1);
    edm_Key(one, VKR, false, false);
    EXPECT_EQ(one.caret, 2);
}
