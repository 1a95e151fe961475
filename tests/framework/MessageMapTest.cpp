// Message maps: window messages reaching their handlers with the arguments
// decoded, command routing, update handlers on menus and controls, and
// notifications reflected to the controls that sent them.
#include "Wnd.h"
#include "CmdUI.h"
#include "Dc.h"
#include "Menu.h"
#include "TextConvert.h"
#include "WindowTestSupport.h"
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Drives real windows with sent messages and compares the text their handlers log with expected
// strings, so a test checks which handlers ran, in what order and with which numbers. CRecorderWnd
// keeps its log in m_calls; the routing and reflection classes share g_log, because there the
// order between different objects matters. SendMessage to a window of the same thread returns
// after the handlers have run, so a test clears the log, sends, and compares at once. The fixtures
// build the windows before a test and destroy the top one afterwards, which takes its children
// along. Expected strings contain raw IDs and flag values, so changing an ID or a log format means
// changing them too.
const UINT WM_TEST_USER = WM_USER + 10;
// The number is assigned at run time, in the range 0xC000 to 0xFFFF, so it is no compile-time
// constant; that is why the map lists it with ON_REGISTERED_MESSAGE and not with ON_MESSAGE.
const UINT g_nTestRegisteredMessage = ::RegisterWindowMessageW(L"FrameworkTest.MessageMap");

// Puts ';' before a part once the result has text: {"a", "b"} gives "a;b". An empty log gives "",
// which the tables use to mean that no handler ran.
std::string Join(const std::vector<std::string>& parts)
{
    std::string strResult;
    for (const std::string& str : parts)
        strResult += (strResult.empty() ? "" : ";") + str;
    return strResult;
}

// ---- A window with a handler for every message kind, recording each call ------------------

