// The chart pane's input: the cursor and the crosses, the bar-data window,
// the mouse modes, the keys and typed texts, and the analysis-line tools. A
// real pane in a frame, fake graphs over fixture bars, the command work of
// the pane's later commands recorded.
#include "ChartPaneTestSupport.h"

#include "AnalysisMgr.h"
#include "BarDataWnd.h"
#include "ChartIds.h"
#include "FormatHelpers.h"
#include "GdiTestSupport.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "MessagePump.h"
#include "ModalAnswerer.h"
#include "ModelServices.h"
#include "NeighbourServices.h"
#include "QuoteIds.h"
#include "QuotePane.h"
#include "QuotePaneFormat.h"
#include "PaneFactory.h"
#include "ResourceHandle.h"
#include "TimerSource.h"
#include "UserDirScope.h"
#include "ToolsServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

using namespace panetest;

namespace
{
// The pane with the command work of the later commands recorded.
class CRecordingPane : public CGraphPane
{
public:
    // One text per overridden call, in call order. The tests clear the list before acting and
    // compare whole strings, so the formats below are part of what they check: changing one breaks
    // the expectations further down.
    std::vector<std::string> m_calls;
    BOOL m_bChangeResult = TRUE;
    // Formats like printf into a 256-byte buffer and appends the result. vsnprintf cuts a longer
    // text and still ends it with a zero, so a long typed text cannot overrun the buffer, but it
    // would be recorded shortened.
    void Note(const char* pszFormat, ...)
    {
        char sz[256];
        va_list args;
        va_start(args, pszFormat);
        vsnprintf(sz, sizeof(sz), pszFormat, args);
        va_end(args);
        m_calls.push_back(sz);
    }
    // Records the call instead of building a chart, so the pane's graph array stays as the caller
    // left it. The cast gives %s a plain char pointer, and the rectangle is written as left, top,
    // right, bottom. The caller gets m_bChangeResult, TRUE unless a test sets it.
    BOOL ChangeMainGraph(int n, CString s, CRect r) override
    {
        Note("ChangeMainGraph %d %s %ld,%ld,%ld,%ld", n, (LPCSTR)s, r.left, r.top, r.right, r.bottom);
        return m_bChangeResult;
    }
    void ShowLayoutSlot(int n) override { Note("ShowLayoutSlot %d", n); }
    void EditDisplaySettings(int n) override { Note("EditDisplaySettings %d", n); }
    void OnKeyLineDraw(int k) override { Note("KeyLineDraw %d", k); }
    void OnCursorKey(int k) override { Note("CursorKey %d", k); }
    void OnGoodsListKey(int k) override { Note("GoodsListKey %d", k); }
    void OnPeriodKey(int k) override { Note("PeriodKey %d", k); }
    void OnMainIndicatorKey(int k) override { Note("MainIndicatorKey %d", k); }
    void OnNextIndicatorFormula() override { Note("NextIndicatorFormula"); }
    void OnShowTickChart() override { Note("ShowTickChart"); }
    // Besides recording the call it stores the period, so pane code that runs after the change
    // sees the new one, as when a chart name typed on period 0 first switches to 1440.
    void SetPeriod(int nPeriod, BOOL bReload) override
    {
        Note("SetPeriod %d %d", nPeriod, bReload);
        m_nPeriod = nPeriod;
    }
};

// A graph that counts its key calls and gives bar values for the bar-data window.
class CInputGraph : public charttest::CTestGraph
{
public:
    CInputGraph(const CRect& rect, CGraphPane* pPane, WORD wType) : CTestGraph(rect, pPane, wType) {}
    std::vector<UINT> m_keys;
    // Counts paints of this graph. A test sets it to 0 just before the action, so a later 0 proves
    // that the action led to no repaint.
    int m_nDraws = 0;
    // FALSE makes ScrollBars fail without moving the indices, which looks to the pane like the end
    // of the data in either direction. TRUE leaves the answer to the base class.
    BOOL m_bScrolls = TRUE;
    // In order: open, high, low, close, volume, amount and the reference price. With the reference
    // at 10.0 the open 10.5 counts as risen, the low 9.75 as fallen and the close 10.0 as equal,
    // so one bar covers all three colours.
    double m_values[7] = {10.5, 11.25, 9.75, 10.0, 123456.0, 98765432.0, 10.0};
    BYTE m_kinds[5] = {6, 6, 6, 6, 6};
    std::string m_strTime = "2004/02/10";
    // Returns TRUE, so the key counts as handled. A test that expects the graph to get the key
    // looks for exactly one entry in m_keys.
    BOOL OnKeyDown(UINT nChar, UINT, UINT) override
    {
        m_keys.push_back(nChar);
        return TRUE;
    }
    void Draw(CDC* pDC, int nFlag) override
    {
        m_nDraws++;
        CTestGraph::Draw(pDC, nFlag);
    }
    BOOL ScrollBars(int nCommand) override { return m_bScrolls && CTestGraph::ScrollBars(nCommand); }
    // Gives the same values for whichever bar is asked for, as pointers into this object. They
    // hold while the graph lives, and a test that changes m_values sees the change at the next
    // DrawBarValues.
    void GetTimeText(int, const char** ppText, const double** ppValues, const BYTE** ppFlags) override
    {
        *ppText = m_strTime.c_str();
        *ppValues = m_values;
        *ppFlags = m_kinds;
    }
};

// One live price item per goods of the fixture.
class CTestPrices : public CGoodsPriceManager
{
public:
    // Puts itself in the global price manager's place, after the initializer has kept the old
    // pointer for the destructor to put back. Objects that do this must go in the reverse order of
    // their making, or a pointer to a dead one would stay in the global.
    CTestPrices() : m_pOld(GpGoodsPriceManager) { GpGoodsPriceManager = this; }
    ~CTestPrices() override { GpGoodsPriceManager = m_pOld; }
    // A linear search where the first match wins. NULL stands for goods without a live price, the
    // state the tests reach by clearing m_items.
    CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) override
    {
        for (auto& item : m_items)
            if (item.m_PriceItem.m_wGoodsId == wGoodsId)
                return &item;
        return NULL;
    }
    // The goods must already be in GpGoodsManager, because its main info is looked up here once
    // and kept in the item. The reference returned stays good through later calls, but not past a
    // clear of m_items.
    CGoodsPriceExItem& Add(WORD wGoodsId)
    {
        m_items.emplace_back();
        m_items.back().m_PriceItem.m_wGoodsId = wGoodsId;
        m_items.back().m_pGoods = GpGoodsManager->GetGoodsMainInfo(wGoodsId);
        return m_items.back();
    }
    // A deque, because adding at its end leaves references to the earlier items valid. With a
    // vector, the item a test keeps from Add could move when Open adds another.
    std::deque<CGoodsPriceExItem> m_items;

private:
    CGoodsPriceManager* m_pOld;
};

// The pane's client area as it shows on the screen.
std::vector<DWORD> ScreenBytes(CWnd* pWnd)
{
    CRect rc;
    pWnd->GetClientRect(&rc);
    CDibCanvas canvas(rc.Width(), rc.Height());
    // The pixels come from the window's own DC, so lines drawn straight onto the window are seen
    // as they stand, with no repaint in between that would wipe them.
    HDC hdc = ::GetDC(pWnd->m_hWnd);
    ::BitBlt(canvas.m_dc.GetSafeHdc(), 0, 0, rc.Width(), rc.Height(), hdc, 0, 0, SRCCOPY);
    ::ReleaseDC(pWnd->m_hWnd, hdc);
    return canvas.Snapshot();
}

// "" when the two pictures agree, else how many pixels differ and where.
std::string Diff(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int nWidth = 600)
{
    if (a.size() != b.size())
        return "sizes differ";
    // The corners start beyond any real pixel, the low ones at 1 << 30 and the high ones at -1, so
    // the first difference sets all four.
    int n = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i])
        {
            n++;
            // The snapshot is one run of rows, so the index splits by the width: at width 600,
            // index 1205 is x 5 in row 2. nWidth must be the width the snapshots were taken with,
            // or the reported place is wrong; whether they differ does not depend on it.
            int x = (int)(i % nWidth), y = (int)(i / nWidth);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (n == 0)
        return "";
    char sz[128];
    snprintf(sz, sizeof(sz), "%d pixels in (%d,%d)-(%d,%d)", n, x0, y0, x1, y1);
    return sz;
}

