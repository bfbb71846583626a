// Kernel calls of the layer: profile strings, global memory, program start
// and the non-local exit used by printing.
#pragma once

#include <csetjmp>
#include <cstdint>

int GetProfileString(const char *app, const char *key, const char *def, char *buf, int size);
unsigned GetProfileInt(const char *app, const char *key, int def);
int WriteProfileString(const char *app, const char *key, const char *value);

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
