// Device string blocks: the label-value, designation, package, bus data and
// netlist template of a device, kept in one block addressed by offsets.
#pragma once

#include "model/records.h"

// Length limits applied when a block is rebuilt.
enum { kLabelLimit = 16, kDesigLimit = 7, kPackageLimit = 16, kBusLimit = 64, kZirovLimit = 255 };

// The string at offset in a block, or "" when absent or out of the block.
const char *DeviceString(const DeviceStrings &s, int16_t offset);
const char *GetDeviceLabel(const ObjListNode *device);
// False when text is "Probe" or the label of a probe device of the circuit.
bool UniqueDeviceLabel(const char *text);

void GetDeviceIndex(const DeviceStrings &s, int16_t offset, int32_t *size);
int32_t GetListIndexSize(const ObjListNode *device);
void CopyDeviceData(DeviceData *newBlock, int16_t *offset, const DeviceStrings &old,
                    int16_t oldOffset, int32_t *index);

void CopyLibDeviceData(ObjListNode *device, const ObjLibNode *lib);
void CopyListDeviceData(ObjListNode *device, const ObjListNode *source);
void SaveLibDeviceData(ObjLibNode *lib, const ObjListNode *device);

// Rebuilds a device's block; a null text keeps the present string.
void SaveDeviceData(ObjListNode *device, const char *label, const char *desig, const char *package,
                    const char *bus, const char *zirov);
void SaveDeviceItem(const char *text, int32_t *index, int16_t *offset, DeviceData *block,
                    RECT *band, RECT *box, bool existed);
// Trims text in place and cuts it to limit characters; null stays null.
char *LimitStringLength(char *text, int limit);
void GetDataIndex(const char *text, int32_t *size);
