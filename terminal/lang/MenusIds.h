#pragma once
// Resource ids of the main frame's menus (menus.rc of each language): the
// per-view menus that take item 4 of the menu bar, the board submenu of the
// quote menu and the texts the frame puts into its menus.
// Only #defines: the resource scripts include this file too.

// Per-view menus, by the view type of the active pane.
#define IDR_VIEW_NEWS          118  // 2 news pane
#define IDR_VIEW_CHART_EMPTY   119  // 3 chart pane without a graph
#define IDR_VIEW_MARKET_STATS  121  // 5 market statistics
#define IDR_VIEW_MULTI_CHART   127  // 11 multi-chart page
#define IDR_VIEW_PRICE_TABLE   241  // 100 formatted price table
#define IDR_VIEW_TIME_TABLE    291  // 104 time-sharing table
#define IDR_VIEW_TICK_CHART    3045 // 105, 108
#define IDR_VIEW_CHART         226  // 107, 110, 111, 136, 139, 166
#define IDR_VIEW_FIGURE_CHART  310  // 134, 135
#define IDR_VIEW_OTHER_CHART   3044 // every other type of 100 and more

// The board submenu of the quote menu (its submenu 0).
#define IDR_BOARD_MENU         324

// Commands of the menus.
#define ID_MENU_SELECT_GROUP   33712 // the group selection dialog
#define ID_MENU_USER_GROUPS    32777 // a quote pane of groups chosen in a dialog
#define ID_MENU_CODE_INFO      34002 // company background of the current goods (quick code "10")
#define ID_MENU_NEW_BOARD      40299 // a new goods group listed in the board submenu
#define ID_MENU_BOARD_FIRST    40300 // board group entries: 40300 and on
#define ID_MENU_BOARD_LAST     40399

// Strings.
#define IDS_MENU_FULLSCREEN       144 // the full-screen item outside full-screen mode
#define IDS_MENU_LEAVE_FULLSCREEN 145 // the full-screen item in full-screen mode
#define IDS_MENU_SELECT_GROUP     370 // 33712 in the quote menu
#define IDS_MENU_USER_GROUPS      371 // 32777 in the quote menu
#define IDS_MENU_BOARD            372 // the board submenu's title
