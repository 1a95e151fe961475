// CGraphPane: the analysis-line tool commands: choose a tool (mode 2), the
// line-editing mode (mode 3), leave both, mouse or keyboard drawing, the
// keyboard/mouse drawing switch of the tool bar, and their state handlers.
#include "GraphPaneCharts.h"

#include "AnalysisMgr.h"
#include "ChartIds.h"
#include "CmdUI.h"
#include "Coordinator.h"
#include "Graph.h"
#include "GraphDataMgr.h"
#include "PeriodRecord.h"
#include "ModalAnswerer.h"
#include "Wnd.h"

#include <algorithm>

namespace
{
// The kind flag of a tool command (34050 .. 34056).
AnalysisLineKind KindOfTool(UINT nID)
{
    return AnalysisLineKind(1 << (int)(nID - ID_GRAPH_LINE_TOOL_FIRST));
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

void CGraphPane::OnSelectLineTool(UINT nID)
{
    const AnalysisLineKind nKind = KindOfTool(nID);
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

void CGraphPane::OnEraseLines()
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

void CGraphPane::OnAnalysisMode()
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

// ---- Keyboard line drawing ---------------------------------------------------------------------------------

void CGraphPane::OnKeyLineDraw(int nKey)
{
    CGraph* pMain = GetGraph(0);
    const int nPoints = Gf_GetAnalysisPointCount(m_nLineTool);
    if (pMain == NULL || nPoints == 0 || !::IsWindow(GetSafeHwnd()))
        return;
    const BOOL bCtrl = ::GetKeyState(VK_CONTROL) < 0;
    CClientDC dc(this);
    PrepareDC(&dc);
    switch (nKey)
    {
    case VK_RETURN:
        // The cross and the preview of what was placed so far come off (exclusive-or).
        DrawKeyboardCross(&dc);
        m_ptKeyPoints[m_nKeyPointCount] = m_ptCross;
        m_byKeyPointPrices[m_nKeyPointCount] = m_byCrossPrice;
        m_nKeyPointCount++;
        if (m_nKeyPointCount >= nPoints)
            FinishKeyboardLine(nPoints);
        // The cross (and a preview with the new point) go on again.
        DrawKeyboardCross(&dc);
        return;
    case VK_ESCAPE:
        if (m_nKeyPointCount > 0 && m_nKeyPointCount < nPoints)
        {
            DrawKeyboardCross(&dc); // cross and preview off
            m_nKeyPointCount = 0;
            DrawKeyboardCross(&dc); // the cross alone on
        }
        m_nKeyPointCount = 0;
        return;
    case VK_LEFT:
    case VK_RIGHT:
    {
        const int nStep = bCtrl ? std::max(1, pMain->GetVisibleBarCount() / 5) : 1;
        DrawKeyboardCross(&dc);
        m_nCrossBar += nKey == VK_LEFT ? -nStep : nStep;
        break;
    }
    case VK_UP:
        DrawKeyboardCross(&dc);
        m_byCrossPrice = (BYTE)((m_byCrossPrice + 1) & 3);
        break;
    case VK_DOWN:
        DrawKeyboardCross(&dc);
        m_byCrossPrice = (BYTE)((m_byCrossPrice + 3) & 3);
        break;
    default:
        return;
    }
    // Past either end of the visible bars the cursor comes in at the other end.
    const int nLastOffset = pMain->m_nLastIndex - pMain->m_nFirstIndex;
    if (m_nCrossBar < 0)
        m_nCrossBar = nLastOffset;
    else if (m_nCrossBar > nLastOffset)
        m_nCrossBar = 0;
    // The new current point: the price of the bar (its cross lines drawn); a bar the
    // cache cannot give keeps the point where it was.
    const CPoint ptNew = DrawPriceCross(pMain->m_nFirstIndex + m_nCrossBar, m_byCrossPrice, TRUE);
    if (ptNew == CPoint(-1, -1))
        DrawPriceLines(&dc, m_ptCross);
    else
        m_ptCross = ptNew;
    // The preview through the points and the current point.
    if (m_nKeyPointCount >= 1)
    {
        CPoint pts[2] = {m_ptKeyPoints[0], m_nKeyPointCount == 1 ? m_ptCross : m_ptKeyPoints[1]};
        DrawToolLine(pts, 2, m_nLineTool);
    }
}

void CGraphPane::FinishKeyboardLine(int nPoints)
{
    CGraph* pMain = GetGraph(0);
    const int nKind = m_nLineTool;
    AnalysisPoint* pValues = NULL;
    AnalysisLineRecord* pRecord = NULL;
    if (!Gf_AllocLineBlocks(nPoints, &pValues, &pRecord))
    {
        m_nKeyPointCount = 0;
        return;
    }
    // 1-2
    pMain->m_dwLineKinds |= (DWORD)nKind;
    FillLineRecord(pMain, m_ptKeyPoints, nPoints, pRecord, pValues);
    // 3: each point takes the price of its bar; a bar the cache cannot give keeps the value of the point.
    const float fPower = (float)Gf_PowerOfTen(pMain->GetDecimals());
    for (int i = 0; i < nPoints; i++)
    {
        int nPos = pValues[i].m_nPosition, nCount = 1;
        const CPeriodRecord* pBar =
            GpGraphDataMgr != NULL
                ? (const CPeriodRecord*)GpGraphDataMgr->GetData(&nPos, &nCount, pMain->GetGoodsId(), pMain->GetPeriod(),
                                                                this)
                : NULL;
        const BYTE byPrice = (BYTE)(m_byKeyPointPrices[i] & 3);
        if (pBar != NULL && nCount >= 1)
        {
            const INT32 nPrices[4] = {pBar[nCount - 1].m_nOpen, pBar[nCount - 1].m_nHigh, pBar[nCount - 1].m_nLow,
                                      pBar[nCount - 1].m_nClose};
            pValues[i].m_fValue = (float)nPrices[byPrice] / fPower;
        }
        pValues[i].m_nReserved = byPrice;
        pRecord->m_points[i] = pValues[i];
    }
    // 4
    pMain->AddAnalysisRecord(pRecord, nKind);
    pMain->AddAnalysisLine(pValues, nKind);
    Gf_GiveLineToStore(m_wGoodsId, m_nPeriod, pRecord, pValues, nPoints, nKind, -1);
    // 5
    m_nKeyPointCount = 0;
}
