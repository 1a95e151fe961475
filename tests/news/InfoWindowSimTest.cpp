// The information windows against the information simulator, reached through
// a real main frame: the server documents (103/3) and the company background
// (104/2) with their files, keys and replies, and the notice command.
#include "InfoWindowTestSupport.h"

#include "BackInfo.h"
#include "InfoWindowIds.h"
#include "NoteLoginDlg.h"
#include "ServerInfoDlg.h"
#include "StkInfoDlg.h"

#include "FrameIds.h"
#include "FrameMessages.h"
#include "FrameToolServices.h"
#include "MainFrameFixture.h"
#include "NeighbourServices.h"
#include "NewsDirectory.h"
#include "NewsServices.h"
#include "ShellSettings.h"
#include "SimRequests.h"

#include "Clock.h"
#include "Launcher.h"

#include <time.h>

using namespace infowintest;

namespace
{
// The frame records the progress it is asked to show.
class CProgressFrame : public CCoordinator
{
public:
    std::vector<std::pair<int, std::string>> m_progress;
    void ShowProgress(int nPercent, LPCTSTR lpszText) override
    {
        m_progress.push_back({nPercent, lpszText != NULL ? lpszText : ""});
        CCoordinator::ShowProgress(nPercent, lpszText);
    }
};

std::string Answer(const std::string& strReply)
{
    return strReply.compare(0, 3, "OK ") == 0 ? strReply.substr(3) : strReply;
}

class InfoWindowSimTest : public MainFrameFixture
{
protected:
    outsidetest::InfoSimulator m_sim;
    CNetRequestManager m_requests;
    std::vector<CGoodsMainInfo> m_goods;
    std::unique_ptr<GoodsScope> m_goodsScope;
    std::unique_ptr<ProgramDirScope> m_program;
    CFixedClockSource m_clock;
    CLaunchRecorder m_launcher;
    std::unique_ptr<CLauncherScope> m_launcherScope;
    FRAME_TOOL_SERVICES m_savedTools;
    NEIGHBOUR_SERVICES m_savedNeighbours;
    int m_nSavedOs = 0;
    long long m_nNow = 0;

    CCoordinator* NewFrame() override { return new CProgressFrame; }
    CProgressFrame* Frame() { return static_cast<CProgressFrame*>(m_pFrame); }

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // The simulator and the terminal agree on today, which is the real day
        // (a file written now must count as today's).
        m_nNow = (long long)time(nullptr);
        m_clock.SetUnixTime(m_nNow);
        AfxSetClockSource(&m_clock);
        shelltest::StartSimRequests(m_sim, m_requests, "--rate 0 --now " + std::to_string(m_nNow),
                                    m_user->PathOf("").c_str());
        std::vector<BYTE> goods = outsidetest::FromHex(Answer(m_sim.Control("table goods")));
        m_goods.resize(goods.size() / sizeof(CGoodsMainInfo));
        memcpy(m_goods.data(), goods.data(), m_goods.size() * sizeof(CGoodsMainInfo));
        m_goodsScope.reset(new GoodsScope(m_goods));
        ASSERT_TRUE(m_goodsScope->Filled());
        m_program.reset(new ProgramDirScope);
        m_launcherScope.reset(new CLauncherScope(&m_launcher));
        m_savedTools = g_FrameToolServices;
        m_savedNeighbours = g_NeighbourServices;
        m_nSavedOs = g_nOsVersion;
        g_nOsVersion = 5;
        // The frame loads the saved news queries too: none.
        InitNewsDirectory();
        ASSERT_TRUE(
            testsupport::WriteWholeFile(m_user->WidePathOf(L"Data\\News\\Config\\query.dat"), std::string(2, '\0')));
        Gf_InstallNewsServices();
        g_NeighbourServices.pfnDeleteCompanyDialogs = Gf_DeleteStkInfoDlg;
        m_bBoxesExpected = true;
    }
    void TearDown() override
    {
        DestroyFrame();
        Gf_DeleteStkInfoDlg();
        g_FrameToolServices = m_savedTools;
        g_NeighbourServices = m_savedNeighbours;
        g_nOsVersion = m_nSavedOs;
        m_launcherScope.reset();
        shelltest::StopSimRequests();
        AfxSetClockSource(nullptr);
        m_program.reset();
        m_goodsScope.reset();
        MainFrameFixture::TearDown();
    }

