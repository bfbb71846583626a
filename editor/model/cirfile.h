// Circuit files: the header, title block, body of devices, wires, vertices and
// texts, and the analog trailer; the writer, the reader and macro expansion.
#pragma once

#include "model/fileio.h"
#include "model/images.h"
#include "model/records.h"
#include "model/winapi.h"

#include <vector>

constexpr float kCircuitFileVersion = 3.5f;

extern TitleInfo TitleBox;
extern int16_t HeaderItems;        // always 0
extern float InputFileVersion;     // version of the circuit file being read
// The file a load failed on (empty when the last load succeeded): the circuit
// shown holds only part of it, so Save asks for a name while FileName is it.
extern FileReply DamagedFile;
// True for the circuit file versions the reader understands: above 0, up to
// the version written.
bool KnownCircuitVersion(float version);
extern bool MacroLibOpen;
extern int16_t UserLibRefNum;      // -999 when the macro library is not open

// What the header holds of windows: kept from the last file read or written,
// and used when the windows they describe do not exist.
struct HeaderWindows {
    int16_t scrollH, scrollV;
    RECT circuitRect;
    RECT waveRect;
};
extern HeaderWindows SavedWindows;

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
const char *SaveHeaderCircuit();
const char *SaveCircuitOnly(int16_t refNum);
OSErr FSWriteListNode(int16_t refNum, const ObjListNode *device);
OSErr SaveText(TextNode *head, int16_t refNum);
int16_t TextFieldCount(TextNode *head, bool includeInternal);
int16_t FindObjPosition(const ObjListNode *device);
int16_t FindWirePosition(const WireListNode *wire);
// Writes the analysis record, its options text and the six plot window
// records with their probes.
OSErr WriteTrailer(int16_t refNum);

/* ---- Reader --------------------------------------------------------------- */
enum { lcRevert = 0, lcOpen = 1, lcMerge = 3 };
void LoadCircuit(HWND owner, int mode);
// Loads the file at path in the given mode, without a dialog; the error text
// shown, or null.
const char *LoadCircuitFile(HWND owner, int mode, const char *path);
bool ReadCircuit(HWND owner, FileReply *macroLib, bool place, int16_t refNum, int x, int y,
                 int xOffset, int yOffset, const char *macroName, ObjListNode *objHead,
                 WireListNode *wireHead, TextNode *textHead, BodyMap *map = nullptr);
OSErr FSReadListNode(int16_t refNum, ObjListNode *device, bool fromMacroLib);
void FindObjLibPosition(const char *name, ObjListNode *device, bool fromMacroLib);
ObjListNode *IndexToObjListPtr(int position, int level, ObjListNode *head);
WireListNode *IndexToWireListPtr(int position, int level, WireListNode *head);
OSErr ReadText(int16_t refNum, TextNode *head, int16_t macroNumber);
bool CleanUp(HWND owner, const char *message, ObjListNode *objHead, WireListNode *wireHead,
             TextNode *textHead);
// Reads the trailer: the analysis record and the saved plot windows, their
// probes tied to the devices and wires of map.
OSErr ReadTrailer(int16_t refNum, const BodyMap &map);