class PaneInput : public PaneFixture
{
protected:
    // The cast is unchecked and holds because NewPane below creates a CRecordingPane. A fixture
    // that overrides NewPane with another class must not use Pane().
    CRecordingPane* Pane() { return static_cast<CRecordingPane*>(m_pPane); }
    CGraphPane* NewPane() override { return new CRecordingPane; }
    // The rectangle has its top at kClientHeight and its bottom at 0, as logical y grows upward.
    // The first graph added is the main graph, index 0. It reads the fixture's m_bars through a
    // pointer, so resizing m_bars changes the data under graphs already made.
    CInputGraph* AddInputGraph(WORD wType = GRAPH_KLINE)
    {
        CInputGraph* pGraph = new CInputGraph(CRect(0, kClientHeight, kClientWidth, 0), m_pPane, wType);
        pGraph->m_pBars = &m_bars;
        m_pPane->m_arGraphs.Add(pGraph);
        return pGraph;
    }
    // A key as the message loop delivers it (the pane's and frames' pre-translation first).
    void Key(UINT nKey)
    {
        // Posted and not sent: a sent message goes straight to the window procedure and would skip
        // PreTranslateMessage, where keys can be taken before the pane sees them. The 1 is the
        // repeat count.
        m_pPane->PostMessage(WM_KEYDOWN, nKey, 1);
        Pump();
    }
    // Runs until the queue is empty, so what a test posted, and what those messages posted in
    // turn, is done when it returns.
    void Pump()
    {
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        {
            // A quit message is dropped, so that one left in the queue does not keep the messages
            // behind it from being handled.
            if (msg.message == WM_QUIT)
                continue;
            // TRUE means the message was used up in pre-translation, and it must then not be
            // dispatched as well, or a key would act twice.
            if (!m_pApp->PreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    }
    // A device point at a logical point of the pane.
    CPoint Device(CPoint ptLogical) const { return CPoint(ptLogical.x, kClientHeight - ptLogical.y); }
    // Packs x into the low and y into the high 16 bits, as mouse messages carry them. The point
    // must be in device pixels, so a logical one goes through Device first: with a height of 400,
    // logical y 100 becomes 300.
    LPARAM At(CPoint ptDevice) const { return MAKELPARAM(ptDevice.x, ptDevice.y); }
};

// ---- Line kinds ------------------------------------------------------------------------------------

TEST(LineKinds, BitFlagsAndMirror)
{
    // With several bits set the highest one counts: 3 is 1 + 2 and gives index 1. 128, 0 and -4
    // lie outside the seven kinds and give 0, the same answer as flag 1, so a caller cannot tell a
    // bad flag from the result.
    struct
    {
        int nFlag, nIndex;
    } toIndex[] = {{1, 0}, {2, 1}, {3, 1}, {64, 6}, {128, 0}, {0, 0}, {-4, 0}};
    for (auto& c : toIndex)
        EXPECT_EQ(c.nIndex, Gf_BitFlagToIndex(c.nFlag)) << c.nFlag;
    // The way back is 1 shifted left by the index, so index 5 gives 32. The lists of line records
    // are found by index while tools and lines carry the flag, so both directions must agree.
    struct
    {
        int nIndex, nFlag;
    } toFlag[] = {{0, 1}, {1, 2}, {5, 32}, {6, 64}};
    for (auto& c : toFlag)
        EXPECT_EQ(c.nFlag, Gf_IndexToBitFlag(c.nIndex)) << c.nIndex;
    // Mirroring about y 150 gives 2 * 150 - y: 100 becomes 200 and 130 becomes 170. The x values
    // stay 5 and 9 although 77 is passed as well.
    CPoint pts[2] = {CPoint(5, 100), CPoint(9, 130)};
    CGraphPane::MirrorPoints(pts, 77, 150, 2);
    EXPECT_EQ(CPoint(5, 200), pts[0]);
    EXPECT_EQ(CPoint(9, 170), pts[1]);
}

// ---- Cursor ----------------------------------------------------------------------------------------

TEST_F(PaneInput, DeviceToLogicalMapsAsThePreparedWindowDC)
{
    AddInputGraph();
    ShowGraphs();
    // Before any paint (no memory DC), after one, and after a new size.
    for (int nCase = 0; nCase < 3; nCase++)
    {
        if (nCase == 1)
        {
            m_pPane->InvalidateRect(NULL, FALSE);
            m_pPane->UpdateWindow();
        }
        if (nCase == 2)
        {
            // The client area shrinks by 37 and 53 pixels. As y is counted from the bottom, a
            // mapping that kept the height of the last paint would now be 53 off.
            m_pPane->SetWindowPos(NULL, 0, 0, kClientWidth - 37, kClientHeight - 53, SWP_NOMOVE | SWP_NOZORDER);
            m_pPane->UpdateWindow();
        }
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        // The last two points lie outside the client area. A pane that holds the mouse capture
        // gets such coordinates, negative ones too, so they must map by the same rule.
        for (CPoint pt : {CPoint(0, 0), CPoint(5, 7), CPoint(kClientWidth - 1, kClientHeight - 1), CPoint(300, 20),
                          CPoint(-4, -9), CPoint(kClientWidth + 10, kClientHeight + 3)})
        {
            CPoint ptExpected = pt;
            dc.DPtoLP(&ptExpected);
            EXPECT_EQ(ptExpected, m_pPane->DeviceToLogical(pt)) << nCase << ": " << pt.x << "," << pt.y;
        }
    }
}

TEST_F(PaneInput, CrossHairDrawnTwiceRestoresTheBytesAndSetsTheCrossBar)
{
    CInputGraph* pMain = AddInputGraph();
    // A fixed scale from -100 to 100 puts the plot's lower half below zero. The test point 5 above
    // the bottom edge is then surely negative, and no value label mixes with the lines.
    pMain->m_fFixedMin = -100.0f;
    pMain->m_fFixedMax = 100.0f;
    AddInputGraph(GRAPH_VOLUME);
    ShowGraphs();
    const std::vector<DWORD> before = ScreenBytes(m_pPane);
    const CRect& rc = pMain->m_rectPlot;
    // Low in the main graph, where the value is below 0: nothing but the lines is drawn.
    const CPoint pt((rc.left + rc.right) / 2, rc.bottom + 5);
    // Drawing the same cross twice takes it away again, so whoever removes a cross must pass the x
    // and y it was drawn with. Other values would leave the old lines and add new ones.
    m_pPane->DrawCrossHair(pt.x, pt.y, NULL);
    EXPECT_NE(before, ScreenBytes(m_pPane));
    m_pPane->DrawCrossHair(pt.x, pt.y, NULL);
    EXPECT_EQ("", Diff(before, ScreenBytes(m_pPane)));
    POINT p = pt;
    AnalysisPoint value;
    pMain->YToValue(&p, &value, 1, 0);
    // The cross bar counts from the first visible bar, while a position counts records up to -1
    // for the newest. With the view starting at -100, the record at -70 is bar 30.
    EXPECT_EQ(value.m_nPosition - pMain->m_nFirstIndex, m_pPane->m_nCrossBar);
}

TEST_F(PaneInput, CrossHairLabelDecimalsByGraph)
{
    CInputGraph* pMain = AddInputGraph();
    ShowGraphs();
    // The name 成交量 forces 0 decimals, whatever the graph says. GRAPH_PRICE_DIVIDE shows at least
    // 2, so 0 and 1 become 2 while 3 stays. The last row is a plain graph, which uses its own
    // number unchanged.
    struct Case
    {
        const char* pszName;
        WORD wType;
        WORD wDecimals;
        int nExpected;
    } cases[] = {{"成交量", GRAPH_KLINE, 3, 0}, {"K", GRAPH_PRICE_DIVIDE, 0, 2}, {"K", GRAPH_PRICE_DIVIDE, 1, 2},
                 {"K", GRAPH_PRICE_DIVIDE, 3, 3}, {"K", GRAPH_KLINE, 1, 1}};
    for (const Case& c : cases)
    {
        pMain->m_strName = c.pszName;
        pMain->m_wGraphType = c.wType;
        pMain->m_wDecimals = c.wDecimals;
        CDibCanvas canvas(kClientWidth, kClientHeight, RGB(0, 0, 0));
        m_pPane->PrepareDC(&canvas.m_dc);
        // White on the black canvas, so the label can be told from the background by asking
        // whether a pixel is black.
        m_pPane->m_crCursor = RGB(255, 255, 255);
        const int y = (pMain->m_rectPlot.top + pMain->m_rectPlot.bottom) / 2;
        m_pPane->DrawCrossHair(pMain->m_rectPlot.left + 5, y, &canvas.m_dc);
        // The label's width: one "5" per character of the value's text.
        POINT p = {pMain->m_rectPlot.left + 5, y};
        AnalysisPoint value;
        pMain->YToValue(&p, &value, 1, 0);
        CString strExpected = Gf_DoubleToStr(value.m_fValue, c.nExpected);
        CRect bounds;
        // Only the label lies right of the vertical line and above the horizontal one.
        CDibCanvas label(kClientWidth, kClientHeight, RGB(0, 0, 0));
        m_pPane->PrepareDC(&label.m_dc);
        label.m_dc.SelectObject(m_pPane->GetStyleFont(GRAPH_STYLE_AXIS_FONT));
        label.m_dc.SetTextColor(RGB(255, 255, 255));
        label.m_dc.SetBkMode(TRANSPARENT);
        label.m_dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
        // The width is the number of characters times the width of a "5", not the measured text.
        // If a "5" is 6 pixels wide, "12.34" takes 30, and its centre lies 15 left of the plot's
        // right edge.
        const int nWidth = strExpected.GetLength() * label.m_dc.GetTextExtent("5", 1).cx;
        label.m_dc.TextOut(pMain->m_rectPlot.right - nWidth / 2, y, strExpected);
        // One pixel row through the digits, 3 above the horizontal line. The subtraction turns the
        // logical y into a canvas row, where smaller numbers are higher up.
        const int nRow = kClientHeight - y - 3;
        // Starts 5 pixels right of the vertical line at left + 5, so the line itself is not taken
        // for a part of the label. Lit or unlit is compared, not the shade.
        for (int x = pMain->m_rectPlot.left + 10; x < pMain->m_rectPlot.right; x++)
            EXPECT_EQ(label.Pixel(x, nRow) != RGB(0, 0, 0), canvas.Pixel(x, nRow) != RGB(0, 0, 0))
                << c.pszName << " " << c.wType << " " << c.wDecimals << " x " << x;
    }
}

TEST_F(PaneInput, PriceCrossOnTheTickPeriodDrawsNothing)
{
    AddInputGraph();
    ShowGraphs();
    // Period 0 is the tick period. The answer (-1, -1) means that no cross was drawn, so a caller
    // has nothing to take away later; both values of the last argument must give it.
    m_pPane->m_nPeriod = 0;
    const std::vector<DWORD> before = ScreenBytes(m_pPane);
    EXPECT_EQ(CPoint(-1, -1), m_pPane->DrawPriceCross(-1, 3, TRUE));
    EXPECT_EQ(CPoint(-1, -1), m_pPane->DrawPriceCross(-1, 3, FALSE));
    EXPECT_EQ("", Diff(before, ScreenBytes(m_pPane)));
}

TEST_F(PaneInput, PriceCrossThroughThePointDrawnTwiceRestoresTheBytes)
{
    CInputGraph* pMain = AddInputGraph();
    ShowGraphs();
    const std::vector<DWORD> before = ScreenBytes(m_pPane);
    // With FALSE as its last argument DrawPriceCross goes through m_ptCross, a logical point, and
    // returns it. The second call below must find the same point there to remove the lines.
    m_pPane->m_ptCross = CPoint(pMain->m_rectPlot.left + 40, pMain->m_rectPlot.bottom + 50);
    EXPECT_EQ(m_pPane->m_ptCross, m_pPane->DrawPriceCross(0, 2, FALSE));
    EXPECT_NE(before, ScreenBytes(m_pPane));
    m_pPane->DrawPriceCross(0, 2, FALSE);
    EXPECT_EQ("", Diff(before, ScreenBytes(m_pPane)));
    // Without a cache record the cross from a record is not drawn.
    EXPECT_EQ(CPoint(-1, -1), m_pPane->DrawPriceCross(-5, 3, TRUE));
    EXPECT_EQ("", Diff(before, ScreenBytes(m_pPane)));
}

TEST_F(PaneInput, MoveCursorByAtBothEnds)
{
    CInputGraph* pMain = AddInputGraph();
    // Set before the graphs are laid out, so the view holds a part of the bars and leaves earlier
    // records for the page back further down.
    m_pPane->m_nBarCount = 100;
    ShowGraphs();
    const int nSpan = pMain->m_nLastIndex - pMain->m_nFirstIndex;
    ASSERT_GT(nSpan, 10);
    // Newest data on the last visible bar (no page forward to be had): moving forward changes nothing.
    ASSERT_EQ(-1, pMain->m_nLastIndex);
    // Refusing to scroll leaves the cursor no way past the last bar, so a step forward must put
    // neither the cursor nor the view out of range.
    pMain->m_bScrolls = FALSE;
    m_pPane->m_nCursorBar = nSpan;
    m_pPane->MoveCursorBy(1);
    EXPECT_EQ(nSpan, m_pPane->m_nCursorBar);
    EXPECT_EQ(-1, pMain->m_nLastIndex);
    pMain->m_bScrolls = TRUE;
    // First visible bar, one back with earlier records: the view pages back and
    // the cursor names the record just before the old first one.
    const int nOldFirst = pMain->m_nFirstIndex;
    m_pPane->m_nCursorBar = 0;
    m_pPane->m_bShowCostDistribution = 1;
    m_pPane->MoveCursorBy(-1);
    EXPECT_LT(pMain->m_nFirstIndex, nOldFirst);
    // The cursor bar is relative to the view, so it must be worked out again after paging. If the
    // view went from -100 to -120, the record before the old first is -101, and the cursor bar
    // becomes 19.
    EXPECT_EQ(nOldFirst - 1, pMain->m_nFirstIndex + m_pPane->m_nCursorBar);
    EXPECT_EQ(1, m_pPane->m_bShowCostDistribution);
    // m_nHoverBar holds the record's own index, not its place in the view, so it has to follow
    // both the cursor and a paged view. The switch for the cost distribution set above must
    // survive the move.
    EXPECT_EQ(m_pPane->m_nCursorBar + pMain->m_nFirstIndex, m_pPane->m_nHoverBar);
    // Forward past the end of an older view: the record after the one that was last.
    const int nLast = pMain->m_nLastIndex;
    // The page back left the view ending before the newest record, so the last visible bar now has
    // newer data after it and this step can page forward.
    m_pPane->m_nCursorBar = pMain->m_nLastIndex - pMain->m_nFirstIndex;
    m_pPane->MoveCursorBy(1);
    EXPECT_GT(pMain->m_nLastIndex, nLast);
    // The wanted record is the one after the old last. The minimum covers a page that brings the
    // new last index short of it, where the cursor stops at the end of the view.
    EXPECT_EQ(std::min(nLast + 1, pMain->m_nLastIndex), pMain->m_nFirstIndex + m_pPane->m_nCursorBar);
    // At the oldest data a back move is undone.
    m_bars.resize(50);
    // The indices are set by hand to match the 50 bars left: -50 is the oldest record and -1 the
    // newest. A page back has nowhere to go, so the cursor must return to 0 and not stay at -1.
    pMain->m_nFirstIndex = -50;
    pMain->m_nLastIndex = -1;
    m_pPane->m_nCursorBar = 0;
    m_pPane->MoveCursorBy(-1);
    EXPECT_EQ(0, m_pPane->m_nCursorBar);
    EXPECT_EQ(-50, pMain->m_nFirstIndex);
}

TEST_F(PaneInput, HideCursorAndEndLineDrawingByMode)
{
    AddInputGraph();
    ShowGraphs();
    // In mode 0 there is no cursor, and FALSE tells the caller that nothing was hidden. From mode
    // 1 the call returns TRUE, goes back to 0 and drops the cursor values.
    m_pPane->m_nMouseMode = 0;
    EXPECT_FALSE(m_pPane->HideCursor(TRUE));
    m_pPane->m_nMouseMode = 1;
    m_pPane->m_bCursorValues = 1;
    EXPECT_TRUE(m_pPane->HideCursor(FALSE));
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    EXPECT_EQ(0, m_pPane->m_bCursorValues);

    // A bar-data window in mode 2: the window goes, the line tool stays.
    m_pPane->m_nMouseMode = 2;
    // The line tool in use here shows that hiding the cursor in mode 2 is not the end of the
    // drawing: the mode stays 2 and the TRUE comes from the window that was closed.
    m_pPane->m_nLineTool = 4;
    m_pPane->m_pBarDataWnd = new CBarDataWnd(m_pPane);
    EXPECT_TRUE(m_pPane->HideCursor(TRUE));
    EXPECT_EQ(nullptr, m_pPane->m_pBarDataWnd);
    EXPECT_EQ(2, m_pPane->m_nMouseMode);

    // Outside modes 2 and 3 nothing changes.
    m_pPane->m_nMouseMode = 1;
    m_pPane->m_nLineTool = 8;
    m_pPane->m_nLineGraph = 0;
    m_pPane->m_bAcceptLiveData = 0;
    EXPECT_FALSE(m_pPane->EndLineDrawing());
    EXPECT_EQ(8, m_pPane->m_nLineTool);
    EXPECT_EQ(0, m_pPane->m_nLineGraph);
    EXPECT_EQ(0, m_pPane->m_bAcceptLiveData);
    m_pPane->m_nMouseMode = 3;
    // The mode to return to is read from m_nPrevMouseMode, so whoever enters mode 2 or 3 must have
    // filled it. Ending also clears the tool, sets the line's graph to -1 for none, and lets live
    // data in again.
    m_pPane->m_nPrevMouseMode = 1;
    m_pPane->m_byCrossPrice = 2;
    EXPECT_TRUE(m_pPane->EndLineDrawing());
    EXPECT_EQ(1, m_pPane->m_nMouseMode);
    EXPECT_EQ(0, m_pPane->m_nLineTool);
    EXPECT_EQ(-1, m_pPane->m_nLineGraph);
    EXPECT_EQ(0, m_pPane->m_byCrossPrice);
    EXPECT_EQ(1, m_pPane->m_bAcceptLiveData);
}

TEST_F(PaneInput, ToggleCursorByMainType)
{
    CTestPrices prices;
    // Goods 7 is what the pane shows, and ToggleCursor needs its live item. Without this line the
    // chart cases below would stay in mode 0 as the table cases do, and the test could not tell
    // them apart.
    prices.Add(7);
    CInputGraph* pMain = AddInputGraph(GRAPH_TIME_PRICE_VOLUME_TABLE);
    ShowGraphs();
    for (WORD wType : {GRAPH_TIME_PRICE_VOLUME_TABLE, GRAPH_PRICE_VOLUME_TABLE})
    {
        pMain->m_wGraphType = wType;
        m_pPane->ToggleCursor();
        EXPECT_EQ(0, m_pPane->m_nMouseMode) << wType;
        EXPECT_EQ(nullptr, m_pPane->m_pBarDataWnd) << wType;
    }
    // A close-price chart: the cursor without a window; twice gives the pixels back.
    pMain->m_wGraphType = GRAPH_CLOSE_PRICE;
    // The graph's type was changed behind the pane's back, so the whole area is painted once
    // before the picture to compare with is taken.
    m_pPane->InvalidateRect(NULL, TRUE);
    m_pPane->UpdateWindow();
    const std::vector<DWORD> before = ScreenBytes(m_pPane);
    m_pPane->ToggleCursor();
    EXPECT_EQ(1, m_pPane->m_nMouseMode);
    // The cursor starts on the last visible bar. As a place in the view that is last minus first,
    // for example 99 for records -100 to -1.
    EXPECT_EQ(pMain->m_nLastIndex - pMain->m_nFirstIndex, m_pPane->m_nCursorBar);
    EXPECT_EQ(nullptr, m_pPane->m_pBarDataWnd);
    EXPECT_NE(before, ScreenBytes(m_pPane));
    m_pPane->ToggleCursor();
    // Gives waiting paints time to reach the window before the pixels are compared.
    testsupport::PumpFor(20);
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    EXPECT_EQ("", Diff(before, ScreenBytes(m_pPane)));
    // A K-line chart makes the bar-data window.
    pMain->m_wGraphType = GRAPH_KLINE;
    m_pPane->ToggleCursor();
    ASSERT_NE(nullptr, m_pPane->m_pBarDataWnd);
    EXPECT_TRUE(::IsWindow(m_pPane->m_pBarDataWnd->GetSafeHwnd()));
    m_pPane->ToggleCursor();
    EXPECT_EQ(nullptr, m_pPane->m_pBarDataWnd);
    // Without a live item nothing is shown.
    prices.m_items.clear();
    m_pPane->ToggleCursor();
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
}

// ---- Bar-data window -------------------------------------------------------------------------------

class BarData : public PaneInput
{
protected:
    // A member, so it is the price manager from before SetUp until after TearDown, and the pane
    // can ask for prices the whole time.
    CTestPrices m_prices;
    CInputGraph* m_pMain = nullptr;
    void SetUp() override
    {
        // The base SetUp comes first because it makes the pane and the model used below.
        // SetAllGoods takes a whole list, so the three extra goods are added to the standard ones
        // and handed over together.
        PaneInput::SetUp();
        std::vector<CGoodsMainInfo> goods = historytest::StandardGoods();
        goods.push_back(historytest::MakeGoods(30, "000001", 14, 1, 0, 1, "SZ"));
        goods.push_back(historytest::MakeGoods(31, "IF01", 17, 2, 0, 0, "IF"));
        goods.push_back(historytest::MakeGoods(32, "000300", 12, 17, 0, 1, "HS"));
        m_model->Goods()->SetAllGoods(goods.data(), (WORD)goods.size());
        m_pMain = AddInputGraph();
    }
    // Shows the goods and opens its window by toggling the cursor. As ToggleCursor also closes, an
    // earlier window must be gone before the next call, or this one closes it and returns NULL.
    CBarDataWnd* Open(WORD wGoodsId)
    {
        m_pPane->m_wGoodsId = wGoodsId;
        // An item is added just when there is none. A second one for the same goods would lie
        // behind the first in the search, and a test's prepared decimals and prices must stay the
        // ones that are found.
        if (m_prices.GetGoodsPriceExItem(wGoodsId) == NULL)
            m_prices.Add(wGoodsId);
        ShowGraphs();
        m_pPane->ToggleCursor();
        return (CBarDataWnd*)m_pPane->m_pBarDataWnd;
    }
    CString Cell(CBarDataWnd* pWnd, int nRow, int nCol) { return pWnd->GetGrid()->GetItemText(nRow, nCol); }
};

TEST_F(BarData, RowsByGoods)
{
    struct Case
    {
        WORD wGoods;
        int nRows;
        const char* pszRow6;
        const char* pszRow7;
        // The text in row nRows - 1. With 8 rows that is row 7 itself, so for goods 31 this and
        // pszRow7 are the same.
        const char* pszLast;
    } cases[] = {
        {30, 10, "金额(万)", "涨跌幅", "量 比"},  // stock of exchange 14
        {9, 11, "金额(万)", "涨跌幅", "换手率"},  // ordinary stock
        {31, 8, "涨 跌", "涨跌幅", "涨跌幅"},     // not a stock, exchange 17
        {7, 9, "持 仓", "涨跌幅", "涨 跌"},       // other non-stock
        {32, 10, "金额(亿)", "涨跌幅", "量 比"}, // stock of kind 17
    };
    for (const Case& c : cases)
    {
        CBarDataWnd* pWnd = Open(c.wGoods);
        ASSERT_NE(nullptr, pWnd) << c.wGoods;
        EXPECT_EQ(c.nRows, pWnd->GetRowCount()) << c.wGoods;
        // The window's own count and the grid's are checked against the same number, as values are
        // written by row and a row beyond the grid would be lost.
        EXPECT_EQ(c.nRows, pWnd->GetGrid()->GetRowCount()) << c.wGoods;
        EXPECT_STREQ("时 间", Cell(pWnd, 0, 0)) << c.wGoods;
        EXPECT_STREQ("成交量", Cell(pWnd, 5, 0)) << c.wGoods;
        EXPECT_STREQ(c.pszRow6, Cell(pWnd, 6, 0)) << c.wGoods;
        EXPECT_STREQ(c.pszRow7, Cell(pWnd, 7, 0)) << c.wGoods;
        EXPECT_STREQ(c.pszLast, Cell(pWnd, c.nRows - 1, 0)) << c.wGoods;
        // Closes the window before the next goods; otherwise the toggle inside Open would close
        // this one instead of opening another.
        m_pPane->HideCursor(TRUE);
    }
}

TEST_F(BarData, ValuesAndColours)
{
    // Made before Open, which then finds this item and leaves it alone. The reference stays in use
    // to change prices while the window is up.
    CGoodsPriceExItem& item = m_prices.Add(9);
    item.m_PriceItem.m_byDecimals = 2;
    item.m_PriceItem.m_byPriceUnit = 10;
    m_pPane->m_crRise = RGB(255, 0, 0);
    m_pPane->m_crFall = RGB(0, 255, 0);
    m_pPane->m_crEqual = RGB(255, 255, 255);
    CBarDataWnd* pWnd = Open(9);
    ASSERT_NE(nullptr, pWnd);
    m_pPane->m_nCursorBar = 0; // an older bar: percentage from the bar itself
    // The percentage is (close - reference) / reference from the bar's own values. Here both are
    // 10.0, which gives 0.00%; with the close at 11.0 below it becomes 10.00% and takes the rising
    // colour.
    pWnd->DrawBarValues(0);
    EXPECT_STREQ("2004/02/10", Cell(pWnd, 0, 1));
    EXPECT_STREQ("10.50", Cell(pWnd, 1, 1));
    EXPECT_EQ(RGB(255, 0, 0), pWnd->GetGrid()->GetItemFgColour(1, 1)); // open above the reference
    EXPECT_EQ(RGB(0, 255, 0), pWnd->GetGrid()->GetItemFgColour(3, 1)); // low below
    EXPECT_EQ(RGB(255, 255, 255), pWnd->GetGrid()->GetItemFgColour(4, 1)); // close equal
    EXPECT_STREQ("123456", Cell(pWnd, 5, 1)); // no separator, no decimals
    EXPECT_STREQ("9876.54", Cell(pWnd, 6, 1)); // amount / 10000
    EXPECT_STREQ("0.00%", Cell(pWnd, 7, 1));
    // "*" in place of the point of prices of another notation.
    item.m_PriceItem.m_byPriceUnit = 8;
    m_pMain->m_values[3] = 11.0;
    pWnd->DrawBarValues(0);
    EXPECT_STREQ("10*50", Cell(pWnd, 1, 1));
    EXPECT_STREQ("123456", Cell(pWnd, 5, 1));
    EXPECT_STREQ("10.00%", Cell(pWnd, 7, 1));
    EXPECT_EQ(RGB(255, 0, 0), pWnd->GetGrid()->GetItemFgColour(7, 1));
    // A zero reference.
    m_pMain->m_values[6] = 0.0;
    pWnd->DrawBarValues(0);
    EXPECT_STREQ("0.0%", Cell(pWnd, 7, 1));
    EXPECT_STREQ("0.0", Cell(pWnd, 8, 1));
    // The newest bar takes the live last price and previous close (64-bit hundredths).
    m_pMain->m_values[6] = 10.0;
    // (2000000000 - 1000000000) / 1000000000 is 100%. Scaling that difference up to a percentage
    // goes far past 32 bits, so the sum must be done in 64. The bar's own close 11.0 over 10.0
    // would give 10.00%, so the result also shows which prices were used.
    item.m_PriceItem.m_Tick.m_nPrice = 2000000000;
    item.m_PriceItem.m_nPrevClose = 1000000000;
    pWnd->DrawBarValues(m_pMain->m_nLastIndex - m_pMain->m_nFirstIndex);
    EXPECT_STREQ("100.00%", Cell(pWnd, 7, 1));
    // (1000 - 1111) / 1111 is -9.9909...%, which is shown as -9.99% in the falling colour.
    item.m_PriceItem.m_Tick.m_nPrice = 1000;
    item.m_PriceItem.m_nPrevClose = 1111;
    pWnd->DrawBarValues(m_pMain->m_nLastIndex - m_pMain->m_nFirstIndex);
    EXPECT_STREQ("-9.99%", Cell(pWnd, 7, 1));
    EXPECT_EQ(RGB(0, 255, 0), pWnd->GetGrid()->GetItemFgColour(7, 1));
    // No live item closes the window.
    m_prices.m_items.clear();
    pWnd->DrawBarValues(0);
    // The window is not gone when DrawBarValues returns. Its end comes through the message queue,
    // so the test pumps, for at most 2 seconds, until the pane's pointer is cleared.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return m_pPane->m_pBarDataWnd == nullptr; }, 2000));
}

TEST(BarMinutes, ByPeriod)
{
    // February of a leap year has 29 days. The month matters for period 28800, where the result is
    // 270 * 29 = 7830 minutes.
    const CTime feb2004(2004, 2, 10, 0, 0, 0);
    // Periods below 1440 are returned as they are. From a day on, a day counts 270 minutes: 7200
    // is 5 days and gives 1350. Period 3000 is no whole number of days and gives 270 * 3000 /
    // 1440, cut from 562.5 to 562.
    struct
    {
        int nPeriod, nMinutes;
    } cases[] = {{1, 1}, {5, 5}, {120, 120}, {1440, 270}, {7200, 1350}, {28800, 270 * 29}, {3000, 270 * 3000 / 1440},
                 {45, 45}};
    for (auto& c : cases)
        EXPECT_EQ(c.nMinutes, Gf_BarMinutes(c.nPeriod, feb2004)) << c.nPeriod;
}

TEST_F(BarData, CloseBoxClosesAndElsewhereDrags)
{
    CBarDataWnd* pWnd = Open(9);
    ASSERT_NE(nullptr, pWnd);
    m_pPane->m_nMouseMode = 1;
    // Placed in its chart's bottom-right corner, on the screen.
    CRect rcChart, rcWnd, rcWork;
    m_pPane->GetWindowRect(&rcChart);
    pWnd->GetWindowRect(&rcWnd);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    // The bottom edge is the chart's or the work area's, whichever is higher on the screen, so the
    // window stays in view when the frame reaches below the work area.
    EXPECT_EQ(std::min(rcChart.bottom, rcWork.bottom), rcWnd.bottom);
    EXPECT_LT(std::min(rcChart.right, rcWork.right) - rcWnd.right, 40);
    EXPECT_GE(rcWnd.left, rcChart.left);
    EXPECT_GE(rcWnd.top, rcChart.top);
    // Drag: press elsewhere, move by (-30, -20), release.
    HWND hGrid = pWnd->GetGrid()->m_hWnd;
    ::PostMessage(hGrid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessage(pWnd->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 40));
    ::PostMessage(pWnd->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20));
    // The press went to the grid and the moves to the window, as they arrive once the window has
    // the capture. The first move sets the start, so the distance is that of the second from it:
    // 10 - 40 = -30 and 20 - 40 = -20.
    Pump();
    CRect rcMoved;
    pWnd->GetWindowRect(&rcMoved);
    EXPECT_EQ(rcWnd.left - 30, rcMoved.left);
    EXPECT_EQ(rcWnd.top - 20, rcMoved.top);
    ::PostMessage(pWnd->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
    Pump();
    EXPECT_EQ(1, pWnd->m_bReleased);
    // An arrow key reaches the pane as the same key: the cursor-key step.
    Pane()->m_calls.clear();
    // The pane gives arrow keys to OnCursorKey while cursor values are shown; this makes sure that
    // the key sent to the grid takes that path. 37 in the expected text is the code of VK_LEFT.
    m_pPane->m_bCursorValues = 1;
    ::PostMessage(hGrid, WM_KEYDOWN, VK_LEFT, 1);
    Pump();
    ASSERT_EQ(1u, Pane()->m_calls.size());
    EXPECT_EQ("CursorKey 37", Pane()->m_calls[0]);
    // A click in the close box closes the window and hides the cursor.
    CRect rcBox = pWnd->GetCloseBox();
    ::PostMessage(pWnd->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rcBox.CenterPoint().x, rcBox.CenterPoint().y));
    Pump();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return m_pPane->m_pBarDataWnd == nullptr; }, 2000));
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
}

