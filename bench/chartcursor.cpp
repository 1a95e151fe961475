// Speed of the chart pane's cross-hair: mouse moves in mode 1 over a
// 1,280 x 800 pane with a K-line, a volume and a MACD graph of 2,000 bars,
// whose titles show the values of the bar under the cursor; each move is the
// pane's own handling of WM_MOUSEMOVE and whatever paint it asks for (the
// cross-hair and the titles drawn over the painted picture), followed by
// UpdateWindow, which runs a paint the move asked for. Goal: a move within 3
// times the reference and under 8 ms. For comparison, cursor_move_full_repaint:
// the same moves with the whole pane painted again each time;
// cursor_move_graph_draws: the graph bodies drawn per measured move (a move
// painted in full draws three; one over the kept picture none).
//
// The reference, in the same run, in three forms:
// - client_bitblt: one BitBlt of the client area onto a window DC held for
//   the whole loop, nothing else (cursor_move_ratio).
// - client_bitblt_update: the same BitBlt followed by the UpdateWindow that
//   follows each measured move (cursor_move_ratio_update).
// - client_bitblt_handler: the BitBlt as a mouse-move handler has to do it, on
//   a window DC taken and given back within the message, followed by the same
//   UpdateWindow (cursor_move_ratio_handler).
// The goal is judged by cursor_move_ratio_handler: the move must take a
// window DC for its drawing on every message (a DC is never kept past the
// message that got it) and is measured with the UpdateWindow after it, so this
// form of the reference takes the same steps around its drawing. Under Wine
// those steps are not free: UpdateWindow is two round trips to the Wine server
// (0.04-0.2 ms on this machine), and after a window DC was taken and given
// back it also handles the X requests that giving the DC back made (0.1-0.3 ms
// with them). Neither loop hands its pixels to the X server on each step: Wine
// copies a window's drawn area there when 50 ms have passed since drawing
// began, at the end of a paint, or when the thread waits for messages, so both
// pay that copy about once every 50 ms. The other forms are printed so that
// each step's share shows.
#include "BenchResult.h"
#include "BenchChartPane.h"
#include "BenchClock.h"
#include "Graph.h"
#include "GraphPane.h"
#include "LanguageScope.h"
#include "PeriodRecord.h"

#include "FrameWnd.h"
#include "WinApp.h"

#include <vector>

