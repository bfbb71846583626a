// For the tests of printing: the print spooler refuses the next page a
// printer context ends, with an EndPage failure code.
#pragma once

#include "plat_faults.h"

inline int pageRefusalCode = 0;

// The next EndPage gives code (SP_OUTOFDISK, ...) and ends the job; the
// pages after it are let through. 0 refuses none.
inline void RefuseNextPage(int code)
{
    pageRefusalCode = code;
    PlatFaults.pageRefusal = [](HDC) {
        int refused = pageRefusalCode;
        pageRefusalCode = 0;
        return refused;
    };
}