class CRecorderWnd : public CWnd
{
public:
    // Holds the calls in the order they happened, starting with those made during creation. Tests
    // that look at later messages clear it first.
    std::vector<std::string> m_calls;
    // Filled in by the fixture after both windows exist. Name() compares handles with it, so it
    // has to be set before a test expects "other" in the log.
    HWND m_hWndOther = NULL;
    // The DC a test is about to send. Handlers compare handles and not object addresses, since the
    // CDC they receive is a wrapper the test did not create.
    HDC m_hDCTest = NULL;
    HMENU m_hMenuTest = NULL;
    // A stock object, so nobody has to delete it. It is public so that the table can expect the
    // same handle as the message result.
    HBRUSH m_hbrCtl = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));

    // Turns a window argument into stable text, because handle values differ from run to run. It
    // compares m_hWnd and not the pointer, as the other window has no CWnd of the test's own. The
    // null test must come first, since the later ones dereference pWnd.
    std::string Name(const CWnd* pWnd) const
    {
        if (pWnd == NULL)
            return "null";
        if (pWnd->m_hWnd == m_hWnd)
            return "self";
        if (pWnd->m_hWnd == m_hWndOther)
            return "other";
        return "?";
    }
    // Formats like printf and appends one entry; text beyond 255 characters is cut off. The
    // compiler does not convert variadic arguments to match the format, so callers cast
    // pointer-sized values such as UINT_PTR to unsigned before passing them to %u.
    void Record(const char* pszFormat, ...)
    {
        char szText[256];
        va_list args;
        va_start(args, pszFormat);
        vsnprintf(szText, sizeof(szText), pszFormat, args);
        va_end(args);
        m_calls.push_back(szText);
    }

    // Logs the caption as narrow text, which the creation test searches for. The base result is
    // passed on because -1 from WM_CREATE would make the creation fail.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        Record("OnCreate(%s)", lpcs->lpszName);
        return CWnd::OnCreate(lpcs);
    }
    afx_msg void OnDestroy() { Record("OnDestroy"); }
    // The sizes are unsigned 16-bit values in the message: 40000 (0x9C40) must arrive as 40000 and
    // not as -25536.
    afx_msg void OnSize(UINT nType, int cx, int cy) { Record("OnSize(%u,%d,%d)", nType, cx, cy); }
    // Positions are signed, unlike sizes: a low word of 0xFFFB must arrive as -5.
    afx_msg void OnMove(int x, int y) { Record("OnMove(%d,%d)", x, y); }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { Record("OnTimer(%u)", (unsigned)nIDEvent); }
    // Does not call the base class, whose default processing would destroy the window. The table
    // sends WM_CLOSE near its start, and the rows after it need the window alive.
    afx_msg void OnClose() { Record("OnClose"); }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint pt) { Record("OnLButtonDown(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    afx_msg void OnLButtonUp(UINT nFlags, CPoint pt) { Record("OnLButtonUp(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt) { Record("OnLButtonDblClk(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    afx_msg void OnRButtonDown(UINT nFlags, CPoint pt) { Record("OnRButtonDown(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    afx_msg void OnRButtonUp(UINT nFlags, CPoint pt) { Record("OnRButtonUp(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint pt) { Record("OnRButtonDblClk(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    afx_msg void OnMButtonDown(UINT nFlags, CPoint pt) { Record("OnMButtonDown(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    afx_msg void OnMButtonUp(UINT nFlags, CPoint pt) { Record("OnMButtonUp(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    afx_msg void OnMButtonDblClk(UINT nFlags, CPoint pt) { Record("OnMButtonDblClk(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    afx_msg void OnMouseMove(UINT nFlags, CPoint pt) { Record("OnMouseMove(%u,%ld,%ld)", nFlags, pt.x, pt.y); }
    // zDelta is a short, so a high word of 0xFF88 reads as -120, one notch towards the user. The
    // TRUE becomes the message result, which the table checks.
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        Record("OnMouseWheel(%u,%d,%ld,%ld)", nFlags, zDelta, pt.x, pt.y);
        return TRUE;
    }
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
    {
        Record("OnSetCursor(%s,%u,%u)", Name(pWnd).c_str(), nHitTest, message);
        return TRUE;
    }
    // Returns a value other than zero so that the table can see the handler's int come back as the
    // message result.
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
    {
        Record("OnMouseActivate(%s,%u,%u)", Name(pDesktopWnd).c_str(), nHitTest, message);
        return MA_NOACTIVATE;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        Record("OnKeyDown(%u,%u,%u)", nChar, nRepCnt, nFlags);
    }
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) { Record("OnKeyUp(%u,%u,%u)", nChar, nRepCnt, nFlags); }
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) { Record("OnChar(%u,%u,%u)", nChar, nRepCnt, nFlags); }
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        Record("OnSysKeyDown(%u,%u,%u)", nChar, nRepCnt, nFlags);
    }
    afx_msg void OnSetFocus(CWnd* pOldWnd) { Record("OnSetFocus(%s)", Name(pOldWnd).c_str()); }
    afx_msg void OnKillFocus(CWnd* pNewWnd) { Record("OnKillFocus(%s)", Name(pNewWnd).c_str()); }
    // The cast serves just to let Name() read m_hWnd through the pointer. A scroll bar that
    // belongs to the window itself sends lParam 0, which arrives as NULL and logs "null"; a
    // separate control logs its own name.
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
    {
        Record("OnHScroll(%u,%u,%s)", nSBCode, nPos, Name(reinterpret_cast<CWnd*>(pBar)).c_str());
    }
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
    {
        Record("OnVScroll(%u,%u,%s)", nSBCode, nPos, Name(reinterpret_cast<CWnd*>(pBar)).c_str());
    }
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos)
    {
        Record("OnContextMenu(%s,%ld,%ld)", Name(pWnd).c_str(), pos.x, pos.y);
    }
    // The menu is recognised by its handle, as with the DC, so m_hMenuTest must hold the handle
    // before the message is sent.
    afx_msg void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu)
    {
        Record("OnInitMenuPopup(%s,%u,%d)", pMenu != NULL && pMenu->m_hMenu == m_hMenuTest ? "menu" : "?", nIndex,
               bSysMenu);
    }
    // TRUE tells Windows that the background is done and becomes the checked result.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        Record("OnEraseBkgnd(%s)", pDC != NULL && pDC->m_hDC == m_hDCTest ? "dc" : "?");
        return TRUE;
    }
    // One handler serves the whole WM_CTLCOLOR family; nCtlColor tells the kinds apart. It is the
    // distance from WM_CTLCOLORMSGBOX (0x0132): WM_CTLCOLOREDIT (0x0133) gives 1 and
    // WM_CTLCOLORSTATIC (0x0138) gives 6.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        Record("OnCtlColor(%s,%s,%u)", pDC != NULL && pDC->m_hDC == m_hDCTest ? "dc" : "?", Name(pWnd).c_str(),
               nCtlColor);
        return m_hbrCtl;
    }
    // Writes into the sender's structure, and the test later reads 777 from it. The handler also
    // runs while the window is being created, where the limit of 777 leaves the requested width of
    // 300 alone.
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI)
    {
        Record("OnGetMinMaxInfo");
        lpMMI->ptMaxTrackSize.x = 777;
    }
    // The point is in screen coordinates and signed, since a monitor to the left of or above the
    // primary one has negative positions. HTCAPTION reaches the sender as the result.
    afx_msg LRESULT OnNcHitTest(CPoint pt)
    {
        Record("OnNcHitTest(%ld,%ld)", pt.x, pt.y);
        return HTCAPTION;
    }
    // The base call is needed: default processing takes the frame and caption off the rectangle.
    // Without it the client area would cover the whole window.
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
    {
        Record("OnNcCalcSize(%d)", bCalcValidRects);
        CWnd::OnNcCalcSize(bCalcValidRects, lpncsp);
    }
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint pt)
    {
        Record("OnNcLButtonDown(%u,%ld,%ld)", nHitTest, pt.x, pt.y);
    }
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
    {
        Record("OnActivate(%u,%s,%d)", nState, Name(pWndOther).c_str(), bMinimized);
    }
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID) { Record("OnActivateApp(%d,%lu)", bActive, dwThreadID); }
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus) { Record("OnShowWindow(%d,%u)", bShow, nStatus); }
    // Logs before calling the base class, which may change the structure, so the entry shows the
    // values as sent.
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos)
    {
        Record("OnWindowPosChanging(%d,%d)", lpwndpos->cx, lpwndpos->cy);
        CWnd::OnWindowPosChanging(lpwndpos);
    }
    // Records the old edge first and then replaces it: the log shows 321 while the caller's
    // rectangle ends up with 500. The test checks both.
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect)
    {
        Record("OnSizing(%u,%ld)", fwSide, pRect->right);
        pRect->right = 500;
    }
    // Keeps the command from default processing, where SC_CLOSE would lead to WM_CLOSE. The cast
    // to long matches %ld, since LPARAM is wider than long in 64-bit builds.
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam) { Record("OnSysCommand(%u,%ld)", nID, (long)lParam); }
    // FALSE refuses the end of the session. It differs from the TRUE that default processing
    // answers, so a result of 0 shows that the handler's value was used.
    afx_msg BOOL OnQueryEndSession()
    {
        Record("OnQueryEndSession");
        return FALSE;
    }
    afx_msg void OnEndSession(BOOL bEnding) { Record("OnEndSession(%d)", bEnding); }
    afx_msg void OnCaptureChanged(CWnd* pWnd) { Record("OnCaptureChanged(%s)", Name(pWnd).c_str()); }
    afx_msg void OnCancelMode() { Record("OnCancelMode"); }
    afx_msg void OnEnable(BOOL bEnable) { Record("OnEnable(%d)", bEnable); }
    // The section name arrives as narrow text although the test sends a wide string. It may be
    // NULL, and %s must not be given NULL, hence the substitute word.
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
    {
        Record("OnSettingChange(%u,%s)", uFlags, lpszSection != NULL ? lpszSection : "NULL");
    }
    afx_msg void OnTimeChange() { Record("OnTimeChange"); }
    // The table sends the plain number 0x1234 (4660) in place of a drop handle, so the handler may
    // log the value but must not pass it to a shell function.
    afx_msg void OnDropFiles(HDROP hDropInfo) { Record("OnDropFiles(%u)", (unsigned)(UINT_PTR)hDropInfo); }
    // Logs the payload with %s, so the sender has to end it with a zero character; the test's
    // array does, although cbData counts just the three letters.
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyData)
    {
        Record("OnCopyData(%s,%lu,%lu,%s)", Name(pWnd).c_str(), (unsigned long)pCopyData->dwData, pCopyData->cbData,
               static_cast<const char*>(pCopyData->lpData));
        return TRUE;
    }
    afx_msg UINT OnGetDlgCode()
    {
        Record("OnGetDlgCode");
        return DLGC_WANTALLKEYS;
    }
    // Logs itemID and then writes the height into the sender's structure, from which the test
    // reads 31 after the loop.
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpmis)
    {
        Record("OnMeasureItem(%d,%u)", nIDCtl, lpmis->itemID);
        lpmis->itemHeight = 31;
    }
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpdis) { Record("OnDrawItem(%d,%u)", nIDCtl, lpdis->itemID); }
    // -1 means that the first item sorts before the second. It also checks that the int keeps its
    // sign when it is widened to LRESULT.
    afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpcis)
    {
        Record("OnCompareItem(%d,%u,%u)", nIDCtl, (unsigned)lpcis->itemData1, (unsigned)lpcis->itemData2);
        return -1;
    }
    afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpdis)
    {
        Record("OnDeleteItem(%d,%u)", nIDCtl, lpdis->itemID);
    }
    // An ON_MESSAGE handler gets the raw parameters and splits them itself: for WM_HOTKEY the low
    // word holds the modifiers and the high word the key, so Ctrl+Q logs 2 and 81.
    afx_msg LRESULT OnHotKey(WPARAM wParam, LPARAM lParam)
    {
        Record("OnHotKey(%u,%u,%u)", (unsigned)wParam, LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    // The parameters pass through untouched, so the sign of -9 must survive. The 99 is returned so
    // that the result can be told from the 0 of an unhandled message.
    afx_msg LRESULT OnTestUser(WPARAM wParam, LPARAM lParam)
    {
        Record("OnTestUser(%u,%ld)", (unsigned)wParam, (long)lParam);
        return 99;
    }
    afx_msg LRESULT OnTestRegistered(WPARAM wParam, LPARAM)
    {
        Record("OnTestRegistered(%u)", (unsigned)wParam);
        return 1234;
    }

    DECLARE_MESSAGE_MAP()
};

// The ON_WM_ entries name no handler: each macro fixes the function's name and signature, so a
// handler above cannot be renamed or given other parameters without breaking its entry. ON_MESSAGE
// and ON_REGISTERED_MESSAGE name their handler and hand over wParam and lParam as they are. A
// message with no entry here goes on to the map of CWnd and then to default processing.
BEGIN_MESSAGE_MAP(CRecorderWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_MBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEACTIVATE()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_SYSKEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CONTEXTMENU()
    ON_WM_INITMENUPOPUP()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_GETMINMAXINFO()
    ON_WM_NCHITTEST()
    ON_WM_NCCALCSIZE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_WM_SHOWWINDOW()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_SIZING()
    ON_WM_SYSCOMMAND()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_WM_CAPTURECHANGED()
    ON_WM_CANCELMODE()
    ON_WM_ENABLE()
    ON_WM_SETTINGCHANGE()
    ON_WM_TIMECHANGE()
    ON_WM_DROPFILES()
    ON_WM_COPYDATA()
    ON_WM_GETDLGCODE()
    ON_WM_MEASUREITEM()
    ON_WM_DRAWITEM()
    ON_WM_COMPAREITEM()
    ON_WM_DELETEITEM()
    ON_MESSAGE(WM_HOTKEY, OnHotKey)
    ON_MESSAGE(WM_TEST_USER, OnTestUser)
    ON_REGISTERED_MESSAGE(g_nTestRegisteredMessage, OnTestRegistered)
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test
{
protected:
    // Leaves the creation messages in m_calls, since the first test examines them. A failed ASSERT
    // here makes googletest skip the test body, so the tests need not check the windows again. The
    // other window is handed to m_wnd last, after its handle is known.
    void SetUp() override
    {
        ASSERT_TRUE(m_wnd.CreateEx(0, NULL, "测试窗口", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, NULL, NULL));
        m_hWndOther = WindowTest::CreatePlainWindow();
        ASSERT_NE(m_hWndOther, (HWND)NULL);
        m_wnd.m_hWndOther = m_hWndOther;
    }
    // The handle is tested first because one test destroys the window itself, which leaves m_hWnd
    // NULL. The queue is drained after both windows are gone, so that messages posted while they
    // were being destroyed are included.
    void TearDown() override
    {
        if (m_wnd.m_hWnd != NULL)
            m_wnd.DestroyWindow();
        ::DestroyWindow(m_hWndOther);
        WindowTest::DrainMessages();
    }

    CRecorderWnd m_wnd;
    HWND m_hWndOther = NULL;
};

// One row: a message to send and what must come of it. lExpectedResult counts just when
// bCheckResult is true; rows with false do not care about the return value.
struct MessageCase
{
    const char* pszName;
    UINT nMsg;
    WPARAM wParam;
    LPARAM lParam;
    const char* pszExpected; // the handler calls, ';' between them
    // False where the handler returns void or where its result is of no interest to the row.
    bool bCheckResult;
    LRESULT lExpectedResult;
};

} // namespace

TEST_F(MessageMapTest, CreationReachesTheMapBeforeWmCreate)
{
    // Messages before WM_NCCREATE already reach the object (the window is hooked at creation).
    const std::vector<std::string>& calls = m_wnd.m_calls;
    // Searches for the exact entry and does not compare the whole log, because Windows sends
    // several other messages during creation.
    auto itCreate = std::find(calls.begin(), calls.end(), std::string("OnCreate(测试窗口)"));
    ASSERT_NE(itCreate, calls.end()) << Join(calls);
    auto itMinMax = std::find(calls.begin(), calls.end(), std::string("OnGetMinMaxInfo"));
    ASSERT_NE(itMinMax, calls.end());
    // Windows sends WM_GETMINMAXINFO to a window with a sizing border before WM_NCCREATE. Its
    // entry in front of OnCreate therefore shows that the object was already attached to the
    // handle. Both iterators belong to the same vector, so their distances from begin() can be
    // compared.
    EXPECT_LT(itMinMax - calls.begin(), itCreate - calls.begin());
    // The permanent lookup must give the very object that created the window, not a temporary
    // wrapper around the handle.
    EXPECT_EQ(CWnd::FromHandlePermanent(m_wnd.m_hWnd), &m_wnd);
    EXPECT_EQ(WindowTest::WideText(m_wnd.m_hWnd), L"测试窗口");
}

// Sends the rows one after another to one window. Several rows carry addresses of local structures
// in lParam, so those locals are declared before the table and must live until the loop and the
// checks after it are done.
TEST_F(MessageMapTest, MessagesReachHandlersWithDecodedArguments)
{
    HWND hSelf = m_wnd.m_hWnd;
    HDC hDC = ::GetDC(hSelf);
    // Must be stored before the loop, or the handlers that compare the DC would log "?". The same
    // holds for the menu handle below.
    m_wnd.m_hDCTest = hDC;
    HMENU hMenu = ::CreatePopupMenu();
    m_wnd.m_hMenuTest = hMenu;

    MINMAXINFO mmi = {};
    WINDOWPOS wp = {};
    wp.hwnd = hSelf;
    wp.cx = 123;
    wp.cy = 45;
    // The flags describe a call that neither moves, sizes nor activates the window. The handler
    // passes the message to the base class, and the row expects no further entry from that
    // processing.
    wp.flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    RECT rcSizing = {0, 0, 321, 100};
    // Wide, because the message goes out through SendMessageW, whose receivers take this lParam as
    // UTF-16 text.
    static const wchar_t szSection[] = L"intl";
    static char szPayload[] = "abc";
    // The fields are dwData, cbData and lpData, giving "7,3,abc" in the log.
    COPYDATASTRUCT cds = {7, 3, szPayload};
    // The fields run CtlType, CtlID, itemID, itemWidth, itemHeight, itemData. The control ID 55 is
    // repeated as wParam in the row, and the height starts at 0 so that the handler's 31 can be
    // seen. The three structures that follow use the IDs 56 to 58 in the same way.
    MEASUREITEMSTRUCT mis = {ODT_LISTBOX, 55, 9, 0, 0, 0};
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = 56;
    dis.itemID = 4;
    COMPAREITEMSTRUCT cis = {};
    cis.CtlType = ODT_LISTBOX;
    cis.CtlID = 57;
    cis.itemData1 = 11;
    cis.itemData2 = 22;
    DELETEITEMSTRUCT delis = {ODT_LISTBOX, 58, 6, NULL, 0};
    const WPARAM wOther = reinterpret_cast<WPARAM>(m_hWndOther);
    const LPARAM lOther = reinterpret_cast<LPARAM>(m_hWndOther);

    // Numbers in the expected text come from the packed parameters. MK_LBUTTON | MK_SHIFT is 1 + 4
    // = 5. For keys, the low word of lParam is the repeat count and the high word the flags:
    // 0x003F0001 gives 1 and 63, 0xC01C0001 gives 1 and 49180. MAKELPARAM(1, 2) is 2 * 65536 + 1 =
    // 131073, and SC_CLOSE is 0xF060 = 61536. The character 0x4E2D is 0xD6 0xD0 in GBK, hence two
    // OnChar calls with 214 and 208. The last row has no entry in the map: nothing is logged and
    // default processing answers 0.
    const MessageCase cases[] = {
        {"size", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200), "OnSize(2,300,200)", false, 0},
        {"size beyond 32767", WM_SIZE, SIZE_RESTORED, MAKELPARAM(40000, 5), "OnSize(0,40000,5)", false, 0},
        {"move negative", WM_MOVE, 0, MAKELPARAM((WORD)-5, 40), "OnMove(-5,40)", false, 0},
        {"timer", WM_TIMER, 77, 0, "OnTimer(77)", false, 0},
        {"close", WM_CLOSE, 0, 0, "OnClose", false, 0},
        {"lbuttondown", WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20), "OnLButtonDown(5,10,20)", false, 0},
        {"lbuttonup", WM_LBUTTONUP, 0, MAKELPARAM(11, 21), "OnLButtonUp(0,11,21)", false, 0},
        {"lbuttondblclk", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, 22), "OnLButtonDblClk(1,12,22)", false, 0},
        {"rbuttondown", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(13, 23), "OnRButtonDown(2,13,23)", false, 0},
        {"rbuttonup", WM_RBUTTONUP, 0, MAKELPARAM(14, 24), "OnRButtonUp(0,14,24)", false, 0},
        {"rbuttondblclk", WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(15, 25), "OnRButtonDblClk(2,15,25)", false, 0},
        {"mbuttondown", WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(16, 26), "OnMButtonDown(16,16,26)", false, 0},
        {"mbuttonup", WM_MBUTTONUP, 0, MAKELPARAM(17, 27), "OnMButtonUp(0,17,27)", false, 0},
        {"mbuttondblclk", WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(18, 28), "OnMButtonDblClk(16,18,28)", false, 0},
        {"mousemove negative", WM_MOUSEMOVE, MK_CONTROL, MAKELPARAM((WORD)-3, (WORD)-4), "OnMouseMove(8,-3,-4)", false,
         0},
        {"mousewheel", WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)-120), MAKELPARAM(100, 200),
         "OnMouseWheel(8,-120,100,200)", true, TRUE},
        {"setcursor", WM_SETCURSOR, reinterpret_cast<WPARAM>(hSelf), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
         "OnSetCursor(self,1,512)", true, TRUE},
        {"mouseactivate", WM_MOUSEACTIVATE, wOther, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN),
         "OnMouseActivate(other,1,513)", true, MA_NOACTIVATE},
        {"keydown", WM_KEYDOWN, VK_F5, 0x003F0001, "OnKeyDown(116,1,63)", false, 0},
        {"keyup", WM_KEYUP, VK_RETURN, (LPARAM)0xC01C0001, "OnKeyUp(13,1,49180)", false, 0},
        {"char ascii", WM_CHAR, 'A', 0x001E0001, "OnChar(65,1,30)", false, 0},
        // A Chinese character comes as its two GBK bytes, like in a narrow window.
        {"char chinese", WM_CHAR, 0x4E2D, 0x00000001, "OnChar(214,1,0);OnChar(208,1,0)", false, 0},
        {"syskeydown", WM_SYSKEYDOWN, VK_F10, 0x20440001, "OnSysKeyDown(121,1,8260)", false, 0},
        {"setfocus", WM_SETFOCUS, wOther, 0, "OnSetFocus(other)", false, 0},
        {"killfocus null", WM_KILLFOCUS, 0, 0, "OnKillFocus(null)", false, 0},
        {"hscroll thumb", WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40000), 0, "OnHScroll(5,40000,null)", false, 0},
        {"vscroll from control", WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), lOther, "OnVScroll(1,0,other)", false, 0},
        {"contextmenu", WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hSelf), MAKELPARAM(50, 60),
         "OnContextMenu(self,50,60)", false, 0},
        {"initmenupopup", WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(3, 0),
         "OnInitMenuPopup(menu,3,0)", false, 0},
        {"erasebkgnd", WM_ERASEBKGND, reinterpret_cast<WPARAM>(hDC), 0, "OnEraseBkgnd(dc)", true, TRUE},
        {"ctlcolor edit", WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(hDC), lOther, "OnCtlColor(dc,other,1)", true,
         reinterpret_cast<LRESULT>(m_wnd.m_hbrCtl)},
        {"ctlcolor static", WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC), lOther, "OnCtlColor(dc,other,6)", true,
         reinterpret_cast<LRESULT>(m_wnd.m_hbrCtl)},
        {"getminmaxinfo", WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi), "OnGetMinMaxInfo", false, 0},
        {"nchittest", WM_NCHITTEST, 0, MAKELPARAM(7, (WORD)-8), "OnNcHitTest(7,-8)", true, HTCAPTION},
        {"nclbuttondown", WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(30, 3), "OnNcLButtonDown(2,30,3)", false, 0},
        {"activate", WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), lOther, "OnActivate(2,other,1)", false, 0},
        {"activateapp", WM_ACTIVATEAPP, TRUE, 1234, "OnActivateApp(1,1234)", false, 0},
        {"showwindow", WM_SHOWWINDOW, TRUE, SW_PARENTOPENING, "OnShowWindow(1,3)", false, 0},
        {"windowposchanging", WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp), "OnWindowPosChanging(123,45)",
         false, 0},
        {"sizing", WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&rcSizing), "OnSizing(8,321)", true, TRUE},
        {"syscommand", WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(1, 2), "OnSysCommand(61536,131073)", false, 0},
        {"queryendsession", WM_QUERYENDSESSION, 0, 0, "OnQueryEndSession", true, FALSE},
        {"endsession", WM_ENDSESSION, TRUE, 0, "OnEndSession(1)", false, 0},
        {"capturechanged", WM_CAPTURECHANGED, 0, lOther, "OnCaptureChanged(other)", false, 0},
        {"cancelmode", WM_CANCELMODE, 0, 0, "OnCancelMode", false, 0},
        {"enable", WM_ENABLE, FALSE, 0, "OnEnable(0)", false, 0},
        {"settingchange", WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(szSection), "OnSettingChange(0,intl)", false,
         0},
        {"settingchange no section", WM_SETTINGCHANGE, SPI_SETWORKAREA, 0, "OnSettingChange(47,NULL)", false, 0},
        {"timechange", WM_TIMECHANGE, 0, 0, "OnTimeChange", false, 0},
        {"dropfiles", WM_DROPFILES, 0x1234, 0, "OnDropFiles(4660)", false, 0},
        {"copydata", WM_COPYDATA, wOther, reinterpret_cast<LPARAM>(&cds), "OnCopyData(other,7,3,abc)", true, TRUE},
        {"getdlgcode", WM_GETDLGCODE, 0, 0, "OnGetDlgCode", true, DLGC_WANTALLKEYS},
        {"measureitem", WM_MEASUREITEM, 55, reinterpret_cast<LPARAM>(&mis), "OnMeasureItem(55,9)", true, TRUE},
        {"drawitem", WM_DRAWITEM, 56, reinterpret_cast<LPARAM>(&dis), "OnDrawItem(56,4)", true, TRUE},
        {"compareitem", WM_COMPAREITEM, 57, reinterpret_cast<LPARAM>(&cis), "OnCompareItem(57,11,22)", true, -1},
        {"deleteitem", WM_DELETEITEM, 58, reinterpret_cast<LPARAM>(&delis), "OnDeleteItem(58,6)", true, TRUE},
        {"hotkey through ON_MESSAGE", WM_HOTKEY, 5, MAKELPARAM(MOD_CONTROL, 'Q'), "OnHotKey(5,2,81)", false, 0},
        {"user message", WM_TEST_USER, 3, -9, "OnTestUser(3,-9)", true, 99},
        {"registered message", g_nTestRegisteredMessage, 8, 0, "OnTestRegistered(8)", true, 1234},
        {"message without handler", WM_USER + 99, 1, 2, "", true, 0},
    };

    // EXPECT and not ASSERT is used inside, so one failing row does not hide the rows after it;
    // the trace adds the row's name to a failure.
    for (const MessageCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Cleared for each row, as the log still holds the creation messages or the calls of the
        // previous row.
        m_wnd.m_calls.clear();
        LRESULT lResult = ::SendMessageW(hSelf, c.nMsg, c.wParam, c.lParam);
        // Compares the whole log, so a handler that runs twice, or an additional handler, fails
        // the row as well as a missing one.
        EXPECT_EQ(Join(m_wnd.m_calls), c.pszExpected);
        if (c.bCheckResult)
        {
            EXPECT_EQ(lResult, c.lExpectedResult);
        }
    }

    // Handlers that change what they were given.
    EXPECT_EQ(mmi.ptMaxTrackSize.x, 777);
    EXPECT_EQ(rcSizing.right, 500);
    EXPECT_EQ(mis.itemHeight, 31u);
    EXPECT_TRUE(::IsWindow(hSelf)); // OnClose did not pass WM_CLOSE on

    ::ReleaseDC(hSelf, hDC);
    ::DestroyMenu(hMenu);
}

