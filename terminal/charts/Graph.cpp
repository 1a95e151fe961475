// CGraph: the model, construction, owner settings, page-file form and the
// small slots of the chart base.
#include "Graph.h"

#include "SelfGraph.h"
#include "TimeChart.h"

#include "ChartTip.h"
#include "DataManagers.h"
#include "Exception.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "Page.h"

#include "Ambrosel.h"

#include <stdlib.h>
#include <string.h>

#include <memory>

// Holds the state a chart shares with its overlays and its owner pane: colours, visible range,
// drawn analysis lines and power data. A chart owns its overlays and line blocks but only borrows
// the pane, which supplies the goods, period, device context and style values. Records come from
// the graph data manager by goods and period, so GetGoodsId decides whose history an overlay
// shows. Serialize writes and reads one fixed field order, and loading recurses through the
// overlays. Many drawing and query methods here are empty defaults that return nothing or leave
// their outputs untouched.
IMPLEMENT_SERIAL(CGraph, CObject, 0)

namespace
{
struct GraphTypeName
{
    WORD wType;
    const char* pszName;
    int nClass;
};
// Both lookups below read this table, so one row sets a type's name and its class. A type without
// a row gets class 1, the same as the price arithmetic rows.
const GraphTypeName kGraphTypes[] = {
    {GRAPH_FORM_PRICE_TABLE, "格式报价表", 2},
    {GRAPH_HISTORY_TABLE, "历史资料表", 2},
    {GRAPH_PRICE_VOLUME_TABLE, "价量表", 2},
    {GRAPH_PRICE_VOLUME_GRAPH, "价量图", 2},
    {GRAPH_TIME_PRICE_VOLUME_TABLE, "分时价量表", 2},
    {GRAPH_TICK, "走势图", 2},
    {GRAPH_TIME, "时间图", 2},
    {GRAPH_CLOSE_PRICE, "收盘价", 0},
    {GRAPH_VOLUME, "成交量", 2},
    {GRAPH_KLINE, "Ｋ线图", 0},
    {GRAPH_BAR, "竹线图", 0},
    {GRAPH_OX, "ＯＸ图", 0},
    {GRAPH_NEW_PRICE_LINE, "新价线", 0},
    {GRAPH_TOWER, "宝塔线", 0},
    {GRAPH_ASK_BID_QUEUE, "买卖队列", 2},
    {GRAPH_FORMULA, "", 0},
    {GRAPH_TIME_PRICE_VOLUME_TABLE2, "分时价量表", 1},
    {143, "Ｋ线图", 1},
    {144, "Ｋ线图", 1},
    {145, "Ｋ线图", 1},
    {GRAPH_PRICE_ADD, "加价图", 1},
    {GRAPH_PRICE_SUBTRACT, "差价图", 1},
    {GRAPH_PRICE_MULTIPLY, "乘价图", 1},
    {GRAPH_PRICE_DIVIDE, "除价图", 1},
    {GRAPH_TWO_WAY_VOLUME, "双向成交量", 0},
    {GRAPH_SPECIAL_VOLUME, "成交量", 2},
};

const GraphTypeName* FindGraphType(WORD wType)
{
    for (const GraphTypeName& entry : kGraphTypes)
        if (entry.wType == wType)
            return &entry;
    return NULL;
}

// The graph that the archive created last (set when its Serialize has read
// everything): an overlay must be a new object, never a reference to one read
// before, which has an owner already.
CGraph* s_pLastLoadedGraph = NULL;

} // namespace

const char* Gf_GetGraphTypeName(WORD wGraphType)
{
    const GraphTypeName* pEntry = FindGraphType(wGraphType);
    // An unlisted type still yields a string and not NULL, so callers can use the result without a
    // test.
    return pEntry != NULL ? pEntry->pszName : "";
}

int Gf_GetGraphClassOfType(WORD wGraphType)
{
    const GraphTypeName* pEntry = FindGraphType(wGraphType);
    return pEntry != NULL ? pEntry->nClass : 1;
}

