// Circuit files: the header, title block, body of devices, wires, vertices and
// texts, and the analog trailer; the writer, the reader and macro expansion.
#pragma once

#include "model/fileio.h"
#include "model/images.h"
#include "model/readmsgs.h"
#include "model/records.h"
#include "model/winapi.h"

#include <string>
#include <vector>

constexpr float kCircuitFileVersion = 3.5f;

// True for the circuit file versions the reader understands: above 0, up to
// the version written.
bool KnownCircuitVersion(float version);

// What the header holds of windows: kept from the last file read or written,
// and used when the windows they describe do not exist.
struct HeaderWindows {
    int16_t scrollH, scrollV;
    RECT circuitRect;
    RECT waveRect;
};

// What the circuit file's header holds beside the circuit, and what the
// reader knows of the file it reads.
struct FileHeaderState {
    TitleInfo TitleBox{};
    int16_t HeaderItems = 0; // always 0
    // The version of the circuit file being read, or last read; the editor
    // starts, as New does, with a new circuit of the version it writes.
    float InputFileVersion = kCircuitFileVersion;
    // The file a load failed on (empty when the last load succeeded): the
    // circuit shown holds only part of it, so Save asks for a name while
    // FileName is it.
    FileReply DamagedFile{};
    HeaderWindows SavedWindows{};
};
extern FileHeaderState FileHeader;

// The records a body's file positions name, in file order (null for a device
// that could not be read back); wire and probe positions go through it.
struct BodyMap {
    std::vector<ObjListNode *> devices;
    std::vector<WireListNode *> wires;
};

// Display flags of the header, built from and applied to the settings.
uint32_t DisplayFlags();
void ApplyDisplayFlags(uint32_t flags);

/* ---- Writer --------------------------------------------------------------- */
// Saves the circuit under Files.FileName; "", or the message of the
// failure (with code, when given, the file layer's code of a save that
// failed in the file layer, else noErr; with reason, why that save failed,
// as FSOpenTemp gives it). With expected (a version of the file at that
// name, see FSCommitGuarded) the file is replaced only while it holds that
// version or none is there: another program's version gives changedErr,
// the file as it was and that version in *found. A save that landed makes
// the file it put in place the circuit's (Files.FileNameStamp).
std::string SaveHeaderCircuit(OSErr *code = nullptr, std::string *reason = nullptr,
                              const FileStamp *expected = nullptr, FileStamp *found = nullptr);
const char *SaveCircuitOnly(int16_t refNum);
OSErr FSWriteListNode(int16_t refNum, const ObjListNode *device);
OSErr SaveText(TextNode *head, int16_t refNum);
int16_t FindObjPosition(const ObjListNode *device);
int16_t FindWirePosition(const WireListNode *wire);
// Writes the analysis record, its options text and the six plot window
// records with their probes.
OSErr WriteTrailer(int16_t refNum);

/* ---- Reader --------------------------------------------------------------- */
enum { lcRevert = 0, lcOpen = 1, lcMerge = 3 };

// A circuit's three lists by their sentinel heads: the circuit on the sheet
// (MainCircuit) or a fresh set that a merge reads into before it joins them.
struct CircuitRecord {
    ObjListNode *objs = nullptr;
    WireListNode *wires = nullptr;
    TextNode *texts = nullptr;
};
// The heads of the circuit on the sheet.
CircuitRecord MainCircuit();
// Gives record three new empty heads: null, or the allocation that failed
// (then record holds no heads).
const char *NewCircuitRecord(CircuitRecord &record);
// Frees a record made by NewCircuitRecord, its items and its heads.
void FreeCircuitRecord(CircuitRecord &record);

// What reading a circuit file found, for the layer that shows it: the header's
// windows and flags, the messages met in the order they are to be shown, and
// the error. Nothing of it has been shown.
struct CircuitFileRead {
    // The file was opened and its version is known (false also when a merge
    // found no room to read into): the load went on and may have changed the
    // circuit.
    bool opened = false;
    bool headerRead = false; // windows and flags hold the file's header
    HeaderWindows windows{};
    uint32_t flags = 0;      // the header's display flags
    bool bodyRead = false;   // devices, wires and texts were read whole
    bool trailerRead = true; // false when a trailer was there but not whole
    // Devices of the file's own level that were left out for want of their
    // library device: the circuit shown lacks them.
    int devicesLeftOut = 0;
    // The read stopped for want of memory (an open or revert then leaves
    // the circuit as it was).
    bool outOfMemory = false;
    // The number fields of the analysis record that held no finite value
    // and were set to 0, named as the analyses dialog names them.
    std::vector<const char *> analysisDefaulted;
    ReadMessages messages;
    std::string error; // "" when the file was read whole
    FileStamp stamp;   // the version of the file opened, as it was opened
};

