#pragma once
// Export macro and window messages of Kelvora.dll.
#include "FrameworkDefs.h"

#ifdef KELVORA_BUILD
#define KELVORA_API __declspec(dllexport)
#else
#define KELVORA_API __declspec(dllimport)
#endif

// Sent or posted to the window of a request.
#ifndef WM_NETREQ_RESULT
#define WM_NETREQ_RESULT   (WM_USER + 700) // wParam 1: a result waits (GetResult); lParam its length, 0 when lost
#define WM_NETREQ_PROGRESS (WM_USER + 701) // lParam: percentage 0 to 100 of the reply received
#define WM_NETREQ_STATUS   (WM_USER + 703) // wParam: const char* status text (GBK, static)
#endif
