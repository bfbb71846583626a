// File dialog rules: filter lists, typed names turned into paths.
#include "filelogic.h"

#include <cstring>

namespace {

// Turns a caller's filter text into named pattern lists and typed names into absolute paths.
// cdlg_Filters cuts the text into pieces and hands each second one to splitPatterns. cdlg_Resolve
// tidies a path, then asks cdlg_Offsets whether it still lacks an extension. The functions work on
// their arguments alone and keep no state between calls.
std::vector<std::string> splitPatterns(const std::string &s)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t semi = s.find(';', start);
        if (semi == std::string::npos) semi = s.size();
        std::string p = s.substr(start, semi - start);
        // A piece of spaces is cleared here, since npos erases to the end; npos + 1 then wraps to
        // 0, which is harmless on an empty string.
        p.erase(0, p.find_first_not_of(' '));
        p.erase(p.find_last_not_of(' ') + 1);
        if (!p.empty()) out.push_back(p);
        start = semi + 1;
    }
    return out;
}

} // namespace

std::vector<CdlgFilter> cdlg_Filters(const char *filter)
{
    std::vector<CdlgFilter> out;
    if (!filter || !*filter) return out;
    std::vector<std::string> texts;
    if (std::strchr(filter, '|')) {
        std::string s(filter);
        size_t start = 0;
        while (start < s.size()) {
            size_t bar = s.find('|', start);
            if (bar == std::string::npos) bar = s.size();
            texts.push_back(s.substr(start, bar - start));
            start = bar + 1;
        }
    } else {
        // Steps over each NUL and stops at an empty text, so the caller's list must end with two
        // NULs.
        for (const char *p = filter; *p; p += std::strlen(p) + 1)
            texts.push_back(p);
    }
    // Empty names are skipped with their patterns, and a last name without patterns is dropped.
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        if (!texts[i].empty()) out.push_back({texts[i], splitPatterns(texts[i + 1])});
    return out;
}

std::string cdlg_Resolve(const std::string &dir, const std::string &typed,
                         const std::string &defExt)
{
    std::string t = typed;
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    std::string full = !t.empty() && t[0] == '/' ? t : dir + "/" + t;
    // Resolve "." and ".." segments and doubled slashes.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t slash = full.find('/', start);
        if (slash == std::string::npos) slash = full.size();
        std::string seg = full.substr(start, slash - start);
        if (seg == "..") {
            // At the root ".." has nothing to remove: "/a/../../b" gives "/b".
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".")
            parts.push_back(seg);
        start = slash + 1;
    }
    std::string out;
    for (const std::string &p : parts) {
        out += '/';
        out += p;
    }
    if (out.empty()) out.push_back('/');
    int fo, eo;
    cdlg_Offsets(out, &fo, &eo);
    // "name." counts as having an extension and stays as typed; ".profile" does not and gets
    // defExt.
    if (eo == 0 && !defExt.empty() && out.back() != '/') {
        out += '.';
        out += defExt;
    }
    return out;
}

std::string cdlg_DefaultExt(const CdlgFilter *chosen, const char *defExt)
{
    if (!defExt) return "";
    if (chosen && !chosen->patterns.empty()) {
        const std::string &first = chosen->patterns.front();
        // "*.dib" gives "dib", while "*.*" falls through to defExt.
        if (first.size() > 2 && first.compare(0, 2, "*.") == 0 &&
            first.find_first_of("*?", 2) == std::string::npos)
            return first.substr(2);
    }
    return defExt;
}

void cdlg_Offsets(const std::string &path, int *fileOffset, int *extOffset)
{
    size_t slash = path.rfind('/');
    size_t fo = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    *fileOffset = (int)fo;
    *extOffset = dot != std::string::npos && dot > fo ? int(dot + 1) : 0;
}
