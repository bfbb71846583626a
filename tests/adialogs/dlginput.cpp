// Dialogs answered by posted input in the analog dialog tests: scripted
// steps run while a dialog waits, clicks on controls, and fields read and
// written.
#include "dlginput.h"

#include "plat.h"
#include "win_dlg.h"

#include <gtest/gtest.h>

#include <memory>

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
