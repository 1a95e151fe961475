#pragma once
// The news title records: the row buffer of the news table, the title record
// that travels in pushed packets, replies, the news panes' buffers and the news
// cache, and the query a news pane hands to the news database manager.
#include "FrameworkDefs.h"

#include <stddef.h>

// Column sizes of table News, in GBK bytes (the buffers hold one more).
const int NEWS_TYPE_CHARS = 33;
const int NEWS_TITLE_CHARS = 80;
const int NEWS_STKCODE_CHARS = 50;

// Row buffer of CNewsSet.
struct NewsRecord
{
    short contentmark; // 16-bit boolean
    INT32 daydate;     // yyyymmdd
    INT32 daytime;     // hhmmss
    short important;   // 16-bit boolean: 0 false, -1 true; bit 0 enters the news key
    BYTE newssource;
    INT32 num;
    char stkcode[NEWS_STKCODE_CHARS + 1];
    char title[NEWS_TITLE_CHARS + 1];
    char type[NEWS_TYPE_CHARS + 1];
};

#pragma pack(push, 1)
// A 76-byte head followed by titleLength bytes of title text (not
// zero-terminated). Records of a sequence follow one another without gaps.
struct NewsTitleRecord
{
    INT32 daydate;     // yyyymmdd
    INT32 daytime;     // hhmmss
    short titleLength; // bytes of title text after the head
    short reserved;
    INT32 num;
    INT32 important; // the table keeps its low 16 bits
    BYTE newssource;
    char stkcode[11];  // zero-terminated, at most 10 characters
    INT32 newsKey;     // (num << 1) | (important & 1)
    INT32 contentmark; // the table keeps its low 16 bits
    char type[36];     // zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(NewsTitleRecord) == 76, "news title record head");
static_assert(offsetof(NewsTitleRecord, daydate) == 0, "news title record layout");
static_assert(offsetof(NewsTitleRecord, daytime) == 4, "news title record layout");
static_assert(offsetof(NewsTitleRecord, titleLength) == 8, "news title record layout");
static_assert(offsetof(NewsTitleRecord, reserved) == 10, "news title record layout");
static_assert(offsetof(NewsTitleRecord, num) == 12, "news title record layout");
static_assert(offsetof(NewsTitleRecord, important) == 16, "news title record layout");
static_assert(offsetof(NewsTitleRecord, newssource) == 20, "news title record layout");
static_assert(offsetof(NewsTitleRecord, stkcode) == 21, "news title record layout");
static_assert(offsetof(NewsTitleRecord, newsKey) == 32, "news title record layout");
static_assert(offsetof(NewsTitleRecord, contentmark) == 36, "news title record layout");
static_assert(offsetof(NewsTitleRecord, type) == 40, "news title record layout");

// One news source of the server's list: its number and its name, zero-ended
// within the 50 bytes.
#pragma pack(push, 1)
struct NewsSourceRecord
{
    BYTE m_byNumber;
    char m_szName[50];
};
#pragma pack(pop)
static_assert(sizeof(NewsSourceRecord) == 51, "news source record");
static_assert(offsetof(NewsSourceRecord, m_szName) == 1, "news source record layout");

const int NEWS_TITLE_HEAD_SIZE = 76;
// Room a query keeps for each row: the head and a full-length title.
const int NEWS_TITLE_ROW_ROOM = NEWS_TITLE_HEAD_SIZE + NEWS_TITLE_CHARS;

// The query of a news pane. Its texts are read within their fields: a field
// filled to its end without a zero is taken whole.
struct NewsQueryRecord
{
    char code[10];        // stock code, matched exactly against stkcode
    char keyword[30];     // matched anywhere in the title
    char expression[100]; // a query expression; "ALL" (any case) means none
    INT32 dateFrom;       // yyyymmdd
    INT32 dateTo;         // yyyymmdd; 0: no date range
};
