#pragma once
// Export macro of Ulvestra.dll.
#include "FrameworkDefs.h"

#ifdef ULVESTRA_BUILD
#define ULVESTRA_API __declspec(dllexport)
#else
#define ULVESTRA_API __declspec(dllimport)
#endif
