// CGraphPane: navigation by keys and the double click: the dialog of the part
// of a graph double-clicked, the cursor moved by the arrows, PageUp/PageDown
// through the goods group, F8 through the periods.
#include "GraphPaneCharts.h"

#include "ChartIds.h"
#include "SmallChartDlgs.h"
#include "PaneFactory.h"
#include "Wnd.h"

#include <algorithm>

namespace
{
// Periods in minutes, in the order StepPeriod walks them: 1440 is one day, which makes 7200 five
// days and 28800 twenty. StepPeriod finds its place by value, so a period that is not listed here
// cannot be stepped from.
const int kPeriodCycle[] = {1, 3, 5, 10, 15, 30, 60, 90, 120, 1440, 7200, 28800};
const int kPeriodCycleCount = (int)(sizeof(kPeriodCycle) / sizeof(kPeriodCycle[0]));
} // namespace

void CGraphPane::OnPeriodKey(int)
{
    StepPeriod();
}

// Steps one place through kPeriodCycle, back when Ctrl is down, and wraps at both ends: 28800 goes
// forward to 1, and 1 goes back to 28800. A current period outside the table, such as 0, leaves
// the view as it is.
void CGraphPane::StepPeriod()
{
    // 1
    int nAt = -1;
    for (int i = 0; i < kPeriodCycleCount; i++)
        if (kPeriodCycle[i] == m_nPeriod)
            nAt = i;
    if (nAt < 0)
        return;
    // 2
    if (::GetKeyState(VK_CONTROL) < 0)
        nAt = nAt == 0 ? kPeriodCycleCount - 1 : nAt - 1;
    else
        nAt = nAt == kPeriodCycleCount - 1 ? 0 : nAt + 1;
    // 3
    const int nMode = m_nMouseMode;
    // SetPeriod runs with the mouse mode at 0. The old mode must be back before ToggleCursor is
    // called, because the two calls rely on starting from the cursor mode to end in it.
    m_nMouseMode = 0;
    SetPeriod(kPeriodCycle[nAt], TRUE);
    m_nMouseMode = nMode;
    if (nMode == 1)
    {
        ToggleCursor(); // hidden, then shown again at its bar in the new view
        ToggleCursor();
    }
}

void CGraphPane::OnGoodsListKey(int nKey)
{
    StepGroupGoods(nKey);
}

// Moves the position in the goods group and asks for the goods found there. The position may lie
// outside the list, for instance after the list has shrunk, so both keys first bring it back to 0.
// The ends do not wrap.
void CGraphPane::StepGroupGoods(int nKey)
{
    const int n = (int)m_GoodsList.m_aIds.GetSize();
    const int u = n - 1;
    auto send = [&]() {
        if (m_nGoodsListPos < 0 || m_nGoodsListPos >= n)
            return;
        const WORD wGoods = m_GoodsList.m_aIds[m_nGoodsListPos];
        // With a window the change travels as a message, and SendMessage returns only when
        // OnChangeGoods is done; without one the handler is called directly.
        if (::IsWindow(GetSafeHwnd()))
            SendMessage(WM_GRAPH_CHANGEGOODS, (WPARAM)wGoods, 0);
        else
            OnChangeGoods((WPARAM)wGoods, 0);
    };
    if (nKey == VK_PRIOR)
    {
        // An empty list has u = -1, so position 0 also lands here and nothing is sent. At position
        // 0 of a filled list PageUp stays put but still sends the first goods again.
        if (m_nGoodsListPos > u)
        {
            m_nGoodsListPos = 0;
            return;
        }
        if (m_nGoodsListPos > 0)
            m_nGoodsListPos--;
        send();
    }
    else if (nKey == VK_NEXT && n > 0)
    {
        // A position past the end restarts at the first goods and sends it; on the last goods the
        // key does nothing.
        if (m_nGoodsListPos > u)
            m_nGoodsListPos = 0;
        else if (m_nGoodsListPos == u)
            return;
        else if (m_nGoodsListPos < u)
            m_nGoodsListPos++;
        send();
    }
}

void CGraphPane::OnCursorKey(int nKey)
{
    MoveCursorByKey(nKey);
}

