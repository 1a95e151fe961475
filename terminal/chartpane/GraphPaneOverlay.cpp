// CGraphPane: goods overlays and price arithmetic through the overlay-goods
// dialog, the removal of an overlaid chart, the goods choice and the ex-rights
// adjustment modes.
#include "GraphPaneCharts.h"

#include "ChartIds.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "ModalAnswerer.h"
#include "OverlayGoodsDlg.h"
#include "PaneFactory.h"
#include "SelfGraph.h"
#include "Wnd.h"

namespace
{
// The price-arithmetic chart of each overlay mode 1..4.
const WORD kArithmeticTypes[5] = {0, GRAPH_PRICE_SUBTRACT, GRAPH_PRICE_ADD, GRAPH_PRICE_MULTIPLY, GRAPH_PRICE_DIVIDE};

BOOL AcceptsOverlay(WORD wType)
{
    return Gf_IsGoodsChartType(wType) || Gf_IsPriceArithmeticType(wType);
}
} // namespace

float CGraphPane::GetOverlayRatio() const
{
    CGraph* pMain = GetGraph(0);
    PaneChartMakers& makers = Gf_GetPaneChartMakers();
    if (pMain == NULL || !Gf_IsPriceArithmeticType(pMain->m_wGraphType) || makers.pfnGetFactor == nullptr)
        return 1.0f;
    return makers.pfnGetFactor(pMain);
}

void CGraphPane::OnOverlayGoods()
{
    // 1
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    if (pSelected == NULL || !AcceptsOverlay(pSelected->m_wGraphType))
        return;
    // 2: the dialog writes the chosen group into the pane's goods list.
    COverlayGoodsDlg dlg(this);
    dlg.m_pstrGroup = &m_GoodsList.m_strName;
    dlg.m_pGoodsIds = &m_GoodsList.m_aIds;
    dlg.m_nGoodsIndex = m_nGoodsListPos;
    if (dlg.DoModal() != IDOK)
        return;
    if (dlg.m_nGoodsIndex < 0 || dlg.m_nGoodsIndex >= m_GoodsList.m_aIds.GetSize())
        return;
    // 3
    CPaneRecordsHeld held(this);
    CPaneBusy busy(this);
    const WORD wGoodsId = m_GoodsList.m_aIds[dlg.m_nGoodsIndex];
    m_arOverlayGoods.Add(wGoodsId);
    const int n = (int)m_arOverlayGoods.GetSize();
    const int nCountBefore = m_nOverlayGoodsCount;
    CGraph* pChild = NULL;
    const BYTE byMode = dlg.m_byMode <= OVERLAY_MODE_DIVIDE ? dlg.m_byMode : OVERLAY_MODE_DIRECT;
    if (byMode == OVERLAY_MODE_DIRECT)
    {
        // 4: a price-arithmetic chart gets no direct overlay.
        if (Gf_IsGoodsChartType(pSelected->m_wGraphType))
            pChild = Gf_NewGoodsOverlay(pSelected->m_wGraphType, (signed char)n, wGoodsId, pSelected->m_rectPlot, this,
                                        pSelected->m_fBaseValue);
        if (pChild != NULL)
            pSelected->AddOverlay(pChild);
    }
    else
    {
        // 5: the new chart is made first; a chart that cannot be made changes nothing.
        const WORD wType = kArithmeticTypes[byMode];
        CGraph* pMain = Gf_NewPaneChart(wType, GetBuildRect(), this);
        if (pMain != NULL)
        {
            m_nActiveGraph = -1;
            for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
                DeleteGraphReleasingGoods((CGraph*)m_arGraphs[i]);
            m_arGraphs.RemoveAll();
            PaneChartMakers& makers = Gf_GetPaneChartMakers();
            if (makers.pfnSetFactor != nullptr)
                makers.pfnSetFactor(pMain, dlg.m_fRatio);
            m_arGraphs.Add(pMain);
            m_nActiveGraph = 0;
            m_nActiveChild = -1;
            pSelected = pMain;
            pChild = Gf_NewGoodsOverlay(wType, (signed char)n, wGoodsId, pMain->m_rectPlot, this, pMain->m_fBaseValue);
            if (pChild != NULL)
                pMain->AddOverlay(pChild);
            pMain->SetOwnerPane(this);
            pMain->LoadPaneSettings();
            LayoutInClient(TRUE);
            if (::IsWindow(GetSafeHwnd()))
                SetFocus();
        }
    }

    if (pChild == NULL)
    {
        // 7: the goods appended above is taken out again.
        m_arOverlayGoods.RemoveAt(m_arOverlayGoods.GetSize() - 1);
        return;
    }
    // 6: registered for live prices and held in the history cache while it is overlaid.
    // The goods overlays count themselves (their colour); one that did not is counted here.
    if (m_nOverlayGoodsCount == nCountBefore)
        m_nOverlayGoodsCount++;
    CWordArray arNone, arAdd;
    arAdd.Add(wGoodsId);
    if (GpGoodsPriceManager != NULL)
        GpGoodsPriceManager->DeleteAddGoods(this, arNone, arAdd, 0, 0);
    if (GpGraphDataMgr != NULL)
        GpGraphDataMgr->AddData(wGoodsId, m_nPeriod);
    if (byMode == OVERLAY_MODE_DIRECT)
    {
        // The question is asked without the capture, so the box takes the mouse.
        busy.End();
        const BOOL bSame = AfxShowMessageBox(GetSafeHwnd(), "同比例叠加?", "选择叠加模式", MB_YESNO) == IDYES;
        busy.Begin();
        pChild->SetSameScaleOverlay(bSame);
        m_nSameScaleAnswer = bSame ? 1 : 2;
    }
    // Only the newest child shows its own value axis and scale.
    for (int i = 0; i < pSelected->GetOverlayCount(); i++)
        if (CGraph* p = pSelected->GetOverlay(i))
        {
            p->SetShowValueAxis(p == pChild);
            p->SetShowOwnScale(p == pChild);
        }
    SetScaleModeEverywhere(SCALE_LINEAR);
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, TRUE);
        UpdateWindow();
    }
}

