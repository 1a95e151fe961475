/*
 * Keeps a snapshot of the selling and buying queues for every tick of the day and shows one of
 * them in a child grid. Each snapshot is built from the one before it, so ticks have to be
 * appended oldest first. Draw creates the grid when there is none, which also loads the queue,
 * then lays it out again if the plot rectangle changed and fills it from the entry at m_nCurrent.
 * Keys, scroll commands and pushed records change the chosen entry, the scroll offset or the
 * newest entry, and then repaint the pane so that Draw shows the result.
 */
#include "MulAskBidPriVolTable.h"

#include "FormatHelpers.h"
#include "GoodsMainInfo.h"
#include "GoodsPriceExItem.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "QuoteGridCtrl.h"
#include "TimeHelpers.h"

#include <stdlib.h>

IMPLEMENT_SERIAL(CMulAskBidPriVolTable, CGraph, 0)

namespace
{
const COLORREF HEADER_GREEN = 0x00FF00;
const COLORREF ROW_NUMBER_COLOUR = 0xFFFF00;
const UINT CENTRED = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
const UINT RIGHT_ALIGNED = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
// The index is the grid column: FillGrid writes the asks to columns 1 and 2 and the bids to 3 and
// 4.
const char* const HEADERS[5] = {"", "委卖价", "委卖量", "委买价", "委买量"};

// The caller owns the level. It is freed by FreeLevels or, when its volume is used up, by
// CancelCrossing.
QueueLevel* NewLevel(INT32 nPrice, INT32 nVolume)
{
    QueueLevel* p = new QueueLevel;
    p->nPrice = nPrice;
    p->nVolume = nVolume;
    return p;
}

// The array holds untyped pointers and RemoveAll frees just the array, so the levels are cast and
// deleted first.
void FreeLevels(CPtrArray& levels)
{
    for (INT_PTR i = 0; i < levels.GetSize(); i++)
        delete (QueueLevel*)levels[i];
    levels.RemoveAll();
}
} // namespace

// ---- Queue entries --------------------------------------------------------------------------------

CQueueEntry::CQueueEntry(const CQueueEntry* pPrev, const CTickRecord& tick) : m_time(tick.GetTime())
{
    // A level without volume or with a price of 0 or less takes no place, so the level after it
    // moves up.
    for (int i = 0; i < 3; i++)
        if (tick.m_nAskVolume[i] != 0 && tick.m_nAskPrice[i] > 0)
            m_arAsks.Add(NewLevel(tick.m_nAskPrice[i], tick.m_nAskVolume[i]));
    if (pPrev != NULL)
        for (int i = 0; i < pPrev->GetAskCount(); i++)
            if (pPrev->GetAsk(i)->nPrice < tick.m_nPrice)
                m_arAsks.Add(NewLevel(pPrev->GetAsk(i)->nPrice, pPrev->GetAsk(i)->nVolume));
    for (int i = 0; i < 3; i++)
        if (tick.m_nBidVolume[i] != 0 && tick.m_nBidPrice[i] > 0)
            m_arBids.Add(NewLevel(tick.m_nBidPrice[i], tick.m_nBidVolume[i]));
    if (pPrev != NULL)
        for (int i = 0; i < pPrev->GetBidCount(); i++)
            if (pPrev->GetBid(i)->nPrice > tick.m_nPrice)
                m_arBids.Add(NewLevel(pPrev->GetBid(i)->nPrice, pPrev->GetBid(i)->nVolume));
    CancelCrossing();
}

CQueueEntry::~CQueueEntry()
{
    FreeLevels(m_arAsks);
    FreeLevels(m_arBids);
}

// An ask crosses a bid when its price is not above the bid's, and the smaller volume is taken off
// both. Take an ask of 5 at 100 against bids of 3 at 101 and 4 at 100: the first bid goes and
// leaves the ask 2, then the second bid drops to 2 and the ask goes. Every pass moves an index on
// or removes a level, so the loops end.
void CQueueEntry::CancelCrossing()
{
    int i = 0;
    while (i < GetAskCount())
    {
        BOOL bAskRemoved = FALSE;
        int j = 0;
        while (j < GetBidCount())
        {
            QueueLevel* a = GetAsk(i);
            QueueLevel* b = GetBid(j);
            // Levels with volume 0 are passed over and stay in the queue. They can arrive with the
            // carried levels, since a pushed update may set a volume to 0.
            if (a->nPrice > b->nPrice || a->nVolume == 0 || b->nVolume == 0)
            {
                j++;
                continue;
            }
            if (b->nVolume < a->nVolume)
            {
                a->nVolume -= b->nVolume;
                delete b;
                m_arBids.RemoveAt(j);
                continue; // the next bid, now at j
            }
            // Equal volumes use up both sides: the bid is deleted here and the ask below.
            if (b->nVolume == a->nVolume)
            {
                delete b;
                m_arBids.RemoveAt(j);
            }
            else
            {
                b->nVolume -= a->nVolume;
            }
            delete a;
            m_arAsks.RemoveAt(i);
            bAskRemoved = TRUE; // the next ask, now at i
            break;
        }
        // After a removal the next ask already stands at i, so stepping on would skip it.
        if (!bAskRemoved)
            i++;
    }
}