    long Count(const char* pszKindSub) { return atol(Answer(m_sim.Control(std::string("count ") + pszKindSub)).c_str()); }
    std::string Last(const char* pszKindSub) { return Answer(m_sim.Control(std::string("last ") + pszKindSub)); }

    // Results handed to the company window so far.
    long m_nResults = 0;

    // Pumps (counting the results that reach the company window) until the
    // condition holds (at most 10 s).
    bool WaitFor(const std::function<bool()>& done)
    {
        const DWORD dwStart = ::GetTickCount();
        while (!done())
        {
            if (::GetTickCount() - dwStart > 10000)
                return false;
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
            MSG msg;
            while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
            {
                if (msg.message == WM_NETREQ_RESULT && g_pStkInfoDlg != NULL && msg.hwnd == g_pStkInfoDlg->m_hWnd)
                    m_nResults++;
                if (!CWnd::WalkPreTranslateTree(NULL, &msg))
                {
                    ::TranslateMessage(&msg);
                    ::DispatchMessageW(&msg);
                }
            }
        }
        return true;
    }
    // Pumps until the company window has handled the reply to request number nRequestsBefore + 1.
    bool WaitForReply(long nRequestsBefore)
    {
        return WaitFor([&] { return m_nResults > nRequestsBefore; });
    }

    const CGoodsMainInfo* FirstGoods(BYTE byStock, BYTE byExchange)
    {
        for (const CGoodsMainInfo& g : m_goods)
        {
            if (g.m_byStockFlag == byStock && (byExchange == 0xFF || g.m_byExchange == byExchange))
                return &g;
        }
        return nullptr;
    }
    static std::string CodeOf(const CGoodsMainInfo& g)
    {
        char sz[sizeof(g.m_szCode) + 1];
        g.GetCode(sz);
        return sz;
    }
    std::string PathOf(const CGoodsMainInfo& g)
    {
        CString strPath;
        Gf_GetBackInfoPath(g, strPath);
        return (LPCTSTR)strPath;
    }
    std::string DialogText() { return ItemText(g_pStkInfoDlg->m_hWnd, IDC_STKINFO_TEXT); }
    std::string Caption() { return WindowText(g_pStkInfoDlg->m_hWnd); }
    static std::string Day(long long nUnix, int nDaysBack)
    {
        CTime t(__time64_t(nUnix - nDaysBack * 86400LL));
        return (LPCTSTR)t.Format("%Y-%m-%d");
    }
    // Opens the company window for a goods as the frame does; true when a request went out and was answered.
    void Open(const CGoodsMainInfo& g)
    {
        m_pFrame->SendMessage(WM_FRAME_GOODSINFO, g.m_wGoodsId, 0);
    }
};

// ---- Server documents -----------------------------------------------------------------------

HTREEITEM FindItem(CTreeCtrl& tree, HTREEITEM hParent, const char* pszText)
{
    for (HTREEITEM h = tree.GetChildItem(hParent); h != NULL; h = tree.GetNextSiblingItem(h))
    {
        if (tree.GetItemText(h) == pszText)
            return h;
        if (HTREEITEM hFound = FindItem(tree, h, pszText))
            return hFound;
    }
    return NULL;
}

std::string Hex(const std::string& str)
{
    return outsidetest::Hex(str.data(), str.size());
}

// A whole reply: kind, sub-kind, its total length at byte 4, the payload from byte 10.
std::string ReplyHex(BYTE byKind, BYTE bySub, const std::string& strPayload)
{
    std::string strReply(10, '\0');
    strReply[0] = (char)byKind;
    strReply[1] = (char)bySub;
    const DWORD dwTotal = DWORD(10 + strPayload.size());
    memcpy(&strReply[4], &dwTotal, 4);
    return Hex(strReply + strPayload);
}