// ---- Removing an overlaid chart ---------------------------------------------------------------------------

namespace
{
// The selected child that a removal may take: NULL when the selection does not allow it.
CGraph* SelectedChild(CGraphPane* pPane)
{
    CGraph* pSelected = pPane->GetGraph(pPane->m_nActiveGraph);
    if (pSelected == NULL || pPane->m_bActiveIsGraph || pPane->m_nActiveChild < 0 ||
        pPane->m_nActiveChild >= pSelected->GetOverlayCount())
        return NULL;
    CGraph* pChild = pSelected->GetOverlay(pPane->m_nActiveChild);
    if (pChild == NULL || !pChild->m_bSelected || pChild->m_chOverlayIndex == -1)
        return NULL;
    return pChild;
}

// The child out of its graph's list and deleted; the selection is the graph again.
void DropSelectedChild(CGraphPane* pPane, CGraph* pChild)
{
    CGraph* pSelected = pPane->GetGraph(pPane->m_nActiveGraph);
    pSelected->m_arrOverlays.RemoveAt(pPane->m_nActiveChild);
    delete pChild;
    pPane->m_nActiveChild = -1;
    pPane->m_bActiveIsGraph = TRUE;
}
} // namespace

void CGraphPane::OnRemoveOverlay()
{
    CGraph* pChild = SelectedChild(this);
    if (pChild == NULL)
        return;
    ReleaseOverlay(pChild);
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    DropSelectedChild(this, pChild);
    InvalidateLogical(pSelected->m_rectGraph, FALSE);
}

void CGraphPane::OnRemoveKLineOverlay()
{
    CGraph* pChild = SelectedChild(this);
    if (pChild == NULL)
        return;
    // Every goods overlay, not the K-line's alone, gives its goods up with its id.
    if (Gf_IsGoodsOverlay(pChild))
        ReleaseOverlayGoods(pChild->m_wOverlayGoodsId);
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    DropSelectedChild(this, pChild);
    if (pSelected->GetOverlayCount() == 0)
    {
        m_strMainIndicator.Empty();
        g_strMainIndicator.Empty();
    }
    InvalidateLogical(pSelected->m_rectGraph, FALSE);
}

// ---- Goods choice ----------------------------------------------------------------------------------------

void CGraphPane::OnChooseGoods()
{
    COverlayGoodsDlg dlg(this);
    dlg.m_pstrGroup = &m_GoodsList.m_strName;
    dlg.m_pGoodsIds = &m_GoodsList.m_aIds;
    dlg.m_nGoodsIndex = m_nGoodsListPos;
    dlg.m_bHideMode = 1;
    if (dlg.DoModal() != IDOK || dlg.m_nGoodsIndex < 0 || dlg.m_nGoodsIndex >= m_GoodsList.m_aIds.GetSize())
        return;
    m_nGoodsListPos = dlg.m_nGoodsIndex;
    const WORD wGoodsId = m_GoodsList.m_aIds[m_nGoodsListPos];
    if (::IsWindow(GetSafeHwnd()))
        SendMessage(WM_GRAPH_CHANGEGOODS, (WPARAM)wGoodsId, 0);
    else
        OnChangeGoods((WPARAM)wGoodsId, 0);
    for (INT_PTR i = 0; i < m_GoodsList.m_aIds.GetSize(); i++)
        if (m_GoodsList.m_aIds[i] == wGoodsId)
        {
            m_nGoodsListPos = (int)i;
            break;
        }
}

// ---- Ex-rights modes -------------------------------------------------------------------------------------

void CGraphPane::OnPowerMode(UINT nID)
{
    BYTE byMode;
    switch (nID)
    {
    case ID_GRAPH_POWER_NONE: byMode = 0; break;
    case ID_GRAPH_POWER_FORWARD: byMode = 1; break;
    case ID_GRAPH_POWER_BACKWARD: byMode = 2; break;
    default: return;
    }
    // 1: the indicators compute their values again until the pane is redrawn.
    CPaneBusy busy(this);
    if (m_nPrevPowerMode != m_byPowerMode)
        m_bRecalcValues = TRUE;
    // 2
    CGraph* pSelected = GetGraph(m_nActiveGraph >= 0 ? m_nActiveGraph : 0);
    if (byMode != 0 && m_wPowerGoods == m_wGoodsId && m_bPowerMissing &&
        (pSelected == NULL || pSelected->GetPowerNum() == 0))
    {
        busy.End();
        AfxShowMessageBox(GetSafeHwnd(), "无该股票除权资料 !", NULL, MB_OK);
        m_nPrevPowerMode = 2;
        m_byPowerMode = 0;
        m_bRecalcValues = FALSE;
        return;
    }
    // 3: the K-line classes apply the mode when they draw.
    m_nPrevPowerMode = m_byPowerMode;
    m_byPowerMode = byMode;
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
    busy.End();
    m_bRecalcValues = FALSE;
}
