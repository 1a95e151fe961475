#pragma once
// Resource ids of the news views (news.rc of each language).
// Only #defines: the resource scripts include this file too.

// "%s": the name of a news file that could not be opened.
#define IDS_NEWS_FILE_NOT_OPENED 40