BOOL Gf_IsPriceChartType(WORD wGraphType)
{
    // This set is not the same as class 0 in kGraphTypes: GRAPH_OX, for one, is class 0 there but
    // has no case here. A new price type may need an entry in both places.
    switch (wGraphType)
    {
    case GRAPH_CLOSE_PRICE:
    case GRAPH_KLINE:
    case GRAPH_BAR:
    case GRAPH_TOWER:
    case GRAPH_FORMULA:
        return TRUE;
    default:
        return Gf_IsPriceArithmeticType(wGraphType);
    }
}

int Gf_PowerOfTen(int n)
{
    // The index is clamped to 0 through 8, so 2 gives 100, -3 gives 1 and 12 gives 100000000.
    // GetDecimals caps its result at the same 8.
    static const int kPowers[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (n < 0)
        n = 0;
    if (n > 8)
        n = 8;
    return kPowers[n];
}

// Returns a reference to one shared table, so a hook set through it is seen by all charts.
// Building it on the first call makes it usable whatever order the static objects of other source
// files start in.
GraphTitleHooks& Gf_GetGraphTitleHooks()
{
    // The formula chart writes its lines' titles; the others fill theirs as they come.
    static GraphTitleHooks s_hooks = [] {
        GraphTitleHooks hooks;
        hooks.pfnFormulaLines = &Gf_FormulaTitleLines;
        hooks.pfnTimeLegend = &Gf_TimeTitleTexts;
        return hooks;
    }();
    return s_hooks;
}

// ---- Construction ------------------------------------------------------------------------------

void CGraph::CommonConstruct()
{
    // Every pointer that the destructor or a getter tests must start as NULL here, because both
    // constructors rely on this method alone for a defined state.
    m_pPane = NULL;
    m_wDecimals = 0;
    m_nCurLine = -1;
    m_byCurLineKind = 0xFF;
    m_wOverlayGoodsId = 0;
    // -1 means the chart is not an overlay; GetGoodsId and ResetForGoods treat 0 and above as an
    // overlay.
    m_chOverlayIndex = -1;
    m_nMenuId = 0;
    memset(m_crLine, 0, sizeof(m_crLine));
    memset(m_nLineStyle, 0, sizeof(m_nLineStyle));
    memset(m_nReserved, 0, sizeof(m_nReserved));
    m_crUp = m_crDown = m_crFlat = m_crBack = m_crValueAxis = m_crTimeAxis = 0;
    m_bSolidUp = m_bSolidDown = 0;
    m_bShowPeriodTitle = 1;
    m_bShowTimeAxis = m_bShowValueAxis = m_bShowHGrid = m_bShowVGrid = 0;
    m_bShowLegend = 1;
    m_bShowFrame = 1;
    m_bShowName = 1;
    m_bValueAxisRight = m_bNameRight = 0;
    m_wPowerNum = 0;
    m_pPowerData = NULL;
    m_wPowerGoodsId = 0xFFFF;
    m_bPowerRequesting = FALSE;
    m_bSameScaleOverlay = 0;
    m_rectLegend.SetRect(0, 0, 0, 0);
    m_rectPeriodTitle.SetRect(0, 0, 1, 1);
    m_ptAnchor = CPoint(0, 0);
    m_fBaseValue = 0.0f;
    m_byScaleMode = SCALE_LINEAR;
    m_bSelected = 0;
    m_crMark = 0xFF;
    m_sizeGraphOffset = CSize(0, 0);
    m_nGoldenLabelWidth = 0;
    m_wGraphType = 0;
    m_nMarkIndex = -1;
    // A maximum of 0 with GRAPH_EMPTY_MIN as the minimum marks a value range into which no data
    // has gone yet; ResetForGoods restores the same pair.
    m_fMaxValue = 0.0f;
    m_fMinValue = GRAPH_EMPTY_MIN;
    m_fMaxGraphValue = m_fMinGraphValue = 0.0f;
    m_dwLineKinds = 0;
    m_rectGraph.SetRect(0, 0, 0, 0);
    m_rectPlot.SetRect(0, 0, 0, 0);
    // First 0 with last -1 is the empty index range: last - first + 1 gives 0 bars.
    m_nFirstIndex = 0;
    m_nLastIndex = -1;
    m_fBarWidth = 0.0f;
    m_bFollowNewest = 1;
    m_bRecalcRange = 0;
    m_dwPersisted = 0;
    memset(m_nCalcParams, 0, sizeof(m_nCalcParams));
    m_nPrevVolumeY = 0x7FFFFFFF;
    m_nPrevVolumeValue = -1;
    m_bDrawFailureShown = FALSE;
}

// The serial macro creates objects through this constructor, so a loaded chart has no pane until
// SetOwnerPane. GetDecimals hands out the 0x7FFF set here if neither goods source knows the goods.
CGraph::CGraph()
{
    CommonConstruct();
    m_wDecimals = 0x7FFF;
}

CGraph::CGraph(const CRect& rect, CGraphPane* pPane)
{
    CommonConstruct();
    // The pane must be set before GetGoodsId and LoadPaneSettings run below, since both read it
    // and fall back to defaults without it.
    m_pPane = pPane;
    m_rectGraph = rect;
    m_crMark = 0x7F7F;
    m_bShowPeriodTitle = pPane != NULL ? pPane->m_bShowGoodsName : 0;
    // With no overlay this is the pane's goods.
    m_wOverlayGoodsId = GetGoodsId();
    LoadPaneSettings();
}

CGraph::~CGraph()
{
    // Deleting an overlay runs this same destructor on it, so overlays of overlays and their lines
    // go too.
    DeleteOverlays();
    RemoveAllLines();
    delete[] m_pPowerData;
    m_pPowerData = NULL;
    // Keeps the loader's marker from pointing at a destroyed chart.
    if (s_pLastLoadedGraph == this)
        s_pLastLoadedGraph = NULL;
}

void CGraph::DeleteOverlays()
{
    for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
        delete (CGraph*)m_arrOverlays[i];
    // Emptying the array after the deletes lets the method run again without freeing twice, as
    // when a chart is loaded and later destroyed.
    m_arrOverlays.RemoveAll();
}

void CGraph::RemoveAllLines()
{
    for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
        FreeLinesOfKind(k);
}

void CGraph::FreeLinesOfKind(int k)
{
    // The three arrays of a kind run in parallel, entry i of each describing line i, so they are
    // emptied together. Points and records are blocks from Gf_AllocAnalysisBlock and must go back
    // through its matching free; the flags are plain values.
    for (INT_PTR i = 0; i < m_arrLinePoints[k].GetSize(); i++)
        Gf_FreeAnalysisBlock(m_arrLinePoints[k][i]);
    for (INT_PTR i = 0; i < m_arrLineRecords[k].GetSize(); i++)
        Gf_FreeAnalysisBlock(m_arrLineRecords[k][i]);
    m_arrLinePoints[k].RemoveAll();
    m_arrLineFlags[k].RemoveAll();
    m_arrLineRecords[k].RemoveAll();
}

BOOL CGraph::PaneToLogical(CPoint point, CPoint* pLogical)
{
    CDC* pDC = GetPaneDC();
    if (pDC == NULL)
        return FALSE;
    // A non-NULL context proves that m_pPane is set, because GetPaneDC tests it. PrepareDC must
    // come before the conversion, since DPtoLP uses the mapping that is in force in the context.
    m_pPane->PrepareDC(pDC);
    *pLogical = point;
    pDC->DPtoLP(pLogical);
    ReleasePaneDC(pDC);
    return TRUE;
}

BOOL CGraph::WantTip(CPoint point, const CPoint& ptLastTip, CPoint* pScreen)
{
    // *pScreen is written only once the tip window and the pane are known to exist, so a caller
    // may not read it after an early FALSE.
    CChartTip* pTip = GetChartTip();
    if (!g_bShowChartTip || pTip == NULL || !::IsWindow(pTip->GetSafeHwnd()) || m_pPane == NULL)
        return FALSE;
    *pScreen = point;
    m_pPane->ClientToScreen(pScreen);
    // The comparison is in screen coordinates, the form PutTip stores, so a mouse resting on one
    // spot asks for its tip only once.
    return *pScreen != ptLastTip;
}

void CGraph::PutTip(const CPoint& ptScreen, const CString& strText, CPoint& ptLastTip)
{
    CChartTip* pTip = GetChartTip();
    if (pTip == NULL)
        return;
    if (pTip->IsWindowVisible())
        pTip->ShowWindow(SW_HIDE);
    pTip->ShowTip(ptScreen.x, ptScreen.y, strText, 8);
    ptLastTip = ptScreen;
}

int CGraph::ValueY(float fValue)
{
    AnalysisPoint point;
    // Runs a single value through the same ValueToY conversion that point arrays use, so a lone
    // mark lands at the height of the curve. Only y is taken from the result.
    point.m_fValue = fValue;
    POINT pt = {0, 0};
    ValueToY(&point, &pt, 1, 2);
    return pt.y;
}

CGraph* CGraph::GetOverlay(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arrOverlays.GetSize())
        return NULL;
    return (CGraph*)m_arrOverlays[nIndex];
}

