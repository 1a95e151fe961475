// The pane base: shared per-type menus and their patches, right-click menus,
// request results, progress and status, own scroll bars, code entry; the empty
// pane's file, painting and commands.
#include "PaneTestSupport.h"
#include "File.h"
#include "FrameWnd.h"
#include "NetRequestManager.h"
#include "TimerManager.h"
#include "ScrollBar.h"
#include "UserDir.h"
#include "WindowTestSupport.h"
#include <algorithm>
#include <cstring>

namespace
{
// Adds nothing to PaneFixture. It gives the plain tests a suite of their own, because the file
// cases further down need a fixture that also carries a parameter.
class PaneTest : public PaneFixture
{
};

// What the menu looked like at the moment it was to be shown. Count, popup and text are read at
// once, because the next right click on the same pane destroys the menu and hSub would then be a
// dead handle.
struct TrackedMenu
{
    HMENU hSub;
    UINT nFlags;
    int nItems;
    HMENU hItem0Popup;
    CString strItem0;
};
// Global because RecordTrack is reached through a plain function pointer and gets no context. The
// test clears it before the first click of each case.
std::vector<TrackedMenu> g_tracked;

// Put in place of Gf_TrackPaneMenu. It returns at once instead of running a menu loop, so
// SendMessage comes back without anyone having to close a menu. The stored popup is NULL when item
// 0 opens no submenu.
BOOL RecordTrack(HMENU hSub, UINT nFlags, int, int, HWND)
{
    g_tracked.push_back(
        TrackedMenu{hSub, nFlags, ::GetMenuItemCount(hSub), ::GetSubMenu(hSub, 0), MenuItemText(hSub, 0)});
    return TRUE;
}
} // namespace

// The shared menu lives by a count: two panes make it 2, the first destruction brings it to 1 and
// keeps the handle valid, the second destroys the menu and resets the stored handle to NULL.
TEST_F(PaneTest, QuotePanesShareOneMenuDestroyedWithTheLast)
{
    CQuotePane* pFirst = MakePane<CQuotePane>();
    CQuotePane* pSecond = MakePane<CQuotePane>();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    HMENU hShared = CPane::GetSharedMenu(PANE_TYPE_QUOTE);
    ASSERT_NE(hShared, (HMENU)NULL);
    EXPECT_EQ(pFirst->GetContextMenu(), hShared);
    EXPECT_EQ(pSecond->GetContextMenu(), hShared);
    EXPECT_EQ(CPane::GetSharedMenuCount(PANE_TYPE_QUOTE), 2);
    // Item 0 is the frame's quote menu under the item's own text.
    HMENU hSub = ::GetSubMenu(hShared, 0);
    // The very handle of the frame is attached, not a copy, so two owners could destroy it. The
    // checks at the end of the test depend on this.
    EXPECT_EQ(::GetSubMenu(hSub, 0), m_frameService.m_hQuote);
    EXPECT_EQ(MenuItemText(hSub, 0), CString("行情菜单"));

    DestroyPane(pFirst);
    EXPECT_TRUE(::IsMenu(hShared));
    EXPECT_EQ(CPane::GetSharedMenuCount(PANE_TYPE_QUOTE), 1);
    DestroyPane(pSecond);
    EXPECT_FALSE(::IsMenu(hShared));
    EXPECT_EQ(CPane::GetSharedMenu(PANE_TYPE_QUOTE), (HMENU)NULL);
    // The frame's menu survives and still works.
    ASSERT_TRUE(::IsMenu(m_frameService.m_hQuote));
    // DestroyMenu also destroys every submenu still attached. The frame's popup therefore has to
    // be detached before the shared menu goes, and an unchanged count and text show that it was.
    EXPECT_EQ(::GetMenuItemCount(m_frameService.m_hQuote), 1);
    EXPECT_EQ(MenuItemText(m_frameService.m_hQuote, 0), CString("上证A股"));
}