TEST_F(BarData, EscInTheWindowAndInThePaneHidesTheCursor)
{
    // Esc can arrive at the grid, when that has the focus, or at the pane. Both ways must end in
    // the same state, and the second round also shows that the first left nothing behind to stop a
    // new window from opening.
    for (bool bInWindow : {true, false})
    {
        CBarDataWnd* pWnd = Open(9);
        ASSERT_NE(nullptr, pWnd);
        ASSERT_EQ(1, m_pPane->m_nMouseMode);
        if (bInWindow)
            ::PostMessage(pWnd->GetGrid()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
        else
            m_pPane->PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
        Pump();
        EXPECT_TRUE(testsupport::PumpUntil([&] { return m_pPane->m_pBarDataWnd == nullptr; }, 2000)) << bInWindow;
        EXPECT_EQ(0, m_pPane->m_nMouseMode) << bInWindow;
        // (-1, -1) is the value for no cursor. A place left here would make a later redraw try to
        // remove lines that are no longer there.
        EXPECT_EQ(CPoint(-1, -1), m_pPane->m_ptCursor) << bInWindow;
    }
}

// ---- Mouse -----------------------------------------------------------------------------------------

TEST_F(PaneInput, ApplyBarCountClampsTheCount)
{
    AddInputGraph();
    // The count is held between 20 and 2000, so 15 is raised to 20 and 5000 cut to 2000, while 120
    // passes. Mode 3 is set before the call to show that the clamp leaves the mouse mode alone.
    struct
    {
        int nSet, nExpected;
    } cases[] = {{15, 20}, {5000, 2000}, {120, 120}};
    for (auto& c : cases)
    {
        m_pPane->m_nBarCount = c.nSet;
        m_pPane->m_nMouseMode = 3;
        m_pPane->ApplyBarCount(100);
        EXPECT_EQ(c.nExpected, m_pPane->m_nBarCount);
        EXPECT_EQ(3, m_pPane->m_nMouseMode);
    }
}

TEST_F(PaneInput, CloseBoxesOnlyUnderBarTypeMainCharts)
{
    for (WORD wType : {GRAPH_KLINE, GRAPH_BAR, GRAPH_CLOSE_PRICE, GRAPH_TOWER, GRAPH_TIME, GRAPH_FORM_PRICE_TABLE})
    {
        // The array holds plain pointers, so the graphs are deleted before RemoveAll, which would
        // just forget them. Each round then starts with two new graphs, the second of which may
        // have a close box.
        for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
            delete (CGraph*)m_pPane->m_arGraphs[i];
        m_pPane->m_arGraphs.RemoveAll();
        AddInputGraph(wType);
        AddInputGraph(GRAPH_VOLUME);
        CRect rc(0, 0, kClientWidth, kClientHeight);
        m_pPane->LayoutGraphs(&rc, FALSE);
        const CRect rcSub = m_pPane->GetGraph(1)->m_rectGraph;
        // 5 pixels in from the right and the top edge of the lower graph, where the box lies. Top
        // is the larger y, so going down into the graph means subtracting.
        const CPoint pt = Device(CPoint(rcSub.right - 5, rcSub.top - 5));
        m_pPane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
        m_pPane->SendMessage(WM_LBUTTONUP, 0, At(pt));
        const bool bBox = wType == GRAPH_KLINE || wType == GRAPH_BAR || wType == GRAPH_CLOSE_PRICE || wType == GRAPH_TOWER;
        // A working box removes the lower graph and leaves 1. Without one, the same click must
        // leave both graphs.
        EXPECT_EQ(bBox ? 1 : 2, m_pPane->GetGraphCount()) << wType;
    }
}

TEST_F(PaneInput, SelectionByLegendTypeAndTip)
{
    AddInputGraph(GRAPH_FORM_PRICE_TABLE);
    CInputGraph* pSecond = AddInputGraph();
    CRect rc(0, 0, kClientWidth, kClientHeight);
    m_pPane->LayoutGraphs(&rc, FALSE);
    // Type 100 is never selected.
    const CRect rcFirst = m_pPane->GetGraph(0)->m_rectGraph;
    // The point is 20 inside the graph from its lower left, given in device pixels as
    // SelectGraphAt takes a mouse position. A refused graph leaves the active index at -1, for
    // none.
    m_pPane->SelectGraphAt(Device(CPoint(rcFirst.left + 20, rcFirst.bottom + 20)));
    EXPECT_EQ(-1, m_pPane->m_nActiveGraph);
    const CRect rcSecond = pSecond->m_rectGraph;
    m_pPane->SelectGraphAt(Device(CPoint(rcSecond.left + 20, rcSecond.bottom + 20)));
    EXPECT_EQ(1, m_pPane->m_nActiveGraph);
    // CInputGraph declares no run-time class of its own, so the class name kept with the selection
    // is that of its base.
    EXPECT_STREQ("CTestGraph", m_pPane->m_strActiveClass);
}

TEST_F(PaneInput, BoundaryMoveThatLeavesAGraphNoHeightIsRefused)
{
    AddInputGraph();
    AddInputGraph(GRAPH_VOLUME);
    CRect rc(0, 0, kClientWidth, kClientHeight);
    m_pPane->LayoutGraphs(&rc, FALSE);
    CGraph* pUpper = m_pPane->GetGraph(0);
    CGraph* pLower = m_pPane->GetGraph(1);
    const CRect rcUpper = pUpper->m_rectGraph, rcLower = pLower->m_rectGraph;
    // The boundary is the upper edge of the lower graph, and m_nBoundaryGraph names that lower
    // one: index 1 for the line between graphs 0 and 1.
    ASSERT_TRUE(m_pPane->HitTestGraphBoundary(Device(CPoint(100, rcLower.top))));
    EXPECT_EQ(1, m_pPane->m_nBoundaryGraph);
    // 10 pixels down: both edges 10 lower.
    m_pPane->m_ptBoundaryStart = CPoint(100, 100);
    m_pPane->TrackGraphBoundary(CPoint(100, 110), FALSE);
    EXPECT_EQ(rcUpper.bottom - 10, pUpper->m_rectGraph.bottom);
    EXPECT_EQ(rcLower.top - 10, pLower->m_rectGraph.top);
    EXPECT_EQ(CPoint(100, 110), m_pPane->m_ptBoundaryStart);
    // Far beyond the lower graph: refused, the start still follows.
    const CRect rcKept = pLower->m_rectGraph;
    // The shift is more than the lower graph's height and would turn it inside out. The start
    // moves all the same, so the next step is measured from here and not from the last place that
    // was accepted.
    m_pPane->TrackGraphBoundary(CPoint(100, 110 + kClientHeight), FALSE);
    EXPECT_EQ(rcKept, pLower->m_rectGraph);
    EXPECT_EQ(CPoint(100, 110 + kClientHeight), m_pPane->m_ptBoundaryStart);
    m_pPane->m_nMouseMode = 5;
    m_pPane->m_nPrevMouseMode = 1;
    m_pPane->m_bOverBoundary = 1;
    // TRUE ends the drag. No distance is left at that moment, so the call just gives back the
    // earlier mode and clears the hover flag.
    m_pPane->TrackGraphBoundary(m_pPane->m_ptBoundaryStart, TRUE);
    EXPECT_EQ(1, m_pPane->m_nMouseMode);
    EXPECT_EQ(0, m_pPane->m_bOverBoundary);
}

TEST_F(PaneInput, ViewDragAddsUpToWholeBars)
{
    CInputGraph* pMain = AddInputGraph();
    CRect rc(0, 0, kClientWidth, kClientHeight);
    m_pPane->LayoutGraphs(&rc, FALSE);
    m_pPane->m_nActiveGraph = 0;
    m_pPane->m_bActiveIsGraph = 1;
    // The width is 0 until a graph has been drawn, and no number of bars can be worked out from
    // it. The anchor must stay at 100 too, as the next steps measure from it.
    pMain->m_fBarWidth = 0.0f;
    pMain->m_ptAnchor = CPoint(100, 100);
    m_pPane->TrackViewDrag(CPoint(150, 100));
    EXPECT_EQ(0, pMain->m_sizeGraphOffset.cx); // before the first draw nothing moves
    pMain->m_fBarWidth = 7.5f;
    // 3 pixels are less than a bar of 7.5, so nothing moves and the anchor stays. If it moved with
    // each small step, a slow drag would never add up to a bar.
    m_pPane->TrackViewDrag(CPoint(103, 100));
    EXPECT_EQ(0, pMain->m_sizeGraphOffset.cx);
    EXPECT_EQ(CPoint(100, 100), pMain->m_ptAnchor);
    // Measured from the anchor still at 100 this is 8 pixels, more than one bar of 7.5. The offset
    // takes the 8 pixels and the anchor goes to 108 for the next bar.
    m_pPane->TrackViewDrag(CPoint(108, 100));
    EXPECT_EQ(8, pMain->m_sizeGraphOffset.cx);
    EXPECT_EQ(CPoint(108, 100), pMain->m_ptAnchor);
}

TEST_F(PaneInput, ModeTableOfThePress)
{
    AddInputGraph();
    ShowGraphs();
    const CRect rcPlot = m_pPane->GetGraph(0)->m_rectPlot;
    const CPoint pt = Device(CPoint(rcPlot.left + 30, rcPlot.bottom + 30));
    struct Case
    {
        // The flags come from the hover before the press, and several can be on at once. The order
        // is boundary (5), handle of a line (7), line (6), then view drag (4): the first row has
        // all four and gives 5, and the third gives 7 although the line flag is on too.
        BYTE bBoundary, bLine, bHandle, bDrag;
        int nMode;
    } cases[] = {{1, 1, 1, 1, 5}, {0, 1, 0, 1, 6}, {0, 1, 1, 1, 7}, {0, 0, 0, 1, 4}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        m_pPane->m_nMouseMode = 0;
        m_pPane->m_bOverBoundary = c.bBoundary;
        m_pPane->m_bOverLine = c.bLine;
        m_pPane->m_bOverHandle[1] = c.bHandle;
        m_pPane->m_bDragView = c.bDrag;
        m_pPane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
        EXPECT_EQ(c.nMode, m_pPane->m_nMouseMode) << c.nMode;
        EXPECT_EQ(0, m_pPane->m_nPrevMouseMode);
        // The press takes the capture whatever the mode, even in the last row where no drag
        // begins, so the release reaches the pane and can give it back.
        EXPECT_EQ(m_pPane->m_hWnd, ::GetCapture());
        m_pPane->m_bOverBoundary = 0;
        m_pPane->SendMessage(WM_LBUTTONUP, 0, At(pt));
        EXPECT_EQ(0, m_pPane->m_bMouseCaptured);
        if (c.nMode != 4)
        {
            EXPECT_EQ(0, m_pPane->m_nMouseMode) << c.nMode;
        }
    }
}

TEST_F(PaneInput, MovesFollowTheCursorAndHoverCapturesAreReleased)
{
    CInputGraph* pMain = AddInputGraph();
    AddInputGraph(GRAPH_VOLUME);
    ShowGraphs();
    // Mode 1: the cross-hair follows the mouse inside the band of the plots.
    m_pPane->m_nMouseMode = 1;
    // The no-cursor value, so the expected place can only come from the move that follows.
    // m_ptCursor is kept in logical coordinates although the message brings device ones.
    m_pPane->m_ptCursor = CPoint(-1, -1);
    const CPoint ptLogical(pMain->m_rectPlot.left + 100, pMain->m_rectPlot.bottom + 40);
    m_pPane->SendMessage(WM_MOUSEMOVE, 0, At(Device(ptLogical)));
    EXPECT_EQ(ptLogical, m_pPane->m_ptCursor);
    EXPECT_EQ(1, m_pPane->m_bCursorValues);
    POINT p = ptLogical;
    AnalysisPoint value;
    pMain->YToValue(&p, &value, 1, 0);
    EXPECT_EQ(value.m_nPosition - pMain->m_nFirstIndex, m_pPane->m_nCursorBar);
    // The client's top left corner lies outside the plots. The cursor is taken away there but the
    // mode stays 1, so it would come back when the mouse returns.
    m_pPane->SendMessage(WM_MOUSEMOVE, 0, At(CPoint(1, 1)));
    EXPECT_EQ(CPoint(-1, -1), m_pPane->m_ptCursor);
    m_pPane->m_nMouseMode = 0;
    // Nothing while the mouse is not ready.
    m_pPane->m_bMouseReady = 0;
    m_pPane->m_nMouseMode = 1;
    m_pPane->SendMessage(WM_MOUSEMOVE, 0, At(Device(ptLogical)));
    EXPECT_EQ(CPoint(-1, -1), m_pPane->m_ptCursor);
    m_pPane->m_bMouseReady = 1;
    m_pPane->m_nMouseMode = 0;
    // The boundary hover takes the capture and gives it back.
    const int yBoundary = m_pPane->GetGraph(1)->m_rectGraph.top;
    m_pPane->SendMessage(WM_MOUSEMOVE, 0, At(Device(CPoint(200, yBoundary))));
    EXPECT_EQ(1, m_pPane->m_bOverBoundary);
    EXPECT_EQ(m_pPane->m_hWnd, ::GetCapture());
    m_pPane->SendMessage(WM_MOUSEMOVE, 0, At(Device(ptLogical)));
    EXPECT_EQ(0, m_pPane->m_bOverBoundary);
    EXPECT_NE(m_pPane->m_hWnd, ::GetCapture());
    // The range rubber band follows while a right-button drag is under way.
    m_pPane->m_nActiveGraph = 0;
    m_pPane->m_bSelectingRange = 1;
    // Anchor and end of the range are kept in device pixels, unlike m_ptCursor, so they compare
    // directly with the point sent.
    m_pPane->m_ptRangeAnchor = m_pPane->m_ptRangeEnd = Device(ptLogical);
    const CPoint ptEnd = Device(CPoint(ptLogical.x + 50, ptLogical.y + 30));
    m_pPane->SendMessage(WM_MOUSEMOVE, 0, At(ptEnd));
    EXPECT_EQ(ptEnd, m_pPane->m_ptRangeEnd);
    m_pPane->m_bSelectingRange = 0;
    // The chart tip and the two cost tips exist after the first move.
    EXPECT_NE(nullptr, m_pPane->m_pChartTip);
    EXPECT_NE(nullptr, m_pPane->m_pCostTip[0]);
    EXPECT_NE(nullptr, m_pPane->m_pCostTip[1]);
}

// A hover capture (the boundary between two graphs here) is the pane's only
// while the pointer is over the pane itself: a window over the chart (a
// dialog) or a frame that takes no input (a modal dialog's owner) takes none
// and ends one, so the clicks go to the window the user sees.
TEST_F(PaneInput, HoverCapturesOnlyWhileThePointerIsOverThePane)
{
    AddInputGraph();
    AddInputGraph(GRAPH_VOLUME);
    ShowGraphs();
    const CPoint ptBoundary = Device(CPoint(200, m_pPane->GetGraph(1)->m_rectGraph.top));
    CPoint ptScreen = ptBoundary;
    m_pPane->ClientToScreen(&ptScreen);
    // Sends one move at the boundary and tells whether the pane now holds the capture. The message
    // goes straight to the pane, also when another window lies there, so it is the pane that must
    // find out what is under the point.
    auto hover = [&]()
    {
        m_pPane->SendMessage(WM_MOUSEMOVE, 0, At(ptBoundary));
        return ::GetCapture() == m_pPane->m_hWnd;
    };
    ASSERT_TRUE(hover()) << "the boundary hover";
    EXPECT_EQ(1, m_pPane->m_bOverBoundary);

    // A window over the boundary: the move there ends the hover and its capture.
    HWND hCover = ::CreateWindowExW(WS_EX_TOPMOST, L"#32770", L"", WS_POPUP | WS_VISIBLE, ptScreen.x - 50,
                                    ptScreen.y - 50, 100, 100, NULL, NULL, NULL, NULL);
    ASSERT_NE((HWND)NULL, hCover);
    testsupport::PumpFor(20);
    // Makes sure the new window is the topmost one at that place. Otherwise the next check would
    // fail or pass for a reason that has nothing to do with a covered pane.
    ASSERT_EQ(hCover, ::WindowFromPoint(ptScreen));
    EXPECT_FALSE(hover()) << "a capture kept under another window";
    EXPECT_EQ(0, m_pPane->m_bOverBoundary);
    ::DestroyWindow(hCover);
    testsupport::PumpFor(20);
    ASSERT_TRUE(hover()) << "the hover again once the window is gone";

    // The frame disabled (a modal dialog open over it): no hover capture.
    m_pFrame->EnableWindow(FALSE);
    EXPECT_FALSE(hover()) << "a capture kept while the frame takes no input";
    m_pFrame->EnableWindow(TRUE);

    // Outside the pane: none either.
    ASSERT_TRUE(hover());
    CRect rcClient;
    m_pPane->GetClientRect(&rcClient);
    // 20 pixels past the right edge but at the height of the boundary, so the y alone would still
    // match. The capture must end because of the x.
    m_pPane->SendMessage(WM_MOUSEMOVE, 0, At(CPoint(rcClient.right + 20, ptBoundary.y)));
    EXPECT_NE(m_pPane->m_hWnd, ::GetCapture());

    // A press under way keeps its capture wherever the pointer goes.
    m_pPane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(Device(CPoint(100, 100))));
    ASSERT_EQ(m_pPane->m_hWnd, ::GetCapture());
    m_pPane->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(CPoint(rcClient.right + 20, 10)));
    EXPECT_EQ(m_pPane->m_hWnd, ::GetCapture()) << "a drag loses its capture";
    m_pPane->SendMessage(WM_LBUTTONUP, 0, At(Device(CPoint(100, 100))));
    EXPECT_NE(m_pPane->m_hWnd, ::GetCapture());
}