void CGraph::AddOverlay(CGraph* pGraph)
{
    // The array takes ownership: the chart is deleted by DeleteOverlays, so the caller must not
    // delete it or add it to a second chart.
    m_arrOverlays.Add(pGraph);
}

// ---- Owner pane ----------------------------------------------------------------------------------

void CGraph::SetOwnerPane(CGraphPane* pPane)
{
    m_pPane = pPane;
    for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
        if (CGraph* pOverlay = (CGraph*)m_arrOverlays[i])
            pOverlay->SetOwnerPane(pPane);
    // The power data goes with the old pane, and its count drops to 0 in the same step so that no
    // loop runs over freed records.
    delete[] m_pPowerData;
    m_pPowerData = NULL;
    m_wPowerNum = 0;
}

void CGraph::LoadPaneSettings()
{
    if (m_pPane == NULL)
        return;
    // These are copies, so a later change of the pane's settings reaches the chart only when this
    // runs again. SetOwnerPane does not call it, which lets a loaded chart keep the colours from
    // its file.
    m_crUp = m_pPane->m_crRise;
    m_crDown = m_pPane->m_crFall;
    m_crFlat = m_pPane->m_crEqual;
    m_crBack = m_pPane->m_crBackground;
    m_crValueAxis = m_pPane->GetGraphAxisColor(this);
    m_crTimeAxis = m_pPane->m_crTimeAxis;
    m_bShowTimeAxis = m_pPane->m_bShowTimeAxis;
    m_bShowValueAxis = m_pPane->m_bShowValueAxis;
    m_bShowHGrid = m_pPane->m_bShowHorzGrid;
    m_bShowVGrid = m_pPane->m_bShowVertGrid;
    m_bShowName = m_pPane->m_bShowIndicatorName;
    m_bShowLegend = m_pPane->m_bShowIndicatorParams;
    m_bSolidUp = m_pPane->m_bSolidRiseBars;
    m_bSolidDown = m_pPane->m_bSolidFallBars;
    for (int i = 0; i < 6; i++)
    {
        m_crLine[i] = m_pPane->m_crIndicatorLines[i];
        m_nLineStyle[i] = 0;
        m_nReserved[i] = 0;
    }
}