// ---- The table -----------------------------------------------------------------------------------

CMulAskBidPriVolTable::CMulAskBidPriVolTable() : CGraph()
{
    Construct();
}

CMulAskBidPriVolTable::CMulAskBidPriVolTable(const CRect& rect, CGraphPane* pPane) : CGraph(rect, pPane)
{
    Construct();
}

// Shared by both constructors. The grid is not created here, as it needs the pane's window; Draw
// does that.
void CMulAskBidPriVolTable::Construct()
{
    m_wGraphType = GRAPH_ASK_BID_QUEUE;
    m_pGrid = NULL;
    m_byPriceUnit = 0;
    m_pPriceItem = NULL;
    m_wSessionStart = 0;
    m_wSessionEnd = 0;
    m_nScroll = 0;
    m_nCurrent = 0;
    m_nCount = 0;
    // Forces a layout on the first Draw that has a grid, whatever m_rcLayout holds.
    m_bLayoutDirty = 1;
    m_nRowCount = 1;
    m_nLevelCount = 0;
    m_rcLayout.SetRectEmpty();
}

CMulAskBidPriVolTable::~CMulAskBidPriVolTable()
{
    if (m_pGrid != NULL)
    {
        // The window may already be gone, since a parent window destroys its children along with
        // itself; the C++ object still has to be deleted.
        if (::IsWindow(m_pGrid->GetSafeHwnd()))
            m_pGrid->DestroyWindow();
        delete m_pGrid;
        m_pGrid = NULL;
    }
    DeleteEntries();
}

// Leaves m_nCurrent and m_nScroll alone, so the caller has to set them again, as LoadQueue does.
void CMulAskBidPriVolTable::DeleteEntries()
{
    for (INT_PTR i = 0; i < m_arEntries.GetSize(); i++)
        delete (CQueueEntry*)m_arEntries[i];
    m_arEntries.RemoveAll();
    m_nCount = 0;
}

// Without a price item the decimals and the price unit keep their earlier values, and callers have
// to test m_pPriceItem.
void CMulAskBidPriVolTable::RefreshItem()
{
    m_pPriceItem = m_pPane != NULL ? m_pPane->GetPriceItem() : NULL;
    if (m_pPriceItem == NULL)
        return;
    m_wDecimals = m_pPriceItem->m_PriceItem.m_byDecimals;
    m_byPriceUnit = m_pPriceItem->m_PriceItem.m_byPriceUnit;
}

// UpdateWindow paints before it returns, so the callers finish their changes to the entries,
// m_nCurrent and m_nScroll first.
void CMulAskBidPriVolTable::RepaintPane()
{
    if (m_pPane != NULL && ::IsWindow(m_pPane->GetSafeHwnd()))
    {
        m_pPane->Invalidate(TRUE);
        m_pPane->UpdateWindow();
    }
}

void CMulAskBidPriVolTable::LoadPaneSettings()
{
    if (m_pPane != NULL && m_pPane->m_wGoodsId != 0xFFFF)
        RefreshItem();
}