TEST_F(PaneInput, DropCursorsAndTheEraserCursorComeFromTheLanguageLibrary)
{
    for (UINT nId : {IDC_GRAPH_LINE_ERASER, IDC_GRAPH_LINK_DROP, IDC_GRAPH_NO_DROP, IDC_GRAPH_UNLINK_DROP})
        EXPECT_NE(nullptr, ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nId))) << nId;
}

TEST_F(PaneInput, ReleaseOverAnotherWindowTogglesTheCursorWithTheClickOption)
{
    // The click ends in ToggleCursor, which shows nothing without a live item. The close-price
    // chart is used because it opens no bar-data window that could lie over the point of the next
    // click.
    CTestPrices prices;
    prices.Add(7);
    CInputGraph* pMain = AddInputGraph(GRAPH_CLOSE_PRICE);
    ShowGraphs();
    const CPoint pt = Device(CPoint(pMain->m_rectPlot.left + 50, pMain->m_rectPlot.bottom + 50));
    m_pPane->m_bClickTogglesQuery = 0;
    m_pPane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
    m_pPane->SendMessage(WM_LBUTTONUP, 0, At(pt));
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    m_pPane->m_bClickTogglesQuery = 1;
    m_pPane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
    m_pPane->SendMessage(WM_LBUTTONUP, 0, At(pt));
    EXPECT_EQ(1, m_pPane->m_nMouseMode);
    // The same click again turns the cursor off, so the option makes a toggle and not a switch
    // that can just turn on.
    m_pPane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt));
    m_pPane->SendMessage(WM_LBUTTONUP, 0, At(pt));
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    EXPECT_NE(m_pPane->m_hWnd, ::GetCapture());
}

