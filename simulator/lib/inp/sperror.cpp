// Engine error texts: the fixed text of every result code.
#include "cpdefs.h"
#include "inpdefs.h"

namespace {

// Turns a numeric result code into a message by searching a constant table of code and text pairs;
// code 0 gives null, and a code missing from the table gives a generic text.
struct ErrText {
    int code;
    const char *text;
};

// Order matters only if two entries share a code, since the search stops at the first match. A
// code left out here still compiles but reports as unknown.
const ErrText errtexts[] = {
    {ERR_INTERNAL, "Impossible error - can't occur"},
    {ERR_EXISTS, "Device already exists, existing one being used"},
    {ERR_NO_DEVICE, "No such device"},
    {ERR_NO_MODEL, "No such model"},
    {ERR_NO_ANALYSIS, "No such analysis type"},
    {ERR_NO_TERMINAL, "No such terminal on this device"},
    {ERR_BAD_PARAMETER, "No such parameter on this device"},
    {ERR_NO_MEMORY, "Out of Memory"},
    {ERR_NODE_CONNECTED, "Node already connected; connection replaced"},
    {ERR_UNSUPPORTED, "operation not supported"},
    {ERR_PARAMETER_VALUE, "parameter value out of range or the wrong type"},
    {ERR_NO_CHANGE, "Unsupported action; no change made"},
    {ERR_NOT_FOUND, "Not found"},
    {ERR_BAD_MATRIX, "Matrix can't be decomposed as is"},
    {ERR_SINGULAR, "Matrix is singular"},
    {ERR_ITERATION_LIMIT, "Iteration limit reached"},
    {ERR_BAD_ORDER, "Unsupported integration order"},
    {ERR_BAD_METHOD, "Unsupported integration method"},
    {ERR_TIMESTEP_TOO_SMALL, "Timestep too small"},
    {ERR_TRANSMISSION_LINE, "transmission lines not supported by pole-zero"},
    {ERR_OVERFLOW, "magnitude overflow"},
    {ERR_SHORTED, "input or output shorted"},
    {ERR_UNITY_TRANSFER, "transfer function is 1"},
    {ERR_NO_AC_INPUT, "AC input not found"},
    {ERR_NO_F2_SOURCE, "No F2 source for IM disto analysis"},
    {ERR_NO_DISTORTION, "Distortion analysis not present"},
    {ERR_NO_NOISE, "Noise analysis not present"},
    {ERR_PAUSE, "Pause requested"},
};

} // namespace

// The result is a cp_copy of the text, not a pointer into the table, so the caller holds its own
// string.
char *SPerror(int type)
{
    // Zero has no message, so callers must be ready for null before printing the result.
    if (type == 0) return nullptr;
    for (const ErrText &e : errtexts)
        if (e.code == type) return cp_copy(e.text);
    return cp_copy("Unknown error code");
}
