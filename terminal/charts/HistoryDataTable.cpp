/*
 * Shows period records as a table, one row per bar, reading them from the cache at each draw
 * instead of keeping them. A full draw gets the page's end and row count from PreparePage, fetches
 * the records and writes each through DrawRecordRow. It leaves the page's place in m_nFirstRow and
 * m_wShownRows, as positions that count back from -1, the newest record. The two live handlers
 * rely on these to add a row for a new bar or rewrite the last row for a changed one, without a
 * full draw.
 */
#include "TimePriVolTable.h"

#include "FormatHelpers.h"
#include "GoodsPriceExItem.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "GdiObject.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CHistoryDataTable, CTimePriVolTable, 0)

namespace
{
struct HistoryColumn
{
    const char* pszCaption;
    WORD wChars;
};
// The order must match the text indices in DrawRecordRow. The settlement price stands last so that
// goods with the stock flag can drop it by using eight columns.
const HistoryColumn HISTORY_COLUMNS[] = {{"日 期", 8},   {"时 间", 9},   {"开盘价", 9}, {"最高价", 9}, {"最低价", 9},
                                         {"收盘价", 9}, {"现量", 10}, {"金 额", 10}, {"结算价", 9}};
const COLORREF HISTORY_NO_DATA_TEXT = 0x808080;
} // namespace

CHistoryDataTable::CHistoryDataTable() : CTimePriVolTable()
{
    m_strTitle = "    历史资料表";
    m_wGraphType = GRAPH_HISTORY_TABLE;
    // The layout read sets it; a table made otherwise starts grey.
    m_crText = 0xC0C0C0;
}

CHistoryDataTable::CHistoryDataTable(const CRect& rect, CGraphPane* pPane) : CTimePriVolTable(rect, pPane)
{
    m_strTitle = "    历史资料表";
    m_wGraphType = GRAPH_HISTORY_TABLE;
    m_crText = 0xC0C0C0;
}

CHistoryDataTable::~CHistoryDataTable() {}

void CHistoryDataTable::Serialize(CArchive& ar)
{
    // The stored form is CGraph's followed by four bytes of text colour; CTimePriVolTable's own
    // Serialize is not called. Both directions must keep this order.
    CGraph::Serialize(ar);
    if (ar.IsStoring())
        ar << (DWORD)m_crText;
    else
    {
        DWORD dwColour = 0;
        ar >> dwColour;
        m_crText = (COLORREF)dwColour;
    }
}

CString CHistoryDataTable::GetGraphName()
{
    return "历史资料表";
}

// The table has no tick rows: period 0, or no pane, is read as one minute.
int CHistoryDataTable::GetPeriod()
{
    const int nPeriod = m_pPane != NULL ? m_pPane->m_nPeriod : 0;
    return nPeriod == 0 ? 1 : nPeriod;
}

int CHistoryDataTable::GetPagingBound()
{
    return GetCacheRecordCount();
}

// With 300 records held, asking for 50 ends at position -300 and reaches back to -349. The records
// returned are not used here.
void CHistoryDataTable::LoadOlderDeals(int nCount)
{
    // The cache reaches back only as far as it holds: asking beyond its
    // oldest record lets it fetch more, which the next draw shows.
    int nPos = -GetPagingBound();
    WORD wCount = (WORD)nCount;
    GetPeriodData(&nPos, &wCount);
}

void CHistoryDataTable::LoadPaneSettings()
{
    CGraph::LoadPaneSettings();
    if (m_pPane != NULL && m_pPane->m_bEditingDisplaySettings)
        RunFontDialog("设置历史资料字体", &m_crText);
}

void CHistoryDataTable::SetupColumns(CDC* pDC)
{
    if (!TakeGoodsFigures())
        return;
    m_wColumnCount = m_byStockFlag != 0 ? 8 : 9;
    // Column 7 shows m_nAmount in either case; only its caption depends on the stock flag.
    for (int i = 0; i < m_wColumnCount; i++)
        SetColumn(i, i == 7 && m_byStockFlag == 0 ? "总持仓" : HISTORY_COLUMNS[i].pszCaption,
                  HISTORY_COLUMNS[i].wChars);
    MeasureColumns(pDC);
}

void CHistoryDataTable::Draw(CDC* pDC, int nFlag)
{
    // No deal store: the page's records come from the cache at every draw.
    if (!DrawTableFrame(pDC))
        return;
    if (m_pPane != NULL && m_pPane->m_wGoodsId != 0xFFFF)
        DrawPureGraph(&m_rectPlot, pDC);
}

void CHistoryDataTable::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    int nEnd = -1;
    int nCount = 0;
    if (!PreparePage(pDC, &nEnd, &nCount))
        return;
    WORD wCount = (WORD)nCount;
    const CPeriodRecord* pRecords = (const CPeriodRecord*)GetPeriodData(&nEnd, &wCount);
    if (pRecords == NULL || wCount == 0)
        return;
    m_wShownRows = wCount;
    // Uses the end and count GetPeriodData handed back, not those asked for: an end of -1 with 20
    // records gives -20.
    m_nFirstRow = nEnd - wCount + 1;
    for (int i = 0; i < (int)wCount; i++)
        DrawRecordRow(pDC, &pRecords[i], (WORD)i);
}