namespace
{
const int PANE_WIDTH = 1280;
const int PANE_HEIGHT = 800;
const int BARS = 2000;
const int MOVES = 200;

std::vector<CPeriodRecord> g_bars;
int g_nGraphDraws = 0; // the graphs' bodies drawn (a move over the kept picture draws none)

// One graph over the bench's bars: candles for the main graph, a line of a
// field for the others.
class CBenchGraph : public CGraph
{
public:
    CBenchGraph(const CRect& rect, CGraphPane* pPane, WORD wType, const char* pszName, BOOL bCandles)
        : CGraph(rect, pPane), m_strName(pszName), m_bCandles(bCandles)
    {
        m_wGraphType = wType;
    }
    CString m_strName;
    BOOL m_bCandles;
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        int n = (int)g_bars.size();
        int nLastIndex = n + (*pnLast > -1 ? -1 : *pnLast);
        int nCount = *pwCount < nLastIndex + 1 ? *pwCount : nLastIndex + 1;
        *pnLast = nLastIndex - n;
        *pwCount = (WORD)(nCount < 0 ? 0 : nCount);
        return nCount > 0 ? &g_bars[nLastIndex - nCount + 1] : NULL;
    }
    float Value(const CPeriodRecord& bar) const
    {
        return m_bCandles ? (float)bar.m_nClose : (m_wGraphType == GRAPH_VOLUME ? (float)bar.m_nVolume
                                                                                : (float)(bar.m_nClose - bar.m_nOpen));
    }
    void ReadData(void* pRecords, WORD wCount, int, float* pfMax, float* pfMin) override
    {
        const CPeriodRecord* p = (const CPeriodRecord*)pRecords;
        for (int i = 0; i < wCount; i++)
        {
            float fHigh = m_bCandles ? (float)p[i].m_nHigh : Value(p[i]);
            float fLow = m_bCandles ? (float)p[i].m_nLow : Value(p[i]);
            if (fHigh > *pfMax)
                *pfMax = fHigh;
            if (fLow < *pfMin)
                *pfMin = fLow;
        }
    }
    CString GetGraphName() override { return m_strName; }
    // The title: the bar under the cursor.
    void GetValueText(CTime*, CString* pText) override
    {
        const int n = (int)g_bars.size();
        const int nBar = n + m_nFirstIndex + m_pPane->m_nCursorBar;
        if (nBar < 0 || nBar >= n)
            return;
        const CPeriodRecord& bar = g_bars[nBar];
        pText->Format("%s(%d,%d,%d,%d)", (LPCSTR)m_strName, bar.m_nOpen, bar.m_nHigh, bar.m_nLow, bar.m_nClose);
    }
    void DrawPureGraph(CRect*, CDC* pDC) override
    {
        g_nGraphDraws++;
        int nLast = m_nLastIndex;
        WORD wCount = (WORD)(m_nLastIndex - m_nFirstIndex + 1);
        const CPeriodRecord* p = (const CPeriodRecord*)GetPeriodData(&nLast, &wCount);
        if (p == NULL)
            return;
        std::vector<AnalysisPoint> values(m_bCandles ? wCount * 4 : wCount);
        for (int i = 0; i < wCount; i++)
        {
            if (m_bCandles)
            {
                const int nPrices[4] = {p[i].m_nOpen, p[i].m_nHigh, p[i].m_nLow, p[i].m_nClose};
                for (int k = 0; k < 4; k++)
                {
                    values[i * 4 + k].m_fValue = (float)nPrices[k];
                    values[i * 4 + k].m_nPosition = m_nFirstIndex + i;
                }
            }
            else
            {
                values[i].m_fValue = Value(p[i]);
                values[i].m_nPosition = m_nFirstIndex + i;
            }
        }
        std::vector<POINT> points(values.size());
        ValueToY(values.data(), points.data(), (int)values.size(), 3);
        CPen pen(PS_SOLID, 0, m_crUp);
        CPen* pOld = pDC->SelectObject(&pen);
        if (m_bCandles)
            for (int i = 0; i < wCount; i++)
            {
                POINT wick[2] = {points[i * 4 + 1], points[i * 4 + 2]};
                DrawPolyline(pDC, wick, 2);
            }
        else
            DrawPolyline(pDC, points.data(), (int)points.size());
        pDC->SelectObject(pOld);
    }
};
} // namespace