TEST_F(PaneTest, NewsMenuTakesTheOutsideMenuOnlyWithARealItem)
{
    // The order of the cases matters: the item appended for the second one stays in the frame's
    // outside menu, so the case without a real item has to run first.
    struct Case
    {
        bool bRealItem;
        // The outside menu adds one entry at position 3, which makes 5 items instead of 4. The
        // news source at 0 and the news query at 2 keep their places.
        int nItems;
    } cases[] = {{false, 4}, {true, 5}};
    for (const Case& c : cases)
    {
        if (c.bRealItem)
            ::AppendMenuA(m_frameService.m_hOutside, MF_STRING, 46301, "外部资讯");
        CNewsPane* pPane = MakePane<CNewsPane>();
        ASSERT_NE(pPane, nullptr);
        HMENU hSub = ::GetSubMenu(CPane::GetSharedMenu(PANE_TYPE_NEWS), 0);
        EXPECT_EQ(::GetMenuItemCount(hSub), c.nItems) << c.bRealItem;
        EXPECT_EQ(::GetSubMenu(hSub, 0), m_frameService.m_hNewsSource);
        EXPECT_EQ(MenuItemText(hSub, 0), CString("新闻来源X"));
        EXPECT_EQ(::GetSubMenu(hSub, 2), m_frameService.m_hNewsQuery);
        EXPECT_EQ(MenuItemText(hSub, 2), CString("新闻查询X"));
        if (c.bRealItem)
        {
            EXPECT_EQ(::GetSubMenu(hSub, 3), m_frameService.m_hOutside);
            EXPECT_EQ(MenuItemText(hSub, 3), CString("Salmerik资讯"));
        }
        // This is the only news pane at this point, so the shared menu ends here and the second
        // case builds its menu after the outside menu has gained its item.
        DestroyPane(pPane);
        // The last news pane leaves the frame's three menus intact.
        EXPECT_TRUE(::IsMenu(m_frameService.m_hNewsSource));
        EXPECT_TRUE(::IsMenu(m_frameService.m_hNewsQuery));
        EXPECT_TRUE(::IsMenu(m_frameService.m_hOutside));
        EXPECT_EQ(::GetMenuItemCount(m_frameService.m_hNewsSource), 1);
    }
}

TEST_F(PaneTest, TypeZeroMenuIsPatchedOnTheSecondLoadOnly)
{
    CEmptyPane* pFirst = MakePane<CEmptyPane>();
    ASSERT_NE(pFirst, nullptr);
    // The handle is taken once and used for all three panes. The later checks on it work because
    // the patch changes the loaded menu in place and does not replace it.
    HMENU hSub = ::GetSubMenu(CPane::GetSharedMenu(PANE_TYPE_BASE), 0);
    // With a single pane of this type, item 0 is still a plain entry without a popup.
    EXPECT_EQ(::GetSubMenu(hSub, 0), (HMENU)NULL);
    CEmptyPane* pSecond = MakePane<CEmptyPane>();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(::GetSubMenu(hSub, 0), m_frameService.m_hQuote);
    EXPECT_EQ(MenuItemText(hSub, 0), CString("动态行情"));
    CEmptyPane* pThird = MakePane<CEmptyPane>(); // patching again keeps the frame's menu alive
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(::GetSubMenu(hSub, 0), m_frameService.m_hQuote);
    // Windows destroys the old popup when ModifyMenu replaces an item that opens one. A repeated
    // patch over the same item must not take the frame's quote menu with it, so its one entry is
    // counted again.
    EXPECT_EQ(::GetMenuItemCount(m_frameService.m_hQuote), 1);
}

// Sends a right click to one pane of each class and compares the recorded menu with the expected
// one. All six panes exist before the first click, so the menus of different classes are loaded
// side by side.
TEST_F(PaneTest, RightClickMenusByClass)
{
    PFN_TRACK_PANE_MENU pfnOld = Gf_TrackPaneMenu;
    Gf_TrackPaneMenu = RecordTrack;
    struct Case
    {
        CPane* pPane;
        bool bShown;
        int nItems;
        // NULL means that item 0 opens no popup. In the rows with bShown false the value is not
        // looked at.
        HMENU hItem0;
    } cases[] = {
        {MakePane<CEmptyPane>(), true, 10, m_frameService.m_hQuote},
        {MakePane<CQuotePane>(), true, 2, m_frameService.m_hQuote},
        {MakePane<CNewsPane>(), true, 4, m_frameService.m_hNewsSource},
        {MakePane<CGraphPane>(), true, 1, NULL},
        {MakePane<CTestMarketStatPane>(), false, 0, NULL},
        {MakePane<CPane>(), false, 0, NULL},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.pPane, nullptr);
        g_tracked.clear();
        c.pPane->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
        ASSERT_EQ(g_tracked.size(), c.bShown ? 1u : 0u) << c.pPane->GetRuntimeClass()->m_lpszClassName;
        if (!c.bShown)
            continue;
        // TPM_LEFTBUTTON is 0, so this equality also says that no other tracking flag was passed.
        EXPECT_EQ(g_tracked[0].nFlags, (UINT)TPM_LEFTBUTTON);
        EXPECT_EQ(g_tracked[0].nItems, c.nItems);
        EXPECT_EQ(g_tracked[0].hItem0Popup, c.hItem0);
        // A second click loads afresh and releases the first menu without harm to the frame's popups.
        HMENU hFirst = c.pPane->GetContextMenu();
        // hFirst was read before this click because the click replaces the pane's handle.
        // Comparing afterwards would only show the new menu.
        c.pPane->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
        EXPECT_FALSE(::IsMenu(hFirst));
        EXPECT_TRUE(::IsMenu(m_frameService.m_hQuote));
        EXPECT_TRUE(::IsMenu(m_frameService.m_hNewsSource));
    }
    // Destroys the panes together with the menus they still hold, so the count below also covers
    // the release at the end of a pane's life and not just the one on a second click.
    DeleteWindows();
    EXPECT_EQ(::GetMenuItemCount(m_frameService.m_hQuote), 1);
    Gf_TrackPaneMenu = pfnOld;
}

