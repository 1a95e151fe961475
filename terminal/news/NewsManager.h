#pragma once
// CNewsManager: the terminal's local store of news titles, one database file
// (the news directory's Content\Zozaduve.kdf) with one table, News, a row per
// title. Titles come pushed one at a time (WriteNews) or a whole day at a time
// (SaveDayTitles); the news panes read them with GetNewsTitle. One instance
// lives from the start to the stop in GpNewsMgr. Its elements are the news
// source records of the server.
//
// Every statement goes through the database mutex (at most 10 s of waiting,
// the period asked of the framework's timer source under
// NEWS_DB_MUTEX_TIMER); values from outside (titles, keywords, codes) are
// bound to statements, never spliced into their text.
#include "NewsRecords.h"
#include "PtrArray.h"
#include "String.h"
#include "StringArray.h"

class CAdoConnection;
class CNewsSet;
class CNewsDateSet;
class CWnd;

// The timer-source name of the 10,000 ms mutex wait.
extern const char* const NEWS_DB_MUTEX_TIMER;
const DWORD NEWS_DB_MUTEX_WAIT = 10000;
// The days a day list holds.
const int NEWS_DAY_COUNT = 30;

// Whether the server's day list has been loaded; FALSE at start.
extern BOOL g_bNewsDaysLoaded;

class CNewsManager : public CPtrArray
{
public:
    CNewsManager();
    virtual ~CNewsManager();

    // The store.
    // One pushed title: the record's fields and the title text of at most
    // nTitleLength bytes (up to a zero). 1 when the row was stored, 0 when the
    // mutex was not obtained (bLock) or the statement failed.
    int WriteNews(const NewsTitleRecord* pRecord, const char* pszTitle, int nTitleLength, BOOL bLock);
    // A sequence of title records of one day: 1, 0 without a news set or when
    // it cannot be opened, -1 when the mutex is not obtained.
    int SaveDayTitles(int nDay, const BYTE* pSequence, int nLength);
    // Rows from nDay on (bFromDay) or before it: the statement's result.
    int DeleteNews(int nDay, BOOL bFromDay);
    // Deletes every row; the statement's result. The server's day list is loaded afresh.
    int ClearNewsDatabase();
    // The local title query into pOutput: bytes written, 0 nothing found or
    // no query, -1 when the output was full before the last row (or has no room for one).
    int GetNewsTitle(const NewsQueryRecord* pQuery, BYTE* pOutput, int nOutputSize, BOOL bAscending);
    BOOL ReopenNewsSet();
    // The distinct local days, newest first, at most 30: count, 0, -1 without a date set.
    int ReadLocalDays(int* pDays);
    int GetLatestLocalDay();
    int DropContentColumn();

    // The news requests (kind 'f'). Results of a request: the payload's
    // length copied into pDestination, 0 an empty payload (or an asynchronous
    // request sent), -2 the send failed, -3 a malformed reply (or no reply
    // within the bytes received), -4 a payload longer than the destination.
    int SendNewsRequest(CWnd* pWnd, BYTE* pRequest, int nRequestLength, BYTE* pDestination, int nDestinationSize,
                        BYTE bySubKind, int nMode);
    // The payload length of a reply of nReceived bytes (total - 12, may be 0
    // or less), or -3 when its head is not 'f'/bySubKind or its total is below
    // 11 or beyond the bytes received.
    static int NewsReplyPayload(const BYTE* pReply, unsigned long nReceived, BYTE bySubKind);
    // The check of a reply of nReceived bytes and the copy of its payload
    // (results as above).
    static int ReadNewsReply(const BYTE* pReply, unsigned long nReceived, BYTE bySubKind, BYTE* pDestination,
                             int nDestinationSize);
    // A day list payload (int32 n, n days) into 30 entries: the count kept, or -1.
    static int ParseServerDays(const BYTE* pPayload, int nPayload, int* pDays);
    // The titles of the query's dates (102/1): -1 without the news right.
    int RequestDayTitles(CWnd* pWnd, const NewsQueryRecord* pQuery, BYTE* pDestination, int nDestinationSize,
                         int nMode);
    BOOL LoadNewsSources(CWnd* pWnd);
    int IsSourcesPending() const { return m_bSourcesPending; }
    BOOL SetNewsSources(const BYTE* pRecords, BYTE byCount);
    // The server's days, oldest first, into 30 entries (a longer list keeps
    // its newest 30): the count, or -1.
    int RequestServerDays(int* pDays);
    int RequestNewsCount(CWnd* pWnd);
    BOOL RequestNewsInfo();