int main()
{
    CWinApp app("chartcursor bench");
    testsupport::LanguageScope language("QuovexChinese.dll");
    if (!language.Loaded())
    {
        bench::Error("no language library\n");
        return 1;
    }
    g_bars.resize(BARS + 100);
    for (size_t i = 0; i < g_bars.size(); i++)
    {
        CPeriodRecord& bar = g_bars[i];
        bar.m_time = 946684800 + (INT32)i * 86400;
        bar.m_nOpen = 1000 + (int)(i * 37) % 200;
        bar.m_nClose = 1000 + (int)(i * 53) % 200;
        bar.m_nHigh = (bar.m_nOpen > bar.m_nClose ? bar.m_nOpen : bar.m_nClose) + 5;
        bar.m_nLow = (bar.m_nOpen < bar.m_nClose ? bar.m_nOpen : bar.m_nClose) - 5;
        bar.m_nVolume = 10000 + (int)(i * 71) % 5000;
    }
    CFrameWnd* pFrame = NULL;
    CGraphPane* pPane =
        bench::MakeChartPane("chartcursor bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, PANE_WIDTH, PANE_HEIGHT),
                             CRect(0, 0, PANE_WIDTH, PANE_HEIGHT), 1, &pFrame);
    if (pPane == NULL)
        return 1;
    pPane->m_nBarCount = BARS;
    const CRect rcAll(0, PANE_HEIGHT, PANE_WIDTH, 0);
    pPane->m_arGraphs.Add(new CBenchGraph(rcAll, pPane, GRAPH_KLINE, "K线", TRUE));
    pPane->m_arGraphs.Add(new CBenchGraph(rcAll, pPane, GRAPH_VOLUME, "成交量", FALSE));
    pPane->m_arGraphs.Add(new CBenchGraph(rcAll, pPane, GRAPH_FORMULA, "MACD", FALSE));
    CRect rcClient(0, 0, PANE_WIDTH, PANE_HEIGHT);
    pPane->LayoutGraphs(&rcClient, FALSE);
    pFrame->ShowWindow(SW_SHOW);
    pPane->InvalidateRect(NULL, TRUE);
    pPane->UpdateWindow();

    // Mode 1: the cursor shown.
    pPane->m_nMouseMode = 1;
    pPane->m_bCursorValues = 1;
    CGraph* pMain = pPane->GetGraph(0);
    const int nLeft = pMain->m_rectPlot.left + 2, nRight = pMain->m_rectPlot.right - 2;
    const int nY = PANE_HEIGHT / 3;
    auto move = [&](int i)
    {
        const int x = nLeft + (i * 7) % (nRight - nLeft);
        pPane->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, nY));
        pPane->UpdateWindow();
    };
    for (int i = 0; i < 10; i++)
        move(i); // warm-up
    const int nDrawsBefore = g_nGraphDraws;
    double fStart = bench::Now();
    for (int i = 0; i < MOVES; i++)
        move(i);
    ::GdiFlush();
    const double fMove = bench::MillisecondsSince(fStart) / MOVES;
    const double fMoveDraws = (double)(g_nGraphDraws - nDrawsBefore) / MOVES;

    // The same moves with the whole pane painted again each time.
    fStart = bench::Now();
    for (int i = 0; i < MOVES; i++)
    {
        pPane->InvalidateRect(NULL, FALSE);
        move(i);
    }
    ::GdiFlush();
    const double fRepaint = bench::MillisecondsSince(fStart) / MOVES;

    // The reference: the client area copied once from a memory bitmap.
    HDC hWindow = ::GetDC(pPane->m_hWnd);
    HDC hMem = ::CreateCompatibleDC(hWindow);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindow, PANE_WIDTH, PANE_HEIGHT);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hWindow, 0, 0, PANE_WIDTH, PANE_HEIGHT, hMem, 0, 0, SRCCOPY);
    fStart = bench::Now();
    for (int i = 0; i < MOVES; i++)
        ::BitBlt(hWindow, 0, 0, PANE_WIDTH, PANE_HEIGHT, hMem, 0, 0, SRCCOPY);
    ::GdiFlush();
    const double fBlit = bench::MillisecondsSince(fStart) / MOVES;
    // The same copy, followed by what follows every measured move.
    fStart = bench::Now();
    for (int i = 0; i < MOVES; i++)
    {
        ::BitBlt(hWindow, 0, 0, PANE_WIDTH, PANE_HEIGHT, hMem, 0, 0, SRCCOPY);
        pPane->UpdateWindow();
    }
    ::GdiFlush();
    const double fBlitUpdate = bench::MillisecondsSince(fStart) / MOVES;
    // The copy as a message handler makes it, on a window DC of its own, and the same UpdateWindow.
    fStart = bench::Now();
    for (int i = 0; i < MOVES; i++)
    {
        HDC hHandler = ::GetDC(pPane->m_hWnd);
        ::BitBlt(hHandler, 0, 0, PANE_WIDTH, PANE_HEIGHT, hMem, 0, 0, SRCCOPY);
        ::ReleaseDC(pPane->m_hWnd, hHandler);
        pPane->UpdateWindow();
    }
    ::GdiFlush();
    const double fBlitHandler = bench::MillisecondsSince(fStart) / MOVES;
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
    ::ReleaseDC(pPane->m_hWnd, hWindow);

    bench::Report("cursor_move", fMove, "ms");
    bench::Report("cursor_move_full_repaint", fRepaint, "ms");
    bench::Report("cursor_move_graph_draws", fMoveDraws, "per move");
    bench::Report("client_bitblt", fBlit, "ms");
    bench::Report("client_bitblt_update", fBlitUpdate, "ms");
    bench::Report("client_bitblt_handler", fBlitHandler, "ms");
    bench::Report("cursor_move_ratio", fBlit > 0 ? fMove / fBlit : 0.0, "x");
    bench::Report("cursor_move_ratio_update", fBlitUpdate > 0 ? fMove / fBlitUpdate : 0.0, "x");
    bench::Report("cursor_move_ratio_handler", fBlitHandler > 0 ? fMove / fBlitHandler : 0.0, "x");
    bench::Goal("cursor_move_ratio_handler", fBlitHandler > 0 ? fMove / fBlitHandler : 0.0, bench::GOAL_AT_MOST, 3,
                "x");
    bench::Goal("cursor_move", fMove, bench::GOAL_BELOW, 8, "ms");
    pFrame->DestroyWindow();
    return bench::ExitCode();
}
