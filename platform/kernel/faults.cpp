// The layer's table of system calls that tests replace to make one fail,
// in builds with the tests only.
#include "plat_faults.h"

#ifdef PKG_FAULTS
PlatFaultTable PlatFaults;
#endif