// Drives WM_NETREQ_RESULT by hand first, where wParam is the status and lParam the length, and
// then lets a real failing request deliver it.
TEST_F(PaneTest, RequestResults)
{
    CNetRequestManager manager;
    GpKelvora = &manager;
    CPane* pPane = MakePane<CPane>();
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(pPane->GetReplyCapacity(), 1024u);
    // Status 0 fetches nothing.
    EXPECT_EQ(pPane->SendMessage(WM_NETREQ_RESULT, 0, 3000), 0);
    // The length of 3000 came with status 0, so it must not have touched the buffer.
    EXPECT_EQ(pPane->GetReplyCapacity(), 1024u);
    // 3000 bytes grow the buffer before the fetch; nothing waits (-1): length 0, silently.
    EXPECT_EQ(pPane->SendMessage(WM_NETREQ_RESULT, 1, 3000), 0);
    EXPECT_EQ(pPane->GetReplyCapacity(), 3000u);
    EXPECT_EQ(pPane->GetReplyLength(), 0);
    // A length of 0 or below never resizes.
    EXPECT_EQ(pPane->SendMessage(WM_NETREQ_RESULT, 1, -5), 0);
    EXPECT_EQ(pPane->SendMessage(WM_NETREQ_RESULT, 1, 0), 0);
    // The buffer only grows here: after 3000 the smaller lengths leave the capacity where it was.
    EXPECT_EQ(pPane->GetReplyCapacity(), 3000u);
    EXPECT_TRUE(m_recorder.m_boxes.empty());

    // A lost reply: an asynchronous request to a port where nothing listens.
    manager.SetServerPara("127.0.0.1", 9, 10);
    manager.SetPath(g_szUserDir, m_strIni);
    manager.m_nAsyncWait = 1;
    char szRequest[4] = {'e', 1, 0, 0};
    char* pReply = NULL;
    unsigned long nReply = 0;
    // KELVORA_OK only means that the request was accepted. The failure comes later as a message to
    // the pane, which is why the test pumps messages until a box appears.
    ASSERT_EQ(manager.SendReq(pPane, szRequest, sizeof(szRequest), pReply, nReply, 5, 2), KELVORA_OK);
    ASSERT_TRUE(WindowTest::PumpUntil([&] { return !m_recorder.m_boxes.empty(); }, 20000));
    // Once the box is up, the failed result has been taken from the manager's queue and none is
    // left for this pane.
    EXPECT_EQ(manager.GetWaitingResults(pPane), 0);
    EXPECT_EQ(m_recorder.m_boxes[0].m_strText, CString("数据包丢失,请重试!"));
    // The low four bits of a message box type hold the button set. The mask drops icon and other
    // flags, so only the buttons are compared.
    EXPECT_EQ(m_recorder.m_boxes[0].m_nType & 0xF, (UINT)MB_OK);
    EXPECT_EQ(pPane->GetReplyLength(), 0);
    m_recorder.m_boxes.clear();
    // The windows go while GpKelvora still points to a live manager. The pointer is cleared next,
    // before the local manager goes out of scope.
    DeleteWindows();
    GpKelvora = NULL;
}

