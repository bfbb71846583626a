// The state of the digital run, apart from the run control so that the
// models' hold rules can read the tick without reaching up to it.
#include "digital/runstate.h"

DigitalRunState DigitalRun;
