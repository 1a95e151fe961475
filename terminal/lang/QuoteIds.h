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
#define ID_QUOTE_USERCODE_NOTE      33850 // shown only with the user-code column
#define ID_QUOTE_FONT_LARGER        21135
#define ID_QUOTE_FONT_SMALLER       21136
#define ID_QUOTE_LINK               33727
#define ID_QUOTE_ROW_HEIGHT         33770
#define ID_QUOTE_HEADER_ROW         33778
#define ID_QUOTE_GOODSGROUP_NAME    33865
#define ID_QUOTE_TITLEGROUP_NAME    33867
#define ID_QUOTE_PERIOD_START       33909
#define ID_QUOTE_PERIOD_END         33942
#define ID_QUOTE_INDICATOR          34000
#define ID_QUOTE_ROW_MARKER         34012
#define ID_QUOTE_BACKGROUND_INFO    34042
#define ID_QUOTE_SIZES              34071
#define ID_QUOTE_SELECT_GOODS       40124
#define ID_QUOTE_REMOVE_GOODS       40125
#define ID_QUOTE_SELECT_TITLES      40126
#define ID_QUOTE_REMOVE_COLUMN      40127
#define ID_QUOTE_FREEZE_COLUMN      40128
#define ID_QUOTE_REPLACE_TITLE      40129
#define ID_QUOTE_UNFREEZE_COLUMN    40130
#define ID_QUOTE_PAGE_TURN          40133
#define ID_QUOTE_COLUMN_SCROLL      40134
#define ID_QUOTE_CELL_FONT          40135
#define ID_QUOTE_HEADER_FONT        40136
#define ID_QUOTE_COLORS             40137
#define ID_QUOTE_PAGE_INTERVAL      40138
#define ID_QUOTE_COLUMN_INTERVAL    40139
#define ID_QUOTE_HSCROLLBAR         40140
#define ID_QUOTE_VSCROLLBAR         40141
#define ID_QUOTE_SELECT_TITLEGROUP  40144
#define ID_QUOTE_SELECT_GOODSGROUP  40145
#define ID_QUOTE_SORT               40146
#define ID_QUOTE_PRINT              57607