// Relies on the ticks being oldest first and on the session times being set. It walks back from
// the newest tick to the first one of another day and returns the index after it: with five ticks
// and the break at index 2 the result is 3, and ticks 3 and 4 are kept.
int CMulAskBidPriVolTable::FindDayStart(const CTickRecord* pTicks, int nCount, const CTickRecord& newest) const
{
    if (pTicks == NULL || nCount <= 0 || pTicks[0].m_time <= 0 || newest.m_time <= 0)
        return 0;
    BEIJING_TIME_FIELDS n, t;
    Gf_SplitBeijingTime(newest.m_time, n);
    Gf_SplitBeijingTime(pTicks[0].m_time, t);
    // When the oldest tick has the newest one's date, the whole block is one day and the walk is
    // not needed.
    if (t.nYear == n.nYear && t.nMonth == n.nMonth && t.nDay == n.nDay)
        return 0;
    const BOOL bOvernight = m_wSessionStart >= m_wSessionEnd;
    for (int i = nCount - 1; i >= 0; i--)
    {
        Gf_SplitBeijingTime(pTicks[i].m_time, t);
        if (t.nDay != n.nDay)
        {
            // A night session's ticks after midnight belong to the same trading day.
            if (bOvernight && abs(t.nDay - n.nDay) == 1 && i != nCount - 1 && t.nHour <= m_wSessionEnd / 100)
                continue;
            return i + 1;
        }
        // Catches the same day number in another month or year, such as 5 May against 5 June,
        // which the day test above lets through.
        if (t.nMonth != n.nMonth || t.nYear != n.nYear)
            return i + 1;
    }
    return 0;
}

// On an empty table the index is -1, GetEntry gives NULL and the entry starts from the tick alone.
// m_nCount is not raised here; the callers do that.
void CMulAskBidPriVolTable::AppendTick(const CTickRecord& tick)
{
    const CQueueEntry* pPrev = GetEntry((int)m_arEntries.GetSize() - 1);
    m_arEntries.Add(new CQueueEntry(pPrev, tick));
}

void CMulAskBidPriVolTable::LoadQueue()
{
    WORD wOpen1 = 0, wClose1 = 0, wOpen2 = 0, wClose2 = 0;
    Gf_GetGoodsTradeTime(GetGoodsId(), &wOpen1, &wClose1, &wOpen2, &wClose2);
    // Has to be set before FindDayStart runs, which reads both session times.
    m_wSessionStart = wOpen1;
    m_wSessionEnd = wClose2;
    DeleteEntries();
    int nPos = -1;
    // Goes in as the limit on the number of ticks and is read afterwards as the number available.
    WORD wCount = QUEUE_MAX_TICKS;
    const CTickRecord* pTicks = (const CTickRecord*)GetPeriodData(&nPos, &wCount);
    if (pTicks != NULL && wCount > 0)
    {
        const int nCut = FindDayStart(pTicks, wCount, pTicks[wCount - 1]);
        for (int i = nCut; i < (int)wCount; i++)
            AppendTick(pTicks[i]);
    }
    m_nCount = (int)m_arEntries.GetSize();
    // Selects the newest trade. For an empty table this is -1, for which GetEntry returns NULL.
    m_nCurrent = m_nCount - 1;
    m_nScroll = 0;
}

// Replaces a grid that already exists, and ends by loading the queue, so a new grid starts with
// the newest trade selected.
void CMulAskBidPriVolTable::CreateGrid()
{
    m_rectPlot = CRect(m_rectGraph.left + 2, m_rectGraph.top - 3, m_rectGraph.right - 2, m_rectGraph.bottom + 3);
    if (m_pPane == NULL || !::IsWindow(m_pPane->GetSafeHwnd()))
        return;
    if (m_pGrid != NULL)
    {
        if (::IsWindow(m_pGrid->GetSafeHwnd()))
            m_pGrid->DestroyWindow();
        delete m_pGrid;
    }
    m_pGrid = new CQuoteGridCtrl; // no owner: the grid makes no owner calls
    CRect rcDevice(m_rectPlot.left + 1, m_rectPlot.top - 1, m_rectPlot.right - 1, m_rectPlot.bottom + 1);
    {
        // A child window is placed in device pixels while the plot rectangle is in logical units,
        // so the pane's mapping is applied first. The conversion can swap top and bottom, which
        // NormalizeRect puts right.
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        dc.LPtoDP(&rcDevice);
    }
    rcDevice.NormalizeRect();
    // WS_DISABLED keeps mouse and keyboard input away from the grid; scrolling goes through
    // OnKeyDown and ScrollBars. If the creation fails, m_pGrid is NULL again and the next Draw
    // makes another attempt.
    if (!m_pGrid->Create(rcDevice, m_pPane, QUEUE_GRID_ID, WS_CHILD | WS_VISIBLE | WS_DISABLED))
    {
        delete m_pGrid;
        m_pGrid = NULL;
        return;
    }
    m_pGrid->SetRedraw(FALSE);
    m_pGrid->SetColumnCount(5);
    m_pGrid->SetRowCount(5);
    m_pGrid->EnableScrollBars(0, FALSE);
    m_pGrid->EnableScrollBars(1, FALSE);
    LayoutGrid();
    LoadQueue();
    m_pGrid->SetRedraw(TRUE);
}

