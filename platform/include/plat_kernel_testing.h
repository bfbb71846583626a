// For tests of the save routine only: no program includes this header or
// calls what it declares.
//
// A save's last step checks that its temporary name still holds its own
// file and then moves that name over the target. Someone with the rights of
// the folder may put something of their own at the name in between; the
// seam lets a test act in exactly that instant, at the name the save really
// uses, to show what the save does then.
#pragma once

#include <string>

// Called with the temporary name and the target between the check and the
// move, every time a save moves; null (as it starts) calls nothing.
using SfileMoveSeam = void (*)(const std::string &temp, const std::string &target, void *context);
void sfile_SetMoveSeamForTests(SfileMoveSeam seam, void *context);
