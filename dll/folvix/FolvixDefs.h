#pragma once
// Export macro of Folvix.dll and the message it posts to its host.
#include "FrameworkDefs.h"

#ifdef FOLVIX_BUILD
#define FOLVIX_API __declspec(dllexport)
#else
#define FOLVIX_API __declspec(dllimport)
#endif

// Posted to a tab's target window: wParam the address of the tab record's
// 260-byte page string, lParam 1 for an entry of the My Page tab, else 0.
#define WM_TABBAR_OPENPAGE (WM_USER + 800)

// Command ids of the tabs' popup menu items.
#define FOLVIX_FIRST_MENU_ID 30000
#define FOLVIX_LAST_MENU_ID  31000

// Size of a tab record's page string, terminator included.
#define FOLVIX_PAGE_SIZE 260
