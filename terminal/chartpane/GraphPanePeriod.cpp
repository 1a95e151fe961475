// CGraphPane: the period change every command goes through (SetPeriod), the
// period commands and the refresh of the shown goods' local history.
#include "GraphPaneCharts.h"

#include "GraphData.h"
#include "GraphDataMgr.h"
#include "ModalAnswerer.h"
#include "SmallChartDlgs.h"
#include "Wnd.h"

void CGraphPane::MoveHistoryReferences(int nOldPeriod, int nNewPeriod)
{
    // Every reference is given up first, then taken in the new period: an entry
    // that only this pane held is made anew.
    if (GpGraphDataMgr != NULL)
    {
        if (m_bGoodsRegistered)
            GpGraphDataMgr->ReleaseData(m_wRegisteredGoods, m_nRegisteredPeriod);
        for (INT_PTR i = 0; i < m_arOverlayGoods.GetSize(); i++)
            GpGraphDataMgr->ReleaseData(m_arOverlayGoods[i], nOldPeriod);
    }
    m_nPeriod = nNewPeriod;
    if (m_bGoodsRegistered)
        m_nRegisteredPeriod = nNewPeriod;
    if (GpGraphDataMgr != NULL)
    {
        if (m_bGoodsRegistered)
            GpGraphDataMgr->AddData(m_wRegisteredGoods, nNewPeriod);
        for (INT_PTR i = 0; i < m_arOverlayGoods.GetSize(); i++)
            GpGraphDataMgr->AddData(m_arOverlayGoods[i], nNewPeriod);
    }
}

void CGraphPane::SetPeriod(int nPeriod, BOOL bRedraw)
{
    // 1
    if (nPeriod == m_nPeriod)
        return;
    // 2-3
    CPaneRecordsHeld held(this);
    if (nPeriod != 1)
        for (int i = 0; i < GetGraphCount(); i++)
            if (GetGraph(i)->m_wGraphType == GRAPH_TIME)
            {
                AfxShowMessageBox(GetSafeHwnd(), "时间图只能在分钟档中显示!", "错误", MB_OK);
                return;
            }
    // 4-5
    CPaneBusy busy(this);
    MoveHistoryReferences(m_nPeriod, nPeriod);
    // 6: the range is found again from the new data.
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        pGraph->m_nFirstIndex = 0;
        pGraph->m_nLastIndex = -1;
        pGraph->m_fMaxValue = 0.0f;
        pGraph->m_fMinValue = 99999.0f;
    }
    // 7
    ReloadAnalysisLines();
    // 8
    if (bRedraw)
        EndCursorAndRedraw();
}

// ---- Period commands ---------------------------------------------------------------------------------

namespace
{
struct PeriodCommand
{
    UINT nID;
    int nPeriod; // minutes; 0 asks the length in minutes, -1 in days
};
const PeriodCommand kPeriodCommands[] = {
    {10027, 1},    {10028, 5},     {10029, 10},     {10030, 15}, {10031, 30}, {10032, 60},
    {10024, 1440}, {10025, 7200}, {10026, 28800}, {10033, 0},  {10034, -1},
};
} // namespace

void CGraphPane::OnPeriodCommand(UINT nID)
{
    int nPeriod = -2;
    for (const PeriodCommand& command : kPeriodCommands)
        if (command.nID == nID)
            nPeriod = command.nPeriod;
    if (nPeriod == -2)
        return;
    if (nPeriod <= 0)
    {
        CPeriodLengthDlg dlg(this);
        dlg.m_nUnit = nPeriod == 0 ? 0 : 1;
        if (dlg.DoModal() != IDOK)
            return;
        const int nLength = dlg.m_nLength < 1 ? 1 : (dlg.m_nLength > 32766 ? 32766 : dlg.m_nLength);
        nPeriod = nPeriod == 0 ? nLength : nLength * 1440;
    }
    SetGraphType(GRAPH_KLINE);
    SetPeriod(nPeriod, TRUE);
}

// ---- History refresh ---------------------------------------------------------------------------------

CString CGraphPane::GetHistoryFilePath(WORD wGoodsId, int nPeriod) const
{
    // Named as the history cache names its files (ticks have no bar file).
    CGraphData names;
    char szCode[HIS_GOODS_CODE_SIZE];
    char szPath[HIS_FILE_PATH_SIZE];
    if (wGoodsId == 0xFFFF || !names.CodeIsExist(wGoodsId, szCode) ||
        !names.CreateFileName(szCode, nPeriod, szPath, TRUE, wGoodsId))
        return CString();
    return CString(szPath);
}

void CGraphPane::OnRefreshHistory()
{
    // 1-2: a file that cannot be deleted stays; the entries are renewed all the same.
    const CString strPath = GetHistoryFilePath(m_wGoodsId, m_nPeriod);
    if (!strPath.IsEmpty())
        ::DeleteFileA(strPath);
    // 3-4
    {
        CPaneRecordsHeld held(this);
        CPaneBusy busy(this);
        MoveHistoryReferences(m_nPeriod, m_nPeriod);
        ReloadAnalysisLines();
    }
    // 5
    EndCursorAndRedraw();
}
