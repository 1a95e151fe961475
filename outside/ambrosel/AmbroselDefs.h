#pragma once
// Export macro of Ambrosel.dll.
#include "FrameworkDefs.h"

#ifdef AMBROSEL_BUILD
#define AMBROSEL_API __declspec(dllexport)
#else
#define AMBROSEL_API __declspec(dllimport)
#endif