COLORREF CGraph::GetLineColor(int nIndex) const
{
    return nIndex >= 0 && nIndex < 6 ? m_crLine[nIndex] : 0;
}

int CGraph::GetVisibleBarCount() const
{
    return m_pPane != NULL ? m_pPane->m_nBarCount : 0;
}

int CGraph::Style(int nIndex) const
{
    return m_pPane != NULL ? m_pPane->GetStyleValue(nIndex) : 0;
}

CFont* CGraph::StyleFont(int nIndex) const
{
    return m_pPane != NULL ? m_pPane->GetStyleFont(nIndex) : NULL;
}

BOOL CGraph::IsMonochromePrint(CDC* pDC) const
{
    // Without a pane there is nobody to ask for colour, so a printing context then counts as
    // monochrome. On the screen the answer is FALSE.
    return pDC != NULL && pDC->IsPrinting() && (m_pPane == NULL || !m_pPane->IsColorPrint());
}

// Each context obtained here has to be given back through ReleasePaneDC. NULL means no pane, no
// window or no context, and callers then skip their work.
CDC* CGraph::GetPaneDC()
{
    if (m_pPane == NULL || !::IsWindow(m_pPane->GetSafeHwnd()))
        return NULL;
    return m_pPane->GetDC();
}

void CGraph::ReleasePaneDC(CDC* pDC)
{
    if (pDC != NULL && m_pPane != NULL)
        m_pPane->ReleaseDC(pDC);
}