// Progress messages carry the value in lParam and each pane class supplies its own text. Status
// messages carry a text pointer in wParam and are reported with the value 0.
TEST_F(PaneTest, ProgressAndStatus)
{
    CQuotePane* pQuote = MakePane<CQuotePane>();
    CGraphPane* pChart = MakePane<CGraphPane>();
    CNewsPane* pNews = MakePane<CNewsPane>();
    CEmptyPane* pEmpty = MakePane<CEmptyPane>();
    pQuote->SendMessage(WM_NETREQ_PROGRESS, 0, 45);
    pChart->SendMessage(WM_NETREQ_PROGRESS, 0, 10);
    pNews->SendMessage(WM_NETREQ_PROGRESS, 0, 100);
    pEmpty->SendMessage(WM_NETREQ_PROGRESS, 0, 7);
    ASSERT_EQ(m_frameService.m_progress.size(), 4u);
    EXPECT_EQ(m_frameService.m_progress[0].first, 45);
    EXPECT_EQ(m_frameService.m_progress[0].second, CString("报价取数"));
    EXPECT_EQ(m_frameService.m_progress[1].second, CString("图表取数"));
    EXPECT_EQ(m_frameService.m_progress[2].second, CString("新闻取数"));
    // A pane without a text of its own still reports its progress, with an empty string.
    EXPECT_EQ(m_frameService.m_progress[3].second, CString(""));
    // Emptied so that the next check sees status messages alone.
    m_frameService.m_progress.clear();
    static const char kEmpty[] = "";
    static const char kText[] = "正在连接";
    // An empty text and a null pointer both have to be dropped without a report. The null case
    // also shows that the pointer is tested before it is read.
    pQuote->SendMessage(WM_NETREQ_STATUS, (WPARAM)kEmpty, 0);
    pQuote->SendMessage(WM_NETREQ_STATUS, 0, 0);
    EXPECT_TRUE(m_frameService.m_progress.empty());
    pQuote->SendMessage(WM_NETREQ_STATUS, (WPARAM)kText, 0);
    ASSERT_EQ(m_frameService.m_progress.size(), 1u);
    EXPECT_EQ(m_frameService.m_progress[0].first, 0);
    EXPECT_EQ(m_frameService.m_progress[0].second, CString(kText));
}

