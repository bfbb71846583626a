// Model and subcircuit text libraries: opening and checking them, finding a
// .MODEL or .SUBCKT block by name, and the line that ends a subcircuit.
#include "analog/modellib.h"

#include "dialog/dlgskel.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/resids.h"

#include <cctype>
#include <cstring>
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

FILE *OpenModelLib()
{
    for (;;) {
        FILE *stream;
        int problem =
            openLibrary(Files.ModelLib.path, &stream, msgModelFileMissing, msgBadModelFile);
        if (!problem) return stream;
        if (!askAgain(problem, Files.ModelLib.path)) return nullptr;
        if (!GetFile(ModelFrameWindow(), &Files.ModelLib, "Model (*.dat)|*.dat|",
                     msgSelectModelLibrary, true, false))
            return nullptr;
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
