// Profile strings: the layer's own WIN.INI, kept in the user's configuration
// directory, read and rewritten whole on every call.
#include "kernel_int.h"
#include "win_kernel.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <filesystem>

namespace {

struct PrfEntry {
    std::string key, value;
};
struct PrfSection {
    std::string name;
    std::vector<PrfEntry> entries;
};
using PrfFile = std::vector<PrfSection>;

std::string g_pathOverride;

bool sameName(const std::string &a, const char *b)
{
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b]))
        b++;
    while (e > b && std::isspace((unsigned char)s[e - 1]))
        e--;
    return s.substr(b, e - b);
}

// A name or value as it is stored: one line, no surrounding blanks, so that
// a caller's text can never start a new key or section.
std::string oneLine(const char *s)
{
    std::string t(s);
    for (char &c : t)
        if (c == '\r' || c == '\n') c = ' ';
    return trim(t);
}

// What a fresh WIN.INI holds: the PDF printer as the default device.
PrfFile defaults()
{
    PrfFile f;
    f.push_back({"windows", {{"device", PRF_DEFAULT_DEVICE}}});
    f.push_back({"devices", {{PRF_PDF_PRINTER, PRF_PDF_DRIVER "," PRF_PDF_PORT}}});
    return f;
}

PrfFile parse(std::istream &in)
{
    PrfFile f;
    std::string line;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            size_t close = t.find(']');
            f.push_back(
                {trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)),
                 {}});
            continue;
        }
        if (f.empty()) continue; // keys before any section belong nowhere
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        f.back().entries.push_back({trim(t.substr(0, eq)), trim(t.substr(eq + 1))});
    }
    return f;
}

PrfFile load()
{
    // Only a regular file is read: a pipe in its place would hold the
    // program at its first profile call.
    std::error_code ec;
    std::string path = prf_Path();
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
        return defaults();
    std::ifstream in(path, std::ios::binary);
    if (!in) return defaults();
    return parse(in);
}

bool save(const PrfFile &f)
{
    std::string path = prf_Path();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ostringstream out;
    for (size_t i = 0; i < f.size(); i++) {
        if (i) out << "\r\n";
        out << '[' << f[i].name << "]\r\n";
        for (const PrfEntry &e : f[i].entries)
            out << e.key << '=' << e.value << "\r\n";
    }
    // Saved whole: a failed write never leaves a half-written profile.
    std::string text = out.str();
    return sfile_Save(path.c_str(), text.data(), text.size()) == SF_OK;
}

PrfSection *findSection(PrfFile &f, const char *app)
{
    for (PrfSection &s : f)
        if (sameName(s.name, app)) return &s;
    return nullptr;
}

// Copies text into a caller's buffer of size bytes, truncated and NUL
// terminated; the result is the count of characters copied.
int copyOut(const std::string &text, char *buf, int size)
{
    if (!buf || size <= 0) return 0;
    int n = (int)std::min<size_t>(text.size(), (size_t)size - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
    return n;
}

// A list of NUL-terminated names ended by a second NUL; when it does not fit,
// the list is cut and the result is size - 2 as the caller expects.
int copyList(const std::vector<std::string> &names, char *buf, int size)
{
    if (!buf || size <= 0) return 0;
    if (size == 1) {
        buf[0] = 0;
        return 0;
    }
    int pos = 0;
    for (const std::string &n : names) {
        if (pos + (int)n.size() + 2 > size) {
            int room = size - 2 - pos;
            if (room > 0) {
                std::memcpy(buf + pos, n.data(), room);
                pos += room;
            }
            buf[pos] = 0;
            buf[pos + 1] = 0;
            return size - 2;
        }
        std::memcpy(buf + pos, n.data(), n.size());
        pos += (int)n.size();
        buf[pos++] = 0;
    }
    buf[pos] = 0;
    if (pos == 0 && size > 1) buf[1] = 0;
    return pos;
}

} // namespace

/* ---------------------------------------------------------------------
 * Where the profile lives
 * ------------------------------------------------------------------- */

std::string prf_Path()
{
    if (!g_pathOverride.empty()) return g_pathOverride;
    std::string dir;
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        dir = xdg;
    else {
        const char *home = std::getenv("HOME");
        dir = std::string(home && *home ? home : ".") + "/.config";
    }
    return dir + "/" PRF_DIR_NAME "/WIN.INI";
}

void prf_SetPath(const char *path)
{
    g_pathOverride = path ? path : "";
}

/* ---------------------------------------------------------------------
 * The profile calls
 * ------------------------------------------------------------------- */

int GetProfileString(const char *app, const char *key, const char *def, char *buf, int size)
{
    PrfFile f = load();
    if (!app) {
        std::vector<std::string> names;
        for (const PrfSection &s : f)
            names.push_back(s.name);
        return copyList(names, buf, size);
    }
    PrfSection *s = findSection(f, app);
    if (s && !key) {
        std::vector<std::string> names;
        for (const PrfEntry &e : s->entries)
            names.push_back(e.key);
        return copyList(names, buf, size);
    }
    if (s && key)
        for (const PrfEntry &e : s->entries)
            if (sameName(e.key, key)) return copyOut(e.value, buf, size);
    return copyOut(def ? def : "", buf, size);
}

unsigned GetProfileInt(const char *app, const char *key, int def)
{
    char buf[64];
    if (!app || !key || GetProfileString(app, key, "", buf, sizeof buf) == 0) return (unsigned)def;
    char *end = nullptr;
    long v = std::strtol(buf, &end, 10);
    if (end == buf) return 0;
    return (unsigned)v;
}

int WriteProfileString(const char *app, const char *key, const char *value)
{
    if (!app) return 0;
    PrfFile f = load();
    PrfSection *s = findSection(f, app);
    if (!key) { // delete the whole section
        if (s) f.erase(f.begin() + (s - f.data()));
        return save(f);
    }
    if (!s) {
        if (!value) return 1;
        f.push_back({oneLine(app), {}});
        s = &f.back();
    }
    for (size_t i = 0; i < s->entries.size(); i++)
        if (sameName(s->entries[i].key, key)) {
            if (value)
                s->entries[i].value = oneLine(value);
            else
                s->entries.erase(s->entries.begin() + i);
            return save(f);
        }
    if (value) s->entries.push_back({oneLine(key), oneLine(value)});
    return save(f);
}