// The content is 400 by 300. A bar appears when the pane is smaller than that in its direction,
// and it takes room from the other direction.
TEST_F(PaneTest, OwnBarsAndSizeBoxBySize)
{
    CPane* pPane = MakePane<CPane>(CRect(0, 0, 500, 400));
    ASSERT_NE(pPane, nullptr);
    pPane->SetScrollSizes(MM_TEXT, CSize(400, 300));
    const int w = pPane->GetBarWidth();
    struct Case
    {
        // At 400 by 300 the content fits exactly and no bar is needed. At 399 by 300 one missing
        // pixel brings the horizontal bar, which leaves 300 - w in height, too little for 300, so
        // the vertical bar follows.
        int cx, cy;
        bool bHorz, bVert;
    } cases[] = {
        {500, 400, false, false}, {300, 400, true, false},  {500, 250, false, true},
        {300, 250, true, true},   {400, 300, false, false}, {399, 300, true, true},
    };
    for (const Case& c : cases)
    {
        // The same pane is resized through all cases, so bars have to disappear as well as appear:
        // 300 by 250 has both, and the next size, 400 by 300, has none.
        pPane->MoveWindow(0, 0, c.cx, c.cy);
        EXPECT_EQ(pPane->GetOwnBar(0) != NULL, c.bHorz) << c.cx << "x" << c.cy;
        EXPECT_EQ(pPane->GetOwnBar(1) != NULL, c.bVert) << c.cx << "x" << c.cy;
        EXPECT_EQ(pPane->GetSizeBox() != NULL, c.bHorz && c.bVert) << c.cx << "x" << c.cy;
        if (c.bHorz)
        {
            CRect rect = ChildRect(pPane, CWnd::FromHandle(pPane->GetOwnBar(0)));
            // With both bars each one stops w short of the corner, which is left to the size box.
            // For 300 by 250 the horizontal bar is (0, 250 - w, 300 - w, 250).
            EXPECT_EQ(rect, CRect(0, c.cy - w, c.cx - (c.bVert ? w : 0), c.cy));
            EXPECT_EQ(::GetDlgCtrlID(pPane->GetOwnBar(0)), 59904);
        }
        if (c.bVert)
        {
            CRect rect = ChildRect(pPane, CWnd::FromHandle(pPane->GetOwnBar(1)));
            EXPECT_EQ(rect, CRect(c.cx - w, 0, c.cx, c.cy - (c.bHorz ? w : 0)));
            EXPECT_EQ(::GetDlgCtrlID(pPane->GetOwnBar(1)), 59920);
        }
        if (c.bHorz && c.bVert)
        {
            EXPECT_EQ(::GetDlgCtrlID(pPane->GetSizeBox()), 59936);
        }
        // The view's own bars stay off.
        EXPECT_FALSE(pPane->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    }
    // A range of 0 to 0 removes the bar and the size box.
    pPane->MoveWindow(0, 0, 300, 250);
    // Both bars exist at this size. Taking the vertical one away must also remove the size box,
    // since that is there only while both bars are.
    pPane->SetScrollBarRange(1, 0, 0);
    EXPECT_EQ(pPane->GetOwnBar(1), (HWND)NULL);
    EXPECT_EQ(pPane->GetSizeBox(), (HWND)NULL);
    EXPECT_EQ(pPane->GetScrollBarPos(1), 0);
}

TEST_F(PaneTest, ScrollCodesAreClamped)
{
    CPane* pPane = MakePane<CPane>(CRect(0, 0, 300, 300));
    ASSERT_NE(pPane, nullptr);
    // Line step 10 and page step 50 are the distances the cases below add or subtract. The height
    // of 150 still fits beside a horizontal bar in a 200 pixel pane, so no vertical bar narrows
    // the view and the range is 400 - 200 = 200.
    pPane->SetScrollSizes(MM_TEXT, CSize(400, 150), CSize(50, 50), CSize(10, 10));
    pPane->MoveWindow(0, 0, 200, 200); // excess 200: range 0..200
    HWND hBar = pPane->GetOwnBar(0);
    ASSERT_NE(hBar, (HWND)NULL);
    int nMin = 0, nMax = 0;
    pPane->GetScrollBarRange(0, nMin, nMax);
    EXPECT_EQ(nMax, 200);
    // The cases build on each other, each starting where the last one ended: 0, 10, 60, 50, then
    // 150 by the thumb, and a page more gives 200. The next line step would give 210 and is held
    // at 200, and a line up from 0 stays at 0.
    struct Case
    {
        UINT nCode;
        UINT nPos;
        int nExpected;
    } cases[] = {
        {SB_LINEDOWN, 0, 10},  {SB_PAGEDOWN, 0, 60},  {SB_LINEUP, 0, 50},        {SB_THUMBPOSITION, 150, 150},
        {SB_PAGEDOWN, 0, 200}, {SB_LINEDOWN, 0, 200}, {SB_ENDSCROLL, 0, 200},    {SB_TOP, 0, 0},
        {SB_LINEUP, 0, 0},     {SB_BOTTOM, 0, 200},   {SB_THUMBTRACK, 999, 200},
    };
    for (const Case& c : cases)
    {
        // The high word of wParam holds the position and counts for the thumb codes only. lParam
        // names the bar that sent the message.
        pPane->SendMessage(WM_HSCROLL, MAKEWPARAM(c.nCode, c.nPos), (LPARAM)hBar);
        EXPECT_EQ(pPane->GetScrollBarPos(0), c.nExpected) << c.nCode;
        EXPECT_TRUE(::IsWindowVisible(hBar));
    }
}

TEST_F(PaneTest, CodeEntryOnTypedCharacters)
{
    CWnd* pOldMain = AfxGetApp()->m_pMainWnd;
    // The popup is placed against the application's main window, so the test frame takes that role
    // and the old one is put back at the end.
    AfxGetApp()->m_pMainWnd = m_pFrame;
    CEmptyPane* pPane = MakePane<CEmptyPane>();
    ASSERT_NE(pPane, nullptr);
    // Characters that get default handling make no popup.
    pPane->SendMessage(WM_CHAR, '*', 0);
    pPane->SendMessage(WM_CHAR, '`', 0);
    EXPECT_EQ(m_codeInput.m_nCreated, 0);
    EXPECT_EQ(GpCodeInputDlg, (CWnd*)NULL);
    // The first accepted character creates the popup. Those typed while it is visible go to the
    // same one, so the counter stays at 1.
    pPane->SendMessage(WM_CHAR, '6', 0);
    ASSERT_EQ(m_codeInput.m_nCreated, 1);
    EXPECT_EQ(GpCodeInputDlg, m_codeInput.m_pPopup);
    EXPECT_TRUE(m_codeInput.m_pPopup->IsWindowVisible());
    // The popup sits in the frame's client bottom-right corner, on the screen
    // (the work area takes it when the frame reaches past it).
    CRect rectMain, rectWnd, rectWork;
    m_pFrame->GetClientRect(&rectMain);
    m_pFrame->ClientToScreen(&rectMain);
    m_codeInput.m_pPopup->GetWindowRect(&rectWnd);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rectWork, 0);
    // The smaller edge wins: a frame ending at 1500 with a work area ending at 1280 puts the
    // popup's right edge at 1280.
    EXPECT_EQ(rectWnd.right, std::min(rectMain.right, rectWork.right));
    EXPECT_EQ(rectWnd.bottom, std::min(rectMain.bottom, rectWork.bottom));
    HFONT hFont = (HFONT)m_codeInput.m_pEntry->SendMessage(WM_GETFONT);
    LOGFONTA lf = {};
    ASSERT_TRUE(::GetObjectA(hFont, sizeof(lf), &lf));
    EXPECT_EQ(lf.lfHeight, 14);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif 14");
    // The character reaches the entry through the message queue, so the test pumps until it has
    // arrived before it types more.
    WindowTest::PumpUntil([&] { return m_codeInput.m_pEntry->GetWindowTextLength() == 1; });
    for (char ch : std::string("A#+-.z"))
        pPane->SendMessage(WM_CHAR, (BYTE)ch, 0);
    EXPECT_EQ(m_codeInput.m_nCreated, 1);
    // One character from before and six from the loop make 7.
    WindowTest::PumpUntil([&] { return m_codeInput.m_pEntry->GetWindowTextLength() == 7; });
    CString strText;
    m_codeInput.m_pEntry->GetWindowText(strText);
    EXPECT_EQ(strText, CString("6A#+-.z"));
    // Put away and typed into again: a new entry, not the old text with more.
    m_codeInput.m_pPopup->ShowWindow(SW_HIDE);
    pPane->SendMessage(WM_CHAR, '6', 0);
    // Leaves the wait as soon as the old text has changed. Had the character been added to it, the
    // length would be 8 and the comparison below would fail.
    WindowTest::PumpUntil([&] { return m_codeInput.m_pEntry->GetWindowTextLength() != 7; });
    m_codeInput.m_pEntry->GetWindowText(strText);
    EXPECT_EQ(strText, CString("6"));
    AfxGetApp()->m_pMainWnd = pOldMain;
}

