#pragma once
// Export macro of Portvale.dll.
#include "FrameworkDefs.h"

#ifdef PORTVALE_BUILD
#define PORTVALE_API __declspec(dllexport)
#else
#define PORTVALE_API __declspec(dllimport)
#endif
