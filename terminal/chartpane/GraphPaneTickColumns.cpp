// CGraphPane: the tick table's columns (the options dialog and TVP.dat), the
// large-trade table's volume threshold and the deal-volume filter of the
// active table.
#include "GraphPane.h"

#include "ChartIds.h"
#include "Graph.h"
#include "GraphOptionDlg.h"
#include "SmallChartDlgs.h"
#include "TimePriVolTable.h"

namespace
{
// A tick table (type 104) as the first graph; NULL otherwise.
CTimePriVolTable* FirstTickTable(CGraphPane* pPane)
{
    CGraph* pGraph = pPane->GetGraph(0);
    if (pGraph == NULL || pGraph->m_wGraphType != GRAPH_TIME_PRICE_VOLUME_TABLE)
        return NULL;
    return dynamic_cast<CTimePriVolTable*>(pGraph);
}

// The active graph (the first when the index is out of range) when it is a
// time price/volume table (types 104 and 140); NULL otherwise.
CTimePriVolTable* ActiveTickTable(CGraphPane* pPane)
{
    CGraph* pGraph = pPane->GetGraph(pPane->m_nActiveGraph);
    if (pGraph == NULL)
        pGraph = pPane->GetGraph(0);
    if (pGraph == NULL || lstrcmpA(pGraph->GetRuntimeClass()->m_lpszClassName, "CTimePriVolTable") != 0)
        return NULL;
    return static_cast<CTimePriVolTable*>(pGraph);
}

// Dialog box index of a table column for a futures and for a stock table (-1 none).
const int kFuturesBoxes[TABLE_COLUMN_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const int kStockBoxes[TABLE_COLUMN_COUNT] = {0, 1, 2, 3, 10, 11, 12, -1, -1, -1};
} // namespace

void CGraphPane::OnTickTableOptions()
{
    // 1
    CTimePriVolTable* pTable = FirstTickTable(this);
    if (pTable == NULL)
        return;
    // 2
    const BOOL bStock = pTable->m_byStockFlag == 1;
    const int* pBoxes = bStock ? kStockBoxes : kFuturesBoxes;
    CGraphOptionDlg dlg(this);
    dlg.m_bFutures = bStock ? 0 : 1;
    for (int i = 0; i < TABLE_COLUMN_COUNT; i++)
        if (pBoxes[i] >= 0)
            dlg.m_bChecks[pBoxes[i]] = pTable->m_aColumns[i].bVisible != 0 ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return;
    // 3: the flags back, the pane redrawn and TVP.dat written (a failed write is silent).
    BOOL bShown[TABLE_COLUMN_COUNT] = {};
    int nCount = 0;
    for (int i = 0; i < TABLE_COLUMN_COUNT && pBoxes[i] >= 0; i++, nCount++)
        bShown[i] = dlg.m_bChecks[pBoxes[i]] != 0;
    pTable->SetColumnFlags(bShown, nCount);
    if (::IsWindow(GetSafeHwnd()))
        UpdateWindow();
}

void CGraphPane::OnBigTradeVolume()
{
    // 1
    m_nActiveGraph = 0;
    CTimePriVolTable* pTable = FirstTickTable(this);
    if (pTable == NULL)
        return;
    // 2: the shown table keeps its threshold until the graphs are built again.
    CMinVolumeDlg dlg(this);
    dlg.m_dwMinVolume = (DWORD)m_nTickFilterVolume;
    if (dlg.DoModal() != IDOK)
        return;
    if (dlg.m_dwMinVolume != pTable->m_dwMinVolume)
        m_nTickFilterVolume = (int)dlg.m_dwMinVolume;
}

void CGraphPane::OnTickFilterOn()
{
    CTimePriVolTable* pTable = ActiveTickTable(this);
    if (pTable == NULL || pTable->m_dwMinVolume == (DWORD)m_nTickFilterVolume)
        return;
    pTable->m_dwMinVolume = (DWORD)m_nTickFilterVolume;
    pTable->m_bReload = 1;
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, TRUE);
        UpdateWindow();
    }
}

void CGraphPane::OnTickFilterOff()
{
    CTimePriVolTable* pTable = ActiveTickTable(this);
    if (pTable == NULL || pTable->m_dwMinVolume == 0)
        return;
    pTable->m_dwMinVolume = 0;
    pTable->m_bReload = 1;
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, TRUE);
        UpdateWindow();
    }
}