// ---- Empty pane -----------------------------------------------------------------------------

struct EmptyFileCase
{
    // Used only to name the case in failure messages.
    const char* pszName;
    int nDisplayText; // [EmptyPane] DisplayText, -1 none
    int nFileLength;  // -1 no file
    const char* pszMagic;
    bool bPainted;
};

// Builds a full file of 664 bytes, with the magic at 0, the version text at 30 and the display
// block at 352, then cuts it to nLength. A length of 351 ends one byte before the header is
// complete. The caller must not pass the -1 that stands for no file.
static std::vector<char> EmptyPaneFile(const char* pszMagic, int nLength)
{
    std::vector<char> bytes(664, 0);
    // The magic is shorter than its 30 bytes, so strncpy fills the rest with zeros and the field
    // stays terminated.
    strncpy(&bytes[0], pszMagic, 30);
    strcpy(&bytes[30], "1.0");
    EmptyPaneDisplay display = {};
    // A text of 260 bytes with no terminator: cut at its field.
    memset(display.szText, 'W', sizeof(display.szText));
    strcpy(display.szFaceName, "Arial");
    // The painting test expects these two bits together to give weight 700 and an underline,
    // without italics.
    display.dwStyleFlags = 1 | 8;
    // The fraction is cut off, not rounded: 20.7 has to become a font height of 20, not 21.
    display.fHeight = 20.7f;
    display.byCharSet = 1;
    display.byFormat = DT_LEFT | DT_TOP;
    // Pure blue on pure red, so a single pixel tells text, background and an unpainted pane apart.
    display.crText = RGB(0, 0, 255);
    display.crBackground = RGB(255, 0, 0);
    memcpy(&bytes[352], &display, sizeof(display));
    bytes.resize(nLength);
    return bytes;
}
// (the file cases)

class EmptyPaneFileTest : public PaneFixture, public ::testing::WithParamInterface<EmptyFileCase>
{
};

