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
