// File open and save dialogs: a name field, the files of the current
// directory that match the chosen filter, the directories to browse, and the
// must-exist and overwrite checks.
#include "cdlg_int.h"
#include "plat_dialogs.h"
#include "filelogic.h"
#include "plat_kernel.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum { ID_NAME = 1152, ID_FILES = 1120, ID_DIRS = 1121, ID_DIRTEXT = 1088, ID_TYPES = 1136 };

const char *kTemplate = R"(dialog FILEDLG 20 20 236 134 "Open" DS_MODALFRAME
  ltext "File &Name:" 1090 6 6 90 9
  edittext 1152 6 16 90 12 ES_AUTOHSCROLL
  listbox 1120 6 32 90 68 WS_VSCROLL
  ltext "&Directories:" 1091 104 6 70 9
  ltext "" 1088 104 16 74 9 SS_NOPREFIX SS_LEFTNOWORDWRAP
  listbox 1121 104 32 70 68 WS_VSCROLL
  ltext "List Files of &Type:" 1089 6 104 90 9
  combobox 1136 6 114 90 36 CBS_DROPDOWNLIST WS_VSCROLL
  defpushbutton "OK" 1 182 6 48 14 WS_GROUP
  pushbutton "Cancel" 2 182 24 48 14
  pushbutton "&Help" 1038 182 46 48 14
end)";

// Names are the host's (UTF-8) in dir, the lists' names and what the
// dialog hands back; the fields show them in the program's character set.
// A name shown from a list or given by the caller is known by its host name
// while the field holds it unchanged, so that one the character set cannot
// show whole is still chosen as it is.
struct FileDlg {
    OPENFILENAME *ofn;
    bool save;
    std::string dir;
    std::vector<CdlgFilter> filters;
    std::vector<std::string> patterns;
    std::vector<std::string> files, dirs; // the lists' host names, in their order
    std::string shownName, hostName;      // the name last put in the field
};

FileDlg *self(HWND dlg)
{
    return (FileDlg *)GetWindowLong(dlg, DWL_USER);
}

