#pragma once
// Export macro of Dravenko.dll.
#include "FrameworkDefs.h"

#ifdef DRAVENKO_BUILD
#define DRAVENKO_API __declspec(dllexport)
#else
#define DRAVENKO_API __declspec(dllimport)
#endif