CChartTip* CGraph::GetChartTip() const
{
    return m_pPane != NULL ? m_pPane->GetChartTip() : NULL;
}

DWORD CGraph::GetCirculation()
{
    WORD wGoodsId = GetGoodsId();
    if (wGoodsId == 0xFFFF)
        return 0;
    CGoodsPriceExItem* pItem = GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
    // An unknown or zero circulation becomes 10000, so 0 comes back only when the chart has no
    // goods.
    if (pItem == NULL || pItem->m_PriceItem.m_dwCirculation == 0)
        return 10000;
    return pItem->m_PriceItem.m_dwCirculation;
}

WORD CGraph::GetGoodsId()
{
    // Only overlays of these four types carry goods of their own; any other chart, overlay or not,
    // follows the pane. 0xFFFF stands for no goods.
    if (m_chOverlayIndex >= 0 && (m_wGraphType == GRAPH_KLINE || m_wGraphType == GRAPH_CLOSE_PRICE ||
                                  m_wGraphType == GRAPH_BAR || m_wGraphType == GRAPH_TOWER))
        return m_wOverlayGoodsId;
    return m_pPane != NULL ? m_pPane->m_wGoodsId : 0xFFFF;
}

int CGraph::GetPeriod()
{
    return m_pPane != NULL ? m_pPane->m_nPeriod : 0;
}

WORD CGraph::GetDecimals()
{
    WORD wGoodsId = GetGoodsId();
    CGoodsPriceExItem* pItem = GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
    // -1 marks that no source knew the goods. The live price item counts only when its m_pGoods is
    // set; otherwise the stored item is tried, and last the chart's own m_wDecimals.
    int nDecimals = -1;
    if (pItem != NULL && pItem->m_pGoods != NULL)
        nDecimals = pItem->m_PriceItem.m_byDecimals;
    else if (GpAmbrosel != NULL)
    {
        CGoodsPriceItem* pStored = GpAmbrosel->GetGoodsPriceItem(wGoodsId);
        if (pStored != NULL)
            nDecimals = pStored->m_byDecimals;
    }
    if (nDecimals < 0)
        return m_wDecimals;
    // A damaged decimals byte counts as the most the prices can have.
    return (WORD)(nDecimals > 8 ? 8 : nDecimals);
}

void CGraph::ResetForGoods()
{
    m_nFirstIndex = 0;
    m_nLastIndex = -1;
    m_fMaxValue = 0.0f;
    m_fMinValue = GRAPH_EMPTY_MIN;
    RemoveAllLines();
    m_dwLineKinds = 0;
    // The four price types keep the goods they were added for. Other overlays are calculated from
    // the pane's goods, so their id has to follow it.
    if (m_chOverlayIndex >= 0 && m_wGraphType != GRAPH_KLINE && m_wGraphType != GRAPH_BAR &&
        m_wGraphType != GRAPH_CLOSE_PRICE && m_wGraphType != GRAPH_TOWER && m_pPane != NULL)
        m_wOverlayGoodsId = m_pPane->m_wGoodsId;
    if (m_pPane != NULL && m_pPane->m_wGoodsId != 0xFFFF)
    {
        // Decimals are refreshed after the goods id above is settled, because GetDecimals looks
        // them up by that id. The overlays are reset only when the pane has goods.
        m_wDecimals = GetDecimals();
        for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
            if (CGraph* pOverlay = (CGraph*)m_arrOverlays[i])
                pOverlay->ResetForGoods();
    }
}

// ---- History cache -------------------------------------------------------------------------------