TEST_F(MessageMapTest, DestroyReachesOnDestroyAndDetaches)
{
    // Kept in a local because m_hWnd is NULL after the destruction, and the later checks need the
    // old value.
    HWND hWnd = m_wnd.m_hWnd;
    m_wnd.m_calls.clear();
    EXPECT_TRUE(m_wnd.DestroyWindow());
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(m_wnd.m_hWnd, (HWND)NULL);
    // The handle must also leave the lookup table: Windows may give the same value to a new
    // window, which would then be taken for this object.
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);
    // Destroying a window sends further messages that have handlers here, so the test looks for
    // one entry and does not compare the whole log.
    EXPECT_NE(std::find(m_wnd.m_calls.begin(), m_wnd.m_calls.end(), std::string("OnDestroy")), m_wnd.m_calls.end());
}

TEST_F(MessageMapTest, NarrowSendMessageOfAChineseCharacterArrivesAsGbkBytes)
{
    // A narrow sender gives the two GBK bytes; the window gets the character once.
    m_wnd.m_calls.clear();
    ::SendMessageA(m_wnd.m_hWnd, WM_CHAR, 0xD6, 1);
    ::SendMessageA(m_wnd.m_hWnd, WM_CHAR, 0xD0, 1);
    // The same two calls as for the wide character 0x4E2D: 0xD6 is 214 and 0xD0 is 208. An lParam
    // of 1 means a repeat count of 1 and flags of 0.
    EXPECT_EQ(Join(m_wnd.m_calls), "OnChar(214,1,0);OnChar(208,1,0)");
}

