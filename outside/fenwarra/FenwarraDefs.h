#pragma once
// Export macro of Fenwarra.dll.
#include "FrameworkDefs.h"

#ifdef FENWARRA_BUILD
#define FENWARRA_API __declspec(dllexport)
#else
#define FENWARRA_API __declspec(dllimport)
#endif
