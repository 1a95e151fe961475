#pragma once
// The live blocks of the test program's own operator new: a program that
// references LiveBlockCount links LiveBlocks.cpp, whose operator new and
// delete replace the runtime's for the code linked into the program (static
// libraries included; the framework DLL keeps its own). "Nothing leaks" is the
// count back where it was.
#include <stddef.h>

namespace testsupport
{
long long LiveBlockCount();
}
