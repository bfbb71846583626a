// Model and subcircuit text libraries: opening and checking them, finding a
// .MODEL or .SUBCKT block by name, the line that ends a subcircuit, and the
// model library rewritten with one model replaced or removed.
#include "analog/modellib.h"

#include "dialog/dlgskel.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/resids.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

bool ReadTextLine(FILE *stream, std::string &line)
{
    // Lines are taken whole, however long, so a long card never arrives in
    // pieces and no piece is mistaken for a card of its own.
    line.clear();
    int c;
    while ((c = std::getc(stream)) != EOF) {
        line += (char)c;
        if (c == '\n') break;
    }
    return !line.empty();
}

std::string TrimmedText(const std::string &text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

bool WriteTextLine(FILE *stream, const std::string &line)
{
    return std::fwrite(line.data(), 1, line.size(), stream) == line.size();
}

ModelFileCheck CheckModelFile(FILE *stream)
{
    // One pass over the file, measuring lines without keeping them, so that
    // a file of one endless line costs neither time nor memory to refuse.
    static const char card[] = ".MODEL ";
    bool model = false, matching = true;
    size_t length = 0;
    int c;
    while ((c = std::getc(stream)) != EOF) {
        if (c == '\n') {
            length = 0;
            matching = true;
            continue;
        }
        if (++length > kModelLineLimit) return mfLongLine;
        if (matching && length <= 7) {
            matching = c == card[length - 1];
            model = model || (matching && length == 7);
        }
    }
    if (std::ferror(stream)) return mfInvalid;
    std::rewind(stream);
    return model ? mfValid : mfInvalid;
}

bool ValidModelFile(FILE *stream)
{
    if (CheckModelFile(stream) == mfValid) return true;
    std::fclose(stream);
    return false;
}

namespace {

// Opens a library; 0 when valid, else the message of its problem (the
// stream then closed). Only a regular file is opened: a pipe or a device
// could block the editor or never end.
int openLibrary(const char *path, FILE **stream, int missingId, int invalidId)
{
    struct stat st;
    if (stat(path, &st) != 0) return missingId;
    *stream = FSOpenRegular(path, "rb");
    if (!*stream) return invalidId;
    ModelFileCheck check = CheckModelFile(*stream);
    if (check == mfValid) return 0;
    std::fclose(*stream);
    *stream = nullptr;
    return check == mfLongLine ? msgLongLine : invalidId;
}

bool askAgain(int messageId, const char *path)
{
    return DisplayMessage(messageId, MB_YESNO | MB_ICONQUESTION, path) == IDYES;
}

} // namespace

bool ChooseAnotherModelLib(int problem)
{
    return askAgain(problem, Files.ModelLib.path) &&
           GetFile(ModelFrameWindow(), &Files.ModelLib, "Model (*.dat)|*.dat|",
                   msgSelectModelLibrary, true, false);
}

FILE *OpenModelLib()
{
    for (;;) {
        FILE *stream;
        int problem =
            openLibrary(Files.ModelLib.path, &stream, msgModelFileMissing, msgBadModelFile);
        if (!problem) return stream;
        if (!ChooseAnotherModelLib(problem)) return nullptr;
    }
}

std::string SubCircuitFileName(const char *deviceName)
{
    std::string name;
    const char *p = deviceName;
    for (; *p && name.size() < 8; p++)
        if (std::isalnum((unsigned char)*p)) name += (char)std::toupper((unsigned char)*p);
    if (name.empty()) return "*.SUB";
    if (name.size() == 8) {
        // A long name keeps its last digits, so that numbered parts of one
        // family get files of their own.
        std::string rest = p;
        if (!rest.empty() && rest.back() == '~') rest.pop_back();
        size_t n = rest.size();
        if (n >= 1 && std::isdigit((unsigned char)rest[n - 1])) {
            name[7] = rest[n - 1];
            if (n >= 2 && std::isdigit((unsigned char)rest[n - 2])) name[6] = rest[n - 2];
        }
    }
    return name + ".SUB";
}

FILE *OpenSubCircuitLib(const char *deviceName)
{
    std::string file = SubCircuitFileName(deviceName);
    SetReplyPath(&Files.SubCircuitLib, file.c_str());
    bool problem = file[0] == '*';
    for (;;) {
        if (problem &&
            !GetFile(ModelFrameWindow(), &Files.SubCircuitLib, "SubCircuit (*.sub)|*.sub|",
                     msgSelectSubcircuitLibrary, true, false))
            return nullptr;
        FILE *stream;
        int message = openLibrary(Files.SubCircuitLib.path, &stream, msgSubcircuitFileMissing,
                                  msgBadSubcircuitFile);
        if (!message) return stream;
        if (!askAgain(message, Files.SubCircuitLib.path)) return nullptr;
        problem = true;
    }
}

namespace {

bool isWhite(char c)
{
    return std::isspace((unsigned char)c) != 0;
}

// The second word of a dot card.
std::string blockName(const std::string &line)
{
    size_t i = 0;
    while (i < line.size() && !isWhite(line[i]))
        i++;
    while (i < line.size() && isWhite(line[i]))
        i++;
    size_t start = i;
    while (i < line.size() && !isWhite(line[i]))
        i++;
    return line.substr(start, i - start);
}

} // namespace

bool FindModel(FILE *stream, FILE *copy, std::string &line, std::string &description,
               const char *name)
{
    description.clear();
    while (ReadTextLine(stream, line)) {
        if (line[0] == '.') {
            std::string word = blockName(line);
            if (!word.empty() && word == name) {
                if (copy && description[0] != '*') WriteTextLine(copy, description);
                return true;
            }
        }
        if (copy && !description.empty()) WriteTextLine(copy, description);
        description = line;
    }
    if (copy && !description.empty()) WriteTextLine(copy, description);
    return false;
}

bool EndOfSubCkt(const std::string &line, const char *name)
{
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos) return false;
    size_t end = line.find(' ', i);
    if (strcasecmp(line.substr(i, end - i).c_str(), ".ENDS") != 0 || end == std::string::npos)
        return false;
    size_t start = line.find_first_not_of(" \r\n", end);
    if (start == std::string::npos) return false;
    size_t stop = line.find_first_of(" \r\n", start);
    return strcasecmp(line.substr(start, stop - start).c_str(), name) == 0;
}

