// The making of the pane's charts by type, and the busy bracket of its commands.
#include "GraphPaneCharts.h"

#include "AddOrSubtractChart.h"
#include "DulVolumeGraph.h"
#include "ClosePriceChart.h"
#include "FormPriTable.h"
#include "MulAskBidPriVolTable.h"
#include "KChart.h"
#include "NewPriceLine.h"
#include "OXGraph.h"
#include "TowerChart.h"
#include "PriVolTable.h"
#include "SelfGraph.h"
#include "SpecialVolumeChart.h"
#include "TickChart.h"
#include "TimeChart.h"
#include "TimePriVolTable.h"

// The table is built at the first call and shared from then on. It is returned by reference, so a
// caller that changes a pointer changes it for all users.
PaneChartMakers& Gf_GetPaneChartMakers()
{
    // The price-arithmetic charts' factor is their coefficient.
    static PaneChartMakers s_makers = [] {
        PaneChartMakers makers;
        makers.pfnGetFactor = [](CGraph* pChart) -> float
        {
            // DYNAMIC_DOWNCAST gives NULL for a chart of another class. Reading then yields 1.0,
            // the neutral factor, and setting does nothing, so callers need no type test.
            CAddOrSubtractChart* pArithmetic = DYNAMIC_DOWNCAST(CAddOrSubtractChart, pChart);
            return pArithmetic != NULL ? pArithmetic->GetCoefficient() : 1.0f;
        };
        makers.pfnSetFactor = [](CGraph* pChart, float fFactor)
        {
            if (CAddOrSubtractChart* pArithmetic = DYNAMIC_DOWNCAST(CAddOrSubtractChart, pChart))
                pArithmetic->SetCoefficient(fFactor);
        };
        return makers;
    }();
    return s_makers;
}

// The caller owns the new chart until it is put into the pane or deleted. A new chart type needs a
// case here, or the commands that ask for it get NULL and add nothing.
CGraph* Gf_NewPaneChart(WORD wType, const CRect& rect, CGraphPane* pPane)
{
    switch (wType)
    {
    case GRAPH_KLINE:
        return new CKChart(rect, pPane);
    case GRAPH_CLOSE_PRICE:
        return new CClosePriceChart(rect, pPane);
    case GRAPH_BAR:
        return new CBarChart(rect, pPane);
    case GRAPH_TOWER:
        return new CTowerChart(rect, pPane);
    case GRAPH_NEW_PRICE_LINE:
        return new CNewPriceLine(rect, pPane);
    // One class serves the four arithmetic types, so it is handed the type to tell them apart.
    case GRAPH_PRICE_ADD:
    case GRAPH_PRICE_SUBTRACT:
    case GRAPH_PRICE_MULTIPLY:
    case GRAPH_PRICE_DIVIDE:
        return new CAddOrSubtractChart(rect, pPane, wType);
    case GRAPH_TIME:
        return new CTimeChart(rect, pPane);
    case GRAPH_TICK:
        return new CTickChart(rect, pPane);
    case GRAPH_VOLUME:
        return new CVolumeChart(rect, pPane);
    case GRAPH_SPECIAL_VOLUME:
        return new CSpecialVolumeChart(rect, pPane);
    case GRAPH_OX:
        return new COXGraph(rect, pPane);
    case GRAPH_TWO_WAY_VOLUME:
        return new CDulVolumeGraph(rect, pPane);
    case GRAPH_PRICE_VOLUME_TABLE:
        return new CPriVolTable(rect, pPane);
    case GRAPH_PRICE_VOLUME_GRAPH:
        return new CPriVolGraph(rect, pPane);
    case GRAPH_TIME_PRICE_VOLUME_TABLE:
        return new CTimePriVolTable(rect, pPane);
    case GRAPH_FORM_PRICE_TABLE:
        return new CFormPriTable(rect, pPane);
    case GRAPH_ASK_BID_QUEUE:
        return new CMulAskBidPriVolTable(rect, pPane);
    default:
        break;
    }
    return NULL;
}

CGraph* CreateChartTypeGraph(int nType, const CRect& rect, CGraphPane* pPane)
{
    // Tested before the cast because a WORD keeps the low 16 bits only: 0x10001 would turn into
    // type 1 and build the wrong chart.
    return nType < 0 || nType > 0xFFFF ? NULL : Gf_NewPaneChart((WORD)nType, rect, pPane);
}