TEST_P(EmptyPaneFileTest, PaintsOnlyAValidFile)
{
    const EmptyFileCase& c = GetParam();
    // -1 leaves the entry unwritten, which tests the default: without it the pane must behave as
    // with DisplayText 0.
    if (c.nDisplayText >= 0)
        AfxGetApp()->WriteProfileInt("EmptyPane", "DisplayText", c.nDisplayText);
    if (c.nFileLength >= 0)
    {
        std::vector<char> bytes = EmptyPaneFile(c.pszMagic, c.nFileLength);
        // Written and closed before the pane is created, because the pane is asked for its verdict
        // on the file right after creation.
        CFile file(UserPath("Data\\System\\Emptypane.dat"), CFile::modeCreate | CFile::modeWrite);
        file.Write(bytes.data(), (UINT)bytes.size());
        file.Close();
    }
    CEmptyPane* pPane = MakePane<CEmptyPane>(CRect(0, 0, 200, 100));
    ASSERT_NE(pPane, nullptr);
    // The answer covers the setting as well as the file: with DisplayText 0 a correct file still
    // counts as not valid.
    EXPECT_EQ(pPane->IsFileValid(), c.bPainted);
    pPane->RedrawWindow();
    CDibCanvas canvas(200, 100);
    pPane->UpdateWindow();
    canvas.CopyFromWindow(pPane->m_hWnd);
    // Below the text and clear of the own scroll bars (the template is larger than the pane).
    COLORREF crCorner = canvas.Pixel(100, 70);
    if (c.bPainted)
    {
        EXPECT_EQ(crCorner, RGB(255, 0, 0)) << c.pszName;
        // The text fills its field without a terminator, so 260 shows that reading stopped at the
        // end of the field and did not run on into the face name.
        EXPECT_EQ(pPane->GetDisplayText().GetLength(), 260);
        EXPECT_EQ(pPane->GetDisplayFont().lfHeight, 20);
        EXPECT_EQ(pPane->GetDisplayFont().lfWeight, 700);
        EXPECT_EQ(pPane->GetDisplayFont().lfUnderline, 1);
        EXPECT_EQ(pPane->GetDisplayFont().lfItalic, 0);
        EXPECT_EQ(pPane->GetDisplayFont().lfPitchAndFamily, 0x32);
        // Some of the text is drawn in the text colour.
        bool bText = false;
        // Searches the top 30 rows for one blue pixel and stops at the first. The exact shape of
        // the letters depends on the font, so no fixed point would do.
        for (int x = 0; x < 200 && !bText; x++)
            for (int y = 0; y < 30 && !bText; y++)
                bText = canvas.Pixel(x, y) == RGB(0, 0, 255);
        EXPECT_TRUE(bText) << c.pszName;
    }
    else
        EXPECT_NE(crCorner, RGB(255, 0, 0)) << c.pszName;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, EmptyPaneFileTest, ::testing::Values(
    EmptyFileCase{"valid", 1, 664, "PelmarEmpty", true},
    EmptyFileCase{"lower-case magic", 1, 664, "pelmarempty", true},
    EmptyFileCase{"missing", 1, -1, "PelmarEmpty", false},
    EmptyFileCase{"351 bytes", 1, 351, "PelmarEmpty", false},
    EmptyFileCase{"other magic", 1, 664, "OtherEmpty", false},
    EmptyFileCase{"DisplayText 0", 0, 664, "PelmarEmpty", false},
    EmptyFileCase{"no DisplayText", -1, 664, "PelmarEmpty", false}));
// clang-format on

namespace
{
// A frame that records the commands it gets and whether they were sent or posted.
class CCommandFrame : public CFrameWnd
{
public:
    struct Command
    {
        UINT nId;
        bool bPosted;
    };
    std::vector<Command> m_commands;
    // Returns TRUE without calling the base class, so a command ends here and no frame handler
    // acts on it.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.push_back(Command{LOWORD(wParam), m_bPumping});
        return TRUE;
    }
    bool m_bPumping = false;
};
} // namespace

