#pragma once
// Resource ids of the news views (news.rc of each language).
// Only #defines: the resource scripts include this file too.

// "%s": the name of a news file that could not be opened.
#define IDS_NEWS_FILE_NOT_OPENED 40

// The news pane: its form, the keyboard text refused, too few saved queries to
// choose from, a query without titles.
#define IDD_NEWSPANE 115
#define IDS_NEWS_BAD_INPUT 31
#define IDS_NEWS_TOO_FEW_QUERIES 39
#define IDS_NEWS_NOTHING_FOUND 368

// The news text window: its form (text box, title, date and logo), its menu
// (the context menu is submenu 1), its toolbar and logo bitmap, the texts of
// the items the context menu appends.
#define IDD_NEWSTEXT 141
#define IDC_NEWSTEXT_TEXT 1211
#define IDC_NEWSTEXT_TITLE 1843
#define IDC_NEWSTEXT_DATE 1844
#define IDC_NEWSTEXT_LOGO 1845
#define IDR_NEWSTEXT_MENU 151
#define IDR_NEWSTEXT_TOOLBAR 346
#define IDB_NEWSTEXT_LOGO 347
#define IDS_NEWSTEXT_FULL_VIEW 57
#define IDS_NEWSTEXT_NORMAL_VIEW 58
#define IDS_NEWSTEXT_PREV_TITLE 59
#define IDS_NEWSTEXT_NEXT_TITLE 60
#define IDS_NEWSTEXT_CLOSE 61
// The text window's commands.
#define ID_NEWSTEXT_FULL_VIEW_MENU 33648
#define ID_NEWSTEXT_FULL_VIEW 33650
#define ID_NEWSTEXT_NORMAL_VIEW 33651
#define ID_NEWSTEXT_PRINT 33752
#define ID_NEWSTEXT_MENU_BUTTON 33753
#define ID_NEWSTEXT_PREV_TITLE 33754
#define ID_NEWSTEXT_NEXT_TITLE 33755
#define ID_NEWSTEXT_CLOSE 33765
#define ID_NEWSTEXT_FULL_VIEW_OPTION 33793
#define ID_NEWSTEXT_TEXT_FONT 33797
#define ID_NEWSTEXT_SCROLL_BAR 33804
#define ID_NEWSTEXT_PRINT_DIALOG 33836
#define ID_NEWSTEXT_FONT_LARGER 21135
#define ID_NEWSTEXT_FONT_SMALLER 21136
#define ID_NEWSTEXT_CIRCLE_SETTINGS 21138
#define ID_NEWSTEXT_CIRCLE_CANCEL 21139
// The playback settings dialog: seconds per title, per line, the number of
// leading titles (edits and their spins), the direction, line scroll and
// title range radios.
#define IDD_NEWSCIRCLE 339
#define IDC_NEWSCIRCLE_TIME_SPIN 1506
#define IDC_NEWSCIRCLE_DOWN 1507
#define IDC_NEWSCIRCLE_UP_WRAP 1508
#define IDC_NEWSCIRCLE_TIME 1510
#define IDC_NEWSCIRCLE_UP_STOP 1511
#define IDC_NEWSCIRCLE_ALL 1513
#define IDC_NEWSCIRCLE_FIRST 1514
#define IDC_NEWSCIRCLE_NUM 1515
#define IDC_NEWSCIRCLE_NUM_SPIN 1516
#define IDC_NEWSCIRCLE_NO_LINE 1517
#define IDC_NEWSCIRCLE_LINE 1518
#define IDC_NEWSCIRCLE_LINE_TIME 1519
#define IDC_NEWSCIRCLE_LINE_SPIN 1520
// The news pane's display settings and query dialogs: commands of menu 118.
#define ID_NEWS_QUERY_BY_DATE      21115
#define ID_NEWS_COLOR_TEXT         21126
#define ID_NEWS_COLOR_TODAY        21127
#define ID_NEWS_COLOR_OLDER        21128
#define ID_NEWS_COLOR_BACK         21129
#define ID_NEWS_COLOR_TEXT_BACK    21130
#define ID_NEWS_COLOR_TEXT_FORE    21131
#define ID_NEWS_SHOW_DATE          21132
#define ID_NEWS_SELECT_QUERY       21133
#define ID_NEWS_FONT_LARGER        21135
#define ID_NEWS_FONT_SMALLER       21136
#define ID_NEWS_SHOW_TIME          21137
#define ID_NEWS_COLOR_NONE         33067
#define ID_NEWS_QUERY_DEFINE       33498
#define ID_NEWS_QUERY_INSTANT      33499
#define ID_NEWS_LINE_SPACE         33766
#define ID_NEWS_ROW_COLORS         33767
#define ID_NEWS_COLOR_HEADER_TEXT  33768
#define ID_NEWS_COLOR_HEADER_BACK  33769
#define ID_NEWS_FONT_TITLE         33795
#define ID_NEWS_FONT_HEADER        33796
#define ID_NEWS_FONT_TITLE2        33797

// The font dialog template of the news windows (the system font dialog's control ids).
#define IDD_NEWS_FONT              1543

// The query selection dialog.
#define IDD_NEWS_QUERY_SELECT      135
#define IDC_NEWS_QUERY_LIST        1045
#define IDC_NEWS_QUERY_LABEL       1116

// The date range dialog.
#define IDD_NEWS_DATE_RANGE        312
#define IDC_NEWS_FROM_MONTH        1788
#define IDC_NEWS_FROM_DAY          1789
#define IDC_NEWS_FROM_YEAR         1790
#define IDC_NEWS_TO_MONTH          1791
#define IDC_NEWS_TO_DAY            1792
#define IDC_NEWS_TO_YEAR           1793

// The line spacing dialog.
#define IDD_NEWS_LINE_SPACE        348
#define IDC_NEWS_LINE_SPACE        1848
#define IDC_NEWS_LINE_SPACE_OK     2208
#define IDC_NEWS_LINE_SPACE_CANCEL 2209

// The row colour dialog.
#define IDD_NEWS_ROW_COLORS        349
#define IDC_NEWS_COLOR_PREVIEW     1849
#define IDC_NEWS_COLOR_EVEN        2210
#define IDC_NEWS_COLOR_ODD         2211
#define IDC_NEWS_COLOR_OK          2212
#define IDC_NEWS_COLOR_CANCEL      2213

// The query builder.
#define IDD_NEWS_QUERY_BUILDER     136
#define IDC_NQB_NAMES              1802
#define IDC_NQB_CODE               1806
#define IDC_NQB_KEYWORD            1805
#define IDC_NQB_EXPRESSION         1224
#define IDC_NQB_TREE               1810
#define IDC_NQB_ITEMS              1464
#define IDC_NQB_SIMPLE             1130
#define IDC_NQB_ADVANCED           1140
#define IDC_NQB_AND                1234
#define IDC_NQB_NOT                1249
#define IDC_NQB_OR                 1242
#define IDC_NQB_INSERT             1120
#define IDC_NQB_LEVEL_UP           1330
#define IDC_NQB_LEVEL_DOWN         1349
#define IDC_NQB_IMPORT             1382
#define IDC_NQB_RUN_NOW            1376
#define IDC_NQB_NEW                1817
#define IDC_NQB_DELETE             1804
// An empty expression (string 18, the file that cannot be opened, is IDS_PAGE_READ_FAILED).
#define IDS_NEWS_EMPTY_EXPRESSION  29