bool isDir(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

std::string parentOf(const std::string &p)
{
    size_t slash = p.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : p.substr(0, slash);
}

// Puts a host's name in the name field, as shown.
void setName(HWND dlg, FileDlg &f, const std::string &host)
{
    f.hostName = host;
    f.shownName = plat_program_text(host.c_str());
    SetDlgItemText(dlg, ID_NAME, f.shownName.c_str());
}

// The name field's text as the host names it: the name put there, unchanged,
// is its host name; a name typed is the host's spelling of its characters.
std::string hostName(const FileDlg &f, const std::string &text)
{
    return text == f.shownName ? f.hostName : plat_host_text(text.c_str());
}

void fill(HWND dlg, FileDlg &f)
{
    f.dirs.clear();
    f.files.clear();
    std::vector<std::string> patterns;
    for (const std::string &p : f.patterns)
        patterns.push_back(plat_host_text(p.c_str()));
    dir_List(f.dir, patterns, &f.dirs, &f.files);
    SendDlgItemMessage(dlg, ID_FILES, LB_RESETCONTENT, 0, 0);
    for (const std::string &n : f.files)
        SendDlgItemMessage(dlg, ID_FILES, LB_ADDSTRING, 0,
                           (LPARAM)plat_program_text(n.c_str()).c_str());
    SendDlgItemMessage(dlg, ID_DIRS, LB_RESETCONTENT, 0, 0);
    for (const std::string &d : f.dirs)
        SendDlgItemMessage(dlg, ID_DIRS, LB_ADDSTRING, 0,
                           (LPARAM)("[" + plat_program_text(d.c_str()) + "]").c_str());
    // The directory line stays clear of the buttons: a path too wide for it
    // keeps its end, after "...".
    HWND line = GetDlgItem(dlg, ID_DIRTEXT);
    RECT room{};
    GetClientRect(line, &room);
    HDC dc = GetDC(line);
    HFONT font = (HFONT)SendMessage(line, WM_GETFONT, 0, 0);
    HFONT old = font ? (HFONT)SelectObject(dc, font) : nullptr;
    auto width = [dc](const std::string &t) {
        return (int)LOWORD(GetTextExtent(dc, t.c_str(), (int)t.size()));
    };
    const std::string dir = plat_program_text(f.dir.c_str());
    std::string shown = dir;
    for (size_t cut = 1; cut < dir.size() && width(shown) > room.right; cut++)
        shown = "..." + dir.substr(cut);
    if (old) SelectObject(dc, old);
    ReleaseDC(line, dc);
    SetDlgItemText(dlg, ID_DIRTEXT, shown.c_str());
}

void changeDir(HWND dlg, FileDlg &f, const std::string &to)
{
    if (!isDir(to)) return;
    f.dir = cdlg_Resolve(to, ".", "");
    fill(dlg, f);
}

void init(HWND dlg, FileDlg &f)
{
    OPENFILENAME *o = f.ofn;
    SetWindowText(dlg, o->lpstrTitle ? o->lpstrTitle : (f.save ? "Save As" : "Open"));
    if (!(o->Flags & OFN_SHOWHELP)) {
        HWND help = GetDlgItem(dlg, pshHelp);
        ShowWindow(help, SW_HIDE);
        EnableWindow(help, FALSE);
    }
    char cwd[PATH_MAX];
    f.dir = o->lpstrInitialDir && *o->lpstrInitialDir ? o->lpstrInitialDir
                                                      : (getcwd(cwd, sizeof cwd) ? cwd : "/");
    f.dir = cdlg_Resolve(f.dir, ".", "");
    std::string start = o->lpstrFile ? o->lpstrFile : "";
    if (start.find('/') != std::string::npos) { // a path: its folder, then its name
        std::string full = cdlg_Resolve(f.dir, start, "");
        if (isDir(parentOf(full))) {
            f.dir = parentOf(full);
            start = full.substr(full.rfind('/') + 1);
        }
    }
    f.filters = cdlg_Filters(o->lpstrFilter);
    for (const CdlgFilter &fl : f.filters)
        SendDlgItemMessage(dlg, ID_TYPES, CB_ADDSTRING, 0, (LPARAM)fl.name.c_str());
    int index =
        o->nFilterIndex > 0 && o->nFilterIndex <= f.filters.size() ? (int)o->nFilterIndex - 1 : 0;
    if (!f.filters.empty()) {
        SendDlgItemMessage(dlg, ID_TYPES, CB_SETCURSEL, (WPARAM)index, 0);
        f.patterns = f.filters[index].patterns;
    } else
        f.patterns = {"*.*"};
    if (dir_HasWildcards(start)) f.patterns = {plat_program_text(start.c_str())};
    setName(dlg, f, start);
    SendDlgItemMessage(dlg, ID_NAME, EM_LIMITTEXT, o->nMaxFile ? o->nMaxFile - 1 : 255, 0);
    fill(dlg, f);
}

// OK with the name field's text: a pattern, a directory or a file.
bool accept(HWND dlg, FileDlg &f)
{
    OPENFILENAME *o = f.ofn;
    char buf[1024];
    GetDlgItemText(dlg, ID_NAME, buf, sizeof buf);
    std::string typed = hostName(f, buf);
    if (typed.find_first_not_of(' ') == std::string::npos) {
        int d = (int)SendDlgItemMessage(dlg, ID_DIRS, LB_GETCURSEL, 0, 0);
        if (d >= 0 && d < (int)f.dirs.size())
            changeDir(dlg, f, f.dir + "/" + f.dirs[d]);
        else
            MessageBeep(0);
        return false;
    }
    if (dir_HasWildcards(typed)) {
        f.patterns = {buf};
        fill(dlg, f);
        return false;
    }
    int chosen = (int)SendDlgItemMessage(dlg, ID_TYPES, CB_GETCURSEL, 0, 0);
    std::string def = cdlg_DefaultExt(
        chosen >= 0 && chosen < (int)f.filters.size() ? &f.filters[chosen] : nullptr,
        o->lpstrDefExt);
    std::string path = cdlg_Resolve(f.dir, typed, "");
    if (isDir(path)) {
        changeDir(dlg, f, path);
        setName(dlg, f, "");
        return false;
    }
    path = cdlg_Resolve(f.dir, typed, def);
    // A file that exists under the name as typed (a device such as
    // /dev/null among them) is that file when none has the extension.
    std::string asTyped = cdlg_Resolve(f.dir, typed, "");
    if (!exists(path) && exists(asTyped)) path = asTyped;
    std::string name = path.substr(path.rfind('/') + 1);
    const std::string shownPath = plat_program_text(path.c_str()),
                      shownName = plat_program_text(name.c_str());
    const char *caption = f.save ? "Save As" : "Open";
    // A name that is only an extension (".cir", what is left of a name whose
    // letters were all refused) names no file the user meant: it would be a
    // hidden one, with the extension added again.
    const std::string bare = asTyped.substr(asTyped.rfind('/') + 1);
    if (bare.size() > 1 && bare[0] == '.' && bare.find('.', 1) == std::string::npos &&
        (f.save || !exists(asTyped))) {
        MessageBox(dlg,
                   (plat_program_text(bare.c_str()) +
                    "\nThe file name has nothing before its extension.\nPlease type a name.")
                       .c_str(),
                   caption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!isDir(parentOf(path))) {
        MessageBox(dlg,
                   (shownPath + "\nPath does not exist.\nPlease verify the correct path was given.")
                       .c_str(),
                   caption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!f.save && (o->Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
        MessageBox(dlg,
                   (shownName + "\nFile not found.\nPlease verify the correct filename was given.")
                       .c_str(),
                   "Open", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (f.save && (o->Flags & OFN_OVERWRITEPROMPT) && exists(path) &&
        MessageBox(dlg, (shownPath + " already exists.\nDo you want to replace it?").c_str(),
                   "Save As", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    if (!o->lpstrFile || path.size() + 1 > o->nMaxFile) {
        // The caller's buffer is too small: its first word gets the size needed.
        if (o->lpstrFile && o->nMaxFile >= 2) {
            WORD need = (WORD)std::min<size_t>(path.size() + 1, 0xFFFF);
            memcpy(o->lpstrFile, &need, 2);
        }
        cdlg_SetError(FNERR_BUFFERTOOSMALL);
        EndDialog(dlg, FALSE);
        return true;
    }
    strcpy(o->lpstrFile, path.c_str());
    int fo, eo;
    cdlg_Offsets(path, &fo, &eo);
    o->nFileOffset = (WORD)fo;
    o->nFileExtension = (WORD)eo;
    if (o->lpstrFileTitle && o->nMaxFileTitle > 0) {
        strncpy(o->lpstrFileTitle, name.c_str(), o->nMaxFileTitle - 1);
        o->lpstrFileTitle[o->nMaxFileTitle - 1] = 0;
    }
    int sel = (int)SendDlgItemMessage(dlg, ID_TYPES, CB_GETCURSEL, 0, 0);
    o->nFilterIndex = sel >= 0 ? DWORD(sel + 1) : o->nFilterIndex;
    EndDialog(dlg, TRUE);
    return true;
}

BOOL fileProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLong(dlg, DWL_USER, lp);
        init(dlg, *(FileDlg *)lp);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    FileDlg &f = *self(dlg);
    int id = LOWORD(wp), code = (int)(int16_t)HIWORD(lp);
    switch (id) {
    case IDOK: accept(dlg, f); return TRUE;
    case IDCANCEL: EndDialog(dlg, FALSE); return TRUE;
    case pshHelp:
        if (f.ofn->hwndOwner)
            SendMessage(f.ofn->hwndOwner, RegisterWindowMessage(HELPMSGSTRING), (WPARAM)dlg,
                        (LPARAM)f.ofn);
        return TRUE;
    case ID_FILES: {
        int i = (int)SendDlgItemMessage(dlg, ID_FILES, LB_GETCURSEL, 0, 0);
        if (i >= 0 && (code == LBN_SELCHANGE || code == LBN_DBLCLK))
            if (i < (int)f.files.size()) setName(dlg, f, f.files[i]);
        if (i >= 0 && code == LBN_DBLCLK) accept(dlg, f);
        return TRUE;
    }
    case ID_DIRS:
        if (code == LBN_DBLCLK) {
            int i = (int)SendDlgItemMessage(dlg, ID_DIRS, LB_GETCURSEL, 0, 0);
            if (i >= 0 && i < (int)f.dirs.size()) changeDir(dlg, f, f.dir + "/" + f.dirs[i]);
        }
        return TRUE;
    case ID_TYPES:
        if (code == CBN_SELCHANGE) {
            int i = (int)SendDlgItemMessage(dlg, ID_TYPES, CB_GETCURSEL, 0, 0);
            if (i >= 0 && i < (int)f.filters.size()) {
                f.patterns = f.filters[i].patterns;
                fill(dlg, f);
            }
        }
        return TRUE;
    }
    return FALSE;
}

BOOL runFileDialog(OPENFILENAME *ofn, bool save)
{
    cdlg_SetError(0);
    if (!ofn ||
        (ofn->lStructSize != sizeof(OPENFILENAME) && ofn->lStructSize != OPENFILENAME_SIZE16)) {
        cdlg_SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        cdlg_SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    DlgTemplate t;
    std::string err;
    if (!dlgt_FromText(kTemplate, &t, &err)) {
        cdlg_SetError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    FileDlg f{ofn, save, "", {}, {}, {}, {}, "", ""};
    HWND owner = ofn->hwndOwner && IsWindow(ofn->hwndOwner) ? ofn->hwndOwner : nullptr;
    HWND dlg = dlg_CreateIndirect(t, owner, fileProc, (LPARAM)&f, true);
    if (!dlg) {
        cdlg_SetError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    return dlg_RunModal(dlg, owner) == TRUE;
}

} // namespace

BOOL GetOpenFileName(OPENFILENAME *ofn)
{
    return runFileDialog(ofn, false);
}
BOOL GetSaveFileName(OPENFILENAME *ofn)
{
    return runFileDialog(ofn, true);
}

short GetFileTitle(LPCSTR file, LPSTR title, WORD size)
{
    if (!file) return -1;
    std::string p = file;
    std::string name = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
    if (name.empty() || dir_HasWildcards(name)) return -1;
    if (!title || size < name.size() + 1) return (short)(name.size() + 1);
    strcpy(title, name.c_str());
    return 0;
}