void* CGraph::GetTimeRangeData(CTime timeFrom, CTime timeTo, WORD* pwCount)
{
    int nCount = 0;
    void* pRecords = NULL;
    if (GpGraphDataMgr != NULL)
        pRecords = GpGraphDataMgr->GetTimeRangeDataEx(GetGoodsId(), GetPeriod(), timeFrom, timeTo, &nCount, m_pPane);
    // The count is squeezed into a WORD: -1 becomes 0 and 70000 becomes 65535, so records past
    // that number are not reported to the caller.
    if (pwCount != NULL)
        *pwCount = (WORD)(nCount < 0 ? 0 : (nCount > 0xFFFF ? 0xFFFF : nCount));
    return pRecords;
}

void* CGraph::GetPeriodData(int* pnLast, WORD* pwCount)
{
    return FetchCacheRecords(pnLast, pwCount);
}

void* CGraph::FetchCacheRecords(int* pnLast, WORD* pwCount)
{
    if (GpGraphDataMgr == NULL)
    {
        *pwCount = 0;
        return NULL;
    }
    // Both arguments go in as the request and come back as what the manager delivered, through int
    // copies because GetData works on ints. Neither pointer may be NULL. Without a manager only
    // the count is changed, to 0.
    int nPos = *pnLast;
    int nCount = *pwCount;
    void* pRecords = GpGraphDataMgr->GetData(&nPos, &nCount, GetGoodsId(), GetPeriod(), m_pPane);
    *pnLast = nPos;
    *pwCount = (WORD)(nCount < 0 ? 0 : (nCount > 0xFFFF ? 0xFFFF : nCount));
    return pRecords;
}

void* CGraph::GetLastRecord(int* pbComplete)
{
    if (GpGraphDataMgr == NULL)
        return NULL;
    return GpGraphDataMgr->GetLastRecord(pbComplete, GetGoodsId(), GetPeriod());
}

// ---- Small slots ---------------------------------------------------------------------------------

void CGraph::DrawExtra(CDC* pDC, int nPos, int nFlag) {}

void CGraph::GetValueText(CTime* pTime, CString* pText) {}

COLORREF CGraph::GetTitleColor()
{
    // Inverts the background so that the title stands out: black 0x000000 gives 0xFFFFFF. The mask
    // clears the top byte, which the inversion would otherwise fill and which must be 0 in a plain
    // RGB colour.
    return ~m_crBack & 0xFFFFFF;
}

void CGraph::DrawHighlight(CDC* pDC) {}

BOOL CGraph::ShowTip(CPoint point)
{
    return FALSE;
}

void CGraph::DrawPureGraph(CRect* pRect, CDC* pDC) {}

void CGraph::SetGraphRect(const CRect& rect, BOOL bRedraw)
{
    m_rectGraph = rect;
    if (!bRedraw)
    {
        // Without a redraw the overlays get the rectangle directly, so they already match when the
        // next paint comes.
        for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
            if (CGraph* pOverlay = (CGraph*)m_arrOverlays[i])
                pOverlay->m_rectGraph = rect;
        return;
    }
    CDC* pDC = GetPaneDC();
    if (pDC == NULL)
        return;
    m_pPane->PrepareDC(pDC);
    Draw(pDC, 0);
    ReleasePaneDC(pDC);
}

void CGraph::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) {}

int CGraph::ReservedQuery()
{
    return 0;
}

float* CGraph::ReadValueWindow(WORD wGoodsId, int nPeriod, int* pnLast, WORD* pwCount)
{
    return NULL;
}

CString CGraph::GetGraphName()
{
    return CString();
}

const char* CGraph::GetLegendText(int* pnLength)
{
    // The length has to match the three blanks returned below.
    if (pnLength != NULL)
        *pnLength = 3;
    return "   ";
}

void CGraph::GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags) {}

BOOL CGraph::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    return FALSE;
}

void* CGraph::UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId)
{
    return NULL;
}

void CGraph::DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag) {}

void CGraph::DrawAnalysisLines(CDC* pDC)
{
    for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
        for (INT_PTR i = 0; i < m_arrLineRecords[k].GetSize(); i++)
            DrawAnalysisLine(pDC, 1 << k, (int)i, 0);
}