void CHistoryDataTable::DrawRecordRow(CDC* pDC, const CPeriodRecord* pRecord, WORD wRow)
{
    if (m_pPane == NULL)
        return;
    CString arTexts[TABLE_COLUMN_COUNT];
    const CTime time = CTime::FromTime32(pRecord->m_time);
    arTexts[0] = time.Format("%y.%m.%d");
    arTexts[1] = time.Format("%H:%M:%S");
    // The open is shown by its size alone; the other prices keep their sign.
    arTexts[2] = Gf_ScaledIntToString(abs(pRecord->m_nOpen), m_byDecimals, m_byPriceUnit, TRUE);
    arTexts[3] = Gf_ScaledIntToString(pRecord->m_nHigh, m_byDecimals, m_byPriceUnit, TRUE);
    arTexts[4] = Gf_ScaledIntToString(pRecord->m_nLow, m_byDecimals, m_byPriceUnit, TRUE);
    arTexts[5] = Gf_ScaledIntToString(pRecord->m_nClose, m_byDecimals, m_byPriceUnit, TRUE);
    char szText[32];
    snprintf(szText, sizeof(szText), "%d", pRecord->m_nVolume);
    arTexts[6] = szText;
    snprintf(szText, sizeof(szText), "%d", pRecord->m_nAmount);
    arTexts[7] = szText;
    if (m_byStockFlag == 0)
        arTexts[8] = Gf_ScaledIntToString(pRecord->m_nSettlePrice, m_byDecimals, m_byPriceUnit, TRUE);
    COLORREF crText = pRecord->m_byInvalid != 0 ? HISTORY_NO_DATA_TEXT : m_crText;
    if (pDC->IsPrinting())
        crText = 0;
    DrawRowTexts(pDC, arTexts, m_wColumnCount, crText, wRow);
}

void CHistoryDataTable::DrawNewestOnPane(const CPeriodRecord* pRecord, WORD wRow, BOOL bFill)
{
    CDC* pDC = GetPaneDC();
    if (pDC == NULL)
        return;
    m_pPane->PrepareDC(pDC);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    if (bFill)
    {
        // The band of the row, in the background colour.
        CPen pen(PS_SOLID, 1, m_crBack);
        CBrush brush(m_crBack);
        CPen* pOldPen = pDC->SelectObject(&pen);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        const int nStep = RowStep();
        // Row 0 starts one step below the top, leaving space for the captions. With a top of 400
        // and a step of 20, row 2 covers 335 down to 315.
        pDC->Rectangle(m_rectPlot.left, m_rectPlot.top - 5 - (wRow + 1) * nStep, m_rectPlot.right,
                       m_rectPlot.top - 5 - (wRow + 2) * nStep);
        pDC->SelectObject(pOldPen);
        pDC->SelectObject(pOldBrush);
    }
    DrawRecordRow(pDC, pRecord, wRow);
    pDC->SetBkMode(nOldMode);
    ReleasePaneDC(pDC);
}

int CHistoryDataTable::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    if (nRecordType == 80 || nRecordType == 81)
        return TRUE;
    if (wGoodsId != GetGoodsId() || m_wRowsPerPage == 0 || (nRecordType != 0 && nRecordType != 13))
        return FALSE;
    int bNewBar = 0;
    const CPeriodRecord* pRecord = (const CPeriodRecord*)GetLastRecord(&bNewBar);
    if (pRecord == NULL || bNewBar != 1)
        return FALSE;
    // The count is still the index of the free row, so it is raised after drawing. The new bar
    // pushes older ones one position back: five rows from -5 become six from -6, still ending at
    // -1.
    if (m_wShownRows < m_wRowsPerPage)
    {
        DrawNewestOnPane(pRecord, m_wShownRows, FALSE);
        m_wShownRows++;
        m_nFirstRow--;
    }
    else if (m_nFirstRow + m_wShownRows == 0)
    {
        // A full page at the newest: the next draw starts a page with the new bar alone.
        m_nFirstRow = -1;
        m_wShownRows = 1;
        if (m_pPane != NULL && ::IsWindow(m_pPane->GetSafeHwnd()))
            m_pPane->Invalidate(TRUE);
    }
    return TRUE;
}

int CHistoryDataTable::OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId)
{
    // Only a page that ends at the newest record shows the changed bar: 20 rows from -30 end at
    // -11, so nothing is drawn.
    if (wGoodsId != GetGoodsId() || m_wRowsPerPage == 0 || m_nFirstRow - 1 + m_wShownRows < -1 ||
        m_wShownRows == 0)
        return FALSE;
    int bNewBar = 0;
    const CPeriodRecord* pRecord = (const CPeriodRecord*)GetLastRecord(&bNewBar);
    if (pRecord == NULL || bNewBar != 0)
        return FALSE;
    // The text is drawn transparently, so the row's band is filled first or the old figures would
    // show through.
    DrawNewestOnPane(pRecord, (WORD)(m_wShownRows - 1), TRUE);
    return TRUE;
}