// Sizes follow one wide character in the quote font. If it measures 16 by 16, columns are 4 x 16 +
// 2 = 66 wide and rows 18 high, and a plot height of 200 gives 11 rows.
void CMulAskBidPriVolTable::LayoutGrid()
{
    if (m_pGrid == NULL || m_pPane == NULL)
        return;
    m_pGrid->SetFont(&m_pPane->m_lfQuote, FALSE);
    m_pGrid->SetGridBkColor(m_pPane->m_crBackground);
    m_pGrid->SetTextBkColor(m_pPane->m_crBackground);
    m_pGrid->SetGridLineColor(m_pPane->m_crGrid);
    CSize size(0, 0);
    {
        CClientDC dc(m_pPane);
        CFont font;
        font.CreateFontIndirect(&m_pPane->m_lfQuote);
        CFont* pOld = dc.SelectObject(&font);
        size = dc.GetTextExtent("换");
        // The font is destroyed before the device context at the end of this block, so it must no
        // longer be selected by then.
        dc.SelectObject(pOld);
    }
    for (int c = 0; c < 5; c++)
        m_pGrid->SetColWidth(c, 4 * size.cx + 2);
    const int nRowHeight = size.cy + 2;
    // The height is negative when the top lies above the bottom in logical units, hence abs.
    m_nRowCount = nRowHeight > 0 ? abs(m_rectPlot.Height()) / nRowHeight : 0;
    if (m_nRowCount < 1)
        m_nRowCount = 1;
    m_pGrid->SetRowCount(m_nRowCount > 5 ? m_nRowCount : 5);
    for (int r = 0; r < m_pGrid->GetRowCount(); r++)
        m_pGrid->SetRowHeight(r, nRowHeight);
    for (int c = 0; c < 5; c++)
    {
        m_pGrid->SetItemText(0, c, HEADERS[c]);
        m_pGrid->SetItemFgColour(0, c, HEADER_GREEN);
        m_pGrid->SetItemFormat(0, c, CENTRED);
    }
}

void CMulAskBidPriVolTable::Draw(CDC* pDC, int nFlag)
{
    m_rectPlot = CRect(m_rectGraph.left + 2, m_rectGraph.top, m_rectGraph.right - 2, m_rectGraph.bottom + 3);
    if (abs(m_rectGraph.Height()) < 15)
        return;
    if (m_pGrid == NULL || !::IsWindow(m_pGrid->GetSafeHwnd()))
    {
        CreateGrid();
        // CreateGrid sets a plot rectangle with another top, so Draw's own is restored before it
        // is compared with the last layout.
        m_rectPlot = CRect(m_rectGraph.left + 2, m_rectGraph.top, m_rectGraph.right - 2, m_rectGraph.bottom + 3);
    }
    if (IsShowFrame())
        DrawFrame(&m_rectGraph, pDC, 0);
    if (IsShowPeriodTitle())
        m_rectPlot.top -= DrawPeriodTitle(pDC, TRUE, 0);
    if (m_pGrid == NULL)
        return;
    // Compared after the title has changed the top, so showing or hiding the title also moves the
    // grid. Without a change the costly layout and move are skipped.
    if (m_bLayoutDirty || m_rectPlot != m_rcLayout)
    {
        m_bLayoutDirty = 0;
        m_rcLayout = m_rectPlot;
        LayoutGrid();
        CRect rcDevice = m_rectPlot;
        pDC->LPtoDP(&rcDevice);
        rcDevice.NormalizeRect();
        m_pGrid->MoveWindow(&rcDevice, TRUE);
    }
    if (m_pPane == NULL || m_pPane->m_wGoodsId == 0xFFFF)
        return;
    // Fetched on every Draw, because the pane's price item, its decimals and its price unit may
    // have changed since.
    RefreshItem();
    if (m_pPriceItem == NULL)
        return;
    m_pGrid->SetRedraw(FALSE);
    if (m_nCount > 0)
        FillGrid(GetEntry(m_nCurrent));
    m_pGrid->SetRedraw(TRUE);
}