void CGraph::DrawPolyline(CDC* pDC, const POINT* pPoints, int nCount)
{
    if (pDC == NULL || pPoints == NULL || nCount <= 0)
        return;
    // PolylineTo draws from the current position, so the pen is first moved to the first point;
    // otherwise a stray line would join the previous drawing to this one. The position ends on the
    // last point.
    pDC->MoveTo(pPoints[0]);
    pDC->PolylineTo(pPoints, nCount);
}

// ---- Page-file form ------------------------------------------------------------------------------

void CGraph::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The load branch below must read the same fields with the same widths in the same order.
        // A field added to one side only shifts everything that follows it in the page file.
        ar << m_wGraphType;
        ar << m_bShowTimeAxis << m_bShowValueAxis << m_bShowVGrid << m_bShowHGrid << m_bShowFrame << m_bShowName
           << m_bValueAxisRight << m_bNameRight << m_dwPersisted;
        for (int i = 0; i < 3; i++)
            ar << m_nCalcParams[i];
        for (int i = 0; i < 6; i++)
            ar << m_crLine[i];
        for (int i = 0; i < 6; i++)
            ar << m_nLineStyle[i];
        for (int i = 0; i < 6; i++)
            ar << m_nReserved[i];
        ar << m_crUp << m_crDown << m_crFlat << m_crValueAxis << m_crTimeAxis;
        ar << m_bSolidUp << m_bSolidDown;
        // The overlay index is stored as one byte, so -1 goes out as 0xFF and the signed char cast
        // on loading makes it -1 again.
        ar << m_crMark << m_bShowLegend << m_byScaleMode << (BYTE)m_chOverlayIndex << m_crBack
           << (BYTE)m_bSameScaleOverlay;
        ar.WriteCount((DWORD)m_arrOverlays.GetSize());
        for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
            ar.WriteObject(m_arrOverlays[i]);
        ar << m_dwLineKinds;
        StoreLines(ar);
        ar << m_nCurLine << m_byCurLineKind;
        return;
    }

    BYTE bySolidUp = 0, bySolidDown = 0, byOverlayIndex = 0, bySameScale = 0;
    ar >> m_wGraphType;
    ar >> m_bShowTimeAxis >> m_bShowValueAxis >> m_bShowVGrid >> m_bShowHGrid >> m_bShowFrame >> m_bShowName >>
        m_bValueAxisRight >> m_bNameRight >> m_dwPersisted;
    for (int i = 0; i < 3; i++)
        ar >> m_nCalcParams[i];
    for (int i = 0; i < 6; i++)
        ar >> m_crLine[i];
    for (int i = 0; i < 6; i++)
        ar >> m_nLineStyle[i];
    for (int i = 0; i < 6; i++)
        ar >> m_nReserved[i];
    ar >> m_crUp >> m_crDown >> m_crFlat >> m_crValueAxis >> m_crTimeAxis;
    ar >> bySolidUp >> bySolidDown;
    m_bSolidUp = bySolidUp;
    m_bSolidDown = bySolidDown;
    ar >> m_crMark >> m_bShowLegend >> m_byScaleMode >> byOverlayIndex >> m_crBack >> bySameScale;
    m_chOverlayIndex = (signed char)byOverlayIndex;
    // Only the low byte was stored, so only that byte is replaced.
    m_bSameScaleOverlay = (m_bSameScaleOverlay & ~0xFF) | bySameScale;
    LoadOverlays(ar);
    ar >> m_dwLineKinds;
    LoadLines(ar);
    ar >> m_nCurLine >> m_byCurLineKind;
    // A current line that names no stored line is none.
    if (!Gf_IsAnalysisKind(m_byCurLineKind) || m_nCurLine < 0 ||
        m_nCurLine >= m_arrLineRecords[Gf_BitFlagToIndex(m_byCurLineKind)].GetSize())
    {
        // The kind is tested first because it selects the array whose size bounds the index. The
        // pair written here is the one CommonConstruct uses for no current line.
        m_nCurLine = -1;
        m_byCurLineKind = 0xFF;
    }
    // The visible range and the legend rectangle are not in the file, so they restart as empty and
    // the chart follows the newest bar.
    m_nFirstIndex = 0;
    m_nLastIndex = -1;
    m_bFollowNewest = 1;
    m_rectLegend.SetRectEmpty();
    // Must stay last. Nested overlays set the marker while they load, and only this final write
    // makes it name this chart when the LoadOverlays that asked for it compares.
    s_pLastLoadedGraph = this;
}

