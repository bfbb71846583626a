// Scratch folders of the tests and fuzz targets: a fresh folder of its own
// under the system's temporary folder, removed with all it holds at the end.
#include "scratch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string &name)
{
    // "A/b 1" becomes "A_b_1". The cut to 120 characters leaves room for the suffix within the
    // usual 255-byte limit of a file name, and the cast keeps negative chars away from isalnum.
    std::string clean;
    for (char c : name.substr(0, 120))
        clean += std::isalnum((unsigned char)c) || c == '-' || c == '_' ? c : '_';
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string templ = (base / (clean + "_XXXXXX")).string();
    // mkdtemp writes the real name over the X's, so it gets a writable, zero-terminated copy;
    // templ stays as it was for the message.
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
    if (path_.empty()) return;
    std::error_code ec;
    // The error code form does not throw for file system errors, which a destructor must not let
    // out.
    fs::remove_all(path_, ec);
}

PlaceGuard::PlaceGuard(std::vector<std::string> variables)
{
    std::error_code ec;
    folder_ = fs::current_path(ec).string();
    for (std::string &name : variables) {
        const char *value = std::getenv(name.c_str());
        // A variable set to nothing and one not set both give an empty value; the flag tells them
        // apart, so the first is put back as empty and the second removed.
        saved_.push_back({std::move(name), value ? value : "", value != nullptr});
    }
}

PlaceGuard::~PlaceGuard()
{
    // If the old folder is gone the process goes to the root, rather than staying in a scratch
    // folder about to be removed.
    if (!folder_.empty() && chdir(folder_.c_str()) != 0) (void)chdir("/");
    for (const Saved &s : saved_) {
        if (s.set)
            setenv(s.name.c_str(), s.value.c_str(), 1);
        else
            unsetenv(s.name.c_str());
    }
}

std::string WorkFolder(const std::string &name)
{
    // A child forked from the process that ends normally leaves the folder
    // to the process that made it.
    struct Root {
        // Held by pointer: as a plain member it would be destroyed in a forked child too, and take
        // the folder from the parent.
        ScratchDir *dir = new ScratchDir("work");
        pid_t owner = getpid();
        ~Root()
        {
            if (getpid() == owner) delete dir;
        }
    };
    static Root root;
    return root.dir->file(name);
}

void WriteBytes(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

TinyDisk::TinyDisk(const std::string &folder, int kib) : path_(folder)
{
    // A folder that already exists also ends here, with mounted() false.
    if (mkdir(folder.c_str(), 0755) != 0) return;
    // One private mount namespace for the process: mounts made in it stay
    // out of the machine's own.
    static bool isolated = unshare(CLONE_NEWNS) == 0 &&
                           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // The outcome is kept for the whole process: after one failure no later TinyDisk tries again.
    if (!isolated) return;
    std::string size = "size=" + std::to_string(kib) + "k";
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

bool TinyDisk::MakeReadOnly()
{
    return mounted_ &&
           mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

TinyDisk::~TinyDisk()
{
    // A lazy unmount works even while a file on the disk is still open.
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

std::vector<FuzzPart> SplitFuzzInput(const uint8_t *data, size_t size, int parts)
{
    // Two bytes for each part but the last: 3 parts need 4 bytes. parts must be at least 1.
    size_t header = 2 * (size_t)(parts - 1);
    if (size < header) return {};
    std::vector<FuzzPart> out;
    const uint8_t *at = data + header;
    size_t left = size - header;
    for (int i = 0; i + 1 < parts; i++) {
        // Low byte first: 05 01 is 261. With 2 parts, the bytes 02 00 a b c give "ab" and "c"; a
        // length of 9 there would be cut to 3 and leave the last part empty.
        size_t n = (size_t)(data[2 * i] | data[2 * i + 1] << 8);
        n = n > left ? left : n;
        // The parts point into the input and are valid only as long as it is.
        out.push_back({at, n});
        at += n;
        left -= n;
    }
    out.push_back({at, left});
    return out;
}

std::vector<std::string> TemporaryFiles(const std::string &folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, not an exception.
    for (const auto &e : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = e.path().filename().string();
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".TMP") == 0)
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    // Ignored before the limit is lowered, since the signal's default action ends the process. The
    // destructor goes the other way round: limit first, then signal.
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit now;
    getrlimit(RLIMIT_FSIZE, &now);
    old_ = now.rlim_cur;
    // The hard limit stays, so the destructor may raise the soft one again without privilege.
    now.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &now);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit now;
    getrlimit(RLIMIT_FSIZE, &now);
    now.rlim_cur = old_;
    setrlimit(RLIMIT_FSIZE, &now);
    std::signal(SIGXFSZ, oldSignal_);
}

int RunAsUser(uid_t uid, gid_t gid, gid_t member, const std::function<int()> &act)
{
    if (geteuid() != 0) return -1;
    // Output still buffered would be copied by fork and written twice, as the child flushes too.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        gid_t groups[] = {member};
        // The user is changed last: once root is given up, the groups could no longer be set.
        if (setgroups(1, groups) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(125);
        int status = act();
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // 1000 cannot be mistaken for an exit status, which is at most 255.
    if (!WIFEXITED(status)) return 1000;
    // 125 is kept for a failed change of user, so act should not return it.
    return WEXITSTATUS(status) == 125 ? -1 : WEXITSTATUS(status);
}

void ChangeEnvironment(const std::vector<std::string> &env)
{
    for (const std::string &e : env) {
        // Split at the first '=': "A=b=c" sets A to "b=c", and "A=" sets it to nothing.
        size_t eq = e.find('=');
        if (eq == std::string::npos)
            unsetenv(e.c_str());
        else
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
}
