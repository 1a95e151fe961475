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
// The font dialog template of the news views' font choices.
#ifndef IDD_NEWS_FONT
#define IDD_NEWS_FONT 1543
#endif
