// CGraphPane: one graph's own settings through the small dialogs: its three
// colours and two display switches, an indicator formula's parameters, line
// colours and line styles, the point-and-figure chart's settings and the
// new-price line's count.
//
// The graph's first, second and third colour are its rise, fall and equal
// colours; its two switches are the solid rise and solid fall bars, which the
// pane's own settings of the same names give every new graph.
#include "GraphPane.h"

#include "ChartIds.h"
#include "ColorDialog.h"
#include "FormulaRecord.h"
#include "Graph.h"
#include "IndicatorDlgs.h"
#include "ModelServices.h"
#include "NewPriceLine.h"
#include "OXGraph.h"
#include "SelfGraph.h"
#include "SmallChartDlgs.h"

#include <algorithm>

namespace
{
// The index of a colour in the chart colour table; 0 for a colour not in it.
int ColorIndex(COLORREF cr)
{
    for (int i = 0; i < 16; i++)
        if (g_crChartColors[i] == cr)
            return i;
    return 0;
}

CSelfGraph* FormulaTarget(CGraphPane* pPane)
{
    CGraph* pTarget = pPane->GetSettingsTarget();
    return Gf_IsFormulaChart(pTarget) ? dynamic_cast<CSelfGraph*>(pTarget) : NULL;
}

// The output lines' names of a formula chart, at most six.
int FormulaLineNames(CSelfGraph* pGraph, CStringArray& arNames)
{
    const int nLines = std::min<int>(pGraph->m_wLineCount, SELF_GRAPH_MAX_LINES);
    for (int i = 0; i < nLines; i++)
    {
        char szName[sizeof(pGraph->m_pLines[i].m_szName) + 1] = {};
        if (pGraph->m_pLines != NULL)
            memcpy(szName, pGraph->m_pLines[i].m_szName, sizeof(pGraph->m_pLines[i].m_szName));
        arNames.Add(szName);
    }
    return nLines;
}

// The selected graph when it is a point-and-figure chart; NULL otherwise.
COXGraph* SelectedPointFigure(CGraphPane* pPane)
{
    CGraph* pGraph = pPane->GetGraph(pPane->m_nActiveGraph);
    if (pGraph == NULL || pGraph->m_wGraphType != GRAPH_OX)
        return NULL;
    return dynamic_cast<COXGraph*>(pGraph);
}
} // namespace

CGraph* CGraphPane::GetSettingsTarget() const
{
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    if (pSelected == NULL)
        return NULL;
    if (pSelected->m_bSelected)
        return pSelected;
    if (m_nActiveChild >= 0 && m_nActiveChild < pSelected->GetOverlayCount())
    {
        CGraph* pChild = pSelected->GetOverlay(m_nActiveChild);
        if (pChild != NULL && pChild->m_bSelected)
            return pChild;
    }
    return NULL;
}

void CGraphPane::OnGraphColor(UINT nID)
{
    CGraph* pTarget = GetSettingsTarget();
    if (pTarget == NULL)
        return;
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    auto colourOf = [nID](CGraph* pGraph) -> COLORREF& {
        return nID == ID_GRAPH_COLOR_FIRST ? pGraph->m_crUp
                                           : (nID == ID_GRAPH_COLOR_SECOND ? pGraph->m_crDown : pGraph->m_crFlat);
    };
    // A cancelled dialog gives back the colour it started with: the target takes that.
    CColorDialog dlg(colourOf(pSelected), 0, this);
    dlg.m_cc.rgbResult = colourOf(pSelected);
    dlg.DoModal();
    colourOf(pTarget) = dlg.GetColor();
    InvalidateLogical(pTarget->m_rectGraph, FALSE);
}

void CGraphPane::OnGraphFlag(UINT nID)
{
    CGraph* pTarget = GetSettingsTarget();
    if (pTarget == NULL)
        return;
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    const BOOL bFirst = nID == ID_GRAPH_FLAG_FIRST;
    CGraphFlagDlg dlg(this);
    dlg.m_bFlag = bFirst ? pSelected->m_bSolidUp : pSelected->m_bSolidDown;
    dlg.DoModal();
    const BYTE byValue = dlg.m_bFlag ? 1 : 0;
    if (pTarget == pSelected)
    {
        // The pane's setting, and the graph that shows it.
        (bFirst ? m_bSolidRiseBars : m_bSolidFallBars) = byValue;
        (bFirst ? pTarget->m_bSolidUp : pTarget->m_bSolidDown) = byValue;
        if (::IsWindow(GetSafeHwnd()))
        {
            Invalidate(FALSE);
            UpdateWindow();
        }
        return;
    }
    (bFirst ? pTarget->m_bSolidUp : pTarget->m_bSolidDown) = byValue;
    InvalidateLogical(pTarget->m_rectGraph, FALSE);
}

