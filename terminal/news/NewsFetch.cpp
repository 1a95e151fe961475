// The title query of the news panes: the server's day list, the days fetched
// from the server into the news table (each at most once per loaded list) and
// the local read of the day or range the pane is at.
#include "NewsManager.h"

#include "Clock.h"
#include "ModalAnswerer.h"

#include <string.h>

namespace
{
// Reserves and commits in one step, so the whole block can be given back with a single
// MEM_RELEASE.
void* ReserveFetchBuffer(SIZE_T nBytes)
{
    return ::VirtualAlloc(NULL, nBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

// The room ProcessTitlesReply assumes behind pOutput, which arrives without a size: the caller's
// buffer must hold at least 1048576 bytes.
const int NEWS_PANE_OUTPUT = 0x100000;
} // namespace

// A function put here in place of the default must return memory from VirtualAlloc or NULL, since
// FetchDaysFromServer releases it with VirtualFree.
PFN_NEWS_FETCH_ALLOC g_pfnNewsFetchAlloc = ReserveFetchBuffer;

// 1 is everything without a date, 2 everything within a date range, 3 a filtered query or none.
int CNewsManager::GetQueryKind(const NewsQueryRecord* pQuery)
{
    if (pQuery == NULL)
        return 3;
    // Comparing 4 bytes takes in the closing zero, so a longer expression that merely begins with
    // ALL is not a match.
    const bool bAll =
        memcmp(pQuery->expression, "ALL", 4) == 0 && pQuery->keyword[0] == '\0' && pQuery->code[0] == '\0';
    if (!bAll)
        return 3;
    return pQuery->dateTo == 0 ? 1 : 2;
}

// The days are used in ascending order, the oldest at index 0. m_nFetchDays starts as a copy in
// which FetchDaysFromServer zeroes each day it is done with, while m_nServerDays stays whole.
BOOL CNewsManager::LoadServerDays()
{
    memset(m_nServerDays, 0, sizeof(m_nServerDays));
    memset(m_nFetchDays, 0, sizeof(m_nFetchDays));
    const int nCount = RequestServerDays(m_nServerDays);
    if (nCount <= 0)
        return FALSE;
    m_nDayCount = nCount;
    memcpy(m_nFetchDays, m_nServerDays, sizeof(INT32) * nCount);
    m_nCurDayIndex = nCount - 1;
    m_nOldestDay = m_nServerDays[0];
    return TRUE;
}

// The nearest listed day before nDay, 0 when there is none. With 20240301, 20240304 and 20240305
// listed, 20240305 gives 20240304 and 20240301 gives 0.
int CNewsManager::GetPrevServerDay(int nDay) const
{
    if (nDay == 0)
        return GetNewestServerDay();
    for (int i = m_nDayCount - 1; i >= 0; i--)
    {
        if (m_nServerDays[i] < nDay)
            return m_nServerDays[i];
    }
    return 0;
}

int CNewsManager::HighestUnfetched() const
{
    for (int i = m_nDayCount - 1; i >= 0; i--)
    {
        if (m_nFetchDays[i] != 0)
            return i;
    }
    return -1;
}

// Puts the indexes to fetch into m_nFetchIndex and returns their number; 0 means the local table
// is read without asking the server.
int CNewsManager::SelectDaysToFetch(int nKind, int nDay, const NewsQueryRecord* pQuery)
{
    const int i = m_nCurDayIndex;
    if (i < 0 || i >= m_nDayCount)
        return 0;
    switch (nKind)
    {
    case 1:
        // Days above the current index need no fetch, so a day newer than the current one is read
        // locally.
        if (nDay > m_nServerDays[i])
            return 0;
        m_nFetchIndex[0] = i;
        return 1;
    case 2:
    {
        int n = 0;
        // Runs from newer to older and skips days already zeroed, so the last index chosen is the
        // oldest one.
        for (int k = i; k >= 0 && n < NEWS_DAY_COUNT; k--)
        {
            const DWORD dwDay = (DWORD)m_nFetchDays[k];
            if (dwDay != 0 && dwDay >= (DWORD)pQuery->dateFrom && dwDay <= (DWORD)pQuery->dateTo)
                m_nFetchIndex[n++] = k;
        }
        // A range that chooses nothing keeps the highest day not fetched: newer
        // days stay for later queries.
        m_nCurDayIndex = n > 0 ? m_nFetchIndex[n - 1] : HighestUnfetched();
        return n;
    }
    default:
        // A filtered query first uses up the days above the current index, and fetches one more
        // day only when it has paged below them. When the index is the last one, nothing lies
        // above it and the newest day is fetched.
        if (i + 1 != m_nDayCount && nDay >= m_nServerDays[i + 1])
            return 0;
        m_nFetchIndex[0] = i;
        return 1;
    }
}

// Returns 1 only when at least one day was stored. With a mode other than 1 nothing is stored
// here, so the result is 0 and GetNewsTitles stops before its local read.
int CNewsManager::FetchDaysFromServer(CWnd* pWnd, const INT32* pIndexes, int nCount, int nMode)
{
    if (pWnd == NULL || pIndexes == NULL || nCount <= 0)
        return 0;
    if (nCount > NEWS_DAY_COUNT)
        nCount = NEWS_DAY_COUNT;
    NewsQueryRecord query;
    memset(&query, 0, sizeof(query));
    strcpy(query.expression, "ALL");
    const int nBytes = nCount * NEWS_FETCH_DAY_BYTES;
    BYTE* pBuffer = static_cast<BYTE*>(g_pfnNewsFetchAlloc(nBytes));
    if (pBuffer == NULL)
    {
        AfxMessageBox("虚拟内存不足！请退出程序", MB_OKCANCEL);
        return 0;
    }
    BOOL bStored = FALSE;
    for (int k = 0; k < nCount; k++)
    {
        const int nIndex = pIndexes[k];
        if (nIndex < 0 || nIndex >= m_nDayCount || m_nFetchDays[nIndex] == 0)
            continue;
        const INT32 nDay = m_nFetchDays[nIndex];
        query.dateFrom = nDay;
        query.dateTo = nDay;
        // Each request reuses the whole buffer from its start, so a day has to be saved before the
        // next one is asked for.
        const int nResult = RequestDayTitles(pWnd, &query, pBuffer, nBytes, nMode);
        if (nResult > 0 && nMode == 1 && SaveDayTitles(nDay, pBuffer, nResult) == 1)
            bStored = TRUE;
        // Well formed (or sent, asynchronously) or too long to ever fit: done
        // with. A failed send, a malformed reply or no right: the next query tries again.
        if (nResult >= 0 || nResult == -4)
            m_nFetchDays[nIndex] = 0;
    }
    ::VirtualFree(pBuffer, 0, MEM_RELEASE);
    // Worked out again from the marks, so a day whose request failed becomes the current one once
    // more.
    m_nCurDayIndex = HighestUnfetched();
    return bStored ? 1 : 0;
}

void CNewsManager::SetQueryRange(int nKind, NewsQueryRecord* pQuery, int nDay) const
{
    switch (nKind)
    {
    case 1:
        pQuery->dateFrom = nDay;
        pQuery->dateTo = nDay;
        break;
    case 2:
        break;
    default:
    {
        // The range runs from the day above the current index up to nDay. With the index at 2 and
        // nDay the newest, days 3 and up are read; when nDay reaches day 2, that day is fetched,
        // the index drops to 1 and the range is day 2 alone.
        const int nAbove = m_nCurDayIndex + 1;
        pQuery->dateFrom = nAbove >= 0 && nAbove < NEWS_DAY_COUNT ? m_nServerDays[nAbove] : 0;
        pQuery->dateTo = nDay;
        break;
    }
    }
}

// When the list lacks today and the first day read from the local table is newer than the list's
// newest, clearing the flag makes GetNewsTitles load the list again.
void CNewsManager::CheckNewDay()
{
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    const DWORD dwToday = st.wYear * 10000u + st.wMonth * 100u + st.wDay;
    const DWORD dwNewest = (DWORD)GetNewestServerDay();
    if (dwNewest >= dwToday)
        return;
    int days[NEWS_DAY_COUNT];
    if (ReadLocalDays(days) >= 1 && (DWORD)days[0] > dwNewest)
        g_bNewsDaysLoaded = FALSE;
}

// Only the newest day is read in ascending order. After a full buffer dateFrom stays narrowed to
// dateTo, so the caller's nLastDay continues right below the day really read.
int CNewsManager::ReadTitles(NewsQueryRecord* pQuery, BYTE* pOutput, int nOutputSize, int nDay)
{
    const BOOL bAscending = nDay == GetNewestServerDay();
    int nResult = GetNewsTitle(pQuery, pOutput, nOutputSize, bAscending);
    if (nResult == -1 && pQuery->dateFrom != pQuery->dateTo)
    {
        // Full: the range's last day alone; nothing is deleted.
        pQuery->dateFrom = pQuery->dateTo;
        nResult = GetNewsTitle(pQuery, pOutput, nOutputSize, bAscending);
    }
    return nResult;
}

// Reads one page per call. nLastDay is 0 for the first page and then the oldest day read so far;
// it becomes -1 at the end, which the next call answers with 0.
int CNewsManager::GetNewsTitles(CWnd* pWnd, NewsQueryRecord* pQuery, BYTE* pOutput, int nOutputSize, int& nLastDay,
                                int nMode)
{
    if (pQuery == NULL || nLastDay < 0 || (nLastDay != 0 && nLastDay == m_nServerDays[0]))
        return 0;
    // Kept because SetQueryRange and ReadTitles change the dates in the caller's query; they are
    // put back after the read.
    const INT32 nFrom = pQuery->dateFrom;
    const INT32 nTo = pQuery->dateTo;
    const int nKind = GetQueryKind(pQuery);
    if (nLastDay == 0 && m_nDayCount != 0)
        CheckNewDay();
    if (!g_bNewsDaysLoaded && LoadServerDays())
        g_bNewsDaysLoaded = TRUE;
    memset(m_nFetchIndex, 0, sizeof(m_nFetchIndex));
    const int nDay = GetPrevServerDay(nLastDay);
    if (nDay == 0)
        return 0;
    const int nChosen = SelectDaysToFetch(nKind, nDay, pQuery);
    if (nChosen > 0 && !FetchDaysFromServer(pWnd, m_nFetchIndex, nChosen, nMode))
        return 0;
    SetQueryRange(nKind, pQuery, nDay);
    const int nResult = ReadTitles(pQuery, pOutput, nOutputSize, nDay);
    // With 20240301 as the oldest listed day, a page starting at 20240304 leaves 20240304 for the
    // next call, and one starting at 20240301 leaves -1.
    nLastDay = (DWORD)pQuery->dateFrom > (DWORD)m_nServerDays[0] ? pQuery->dateFrom : -1;
    pQuery->dateFrom = nFrom;
    pQuery->dateTo = nTo;
    return nResult;
}

int CNewsManager::ProcessTitlesReply(const BYTE* pReply, int nReplyLength, NewsQueryRecord* pQuery, BYTE* pOutput,
                                     int& nLastDay)
{
    if (pReply == NULL || pQuery == NULL || pOutput == NULL || nReplyLength < 0)
        return 0;
    // Only a well-formed 102/1 reply within the bytes received is stored.
    const int nPayload = NewsReplyPayload(pReply, (unsigned long)nReplyLength, 1);
    if (nPayload == -3)
        return 0;
    // Four bytes are the least that hold the first record's day, which opens the payload at offset
    // 10.
    if (nPayload >= 4)
    {
        INT32 nReplyDay;
        memcpy(&nReplyDay, pReply + 10, 4);
        SaveDayTitles(nReplyDay, pReply + 10, nPayload);
    }
    const int nKind = GetQueryKind(pQuery);
    const int nDay = GetPrevServerDay(nLastDay);
    int nResult = 0;
    if (nDay != 0)
    {
        SetQueryRange(nKind, pQuery, nDay);
        nResult = ReadTitles(pQuery, pOutput, NEWS_PANE_OUTPUT, nDay);
        nLastDay = (DWORD)pQuery->dateFrom > (DWORD)m_nServerDays[0] ? pQuery->dateFrom : -1;
    }
    // Unlike GetNewsTitles, this does not restore the dates it was given: the query leaves
    // undated.
    pQuery->dateFrom = 0;
    pQuery->dateTo = 0;
    return nResult;
}