// ---- Command routing: a frame, its view and an application-like target ---------------------

namespace
{
// Menu commands count up from 32800, so ID_SHARED_EX is 32803, a number that an expected string
// spells out; an ID inserted in front of it would shift it. The values travel in the low word of
// wParam and must stay below 65536. The range IDs are set apart so that the value after the last
// one, 32860, belongs to nothing.
enum : UINT
{
    ID_VIEW_ONLY = 32800,
    ID_FRAME_ONLY,
    ID_APP_ONLY,
    ID_SHARED_EX,
    ID_DISABLED,
    ID_CHECKED,
    ID_RADIO,
    ID_TEXT,
    ID_CONTINUE,
    ID_NO_HANDLER,
    ID_NO_HANDLER_CHECKBOX,
    ID_RANGE_FIRST = 32850,
    ID_RANGE_LAST = 32859,
    IDC_VIEW_BUTTON = 1001,
    IDC_NOTIFY = 1002,
    IDC_NOTIFY_RANGE_FIRST = 1010,
    IDC_NOTIFY_RANGE_LAST = 1019,
};

// Shared by the view, the frame, the application target and the reflection classes, so that one
// list shows the order between them. It outlives a test, which is why the fixtures clear it in
// SetUp.
std::vector<std::string> g_log;

// Works like CRecorderWnd::Record but writes to the shared list, with text cut at 127 characters.
void Log(const char* pszFormat, ...)
{
    char szText[128];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    g_log.push_back(szText);
}

// Stands at the end of the route. It has no window and receives commands solely through the
// frame's OnCmdMsg, which shows that routing needs no window handle.
class CTestAppTarget : public CCmdTarget
{
public:
    afx_msg void OnAppOnly() { Log("app:AppOnly"); }
    // Runs for ID_CONTINUE after the frame has passed the update on; the greyed menu item is the
    // proof that it was reached.
    afx_msg void OnUpdateContinue(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestAppTarget, CCmdTarget)
    ON_COMMAND(ID_APP_ONLY, OnAppOnly)
    ON_UPDATE_COMMAND_UI(ID_CONTINUE, OnUpdateContinue)
END_MESSAGE_MAP()

class CTestView : public CWnd
{
public:
    afx_msg void OnViewOnly() { Log("view:ViewOnly"); }
    // An ON_COMMAND_EX handler decides by its return value whether the command counts as handled:
    // TRUE would end the route here, FALSE lets it continue.
    afx_msg BOOL OnSharedEx(UINT nID)
    {
        Log("view:SharedEx(%u)", nID);
        return FALSE; // the frame gets it as well
    }
    // Leaves the item enabled and checked, so the menu test can tell this handler's work from the
    // mere enabling of an item that has a command handler.
    afx_msg void OnUpdateViewOnly(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(1);
    }
    afx_msg void OnViewButton() { Log("view:Button"); }
    DECLARE_MESSAGE_MAP()
};

// ID_VIEW_ONLY has one entry for the command and one for its update. They do not collide, because
// an update is routed with a code of its own.
BEGIN_MESSAGE_MAP(CTestView, CWnd)
    ON_COMMAND(ID_VIEW_ONLY, OnViewOnly)
    ON_COMMAND_EX(ID_SHARED_EX, OnSharedEx)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ONLY, OnUpdateViewOnly)
    ON_BN_CLICKED(IDC_VIEW_BUTTON, OnViewButton)
END_MESSAGE_MAP()

class CTestFrame : public CWnd
{
public:
    // Not owned. While it is NULL, as during the creation of the frame, the view is left out of
    // the route.
    CTestView* m_pView = NULL;
    CCmdTarget* m_pAppTarget = NULL;

