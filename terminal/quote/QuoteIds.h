#pragma once
// Resource ids of the quote list pane (quote.rc of each language).
// Only #defines: the resource scripts include this file too.

// The pane's dialog and its grid.
#define IDD_QUOTEPANE            116
#define IDC_QUOTE_GRID           1070
// The column-scrolling interval dialog.
#define IDD_COLUMNSCROLL         214
#define IDC_COLUMNSCROLL_SECONDS 1073
#define IDC_COLUMNSCROLL_SPIN    1079
// The code-entry popup.
#define IDD_CODEINPUT            350
#define IDC_CODEINPUT_COMBO      1852
// The pane's context menu.
#define IDR_QUOTEPANE_MENU       166
// Cell marks (images 9 pixels wide) and the column-drag cursor.
#define IDB_QUOTE_MARKS          225
#define IDC_QUOTE_DRAGCOLUMN     280

// Strings.
#define IDS_QUOTE_RECORD_BAD   24 // a page record or row list that could not be read
#define IDS_QUOTE_ROWS_RESET   26 // the row list was reset
#define IDS_QUOTE_ROWS_UNSAVED 32 // the row list could not be written
#define IDS_QUOTE_NO_GOODS     33 // a typed text names no goods
#ifndef IDS_QUOTE_NO_MEMORY
#define IDS_QUOTE_NO_MEMORY 61220
#endif

// Commands of the context menu.
#define ID_QUOTE_TITLEGROUP_SYSTEM  33491
#define ID_QUOTE_TITLEGROUP_STOCK   33492
#define ID_QUOTE_TITLEGROUP_FUTURES 33493
#define ID_QUOTE_TITLEGROUP_FOREX   33494
#define ID_QUOTE_TITLEGROUP_SELECT  33495
#define ID_QUOTE_GRIDLINES          10066