void CGraphPane::OnFormulaParams()
{
    CSelfGraph* pTarget = FormulaTarget(this);
    if (pTarget == NULL)
        return;
    // 1
    CStringArray arNames;
    int nValues[6] = {};
    int nCount = 0;
    for (; nCount < 4 && pTarget->m_szParamNames[nCount][0] != '\0'; nCount++)
    {
        char szName[sizeof(pTarget->m_szParamNames[0]) + 1] = {};
        memcpy(szName, pTarget->m_szParamNames[nCount], sizeof(pTarget->m_szParamNames[0]));
        arNames.Add(szName);
        nValues[nCount] = pTarget->m_nParams[nCount];
    }
    if (nCount == 0)
        return;
    // 2: the dialog reports each typed value to this pane as it goes.
    CIndicatorParamDlg dlg(nCount, &arNames, nValues, this);
    if (dlg.DoModal() != IDOK)
        return;
    // 3: the stored formula's defaults follow when the formula is still in the store.
    CBaseIndexSet* pStored = GpFormulaStoreService != NULL
                                 ? GpFormulaStoreService->FindFormula(pTarget->m_strFormulaName, FORMULA_KIND_INDICATOR)
                                 : NULL;
    for (int i = 0; i < nCount; i++)
    {
        if (pStored != NULL)
            pStored->m_nValue[i] = (INT16)dlg.m_nValues[i];
        pTarget->m_nParams[i] = dlg.m_nValues[i];
    }
    Gf_MarkFormulaRecompute(pTarget);
    InvalidateLogical(pTarget->m_rectGraph, FALSE);
}

void CGraphPane::OnFormulaLineColors()
{
    CSelfGraph* pTarget = FormulaTarget(this);
    if (pTarget == NULL)
        return;
    // 1
    CStringArray arNames;
    const int nLines = FormulaLineNames(pTarget, arNames);
    int nIndexes[6] = {};
    for (int i = 0; i < nLines; i++)
        nIndexes[i] = ColorIndex(pTarget->m_crLine[i]);
    CLineColorDlg dlg(nLines, &arNames, nIndexes, this);
    if (dlg.DoModal() != IDOK)
        return;
    // 2: the graph's lines and the colours new indicator graphs take.
    for (int i = 0; i < nLines; i++)
    {
        const COLORREF cr = g_crChartColors[std::max(0, std::min(15, dlg.m_nValues[i]))];
        pTarget->m_crLine[i] = cr;
        m_crIndicatorLines[i] = cr;
    }
    InvalidateLogical(pTarget->m_rectGraph, FALSE);
    SaveDisplaySettings();
}

void CGraphPane::OnLineStyle()
{
    CSelfGraph* pTarget = FormulaTarget(this);
    if (pTarget == NULL)
        return;
    CStringArray arNames;
    const int nLines = FormulaLineNames(pTarget, arNames);
    int nStyles[6] = {};
    for (int i = 0; i < nLines; i++)
        nStyles[i] = pTarget->m_nLineStyle[i];
    CLinePenStyleDlg dlg(nLines, &arNames, nStyles, this);
    if (dlg.DoModal() != IDOK)
        return;
    for (int i = 0; i < nLines; i++)
        pTarget->m_nLineStyle[i] = dlg.m_nValues[i];
    InvalidateLogical(pTarget->m_rectGraph, FALSE);
}

void CGraphPane::OnPointFigureParams()
{
    COXGraph* pGraph = SelectedPointFigure(this);
    if (pGraph == NULL || !pGraph->m_bSelected)
        return;
    COXParamDlg dlg(this);
    dlg.m_nReversal = pGraph->m_nReversal;
    dlg.m_fBoxSize = pGraph->m_fBoxSize;
    if (dlg.DoModal() != IDOK)
        return;
    pGraph->m_nReversal = dlg.m_nReversal;
    pGraph->m_fBoxSize = dlg.m_fBoxSize;
    m_bRecalcValues = TRUE;
    if (::IsWindow(GetSafeHwnd()))
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CGraphPane::OnPointFigureColors()
{
    COXGraph* pGraph = SelectedPointFigure(this);
    if (pGraph == NULL)
        return;
    COXColorDlg dlg(this);
    dlg.m_crUp = pGraph->m_crUpColumn;
    dlg.m_crDown = pGraph->m_crDownColumn;
    dlg.m_byStyle = pGraph->m_bMarks;
    if (dlg.DoModal() == IDOK)
    {
        pGraph->m_crUpColumn = dlg.m_crUp;
        pGraph->m_crDownColumn = dlg.m_crDown;
        pGraph->m_bMarks = dlg.m_byStyle;
    }
    if (::IsWindow(GetSafeHwnd()))
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CGraphPane::OnNewPriceLineN()
{
    CGraph* pFirst = GetGraph(0);
    CNewPriceLine* pLine =
        pFirst != NULL && pFirst->m_wGraphType == GRAPH_NEW_PRICE_LINE ? dynamic_cast<CNewPriceLine*>(pFirst) : NULL;
    if (pLine == NULL)
        return;
    CNewPriceLineDlg dlg(this);
    dlg.m_nLineCount = pLine->m_nBreakLines;
    if (dlg.DoModal() != IDOK || dlg.m_nLineCount <= 0)
        return;
    pLine->m_nBreakLines = std::min(dlg.m_nLineCount, (int)CNewPriceLine::MAX_BREAK_LINES);
    delete[] pLine->m_pBreakList;
    pLine->m_pBreakList = NULL;
    pLine->m_nBreakListSize = 0;
    Gf_MarkFormulaRecompute(pLine);
    if (::IsWindow(GetSafeHwnd()))
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
}
