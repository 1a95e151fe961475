// CGraphPane: the cursor, value-scale, drag-view, cost-distribution and bar
// count commands and their state handlers.
#include "GraphPaneCharts.h"

#include "ChartIds.h"
#include "ChartTip.h"
#include "CmdUI.h"
#include "Coordinator.h"
#include "Menu.h"
#include "SmallChartDlgs.h"
#include "WinThread.h"
#include "Wnd.h"

namespace
{
// The item of a command in the main window's menu bar (the pane's menu among
// its popups), checked or not.
void CheckMainMenuItem(UINT nID, BOOL bChecked)
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain == NULL || !::IsWindow(pMain->GetSafeHwnd()))
        return;
    HMENU hMenu = ::GetMenu(pMain->GetSafeHwnd());
    if (hMenu != NULL)
        ::CheckMenuItem(hMenu, nID, MF_BYCOMMAND | (bChecked ? MF_CHECKED : MF_UNCHECKED));
}

} // namespace

void CGraphPane::OnCursorCommand()
{
    ToggleCursor();
}

void CGraphPane::OnUpdateCursorCommand(CCmdUI* pCmdUI)
{
    CGraph* pMain = GetGraph(0);
    pCmdUI->Enable(pMain != NULL && pMain->m_wGraphType > GRAPH_TIME_PRICE_VOLUME_TABLE);
    pCmdUI->SetCheck(m_nMouseMode == 1);
}

void CGraphPane::OnActiveScaleMode(UINT nID)
{
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    if (pSelected == NULL)
        return;
    pSelected->m_byScaleMode = (BYTE)(nID - ID_GRAPH_SCALE_LINEAR + 1);
    InvalidateLogical(pSelected->m_rectGraph, FALSE);
}

void CGraphPane::OnAllScaleMode(UINT nID)
{
    SetScaleModeEverywhere((BYTE)(nID - ID_GRAPH_SCALE_ALL_LINEAR + 1));
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
}

void CGraphPane::OnUpdateAllScaleMode(CCmdUI* pCmdUI)
{
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    if (pSelected == NULL)
        pSelected = GetGraph(0);
    const BOOL bChecked = pSelected != NULL && pSelected->m_byScaleMode == pCmdUI->m_nID - ID_GRAPH_SCALE_ALL_LINEAR + 1;
    pCmdUI->SetCheck(bChecked);
    CheckMainMenuItem(pCmdUI->m_nID, bChecked);
}

void CGraphPane::OnDragViewCommand()
{
    const BOOL bWasOn = m_bDragView;
    m_bDragView = !m_bDragView;
    if (!bWasOn)
        return;
    // The drag ends and every graph goes back to its unshifted place.
    if (m_nMouseMode == 4)
        m_nMouseMode = m_nPrevMouseMode;
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        pGraph->m_sizeGraphOffset = CSize(0, 0);
        for (int k = 0; k < pGraph->GetOverlayCount(); k++)
            if (CGraph* pChild = pGraph->GetOverlay(k))
                pChild->m_sizeGraphOffset = CSize(0, 0);
    }
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
}

void CGraphPane::OnToggleDragView()
{
    OnDragViewCommand();
}

void CGraphPane::CreateCostTips()
{
    for (int i = 0; i < 2; i++)
        if (m_pCostTip[i] == NULL)
        {
            m_pCostTip[i] = new CChartTip(GetGraphCount());
            if (!m_pCostTip[i]->Create(this))
            {
                delete m_pCostTip[i];
                m_pCostTip[i] = NULL;
            }
        }
}

void CGraphPane::OnCostDistribution()
{
    CreateCostTips();
    m_bShowCostDistribution = !m_bShowCostDistribution;
    if (m_bShowCostDistribution)
        return;
    // The price information goes from the K-lines and time charts.
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        if (pGraph->m_wGraphType == GRAPH_KLINE || pGraph->m_wGraphType == GRAPH_TIME)
            InvalidateLogical(pGraph->m_rectPlot, FALSE);
    }
}

void CGraphPane::OnUpdateChartOption(CCmdUI* pCmdUI)
{
    const BOOL bEnabled = ShowsTimeChart() && GpMainFrame != NULL && GpMainFrame->GetActivePaneArea() != 0;
    pCmdUI->Enable(bEnabled);
    if (!bEnabled || pCmdUI->m_nID == ID_GRAPH_UNCHECKED)
        return;
    const BOOL bChecked = pCmdUI->m_nID == ID_GRAPH_COST_DISTRIBUTION ? m_bShowCostDistribution != 0 : m_bDragView != 0;
    pCmdUI->SetCheck(bChecked);
    CheckMainMenuItem(pCmdUI->m_nID, bChecked);
}

void CGraphPane::OnBarCountCommand()
{
    CBarCountDlg dlg(this);
    dlg.m_nBarCount = m_nBarCount;
    if (dlg.DoModal() != IDOK)
        return;
    const int nOld = m_nBarCount;
    m_nBarCount = dlg.m_nBarCount;
    ApplyBarCount(nOld);
}

void CGraphPane::OnIgnoredCommand()
{
}
