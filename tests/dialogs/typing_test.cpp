// Typing as a user types: a character the Western set lacks in the middle of
// a name, names typed into the circuit file dialogs and the names those
// dialogs list, which the file system gives in UTF-8.
#include "dlgfix.h"

#include "app/app.h"
#include "model/records.h"
#include "plat.h"
#include "schematic/sheet.h"
#include "typing.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kOpen = 4002, kClose = 4003, kSaveAs = 4007;
constexpr int kName = 1152, kFiles = 1120;
const char *const kOpenTitle = "Open Circuit File";
const char *const kSaveTitle = "Save Circuit File";
const std::string kCounter = std::string(PKG_SOURCE_DIR) + "/examples/counter.cir";

// The name field's text selected whole, as a user selects it to type over.
void selectName(HWND dlg)
{
    SetFocus(GetDlgItem(dlg, kName));
    SendDlgItemMessage(dlg, kName, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

void pressReturn()
{
    plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
}

// A name typed over the field's and Return.
std::function<void(HWND)> typeName(const std::string &utf8)
{
    return [utf8](HWND dlg) {
        selectName(dlg);
        TypeText(utf8);
        pressReturn();
    };
}

// The row of the files list that shows text, or -1.
int rowShowing(HWND dlg, const std::string &text)
{
    int rows = (int)SendDlgItemMessage(dlg, kFiles, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < rows; i++) {
        char row[256] = "";
        SendDlgItemMessage(dlg, kFiles, LB_GETTEXT, (WPARAM)i, (LPARAM)row);
        if (text == row) return i;
    }
    return -1;
}

std::string circuitTitle()
{
    char title[256] = "";
    GetWindowText(Sheet.MainWnd, title, sizeof title);
    return title;
}

class Typing : public DialogTest {
protected:
    // Opens a circuit by a step of the Open dialog.
    void open(std::function<void(HWND)> step)
    {
        Command(kClose);
        Script script({{kOpenTitle, std::move(step)}});
        Command(kOpen);
        EXPECT_EQ(script.done, 1u) << ::testing::PrintToString(script.seen);
    }
};

} // namespace

// "abőcd" typed into Save As's name field: ő is refused with a beep and a
// box, and c and d, typed while the box is up, wait for the field, which
// gets them once Return has closed the box.
TEST_F(Typing, WhatIsTypedAfterARefusedCharacterReachesTheField)
{
    PlaceDevice("AND", 100, 100);
    std::string field;
    const int beeps = plat_beep_count();
    Script script({
        {kSaveTitle,
         [](HWND dlg) {
             selectName(dlg);
             TypeText("ab\xC5\x91");
         }},
        {"Keyboard",
         [](HWND) {
             TypeText("cd");
             pressReturn();
         }},
        {kSaveTitle,
         [&](HWND dlg) {
             field = GetText(dlg, kName);
             pressReturn();
         }},
    });
    Command(kSaveAs);
    EXPECT_EQ(script.done, 3u) << ::testing::PrintToString(script.seen);
    EXPECT_EQ(field, "abcd");
    EXPECT_GT(plat_beep_count(), beeps);
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text.rfind("The character U+0151 cannot be typed here.", 0),
              0u)
        << plat_message_boxes()[0].text;
    EXPECT_EQ(std::string(Files.FileName.path), dir + "/abcd.cir");
    EXPECT_TRUE(fs::exists(dir + "/abcd.cir"));
}

