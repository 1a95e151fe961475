#include "ChartTestSupport.h"

namespace charttest
{
IMPLEMENT_SERIAL(CTestGraph, CGraph, 0)
IMPLEMENT_SERIAL(CForeignObject, CObject, 0)
} // namespace charttest