CGraph* Gf_NewGoodsOverlay(WORD wType, signed char chOverlayIndex, WORD wGoodsId, const CRect& rect,
                           CGraphPane* pPane, float fBaseValue)
{
    // The overlay constructors of the other goods charts take the main chart's
    // base value as the bits of the float.
    int nBaseBits = 0;
    // Stops the build if the two sizes ever differ, as the copy below would then lose bits or read
    // past the float.
    static_assert(sizeof(nBaseBits) == sizeof(fBaseValue), "base value bits");
    // Copies the bits and does not convert the value: 12.5f arrives as 0x41480000, where a cast
    // would give 12 and lose the fraction. The K-line constructor takes the float itself.
    memcpy(&nBaseBits, &fBaseValue, sizeof(nBaseBits));
    switch (wType)
    {
    case GRAPH_KLINE:
        return new CKChart(chOverlayIndex, wGoodsId, rect, pPane, fBaseValue);
    case GRAPH_CLOSE_PRICE:
        return new CClosePriceChart(chOverlayIndex, wGoodsId, rect, pPane, nBaseBits);
    case GRAPH_BAR:
        return new CBarChart(chOverlayIndex, wGoodsId, rect, pPane, nBaseBits);
    case GRAPH_TOWER:
        return new CTowerChart(chOverlayIndex, wGoodsId, rect, pPane, nBaseBits);
    case GRAPH_PRICE_ADD:
    case GRAPH_PRICE_SUBTRACT:
    case GRAPH_PRICE_MULTIPLY:
    case GRAPH_PRICE_DIVIDE:
        return new CAddOrSubtractChart(chOverlayIndex, wGoodsId, rect, pPane, nBaseBits, wType);
    default:
        break;
    }
    // Only goods charts and price-arithmetic charts can carry a goods of their own, so the other
    // types give NULL.
    return NULL;
}

// The name is not checked here: one that is no known formula still gets a chart object.
CGraph* Gf_NewFormulaGraph(LPCSTR lpszName, const CRect& rect, CGraphPane* pPane)
{
    return new CSelfGraph(rect, pPane, CString(lpszName));
}

// An overlay index of -1 marks a chart that is not an overlay. The type test then rules out
// indicator overlays, which are formula charts. NULL gives FALSE.
BOOL Gf_IsGoodsOverlay(CGraph* pChild)
{
    return pChild != NULL && pChild->m_chOverlayIndex != -1 &&
           (Gf_IsGoodsChartType(pChild->m_wGraphType) || Gf_IsPriceArithmeticType(pChild->m_wGraphType));
}

CPaneBusy::CPaneBusy(CGraphPane* pPane)
    : m_pPane(pPane), m_hOldCursor(NULL), m_bTookCapture(FALSE), m_bActive(FALSE)
{
    // m_bActive must be FALSE by now, or Begin would return without doing anything.
    Begin();
}

void CPaneBusy::Begin()
{
    // A second Begin would store the wait cursor as the old one, and End could no longer bring
    // back the cursor from before.
    if (m_bActive)
        return;
    m_bActive = TRUE;
    // In a nested bracket the old cursor is the wait cursor already, so the inner End leaves it
    // showing for the outer one.
    m_hOldCursor = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    HWND hWnd = m_pPane->GetSafeHwnd();
    m_bTookCapture = FALSE;
    // A pane that holds the capture already, from an outer bracket or a mouse drag, is not
    // captured again. m_bTookCapture then stays FALSE and End leaves that capture alone.
    if (hWnd != NULL && ::IsWindow(hWnd) && ::GetCapture() != hWnd)
    {
        ::SetCapture(hWnd);
        // Asks Windows for the result, so that End releases only a capture that was really
        // obtained.
        m_bTookCapture = ::GetCapture() == hWnd;
    }
}

void CPaneBusy::End()
{
    // Makes End harmless after an early End, when the destructor calls it once more.
    if (!m_bActive)
        return;
    m_bActive = FALSE;
    // Another window may have taken the capture since Begin. ReleaseCapture would take it away
    // from that window, so the owner is checked first.
    if (m_bTookCapture && ::GetCapture() == m_pPane->GetSafeHwnd())
        ::ReleaseCapture();
    m_bTookCapture = FALSE;
    ::SetCursor(m_hOldCursor);
}
