#pragma once
// Window messages of the terminal's main frame (all relative to WM_USER).
#include "FrameworkDefs.h"
#include "HollivarDefs.h"

#define WM_FRAME_RESIZENEWSPANES (WM_USER + 34)
#define WM_FRAME_AFTERLOGIN      (WM_USER + 35) // register again every goods shown
#define WM_FRAME_GOODSINFO       (WM_USER + 47)
#define WM_FRAME_NOTICE          (WM_USER + 404) // wParam kind (2 rights, 6 notice), lParam the text
#define WM_NEWS_HEADLINE         (WM_USER + 412) // lParam the headline text
#define WM_FRAME_NOOP            (WM_USER + 413)
#define WM_FRAME_NETBREAK        (WM_USER + 414) // wParam the network state for the status bar
#define WM_FRAME_INDEXQUOTES     (WM_USER + 415)
#define WM_FRAME_TRANSFERCOLORS  (WM_USER + 416)
#define WM_FRAME_REBUILDSTOCKBAR (WM_USER + 417)
#define WM_FRAME_HEARTBEAT       (WM_USER + 419)
// Posted by the receive dispatch: a server message box shown after the packet
// that asked for it was handled (wParam the service type, lParam a heap copy of
// the text that the handler frees).
#define WM_FRAME_SERVERMESSAGE   (WM_USER + 420)
#define WM_FRAME_RECONNECT       (WM_USER + 507)
#ifndef WM_TABBAR_OPENPAGE
#define WM_TABBAR_OPENPAGE (WM_USER + 800)
#endif

// Frame timers.
const UINT FRAME_TIMER_REFRESH = 1000;   // 500 ms, drives the timer manager
const UINT FRAME_TIMER_UNIT = 1002;      // the frame's unit of the timer manager
const UINT FRAME_TIMER_MARQUEE = 1003;   // 12 ms, the notice marquee
const UINT FRAME_TIMER_PAGE_LOOP = 1014; // [GraphPane] TimeUnit seconds

// Commands of the frame.
const UINT ID_FRAME_CONNECT = 33490; // connect / disconnect
const UINT ID_FRAME_CLOSE = 50033;   // the close sequence
const UINT ID_FRAME_MARQUEE_WND = 12005;