// A drop on a quote pane: a real quote pane below the chart pane in the frame.
class QuoteDrop : public PaneInput
{
protected:
    CQuotePane* m_pQuote = nullptr;
    // A cache of this test's own, put in the global's place, so that the references to goods data
    // can be counted from an empty start.
    CGraphDataMgr m_cache;
    CGraphDataMgr* m_pOldCache = nullptr;
    void SetUp() override
    {
        PaneInput::SetUp();
        m_pOldCache = GpGraphDataMgr;
        GpGraphDataMgr = &m_cache;
        m_pQuote = new CQuotePane;
        // The quote pane takes the frame's rows 410 to 540, below the chart, which is 400 high.
        // The drop point at y 470 lies in it.
        ASSERT_TRUE(m_pQuote->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 410, 600, 540), m_pFrame, 7000, NULL));
        m_pQuote->OnInitialUpdate();
        AddInputGraph();
        ShowGraphs();
    }
    void TearDown() override
    {
        // The base class goes first, so that panes releasing their data still find m_cache in the
        // global. Putting the old cache back earlier would send those releases to the wrong one.
        PaneInput::TearDown();
        GpGraphDataMgr = m_pOldCache;
    }
    // nCurrent counts from 1: with the goods 8 and 9, row 2 is goods 9, which the chart then keeps
    // as list position 1.
    void ShowGoods(std::initializer_list<int> ids, int nCurrent)
    {
        CWordArray arIds;
        for (int n : ids)
            arIds.Add(WORD(n));
        m_pQuote->m_pItems->SetGoodsList(arIds);
        m_pQuote->m_nRows = WORD(arIds.GetSize());
        m_pQuote->m_nCurRow = (WORD)nCurrent;
    }
    // A press on the chart and the release over the quote pane.
    void DropOnQuote(UINT nFlags)
    {
        // The press lies inside a plot and gives the pane the capture, without which a release
        // over another window would not be a drop. The release is given in the chart's client
        // coordinates, so y 470 is past its own bottom edge.
        const CPoint ptPress = Device(CPoint(m_pPane->GetGraph(0)->m_rectPlot.left + 20, 200));
        m_pPane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(ptPress));
        m_pPane->SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(100, 470));
    }
};

TEST_F(QuoteDrop, LinkingDropSwitchesTheGoodsAndUnlinkingKeepsThem)
{
    ShowGoods({8, 9}, 2);
    CPoint ptScreen(100, 470);
    m_pPane->ClientToScreen(&ptScreen);
    const HWND hUnder = ::WindowFromPoint(ptScreen);
    ASSERT_EQ(m_pQuote->GetSafeHwnd(), ::GetParent(hUnder)); // the quote pane's grid lies there
    // Shift: the list is taken, the quote pane drops the chart, the goods stays.
    m_pQuote->m_lstLinkedCharts.AddTail((void*)m_pPane->GetSafeHwnd());
    DropOnQuote(MK_SHIFT);
    EXPECT_EQ(7, m_pPane->m_wGoodsId);
    EXPECT_EQ(2, m_pPane->m_GoodsList.m_aIds.GetSize());
    EXPECT_TRUE(m_pQuote->m_lstLinkedCharts.Find((void*)m_pPane->GetSafeHwnd()) == NULL);
    EXPECT_TRUE(m_pPane->m_listLinkedQuoteWnds.Find((void*)m_pQuote->GetSafeHwnd()) == NULL);
    // Without Shift: the selected goods is shown and the quote pane is linked.
    DropOnQuote(0);
    EXPECT_EQ(9, m_pPane->m_wGoodsId);
    EXPECT_EQ(1, m_pPane->m_nGoodsListPos);
    EXPECT_TRUE(m_pPane->m_listLinkedQuoteWnds.Find((void*)m_pQuote->GetSafeHwnd()) != NULL);
    EXPECT_NE(m_pPane->m_hWnd, ::GetCapture());
}

TEST_F(QuoteDrop, DropOnAnEmptyQuotePaneLeavesNoGoodsAndReleasesTheOld)
{
    // Gives goods 7 the reference that a pane showing it would hold, because the change to 8 on
    // the next line releases the old goods and takes a reference on the new.
    m_cache.AddData(7, 1440);
    m_pPane->SendMessage(WM_GRAPH_CHANGEGOODS, 8, 0); // registered through the goods change
    ASSERT_EQ(8, m_pPane->m_wGoodsId);
    ASSERT_TRUE(m_cache.FindData(8, 1440) != NULL);
    DropOnQuote(0);
    // 0xFFFF and position -1 stand for no goods. The reference on 8 must go with the change, or
    // its data would stay in the cache with nobody using it.
    EXPECT_EQ(0xFFFF, m_pPane->m_wGoodsId);
    EXPECT_EQ(-1, m_pPane->m_nGoodsListPos);
    EXPECT_TRUE(m_cache.FindData(8, 1440) == NULL);
}

// ---- Keys ------------------------------------------------------------------------------------------

