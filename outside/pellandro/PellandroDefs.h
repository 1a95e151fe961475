#pragma once
// Export macro of Pellandro.dll.
#include "FrameworkDefs.h"

#ifdef PELLANDRO_BUILD
#define PELLANDRO_API __declspec(dllexport)
#else
#define PELLANDRO_API __declspec(dllimport)
#endif