// Opens the circuit file at path and checks its version: true with the
// file's reference number, else false with the message and error set and the
// file closed.
bool OpenCircuitFile(const char *path, int16_t *ref, CircuitFileRead &read);
// Reads the circuit file opened by OpenCircuitFile into record, the offsets
// added to every position, and closes it. The header's settings (version,
// speed, zoom), the title block and the analog trailer go to the model's
// state; windows and display flags are only returned. Memory that runs out
// stops the read (read.outOfMemory); what was read is in record. Shows
// nothing.
void ReadCircuitFile(int16_t ref, int xOffset, int yOffset, CircuitRecord &record,
                     CircuitFileRead &read);
// A circuit file read for Open or Revert beside the circuit on the sheet,
// not yet in its place.
struct CircuitLoad {
    struct File; // what the file sets in the model's state besides the lists
    CircuitRecord record;
    File *file = nullptr;
};
// Reads the circuit file at path for Open or Revert into load, leaving the
// circuit and the model's state as they are: false when the file could not
// be read (refused, or memory ran out), with read's messages and error
// saying why and load empty. A file read in part, as far as it could be
// understood, is read.
bool ReadCircuitLoad(const char *path, CircuitLoad &load, CircuitFileRead &read);
// Puts a read load in the circuit's place, as LoadCircuitRecords does after
// the read; load is empty after. The error text, held by read.error, or
// null.
const char *PlaceCircuitLoad(int mode, const char *path, CircuitLoad &load, CircuitFileRead &read);
// Frees a load that is not to be placed.
void FreeCircuitLoad(CircuitLoad &load);
// The data side of Open, Revert (the file is read into a fresh record that
// then replaces the circuit) and Merge (the file is read into a fresh record
// and joined on behind the circuit): the change counter, the circuit's file
// name, the header's settings and the plot state follow the file. A read
// that runs out of memory changes nothing (read.opened is false), and
// frees what it read. The message of a failure is the last of
// read.messages; no window is touched and no box shown. The error text,
// held by read.error, or null.
const char *LoadCircuitRecords(int mode, const char *path, CircuitFileRead &read);
// After a load, once the menus are refreshed: the first saved plot window
// record says whether plot windows are to be restored and whether they were
// shown, AnalogWaves is cleared and PlotWindowIndex names the first window
// (-2 when it has none).
void RestorePlotState();
// Reads a circuit body (a macro's, by name, from the macro library) onto
// the lists; false when it stopped, with its message last in messages.
// *outOfMemory, when given, is set when it stopped for want of memory
// (a nested macro's read among it), not for anything in the file.
bool ReadCircuit(ReadMessages &messages, FileReply *macroLib, bool place, int16_t refNum, int x,
                 int y, int xOffset, int yOffset, const char *macroName, ObjListNode *objHead,
                 WireListNode *wireHead, TextNode *textHead, BodyMap *map = nullptr,
                 bool *outOfMemory = nullptr);
OSErr FSReadListNode(int16_t refNum, ObjListNode *device, bool fromMacroLib);
void FindObjLibPosition(const char *name, ObjListNode *device, bool fromMacroLib);
OSErr ReadText(int16_t refNum, TextNode *head, int16_t macroNumber);
// Adds the message to messages, frees the temporary heads, returns false.
bool CleanUp(ReadMessages &messages, const char *message, ObjListNode *objHead,
             WireListNode *wireHead, TextNode *textHead);
// Reads the trailer: the analysis record and the saved plot windows, their
// probes tied to the devices and wires of map. A number field of the record
// that is not finite takes 0, and its name goes to defaulted.
OSErr ReadTrailer(int16_t refNum, const BodyMap &map, std::vector<const char *> *defaulted);
