#pragma once
// Export macro of analysis.dll.
#include "FrameworkDefs.h"

#ifdef ANALYSIS_BUILD
#define ANALYSIS_API __declspec(dllexport)
#else
#define ANALYSIS_API __declspec(dllimport)
#endif
