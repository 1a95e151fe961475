#pragma once
// Resource ids of the quote pane's commands: the sort and page-turn interval
// dialogs and the commands' texts (quotecmd.rc of each language).

// Sort: the titles, ascending or descending, automatic re-sort with its
// interval and the two labels around it, and "end the sort".
#define IDD_QUOTE_SORT          1645
#define IDC_SORT_TITLE          1282
#define IDC_SORT_ASCENDING      1785
#define IDC_SORT_DESCENDING     1125
#define IDC_SORT_AUTO           1323
#define IDC_SORT_INTERVAL       1278
#define IDC_SORT_INTERVAL_LABEL 1333
#define IDC_SORT_SECONDS_LABEL  1340
#define IDC_SORT_END            1736

// Page-turn interval: the seconds and their spin button.
#define IDD_PAGE_TURN_INTERVAL 178
#define IDC_PAGE_TURN_SECONDS  1278
#define IDC_PAGE_TURN_SPIN     1474

// Strings: the user-code question (exchange, goods, new code) and the two
// labels of the header-row command.
#define IDS_QUOTE_USERCODE_ASK 36
#define IDS_QUOTE_HIDE_HEADER  376
#define IDS_QUOTE_SHOW_HEADER  377
