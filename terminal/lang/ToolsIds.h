#pragma once
// Resource and command ids of the main frame's tool, link, setting and help
// commands (tools.rc of each language).
// Only #defines: the resource scripts include this file too.

// The K-line toolbar's menu (its first popup is shown at the bar).
#define IDR_KLINE_TOOLBAR_MENU      152

// Chart commands of the active chart pane.
#define ID_CHART_MAIN_INDICATOR     60000
#define ID_CHART_KEY_LEFT           60001
#define ID_CHART_KEY_RIGHT          60002
#define ID_CHART_KEY_UP             60003
#define ID_CHART_KEY_DOWN           60004
#define ID_FRAME_KLINE_MENU         33965

// Web links 1 to 3, companion programs 1 and 2, links 6 to 11.
#define ID_FRAME_LINK6              32829
#define ID_FRAME_LINK11             32834

// Analysis tools.
#define ID_FRAME_ALARM_SET          50000
#define ID_FRAME_STOCK_SELECT       50003
#define ID_FRAME_FORMULA_MANAGER    50004
#define ID_FRAME_SYSTEM_TEST        50006 // the trading-system test
#define ID_FRAME_BIAS_SELECT1       34109
#define ID_FRAME_BIAS_SELECT2       34110

// Colour styles 2 to 5.
#define ID_FRAME_COLOR_STYLE2       50013
#define ID_FRAME_COLOR_STYLE3       50014
#define ID_FRAME_COLOR_STYLE4       50015
#define ID_FRAME_COLOR_STYLE5       33719

// Settings and local data.
#define ID_FRAME_GRAPH_DISPLAY      33506
#define ID_FRAME_CLEAR_LOCAL_DATA   33513

// Help.
#define ID_FRAME_HELP_TOPICS        50027
#define ID_FRAME_HELP_CONTEXT1      50032 // context 98517
#define ID_FRAME_HELP_CONTEXT2      50028 // context 98513
#define ID_FRAME_HELP_CONTEXT3      50031 // context 98516
#define ID_FRAME_HELP_INDEX         57667
#define ID_FRAME_HELP_FINDER        57670
#define ID_FRAME_HELP_WINHELP       57666
#define ID_FRAME_HELP_USING         57668

// Accepted without effect.
#define ID_FRAME_NOOP1              50002
#define ID_FRAME_NOOP2              33870

// User administration.
#define ID_FRAME_USER_ADMIN         50016
#define ID_FRAME_OWN_RIGHTS         33488
#define ID_FRAME_CHANGE_PASSWORD    33723

// The formula store.
#define IDS_FORMULA_DUPLICATE       45    // a formula of that name and kind exists
#define IDS_FORMULA_READ_ERROR      46    // %s: the file that cannot be read
#define IDS_FORMULA_WRITE_ERROR     61191 // %s: the file that cannot be written
