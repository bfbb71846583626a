// The dialog of every control type used by the dialog tests and the
// real-window check.
#include "dialog_scene.h"

#include "win_services.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

// Gives ten controls known starting values and, on OK, copies what they hold into one shared
// result. The procedure runs inside DialogBox: a test loads the templates, makes an owner window,
// resets g_all, lets scripted input work on controls 101 to 110 and reads g_all once the call
// returns. The scroll and drawing counts grow while the dialog is up; the other fields are written
// only on OK, so Cancel leaves them as they were.
AllControlsResult g_all;

namespace {
std::string text(HWND dlg, int id)
{
    char buf[128];
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}
} // namespace

BOOL AllControlsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetDlgItemText(dlg, 101, "R1");
        CheckDlgButton(dlg, 103, 2);
        CheckRadioButton(dlg, 104, 105, 104);
        // Mixed case on purpose of order: sorted without regard to case the list reads capacitor,
        // Diode, inductor, Resistor, which puts Diode at index 1.
        for (const char *s : {"Resistor", "capacitor", "Diode", "inductor"})
            SendDlgItemMessage(dlg, 106, LB_ADDSTRING, 0, (LPARAM)s);
        for (const char *s : {"Letter", "A4", "Legal"})
            SendDlgItemMessage(dlg, 107, CB_ADDSTRING, 0, (LPARAM)s);
        // Index 0 is Letter, in the order added, so one Down key reaches A4.
        SendDlgItemMessage(dlg, 107, CB_SETCURSEL, 0, 0);
        SetScrollRange(GetDlgItem(dlg, 108), SB_CTL, 0, 10, FALSE);
        SetScrollPos(GetDlgItem(dlg, 108), SB_CTL, 3, FALSE);
        SetDlgItemText(dlg, 109, "Free text\r\nsecond line");
        return TRUE;
    case WM_HSCROLL:
        // The scroll bar only reports the arrow; the procedure must move the position itself, here
        // from 3 to 4 on the first click.
        if (HWND_FROM_WORD(HIWORD(lp)) == GetDlgItem(dlg, 108) && wp == SB_LINEDOWN) {
            HWND sb = GetDlgItem(dlg, 108);
            SetScrollPos(sb, SB_CTL, GetScrollPos(sb, SB_CTL) + 1, TRUE);
            g_all.scrolls++;
        }
        return TRUE;
    case WM_DRAWITEM: {
        auto *dis = (DRAWITEMSTRUCT *)lp;
        if (dis->CtlID != 110) return FALSE;
        g_all.ownerDraws++;
        HBRUSH red = CreateSolidBrush(RGB(192, 0, 0));
        HBRUSH old = SelectObject(dis->hDC, red);
        Ellipse(dis->hDC, dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom);
        // The red brush must leave the DC before it is deleted.
        SelectObject(dis->hDC, old);
        DeleteObject((HGDIOBJ)red);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            g_all.name = text(dlg, 101);
            g_all.trace = (int)IsDlgButtonChecked(dlg, 102);
            g_all.visible = (int)IsDlgButtonChecked(dlg, 103);
            g_all.high = (int)IsDlgButtonChecked(dlg, 105);
            g_all.listSel = (int)SendDlgItemMessage(dlg, 106, LB_GETCURSEL, 0, 0);
            g_all.paper = text(dlg, 107);
            g_all.text = text(dlg, 109);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

HWND MakeFrame()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TestFrame";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClass(&wc);
    return CreateWindow("TestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                        nullptr, nullptr, plat_instance(), nullptr);
}

bool LoadDialogResources()
{
    std::string err;
    return plat_load_resources(PKG_TEST_DIR "/dialogs.res", &err);
}
