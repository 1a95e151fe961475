// The chart tip window under a real display: where it goes at the pane's
// edges, how big its lines make it, and how the input that ends it reaches
// the pane or the window under the mouse.
#include "ChartTestSupport.h"
#include "ChartTip.h"

#include "MessageMap.h"

#include <functional>

using namespace charttest;

namespace
{
// A chart pane that records the mouse and key messages it gets.
class CTipOwnerPane : public CGraphPane
{
public:
    // One message as the pane's handlers got it. wParam holds the button flags of a mouse message
    // or the virtual key of WM_KEYDOWN; point is in the pane's client coordinates, and (0, 0) for
    // a key.
    struct Received
    {
        UINT nMessage;
        WPARAM wParam;
        CPoint point;
    };
    // Messages in the order they came. ExpectReceived judges the first entry, so anything recorded
    // before the test's own input would spoil the result.
    std::vector<Received> m_received;

protected:
    // The handlers do not pass the message on to CGraphPane, so a click or key ends here and
    // starts none of the pane's own actions.
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point) { m_received.push_back({WM_RBUTTONDOWN, nFlags, point}); }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) { m_received.push_back({WM_LBUTTONDOWN, nFlags, point}); }
    afx_msg void OnMouseMove(UINT nFlags, CPoint point) { m_received.push_back({WM_MOUSEMOVE, nFlags, point}); }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        m_received.push_back({WM_KEYDOWN, nChar, CPoint(0, 0)});
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipOwnerPane, CGraphPane)
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class ChartTipTest : public ChartFixture
{
protected:
    // The same object as m_pPane, with its recording type. NewPane fills it in, so it is usable
    // once ChartFixture::SetUp has made the pane.
    CTipOwnerPane* m_pOwner = nullptr;
    CChartTip* m_pTip = nullptr;

    CGraphPane* NewPane() override { return m_pOwner = new CTipOwnerPane; }
    void SetUp() override
    {
        ChartFixture::SetUp();
        ShowOnTopWithFocus();
        // Showing and focusing the window can itself bring mouse moves; they are dropped so that
        // m_received[0] comes from the test's input.
        m_pOwner->m_received.clear();
        // The pane owns its tip and deletes it.
        m_pPane->m_pChartTip = m_pTip = new CChartTip(0);
        ASSERT_TRUE(m_pTip->Create(m_pPane));
    }

    // The program's own loop: each message offered to the windows' PreTranslateMessage first.
    bool Pump(const std::function<bool()>& done, DWORD dwMs = 2000)
    {
        // A done() that never holds, as in Pump([] { return false; }, 50), turns this into a plain
        // message loop of about dwMs milliseconds.
        const ULONGLONG ullEnd = GetTickCount64() + dwMs;
        for (;;)
        {
            MSG msg;
            while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
            {
                if (msg.message == WM_QUIT)
                    continue;
                // A nonzero result means that the message was consumed; dispatching it as well
                // would handle it twice.
                if (!m_pApp->PreTranslateMessage(&msg))
                {
                    ::TranslateMessage(&msg);
                    ::DispatchMessageW(&msg);
                }
                // Tested after each message, so the loop stops at the first one that meets the
                // condition and leaves later messages in the queue.
                if (done())
                    return true;
            }
            // At the deadline the condition is asked once more, so one that has just come true
            // still counts as success.
            if (done() || GetTickCount64() >= ullEnd)
                return done();
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
        }
    }

    CRect PaneScreenRect()
    {
        CRect rect;
        m_pPane->GetClientRect(&rect);
        m_pPane->ClientToScreen(&rect);
        return rect;
    }
    CRect TipRect()
    {
        CRect rect;
        m_pTip->GetWindowRect(&rect);
        return rect;
    }
    // Width of the widest line (with its "\n") and that line's height, in the pane's tip font.
    CSize Measure(const std::vector<std::string>& lines)
    {
        CClientDC dc(m_pTip);
        CFont* pOld = dc.SelectObject(&m_pPane->m_fontTip);
        CSize widest(0, 0);
        for (const std::string& line : lines)
        {
            CSize size = dc.GetTextExtent(line.c_str(), (int)line.size());
            // The height is taken from the same line as the width. The comparison is strict, so of
            // two equally wide lines the first one counts.
            if (size.cx > widest.cx)
                widest = size;
        }
        dc.SelectObject(pOld);
        return widest;
    }
    void Hide()
    {
        m_pTip->ShowWindow(SW_HIDE);
    }
    // Waits for the pane's first message; it is nMessage with wParam at the
    // screen point (none: not compared).
    void ExpectReceived(UINT nMessage, WPARAM wParam, const CPoint* pptScreen)
    {
        ASSERT_TRUE(Pump([&] { return !m_pOwner->m_received.empty(); }));
        EXPECT_FALSE(m_pTip->IsWindowVisible());
        const CTipOwnerPane::Received& received = m_pOwner->m_received[0];
        EXPECT_EQ(received.nMessage, nMessage);
        EXPECT_EQ(received.wParam, wParam);
        if (pptScreen != nullptr)
        {
            // The pane gets client coordinates, while the tests know the point on the screen.
            // Comparing there shows that the tip converted the point from its own coordinates to
            // the pane's.
            CPoint pt = received.point;
            m_pPane->ClientToScreen(&pt);
            EXPECT_EQ(pt, *pptScreen);
        }
    }
};

