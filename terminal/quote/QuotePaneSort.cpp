// Sorting and timed paging of the quote pane: the sort entry and core, the
// header marks, the automatic re-sort inside the trading sessions, timed
// paging, and the sort commands of the frame's rankings and the header row.
#include "QuotePane.h"

#include "AppMode.h"
#include "Clock.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "ModalAnswerer.h"
#include "PaneServices.h"
#include "QuoteSortKeys.h"
#include "TimerManager.h"
#include "TitleManager.h"

#include <string.h>

#include <vector>

namespace
{
// Cell marks of the header and corner cells.
const int IMAGE_DESCENDING = 0;
const int IMAGE_ASCENDING = 1;
const int IMAGE_BLANK_MARK = 2;
// Shown in the corner cell (0, 0) while timed paging is on.
const int IMAGE_TIMED_PAGING = 4;
// The exchange whose sessions decide when rows are sorted again.
const BYTE RESORT_EXCHANGE = 13;
// Messages are dispatched after this many comparisons.
const int COMPARISONS_PER_PUMP = 5000;

// Low byte first: the bytes 34 12 (hex) give 0x1234. Reading byte by byte works at any position in
// the reply.
WORD ReadWord(const BYTE* p)
{
    return (WORD)(p[0] | (p[1] << 8));
}

// 09:31:05 gives 32400 + 1860 + 5 = 34265.
int NowSecondsOfDay()
{
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    return st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
}
} // namespace

// ---- Sort entry --------------------------------------------------------------------------------

