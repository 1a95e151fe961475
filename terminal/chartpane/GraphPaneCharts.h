#pragma once
// What the chart pane's chart, period, overlay and display commands share: the
// busy bracket (mouse capture and wait cursor, live records held back) and the
// making of the charts by type.
#include "GraphPane.h"

#include "Graph.h"

// The price-arithmetic charts' factor, read and set through these (filled with
// the chart's own coefficient).
struct PaneChartMakers
{
    // The factor of a price-arithmetic chart.
    float (*pfnGetFactor)(CGraph* pChart) = nullptr;
    void (*pfnSetFactor)(CGraph* pChart, float fFactor) = nullptr;
};
PaneChartMakers& Gf_GetPaneChartMakers();

// A chart of a type; NULL for a type no chart class makes.
CGraph* Gf_NewPaneChart(WORD wType, const CRect& rect, CGraphPane* pPane);
// A goods overlay of a goods chart's or price-arithmetic chart's own type.
CGraph* Gf_NewGoodsOverlay(WORD wType, signed char chOverlayIndex, WORD wGoodsId, const CRect& rect,
                           CGraphPane* pPane, float fBaseValue);
// The formula chart of a name.
CGraph* Gf_NewFormulaGraph(LPCSTR lpszName, const CRect& rect, CGraphPane* pPane);
// The goods chart of a chart name ("K", "BAR", "CLOSEPRI", "TOWER"); 0 for any other name.
WORD Gf_GoodsChartTypeOfName(const CString& strName);
// A child that carries a goods of its own: a goods chart or price-arithmetic overlay.
BOOL Gf_IsGoodsOverlay(CGraph* pChild);

// Live records are held back while a command rebuilds: m_bMouseReady cleared,
// and put back as it was found (a message box runs update handlers meanwhile).
class CPaneRecordsHeld
{
public:
    explicit CPaneRecordsHeld(CGraphPane* pPane) : m_pPane(pPane), m_bFound(pPane->m_bMouseReady)
    {
        m_pPane->m_bMouseReady = 0;
    }
    ~CPaneRecordsHeld() { m_pPane->m_bMouseReady = m_bFound; }
    CPaneRecordsHeld(const CPaneRecordsHeld&) = delete;
    CPaneRecordsHeld& operator=(const CPaneRecordsHeld&) = delete;

private:
    CGraphPane* m_pPane;
    BOOL m_bFound;
};

// The busy bracket: the pane captures the mouse and shows the wait cursor; the
// end releases the capture, only when this bracket took it (a nested bracket
// leaves the outer one's capture), on every way out.
class CPaneBusy
{
public:
    explicit CPaneBusy(CGraphPane* pPane);
    ~CPaneBusy() { End(); }
    // Ends the bracket early (a message box is asked without the capture).
    void End();
    // Takes the capture again after End.
    void Begin();
    CPaneBusy(const CPaneBusy&) = delete;
    CPaneBusy& operator=(const CPaneBusy&) = delete;

private:
    CGraphPane* m_pPane;
    HCURSOR m_hOldCursor;
    BOOL m_bTookCapture;
    BOOL m_bActive;
};