const char kThreeLines[] = "总成交量: 500手\n买量: 300\n卖量: 200";
const std::vector<std::string> kThreeLinesSplit = {"总成交量: 500手\n", "买量: 300\n", "卖量: 200"};
} // namespace

TEST_F(ChartTipTest, PlacedBesideThePointAndKeptInsideThePane)
{
    const CSize m = Measure(kThreeLinesSplit);
    ASSERT_GT(m.cx, 0);
    ASSERT_GT(m.cy, 0);
    const int w = m.cx + 3, h = 3 * m.cy + 1;
    struct Case
    {
        const char* pszName;
        int cx, cy;              // pane client size
        int dx, dy;              // point: from the left/top, or (negative) from the right/bottom
        // Beside the point the tip starts at x + 8. Without room it ends at x + 2, but not past
        // the pane: for dx = -5 that is P.right - 3, while for dx = -1 x + 2 would be P.right + 1,
        // so it ends at x + 1.
        std::function<CRect(const CRect& P, int x, int y)> expected;
    } cases[] = {
        {"inside", 600, 400, 100, 100, [&](const CRect&, int x, int y) { return CRect(x + 8, y, x + 8 + w, y + h); }},
        {"near the right edge", 600, 400, -5, 100,
         [&](const CRect&, int x, int y) { return CRect(x + 2 - w, y, x + 2, y + h); }},
        {"near the bottom edge", 600, 400, 100, -5,
         [&](const CRect&, int x, int y) { return CRect(x + 8, y + 2 - h, x + 8 + w, y + 2); }},
        {"at the bottom-right corner", 600, 400, -1, -1,
         [&](const CRect&, int x, int y) { return CRect(x + 1 - w, y + 1 - h, x + 1, y + 1); }},
        {"pane lower than the tip", 600, h - 6, 100, -3,
         [&](const CRect& P, int x, int y) { return CRect(x + 8, P.top, x + 8 + w, P.top + h); }},
        {"pane narrower than the tip", w - 10, 400, -3, 100,
         [&](const CRect& P, int x, int y) { return CRect(P.left, y, P.left + w, y + h); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_pPane->MoveWindow(0, 0, c.cx, c.cy);
        // ShowTip leaves a visible tip where it is, so without hiding it the previous case's
        // rectangle would be measured again.
        Hide();
        const CRect P = PaneScreenRect();
        const int x = c.dx >= 0 ? P.left + c.dx : P.right + c.dx;
        const int y = c.dy >= 0 ? P.top + c.dy : P.bottom + c.dy;
        m_pTip->ShowTip(x, y, kThreeLines, 8);
        ASSERT_TRUE(m_pTip->IsWindowVisible());
        const CRect T = TipRect();
        EXPECT_EQ(T, c.expected(P, x, y));
        // Left and top are the edges that hold in all six cases; in a pane smaller than the tip,
        // the right or bottom edge sticks out.
        EXPECT_GE(T.left, P.left);
        EXPECT_GE(T.top, P.top);
    }
}

TEST_F(ChartTipTest, DrawsItsTextOnTheTipBackground)
{
    const CRect P = PaneScreenRect();
    m_pTip->ShowTip(P.left + 50, P.top + 50, kThreeLines, 8);
    // Runs the loop for 50 ms so that the tip's paint message is handled before its pixels are
    // read.
    Pump([] { return false; }, 50);
    CRect client;
    m_pTip->GetClientRect(&client);
    CClientDC dc(m_pTip);
    const COLORREF crBack = ::GetSysColor(COLOR_INFOBK) & 0xFFFFFF;
    int nText = 0, nBack = 0;
    for (int y = 0; y < client.bottom; y++)
        for (int x = 0; x < client.right; x++)
        {
            COLORREF cr = dc.GetPixel(x, y) & 0xFFFFFF;
            (cr == crBack ? nBack : nText)++;
        }
    EXPECT_GT(nBack, 0);
    EXPECT_GT(nText, 0); // the glyphs
}

TEST_F(ChartTipTest, LinesMeasuredUpToEight)
{
    const CRect P = PaneScreenRect();
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; i < 9; i++)
    {
        // The ninth line is the widest: it is left out of the measure.
        std::string line = i == 8 ? std::string("第九行文字很长很长很长很长很长") : "行" + std::to_string(i) + "\n";
        text += line;
        if (i < 8)
            lines.push_back(line);
    }
    const CSize m = Measure(lines);
    m_pTip->ShowTip(P.left + 10, P.top + 10, text.c_str(), 8);
    const CRect T = TipRect();
    // Nine lines are passed, yet the height is that of eight, and the width comes from the lines
    // before the ninth.
    EXPECT_EQ(T.Height(), 8 * m.cy + 1);
    EXPECT_EQ(T.Width(), m.cx + 3);
}

TEST_F(ChartTipTest, NothingShownForAnEmptyTextAVisibleTipOrNoFocus)
{
    const CRect P = PaneScreenRect();
    m_pTip->ShowTip(P.left + 10, P.top + 10, "", 8);
    EXPECT_FALSE(m_pTip->IsWindowVisible());
    m_pTip->ShowTip(P.left + 10, P.top + 10, NULL, 8);
    EXPECT_FALSE(m_pTip->IsWindowVisible());

    m_pTip->ShowTip(P.left + 10, P.top + 10, kThreeLines, 8);
    ASSERT_TRUE(m_pTip->IsWindowVisible());
    const CRect before = TipRect();
    m_pTip->ShowTip(P.left + 200, P.top + 200, "另一个", 8);
    EXPECT_EQ(TipRect(), before);

    Hide();
    ::SetFocus(NULL);
    ASSERT_EQ(::GetFocus(), (HWND)NULL);
    m_pTip->ShowTip(P.left + 10, P.top + 10, kThreeLines, 8);
    EXPECT_FALSE(m_pTip->IsWindowVisible());
}

TEST_F(ChartTipTest, RightClickOnTheTipReachesThePaneAtTheSameScreenPoint)
{
    const CRect P = PaneScreenRect();
    m_pTip->ShowTip(P.left + 100, P.top + 100, kThreeLines, 8);
    ASSERT_TRUE(m_pTip->IsWindowVisible());
    CPoint ptScreen(5, 6);
    // Converted while the tip still stands at its place; the message below carries the same (5, 6)
    // in the tip's client coordinates.
    m_pTip->ClientToScreen(&ptScreen);
    ::PostMessageW(m_pTip->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6));
    ExpectReceived(WM_RBUTTONDOWN, MK_RBUTTON, &ptScreen);
}