TEST_F(InfoWindowSimTest, ServerDocumentsAreAskedOneByOne)
{
    ASSERT_EQ("OK", m_sim.Control("login documents \\A\\x.txt;\\A\\B\\y.txt;\\C\\z.txt;").substr(0, 2));
    ASSERT_TRUE(CreateFrame());
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_SELF_STUDY, 0);
    ASSERT_NE(nullptr, g_pServerInfoDlg);
    CServerInfoDlg* pDlg = g_pServerInfoDlg;
    EXPECT_TRUE(::IsWindowVisible(pDlg->m_hWnd));
    EXPECT_EQ("服务器资料", WindowText(pDlg->m_hWnd));
    EXPECT_EQ(0, Count("g 3"));

    // Choosing a document asks for it with its path and zero.
    HTREEITEM hY = FindItem(pDlg->m_treeCtrl, TVI_ROOT, "y.txt");
    ASSERT_NE(nullptr, hY);
    pDlg->m_treeCtrl.SelectItem(hY);
    EXPECT_EQ(1, Count("g 3"));
    EXPECT_EQ(Hex(std::string("g\x03\\A\\B\\y.txt", 12) + std::string(1, '\0')), Last("g 3"));
    const std::string strText = ItemText(pDlg->m_hWnd, IDC_SERVERINFO_TEXT);
    EXPECT_NE(std::string::npos, strText.find("\\A\\B\\y.txt\r\n"));
    EXPECT_EQ("\\A\\B\\y.txt", WindowText(pDlg->m_hWnd));
    EXPECT_STREQ("\\A\\B\\y.txt", Gf_ReadUserString("Login", "Raz15File", ""));

    // A refused reply and one of the wrong kind change nothing.
    const std::string rules[] = {"on 103 3 times=1 lost",
                                 "on 103 3 times=1 reply " + ReplyHex(104, 3, std::string("zz\0", 3))};
    const char* items[] = {"x.txt", "z.txt"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(rules[i]);
        ASSERT_EQ("OK", m_sim.Control(rules[i]).substr(0, 2));
        HTREEITEM h = FindItem(pDlg->m_treeCtrl, TVI_ROOT, items[i]);
        pDlg->m_treeCtrl.SelectItem(h);
        EXPECT_EQ(strText, ItemText(pDlg->m_hWnd, IDC_SERVERINFO_TEXT));
        EXPECT_EQ("\\A\\B\\y.txt", WindowText(pDlg->m_hWnd));
        EXPECT_STREQ("\\A\\B\\y.txt", Gf_ReadUserString("Login", "Raz15File", ""));
    }
    // Choosing a folder asks nothing.
    const long nBefore = Count("g 3");
    pDlg->m_treeCtrl.SelectItem(FindItem(pDlg->m_treeCtrl, TVI_ROOT, "A"));
    EXPECT_EQ(nBefore, Count("g 3"));

    // Enter through the dialog manager leaves it open.
    ::SetFocus(pDlg->m_treeCtrl.m_hWnd);
    ::PostMessageW(pDlg->m_treeCtrl.m_hWnd, WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(pDlg->m_hWnd));

    // Closed: deleted; the next command asks the list again and remembers the document.
    ::SendMessageW(pDlg->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, g_pServerInfoDlg);
    const long nGets = Count("g 3");
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_SELF_STUDY, 0);
    ASSERT_NE(nullptr, g_pServerInfoDlg);
    EXPECT_EQ(2, Count("103 2"));
    EXPECT_EQ(nGets + 1, Count("g 3"));
    EXPECT_EQ("\\A\\B\\y.txt", WindowText(g_pServerInfoDlg->m_hWnd));
    EXPECT_EQ(strText, ItemText(g_pServerInfoDlg->m_hWnd, IDC_SERVERINFO_TEXT));

    // The frame's window object goes with the frame, and the dialog with it.
    HWND hDlg = g_pServerInfoDlg->m_hWnd;
    DestroyFrame();
    EXPECT_EQ(nullptr, g_pServerInfoDlg);
    EXPECT_FALSE(::IsWindow(hDlg));
}

TEST_F(InfoWindowSimTest, ARememberedDocumentTheServerLacksLeavesCaptionAndText)
{
    ASSERT_EQ("OK", m_sim.Control("login documents \\A\\x.txt;").substr(0, 2));
    ASSERT_TRUE(Gf_WriteUserString("Login", "Raz15File", "\\Gone\\old.txt"));
    ASSERT_TRUE(CreateFrame());
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_SELF_STUDY, 0);
    ASSERT_NE(nullptr, g_pServerInfoDlg);
    EXPECT_EQ(1, Count("g 3"));
    EXPECT_EQ("服务器资料", WindowText(g_pServerInfoDlg->m_hWnd));
    EXPECT_EQ("", ItemText(g_pServerInfoDlg->m_hWnd, IDC_SERVERINFO_TEXT));
}

