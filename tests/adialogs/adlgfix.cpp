// Fixtures of the analog dialog tests: the dialogs' resources loaded, the
// dialogs answered by scripted steps of posted input, and their fields read
// and written.
#include "adlgfix.h"

#include "analog/dlgshell.h"
#include "model/devdata.h"
#include "plat.h"
#include "schematic/select.h"
#include "win_dlg.h"

#include <memory>

void DialogTest::SetUp()
{
    AnalogTest::SetUp();
    std::string err;
    ASSERT_TRUE(plat_load_resources(PKG_SOURCE_DIR "/editor/resources/analogdlg.res", &err)) << err;
    AnalogResetDialogHooks();
}

void DialogTest::TearDown()
{
    plat_set_modal_hook(nullptr);
    DeselectActiveItems();
    AnalogResetDialogHooks();
    AnalogTest::TearDown();
}

void Script(std::vector<std::function<void(HWND)>> steps)
{
    auto shared = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(steps));
    auto at = std::make_shared<size_t>(0);
    plat_set_modal_hook([shared, at](HWND waiting) {
        if (*at < shared->size()) (*shared)[(*at)++](waiting);
    });
}

void Click(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    ASSERT_NE(control, nullptr) << "control " << id;
    RECT r;
    GetClientRect(control, &r);
    POINT p{4, (r.bottom - r.top) / 2};
    ClientToScreen(control, &p);
    plat_input_click(p.x, p.y);
}

void Type(HWND dialog, int id, const char *text)
{
    SetDlgItemText(dialog, id, text);
}

std::string Field(HWND dialog, int id)
{
    char text[300] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

bool Checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

std::string Caption(HWND dialog)
{
    char text[200] = "";
    GetWindowText(dialog, text, sizeof text);
    return text;
}

std::vector<std::string> Rows(HWND dialog, int id)
{
    std::vector<std::string> rows;
    HWND list = GetDlgItem(dialog, id);
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        char text[400] = "";
        SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
        rows.push_back(text);
    }
    return rows;
}

ObjListNode *PutSelected(const char *lib, int x, int y, const char *desig, const char *label)
{
    ObjListNode *d = PutPart(lib, x, y, desig, label);
    DeselectActiveItems();
    if (d) SelectObjects(d);
    return d;
}