TEST_F(ChartTipTest, KeyHidesTheTipAndReachesThePane)
{
    const CRect P = PaneScreenRect();
    m_pTip->ShowTip(P.left + 100, P.top + 100, kThreeLines, 8);
    ASSERT_TRUE(m_pTip->IsWindowVisible());
    ::PostMessageW(m_pTip->m_hWnd, WM_KEYDOWN, VK_LEFT, 1);
    ExpectReceived(WM_KEYDOWN, VK_LEFT, nullptr);
}

TEST_F(ChartTipTest, MoveInsideTheAnchorKeepsItAMoveOutsideReachesTheWindowBelow)
{
    // A tip whose mouse moves come 2 units low.
    m_pPane->m_pChartTip = nullptr;
    // The pane's pointer was cleared first, so the pane never holds a deleted tip while the new
    // one is being built.
    delete m_pTip;
    m_pPane->m_pChartTip = m_pTip = new CChartTip(2);
    ASSERT_TRUE(m_pTip->Create(m_pPane));
    const CRect P = PaneScreenRect();
    m_pTip->ShowTip(P.left + 100, P.top + 100, kThreeLines, 8);
    ASSERT_TRUE(m_pTip->IsWindowVisible());
    // The anchor in the tip's client coordinates. The window starts at (108, 100) from the pane's
    // corner and its border takes 1, so the point (100, 100) lies at (-9, -1); the rectangle
    // reaches 5 right and 4 down from there.
    EXPECT_EQ(m_pTip->m_rectTitle, CRect(-9, -1, -4, 3));

    // At the anchor (in the tip's coordinates): the tip stays.
    ::SendMessageW(m_pTip->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(-6, 2));
    EXPECT_TRUE(m_pTip->IsWindowVisible());
    // Gives a move that was wrongly passed on time to arrive before the list is checked for being
    // empty.
    Pump([] { return false; }, 20);
    EXPECT_TRUE(m_pOwner->m_received.empty());

    // Onto the tip: it goes, and the pane below gets the move at that screen point.
    CPoint ptScreen(4, 7 - 2);
    // The message says y = 7, but this tip takes 2 off, so the pane must get the screen point of
    // (4, 5).
    m_pTip->ClientToScreen(&ptScreen);
    ::SendMessageW(m_pTip->m_hWnd, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(4, 7));
    EXPECT_FALSE(m_pTip->IsWindowVisible());
    ExpectReceived(WM_MOUSEMOVE, MK_SHIFT, &ptScreen);
}

TEST_F(ChartTipTest, ClassRegisteredOnceForTwoTips)
{
    // A second registration of the class would fail and throw.
    CChartTip* pSecond = nullptr;
    EXPECT_NO_THROW(pSecond = new CChartTip(0));
    ASSERT_NE(pSecond, nullptr);
    ASSERT_TRUE(pSecond->Create(m_pPane));
    EXPECT_EQ(::GetClassLongPtrW(pSecond->m_hWnd, GCW_ATOM), ::GetClassLongPtrW(m_pTip->m_hWnd, GCW_ATOM));
    wchar_t szClass[32] = {};
    ::GetClassNameW(m_pTip->m_hWnd, szClass, 32);
    EXPECT_STREQ(szClass, L"ZGfxListTip");
    EXPECT_EQ(::GetWindowLongW(m_pTip->m_hWnd, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    EXPECT_EQ(::GetWindowLongW(m_pTip->m_hWnd, GWL_STYLE) & (WS_POPUP | WS_BORDER), WS_POPUP | WS_BORDER);
    // The second tip was never given to the pane, so the test deletes it itself.
    delete pSecond;
}