TEST_F(InfoWindowSimTest, QuickCode15OpensTheMenusWindowInFrontOfTheFrame)
{
    ASSERT_EQ("OK", m_sim.Control("login documents \\A\\x.txt;").substr(0, 2));
    // A document the server no longer has: the caption is the window's own.
    ASSERT_TRUE(Gf_WriteUserString("Login", "Raz15File", "\\Gone\\old.txt"));
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(m_pFrame->RunQuickCode(".15"));
    ASSERT_NE(nullptr, g_pServerInfoDlg);
    HWND hDlg = g_pServerInfoDlg->m_hWnd;
    // The code entry gives the frame the focus back when it closes.
    m_pFrame->SetForegroundWindow();
    m_pFrame->SetActiveWindow();
    Pump();
    EXPECT_TRUE(::IsWindowVisible(hDlg));
    // Owned by the main window: the system keeps it in front of it.
    EXPECT_EQ(m_pFrame->m_hWnd, ::GetWindow(hDlg, GW_OWNER));
    EXPECT_EQ("服务器资料", WindowText(hDlg));
    // The menu's command shows the same window with the same caption.
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_SELF_STUDY, 0);
    ASSERT_NE(nullptr, g_pServerInfoDlg);
    EXPECT_EQ(hDlg, g_pServerInfoDlg->m_hWnd);
    EXPECT_EQ("服务器资料", WindowText(hDlg));
}