    // The active view first, then the frame, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // The four arguments are passed on unchanged, so commands, updates and handler queries
        // follow the same route. A TRUE from the view ends it, and then neither the frame nor the
        // application is asked.
        if (m_pView != NULL && m_pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        // The explicit CWnd:: searches the frame's own message map; an unqualified call would
        // enter this function again without end.
        if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        // Last stop: with no application target, or none of its entries matching, the answer is
        // FALSE and the command counts as unhandled.
        return m_pAppTarget != NULL && m_pAppTarget->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    afx_msg void OnFrameOnly() { Log("frame:FrameOnly"); }
    afx_msg void OnFrameShared() { Log("frame:Shared"); }
    // One handler serves the whole ID range, so it is given the ID to tell the commands apart:
    // ID_RANGE_FIRST + 7 logs 32857.
    afx_msg void OnRange(UINT nID) { Log("frame:Range(%u)", nID); }
    // Exists so that a disabled command does have a handler: an empty log then shows that the
    // update handler's refusal kept it from running.
    afx_msg void OnDisabled() { Log("frame:Disabled"); }
    afx_msg void OnTextCommand() { Log("frame:Text"); }
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    afx_msg void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    afx_msg void OnUpdateRadio(CCmdUI* pCmdUI) { pCmdUI->SetRadio(TRUE); }
    afx_msg void OnUpdateText(CCmdUI* pCmdUI) { pCmdUI->SetText("新文本"); }
    // Reports the update as not handled although this handler ran, so the route goes on to the
    // application target.
    afx_msg void OnUpdateContinue(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }
    // Starts the update handlers for a popup that is about to open. TRUE also greys items without
    // a command handler. The system menu is skipped, since its commands do not come from this map.
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
    {
        if (!bSysMenu)
            AfxUpdateMenuCmdUI(pPopupMenu, this, TRUE);
    }
    // What is written to *pResult becomes the return value of the WM_NOTIFY message; the test
    // expects the 5 from SendMessage.
    afx_msg void OnNotifyClick(NMHDR* pNMHDR, LRESULT* pResult)
    {
        Log("frame:NotifyClick(%u)", (unsigned)pNMHDR->idFrom);
        *pResult = 5;
    }
    // Takes the control's ID as an additional first argument, because one entry covers the IDs
    // 1010 to 1019. The 6 differs from OnNotifyClick's 5, so the results tell the two handlers
    // apart.
    afx_msg void OnNotifyRange(UINT nID, NMHDR*, LRESULT* pResult)
    {
        Log("frame:NotifyRange(%u)", nID);
        *pResult = 6;
    }
    DECLARE_MESSAGE_MAP()
};

// The pairing of entries matters to the menu and button tests. ID_DISABLED and ID_TEXT have a
// command and an update handler, ID_FRAME_ONLY has just a command handler, and ID_CHECKED,
// ID_RADIO and ID_CONTINUE have an update handler but no command handler. Adding a command handler
// for ID_CHECKED would leave its menu item enabled and break the test that expects it grey.
BEGIN_MESSAGE_MAP(CTestFrame, CWnd)
    ON_COMMAND(ID_FRAME_ONLY, OnFrameOnly)
    ON_COMMAND(ID_SHARED_EX, OnFrameShared)
    ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
    ON_COMMAND(ID_DISABLED, OnDisabled)
    ON_COMMAND(ID_TEXT, OnTextCommand)
    ON_UPDATE_COMMAND_UI(ID_DISABLED, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHECKED, OnUpdateChecked)
    ON_UPDATE_COMMAND_UI(ID_RADIO, OnUpdateRadio)
    ON_UPDATE_COMMAND_UI(ID_TEXT, OnUpdateText)
    ON_UPDATE_COMMAND_UI(ID_CONTINUE, OnUpdateContinue)
    ON_WM_INITMENUPOPUP()
    ON_NOTIFY(NM_CLICK, IDC_NOTIFY, OnNotifyClick)
    ON_NOTIFY_RANGE(NM_DBLCLK, IDC_NOTIFY_RANGE_FIRST, IDC_NOTIFY_RANGE_LAST, OnNotifyRange)
END_MESSAGE_MAP()

class CommandRoutingTest : public ::testing::Test
{
protected:
    // The frame must exist before the view, which is created as its child. The pointers for the
    // route are set last, so messages sent during creation are not routed to a view that is not
    // ready.
    void SetUp() override
    {
        g_log.clear();
        ASSERT_TRUE(m_frame.CreateEx(0, NULL, "框架", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, NULL, NULL));
        ASSERT_TRUE(m_view.Create(NULL, "视图", WS_VISIBLE, CRect(0, 0, 300, 200), &m_frame, 100));
        m_frame.m_pView = &m_view;
        m_frame.m_pAppTarget = &m_app;
    }
    // Destroying the frame takes the child view's window with it, while the C++ objects of both
    // are still alive.
    void TearDown() override
    {
        m_frame.DestroyWindow();
        WindowTest::DrainMessages();
    }
    // A high word of 0 and an lParam of 0 mark the command as coming from a menu. Returns the
    // calls this one command caused, or "" if nobody handled it or it was refused.
    std::string Command(UINT nID)
    {
        g_log.clear();
        m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
        return Join(g_log);
    }