TEST_F(PaneTest, EmptyPaneCommands)
{
    CCommandFrame* pFrame = new CCommandFrame;
    ASSERT_TRUE(pFrame->Create(NULL, "命令", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    CEmptyPane* pPane = new CEmptyPane;
    // Created directly under the recording frame and not through MakePane, so that forwarded
    // commands arrive where they are counted.
    ASSERT_TRUE(pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), pFrame, 7000, NULL));
    struct Case
    {
        UINT nId;
        int nForwarded; // 0 none
        bool bPosted;
    } cases[] = {
        {34044, 32777, true}, {34046, 33774, false}, {34047, 19999, false},
        {57607, 0, false},    {34084, 33989, false}, {34094, 33999, false},
        // 图表使用当前商品组 is greyed and does nothing without a chart pane on the page.
        {33230, 0, false},
    };
    for (const Case& c : cases)
    {
        pFrame->m_commands.clear();
        pFrame->m_bPumping = false;
        pPane->SendMessage(WM_COMMAND, c.nId, 0);
        // A sent command has already arrived when SendMessage returns, a posted one has not. For
        // 34044 this is 0 and 32777 turns up only while pumping; for 34046 it is 1 at once.
        size_t nSent = pFrame->m_commands.size();
        pFrame->m_bPumping = true;
        // Returns immediately when a command was sent. With nothing forwarded it waits out the
        // whole limit, which gives a late posted command the chance to show up as a failure.
        WindowTest::PumpUntil([&] { return pFrame->m_commands.size() > 0; }, 300);
        if (c.nForwarded == 0)
        {
            EXPECT_TRUE(pFrame->m_commands.empty()) << c.nId;
            continue;
        }
        ASSERT_EQ(pFrame->m_commands.size(), 1u) << c.nId;
        EXPECT_EQ(pFrame->m_commands[0].nId, (UINT)c.nForwarded);
        EXPECT_EQ(nSent == 0, c.bPosted) << c.nId;
    }
    // The group range: (id + 34) mod 256, groups 1 to 51, except the four own ids.
    const UINT groupIds[] = {40159, 40160, 40200, 40205, 40209};
    // 40159 + 34 is 40193, or 157 * 256 + 1, hence group 1. 40200 gives 42 and 40205 gives 47; the
    // numbers 43 to 46 between them would belong to the ids 40201 to 40204, which are handled by
    // name.
    for (UINT nId : groupIds)
        pPane->SendMessage(WM_COMMAND, nId, 0);
    ASSERT_EQ(m_frameService.m_groups.size(), 5u);
    EXPECT_EQ(m_frameService.m_groups[0], 1);
    EXPECT_EQ(m_frameService.m_groups[1], 2);
    EXPECT_EQ(m_frameService.m_groups[2], 42);
    EXPECT_EQ(m_frameService.m_groups[3], 47);
    EXPECT_EQ(m_frameService.m_groups[4], 51);
    // The first three ids each select a group by a fixed name. 40204 depends on the selection
    // being confirmed and adds nothing in this round.
    for (UINT nId = 40201; nId <= 40204; nId++)
        pPane->SendMessage(WM_COMMAND, nId, 0);
    m_frameService.m_bSelectGroup = TRUE;
    // With the selection now confirmed the same id adds the fourth name, and the number list stays
    // at five entries.
    pPane->SendMessage(WM_COMMAND, 40204, 0);
    EXPECT_EQ(m_frameService.m_groups.size(), 5u);
    ASSERT_EQ(m_frameService.m_groupNames.size(), 4u);
    EXPECT_EQ(m_frameService.m_groupNames[0], CString("自选商品1"));
    EXPECT_EQ(m_frameService.m_groupNames[2], CString("自选商品3"));
    EXPECT_EQ(m_frameService.m_groupNames[3], CString("选出的组"));
    pPane->DestroyWindow();
    // A CFrameWnd deletes itself once its window is destroyed, so pFrame has no delete and must
    // not be used after this.
    pFrame->DestroyWindow();
}

TEST_F(PaneTest, EmptyPaneSendsTypedCharactersToItself)
{
    CEmptyPane* pPane = MakePane<CEmptyPane>();
    ASSERT_NE(pPane, nullptr);
    MSG msg = {};
    // The message is addressed to the frame, not to the pane, yet the pane must take it and open
    // the code entry itself.
    msg.hwnd = m_pFrame->m_hWnd;
    msg.message = WM_CHAR;
    msg.wParam = '7';
    CWnd* pOldMain = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = m_pFrame;
    // TRUE means the message is used up and is not dispatched to the frame as well.
    EXPECT_TRUE(pPane->PreTranslateMessage(&msg));
    EXPECT_EQ(m_codeInput.m_nCreated, 1);
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    // Only characters are taken over. A key message such as Tab has to go on to normal handling.
    EXPECT_FALSE(pPane->PreTranslateMessage(&msg));
    AfxGetApp()->m_pMainWnd = pOldMain;
}

TEST_F(PaneTest, TimerUnitsGoWithThePane)
{
    CTimerManager manager;
    GpTimerManager = &manager;
    CPane* pPane = MakePane<CPane>();
    ASSERT_NE(pPane, nullptr);
    // Kept in a local because the pane object must not be read after DestroyPane, while the
    // manager still has to be asked about this handle.
    HWND hPane = pPane->m_hWnd;
    ASSERT_TRUE(manager.RegisterUnit(pPane, 3, 2));
    ASSERT_TRUE(manager.RegisterUnit(pPane, 4, 5));
    EXPECT_EQ(manager.GetUnitCount(hPane), 2);
    // Nothing unregisters the two units by hand, so the count of 0 below comes from the pane's own
    // destruction.
    DestroyPane(pPane);
    EXPECT_EQ(manager.GetUnitCount(hPane), 0);
    GpTimerManager = NULL;
}
