// Fixtures of the dialog tests: the scripted user, the control helpers and
// the started editor with devices placed and selected.
#include "dlgfix.h"

#include "app/app.h"
#include "plat.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

// The hook keeps a pointer to this object, so a Script must stay at one address while it lives. A
// later Script takes the hook over.
Script::Script(std::vector<Step> steps) : steps_(std::move(steps))
{
    plat_set_modal_hook([this](HWND w) {
        seen.push_back(Caption(w));
        // The count goes up before the step runs, so a window that waits while the step is still
        // running meets the next one. A window with another caption is noted in seen but uses up
        // no step.
        if (done < steps_.size() && Caption(w) == steps_[done].caption) steps_[done++].act(w);
    });
}

Script::~Script()
{
    plat_set_modal_hook(nullptr);
}

Script OnDialog(const char *caption, std::vector<std::function<void(HWND)>> steps)
{
    for (int i = 0; i < 8; i++)
        plat_answer_message_box("", IDOK);
    std::vector<Step> all;
    for (auto &s : steps)
        all.push_back({caption, s});
    return Script(all);
}

std::function<void(HWND)> Enter(int id, const char *value)
{
    // Copied because the returned step outlives this call; capturing value would keep only the
    // pointer.
    std::string text = value;
    return [=](HWND d) {
        SetText(d, id, text);
        Click(d, IDOK);
    };
}

void Click(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // A failed assertion leaves only this helper; the calling step goes on.
    ASSERT_NE(control, nullptr) << "control " << id << " of " << Caption(dialog);
    RECT r;
    GetWindowRect(control, &r);
    plat_input_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void SetText(HWND dialog, int id, const std::string &text)
{
    ASSERT_NE(GetDlgItem(dialog, id), nullptr) << "control " << id << " of " << Caption(dialog);
    SetDlgItemText(dialog, id, text.c_str());
}

std::string GetText(HWND dialog, int id)
{
    char text[512] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void ClickRow(HWND dialog, int id, int row)
{
    HWND list = GetDlgItem(dialog, id);
    // Scrolls first, since the row's rectangle depends on the scroll position and a row out of
    // view could not be clicked.
    SendMessage(list, LB_SETTOPINDEX, (WPARAM)row, 0);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, (WPARAM)row, (LPARAM)&item);
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &p);
    plat_input_click(p.x, p.y);
}

void TypeKey(char key)
{
    // Virtual key codes of letters are the capitals' codes: 'a' (97) gives 65, while '7' stays 55.
    int vk = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    plat_input_key_stroke(vk, key, FALSE, FALSE, FALSE);
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const PlatMessageBoxRecord &b : plat_message_boxes())
        texts.push_back(b.text);
    return texts;
}

void DialogTest::SetUp()
{
    StartedEditor::SetUp();
    plat_clear_message_boxes();
}

void DialogTest::TearDown()
{
    // Removed before the editor shuts down, so no hook runs with captures of a finished test.
    plat_set_modal_hook(nullptr);
    StartedEditor::TearDown();
}

ObjListNode *DialogTest::PlaceSelected(const char *libName, int x, int y)
{
    ObjListNode *d = PlaceDevice(libName, x, y);
    if (d) SelectObjects(d);
    return d;
}

void DialogTest::Command(int id)
{
    // SendMessage returns once the command is handled, so a modal dialog it opened is over by
    // then.
    SendMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0);
}

void DoubleClickDevice(const ObjListNode *d)
{
    // Sheet to client coordinates: x 250 with the view scrolled by 100 is 150.
    POINT p{d->x - View.XOffset, d->y - View.YOffset};
    ClientToScreen(Sheet.MainWnd, &p);
    for (int i = 0; i < 2; i++) {
        plat_input_mouse_move(p.x, p.y);
        plat_input_mouse_button(0, TRUE);
        plat_input_mouse_button(0, FALSE);
        // Past the arrow tool's drag test, within the double-click time.
        plat_clock_advance(300);
    }
    plat_run_until_idle();
}