    CTestAppTarget m_app;
    CTestFrame m_frame;
    CTestView m_view;
};

// For an ID that is not in the menu, GetMenuState returns 0xFFFFFFFF, which has every flag set, so
// callers should ask for items they have added. For a popup item the high byte holds the number of
// its entries, and the flags stay in the low byte.
UINT MenuState(HMENU hMenu, UINT nID)
{
    return ::GetMenuState(hMenu, nID, MF_BYCOMMAND);
}
} // namespace

TEST_F(CommandRoutingTest, MenuCommandsGoThroughViewFrameAndApplication)
{
    // ID_RANGE_LAST + 1 is 32860, one past the range, and must reach nobody; together with
    // ID_RANGE_FIRST it checks both ends of the range entry.
    struct
    {
        UINT nID;
        const char* pszExpected;
    } const cases[] = {
        {ID_VIEW_ONLY, "view:ViewOnly"},
        {ID_FRAME_ONLY, "frame:FrameOnly"},
        {ID_APP_ONLY, "app:AppOnly"},
        // ON_COMMAND_EX answering FALSE sends the command on to the frame.
        {ID_SHARED_EX, "view:SharedEx(32803);frame:Shared"},
        {ID_RANGE_FIRST, "frame:Range(32850)"},
        {ID_RANGE_FIRST + 7, "frame:Range(32857)"},
        {ID_RANGE_LAST + 1, ""},
        // Its update handler disables it: the command is refused.
        {ID_DISABLED, ""},
        {ID_NO_HANDLER, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nID);
        EXPECT_EQ(Command(c.nID), c.pszExpected);
    }
}

// A handler info structure in the last argument turns OnCmdMsg into a question: it reports which
// object would handle the command and returns without calling the handler.
TEST_F(CommandRoutingTest, HandlerQueryFindsTheTargetWithoutCallingIt)
{
    AFX_CMDHANDLERINFO info = {};
    EXPECT_TRUE(m_frame.OnCmdMsg(ID_VIEW_ONLY, CN_COMMAND, NULL, &info));
    // The cast makes both sides CCmdTarget pointers, the type in which the target is reported.
    EXPECT_EQ(info.pTarget, static_cast<CCmdTarget*>(&m_view));
    EXPECT_TRUE(info.pmf != NULL);

    // Cleared between the queries, so that a target left over from the previous one cannot satisfy
    // the next check.
    info = {};
    EXPECT_TRUE(m_frame.OnCmdMsg(ID_APP_ONLY, CN_COMMAND, NULL, &info));
    EXPECT_EQ(info.pTarget, static_cast<CCmdTarget*>(&m_app));

    info = {};
    EXPECT_TRUE(m_frame.OnCmdMsg(ID_RANGE_FIRST + 3, CN_COMMAND, NULL, &info));
    EXPECT_EQ(info.pTarget, static_cast<CCmdTarget*>(&m_frame));

    EXPECT_FALSE(m_frame.OnCmdMsg(ID_NO_HANDLER, CN_COMMAND, NULL, &info));
    // SetUp cleared the log, so an empty one shows that none of the four queries ran a handler.
    EXPECT_TRUE(g_log.empty()) << Join(g_log);
}

// A button sends its WM_COMMAND to its parent window. The parent here is the view, so the click is
// looked up in the view's map without starting at the frame.
TEST_F(CommandRoutingTest, ButtonOfTheViewReachesTheViewsMap)
{
    // A child window takes its ID through the menu parameter. The cast goes through INT_PTR so
    // that the number has the width of a handle first.
    HWND hButton =
        ::CreateWindowExW(0, L"BUTTON", L"按钮", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 60, 20, m_view.m_hWnd,
                          reinterpret_cast<HMENU>((INT_PTR)IDC_VIEW_BUTTON), ::GetModuleHandleW(NULL), NULL);
    ASSERT_NE(hButton, (HWND)NULL);
    g_log.clear();
    ::SendMessageW(hButton, BM_CLICK, 0, 0);
    EXPECT_EQ(Join(g_log), "view:Button");
}

TEST_F(CommandRoutingTest, UpdateHandlersSetMenuItemsOnInitMenuPopup)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    CMenu subMenu;
    ASSERT_TRUE(subMenu.CreatePopupMenu());
    // The submenu's first item is one whose handler disables it. That must not carry over to the
    // popup item in the parent menu, which the last check verifies.
    subMenu.AppendMenu(MF_STRING, ID_DISABLED, "子项");
    // The order fixes the positions: these eight items take 0 to 7, the separator 8 and the
    // submenu 9.
    const UINT ids[] = {ID_VIEW_ONLY, ID_FRAME_ONLY, ID_DISABLED, ID_CHECKED,
                        ID_RADIO,     ID_TEXT,       ID_CONTINUE, ID_NO_HANDLER};
    for (UINT nID : ids)
        menu.AppendMenu(MF_STRING, nID, "项目");
    menu.AppendMenu(MF_SEPARATOR);
    // Detach gives up the handle, because the parent menu destroys its submenus along with itself;
    // without it the CMenu object would destroy the submenu a second time.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(subMenu.Detach()), "子菜单");

