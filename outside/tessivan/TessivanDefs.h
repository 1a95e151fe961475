#pragma once
// Export macro of Tessivan.dll.
#include "FrameworkDefs.h"

#ifdef TESSIVAN_BUILD
#define TESSIVAN_API __declspec(dllexport)
#else
#define TESSIVAN_API __declspec(dllimport)
#endif