TEST_F(InfoWindowSimTest, LayoutDividerAndColours)
{
    ASSERT_EQ("OK", m_sim.Control("login documents \\A\\x.txt;").substr(0, 2));
    ASSERT_TRUE(CreateFrame());
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_SELF_STUDY, 0);
    ASSERT_NE(nullptr, g_pServerInfoDlg);
    CServerInfoDlg* pDlg = g_pServerInfoDlg;
    pDlg->SetWindowPos(NULL, 0, 0, 640, 400, SWP_NOZORDER | SWP_NOMOVE);
    RECT rcClient;
    ::GetClientRect(pDlg->m_hWnd, &rcClient);
    const int w = rcClient.right, h = rcClient.bottom;
    auto ChildRect = [&](HWND hChild)
    {
        RECT rc;
        ::GetWindowRect(hChild, &rc);
        ::MapWindowPoints(NULL, pDlg->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    };
    RECT rcTree = ChildRect(pDlg->m_treeCtrl.m_hWnd), rcText = ChildRect(pDlg->m_editText.m_hWnd);
    EXPECT_EQ(5, rcTree.left);
    EXPECT_EQ(w / 4, rcTree.right);
    EXPECT_EQ(h, rcTree.bottom);
    EXPECT_EQ(w / 4 + 2, rcText.left);
    EXPECT_EQ(w - 5, rcText.right);

    // A drag along the divider moves the controls only at the release.
    const int y = h / 2;
    int x = w / 4 + 1;
    pDlg->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    EXPECT_TRUE(pDlg->m_bOnDivider);
    pDlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    for (int i = 0; i < 10; ++i)
    {
        x += 4;
        pDlg->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    }
    EXPECT_EQ(w / 4, ChildRect(pDlg->m_treeCtrl.m_hWnd).right);
    pDlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_EQ(x, ChildRect(pDlg->m_treeCtrl.m_hWnd).right);
    EXPECT_EQ(x + 2, ChildRect(pDlg->m_editText.m_hWnd).left);
    ::ReleaseCapture();

    // The text paints yellow on black.
    pDlg->m_editText.SetWindowText("WWWWWWWW WWWWWWWW");
    ::RedrawWindow(pDlg->m_editText.m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC hdc = ::GetDC(pDlg->m_editText.m_hWnd);
    TEXTMETRICW tm;
    ::GetTextMetricsW(hdc, &tm);
    bool bYellow = false, bBlack = false;
    for (int py = 1; py < tm.tmHeight + 2; ++py)
    {
        for (int px = 1; px < 120; ++px)
        {
            COLORREF cr = ::GetPixel(hdc, px, py);
            bYellow = bYellow || cr == RGB(255, 255, 0);
            bBlack = bBlack || cr == RGB(0, 0, 0);
        }
    }
    // The whole box is black, below and beside the text too, not only behind its runs.
    RECT rcBox;
    ::GetClientRect(pDlg->m_editText.m_hWnd, &rcBox);
    int nNotBlack = 0;
    for (int py = tm.tmHeight * 3; py < rcBox.bottom - 2; py += 7)
        for (int px = 2; px < rcBox.right - 2; px += 7)
            nNotBlack += ::GetPixel(hdc, px, py) != RGB(0, 0, 0) ? 1 : 0;
    EXPECT_EQ(0, nNotBlack);
    ::ReleaseDC(pDlg->m_editText.m_hWnd, hdc);
    EXPECT_TRUE(bYellow);
    EXPECT_TRUE(bBlack);
}

// ---- Company background ---------------------------------------------------------------------

TEST_F(InfoWindowSimTest, StockTextIsAskedOncePerDay)
{
    const CGoodsMainInfo* pGoods = FirstGoods(1, 12);
    ASSERT_NE(nullptr, pGoods);
    const std::string strCode = CodeOf(*pGoods);
    ASSERT_TRUE(CreateFrame());
    Open(*pGoods);
    ASSERT_NE(nullptr, g_pStkInfoDlg);
    ASSERT_TRUE(WaitForReply(0));
    EXPECT_EQ(1, Count("h 2"));
    // Request: 'h', 2, the code and its zero, "Empty" and its zero, the rest unwritten.
    EXPECT_EQ(Hex(std::string("h\x02", 2) + strCode + std::string(1, '\0') + std::string("Empty\0\0\0\0\0\0", 11)),
              Last("h 2"));
    EXPECT_EQ("背景资料: " + strCode, Caption());
    EXPECT_EQ(1, g_pStkInfoDlg->m_nShowMode);
    EXPECT_NE(std::string::npos, DialogText().find("更新时间"));
    EXPECT_EQ(PathOf(*pGoods), std::string(g_pStkInfoDlg->m_strFilePath));
    EXPECT_EQ(DialogText(), testsupport::ReadWholeFile(PathOf(*pGoods)));

    // The same day again, as quick code "10" asks (the frame as the request's
    // window): the local file, no request, the same caption.
    HWND hWnd = g_pStkInfoDlg->m_hWnd;
    m_pFrame->SendMessage(WM_FRAME_GOODSINFO, pGoods->m_wGoodsId, (LPARAM)m_pFrame->m_hWnd);
    EXPECT_EQ(hWnd, g_pStkInfoDlg->m_hWnd);
    EXPECT_EQ(1, Count("h 2"));
    EXPECT_EQ("背景资料: " + strCode, Caption());

    // The frame's destruction deletes the window.
    DestroyFrame();
    EXPECT_EQ(nullptr, g_pStkInfoDlg);
    EXPECT_FALSE(::IsWindow(hWnd));
}

TEST_F(InfoWindowSimTest, FuturesPageIsStoredWithoutItsDateAndStamped)
{
    const CGoodsMainInfo* pGoods = FirstGoods(0, 0xFF);
    ASSERT_NE(nullptr, pGoods);
    const std::string strCode = CodeOf(*pGoods);
    const std::string strOld = Day(m_nNow, 3);
    ASSERT_EQ("OK", m_sim.Control("backinfo-date " + strCode + " " + strOld));
    ASSERT_TRUE(CreateFrame());
    Open(*pGoods);
    ASSERT_TRUE(WaitForReply(0));
    const std::string strPath = PathOf(*pGoods);
    const std::string strStored = testsupport::ReadWholeFile(strPath);
    EXPECT_EQ(0u, strStored.find("<html>")) << strStored.substr(0, 40);
    // Stamped at that day's local midnight.
    CTime modified;
    Gf_GetBackInfoFileTime(modified, strCode.c_str(), pGoods->m_byExchange, pGoods->m_nCategory, 0);
    EXPECT_EQ(strOld, std::string(modified.Format("%Y-%m-%d %H:%M:%S")).substr(0, 10));
    EXPECT_EQ("00:00:00", std::string(modified.Format("%H:%M:%S")));
    // No page view under Wine: the page as text, the show mode that of a page.
    EXPECT_EQ(2, g_pStkInfoDlg->m_nShowMode);
    EXPECT_NE(std::string::npos, DialogText().find("合约 " + strCode));
    EXPECT_EQ(std::string::npos, DialogText().find("<p>"));
    EXPECT_EQ(std::string::npos, DialogText().find("<html"));
    EXPECT_NE(std::string::npos, DialogText().find("<1元>"));
    EXPECT_EQ(std::string::npos, DialogText().find("var x"));

    // Three days old: the next opening sends that date, and "Use Local File" shows the stored page.
    ::SendMessageW(g_pStkInfoDlg->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(g_pStkInfoDlg->m_hWnd));
    Open(*pGoods);
    ASSERT_TRUE(WaitForReply(1));
    EXPECT_EQ(Hex(std::string("h\x02", 2) + strCode + std::string(1, '\0') + strOld + std::string(1, '\0')),
              Last("h 2"));
    EXPECT_EQ("背景资料: " + strCode, Caption());
    EXPECT_NE(std::string::npos, DialogText().find("合约 " + strCode));
    EXPECT_EQ(strStored, testsupport::ReadWholeFile(strPath));
}

struct InvalidReplyCase
{
    const char* name;
    std::string hex; // reply bytes
};

TEST_F(InfoWindowSimTest, InvalidRepliesShowTheLastFileOrNoData)
{
    const CGoodsMainInfo* pStock = FirstGoods(1, 13);
    const CGoodsMainInfo* pFutures = FirstGoods(0, 0xFF);
    ASSERT_NE(nullptr, pStock);
    ASSERT_NE(nullptr, pFutures);
    const std::string strFutures = CodeOf(*pFutures);
    ASSERT_TRUE(CreateFrame());
    // Nothing shown yet: an invalid reply shows the no-data text.
    ASSERT_EQ("OK", m_sim.Control("on h 2 times=1 reply " + ReplyHex(104, 2, std::string("600001\0ab", 9))).substr(0, 2));
    Open(*pStock);
    ASSERT_TRUE(WaitForReply(0));
    EXPECT_EQ("\t\t现在没有该商品背景资料!", DialogText());
    EXPECT_EQ(3, g_pStkInfoDlg->m_nShowMode);
    // A file shown, then invalid replies of every sort: it is shown again.
    Open(*pStock);
    ASSERT_TRUE(WaitForReply(1));
    const std::string strShown = DialogText();
    ASSERT_NE(std::string::npos, strShown.find("更新时间"));
    const std::string strZero(1, '\0');
    const InvalidReplyCase cases[] = {
        {"19 bytes", ReplyHex(104, 2, std::string("600001\0ab", 9))},
        {"wrong kind", ReplyHex(103, 2, strFutures + strZero + "Use Local File" + strZero)},
        {"zero at byte 10", ReplyHex(104, 2, strZero + strFutures + strZero + "abcdefgh")},
        {"no day", ReplyHex(104, 2, strFutures + strZero + "2026-02-30<p>x</p>" + strZero)},
        {"short page", ReplyHex(104, 2, strFutures + strZero + "2026" + strZero)},
    };
    long nRequests = Count("h 2");
    for (const InvalidReplyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ("OK", m_sim.Control("on h 2 times=1 reply " + c.hex).substr(0, 2));
        Open(*pFutures);
        ASSERT_TRUE(WaitForReply(nRequests));
        nRequests = Count("h 2");
        EXPECT_EQ(strShown, DialogText());
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(PathOf(*pFutures).c_str()));
    }
    // A lost reply is ignored.
    ASSERT_EQ("OK", m_sim.Control("on h 2 times=1 lost").substr(0, 2));
    Open(*pFutures);
    // (A lost reply comes as a result too: with no length, then reported lost.)
    ASSERT_TRUE(WaitForReply(nRequests));
    EXPECT_EQ(strShown, DialogText());
}