TEST_F(PaneInput, KeyTableDispatch)
{
    CInputGraph* pMain = AddInputGraph();
    ShowGraphs();
    // One key can lead to different places: in mode 2 with keyboard drawing on, Return, Esc and
    // the arrows go to the line drawing, while Return in mode 0 steps the layout. The number in
    // the expected text is the virtual key code, for example 119 for VK_F8.
    struct Case
    {
        UINT nKey;
        int nMode;
        BYTE bKeyboard;
        const char* pszCall; // "" none, "graph" the graphs' OnKeyDown
    } cases[] = {
        {VK_RETURN, 2, 1, "KeyLineDraw 13"},      {VK_RETURN, 0, 0, "ShowLayoutSlot -1"},
        {VK_ESCAPE, 2, 1, "KeyLineDraw 27"},      {VK_PRIOR, 0, 0, "GoodsListKey 33"},
        {VK_NEXT, 0, 0, "GoodsListKey 34"},       {VK_LEFT, 2, 1, "KeyLineDraw 37"},
        {VK_UP, 2, 1, "KeyLineDraw 38"},          {VK_DOWN, 2, 1, "KeyLineDraw 40"},
        {VK_DELETE, 0, 0, "MainIndicatorKey 46"}, {VK_DIVIDE, 0, 0, "NextIndicatorFormula"},
        {VK_OEM_2, 0, 0, "NextIndicatorFormula"}, {VK_F4, 0, 0, "EditDisplaySettings 1"},
        {VK_F8, 0, 0, "PeriodKey 119"},           {'A', 0, 0, "graph"},
        {VK_TAB, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        Pane()->m_calls.clear();
        // Both lists are emptied in each round, as a key must reach one place and no second one. A
        // leftover entry would make the count of 1 fail.
        pMain->m_keys.clear();
        m_pPane->m_nMouseMode = c.nMode;
        m_pPane->m_bKeyboardDrawing = c.bKeyboard;
        m_pPane->m_nLineTool = 1;
        Key(c.nKey);
        if (std::string(c.pszCall) == "graph")
        {
            EXPECT_TRUE(Pane()->m_calls.empty()) << c.nKey;
            ASSERT_EQ(1u, pMain->m_keys.size()) << c.nKey;
            EXPECT_EQ(c.nKey, pMain->m_keys[0]);
        }
        else if (c.pszCall[0] == '\0')
            EXPECT_TRUE(Pane()->m_calls.empty()) << c.nKey;
        else
        {
            ASSERT_EQ(1u, Pane()->m_calls.size()) << c.nKey;
            EXPECT_EQ(c.pszCall, Pane()->m_calls[0]) << c.nKey;
        }
        // Mouse input must be on when the key has been dealt with; a path that left it off would
        // make the pane ignore the moves that follow.
        EXPECT_EQ(1, m_pPane->m_bMouseReady);
    }
    // Left in mode 1 with cursor values: the cursor-key step.
    Pane()->m_calls.clear();
    m_pPane->m_nMouseMode = 1;
    m_pPane->m_bKeyboardDrawing = 0;
    m_pPane->m_bCursorValues = 1;
    Key(VK_RIGHT);
    ASSERT_EQ(1u, Pane()->m_calls.size());
    EXPECT_EQ("CursorKey 39", Pane()->m_calls[0]);
    // Up and Down go to a table main graph.
    m_pPane->m_nMouseMode = 0;
    // With a K-line chart the same Up key changes the number of bars. Here the main graph's type
    // decides, and the graph gets the key to move in its table.
    pMain->m_wGraphType = GRAPH_TIME;
    pMain->m_keys.clear();
    Key(VK_UP);
    ASSERT_EQ(1u, pMain->m_keys.size());
    EXPECT_EQ((UINT)VK_UP, pMain->m_keys[0]);
}

TEST_F(PaneInput, ZoomKeys)
{
    AddInputGraph();
    ShowGraphs();
    // From 100 bars Up goes to 80 and Down to 120. The limits are the 20 and 2000 of
    // ApplyBarCount: 21 stops at 20 and does not drop below, and a count already at a limit stays.
    struct
    {
        int nStart;
        UINT nKey;
        int nExpected;
    } cases[] = {{100, VK_UP, 80}, {100, VK_DOWN, 120}, {21, VK_UP, 20}, {20, VK_UP, 20}, {2000, VK_DOWN, 2000}};
    for (auto& c : cases)
    {
        m_pPane->m_nBarCount = c.nStart;
        Key(c.nKey);
        EXPECT_EQ(c.nExpected, m_pPane->m_nBarCount) << c.nStart << " " << c.nKey;
    }
}

TEST_F(PaneInput, LeftAtTheOldestDataPaintsNothing)
{
    CInputGraph* pMain = AddInputGraph();
    ShowGraphs();
    pMain->m_bScrolls = FALSE;
    // Set to 0 after the graphs were shown, so the first paint is not counted. The time pumped
    // after the key lets a wrongly requested paint happen before the check.
    pMain->m_nDraws = 0;
    Key(VK_LEFT);
    testsupport::PumpFor(20);
    EXPECT_EQ(0, pMain->m_nDraws);
    pMain->m_bScrolls = TRUE;
    Key(VK_LEFT);
    testsupport::PumpFor(20);
    EXPECT_GT(pMain->m_nDraws, 0);
}

TEST_F(PaneInput, PauseOffersCyclePlayAndStopsIt)
{
    AddInputGraph();
    ShowGraphs();
    // Takes the place of the timer source while the scope lives, so the period asked for can be
    // read back and no one has to wait 30 seconds.
    CScaledTimerSource timers(1000);
    CTimerSourceScope scope(&timers);
    // Static because the hook is a plain function pointer: a lambda that captures locals cannot be
    // turned into one, so the answer has to be reachable without a capture.
    static int s_nAnswer = 0;
    static int s_nAsked = 0;
    Gf_GetPaneDialogHooks().pfnInputValue = [](CWnd*, LPCSTR lpszCaption, LPCSTR lpszUnit, LPCSTR, LPCSTR, int* pn) {
        s_nAsked++;
        EXPECT_STREQ("输入间隔时间", lpszCaption);
        EXPECT_STREQ("秒", lpszUnit);
        EXPECT_EQ(30, *pn);
        *pn = s_nAnswer;
        return TRUE;
    };
    // The values just outside the range 1 to 1,999,999 on both sides. Each brings the message box
    // and leaves the interval at 0, so the following Pause asks for a number again and does not
    // offer to stop.
    for (int nBad : {0, 2000000})
    {
        s_nAnswer = nBad;
        m_recorder.m_boxes.clear();
        Key(VK_PAUSE);
        EXPECT_EQ(0, m_pPane->m_nCycleInterval);
        ASSERT_EQ(1u, m_recorder.m_boxes.size());
        EXPECT_STREQ("请输入1到1,999,999的整数！", m_recorder.m_boxes[0].m_strText);
    }
    s_nAnswer = 30;
    Key(VK_PAUSE);
    EXPECT_EQ(30, m_pPane->m_nCycleInterval);
    // The interval is kept in seconds and the timer runs in milliseconds: 30 gives 30000. With an
    // interval set, the next Pause asks whether to stop, and IDYES puts it back to 0.
    EXPECT_EQ(30000u, timers.LastPeriod("ChartCyclePlay"));
    m_recorder.m_boxes.clear();
    m_recorder.m_boxAnswers = {IDYES};
    Key(VK_PAUSE);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("您要取消该窗格循环播报功能吗?", m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ(0, m_pPane->m_nCycleInterval);
    // The hooks belong to the whole process, so the function is taken out again before other tests
    // use the pane.
    Gf_GetPaneDialogHooks().pfnInputValue = nullptr;
}

TEST_F(PaneInput, KeysWhileThePaneHoldsTheCaptureAreSwallowed)
{
    AddInputGraph();
    ShowGraphs();
    // Puts the pane into the state of a mouse drag. Up would change the bar count and F4 would be
    // recorded, so the two keys cover an action of the pane's own and one that goes through an
    // override.
    m_pPane->SetCapture();
    const int nCount = m_pPane->m_nBarCount;
    Key(VK_UP);
    Key(VK_F4);
    EXPECT_EQ(nCount, m_pPane->m_nBarCount);
    EXPECT_TRUE(Pane()->m_calls.empty());
    ::ReleaseCapture();
}

// ---- Typed texts -----------------------------------------------------------------------------------

TEST(OverlayCommand, Parsing)
{
    // Parsing needs neither a window nor graphs, so a pane that was never created is enough.
    CGraphPane pane;
    struct Case
    {
        const char* pszText;
        BOOL bResult;
        // The names are joined with a comma after each, so an empty name still shows. "+-" gives
        // one: the text between the signs is empty but is added, while a sign at the very end, as
        // in "+A+", adds nothing. A text that does not begin with a sign, spaces aside, is no
        // command.
        const char* pszAdd;
        const char* pszRemove;
    } cases[] = {{"+MA-KDJ+RSI", TRUE, "MA,RSI,", "KDJ,"}, {"  -A-  ", TRUE, "", "A,"}, {"+A+", TRUE, "A,", ""},
                 {"MA+KDJ", FALSE, "", ""},              {"+-", TRUE, ",", ""}};
    for (const Case& c : cases)
    {
        CStringArray add, remove;
        EXPECT_EQ(c.bResult, pane.ParseOverlayCommand(c.pszText, &add, &remove)) << c.pszText;
        CString a, r;
        for (INT_PTR i = 0; i < add.GetSize(); i++)
            a += add[i] + ",";
        for (INT_PTR i = 0; i < remove.GetSize(); i++)
            r += remove[i] + ",";
        EXPECT_STREQ(c.pszAdd, a) << c.pszText;
        EXPECT_STREQ(c.pszRemove, r) << c.pszText;
    }
}

TEST_F(PaneInput, TypedTextsReachTheirStage)
{
    AddInputGraph();
    AddInputGraph(GRAPH_VOLUME);
    ShowGraphs();
    // A layout is typed from 1 and passed on from 0, so ".3" gives 2; ".0" and ".11" are outside 1
    // to 10 and do nothing, not even a message. "0+600000" names graph 0, which does not exist
    // when counted from 1, so the text is looked up as goods.
    struct Case
    {
        const char* pszText;
        const char* pszCall;
    } cases[] = {
        {"tick", "ChangeMainGraph 0 tick 0,0,1,1"},
        {"TIME", "ChangeMainGraph 0 TIME 0,0,1,1"},
        {".3", "ShowLayoutSlot 2"},
        {".10", "ShowLayoutSlot 9"},
        {".0", ""},
        {".11", ""},
        {"0+600000", "box"}, // no overlay command: no goods of that text
    };
    for (const Case& c : cases)
    {
        Pane()->m_calls.clear();
        m_recorder.m_boxes.clear();
        // Called directly with the finished text, so no input box and no key messages take part.
        m_pPane->OnKeyboardInput(c.pszText);
        EXPECT_EQ(1, m_pPane->m_bMouseReady);
        if (std::string(c.pszCall) == "box")
        {
            ASSERT_EQ(1u, m_recorder.m_boxes.size()) << c.pszText;
            EXPECT_TRUE(Pane()->m_calls.empty()) << c.pszText;
        }
        else if (c.pszCall[0] == '\0')
            EXPECT_TRUE(Pane()->m_calls.empty() && m_recorder.m_boxes.empty()) << c.pszText;
        else
        {
            ASSERT_EQ(1u, Pane()->m_calls.size()) << c.pszText;
            EXPECT_EQ(c.pszCall, Pane()->m_calls[0]) << c.pszText;
        }
    }
}

TEST_F(PaneInput, UnknownTextGivesTheNoGoodsMessage)
{
    AddInputGraph();
    m_pPane->OnKeyboardInput("ZZZZZZ");
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    CString strExpected;
    strExpected.LoadString(IDS_QUOTE_NO_GOODS);
    // A missing resource would leave both texts empty, and the comparison below would then pass
    // without proving anything.
    EXPECT_FALSE(strExpected.IsEmpty());
    EXPECT_EQ(strExpected, m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ((UINT)MB_ICONINFORMATION, m_recorder.m_boxes[0].m_nType & MB_ICONMASK);
}

TEST_F(PaneInput, ChartNamesOnTheTickPeriodAndTickOnMinutes)
{
    AddInputGraph();
    AddInputGraph(GRAPH_VOLUME);
    AddInputGraph(GRAPH_VOLUME);
    ShowGraphs();
    // "1tick" on minutes: the message beginning with TICK, then the tick chart.
    m_pPane->m_nPeriod = 5;
    // The digit in front names a graph and the rest is the chart. On a minute period this leads to
    // one message and to OnShowTickChart, without a call to ChangeMainGraph.
    m_pPane->OnKeyboardInput("1tick");
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("TICK只能在TICK档显示!\n当前时间单位将被转换为TICK档!", m_recorder.m_boxes[0].m_strText);
    ASSERT_EQ(1u, Pane()->m_calls.size());
    EXPECT_EQ("ShowTickChart", Pane()->m_calls[0]);
    // A chart name on the tick period: message, day period, one graph, the chart on the client area.
    Pane()->m_calls.clear();
    m_recorder.m_boxes.clear();
    m_pPane->m_nPeriod = 0;
    m_pPane->OnKeyboardInput("2volume");
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("VOLUME不能在TICK档显示!\n当前时间单位将被转换为日档!", m_recorder.m_boxes[0].m_strText);
    // The order matters: the period must have left 0 before the chart is made, since the chart
    // cannot be shown on it. The period changes without a reload.
    ASSERT_EQ(2u, Pane()->m_calls.size());
    EXPECT_EQ("SetPeriod 1440 0", Pane()->m_calls[0]);
    // Graph 2 was typed, but the call is for graph 0: of the three graphs the pane keeps one and
    // gives it the whole client area of 600 by 400.
    EXPECT_EQ("ChangeMainGraph 0 VOLUME 0,0,600,400", Pane()->m_calls[1]);
    EXPECT_EQ(1, m_pPane->GetGraphCount());
}

TEST_F(PaneInput, AGoodsOfTheListMovesTheListPosition)
{
    AddInputGraph();
    m_pPane->m_GoodsList.m_aIds.Add(8);
    m_pPane->m_GoodsList.m_aIds.Add(9);
    m_pPane->m_nGoodsListPos = 0;
    // 600000 is the code of goods 9, which is entry 1 of the list. The position must move along
    // with the goods, or the next step through the list would start from the old place.
    m_pPane->OnKeyboardInput("600000");
    EXPECT_EQ(1, m_pPane->m_nGoodsListPos);
    EXPECT_EQ(9, m_pPane->m_wGoodsId);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}

TEST_F(PaneInput, GoodsOverlaysAddedAndRemovedKeepTheReferences)
{
    // A local cache, so the pane has to be gone before this function ends. That is why the frame
    // is destroyed inside the test and the global is put back after it.
    CGraphDataMgr cache;
    CGraphDataMgr* pOldCache = GpGraphDataMgr;
    GpGraphDataMgr = &cache;
    AddInputGraph(GRAPH_KLINE);
    AddInputGraph(GRAPH_KLINE);
    ShowGraphs();
    // One answer for each of the two goods, used in order: the question about equal scale is asked
    // once per overlay.
    m_recorder.m_boxAnswers = {IDYES, IDNO};
    // "2+..." on graph 2, two goods.
    m_pPane->OnKeyboardInput("2+CU0502+600000");
    CGraph* pSecond = m_pPane->GetGraph(1);
    ASSERT_EQ(2, pSecond->GetOverlayCount());
    EXPECT_EQ(0, m_pPane->GetGraph(0)->GetOverlayCount());
    // The pane counts the overlay goods of all its graphs, apart from the list each graph keeps.
    // Both must fall together when one is removed, as the checks further down follow.
    EXPECT_EQ(2, m_pPane->m_nOverlayGoodsCount);
    EXPECT_EQ(2, m_pPane->m_arOverlayGoods.GetSize());
    EXPECT_TRUE(cache.FindData(8, 1440) != NULL);
    EXPECT_TRUE(cache.FindData(9, 1440) != NULL);
    ASSERT_EQ(2u, m_recorder.m_boxes.size());
    EXPECT_STREQ("同比例叠加?", m_recorder.m_boxes[0].m_strText);
    // "9+..." targets the last graph; its own goods is no overlay.
    m_pPane->OnKeyboardInput("9+CU0501");
    EXPECT_EQ(2, pSecond->GetOverlayCount());
    // Seven goods are dropped.
    m_pPane->OnKeyboardInput("+CU0501+CU0502+CU0503+600000+AB01+..\\a+C:x");
    EXPECT_EQ(0, m_pPane->GetGraph(0)->GetOverlayCount());
    // "-" removes one overlay and its cache reference once.
    m_pPane->OnKeyboardInput("2-CU0502");
    EXPECT_EQ(1, pSecond->GetOverlayCount());
    EXPECT_EQ(1, m_pPane->m_nOverlayGoodsCount);
    EXPECT_TRUE(cache.FindData(8, 1440) == NULL);
    EXPECT_EQ(1, m_pPane->m_arOverlayGoods.GetSize());
    // Delete on the selected overlay.
    m_pPane->m_nActiveGraph = 1;
    // These values describe a selected overlay: graph 1 active, not the graph itself but its child
    // 0, which carries its own mark too. Without them Delete goes to the main graph's indicator
    // instead.
    m_pPane->m_bActiveIsGraph = 0;
    m_pPane->m_nActiveChild = 0;
    pSecond->GetOverlay(0)->m_bSelected = 1;
    Key(VK_DELETE);
    EXPECT_EQ(0, pSecond->GetOverlayCount());
    EXPECT_EQ(0, m_pPane->m_arOverlayGoods.GetSize());
    EXPECT_TRUE(cache.FindData(9, 1440) == NULL);
    EXPECT_EQ(1, m_pPane->m_bActiveIsGraph);
    // The pane destroyed: no reference released twice (the goods' own entry goes too).
    m_pFrame->DestroyWindow();
    // The frame is gone and the pane with it, so both pointers are cleared to keep TearDown from
    // using dead windows.
    m_pFrame = nullptr;
    m_pPane = nullptr;
    EXPECT_TRUE(cache.FindData(8, 1440) == NULL);
    EXPECT_TRUE(cache.FindData(9, 1440) == NULL);
    GpGraphDataMgr = pOldCache;
}

// ---- Formula overlays ------------------------------------------------------------------------------

// Four indicator formulas of two output lines each.
class CTestFormulas : public CFormulaStoreService
{
public:
    CTestFormulas() : m_pOld(GpFormulaStoreService) { GpFormulaStoreService = this; }
    ~CTestFormulas() override { GpFormulaStoreService = m_pOld; }
    const FormulaLineInfo* GetFormulaLines(LPCTSTR lpszName, WORD* pwCount, WORD* pwLargest) override
    {
        *pwCount = Known(lpszName) ? 2 : 0;
        return *pwCount ? m_lines : NULL;
    }
    int GetIndexValue(LPCTSTR, const void*, void*, int, WORD, float, WORD*, BYTE, float*, int, int*) override { return 0; }
    using CFormulaStoreService::GetFormulas;
    // The using line above it keeps the base's other GetFormulas forms callable on this class; an
    // override alone would hide them. Other kinds of formula give an empty list.
    void GetFormulas(BYTE byKind, CStringArray& arNames) override
    {
        if (byKind == FORMULA_KIND_INDICATOR)
            for (const char* psz : {"MA", "KDJ", "RSI", "BOLL"})
                arNames.Add(psz);
    }
    // A stand-in for the stored formula: only whether there is one is asked.
    CBaseIndexSet* FindFormula(LPCTSTR lpszName, BYTE byKind) override
    {
        // The pointer leads to an int and not to a formula. It may be compared with NULL but must
        // not be followed.
        return byKind == FORMULA_KIND_INDICATOR && Known(lpszName) ? reinterpret_cast<CBaseIndexSet*>(&m_nMarker) : NULL;
    }

private:
    static bool Known(LPCTSTR lpszName)
    {
        // The comparison ignores case, so a typed "ma" finds "MA".
        for (const char* psz : {"MA", "KDJ", "RSI", "BOLL"})
            if (lstrcmpiA(psz, lpszName) == 0)
                return true;
        return false;
    }
    FormulaLineInfo m_lines[2] = {};
    int m_nMarker = 0;
    CFormulaStoreService* m_pOld;
};

class CFormulaOverlay : public charttest::CTestGraph
{
public:
    CFormulaOverlay(const CRect& rect, CGraphPane* pPane, LPCTSTR lpszName) : CTestGraph(rect, pPane, GRAPH_FORMULA)
    {
        m_strFormula = lpszName;
        m_chOverlayIndex = 1;
    }
    CString m_strFormula;
};

class FormulaOverlays : public PaneInput
{
protected:
    // Held by pointer so that SetUp and TearDown decide when the store is the global one: it is
    // made after the base SetUp and freed after the base TearDown, while the pane is not there.
    std::unique_ptr<CTestFormulas> m_formulas;
    FormulaChartHooks m_oldHooks;
    void SetUp() override
    {
        PaneInput::SetUp();
        m_formulas.reset(new CTestFormulas);
        // The hooks are copied before they are changed, and the whole set is put back at the end.
        m_oldHooks = Gf_GetFormulaChartHooks();
        Gf_GetFormulaChartHooks().pfnCreateOverlay = [](int, const CRect& rect, CGraphPane* pPane, LPCTSTR lpszName) {
            return (CGraph*)new CFormulaOverlay(rect, pPane, lpszName);
        };
        // The cast is right because the overlays of type GRAPH_FORMULA in these tests come from
        // the create hook above, which makes this class.
        Gf_GetFormulaChartHooks().pfnGetFormulaName = [](CGraph* pGraph) {
            return static_cast<CFormulaOverlay*>(pGraph)->m_strFormula;
        };
        AddInputGraph();
        AddInputGraph(GRAPH_VOLUME);
        ShowGraphs();
    }
    void TearDown() override
    {
        // The pane goes first, while the hooks and the formula store still work for the overlays
        // it is letting go.
        PaneInput::TearDown();
        Gf_GetFormulaChartHooks() = m_oldHooks;
        m_formulas.reset();
    }
    // Writes a graph's overlays in their order, formulas by name and goods by number, as in
    // "MA,9,". One comparison then checks content, order and count together.
    std::string Overlays(int nGraph)
    {
        std::string s;
        CGraph* pGraph = m_pPane->GetGraph(nGraph);
        for (int i = 0; i < pGraph->GetOverlayCount(); i++)
        {
            CGraph* p = pGraph->GetOverlay(i);
            s += Gf_IsFormulaChart(p) ? std::string(Gf_GetFormulaChartName(p)) : std::to_string(p->m_wOverlayGoodsId);
            s += ",";
        }
        return s;
    }
};

TEST_F(FormulaOverlays, AddRemoveAndLimits)
{
    // The answer to the equal-scale question that "+600000" brings further down, so that the test
    // needs no list of answers.
    m_recorder.m_nDefaultBoxAnswer = IDNO;
    // "+MA-KDJ+RSI": MA and RSI added in upper case, the last one with its own axis.
    m_pPane->OnKeyboardInput("+ma-KDJ+RSI");
    EXPECT_EQ("MA,RSI,", Overlays(0));
    CGraph* pMain = m_pPane->GetGraph(0);
    EXPECT_FALSE(pMain->GetOverlay(0)->IsShowValueAxis());
    EXPECT_TRUE(pMain->GetOverlay(1)->IsShowValueAxis());
    // Already there: not again.
    m_pPane->OnKeyboardInput("+MA");
    EXPECT_EQ("MA,RSI,", Overlays(0));
    // Four formulas are dropped as a whole.
    m_pPane->OnKeyboardInput("+KDJ+BOLL+MA+RSI");
    EXPECT_EQ("MA,RSI,", Overlays(0));
    // Formulas and goods to remove: only the formulas go.
    m_pPane->OnKeyboardInput("+600000");
    EXPECT_EQ("MA,RSI,9,", Overlays(0));
    // Goods 9 is on the graph and named in the text, yet it stays. It would go with a command that
    // names goods alone.
    m_pPane->OnKeyboardInput("-RSI-600000");
    EXPECT_EQ("MA,9,", Overlays(0));
    EXPECT_EQ(1, m_pPane->m_bActiveIsGraph);
    EXPECT_EQ(-1, m_pPane->m_nActiveChild);
    // A volume graph takes no formula overlays.
    m_pPane->OnKeyboardInput("2+KDJ");
    EXPECT_EQ("", Overlays(1));
    // On the tick period no formula is added.
    m_pPane->m_nPeriod = 0;
    m_pPane->OnKeyboardInput("+KDJ");
    EXPECT_EQ("MA,9,", Overlays(0));
    EXPECT_EQ(1, m_pPane->m_bMouseReady);
}

// ---- Line tools ------------------------------------------------------------------------------------

class LineTools : public PaneInput
{
protected:
    // The store reads and saves its file in the user directory: one of the test's own.
    testsupport::UserDirScope m_userDir{L"linetools"};
    // Declared after the user directory, so it is made later and destroyed earlier. The directory
    // is therefore there whenever the store reads or saves.
    CAnalysisMgr m_store;
    CAnalysisMgr* m_pOldStore = nullptr;
    NEIGHBOUR_SERVICES m_oldServices;
    CInputGraph* m_pMain = nullptr;
    void SetUp() override
    {
        PaneInput::SetUp();
        // The services are copied before Gf_InstallToolsServices writes over them. TearDown puts
        // the copy back, after the pane is gone and needs neither them nor m_store.
        m_oldServices = g_NeighbourServices;
        Gf_InstallToolsServices();
        m_pOldStore = GpAnalysisMgr;
        GpAnalysisMgr = &m_store;
        m_pMain = AddInputGraph();
        AddInputGraph(GRAPH_VOLUME);
        ShowGraphs();
        m_pPane->m_nActiveGraph = 0;
    }
    void TearDown() override
    {
        PaneInput::TearDown();
        GpAnalysisMgr = m_pOldStore;
        g_NeighbourServices = m_oldServices;
    }
    // The state in which a chosen tool waits for its first press. The earlier mode is kept for the
    // end of the drawing, and the graph is -1 until the press shows which one is meant. nKind is a
    // bit flag, not an index.
    void SelectTool(int nKind)
    {
        m_pPane->m_nPrevMouseMode = m_pPane->m_nMouseMode;
        m_pPane->m_nMouseMode = 2;
        m_pPane->m_nLineTool = nKind;
        m_pPane->m_nLineGraph = -1;
    }
    // Counts dx to the right and dy upward from the plot's lower left corner and returns device
    // pixels, ready for a mouse message.
    CPoint InPlot(int dx, int dy) const
    {
        return Device(CPoint(m_pMain->m_rectPlot.left + dx, m_pMain->m_rectPlot.bottom + dy));
    }
    void Press(CPoint pt) { m_pPane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(pt)); }
    void Move(CPoint pt) { m_pPane->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(pt)); }
    void Release(CPoint pt) { m_pPane->SendMessage(WM_LBUTTONUP, 0, At(pt)); }
    // The store's record lists of the pane's goods and period (seven, by kind index); NULL none.
    CPtrArray* StoredRecords()
    {
        CAnalysisObject* pObject = NULL;
        if (!m_store.Lookup(7, 1440, &pObject))
            return NULL;
        CPtrArray* pPoints = NULL;
        CWordArray* pFlags = NULL;
        CPtrArray* pRecords = NULL;
        pObject->GetLineArrays(&pPoints, &pFlags, &pRecords);
        return pRecords;
    }
    int StoredLines(int nKind)
    {
        CPtrArray* pRecords = StoredRecords();
        // pRecords points to the first of seven arrays, one per kind, so a flag is turned into an
        // index first: kind 8 is list 3. No object for the goods counts as no lines.
        return pRecords != NULL ? (int)pRecords[Gf_BitFlagToIndex(nKind)].GetSize() : 0;
    }
    // A golden section from (20,40) to (120,80) of the plot, its third point at (60,100).
    void DrawGoldenAboveBoth()
    {
        // The first drag gives points 0 and 1 by its press and release. The third needs a click of
        // its own, which finishes the line.
        SelectTool(8);
        Press(InPlot(20, 40));
        Release(InPlot(120, 80));
        Press(InPlot(60, 100));
        Release(InPlot(60, 100));
    }
    int GraphLines(int nKind) { return (int)m_pMain->m_arrLineRecords[Gf_BitFlagToIndex(nKind)].GetSize(); }
};

TEST_F(LineTools, TwoPointPressAndReleaseAtOnePlaceIsStored)
{
    SelectTool(1);
    const std::vector<DWORD> before = ScreenBytes(m_pPane);
    Press(InPlot(100, 100));
    Release(InPlot(100, 100));
    // Press and release at one place give a line without length. It is kept like another one, and
    // the drawing ends: mode and tool go back to 0.
    EXPECT_EQ(1, GraphLines(1));
    EXPECT_EQ(1, StoredLines(1));
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    EXPECT_EQ(0, m_pPane->m_nLineTool);
    EXPECT_EQ(1, m_pPane->m_bAcceptLiveData);
    // The graph keeps one bit per kind that it has lines of; the eraser's choice of kinds depends
    // on the same information.
    EXPECT_NE(0u, m_pMain->m_dwLineKinds & 1);
    // The store holds copies: changing the graph's leaves the store's.
    CPtrArray* pRecords = StoredRecords();
    ASSERT_NE(nullptr, pRecords);
    ASSERT_NE(m_pMain->m_arrLineRecords[0][0], pRecords[0][0]);
    // Copied by value before the graph's record is changed, so there is something fixed to compare
    // the store's record with.
    const AnalysisLineRecord kept = *(AnalysisLineRecord*)pRecords[0][0];
    ((AnalysisLineRecord*)m_pMain->m_arrLineRecords[0][0])->m_ptScreen[0].x += 50;
    EXPECT_EQ(0, memcmp(&kept, pRecords[0][0], sizeof(kept)));
}

TEST_F(LineTools, RubberSegmentDrawnTwiceRestoresAndNoLineOutsideThePlots)
{
    SelectTool(1);
    // Outside every plot: no line started, the mode stays 2.
    Press(CPoint(1, 1));
    Release(CPoint(1, 1));
    // A press outside the plots uses up nothing: the tool stays chosen, and the user can go on to
    // press in a plot.
    EXPECT_EQ(2, m_pPane->m_nMouseMode);
    EXPECT_EQ(-1, m_pPane->m_nLineGraph);
    EXPECT_EQ(0, GraphLines(1));
    // A rubber segment previewed and taken away again.
    const std::vector<DWORD> before = ScreenBytes(m_pPane);
    // Logical points, as DrawToolLine draws with the pane's mapping; they do not go through Device
    // as those of the mouse messages do.
    const CPoint pts[2] = {CPoint(m_pMain->m_rectPlot.left + 20, m_pMain->m_rectPlot.bottom + 20),
                           CPoint(m_pMain->m_rectPlot.left + 200, m_pMain->m_rectPlot.bottom + 90)};
    for (int nKind : {1, 4, 8, 16})
    {
        m_pPane->DrawToolLine(pts, 2, nKind);
        EXPECT_NE(before, ScreenBytes(m_pPane)) << nKind;
        m_pPane->DrawToolLine(pts, 2, nKind);
        EXPECT_EQ("", Diff(before, ScreenBytes(m_pPane))) << nKind;
    }
    // With a move the segment shows, and the live data wait.
    Press(InPlot(20, 20));
    Move(InPlot(150, 60));
    // New data could repaint or shift the chart under a half-drawn line, and the second draw would
    // then no longer remove the first. So live data stay out until the release.
    EXPECT_EQ(0, m_pPane->m_bAcceptLiveData);
    EXPECT_NE(CPoint(0, 0), m_pPane->m_ptRubberEnd);
    Release(InPlot(150, 60));
    EXPECT_EQ(1, GraphLines(1));
    EXPECT_EQ(1, m_pPane->m_bAcceptLiveData);
}

// A right click on a drawn line shows that line's menu: its alarm item for a
// trend line, grayed for other kinds; off the lines the graph's menus stay.
TEST_F(LineTools, ARightClickOnADrawnLineShowsTheLinesMenu)
{
    // With the scope in place the menus are written down instead of shown. A shown menu would wait
    // for the user and stop the test.
    CPopupMenuRecorder menus;
    CPopupMenuAnswerScope menuScope(&menus);
    // The pane is the main window's active view: its commands are the menu's.
    m_pFrame->SetActiveView(m_pPane);
    SelectTool(1);
    Press(InPlot(20, 20));
    Move(InPlot(220, 120));
    Release(InPlot(220, 120));
    ASSERT_EQ(1, GraphLines(1));
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    DrawGoldenAboveBoth();
    ASSERT_EQ(1, GraphLines(8));
    // Gives 1 for an alarm item that can be chosen, 0 for a grayed one and -1 when the menu has no
    // such item, which is how a graph's menu is told from a line's.
    auto alarmState = [&](const CPopupMenuRecorder::Call& call) -> int {
        for (const CPopupMenuItem& item : call.m_items)
            if (item.m_nID == ID_GRAPH_TREND_ALARM)
                return (item.m_nState & MF_GRAYED) != 0 ? 0 : 1;
        return -1; // not the line's menu
    };
    // On the trend line's middle.
    m_pPane->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(InPlot(120, 70)));
    // (120, 70) is half way between the ends (20, 20) and (220, 120). The ends may have moved a
    // little to their bars, which the hit test must allow for.
    ASSERT_EQ(1u, menus.m_calls.size());
    EXPECT_EQ(1, alarmState(menus.m_calls[0])) << "the trend line's alarm can be set";
    EXPECT_EQ(1, m_pMain->GetCurrentLineKind());
    // On a golden-section level: its menu, the alarm grayed.
    const AnalysisLineRecord* pGolden = (const AnalysisLineRecord*)m_pMain->m_arrLineRecords[3][0];
    // The level through point 0 is horizontal, so its y is good for the whole width. The click is
    // made near the right edge, well away from the points that were set.
    const int yLevel = pGolden->m_ptScreen[0].y;
    m_pPane->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON,
                         At(Device(CPoint(m_pMain->m_rectPlot.right - 30, yLevel))));
    ASSERT_EQ(2u, menus.m_calls.size());
    EXPECT_EQ(0, alarmState(menus.m_calls[1]));
    EXPECT_EQ(8, m_pMain->GetCurrentLineKind());
    // Away from every line: not the line's menu.
    m_pPane->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(InPlot(300, 10)));
    // The third click may or may not bring a menu. Whatever was recorded after the first two must
    // not be a line's menu.
    for (size_t i = 2; i < menus.m_calls.size(); i++)
        EXPECT_EQ(-1, alarmState(menus.m_calls[i]));
}