    // Index 0 and a high word of FALSE say that this is not the system menu, so the frame's
    // handler updates the items before SendMessage returns.
    m_frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.m_hMenu), MAKELPARAM(0, FALSE));

    HMENU hMenu = menu.m_hMenu;
    // Masks both flags and compares with one, so the item must be checked and at the same time not
    // greyed.
    EXPECT_EQ(MenuState(hMenu, ID_VIEW_ONLY) & (MF_GRAYED | MF_CHECKED), (UINT)MF_CHECKED); // view's handler
    EXPECT_EQ(MenuState(hMenu, ID_FRAME_ONLY) & (MF_GRAYED | MF_CHECKED), 0u); // a command, no update handler
    EXPECT_TRUE(MenuState(hMenu, ID_DISABLED) & MF_GRAYED);
    EXPECT_TRUE(MenuState(hMenu, ID_CHECKED) & MF_CHECKED);
    // Checked by its update handler, but no command handler: greyed all the same.
    EXPECT_TRUE(MenuState(hMenu, ID_CHECKED) & MF_GRAYED);
    EXPECT_TRUE(MenuState(hMenu, ID_NO_HANDLER) & MF_GRAYED); // nothing handles it
    EXPECT_TRUE(MenuState(hMenu, ID_CONTINUE) & MF_GRAYED);   // frame passed it on, the application disabled it

    MENUITEMINFOW info = {};
    // Windows uses cbSize to recognise the version of the structure; GetMenuItemInfoW fails if it
    // is not set.
    info.cbSize = sizeof(info);
    // Just the fields named in the mask are filled in. The type is needed as well as the state,
    // since the round mark is a property of the type.
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    ASSERT_TRUE(::GetMenuItemInfoW(hMenu, ID_RADIO, FALSE, &info));
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
    EXPECT_TRUE(info.fState & MFS_CHECKED);

    wchar_t szText[32] = {};
    ::GetMenuStringW(hMenu, ID_TEXT, szText, 32, MF_BYCOMMAND);
    EXPECT_STREQ(szText, L"新文本");
    EXPECT_FALSE(MenuState(hMenu, ID_TEXT) & MF_GRAYED);

    // The popup item itself stays as it was (its first item's handler does not grey it).
    const UINT nPopupPos = (UINT)(sizeof(ids) / sizeof(ids[0])) + 1;
    // Asked by position, as a popup item has no command ID of its own. With eight IDs nPopupPos is
    // 8 + 1 = 9.
    EXPECT_FALSE(::GetMenuState(hMenu, nPopupPos, MF_BYPOSITION) & MF_GRAYED);
}

// The same update handlers, this time applied to child buttons: the bar owns the buttons, while
// the frame passed as target answers for them.
TEST_F(CommandRoutingTest, UpdateDialogControlsSetsButtons)
{
    // A plain CWnd without a message map of its own, so the states of the buttons come from the
    // frame's route.
    CWnd bar;
    ASSERT_TRUE(bar.Create(NULL, "", WS_VISIBLE, CRect(0, 200, 400, 260), &m_frame, 200));
    // Covers the outcomes one by one: disabled by its handler, checked, given a new text, without
    // handler as a push button and as an automatic check box, and with just a command handler.
    struct
    {
        UINT nID;
        DWORD dwStyle;
    } const buttons[] = {
        {ID_DISABLED, BS_PUSHBUTTON},
        {ID_CHECKED, BS_CHECKBOX},
        {ID_TEXT, BS_PUSHBUTTON},
        {ID_NO_HANDLER, BS_PUSHBUTTON},
        {ID_NO_HANDLER_CHECKBOX, BS_AUTOCHECKBOX},
        {ID_FRAME_ONLY, BS_PUSHBUTTON},
    };
    int x = 0;
    for (const auto& b : buttons)
    {
        ASSERT_NE(::CreateWindowExW(0, L"BUTTON", L"旧", WS_CHILD | WS_VISIBLE | b.dwStyle, x, 0, 40, 20, bar.m_hWnd,
                                    reinterpret_cast<HMENU>((INT_PTR)b.nID), ::GetModuleHandleW(NULL), NULL),
                  (HWND)NULL);
        // A step of 45 for a width of 40 keeps the buttons apart; the sixth starts at 225 and fits
        // into the bar's width of 400.
        x += 45;
    }

    // TRUE asks for buttons without a handler to be disabled, as the frame does for its menu
    // items.
    bar.UpdateDialogControls(&m_frame, TRUE);

    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, ID_DISABLED)));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(bar.m_hWnd, ID_CHECKED), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The buttons were created with another caption, so the new text must come from the update
    // handler. It is set as narrow text and read back as wide text.
    EXPECT_EQ(WindowTest::WideText(::GetDlgItem(bar.m_hWnd, ID_TEXT)), L"新文本");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, ID_NO_HANDLER)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, ID_NO_HANDLER_CHECKBOX))); // auto check boxes stay
    // Has a command handler but no update handler, and a command handler is enough to keep a
    // button enabled.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, ID_FRAME_ONLY)));
}

TEST_F(CommandRoutingTest, NotificationsReachOnNotifyEntries)
{
    HWND hControl = WindowTest::CreatePlainWindow(m_frame.m_hWnd, IDC_NOTIFY);
    // The notification codes are negative numbers while the field is unsigned; the cast is needed
    // because braces do not allow a narrowing conversion.
    NMHDR nmhdr = {hControl, IDC_NOTIFY, (UINT)NM_CLICK};
    g_log.clear();
    // The 5 is what the handler wrote to *pResult, so this checks the way back as well as the
    // call.
    EXPECT_EQ(m_frame.SendMessage(WM_NOTIFY, IDC_NOTIFY, reinterpret_cast<LPARAM>(&nmhdr)), 5);
    EXPECT_EQ(Join(g_log), "frame:NotifyClick(1002)");

    // 1010 + 4 = 1014 lies inside the range and is not one of its ends.
    NMHDR nmRange = {hControl, IDC_NOTIFY_RANGE_FIRST + 4, (UINT)NM_DBLCLK};
    g_log.clear();
    EXPECT_EQ(m_frame.SendMessage(WM_NOTIFY, nmRange.idFrom, reinterpret_cast<LPARAM>(&nmRange)), 6);
    EXPECT_EQ(Join(g_log), "frame:NotifyRange(1014)");

    // Another code from the same control has no entry.
    NMHDR nmOther = {hControl, IDC_NOTIFY, (UINT)NM_RCLICK};
    g_log.clear();
    // Without a matching entry the message goes to default processing, and the result is 0.
    EXPECT_EQ(m_frame.SendMessage(WM_NOTIFY, IDC_NOTIFY, reinterpret_cast<LPARAM>(&nmOther)), 0);
    EXPECT_TRUE(g_log.empty());
}

// ---- Reflection -----------------------------------------------------------------------------

namespace
{
const UINT IDC_REFLECT_BUTTON = 2001;
const UINT IDC_REFLECT_EX_BUTTON = 2002;
const UINT IDC_PLAIN_BUTTON = 2003;

// Handles the messages a control normally causes at its parent: the click, the colour request,
// WM_NOTIFY and the owner drawing. With these entries the control can carry its behaviour from one
// parent to another.
class CReflectingButton : public CWnd
{
public:
    BOOL m_bLetParentHandle = FALSE;
    // A different shade from the brush of CColouringParent, so the handle in the result tells who
    // answered.
    HBRUSH m_hbrReflect = static_cast<HBRUSH>(::GetStockObject(DKGRAY_BRUSH));

    afx_msg void OnClickedReflect() { Log("child:Clicked"); }
    // The reflected form has no window argument, as the control is itself the subject. It changes
    // the DC it is given and returns a brush; a brush other than NULL settles the request.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        Log("child:CtlColor(%u)", nCtlColor);
        pDC->SetTextColor(RGB(255, 0, 0));
        return m_hbrReflect;
    }
    // The 7 written here must travel back through the parent to the sender of WM_NOTIFY.
    afx_msg void OnNotifyReflect(NMHDR*, LRESULT* pResult)
    {
        Log("child:Notify");
        *pResult = 7;
    }
    afx_msg void DrawItem(LPDRAWITEMSTRUCT lpdis) { Log("child:DrawItem(%u)", lpdis->itemID); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingButton, CWnd)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClickedReflect)
    ON_WM_CTLCOLOR_REFLECT()
    ON_NOTIFY_REFLECT(NM_CLICK, OnNotifyReflect)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