// Reads m_pPane without a test; Draw, which calls it, has checked the pane by then. Prices use the
// decimals and unit that RefreshItem stored.
void CMulAskBidPriVolTable::FillGrid(const CQueueEntry* pEntry)
{
    if (m_pGrid == NULL || pEntry == NULL)
        return;
    m_pGrid->SetGridBkColor(m_pPane->m_crBackground);
    m_pGrid->SetTextBkColor(m_pPane->m_crBackground);
    m_pGrid->SetGridLineColor(m_pPane->m_crGrid);
    // The longer side decides how far the table can scroll. OnKeyDown relies on this value from
    // the last fill.
    m_nLevelCount = pEntry->GetAskCount() > pEntry->GetBidCount() ? pEntry->GetAskCount() : pEntry->GetBidCount();
    m_pGrid->SetRowCount(m_nRowCount);
    const int nDecimals = m_wDecimals;
    // Row 0 holds the headings, and the last row is left out because the time is placed there when
    // the levels do not fit.
    for (int i = 1; i <= m_nRowCount - 2; i++)
    {
        CString strRow;
        strRow.Format("%d", i);
        m_pGrid->SetItemText(i, 0, strRow);
        m_pGrid->SetItemFgColour(i, 0, ROW_NUMBER_COLOUR);
        m_pGrid->SetItemFormat(i, 0, CENTRED);
        // With m_nScroll at 4, row 1 has k = 5 and shows the level at index 4.
        const int k = i + m_nScroll;
        for (int nSide = 0; nSide < 2; nSide++)
        {
            const int nColumn = 1 + 2 * nSide;
            const int nLevels = nSide == 0 ? pEntry->GetAskCount() : pEntry->GetBidCount();
            if (k > 0 && k < nLevels)
            {
                const QueueLevel* p = nSide == 0 ? pEntry->GetAsk(k - 1) : pEntry->GetBid(k - 1);
                CString strVolume;
                strVolume.Format("%d", p->nVolume);
                m_pGrid->SetItemText(i, nColumn, Gf_ScaledIntToString(p->nPrice, nDecimals, (BYTE)m_byPriceUnit));
                m_pGrid->SetItemText(i, nColumn + 1, strVolume);
            }
            else
            {
                m_pGrid->SetItemText(i, nColumn, "");
                m_pGrid->SetItemText(i, nColumn + 1, "");
            }
            for (int c = nColumn; c <= nColumn + 1; c++)
            {
                m_pGrid->SetItemFgColour(i, c, m_pPane->m_crFall);
                m_pGrid->SetItemBkColour(i, c, m_pPane->m_crBackground);
                m_pGrid->SetItemFormat(i, c, RIGHT_ALIGNED);
            }
        }
    }
    m_pGrid->SetItemText(0, 0, "");
    m_pGrid->SetItemFgColour(0, 0, HEADER_GREEN);
    m_pGrid->SetItemFormat(0, 0, RIGHT_ALIGNED);
    // The trade's time in the row after the shown levels.
    BEIJING_TIME_FIELDS t;
    Gf_SplitBeijingTime(pEntry->m_time.GetTime(), t);
    CString strTime;
    strTime.Format("%02d:%02d:%02d", t.nHour, t.nMinute, t.nSecond);
    // With 11 rows and no scrolling, 6 levels put the time in row 6, and 20 levels put it in row
    // 10, the last one. If the offset reaches the level count, it goes centred into row 1.
    const int D = m_nLevelCount - m_nScroll;
    int nRow = D;
    UINT nFormat = RIGHT_ALIGNED;
    if (D > m_nRowCount - 1)
        nRow = m_nRowCount - 1;
    else if (D <= 0)
    {
        nRow = 1;
        nFormat = CENTRED;
    }
    // A table of a single row has no room below the headings, so the time is left out.
    if (nRow < 1 || nRow >= m_nRowCount)
        return;
    m_pGrid->SetItemText(nRow, 1, strTime);
    m_pGrid->SetItemFgColour(nRow, 1, HEADER_GREEN);
    m_pGrid->SetItemFormat(nRow, 1, nFormat);
    m_pGrid->SetItemText(nRow, 2, "");
    m_pGrid->SetItemText(nRow, 3, "");
}