// "Ã©.cir" typed (the Western set's bytes C3 A9, which in UTF-8 would be
// é): Save As writes "Ã©.cir", and Open of the typed name opens it, not the
// "é.cir" beside it. The title shows the name as typed; "é.cir" picked
// from the list opens as itself.
TEST_F(Typing, ATypedNameIsItsOwnCharactersNotAnotherFilesName)
{
    const std::string mine = dir + "/\xC3\x83\xC2\xA9.cir", other = dir + "/\xC3\xA9.cir";
    fs::copy_file(kCounter, other);
    const std::vector<uint8_t> otherBytes = ReadFileBytes(other);
    PlaceDevice("AND", 100, 100);
    {
        Script script({{kSaveTitle, typeName("\xC3\x83\xC2\xA9.cir")}});
        Command(kSaveAs);
    }
    EXPECT_EQ(std::string(Files.FileName.path), mine);
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_EQ(ReadFileBytes(other), otherBytes) << "the other file is left alone";
    EXPECT_NE(circuitTitle().find("/\xC3\xA9.cir"), std::string::npos) << circuitTitle();

    open(typeName("\xC3\x83\xC2\xA9.cir"));
    EXPECT_EQ(std::string(Files.FileName.path), mine);
    EXPECT_EQ(CountDevices(0), 1) << "the circuit saved, not the counter";

    open([](HWND dlg) {
        int row = rowShowing(dlg, "\xE9.cir");
        ASSERT_GE(row, 0);
        ClickRow(dlg, kFiles, row);
        pressReturn();
    });
    EXPECT_EQ(std::string(Files.FileName.path), other);
    EXPECT_GT(CountDevices(0), 1) << "the counter";
    EXPECT_NE(circuitTitle().find("/\xE9.cir"), std::string::npos) << circuitTitle();
}

// Names the Western set cannot show whole (a Japanese letter; bytes that are
// no UTF-8) are listed with '?' in their place, and picking one opens the
// file of that name.
TEST_F(Typing, ANameTheSetCannotShowOpensWhenPickedFromTheList)
{
    const struct {
        const char *onDisk, *shown;
    } cases[] = {{"\xE3\x82\xAC.cir", "?.cir"}, {"\xE9t\xE9.cir", "?t?.cir"}};
    for (const auto &c : cases) {
        const std::string file = dir + "/" + c.onDisk;
        fs::copy_file(kCounter, file);
        open([&](HWND dlg) {
            int row = rowShowing(dlg, c.shown);
            ASSERT_GE(row, 0) << c.shown;
            ClickRow(dlg, kFiles, row);
            pressReturn();
        });
        EXPECT_EQ(std::string(Files.FileName.path), file) << c.shown;
        EXPECT_GT(CountDevices(0), 1) << c.shown;
        fs::remove(file);
    }
}

// A name whose letters were all refused leaves only its extension: Save
// As refuses ".cir" with a box, rather than saving a hidden ".cir.cir", and
// the dialog stays open for a name.
TEST_F(Typing, ANameWithNothingBeforeItsExtensionIsRefused)
{
    PlaceDevice("AND", 100, 100);
    const std::string before = Files.FileName.path;
    plat_answer_message_box("cannot be typed", IDOK);
    plat_answer_message_box("cannot be typed", IDOK);
    plat_answer_message_box("nothing before its extension", IDOK);
    std::string field;
    Script script({{kSaveTitle, typeName("\xC5\x91\xC5\xB1.cir")},
                   {kSaveTitle, [&](HWND dlg) {
                        field = GetText(dlg, kName);
                        plat_input_key_stroke(VK_ESCAPE, 27, FALSE, FALSE, FALSE);
                    }}});
    Command(kSaveAs);
    EXPECT_EQ(script.done, 2u) << ::testing::PrintToString(script.seen);
    EXPECT_EQ(field, ".cir");
    EXPECT_EQ(BoxTexts().size(), 3u) << ::testing::PrintToString(BoxTexts());
    EXPECT_NE(BoxTexts().back().find(".cir\nThe file name has nothing before its extension."),
              std::string::npos)
        << ::testing::PrintToString(BoxTexts());
    for (const char *hidden : {"/.cir", "/.cir.cir"})
        EXPECT_FALSE(fs::exists(dir + hidden)) << hidden;
    EXPECT_EQ(std::string(Files.FileName.path), before);
}
