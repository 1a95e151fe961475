#pragma once
// Export macro and window messages of Hollivar.dll.
#include "FrameworkDefs.h"

#ifdef HOLLIVAR_BUILD
#define HOLLIVAR_API __declspec(dllexport)
#else
#define HOLLIVAR_API __declspec(dllimport)
#endif

// Posted to the window given to InitReceive.
#ifndef WM_RECV_DATA
#define WM_RECV_DATA   (WM_USER + 401) // wParam bits 0-7 packet class, bits 16-23 buffer slot
#define WM_RECV_SOCKET (WM_USER + 402) // wParam, lParam: the library's, handed back to NetRecvData
#endif