// Up, Down and the page keys scroll within the chosen trade, while Home and End change the trade.
// Other keys return FALSE without a repaint.
BOOL CMulAskBidPriVolTable::OnKeyDown(UINT nChar, UINT, UINT)
{
    const BOOL bMoreBelow = m_nRowCount - 1 < m_nLevelCount - m_nScroll;
    switch (nChar)
    {
    case VK_PRIOR:
        if (m_nScroll > 0)
            m_nScroll = m_nScroll - m_nRowCount > 0 ? m_nScroll - m_nRowCount : 0;
        break;
    case VK_NEXT:
        if (bMoreBelow)
        {
            m_nScroll += m_nRowCount;
            // Keeps the last page full: with 11 rows and 20 levels, the first page down gives 11,
            // which leaves just 9 levels, so the offset is set back to 9.
            if (m_nLevelCount - m_nScroll < m_nRowCount)
                m_nScroll = m_nLevelCount - m_nRowCount > 0 ? m_nLevelCount - m_nRowCount : 0;
        }
        break;
    // The entries run oldest first, so End selects the oldest trade and Home the newest.
    case VK_END:
        m_nCurrent = 0;
        m_nScroll = 0;
        break;
    case VK_HOME:
        m_nCurrent = m_nCount - 1;
        m_nScroll = 0;
        break;
    case VK_UP:
        if (m_nScroll > 0)
            m_nScroll--;
        break;
    case VK_DOWN:
        if (bMoreBelow)
            m_nScroll++;
        break;
    default:
        return FALSE;
    }
    RepaintPane();
    return TRUE;
}

BOOL CMulAskBidPriVolTable::ScrollBars(int nCommand)
{
    BOOL bMoved = FALSE;
    if (nCommand != 0 && m_nCurrent < m_nCount - 1)
    {
        m_nCurrent++;
        bMoved = TRUE;
    }
    else if (nCommand == 0 && m_nCurrent > 0)
    {
        m_nCurrent--;
        bMoved = TRUE;
    }
    // The offset belongs to the trade shown before. It is reset and the pane repainted even when
    // there is no further trade to move to.
    m_nScroll = 0;
    RepaintPane();
    return bMoved;
}

void CMulAskBidPriVolTable::ResetForGoods()
{
    LoadQueue();
    RepaintPane();
}

int CMulAskBidPriVolTable::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    CGoodsPriceExItem* pItem = m_pPane != NULL ? m_pPane->GetPriceItem() : NULL;
    // Types 80 and 81 are handled ahead of the goods test, so they are answered whatever wGoodsId
    // is.
    if (nRecordType == 80)
    {
        if (pItem == NULL)
            return FALSE;
        // Only a clear of the goods' own exchange rebuilds the queue.
        if (pItem->m_pGoods != NULL && pData != NULL && Gf_IsExchangeInClearMask(pData, pItem->m_pGoods->m_byExchange))
        {
            LoadQueue();
            RepaintPane();
        }
        return TRUE;
    }
    if (nRecordType == 81)
        return TRUE;
    if (wGoodsId != GetGoodsId())
        return FALSE;
    if (nRecordType >= 8 && nRecordType <= 11)
    {
        if (m_pGrid == NULL || pItem == NULL)
            return FALSE;
        const int L = pItem->m_byLevel;
        // The newest entry is changed even while an older trade is on display. Crossing volume is
        // not cancelled again here; the changed levels take part when the next tick builds its
        // entry from this one.
        CQueueEntry* pNewest = GetEntry(m_nCount - 1);
        if (L >= 0 && L <= 2 && pNewest != NULL)
        {
            // A level the newest entry does not hold is left alone.
            const CGoodsPriceItem& price = pItem->m_PriceItem;
            const BOOL bAsk = nRecordType == 8 || nRecordType == 9;
            if (L < (bAsk ? pNewest->GetAskCount() : pNewest->GetBidCount()))
            {
                QueueLevel* p = bAsk ? pNewest->GetAsk(L) : pNewest->GetBid(L);
                switch (nRecordType)
                {
                case 8: p->nPrice = price.m_nAskPrice[L]; break;
                case 9: p->nVolume = price.m_nAskVolume[L]; break;
                case 10: p->nPrice = price.m_nBidPrice[L]; break;
                default: p->nVolume = price.m_nBidVolume[L]; break;
                }
            }
        }
        RepaintPane();
        return TRUE;
    }
    if (nRecordType == 13)
    {
        if (pItem == NULL)
            return FALSE;
        // Built from the newest entry, or from none when the table holds none.
        AppendTick(pItem->m_PriceItem.m_Tick);
        // Tested before m_nCount grows: the view follows the new trade if it stood on the newest
        // one and otherwise stays where it is. On an empty table -1 equals 0 - 1, so the first
        // trade gets selected.
        if (m_nCurrent == m_nCount - 1)
        {
            m_nCurrent++;
            m_nScroll = 0;
        }
        m_nCount++;
        RepaintPane();
        return TRUE;
    }
    return FALSE;
}
