// The task list of Switch To... and Ctrl+Esc: the titles of the shown
// top-level windows, one of which is brought to the front and activated.
#include "ctl_int.h"
#include "plat_dialogs.h"
#include "plat_objects.h"

#include <string>
#include <vector>

namespace {

enum { ID_LIST = 100, ID_SWITCH = IDOK };

const char *kTemplate = R"(dialog TASKLIST 0 0 160 104 "Task List" DS_MODALFRAME WS_SYSMENU
  listbox 100 6 6 148 70 LBS_NOTIFY WS_VSCROLL WS_TABSTOP
  defpushbutton "&Switch To" 1 20 82 56 14 WS_GROUP WS_TABSTOP
  pushbutton "Cancel" 2 84 82 56 14 WS_TABSTOP
end)";

struct TaskRun {
    std::vector<HWND> windows; // in the list's order
    HWND chosen = nullptr;
};

// The windows one can switch to: shown, enabled top-level windows with a
// caption and a title, front to back. A window another one owns (a program's
// meter or tool window) goes with its owner and is not listed, nor is the
// task list itself.
std::vector<HWND> switchable(HWND except)
{
    std::vector<HWND> out;
    for (HWND t = GetWindow(GetDesktopWindow(), GW_CHILD); t; t = GetWindow(t, GW_HWNDNEXT)) {
        DWORD style = (DWORD)GetWindowLong(t, GWL_STYLE);
        if (t == except || GetWindow(t, GW_OWNER) || !IsWindowVisible(t) || !IsWindowEnabled(t) ||
            (style & WS_CAPTION) != WS_CAPTION || GetWindowTextLength(t) == 0)
            continue;
        out.push_back(t);
    }
    return out;
}

void choose(HWND dlg, TaskRun &run)
{
    int i = (int)SendDlgItemMessage(dlg, ID_LIST, LB_GETCURSEL, 0, 0);
    if (i >= 0 && i < (int)run.windows.size()) run.chosen = run.windows[i];
    EndDialog(dlg, IDOK);
}

BOOL CALLBACK taskProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    auto *run = (TaskRun *)GetWindowLong(dlg, DWL_USER);
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLong(dlg, DWL_USER, (LONG_PTR)lp);
        run = (TaskRun *)lp;
        run->windows = switchable(dlg);
        for (HWND w : run->windows)
            SendDlgItemMessage(dlg, ID_LIST, LB_ADDSTRING, 0, (LPARAM)ctl_WindowText(w).c_str());
        SendDlgItemMessage(dlg, ID_LIST, LB_SETCURSEL, 0, 0);
        EnableWindow(GetDlgItem(dlg, ID_SWITCH), !run->windows.empty());
        return TRUE;
    }
    case WM_COMMAND:
        // Switch To, or a double click on a title, switches; Cancel does not.
        if (LOWORD(wp) == ID_SWITCH || (LOWORD(wp) == ID_LIST && HIWORD(lp) == LBN_DBLCLK))
            choose(dlg, *run);
        else if (LOWORD(wp) == IDCANCEL)
            EndDialog(dlg, IDCANCEL);
        else
            return FALSE;
        return TRUE;
    }
    return FALSE;
}

void taskList(HWND owner)
{
    static bool shown = false; // one task list at a time
    if (shown) return;
    DlgTemplate t;
    std::string err;
    if (!dlgt_FromText(kTemplate, &t, &err)) return;
    t.centred = true;
    TaskRun run;
    shown = true;
    if (owner && !IsWindowEnabled(owner)) owner = nullptr;
    HWND dlg = dlg_CreateIndirect(t, owner, taskProc, (LPARAM)&run, true);
    if (dlg) dlg_RunModal(dlg, owner);
    shown = false;
    HWND w = run.chosen;
    if (!IsWindow(w)) return;
    if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
    BringWindowToTop(w);
    SetActiveWindow(w);
}

} // namespace

void ctl_StartTaskList()
{
    plat_task_list = taskList;
}