TEST_F(LineTools, ThreePointsWithoutRubberBeforeTheThirdClick)
{
    SelectTool(2);
    Press(InPlot(20, 20));
    Move(InPlot(150, 60));
    Release(InPlot(150, 60));
    // Two points are set and this reads 1, so it is the index of the last point taken and not
    // their number. The line is not on the graph until the third one comes.
    EXPECT_EQ(1, m_pPane->m_nLinePointCount);
    EXPECT_EQ(0, GraphLines(2));
    // Moves between the second and the third point do nothing.
    const CPoint ptRubber = m_pPane->m_ptRubberEnd;
    const std::vector<DWORD> shown = ScreenBytes(m_pPane);
    // Set by hand so that the move looks like part of a drag. Even then nothing may be drawn or
    // remembered while the third point is awaited.
    m_pPane->m_bMouseCaptured = 1;
    Move(InPlot(300, 120));
    EXPECT_EQ(shown, ScreenBytes(m_pPane));
    EXPECT_EQ(ptRubber, m_pPane->m_ptRubberEnd);
    m_pPane->m_bMouseCaptured = 0;
    Press(InPlot(60, 120));
    Release(InPlot(60, 120));
    EXPECT_EQ(1, GraphLines(2));
    EXPECT_EQ(1, StoredLines(2));
}

