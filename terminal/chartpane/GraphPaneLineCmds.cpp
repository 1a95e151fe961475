// CGraphPane: the analysis-line tool commands: choose a tool (mode 2), the
// line-editing mode (mode 3), leave both, mouse or keyboard drawing, the
// keyboard/mouse drawing switch of the tool bar, and their state handlers.
#include "GraphPaneCharts.h"

#include "AnalysisMgr.h"
#include "ChartIds.h"
#include "CmdUI.h"
#include "Coordinator.h"
#include "ModalAnswerer.h"
#include "Wnd.h"

namespace
{
// The kind flag of a tool command (34050 .. 34056).
int KindOfTool(UINT nID)
{
    return 1 << (int)(nID - ID_GRAPH_LINE_TOOL_FIRST);
}
} // namespace

void CGraphPane::ErasePendingMousePreview()
{
    const int nNeeded = Gf_GetAnalysisPointCount(m_nLineTool);
    if (m_pLinePoints == NULL || m_ptRubberEnd == CPoint(0, 0) || m_nLinePointCount + 1 >= nNeeded)
        return;
    const CPoint segment[2] = {m_pLinePoints[0], m_ptRubberEnd};
    DrawToolLine(segment, 2, m_nLineTool);
    m_ptRubberEnd = CPoint(0, 0);
    m_nLinePointCount = 0;
}

void CGraphPane::CancelPendingLine()
{
    if (m_bKeyboardDrawing)
        SendMessage(WM_KEYDOWN, VK_ESCAPE, 0); // the key handling drops the points placed
    else
        ErasePendingMousePreview();
}

void CGraphPane::OnLineToolCommand(UINT nID)
{
    const int nKind = KindOfTool(nID);
    CGraph* pMain = GetGraph(0);
    // 1
    if (m_bKeyboardDrawing)
    {
        if (m_nKeyPointCount == 1 || m_nLineTool == nKind)
            return;
        if (pMain != NULL && m_nMouseMode == 2 && (m_nCrossBar != 0 || m_byCrossPrice != 0))
            DrawPriceCross(pMain->m_nFirstIndex + m_nCrossBar, m_byCrossPrice, TRUE);
    }
    // 2
    g_bShowChartTip = 0;
    EndLineDrawing();
    // 3
    m_nLineTool = nKind;
    m_nLineGraph = -1;
    m_nPrevMouseMode = m_nMouseMode;
    m_nMouseMode = 2;
    m_nKeyPointCount = 0;
    m_nCrossBar = 0;
    m_byCrossPrice = 0;
    // 4: the keyboard's price cross at the first visible bar's open.
    if (m_bKeyboardDrawing && pMain != NULL)
    {
        m_ptCross = DrawPriceCross(pMain->m_nFirstIndex, 0, TRUE);
        m_ptKeyPoints[0] = m_ptCross;
    }
}

void CGraphPane::OnLineEditMode()
{
    CGraph* pActive = GetGraph(m_nActiveGraph);
    if (pActive == NULL || pActive->m_dwLineKinds == 0)
        return;
    m_nLineTool = -1;
    m_nPrevMouseMode = m_nMouseMode;
    m_nMouseMode = 3;
}

void CGraphPane::OnLeaveLineModes()
{
    // 1
    if (m_nMouseMode != 3)
    {
        if (m_nLineTool <= 0 || m_nLineTool > 64)
            return;
        CancelPendingLine();
    }
    // 2
    EndLineDrawing();
    m_nLineTool = 0;
    m_nMouseMode = 0;
}

void CGraphPane::OnChooseDrawingInput()
{
    const int nAnswer =
        AfxShowMessageBox(GetSafeHwnd(), "点击“是”选择鼠标分析模式，\n点击“否”选择键盘分析模式。", "选择画线模式",
                          MB_YESNO | MB_ICONINFORMATION);
    m_bKeyboardDrawing = nAnswer == IDYES ? 0 : 1;
    m_nLineTool = 0;
    if (GpMainFrame != NULL)
        GpMainFrame->ShowAnalysisBar(TRUE);
}

void CGraphPane::OnToggleKeyLineDraw()
{
    // 1
    if (m_nLineTool >= 1 && m_nLineTool <= 64)
    {
        CancelPendingLine();
        EndLineDrawing();
        m_nLineTool = 0;
    }
    // 2
    m_bKeyboardDrawing = !m_bKeyboardDrawing;
}

void CGraphPane::OnUpdateLineToolKind(CCmdUI* pCmdUI)
{
    if (m_nActiveGraph == -1)
        m_nActiveGraph = 0;
    CGraph* pActive = GetGraph(m_nActiveGraph);
    pCmdUI->Enable(pActive != NULL && pActive->GetGraphClass() == 0);
    pCmdUI->SetCheck(m_nMouseMode == 2 && m_nLineTool == KindOfTool(pCmdUI->m_nID));
}

void CGraphPane::OnUpdateLineEditMode(CCmdUI* pCmdUI)
{
    CGraph* pGraph = GetGraph(m_nActiveGraph >= 0 ? m_nActiveGraph : 0);
    const BOOL bLines = pGraph != NULL && pGraph->m_dwLineKinds != 0;
    pCmdUI->Enable(bLines);
    pCmdUI->SetCheck(bLines && m_nMouseMode == 3);
}
