// Directory listings: DOS-style patterns matched without regard to case and
// the sub-directories and matching files of a directory, sorted.
#include "kernel_int.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Names differing only in case compare equal, so std::sort may leave them in either order.
bool ciLess(const std::string &a, const std::string &b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower((unsigned char)x) < std::tolower((unsigned char)y);
    });
}

bool globMatch(const char *p, const char *s)
{
    for (; *p; p++, s++) {
        if (*p == '*') {
            // The star tries each remaining suffix of the name, the empty one included: for "a*c"
            // and "abc", the rest "c" fails at "abc" and "bc", then matches at "c".
            for (const char *t = s;; t++) {
                if (globMatch(p + 1, t)) return true;
                if (!*t) return false;
            }
        }
        if (!*s) return false;
        if (*p != '?' && std::tolower((unsigned char)*p) != std::tolower((unsigned char)*s))
            return false;
    }
    return !*s;
}

} // namespace

bool dir_HasWildcards(const std::string &s)
{
    return s.find_first_of("*?") != std::string::npos;
}

bool dir_Match(const std::string &name, const std::vector<std::string> &patterns)
{
    for (const std::string &p : patterns) {
        // Handled apart because globMatch needs a real dot for "*.*" and would miss "README".
        if (p == "*.*" || p == "*") return true;
        if (globMatch(p.c_str(), name.c_str())) return true;
    }
    // An empty pattern list ends here, so dir_List then yields directories only.
    return false;
}

bool dir_List(const std::string &dir, const std::vector<std::string> &patterns,
              std::vector<std::string> *dirs, std::vector<std::string> *files)
{
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    // Cleared only once the open succeeds, so a failed call leaves both lists untouched.
    dirs->clear();
    files->clear();
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        struct stat st;
        // stat follows symbolic links: a link to a directory counts as one, a dangling link is
        // skipped.
        if (stat((dir + "/" + n).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            dirs->push_back(n);
        else if (S_ISREG(st.st_mode) && dir_Match(n, patterns))
            files->push_back(n);
    }
    closedir(d);
    std::sort(dirs->begin(), dirs->end(), ciLess);
    std::sort(files->begin(), files->end(), ciLess);
    // Inserted after the sort so that it stays first.
    if (dir != "/") dirs->insert(dirs->begin(), "..");
    return true;
}
