// Scratch folders of the tests and fuzz targets: a fresh folder of its own
// under the system's temporary folder, removed with all it holds at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A folder made afresh under the temporary folder ($TMPDIR, else /tmp) as
// NAME_XXXXXX, unique however many tests run at once; the guard removes it
// and everything in it when it goes, also when its test failed. A fixture
// holds one as a member, a fuzz target one per process as a static.
class ScratchDir {
public:
    // Characters of the name other than letters, digits, '-' and '_' become
    // '_' (a parameterised test's name has slashes). A program that cannot
    // make its folder stops here: nothing it would write has a place.
    explicit ScratchDir(const std::string &name);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::string &path() const { return path_; }
    // The path of a file in the folder.
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The working directory and the environment variables named, as they were
// when the guard was made, put back when it goes: a fixture that moves the
// process into its scratch folder or sets a variable for the editor leaves
// the next test where this one began.
class PlaceGuard {
public:
    explicit PlaceGuard(std::vector<std::string> variables = {});
    ~PlaceGuard();
    PlaceGuard(const PlaceGuard &) = delete;
    PlaceGuard &operator=(const PlaceGuard &) = delete;

private:
    std::string folder_;
    // Each variable named, with its value and whether it was set.
    struct Saved {
        std::string name, value;
        bool set;
    };
    std::vector<Saved> saved_;
};

// The path of a test's work of that name (a folder for a run's netlist and
// results, or a file) inside a scratch folder of this process's own, made on
// first use and removed when the process that made it ends: two programs
// running the same test at once (a case alone beside its whole program)
// never share one. The caller makes the folder or file afresh.
std::string WorkFolder(const std::string &name);

// A full disk for a test: a file system of a few KiB mounted over a new
// folder inside a scratch folder, in a mount namespace of the process's own
// so that no other program sees it; unmounted when the guard goes. Where the
// system does not allow it (no privilege to mount), mounted() is false and
// the test skips.
class TinyDisk {
public:
    TinyDisk(const std::string &folder, int kib);
    ~TinyDisk();
    TinyDisk(const TinyDisk &) = delete;
    TinyDisk &operator=(const TinyDisk &) = delete;

    bool mounted() const { return mounted_; }
    const std::string &path() const { return path_; }
    // Makes the file system read-only: no file on it can be opened for
    // writing, by root neither. False when that cannot be done.
    bool MakeReadOnly();

private:
    std::string path_;
    bool mounted_ = false;
};

// A limit on the size any file may grow to, while the guard lives: writes
// past it fail as on a full disk (EFBIG; the signal it would raise is
// ignored meanwhile). Both are put back when the guard goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    uint64_t old_;
    void (*oldSignal_)(int);
};

// The saves' temporary files in a folder (names ending in ".TMP"), sorted:
// none is left once a save has ended, however it ended.
std::vector<std::string> TemporaryFiles(const std::string &folder);

// Runs act in a child process of this one as the user uid, with the group
// gid and the one further group member (a user who may share files through
// it): the child's exit status is what act gives back (0 for all well), or
// 1000 where it ended otherwise. -1 where this process may not take
// another user (it is not root), and act did not run. A test calls it
// from a folder the user can reach.
int RunAsUser(uid_t uid, gid_t gid, gid_t member, const std::function<int()> &act);

// Writes the bytes as the whole of the file at path (a fuzz target's input
// put where a reader takes it); a program that cannot write it stops here.
void WriteBytes(const std::string &path, const uint8_t *data, size_t size);

// One file's bytes within a fuzz input.
struct FuzzPart {
    const uint8_t *data;
    size_t size;
};
// Splits a fuzz input into parts (several files in one input): the input
// begins with a 16-bit little-endian length for each part but the last,
// each cut to what is left; the last part takes the rest. Empty when the
// input is shorter than its lengths.
std::vector<FuzzPart> SplitFuzzInput(const uint8_t *data, size_t size, int parts);

// "Suite_Test" of the test running now, for a scratch folder's name;
// "notest" outside a test. Defined for GoogleTest programs only.
std::string RunningTestName();

// Changes the environment of the process (a child about to run a program):
// NAME=VALUE sets, NAME alone removes.
void ChangeEnvironment(const std::vector<std::string> &env);