    // The title query of a news pane: bytes of title records written, 0 none,
    // -1 when even one day does not fit. nLastDay is the pane's place in the
    // day list (0 a new query, -1 the end).
    int GetNewsTitles(CWnd* pWnd, NewsQueryRecord* pQuery, BYTE* pOutput, int nOutputSize, int& nLastDay, int nMode);
    // One asynchronous 102/1 reply of nReplyLength bytes received; pOutput has room for 1 MB.
    int ProcessTitlesReply(const BYTE* pReply, int nReplyLength, NewsQueryRecord* pQuery, BYTE* pOutput, int& nLastDay);
    // 1 all news, 2 all news of a date range, 3 filtered.
    static int GetQueryKind(const NewsQueryRecord* pQuery);
    BOOL LoadServerDays();
    int GetPrevServerDay(int nDay) const;
    int SelectDaysToFetch(int nKind, int nDay, const NewsQueryRecord* pQuery);
    int FetchDaysFromServer(CWnd* pWnd, const INT32* pIndexes, int nCount, int nMode);
    void SetQueryRange(int nKind, NewsQueryRecord* pQuery, int nDay) const;
    void CheckNewDay();
    int GetNewestServerDay() const { return m_nDayCount > 0 ? m_nServerDays[m_nDayCount - 1] : 0; }

    // The text of a news item: 1 from its content file, else the request's
    // result (its length, 0 an old day or an empty text, -2/-3/-4).
    int GetNewsContent(const NewsTitleRecord* pTitle, CString& strText, CWnd* pWnd);
    BOOL ReadContentFile(DWORD dwKey, CString& strText);
    int WriteContentFile(DWORD dwKey, const CString& strText);
    // The content file of a key ("<news directory>\Content\<key in base 20>.ctt").
    static CString ContentFilePath(DWORD dwKey);

    // For the owner and the tests.
    BOOL HasNewsSet() const { return m_pNewsSet != NULL; }
    BOOL HasDateSet() const { return m_pDateSet != NULL; }
    HANDLE GetDatabaseMutex() const { return m_hmtxNewsDbKey; }
    // Asynchronous requests sent so far (each gets one result, reply or lost):
    // a caller that compares it before and after a query knows whether an
    // answer is still to come.
    long GetAsyncRequestsSent() const { return m_nAsyncRequestsSent; }

    CStringArray* m_pSourceTexts;
    INT32 m_nFetchIndex[30];
    int m_bSourcesPending;
    INT32 m_nFetchDays[30];
    INT32 m_nServerDays[30];
    INT32 m_nDayCount;
    INT32 m_nCurDayIndex;
    INT32 m_nOldestDay;
    CAdoConnection* m_pAdoConn;
    CNewsSet* m_pNewsSet;
    HANDLE m_hmtxNewsDbKey;
    CNewsDateSet* m_pDateSet;

private:
    void OpenNewsDatabase();
    BOOL LockDatabase();
    void UnlockDatabase();
    // The newest of the read's range alone when the output was full.
    int ReadTitles(NewsQueryRecord* pQuery, BYTE* pOutput, int nOutputSize, int nDay);
    // The highest index whose day is not fetched, or -1.
    int HighestUnfetched() const;
    // Replaces the news set by a new one (zeroed row) carrying the old one's query.
    void RecreateNewsSet();

    long m_nAsyncRequestsSent = 0;
};

extern CNewsManager* GpNewsMgr;

// The day fetch's buffer (0x23000 bytes a day): VirtualAlloc unless a test
// puts its own here (it must give VirtualAlloc memory or NULL).
typedef void* (*PFN_NEWS_FETCH_ALLOC)(SIZE_T nBytes);
extern PFN_NEWS_FETCH_ALLOC g_pfnNewsFetchAlloc;
const int NEWS_FETCH_DAY_BYTES = 0x23000;
// The longest news text a reply may carry.
const int NEWS_MAX_CONTENT = 65000;

// Writes an empty news database (table News and its keys) at the path; FALSE
// when the file exists already or cannot be made.
BOOL Gf_CreateNewsDatabase(LPCTSTR lpszPath);
