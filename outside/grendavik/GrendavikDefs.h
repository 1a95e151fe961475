#pragma once
// Export macro of Grendavik.dll.
#include "FrameworkDefs.h"

#ifdef GRENDAVIK_BUILD
#define GRENDAVIK_API __declspec(dllexport)
#else
#define GRENDAVIK_API __declspec(dllimport)
#endif
