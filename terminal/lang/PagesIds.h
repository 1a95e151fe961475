#pragma once
// Resource ids of the panes and pages (pages.rc of each language).

// Pane templates: a pane made by class name, the empty pane.
#define IDD_PANE_DEFAULT 114
#define IDD_EMPTY_PANE   184

// Context menus: the empty pane (pane type 0) and pane type 4.
#define IDR_EMPTY_PANE_MENU 134
#define IDR_PANE_TYPE4_MENU 3048

// Commands of the empty pane's menu.
#define ID_PANE_DYNAMIC_QUOTE 40159 // item 0: the frame's dynamic quote menu takes its place
#define ID_PANE_USER_GROUP1   40201
#define ID_PANE_USER_GROUP2   40202
#define ID_PANE_USER_GROUP3   40203
#define ID_PANE_SELECT_GROUP  40204
#define ID_PANE_FRAME_34044   34044
#define ID_PANE_FRAME_34046   34046
#define ID_PANE_FRAME_34047   34047
#define ID_PANE_FRAME_33230   33230

// Server message dialog.
#define IDD_SERVER_MSG      122
#define IDC_SERVER_MSG_TEXT 1013

// New-page dialog and its pictures.
#define IDD_NEW_PAGE          256
#define IDC_NEW_PAGE_COLUMNS  1751
#define IDC_NEW_PAGE_ROWS     1752
#define IDC_NEW_PAGE_PICTURE1 1753
#define IDC_NEW_PAGE_PICTURE2 1754
#define IDB_NEW_PAGE_ROWS     265
#define IDB_NEW_PAGE_COLUMNS  267

// Page-file dialog (added to the system's file dialog).
#define IDD_PAGE_FILE       326
#define IDC_PAGE_FILE_LABEL 1813
#define IDC_PAGE_FILE_NAME  1814
#define IDC_PAGE_FILE_COMBO 1860
