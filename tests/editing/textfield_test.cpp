// Tests of free text fields by posted input: typing in the edit control with
// soft line breaks, reopening and emptying a field, dragging, the font
// command, hit tests, and undo around a reopened field.
#include "editfix.h"

#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/clipboard.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/undo.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

class TextFields : public EditingTest {
protected:
    void Type(const std::string &text)
    {
        for (char c : text) {
            int vk = c == '\r' ? VK_RETURN : std::toupper(static_cast<unsigned char>(c));
            if (c == ' ') vk = VK_SPACE;
            plat_input_key(vk, TRUE, c);
            plat_input_key(vk, FALSE, 0);
        }
        Run();
    }
    // Opens a new field with the text tool at a view point.
    void OpenAt(int x, int y)
    {
        Sheet.ActiveTool = toolText;
        ClickAt(x, y);
        Run();
        Sheet.ActiveTool = toolArrow;
    }
    RECT ControlRect()
    {
        RECT r;
        GetWindowRect(TextEdit.TEXTWND, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(Sheet.MainWnd, &a);
        ScreenToClient(Sheet.MainWnd, &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
    int Fields()
    {
        int n = 0;
        for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next)
            n++;
        return n;
    }
};

TEST_F(TextFields, TypedLinesAreStoredWithHardAndSoftBreaks)
{
    OpenAt(100, 100);
    ASSERT_NE(TextEdit.TEXTWND, nullptr);
    RECT control = ControlRect();
    EXPECT_EQ(control.right - control.left, 200);
    EXPECT_EQ(control.top, 90) << "10 pixels above the click";
    Type("one\ralpha beta gamma delta epsilon zeta eta theta  \r\r");
    EndTextEdit();
    EXPECT_EQ(TextEdit.TEXTWND, nullptr);
    ASSERT_EQ(Fields(), 1);
    TextNode *t = Circuit.TextListHead->next;
    std::string text(t->text, static_cast<size_t>(t->textLength));
    // A hard break is CR LF, a wrap CR CR LF; trailing blanks and empty
    // lines are dropped.
    EXPECT_EQ(text.rfind("one\r\nalpha", 0), 0u) << text;
    EXPECT_NE(text.find("\r\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("theta"), std::string::npos);
    EXPECT_EQ(text.back(), 'a') << "no trailing blanks or breaks";
    EXPECT_EQ(t->text[t->textLength], 0);
    EXPECT_GT(t->textBox.left, t->editBox.left) << "the text starts inside the border";
    EXPECT_GT(t->textBox.top, t->editBox.top);
    EXPECT_EQ(t->flags, 0);
    // Opened again and closed, the field wraps where it did.
    Sheet.ActiveTool = toolText;
    Later(1000);
    ClickAt((t->editBox.left + t->editBox.right) / 2, t->editBox.top + 5);
    Run();
    ASSERT_NE(TextEdit.TEXTWND, nullptr);
    EndTextEdit();
    ASSERT_EQ(Fields(), 1);
    EXPECT_EQ(std::string(Circuit.TextListHead->next->text), text);
}

TEST_F(TextFields, EmptyingAReopenedFieldRemovesIt)
{
    OpenAt(100, 100);
    Type("gone soon");
    EndTextEdit();
    ASSERT_EQ(Fields(), 1);
    Sheet.ActiveTool = toolText;
    Later(1000);
    ClickAt(110, 100);
    Run();
    ASSERT_NE(TextEdit.TEXTWND, nullptr);
    EXPECT_EQ(Fields(), 0) << "the text lives in the control while it is edited";
    char buffer[64];
    GetWindowText(TextEdit.TEXTWND, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "gone soon");
    Key(VK_DELETE); // the whole text is selected
    Run();
    EndTextEdit();
    EXPECT_EQ(Fields(), 0);
}

TEST_F(TextFields, ReopeningAMovedFieldLeavesNothingToUndoOnIt)
{
    TextNode *t = AddText("moved", 100, 100);
    Drag(POINT{110, 110}, {POINT{210, 160}});
    EXPECT_EQ(t->editBox.left, 200);
    EXPECT_EQ(t->editBox.top, 150);
    EXPECT_EQ(Edit.undoStatus, usMove);
    // The second click of a double-click reopens the field, which frees it.
    Later(100);
    ClickAt(210, 160);
    Run();
    ASSERT_NE(TextEdit.TEXTWND, nullptr);
    UndoCmd();
    EndTextEdit();
    ASSERT_EQ(Fields(), 1);
    EXPECT_STREQ(Circuit.TextListHead->next->text, "moved");
}

TEST_F(TextFields, UndoAndRedoOfAFieldDrag)
{
    TextNode *t = AddText("note", 100, 100);
    RECT edit = t->editBox, text = t->textBox;
    Drag(POINT{110, 110}, {POINT{150, 110}});
    EXPECT_EQ(t->editBox.left, edit.left + 40);
    EXPECT_EQ(t->textBox.left, text.left + 40);
    UndoCmd();
    EXPECT_TRUE(EqualRect(&t->editBox, &edit));
    EXPECT_TRUE(EqualRect(&t->textBox, &text));
    UndoCmd();
    EXPECT_EQ(t->editBox.left, edit.left + 40);
}

TEST_F(TextFields, ADraggedFieldStopsBelowTheWindowTop)
{
    TextNode *t = AddText("high", 100, 200);
    Drag(POINT{110, 210}, {POINT{110, -200}});
    RECT outer;
    GetWindowRect(Sheet.MainWnd, &outer);
    POINT origin{0, 0};
    ClientToScreen(Sheet.MainWnd, &origin);
    EXPECT_EQ(t->textBox.top - View.YOffset, outer.top + 10 - origin.y);
}

TEST_F(TextFields, HitTestsPreferTheSelectionAndStopAtDeletedFields)
{
    TextNode *under = AddText("under", 100, 100);
    TextNode *over = AddText("over", 110, 105);
    SelectTextFields(&over->textBox, Circuit.TextListHead);
    // Both hold (120, 110); the selected one is taken.
    EXPECT_EQ(TextAtPoint(POINT{120, 110}), over);
    PurgeSelTextList(true);
    EXPECT_EQ(TextAtPoint(POINT{120, 110}), under);
    under->flags |= ifDeleted;
    EXPECT_EQ(TextAtPoint(POINT{120, 110}), Circuit.TextListHead);
}

TEST_F(TextFields, ANewFontRefitsEverySelectedField)
{
    TextNode *a = AddText("first field", 100, 100);
    TextNode *b = AddText("second", 100, 200);
    DoSelectAll();
    plat_input_key(VK_RETURN, TRUE, 0);
    plat_input_key(VK_RETURN, FALSE, 0);
    ASSERT_TRUE(GetTextFont(Sheet.MainWnd));
    for (TextNode *t : {a, b}) {
        EXPECT_EQ(std::memcmp(&t->font, &TextEdit.lf, sizeof TextEdit.lf), 0);
        EXPECT_EQ(t->editBox.left, 100);
        EXPECT_LT(t->editBox.right, 300) << "refitted to the text, not left three times as wide";
        EXPECT_GT(t->editBox.right, 110);
    }
    EXPECT_GT(a->editBox.right, b->editBox.right) << "the longer text, the wider";
    EXPECT_EQ(TextEdit.TEXTWND, nullptr);
}

TEST_F(TextFields, FieldsAreCutAndPastedWithTheirFont)
{
    TextNode *t = AddText("clip", 100, 100);
    t->font.lfHeight = -17;
    SelectTextFields(&t->textBox, Circuit.TextListHead);
    ASSERT_TRUE(CutCmd());
    EXPECT_TRUE(t->flags & ifDeleted);
    MoveTo(300, 300);
    Down();
    Up();
    PasteCmd();
    Run();
    // The paste ends the cut, which frees the cut field: the allocator may
    // hand its block straight to the pasted one, so the two are told apart by
    // what the list holds, not by their addresses.
    ASSERT_EQ(Fields(), 1) << "the cut field is gone, the pasted one alone is left";
    TextNode *pasted = Circuit.TextListHead->next;
    EXPECT_FALSE(pasted->flags & ifDeleted);
    EXPECT_STREQ(pasted->text, "clip");
    EXPECT_EQ(pasted->font.lfHeight, -17);
    EXPECT_TRUE(pasted->flags & ifRestored);
}

} // namespace
