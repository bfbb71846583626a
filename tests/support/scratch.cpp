// Scratch folders of the tests and fuzz targets: a fresh folder of its own
// under the system's temporary folder, removed with all it holds at the end.
#include "scratch.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string &name)
{
    std::string clean;
    for (char c : name.substr(0, 120))
        clean += std::isalnum((unsigned char)c) || c == '-' || c == '_' ? c : '_';
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string templ = (base / (clean + "_XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::fprintf(stderr, "cannot make a scratch folder %s: %s\n", templ.c_str(),
                     std::strerror(errno));
        std::abort();
    }
    path_ = buf.data();
}

ScratchDir::~ScratchDir()
{
    if (path_.empty())
        return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void WriteBytes(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}