TEST_F(LineTools, GoldenSectionMirroredAboutTheThirdPoint)
{
    // Third point above both: points 0 and 1 mirrored about its y.
    DrawGoldenAboveBoth();
    ASSERT_EQ(1, GraphLines(8));
    const AnalysisLineRecord* pRecord = (const AnalysisLineRecord*)m_pMain->m_arrLineRecords[3][0];
    const int y2 = pRecord->m_ptScreen[2].y;
    // Each y becomes 2 * y2 - y. Counted from the plot's bottom, with the third point at 100, the
    // 40 becomes 160 and the 80 becomes 120, so both end up above the third point.
    EXPECT_EQ(2 * y2 - (m_pMain->m_rectPlot.bottom + 40), pRecord->m_ptScreen[0].y);
    EXPECT_EQ(2 * y2 - (m_pMain->m_rectPlot.bottom + 80), pRecord->m_ptScreen[1].y);
}

TEST_F(LineTools, SnappingAtAndBeforeTheLastVisibleBar)
{
    // Snapping works on the graph a line was started in, so one has to be named before the call.
    m_pPane->m_nLineGraph = 0;
    // Right of the last visible bar: the x clicked.
    CPoint pt = Device(CPoint(m_pMain->m_rectPlot.right - 1, m_pMain->m_rectPlot.bottom + 30));
    CPoint snapped = pt;
    // The point goes in as device pixels and comes back as a logical point in the same variable.
    // It must therefore not be snapped twice.
    m_pPane->SnapLinePoint(&snapped);
    EXPECT_EQ(m_pMain->m_rectPlot.right - 1, snapped.x);
    EXPECT_EQ(m_pMain->m_rectPlot.bottom + 30, snapped.y);
    // Between bars: the bar's x.
    const int xBetween = m_pMain->m_rectPlot.left + (int)(m_pMain->m_fBarWidth * 10.4f);
    snapped = Device(CPoint(xBetween, m_pMain->m_rectPlot.bottom + 30));
    m_pPane->SnapLinePoint(&snapped);
    AnalysisPoint value;
    value.m_nPosition = m_pMain->m_nFirstIndex + 10;
    POINT expected = {0, 0};
    m_pMain->ValueToY(&value, &expected, 1, 1);
    EXPECT_EQ(expected.x, snapped.x);
    EXPECT_EQ(m_pMain->m_rectPlot.bottom + 30, snapped.y);
}

TEST_F(LineTools, WholeLineAndPointMovesReplaceTheLine)
{
    SelectTool(1);
    Press(InPlot(20, 20));
    Release(InPlot(200, 100));
    ASSERT_EQ(1, GraphLines(1));
    const AnalysisLineRecord before = *(AnalysisLineRecord*)m_pMain->m_arrLineRecords[0][0];
    // Whole line: 10 right and 15 up on the screen.
    m_pPane->m_nMouseMode = 6;
    m_pPane->m_nPrevMouseMode = 0;
    // Remembers the place where the line was taken hold of, and the moves are measured from there.
    // (100, 100) to (110, 85) is 10 right and, as device y grows downward, 15 up.
    m_pPane->GrabLine(CPoint(100, 100));
    m_pPane->TrackLineMove(CPoint(105, 90), FALSE);
    m_pPane->m_nMouseMode = 0;
    // TRUE finishes the move and writes the line to the graph and the store. It does so although
    // the mode is already 0 again.
    m_pPane->TrackLineMove(CPoint(110, 85), TRUE);
    // A copy, because each finished move replaces the record. A pointer kept across the point move
    // below could lead to a deleted one.
    const AnalysisLineRecord moved = *(const AnalysisLineRecord*)m_pMain->m_arrLineRecords[0][0];
    const AnalysisLineRecord* pMoved = &moved;
    // Across, the ends land on the bars nearest the 10 pixels moved; how many
    // bars that is follows the bar width, which follows the scale's text.
    const float fBar = m_pMain->m_fBarWidth;
    ASSERT_GT(fBar, 0.0f);
    for (int i = 0; i < 2; i++)
    {
        SCOPED_TRACE(i);
        // Across, a line can only sit on bars, so the distance may be off by half a bar, plus 1
        // for cutting to whole pixels. Up and down there is no such grid, and the 15 are exact.
        EXPECT_NEAR(before.m_ptScreen[i].x + 10, pMoved->m_ptScreen[i].x, fBar / 2 + 1);
        EXPECT_EQ(m_pMain->m_rectPlot.left + (int)((pMoved->m_points[i].m_nPosition - m_pMain->m_nFirstIndex) * fBar),
                  pMoved->m_ptScreen[i].x);
        EXPECT_NEAR(10.0, (pMoved->m_points[i].m_nPosition - before.m_points[i].m_nPosition) * fBar, fBar / 2 + 1);
    }
    EXPECT_EQ(before.m_ptScreen[0].y + 15, pMoved->m_ptScreen[0].y);
    EXPECT_EQ(before.m_ptScreen[1].y + 15, pMoved->m_ptScreen[1].y);
    CPtrArray* pRecords = StoredRecords();
    ASSERT_NE(nullptr, pRecords);
    ASSERT_EQ(1, pRecords[0].GetSize());
    EXPECT_EQ(pMoved->m_ptScreen[0].y, ((AnalysisLineRecord*)pRecords[0][0])->m_ptScreen[0].y);
    // Point move of handle 2 only.
    m_pPane->m_nMouseMode = 7;
    m_pPane->m_bOverHandle[1] = 1;
    m_pPane->GrabLine(CPoint(50, 50));
    m_pPane->TrackPointMove(CPoint(50, 30), TRUE);
    const AnalysisLineRecord* pPointMoved = (const AnalysisLineRecord*)m_pMain->m_arrLineRecords[0][0];
    EXPECT_EQ(pMoved->m_ptScreen[0].y, pPointMoved->m_ptScreen[0].y);
    // 15 from the whole move and 20 more from this one, as 50 to 30 is 20 up. The other end keeps
    // its height.
    EXPECT_EQ(before.m_ptScreen[1].y + 35, pPointMoved->m_ptScreen[1].y);
    EXPECT_EQ(0, m_pPane->m_bOverHandle[1]);
}

TEST_F(LineTools, GoldenPointTwoMovesTheMirroredBandTwiceAsFar)
{
    DrawGoldenAboveBoth();
    const AnalysisLineRecord before = *(AnalysisLineRecord*)m_pMain->m_arrLineRecords[3][0];
    // The line to be grabbed is named by its kind flag and its index among the lines of that kind:
    // the first golden section.
    m_pMain->m_byCurLineKind = 8;
    m_pMain->m_nCurLine = 0;
    m_pPane->m_nMouseMode = 7;
    m_pPane->m_bOverHandle[2] = 1;
    m_pPane->GrabLine(CPoint(50, 50));
    // Found at the grab from where the points lie. It decides whether the first two points must
    // follow when the third one moves.
    EXPECT_EQ(1, m_pPane->m_bGoldenMirrored);
    m_pPane->TrackPointMove(CPoint(50, 40), TRUE); // 10 up
    const AnalysisLineRecord* pAfter = (const AnalysisLineRecord*)m_pMain->m_arrLineRecords[3][0];
    EXPECT_EQ(before.m_ptScreen[2].y + 10, pAfter->m_ptScreen[2].y);
    // From 2 * y2 - y follows that raising the third point by 10 raises both mirrored points by
    // 20. Moving them by 10 would change the section that the user had drawn.
    EXPECT_EQ(before.m_ptScreen[0].y + 20, pAfter->m_ptScreen[0].y);
    EXPECT_EQ(before.m_ptScreen[1].y + 20, pAfter->m_ptScreen[1].y);
}

TEST_F(LineTools, EraserHitMissWithLinesAndMissWithout)
{
    // Miss on a graph without lines: back to the previous mode, no dialog.
    static int s_nAsked = 0;
    static int s_nKinds = 0;
    Gf_GetPaneDialogHooks().pfnChooseLineKinds = [](CWnd*, int nKinds, int* pnChosen) {
        s_nAsked++;
        s_nKinds = nKinds;
        *pnChosen = 1 | 8;
        return TRUE;
    };
    m_pPane->m_nMouseMode = 3;
    m_pPane->m_nPrevMouseMode = 1;
    m_pPane->EraseLineAt(InPlot(30, 30));
    EXPECT_EQ(1, m_pPane->m_nMouseMode);
    EXPECT_EQ(0, s_nAsked);
    // Lines of kinds 1, 2 and 8.
    for (int nKind : {1, 1, 2, 8})
    {
        SelectTool(nKind);
        Press(InPlot(20, 20 + 10 * nKind));
        Release(InPlot(200, 60 + 10 * nKind));
        // Kinds 2 and 8 need a third point, and the line is not stored before that extra click.
        if (nKind != 1)
        {
            Press(InPlot(60, 150));
            Release(InPlot(60, 150));
        }
    }
    ASSERT_EQ(2, GraphLines(1));
    ASSERT_EQ(1, StoredLines(2));
    // A hit removes that line from graph and store.
    const AnalysisLineRecord* pLine = (const AnalysisLineRecord*)m_pMain->m_arrLineRecords[0][0];
    m_pPane->m_nMouseMode = 3;
    m_pPane->m_nPrevMouseMode = 0;
    // The stored screen points are logical, so the point is turned into device pixels for the
    // eraser. An end of the line is sure to be a hit.
    m_pPane->EraseLineAt(Device(CPoint(pLine->m_ptScreen[0])));
    EXPECT_EQ(1, GraphLines(1));
    EXPECT_EQ(1, StoredLines(1));
    EXPECT_EQ(0, s_nAsked);
    // A miss with lines: the dialog with the graph's kinds, kinds 1 and 8 removed.
    m_pPane->m_nMouseMode = 3;
    // Subtracting the plot's left edge, which InPlot adds again, puts the click at x 590. That is
    // far from the ends of the lines, and 2 above the bottom is below all of them.
    m_pPane->EraseLineAt(InPlot(590 - m_pMain->m_rectPlot.left, 2));
    EXPECT_EQ(1, s_nAsked);
    // 1 + 2 + 8 = 11: the dialog is offered just the kinds the graph has. Of these 1 and 8 are
    // chosen, so they go from graph and store while the line of kind 2 stays in both.
    EXPECT_EQ(1 | 2 | 8, s_nKinds);
    EXPECT_EQ(0, GraphLines(1));
    EXPECT_EQ(0, GraphLines(8));
    EXPECT_EQ(1, GraphLines(2));
    EXPECT_EQ(0, StoredLines(1));
    EXPECT_EQ(0, StoredLines(8));
    EXPECT_EQ(1, StoredLines(2));
    EXPECT_EQ(0, m_pPane->m_nMouseMode);
    Gf_GetPaneDialogHooks().pfnChooseLineKinds = nullptr;
}
} // namespace