TEST_F(InfoWindowSimTest, LongTextOnWindows98OpensInWordPad)
{
    const CGoodsMainInfo* pGoods = FirstGoods(1, 12);
    ASSERT_NE(nullptr, pGoods);
    const std::string strCode = CodeOf(*pGoods);
    ASSERT_EQ("OK", m_sim.Control("backinfo " + strCode + " txt length=60001"));
    g_nOsVersion = 3;
    m_launcher.m_nWinExecResult = 2; // the start fails
    ASSERT_TRUE(CreateFrame());
    Open(*pGoods);
    ASSERT_TRUE(WaitFor([&] { return !m_launcher.m_calls.empty(); }));
    ASSERT_EQ(1u, m_launcher.m_calls.size());
    EXPECT_FALSE(m_launcher.m_calls[0].m_bShellExecute);
    EXPECT_EQ("WORDPAD.EXE " + PathOf(*pGoods), std::string(m_launcher.m_calls[0].m_strFile));
    EXPECT_EQ(SW_SHOWNORMAL, m_launcher.m_calls[0].m_nShowCmd);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("执行写字板程序错误!", m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ(60001u, testsupport::ReadWholeFile(PathOf(*pGoods)).size());
    // Another system shows it in the window.
    g_nOsVersion = 5;
    Open(*pGoods);
    EXPECT_EQ(1u, m_launcher.m_calls.size());
    EXPECT_EQ(60001u, DialogText().size());
}

TEST_F(InfoWindowSimTest, KeysAndTypedCodes)
{
    const CGoodsMainInfo* pStock = FirstGoods(1, 12);
    const CGoodsMainInfo* pFutures = FirstGoods(0, 0xFF);
    ASSERT_NE(nullptr, pStock);
    ASSERT_NE(nullptr, pFutures);
    ASSERT_TRUE(CreateFrame());
    Open(*pStock);
    ASSERT_TRUE(WaitForReply(0));
    CStkInfoDlg* pDlg = g_pStkInfoDlg;
    HWND hDlg = pDlg->m_hWnd;
    HWND hCode = pDlg->m_editCode.m_hWnd;
    HWND hText = pDlg->m_editText.m_hWnd;
    ::SetActiveWindow(hDlg);

    // A letter typed anywhere in the window goes to the code edit (which takes capitals).
    ::SetFocus(hText);
    ::PostMessageW(hText, WM_CHAR, 'x', 1);
    Pump();
    EXPECT_EQ("X", ItemText(hDlg, IDC_STKINFO_CODE));
    EXPECT_EQ(hCode, ::GetFocus());

    // Page Up in the code edit without a view: the text box takes the focus.
    ::PostMessageW(hCode, WM_KEYDOWN, VK_PRIOR, 1);
    Pump();
    EXPECT_EQ(hText, ::GetFocus());

    // Enter without a code does nothing.
    ::SetWindowTextW(hCode, L"");
    const long nBefore = Count("h 2");
    ::SetFocus(hCode);
    ::PostMessageW(hCode, WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    // An unknown code: its message.
    ::SetWindowTextW(hCode, L"zzzzzz");
    ::PostMessageW(hCode, WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("没有该商品背景资料!", m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ("", ItemText(hDlg, IDC_STKINFO_CODE));
    // A code with blanks around it in lower case.
    const std::string strZeroByte(1, '\0');
    std::string strTyped = "  " + CodeOf(*pFutures) + " ";
    for (char& ch : strTyped)
        ch = (char)tolower((unsigned char)ch);
    ::SetWindowTextA(hCode, strTyped.c_str());
    ::PostMessageW(hCode, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(WaitForReply(nBefore));
    EXPECT_EQ("背景资料: " + CodeOf(*pFutures), Caption());
    EXPECT_NE(std::string::npos, Last("h 2").find(Hex(CodeOf(*pFutures) + strZeroByte)));

    // Esc hides; the next opening shows the same window.
    ::SetFocus(hCode);
    ::PostMessageW(hCode, WM_KEYDOWN, VK_ESCAPE, 1);
    Pump();
    EXPECT_FALSE(::IsWindowVisible(hDlg));
    Open(*pStock);
    EXPECT_EQ(hDlg, g_pStkInfoDlg->m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(hDlg));

    // Progress reaches the frame with its label.
    ::SendMessageW(hDlg, WM_NETREQ_PROGRESS, 0, 40);
    ASSERT_FALSE(Frame()->m_progress.empty());
    EXPECT_EQ(40, Frame()->m_progress.back().first);
    EXPECT_EQ("取背景资料", Frame()->m_progress.back().second);
}

TEST_F(InfoWindowSimTest, PageKeysAndTypedLettersWithAView)
{
    CTestBrowserFactory factory;
    CHtmlBrowserFactoryScope factoryScope(&factory);
    const CGoodsMainInfo* pFutures = FirstGoods(0, 0xFF);
    ASSERT_NE(nullptr, pFutures);
    ASSERT_TRUE(CreateFrame());
    Open(*pFutures);
    ASSERT_TRUE(WaitForReply(0));
    CStkInfoDlg* pDlg = g_pStkInfoDlg;
    HWND hDlg = pDlg->m_hWnd;
    ASSERT_NE(nullptr, pDlg->m_wndHtml.m_hWnd);
    EXPECT_EQ(std::vector<std::string>{PathOf(*pFutures)}, factory.m_log.m_navigations);
    EXPECT_TRUE(::IsWindowVisible(pDlg->m_wndHtml.m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(pDlg->m_editText.m_hWnd));

    // A letter typed over the page reaches the code edit once.
    ::SetActiveWindow(hDlg);
    ::SetFocus(pDlg->m_wndHtml.m_hWnd);
    ::PostMessageW(pDlg->m_wndHtml.m_hWnd, WM_CHAR, 'q', 1);
    Pump();
    EXPECT_EQ("Q", ItemText(hDlg, IDC_STKINFO_CODE));

    // Page Up in the code edit: the page sees Down, then Page Up.
    factory.m_log.m_keys.clear();
    ::SetFocus(pDlg->m_editCode.m_hWnd);
    ::PostMessageW(pDlg->m_editCode.m_hWnd, WM_KEYDOWN, VK_PRIOR, 1);
    Pump();
    EXPECT_EQ((std::vector<WPARAM>{VK_DOWN, VK_PRIOR}), factory.m_log.m_keys);
    // The text box is disabled while the page shows: the page keeps the focus.
    EXPECT_EQ(pDlg->m_wndHtml.m_hWnd, ::GetFocus());
    // The window (and its browser) go before the recording factory does.
    Gf_DeleteStkInfoDlg();
    EXPECT_EQ(1, factory.m_log.m_nReleased);
}

// ---- The notice command ---------------------------------------------------------------------

TEST_F(InfoWindowSimTest, NoticeCommandRunsTheDialogWithTheAddress)
{
    ASSERT_TRUE(Gf_WriteUserString("URL", "NoteLoginWebSite", "https://notice.example/today"));
    ASSERT_TRUE(CreateFrame());
    struct Seen
    {
        std::string url;
        std::string text;
    } seen;
    m_recorder.m_pDialogContext = &seen;
    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        Seen& s = *static_cast<Seen*>(pContext);
        if (CNoteLoginDlg* pDlg = dynamic_cast<CNoteLoginDlg*>(pDialog))
        {
            s.url = (LPCTSTR)pDlg->m_strUrl;
            s.text = ItemText(pDlg->m_hWnd, IDC_NOTELOGIN_HTML);
        }
        *pnResult = IDOK;
        return TRUE;
    };
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_NOTICE_LOGIN, 0);
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(MAKEINTRESOURCE(IDD_NOTE_LOGIN), m_recorder.m_dialogs[0].m_lpszTemplateName);
    EXPECT_EQ("https://notice.example/today", seen.url);
    EXPECT_NE(std::string::npos, seen.text.find("https://notice.example/today"));
    m_recorder.m_pfnDialog = nullptr;
}

TEST_F(InfoWindowSimTest, NoticeCommandWithoutAnAddressSaysSoAndOpensNoPage)
{
    for (const char* pszAddress : {"", "   "})
    {
        SCOPED_TRACE(std::string("address '") + pszAddress + "'");
        ASSERT_TRUE(Gf_WriteUserString("URL", "NoteLoginWebSite", pszAddress));
        if (m_pFrame == nullptr)
        {
            ASSERT_TRUE(CreateFrame());
        }
        m_recorder.m_boxes.clear();
        m_recorder.m_dialogs.clear();
        m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_NOTICE_LOGIN, 0);
        EXPECT_TRUE(m_recorder.m_dialogs.empty());
        ASSERT_EQ(1u, m_recorder.m_boxes.size());
        EXPECT_STREQ("没有设置通知登录页面的地址。", m_recorder.m_boxes[0].m_strText);
    }
}
} // namespace

namespace
{
// A click on a page in a dialog the frame owns leaves the frame's active view alone.
TEST_F(InfoWindowSimTest, ClickOnThePageDoesNotActivateItInTheFrame)
{
    CTestBrowserFactory factory;
    CHtmlBrowserFactoryScope factoryScope(&factory);
    ASSERT_TRUE(CreateFrame());
    CView* pActive = m_pFrame->GetActiveView();
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_STK_INFO, m_pFrame));
    {
        CHtmlCtrl ctrl;
        ASSERT_TRUE(ctrl.CreateFromStatic(IDC_STKINFO_HTML, &host));
        EXPECT_EQ(MA_ACTIVATE, ctrl.SendMessage(WM_MOUSEACTIVATE, (WPARAM)m_pFrame->m_hWnd,
                                                MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
        EXPECT_EQ(pActive, m_pFrame->GetActiveView());
        host.DestroyWindow();
    }
}
} // namespace
