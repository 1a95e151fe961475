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

    // The news request protocol, the title fetching and the content files:
    // these come with the news requests.
    int SendNewsRequest(CWnd* pWnd, BYTE* pRequest, int nRequestLength, BYTE* pDestination, int nDestinationSize,
                        BYTE bySubKind, int nMode);
    int RequestDayTitles(CWnd* pWnd, const NewsQueryRecord* pQuery, BYTE* pDestination, int nDestinationSize,
                         int nMode);
    BOOL LoadNewsSources(CWnd* pWnd);
    int IsSourcesPending() const { return m_bSourcesPending; }
    BOOL SetNewsSources(const BYTE* pRecords, BYTE byCount);
    int RequestServerDays(int* pDays);
    int RequestNewsCount(CWnd* pWnd);
    BOOL RequestNewsInfo();
    int GetNewsTitles(CWnd* pWnd, NewsQueryRecord* pQuery, BYTE* pOutput, int nOutputSize, int nLastDay, int nMode);
    int ProcessTitlesReply(const BYTE* pReply, NewsQueryRecord* pQuery, BYTE* pOutput, int nLastDay);
    int GetNewsContent(const NewsTitleRecord* pTitle, CString& strText, CWnd* pWnd);
    BOOL ReadContentFile(DWORD dwKey, CString& strText);
    int WriteContentFile(DWORD dwKey, const CString& strText);

    // For the owner and the tests.
    BOOL HasNewsSet() const { return m_pNewsSet != NULL; }
    BOOL HasDateSet() const { return m_pDateSet != NULL; }
    HANDLE GetDatabaseMutex() const { return m_hmtxNewsDbKey; }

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
    // Replaces the news set by a new one (zeroed row) carrying the old one's query.
    void RecreateNewsSet();
};

extern CNewsManager* GpNewsMgr;

// Writes an empty news database (table News and its keys) at the path; FALSE
// when the file exists already or cannot be made.
BOOL Gf_CreateNewsDatabase(LPCTSTR lpszPath);
