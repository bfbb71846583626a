// Stand-in for the plot windows until they are built: the plots read from the
// raw file stay in tPlot and no window shows them.
#include "analog/plotrec.h"

int MakePlotWindows() { return 0; }