void CQuotePane::ShowRowsInNewOrder()
{
    BOOL bRedraw = m_grid.GetRedraw();
    // Painting is off while the rows are emptied and registered again; one Invalidate at the end
    // then shows the result.
    m_grid.SetRedraw(FALSE);
    ClearRows(1, m_nRows);
    CountVisibleRows();
    RegisterVisibleGoods();
    m_grid.SetRedraw(bRedraw);
    if (bRedraw && m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
}

// Sorts by the title in the direction the caller has already put into m_nSortDir: 1 ascending, 2
// descending, 0 back to plain order. bAutoResort starts the timer that repeats the sort.
void CQuotePane::ApplySort(BYTE byTitleId, BOOL bAutoResort, int nIntervalSecs)
{
    // A refused call leaves the present order alone. SetTimedMode recognises this by m_pSortOrder
    // still being there.
    if (Gf_GetAppMode() != APPMODE_ONLINE || m_bBusy || m_pItems == NULL || m_pItems->IsEmpty())
        return;
    ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    // SortRows dispatches messages while it compares, so a click or timer can arrive in the middle
    // of a sort. This flag turns such a second call away.
    m_bBusy = 1;
    m_bRefreshing = 1;
    RestoreAllFlashes();
    // The timer is always removed first and registered again only for a repeating sort, so an
    // earlier one does not live on.
    if (GpTimerManager != NULL && GetSafeHwnd() != NULL)
        GpTimerManager->DeleteUnit(this, QUOTEPANE_TIMER_RESORT);

    BOOL bPlain = m_nSortDir == 0;
    if (!bPlain && GetTitleColumn(byTitleId) != 0)
    {
        // Sorting and timed paging exclude each other, so paging is ended first. When another
        // title was sorted, its header mark is blanked instead.
        if (m_nRowOrder == 2)
            SetTimedMode(FALSE);
        else if (m_nRowOrder == 1 && m_nSortTitle != byTitleId)
            SetSortMark(m_nSortTitle, 0);
        m_bAutoResort = bAutoResort;
        m_nSortTitle = byTitleId;
        m_nRowOrder = 1;
        if (!SortRows(byTitleId, m_nSortDir == 1))
        {
            AfxMessageBox("排序失败，请稍后再试!", MB_OK);
            // After a failed sort the plain branch below cleans up, so no mark or half-made order
            // remains.
            bPlain = TRUE;
        }
        else
        {
            SetSortMark(byTitleId, m_nSortDir);
            ShowRowsInNewOrder();
            // The interval is kept in steps of 500 ms: 30 seconds become 60. Zero seconds keeps
            // the interval set before, as the repeated sort relies on.
            if (nIntervalSecs != 0)
                m_nSortInterval = (WORD)(nIntervalSecs * 1000 / 500);
            if (bAutoResort && GpTimerManager != NULL && GetSafeHwnd() != NULL)
                GpTimerManager->RegisterUnit(this, QUOTEPANE_TIMER_RESORT, m_nSortInterval);
        }
    }
    if (bPlain)
    {
        SetSortMark(m_nSortTitle, 0);
        delete[] m_pSortOrder;
        m_pSortOrder = NULL;
        // Rows already in plain order are not laid out again.
        if (m_nRowOrder != 0)
        {
            ShowRowsInNewOrder();
        }
        m_nRowOrder = 0;
        // Cleared last, because SetSortMark above still needs the title to find its column.
        m_nSortTitle = 0;
    }
    m_bBusy = 0;
    m_bRefreshing = 0;
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
}

// ---- Sort core ---------------------------------------------------------------------------------

BOOL CQuotePane::SortRows(BYTE byTitleId, BOOL bAscending)
{
    if (byTitleId == 0 || m_pItems == NULL || m_pItems->IsEmpty() || GpGoodsPriceManager == NULL)
        return FALSE;
    QuoteSortRequest request;
    Gf_GetQuoteSortRequest(byTitleId, request);
    CWordArray arGoodsIds;
    for (WORD n = 1; n <= m_nRows; n++)
        arGoodsIds.Add((WORD)m_pItems->GetGoodsId(n));
    CByteArray arTitles;
    for (int i = 0; i < request.m_nTitles; i++)
        arTitles.Add(request.m_byTitles[i]);
    // Room for one record per row. The extra byte keeps the buffer from being empty.
    unsigned long nCapacity = (unsigned long)request.m_nRecordSize * m_nRows + 1;
    std::vector<BYTE> reply(nCapacity, 0);
    unsigned long nCopied = 0;
    if (!GpGoodsPriceManager->RequestTitleData(this, arGoodsIds, arTitles, (char*)reply.data(), nCapacity, &nCopied))
        return FALSE;

    // One cursor over the records: a row whose goods is not at the cursor has
    // no record. The walk stops at the bytes that came; a cut record ends it.
    std::vector<double> keys;
    CWordArray arMissing;
    unsigned long nCursor = 0;
    BYTE byLastExchange = 0xFF;
    BOOL bHaveMinutes = FALSE;
    int nTradeMinutes = 0;
    // The clock is read once, so all goods of one sort are measured against the same moment.
    int nNow = byTitleId == 28 ? NowSecondsOfDay() : 0;
    for (INT_PTR i = 0; i < arGoodsIds.GetSize(); i++)
    {
        WORD wGoodsId = arGoodsIds[i];
        // With records of 10 bytes and 25 bytes received, those at 0 and 10 are whole. At 20 the
        // record would end at 30, so that row and all after it count as missing.
        BOOL bWhole = nCursor + (unsigned long)request.m_nRecordSize <= nCopied;
        // Each record starts with its goods number, and records are expected in row order. For
        // goods 7, 8, 9 and records 7, 9 the cursor waits at 9 while 8 is noted as missing.
        if (!bWhole || ReadWord(&reply[nCursor]) != wGoodsId)
        {
            arMissing.Add(wGoodsId);
            continue;
        }
        QuoteSortGoods goods;
        if (GpGoodsManager != NULL)
        {
            goods.m_byExchangeKind = GpGoodsManager->GetExchangeKind(wGoodsId);
            const CGoodsMainInfo* pInfo = GpGoodsManager->GetGoodsMainInfo(wGoodsId);
            if (pInfo != NULL)
            {
                goods.m_byStockFlag = pInfo->m_byStockFlag;
                goods.m_byGoodsKind = pInfo->m_byKind;
            }
            if (byTitleId == 28)
            {
                // The traded minutes change with the exchange only.
                BYTE byExchange = GpGoodsManager->GetExchangeCode(wGoodsId);
                // Neighbouring goods of the same exchange reuse the minutes. The flag forces the
                // first lookup whatever the exchange code is.
                if (!bHaveMinutes || byExchange != byLastExchange)
                {
                    WORD s1 = 0, e1 = 0, s2 = 0, e2 = 0;
                    nTradeMinutes = 0;
                    if (GpExchangeManager != NULL && GpExchangeManager->GetTradeTime(byExchange, &s1, &e1, &s2, &e2))
                        nTradeMinutes = Gf_ElapsedTradeMinutes(s1, e1, s2, e2, nNow);
                    byLastExchange = byExchange;
                    bHaveMinutes = TRUE;
                }
                goods.m_nTradeMinutes = nTradeMinutes;
            }
        }
        keys.push_back(Gf_ComputeQuoteSortKey(byTitleId, &reply[nCursor], goods));
        nCursor += (unsigned long)request.m_nRecordSize;
    }
    // Decided before the row list is touched, so a failure here removes no goods.
    if (arMissing.GetSize() > 0 && request.m_bMissingFails)
        return FALSE;

    if (arMissing.GetSize() > 0)
    {
        // The entries point into the row list's array, which the removal replaces.
        m_arVisible.RemoveAll();
        m_pItems->RemoveGoodsList(arMissing);
        // An emptied list still keeps one row on the grid, so m_nRows does not fall to 0.
        m_nRows = m_pItems->IsEmpty() ? 1 : m_pItems->GetCount();
        if (m_nTopRow > m_nRows)
            m_nTopRow = 1;
        // The top and current row may have pointed past the shortened list.
        if (m_nCurRow > m_nRows)
            m_nCurRow = m_nRows;
        m_grid.SetRowCount(m_nRows + 1);
        ApplyRowHeight(-1, m_nRows);
    }
    int nCount = (int)keys.size();
    if (m_pItems->IsEmpty())
        nCount = 0;
    delete[] m_pSortOrder;
    // Maps display position to item row, both counted from 0. The items keep their places, so
    // dropping this array is enough to return to plain order.
    m_pSortOrder = new short[m_nRows > 0 ? m_nRows : 1];
    for (int i = 0; i < m_nRows; i++)
        m_pSortOrder[i] = (short)i;

    int nComparisons = 0;
    // Selection sort that moves keys and order together. Keys 5, 9, 7 descending become 9, 5, 7
    // with order 1, 0, 2, then 9, 7, 5 with order 1, 2, 0.
    for (int i = 0; i + 1 < nCount; i++)
    {
        int nBest = i;
        for (int j = i + 1; j < nCount; j++)
        {
            if (bAscending ? keys[j] < keys[nBest] : keys[nBest] < keys[j])
                nBest = j;
            // 101 rows need 5050 comparisons, so messages are dispatched once; 100 rows need 4950
            // and get none.
            if (++nComparisons % COMPARISONS_PER_PUMP == 0)
                Gf_PumpMessages();
        }
        if (nBest > i)
        {
            double fKey = keys[i];
            keys[i] = keys[nBest];
            keys[nBest] = fKey;
            short nOrder = m_pSortOrder[i];
            m_pSortOrder[i] = m_pSortOrder[nBest];
            m_pSortOrder[nBest] = nOrder;
        }
    }
    return TRUE;
}

// ---- Header marks and timed paging ----------------------------------------------------------------

void CQuotePane::SetSortMark(BYTE byTitleId, int nDirection)
{
    int nColumn = GetTitleColumn(byTitleId);
    if (nColumn == 0 || m_grid.GetSafeHwnd() == NULL || nColumn >= m_grid.GetColumnCount())
        return;
    int nImage = nDirection == 1 ? IMAGE_ASCENDING : nDirection == 2 ? IMAGE_DESCENDING : IMAGE_BLANK_MARK;
    m_grid.SetCellImage(0, nColumn, nImage);
}

void CQuotePane::SetTimedMode(BOOL bOn)
{
    // Does nothing when paging is already in the wanted state or there are no goods.
    if ((bOn && m_nRowOrder == 2) || (!bOn && m_nRowOrder != 2) || m_pItems == NULL || m_pItems->IsEmpty())
        return;
    if (!bOn)
    {
        m_grid.StopRefreshTimer();
        if (m_grid.GetSafeHwnd() != NULL)
            m_grid.SetCellImage(0, 0, IMAGE_BLANK_MARK);
        m_nRowOrder = 0;
        return;
    }
    if (m_nRowOrder == 1)
    {
        // ApplySort reads the direction from here, so 0 asks it for plain order.
        m_nSortDir = 0;
        ApplySort(m_nSortTitle, FALSE, 0);
        if (m_pSortOrder != NULL)
        {
            // The entry refused (offline or busy): the pages turn in plain order all the same.
            SetSortMark(m_nSortTitle, 0);
            delete[] m_pSortOrder;
            m_pSortOrder = NULL;
            m_nSortTitle = 0;
            CountVisibleRows();
        }
    }
    m_grid.StartRefreshTimer(m_nPageSecs);
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.SetCellImage(0, 0, IMAGE_TIMED_PAGING);
    // Set last, because ApplySort puts 0 here when it returns to plain order.
    m_nRowOrder = 2;
}

// Runs the sort again with the same title and direction. Outside the sessions it just returns and
// leaves the timer registered for the next tick.
void CQuotePane::OnResortTimer()
{
    // Rows are sorted again only while exchange 13 trades.
    if (GpExchangeManager == NULL)
        return;
    WORD s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    if (!GpExchangeManager->GetTradeTime(RESORT_EXCHANGE, &s1, &e1, &s2, &e2))
        return;
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    // Time as hour and minute digits, the form the session times are compared in: 9:30 is 930 and
    // 13:05 is 1305. Both ends of a session count as inside.
    int nNow = st.wHour * 100 + st.wMinute;
    if ((s1 <= nNow && nNow <= e1) || (s2 <= nNow && nNow <= e2))
        ApplySort(m_nSortTitle, TRUE, 0);
}

// ---- Sort commands --------------------------------------------------------------------------------

int CQuotePane::StepSortDirection(BYTE byTitleId)
{
    if (GpTitleManager != NULL && !GpTitleManager->CanSortTitle(byTitleId))
        return 0;
    // The steps run from plain to descending to ascending and back to plain. They depend on
    // m_nSortDir alone, so a click on a second title goes on from the direction of the first.
    if (m_nSortDir == 0)
    {
        m_nSortDir = 2;
        // Only the descending sort repeats by itself. The stored half-second steps are turned back
        // into seconds: 60 becomes 30.
        ApplySort(byTitleId, TRUE, m_nSortInterval * 500 / 1000);
    }
    else if (m_nSortDir == 2)
    {
        m_nSortDir = 1;
        ApplySort(byTitleId, FALSE, 0);
    }
    else
    {
        m_nSortDir = 0;
        ApplySort(byTitleId, FALSE, 0);
    }
    return 1;
}

// Sort command for a title given by its number. It needs the title to be on show and refreshes the
// quotes after a step that was taken.
int CQuotePane::SortByTitle(BYTE byTitleId)
{
    if (GetTitleColumn(byTitleId) == 0)
    {
        AfxMessageBox("当前的抬头组合中无此抬头！\n 请添加抬头后再试。", MB_OK);
        return 0;
    }
    int nResult = StepSortDirection(byTitleId);
    if (nResult)
        RefreshQuotes();
    return nResult;
}

void CQuotePane::OnGridHeaderClick(int nColumn)
{
    // Live mode only; in mode 2 OnStatHeaderClick handles the header.
    if (m_nMode != 1 || m_grid.GetFocusColumn() < 0 || m_pTitles == NULL)
        return;
    int nIndex = nColumn - GetFirstTitleColumn();
    if (nIndex < 0 || nIndex >= m_pTitles->GetSize())
        return;
    BYTE byTitleId = ((CTitleInfo*)m_pTitles->GetAt(nIndex))->m_byTitleId;
    if (byTitleId == NO_TITLE)
        return;
    StepSortDirection(byTitleId);
}

// Lists the goods as displayed. Returns FALSE and leaves the caller's array untouched when no sort
// is in force.
BOOL CQuotePane::GetSortedGoodsIds(CWordArray& arGoodsIds)
{
    if (m_pSortOrder == NULL || m_pItems == NULL || m_pItems->IsEmpty())
        return FALSE;
    arGoodsIds.SetSize(0, 100);
    // The order counts from 0 and the items from 1: an order of 1, 2, 0 reads rows 2, 3, 1.
    for (int i = 0; i < m_nRows; i++)
        arGoodsIds.Add((WORD)m_pItems->GetGoodsId((WORD)(m_pSortOrder[i] + 1)));
    return TRUE;
}
