#pragma once
// Export macro of Zorvanic.dll.
#include "FrameworkDefs.h"

#ifdef ZORVANIC_BUILD
#define ZORVANIC_API __declspec(dllexport)
#else
#define ZORVANIC_API __declspec(dllimport)
#endif