void CGraph::LoadOverlays(CArchive& ar)
{
    DeleteOverlays();
    DWORD nCount = ar.ReadCount();
    // One entry at a time: a count the data cannot hold ends at the end of the data.
    for (DWORD i = 0; i < nCount; i++)
    {
        // Cleared for each entry, so a reference to a chart read earlier leaves the marker NULL
        // and fails the test below. Accepting it would put one chart under two owners and delete
        // it twice.
        s_pLastLoadedGraph = NULL;
        CObject* pObject = ar.ReadNewObject(RUNTIME_CLASS(CGraph));
        if (pObject != NULL && pObject != s_pLastLoadedGraph)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.GetFileName());
        m_arrOverlays.Add(pObject);
    }
}

void CGraph::StoreLines(CArchive& ar)
{
    for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
    {
        // The record array sets the count. Where a parallel array is shorter, a NULL anchor or a 0
        // flag fills in, so each line still goes through the same writer: with 3 records and 2
        // flags, the third is written with flag 0.
        int nCount = (int)m_arrLineRecords[k].GetSize();
        ar << nCount;
        for (int i = 0; i < nCount; i++)
        {
            const AnalysisPoint* pAnchor =
                i < m_arrLinePoints[k].GetSize() ? (const AnalysisPoint*)m_arrLinePoints[k][i] : NULL;
            WORD wFlag = i < m_arrLineFlags[k].GetSize() ? m_arrLineFlags[k][i] : 0;
            Gf_WriteAnalysisLine(ar, pAnchor, wFlag, (const AnalysisLineRecord*)m_arrLineRecords[k][i]);
        }
    }
}

void CGraph::LoadLines(CArchive& ar)
{
    RemoveAllLines();
    // atoi reads the leading whole number: "0.9" gives 0 and selects the old layout, while "1.2"
    // gives 1 and selects the current one. Text that does not start with a number also counts as
    // old.
    BOOL bOldLayout = atoi(Gf_GetChartVersion()) < 1;
    for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
    {
        int nCount = 0;
        ar >> nCount;
        // A negative count would skip the loop without notice and leave the stream misread, so it
        // is refused as a damaged file.
        if (nCount < 0)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.GetFileName());
        for (int i = 0; i < nCount; i++)
        {
            struct BlockFree
            {
                void operator()(void* p) const { Gf_FreeAnalysisBlock(p); }
            };
            // The archive throws when data runs out, so both blocks stay with owners that free
            // them until the line has been read whole.
            std::unique_ptr<AnalysisPoint, BlockFree> pAnchor(
                (AnalysisPoint*)Gf_AllocAnalysisBlock(sizeof(AnalysisPoint)));
            std::unique_ptr<AnalysisLineRecord, BlockFree> pRecord(
                (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord)));
            WORD wFlag = 0;
            if (bOldLayout)
            {
                ar >> pAnchor->m_fValue >> pAnchor->m_nPosition;
                ar >> wFlag;
                for (int p = 0; p < 3; p++)
                {
                    // Coordinates are 32 bits wide in the file, so they pass through INT32
                    // whatever the width of the members.
                    INT32 x = 0, y = 0;
                    ar >> x >> y;
                    pRecord->m_ptScreen[p].x = x;
                    pRecord->m_ptScreen[p].y = y;
                }
                for (int p = 0; p < 3; p++)
                    ar >> pRecord->m_points[p].m_fValue >> pRecord->m_points[p].m_nPosition;
            }
            else
            {
                Gf_ReadAnalysisLine(ar, pAnchor.get(), wFlag, pRecord.get());
            }
            // All three arrays grow only after a complete read, which keeps index i naming the
            // same line in each of them.
            m_arrLinePoints[k].Add(pAnchor.release());
            m_arrLineFlags[k].Add(wFlag);
            m_arrLineRecords[k].Add(pRecord.release());
        }
    }
}