class CReflectExButton : public CWnd
{
public:
    // Being an _EX entry, it decides by its return value whether the parent is asked too. The
    // ON_CONTROL_REFLECT entry of the other button has no such choice and ends the routing.
    afx_msg BOOL OnClickedReflectEx()
    {
        Log("childEx:Clicked");
        return FALSE; // the parent gets it too
    }
    // NULL says that this control offers no brush, so the request falls through to the default
    // colours.
    afx_msg HBRUSH CtlColor(CDC*, UINT)
    {
        Log("childEx:CtlColor");
        return NULL; // the parent decides
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectExButton, CWnd)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClickedReflectEx)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CReflectParent : public CWnd
{
public:
    // Has an entry in the parent's map for the same click that the control handles itself. It is
    // there to show up in the log if the click were passed on by mistake.
    afx_msg void OnReflectClicked() { Log("parent:Reflect"); }
    afx_msg void OnReflectExClicked() { Log("parent:ReflectEx"); }
    afx_msg void OnPlainClicked() { Log("parent:Plain"); }
    // Has the same purpose for WM_NOTIFY: the reflected handler must be the one that answers, so
    // "parent:Notify" is expected in no test.
    afx_msg void OnParentNotifyClick(NMHDR*, LRESULT*) { Log("parent:Notify"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectParent, CWnd)
    ON_BN_CLICKED(IDC_REFLECT_BUTTON, OnReflectClicked)
    ON_BN_CLICKED(IDC_REFLECT_EX_BUTTON, OnReflectExClicked)
    ON_BN_CLICKED(IDC_PLAIN_BUTTON, OnPlainClicked)
    ON_NOTIFY(NM_CLICK, IDC_REFLECT_BUTTON, OnParentNotifyClick)
END_MESSAGE_MAP()

// A parent that colours its children itself and does not ask them.
class CColouringParent : public CWnd
{
public:
    HBRUSH m_hbrOwn = static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH));
    // Answers without calling the base class, so the request is never reflected and the child's
    // CtlColor does not run.
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT)
    {
        Log("parent:CtlColor");
        return m_hbrOwn;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouringParent, CWnd)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class ReflectionTest : public ::testing::Test
{
protected:
    // Two tests start by sending without clearing g_log again, so creating these windows must
    // leave it empty. The parent is created without WS_VISIBLE, so its buttons are not painted and
    // ask for no colours meanwhile.
    void SetUp() override
    {
        g_log.clear();
        ASSERT_TRUE(m_parent.CreateEx(0, NULL, "父窗口", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL));
        ASSERT_TRUE(m_button.CreateEx(0, "BUTTON", "反射", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 80, 30),
                                      &m_parent, IDC_REFLECT_BUTTON));
        ASSERT_TRUE(m_buttonEx.CreateEx(0, "BUTTON", "反射二", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                        CRect(90, 5, 160, 30), &m_parent, IDC_REFLECT_EX_BUTTON));
        // Created directly through Windows, with no CWnd object behind the handle, so there is
        // nothing to reflect to and the parent handles the click.
        m_hPlain = ::CreateWindowExW(0, L"BUTTON", L"普通", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 170, 5, 60, 25,
                                     m_parent.m_hWnd, reinterpret_cast<HMENU>((INT_PTR)IDC_PLAIN_BUTTON),
                                     ::GetModuleHandleW(NULL), NULL);
        ASSERT_NE(m_hPlain, (HWND)NULL);
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        WindowTest::DrainMessages();
    }

    CReflectParent m_parent;
    CReflectingButton m_button;
    CReflectExButton m_buttonEx;
    HWND m_hPlain = NULL;
};
} // namespace

TEST_F(ReflectionTest, ClickNotificationsGoToTheButtonFirst)
{
    ::SendMessageW(m_button.m_hWnd, BM_CLICK, 0, 0);
    EXPECT_EQ(Join(g_log), "child:Clicked"); // handled by the control: the parent never sees it

    g_log.clear();
    ::SendMessageW(m_buttonEx.m_hWnd, BM_CLICK, 0, 0);
    // The order matters as well as the two names: the control is asked first, and its FALSE then
    // lets the parent's entry run.
    EXPECT_EQ(Join(g_log), "childEx:Clicked;parent:ReflectEx");

    g_log.clear();
    ::SendMessageW(m_hPlain, BM_CLICK, 0, 0);
    EXPECT_EQ(Join(g_log), "parent:Plain");
}

TEST_F(ReflectionTest, CtlColorIsAnsweredByTheControl)
{
    // A real DC of the button is needed, because the control sets the text colour on it and the
    // test reads the colour back from the same handle.
    HDC hDC = ::GetDC(m_button.m_hWnd);
    LRESULT lBrush = ::SendMessageW(m_parent.m_hWnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hDC),
                                    reinterpret_cast<LPARAM>(m_button.m_hWnd));
    EXPECT_EQ(lBrush, reinterpret_cast<LRESULT>(m_button.m_hbrReflect));
    // 3 is CTLCOLOR_BTN, the distance of WM_CTLCOLORBTN (0x0135) from 0x0132.
    EXPECT_EQ(Join(g_log), "child:CtlColor(3)");
    EXPECT_EQ(::GetTextColor(hDC), RGB(255, 0, 0)); // the control got the real DC

    // A NULL brush from the control: the default colouring.
    g_log.clear();
    LRESULT lDefault = ::SendMessageW(m_parent.m_hWnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hDC),
                                      reinterpret_cast<LPARAM>(m_buttonEx.m_hWnd));
    EXPECT_EQ(Join(g_log), "childEx:CtlColor");
    // Asks Windows directly with the same arguments and uses its answer as the reference, since
    // the default brush depends on the system and cannot be written down as a constant.
    LRESULT lSystem = ::DefWindowProcW(m_parent.m_hWnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hDC),
                                       reinterpret_cast<LPARAM>(m_buttonEx.m_hWnd));
    EXPECT_EQ(lDefault, lSystem);
    ::ReleaseDC(m_button.m_hWnd, hDC);
}

TEST_F(ReflectionTest, ParentWithItsOwnCtlColorHandlerDecides)
{
    CColouringParent parent;
    ASSERT_TRUE(parent.CreateEx(0, NULL, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL));
    CReflectingButton button;
    ASSERT_TRUE(button.CreateEx(0, "BUTTON", "b", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 20, 20), &parent, 5));
    HDC hDC = ::GetDC(button.m_hWnd);
    // Cleared after both windows exist, so that the comparison covers just the message sent next.
    g_log.clear();
    LRESULT lBrush = ::SendMessageW(parent.m_hWnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hDC),
                                    reinterpret_cast<LPARAM>(button.m_hWnd));
    EXPECT_EQ(lBrush, reinterpret_cast<LRESULT>(parent.m_hbrOwn));
    EXPECT_EQ(Join(g_log), "parent:CtlColor");
    ::ReleaseDC(button.m_hWnd, hDC);
    // Done by hand because these windows do not belong to the fixture. It runs before the locals
    // go out of scope, so the button's window disappears with its parent while both objects still
    // exist.
    parent.DestroyWindow();
}

TEST_F(ReflectionTest, NotifyAndDrawItemAreReflected)
{
    NMHDR nmhdr = {m_button.m_hWnd, IDC_REFLECT_BUTTON, (UINT)NM_CLICK};
    // Sent to the parent, as a real control would do; the 7 proves that the child's answer became
    // the result.
    EXPECT_EQ(::SendMessageW(m_parent.m_hWnd, WM_NOTIFY, IDC_REFLECT_BUTTON, reinterpret_cast<LPARAM>(&nmhdr)), 7);
    EXPECT_EQ(Join(g_log), "child:Notify");

    g_log.clear();
    // Zeroed, so there is no DC in it; that is enough because the handler reads nothing but
    // itemID.
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = IDC_REFLECT_BUTTON;
    dis.itemID = 3;
    // Names the control that the item belongs to. It goes with the CtlID above, so both fields
    // point to the same button.
    dis.hwndItem = m_button.m_hWnd;
    // TRUE is the answer for a WM_DRAWITEM that has been processed, although the reflected handler
    // itself returns nothing.
    EXPECT_EQ(::SendMessageW(m_parent.m_hWnd, WM_DRAWITEM, IDC_REFLECT_BUTTON, reinterpret_cast<LPARAM>(&dis)), TRUE);
    EXPECT_EQ(Join(g_log), "child:DrawItem(3)");
}