/* ---------------------------------------------------------------------------
 * Rewriting the model library
 * ------------------------------------------------------------------------- */

namespace {

// Writes text with its line feeds as the library's line ends.
bool putLines(FILE *file, const char *text)
{
    for (const char *p = text; *p; p++) {
        if (*p == '\n' && std::fputc('\r', file) == EOF) return false;
        if (std::fputc(*p, file) == EOF) return false;
    }
    return true;
}

// Copies the library into the temporary file with the model replaced by
// text (or left out); 0, or msgModelNotFound when the model is not there to delete.
int copyAround(FILE *library, FILE *temporary, const std::string &fullName, const char *text)
{
    std::string line, description;
    if (FindModel(library, temporary, line, description, fullName.c_str())) {
        if (text) putLines(temporary, text);
        // The model's continuation lines go; everything after them stays.
        bool inModel = true;
        while (ReadTextLine(library, line)) {
            if (inModel && line[0] == '+') continue;
            inModel = false;
            WriteTextLine(temporary, line);
        }
        return 0;
    }
    if (!text) return msgModelNotFound;
    // A last line without its line end must not run into the new model.
    if (!description.empty() && description.back() != '\n') WriteTextLine(temporary, "\r\n");
    putLines(temporary, text);
    return 0;
}

// What a save of bytes as path came to, given its error and why in words: a
// refusal of the file's own state keeps the bytes for another name; any
// other failure (no room, a limit on file sizes, the temporary file not
// made, the lock not had) leaves the file as it was and says why.
ModelLibraryRewrite saveOutcome(OSErr err, const char *path, const std::string &why,
                                const std::string &bytes)
{
    if (!err) return {};
    if (FSSaveRefused(err))
        return {{err == fLckdErr ? msgModelLibraryReadOnly : msgModelLibraryNotReplaced, path, why},
                bytes};
    return {{msgModelLibraryKept, path, FSFailureReason(err, why)}};
}

} // namespace

bool ModelLibraryRefused(const ModelLibraryRewrite &rewrite)
{
    return rewrite.problem == msgModelLibraryReadOnly ||
           rewrite.problem == msgModelLibraryNotReplaced;
}

bool ModelLibraryUnusable(const ModelLibraryRewrite &rewrite)
{
    return rewrite.problem == msgModelFileMissing || rewrite.problem == msgBadModelFile ||
           rewrite.problem == msgLongLine;
}

ModelLibraryRewrite RewriteModelLibrary(const char *path, const std::string &fullName,
                                        const char *text)
{
    if (!text && fullName.size() > 1 && fullName.compare(1, std::string::npos, "DEFAULT") == 0)
        return {{msgDefaultModelKept}};
    // A library that is not there gets no lock file made beside it.
    struct stat st;
    if (stat(path, &st) != 0) return {{msgModelFileMissing, path}};
    // The library is read and replaced under its lock: what another
    // program wrote before is in what is read, and nothing it writes comes
    // between the read and the replacement.
    FSLock lock;
    std::string why;
    if (FSLockFile(path, &lock, &why)) return {{msgModelLibraryKept, path, why}};
    FILE *library;
    if (int problem = openLibrary(path, &library, msgModelFileMissing, msgBadModelFile))
        return {{problem, path}};
    // The new library is put together in memory, then saved as every other
    // file is: through a temporary file of its own beside the file a link
    // names, which takes the old file's place and permissions only when
    // written whole.
    char *bytes = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&bytes, &size);
    if (!out) {
        std::fclose(library);
        return {{msgNoModelLibrary}};
    }
    int problem = copyAround(library, out, fullName, text);
    bool whole = !std::ferror(library) && !std::ferror(out);
    std::fclose(library);
    whole = std::fclose(out) == 0 && whole;
    // The stream's buffer is freed also when the copy runs out of memory.
    const std::unique_ptr<char, void (*)(void *)> buffer(bytes, std::free);
    const std::string rewritten(bytes, size);
    // A model that was not there to delete leaves the library as it is.
    if (problem != 0) return {{problem}};
    if (!whole) return {{msgModelLibraryKept, path, "it could not be read whole"}};
    // A library the save may not replace (read-only, an owner or group the
    // new file cannot be given, a folder the user may not write) is not
    // replaced: the rewrite gives its bytes, which the user may save under
    // another name. The lock goes when the rewrite returns: other programs
    // go on while the user is asked.
    OSErr err = FSSaveBytes(path, rewritten.data(), rewritten.size(), nullptr, &why);
    return saveOutcome(err, path, why, rewritten);
}

ModelLibraryRewrite SaveModelLibraryAs(const std::string &bytes, const FileReply &other)
{
    // The file chosen is replaced whole, under its lock too, so that no
    // rewrite by another program puts back what it held.
    FSLock lock;
    std::string why;
    OSErr err = FSLockFile(other.path, &lock, &why);
    if (!err) err = FSSaveBytes(other.path, bytes.data(), bytes.size(), nullptr, &why);
    FSUnlock(&lock);
    if (!err) Files.ModelLib = other;
    return saveOutcome(err, other.path, why, bytes);
}