// Everything drawn at the old bar is taken off before MoveCursorBy changes the cursor; afterwards
// the old position would no longer be known and the old marks would stay on the screen.
void CGraphPane::MoveCursorByKey(int nKey)
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL)
        return;
    // 1: the price-cross marks of the day-or-longer K-lines and the time charts off at the old bar.
    DrawCursorKeyMarks(0);
    // 2
    int nStep = 1;
    // Ctrl moves an eighth of the visible bars: 100 bars give 12, while 5 bars would give 0 and
    // are raised to 1.
    if (::GetKeyState(VK_CONTROL) < 0)
        nStep = std::max(1, pMain->GetVisibleBarCount() / 8);
    if (m_ptCursor.x >= 0)
        DrawCrossHair(m_ptCursor.x, m_ptCursor.y, NULL); // off at the old bar
    MoveCursorBy(nKey == VK_LEFT ? -nStep : nStep);
    // 3: the marks at the new bar (the move keeps the mark's bar with the cursor), the cross-hair,
    // the titles, the price cross and the bar-value window; only what changed is drawn.
    DrawCursorKeyMarks(1);
    MoveCrossToBar(m_nCursorBar);
    if (m_ptCursor.x >= 0)
        DrawCrossHair(m_ptCursor.x, m_ptCursor.y, NULL);
    DrawCursorTitles();
    DrawBarValues(m_nCursorBar);
}

void CGraphPane::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // 1
    if (::GetCapture() == GetSafeHwnd())
        return;
    const CPoint ptLogical = DeviceToLogical(point);
    int nRegion = -1;
    {
        // The block releases the client DC before a dialog opens. The first graph that reports a
        // region becomes the active one, and the commands sent below depend on that choice.
        CClientDC dc(this);
        PrepareDC(&dc);
        for (int i = 0; i < GetGraphCount() && nRegion < 0; i++)
        {
            nRegion = GetGraph(i)->HitTestRegion(&dc, ptLogical.x, ptLogical.y);
            if (nRegion >= 0)
                m_nActiveGraph = i;
        }
    }
    auto command = [&](UINT nID) { SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0); };
    // 2
    switch (nRegion)
    {
    case 0:
        OnChooseGoods();
        break;
    case 1:
    {
        CChartSwitchDlg dlg(CHART_SWITCH_INDICATORS, this);
        if (dlg.DoModal() != IDOK || dlg.m_nSel < 0) // a picker without a choice does nothing
            break;
        // The order must match the rows of the indicator picker. Row 6 is the time chart, row 7
        // the two-way volume, and later rows count formulas from 0, so row 10 sends
        // ID_GRAPH_FORMULA_FIRST + 2.
        static const UINT kCharts[] = {ID_GRAPH_KLINE, ID_GRAPH_BAR,  ID_GRAPH_CLOSE_PRICE,
                                       ID_GRAPH_OX,    ID_GRAPH_TOWER, ID_GRAPH_NEW_PRICE_LINE};
        if (dlg.m_nSel < 6)
            command(kCharts[dlg.m_nSel]);
        else if (dlg.m_nSel == 6)
        {
            CGraph* pActive = GetGraph(m_nActiveGraph);
            if (pActive != NULL && ChangeMainGraph(m_nActiveGraph, "TIME", pActive->m_rectGraph))
            {
                InvalidateRect(NULL, FALSE);
                UpdateWindow();
            }
        }
        else if (dlg.m_nSel == 7)
            command(ID_GRAPH_TWO_WAY_VOLUME);
        else
            command(ID_GRAPH_FORMULA_FIRST + (dlg.m_nSel - 8));
        break;
    }
    case 2:
    {
        CChartSwitchDlg dlg(CHART_SWITCH_SCALES, this);
        if (dlg.DoModal() == IDOK && dlg.m_nSel >= 0 && dlg.m_nSel <= 2)
            command(ID_GRAPH_SCALE_LINEAR + dlg.m_nSel);
        break;
    }
    case 3:
    {
        CChartSwitchDlg dlg(CHART_SWITCH_PERIODS, this);
        if (dlg.DoModal() == IDOK && dlg.m_nSel >= 0 && dlg.m_nSel <= 8)
            command(ID_GRAPH_PERIOD_DAY + dlg.m_nSel);
        break;
    }
    case 4:
        if (m_nMouseMode == 0)
            SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        break;
    default:
        break;
    }
    (void)nFlags;
}

// Passes nFlag on to DrawExtra of the graphs concerned: MoveCursorByKey gives 0 before the move
// and 1 after it. Without a hover bar, a window or the cost distribution there is nothing to draw.
void CGraphPane::DrawCursorKeyMarks(int nFlag)
{
    if (!m_bShowCostDistribution || m_nHoverBar == GRAPH_NO_HOVER_BAR || !::IsWindow(GetSafeHwnd()))
        return;
    CClientDC dc(this);
    PrepareDC(&dc);
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        if ((pGraph->m_wGraphType == GRAPH_KLINE && m_nPeriod >= 1440) || pGraph->m_wGraphType == GRAPH_TIME)
            pGraph->DrawExtra(&dc, m_nHoverBar, nFlag);
    }
}
