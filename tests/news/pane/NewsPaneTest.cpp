// The news pane: pushed titles filtered against its query and put on top, the
// process-wide hand-over of a push (headline and database once), the keyboard
// texts and the custom-query commands, and the layout of the title column.
#include "NewsTestSupport.h"

#include "AppMode.h"
#include "ClientInfo.h"
#include "FrameMessages.h"
#include "LanguageScope.h"
#include "NewsIds.h"
#include "NewsManager.h"
#include "NewsPane.h"
#include "NewsPush.h"
#include "Query.h"

#include "FrameWnd.h"
#include "GdiTestSupport.h"
#include "MessagePump.h"
#include "WinApp.h"
#include "Wnd.h"

#include <algorithm>
#include <set>

using namespace newstest;

namespace
{
// The pane's parent: a top-level window that records the headlines it is sent.
class CHostWnd : public CWnd
{
public:
    std::vector<std::string> m_headlines;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NEWS_HEADLINE)
        {
            m_headlines.push_back(reinterpret_cast<LPCTSTR>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

int s_nBeeps = 0;
void CountBeep()
{
    s_nBeeps++;
}

// A pushed packet: the record-type byte, the head and the zero-terminated title.
std::string Packet(BYTE byType, const Title& t)
{
    std::string str(1, (char)byType);
    AppendTitle(str, t);
    str += '\0';
    return str;
}

Title MakeTitle(int num, const char* type, const char* stkcode, const char* title, int important = 0)
{
    return Title{20261217, 93000, num, important, type, title, 1, 1, stkcode};
}

class NewsPaneTest : public NewsFixture
{
protected:
    std::unique_ptr<testsupport::LanguageScope> m_language;
    CHostWnd m_host;
    std::vector<CNewsPane*> m_panes;
    CWinApp* m_pApp = nullptr;
    PFN_NEWS_BEEP m_pfnOldBeep = nullptr;

    void SetUp() override
    {
        NewsFixture::SetUp();
        m_language.reset(new testsupport::LanguageScope);
        ASSERT_TRUE(m_language->Loaded());
        if (AfxGetApp() == nullptr)
            m_pApp = new CWinApp("新闻窗格测试");
        ASSERT_TRUE(m_host.CreateEx(0, NULL, "news host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 640,
                                    480, NULL, NULL));
        AfxGetApp()->m_pMainWnd = &m_host;
        Gf_SetAppMode(APPMODE_ONLINE);
        s_nBeeps = 0;
        m_pfnOldBeep = Gf_SetNewsBeep(CountBeep);
        FreeNewsQueries();
    }
    void TearDown() override
    {
        for (CNewsPane* p : m_panes)
            if (p->GetSafeHwnd() != NULL)
                p->DestroyWindow(); // a view deletes itself
        m_panes.clear();
        FreeNewsQueries();
        Gf_SetNewsBeep(m_pfnOldBeep);
        AfxGetApp()->m_pMainWnd = nullptr;
        if (m_host.GetSafeHwnd() != NULL)
            m_host.DestroyWindow();
        Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
        m_language.reset();
        delete m_pApp;
        m_pApp = nullptr;
        NewsFixture::TearDown();
    }
    CNewsPane* MakePane(const CRect& rect = CRect(0, 0, 400, 300))
    {
        CNewsPane* pPane = new CNewsPane;
        if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rect, &m_host, 7000 + (UINT)m_panes.size(), NULL))
            return nullptr;
        m_panes.push_back(pPane);
        return pPane;
    }
    static DWORD TopKey(CNewsPane* pPane)
    {
        return pPane->GetTitleList().GetCount() > 0 ? (DWORD)pPane->GetTitleList().GetItemData(0) : 0;
    }
    static void Push(CNewsPane* pPane, const std::string& packet)
    {
        pPane->OnNewsPushed((BYTE)packet[0], packet.data(), (int)packet.size());
    }
};

TEST_F(NewsPaneTest, PushedTitlesPassTheQueryAndGoOnTop)
{
    CQuery* pSaved = new CQuery("沪深", "", "", "600000");
    g_NewsQueries.Add(pSaved);
    struct Case
    {
        const char* pszExpression;
        const char* pszKeyword;
        const char* pszCode;
        int nQueryIndex;
        BYTE byType;
        Title title;
        bool bShown;
    } cases[] = {
        {"all", "", "", -1, 1, MakeTitle(1, "XX", "000001", "任何新闻"), true},
        {"ALL", "", "", -1, 50, MakeTitle(2, "", "", "空类别"), true},
        {"ALL", "", "", -1, 2, MakeTitle(3, "GN", "", "类型2不收"), false},
        {"ALL", "钢铁", "", -1, 1, MakeTitle(4, "GN", "", "煤炭新闻"), false},
        {"ALL", "钢铁", "", -1, 1, MakeTitle(5, "GN", "", "钢铁新闻"), true},
        {"", "", "600000", -1, 1, MakeTitle(6, "GN", "600000", "代码相符"), true},
        {"", "", "600000", -1, 1, MakeTitle(7, "GN", "000002", "代码不符"), false},
        {"", "", "", -1, 1, MakeTitle(8, "GN", "000002", "无条件"), true},
        {"GN OR CJ", "", "", -1, 1, MakeTitle(9, "CJ", "", "表达式相符"), true},
        {"GN OR CJ", "", "", -1, 1, MakeTitle(10, "QH", "", "表达式不符"), false},
        {"GN", "", "", 0, 1, MakeTitle(11, "GN", "000002", "保存查询的代码不符"), false},
        {"GN", "", "", 0, 1, MakeTitle(12, "GN", "600000", "保存查询的代码相符"), true},
        // A stale index (no such saved query) counts as none: the pane's own code.
        {"GN", "", "000002", 5, 1, MakeTitle(13, "GN", "000002", "失效的索引"), true},
    };
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    for (const Case& c : cases)
    {
        pPane->RunDialogQuery(c.pszExpression, c.pszKeyword, c.pszCode);
        pPane->SetQueryIndex(c.nQueryIndex);
        const int nBefore = pPane->GetTitleList().GetCount();
        Push(pPane, Packet(c.byType, c.title));
        const int nAfter = pPane->GetTitleList().GetCount();
        EXPECT_EQ(nAfter - nBefore, c.bShown ? 1 : 0) << c.title.title;
        if (c.bShown)
        {
            EXPECT_EQ(TopKey(pPane), Gf_MakeNewsKey(0, c.title.num)) << c.title.title;
            char szTitle[100] = "";
            ASSERT_NE(pPane->GetNewsCache()->GetTitle(TopKey(pPane), szTitle, sizeof(szTitle)), nullptr);
            EXPECT_STREQ(szTitle, c.title.title);
        }
        if (c.nQueryIndex == 5)
        {
            EXPECT_EQ(pPane->GetQueryIndex(), -1);
        }
    }
}

TEST_F(NewsPaneTest, PacketsAreReadWithinTheirBytes)
{
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    pPane->RunDialogQuery("ALL", "", "");
    const std::string good = Packet(1, MakeTitle(21, "GN", "600000", "完整的标题"));
    const int nHead = 1 + (int)sizeof(NewsTitleRecord);
    // Shorter than the head, the head alone, a title without its zero.
    for (int nLength : {0, 1, nHead - 1, nHead, (int)good.size() - 1})
    {
        pPane->OnNewsPushed(1, good.data(), nLength);
        EXPECT_EQ(pPane->GetTitleList().GetCount(), 0) << nLength;
    }
    // Code and type fields without their zero are cut within them.
    std::string full = good;
    NewsTitleRecord head;
    memcpy(&head, full.data() + 1, sizeof(head));
    memset(head.stkcode, '6', sizeof(head.stkcode));
    memset(head.type, 'G', sizeof(head.type));
    memcpy(&full[1], &head, sizeof(head));
    NewsPushedTitle title;
    ASSERT_TRUE(Gf_ReadNewsPush(full.data(), (int)full.size(), title));
    EXPECT_EQ(strlen(title.head.stkcode), sizeof(head.stkcode) - 1);
    EXPECT_EQ(strlen(title.head.type), sizeof(head.type) - 1);
    EXPECT_STREQ(title.pszTitle, "完整的标题");
    EXPECT_EQ(title.head.titleLength, (short)strlen("完整的标题"));
    // A title longer than its 16-bit length is cut at a character boundary.
    std::string big(1, 1);
    Title t = MakeTitle(22, "GN", "", "");
    AppendTitle(big, t);
    // 0x7FFE single bytes, then a double-byte character across the limit of 0x7FFF.
    std::string strLong(0x7FFE, 'a');
    strLong += "\xD6\xD0\xD6\xD0";
    big += strLong;
    big += '\0';
    ASSERT_TRUE(Gf_ReadNewsPush(big.data(), (int)big.size(), title));
    EXPECT_EQ(title.nTitleLength, 0x7FFE);
    EXPECT_EQ(title.head.titleLength, 0x7FFE);
    EXPECT_EQ(strlen(title.pszTitle), 0x7FFEu);
    pPane->OnNewsPushed(1, good.data(), (int)good.size());
    EXPECT_EQ(pPane->GetTitleList().GetCount(), 1);
}

TEST_F(NewsPaneTest, APushIsStoredAndHeadlinedOnceForAnyNumberOfPanes)
{
    ASSERT_EQ(GpNewsMgr, nullptr);
    GpNewsMgr = &Manager();
    CNewsPane* pFirst = MakePane(CRect(0, 0, 300, 200));
    CNewsPane* pSecond = MakePane(CRect(300, 0, 600, 200));
    ASSERT_TRUE(pFirst && pSecond);
    pFirst->RunDialogQuery("ALL", "", "");
    pSecond->RunDialogQuery("ALL", "", "");
    Title t = MakeTitle(31, "GN", "600000", "推送的新闻");
    t.daytime = 94512;
    const std::string packet = Packet(1, t);
    // As the page hands it: the hook once, then every news pane.
    Gf_OnNewsTitlePushed(1, packet.data(), (int)packet.size());
    Push(pFirst, packet);
    Push(pSecond, packet);
    ASSERT_EQ(m_host.m_headlines.size(), 1u);
    EXPECT_EQ(m_host.m_headlines[0], "09:45  推送的新闻");
    EXPECT_EQ(pFirst->GetTitleList().GetCount(), 1);
    EXPECT_EQ(pSecond->GetTitleList().GetCount(), 1);
    std::vector<ReadTitle> rows = Get(Query("ALL", "", "", 20261217, 20261217));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].head.num, 31);
    EXPECT_EQ(rows[0].title, "推送的新闻");
    // A short packet reaches neither the headline nor the database.
    Gf_OnNewsTitlePushed(1, packet.data(), (int)sizeof(NewsTitleRecord));
    EXPECT_EQ(m_host.m_headlines.size(), 1u);
    EXPECT_EQ(Get(Query("ALL", "", "", 20261217, 20261217)).size(), 1u);
    GpNewsMgr = nullptr;
}

TEST_F(NewsPaneTest, KeyboardTextsSetTheQuery)
{
    g_NewsQueries.Add(new CQuery("ab", "CJ", "钢", ""));
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    struct Case
    {
        const char* pszText;
        bool bRuns;
        const char* pszExpression; // of the query sent
        const char* pszKeyword;
        const char* pszCode;
        int nQueryIndex;
        bool bBox;
    } cases[] = {
        {"S abc", true, "abc", "", "", -1, false},
        {"Sabc", false, "", "", "", 0, false},
        {"; 600000", true, "abc", "", "600000", -1, false},
        {"\xA3\xBB 600001", true, "abc", "", "600001", -1, false},
        {", 钢铁", true, "abc", "钢铁", "", -1, false},
        {"\xA3\xAC 煤炭", true, "abc", "煤炭", "", -1, false},
        {"; 12345678901", false, "", "", "", 0, true},
        {"A B", true, "CJ", "钢", "", 0, false},
        {"x y", false, "", "", "", 0, false},
    };
    for (const Case& c : cases)
    {
        if (c.bRuns || c.bBox)
            pPane->SetQueryIndex(7);
        memset(const_cast<NewsQueryRecord*>(pPane->GetPendingQuery()), 0x55, sizeof(NewsQueryRecord));
        const size_t nBoxes = m_recorder.m_boxes.size();
        pPane->OnKeyboardInput(c.pszText);
        const NewsQueryRecord* pQuery = pPane->GetPendingQuery();
        if (c.bRuns)
        {
            EXPECT_STREQ(pQuery->expression, c.pszExpression) << c.pszText;
            EXPECT_STREQ(pQuery->keyword, c.pszKeyword) << c.pszText;
            EXPECT_STREQ(std::string(pQuery->code, strnlen(pQuery->code, sizeof(pQuery->code))).c_str(), c.pszCode)
                << c.pszText;
            EXPECT_EQ(pPane->GetQueryIndex(), c.nQueryIndex) << c.pszText;
            EXPECT_TRUE(pPane->IsQueryCaption());
        }
        else
            EXPECT_EQ((BYTE)pQuery->expression[0], 0x55) << c.pszText; // nothing asked
        ASSERT_EQ(m_recorder.m_boxes.size(), nBoxes + (c.bBox ? 1 : 0)) << c.pszText;
        if (c.bBox)
        {
            CString strExpected;
            strExpected.LoadString(IDS_NEWS_BAD_INPUT);
            EXPECT_EQ(m_recorder.m_boxes.back().m_strText, strExpected);
            EXPECT_EQ(pPane->GetQueryIndex(), 7);
        }
    }
    // An expression of 80 characters or a keyword of 80 is refused.
    const size_t nBoxes = m_recorder.m_boxes.size();
    pPane->OnKeyboardInput(("S " + std::string(80, 'x')).c_str());
    pPane->OnKeyboardInput((", " + std::string(80, 'x')).c_str());
    EXPECT_EQ(m_recorder.m_boxes.size(), nBoxes + 2);
}

TEST_F(NewsPaneTest, CustomQueriesNeedTheirSavedQuery)
{
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    const char* names[] = {"一", "二", "三"};
    const char* expressions[] = {"GN", "CJ", "QH"};
    const char* keywords[] = {"", "钢", "铜"};
    // With 0, 1 and 3 saved queries, each of the three commands.
    for (int nSaved : {0, 1, 3})
    {
        FreeNewsQueries();
        for (int i = 0; i < nSaved; i++)
            g_NewsQueries.Add(new CQuery(names[i], expressions[i], keywords[i], "600000"));
        for (int k = 1; k <= 3; k++)
        {
            pPane->SetCaption("旧标题");
            pPane->SetQueryCaption(FALSE);
            memset(const_cast<NewsQueryRecord*>(pPane->GetPendingQuery()), 0x55, sizeof(NewsQueryRecord));
            const size_t nBoxes = m_recorder.m_boxes.size();
            pPane->SendMessage(WM_COMMAND, 21121 + k);
            // Afterwards the header reads "查询: " and the caption in every case.
            EXPECT_TRUE(pPane->IsQueryCaption()) << nSaved << " " << k;
            if (k > nSaved)
            {
                ASSERT_EQ(m_recorder.m_boxes.size(), nBoxes + 1) << nSaved << " " << k;
                EXPECT_EQ(std::string(m_recorder.m_boxes.back().m_strText),
                          "自定新闻查询" + std::to_string(k) + "未设定！");
                EXPECT_EQ(std::string(pPane->GetCaption()), "旧标题");
                EXPECT_EQ((BYTE)pPane->GetPendingQuery()->expression[0], 0x55); // nothing asked
            }
            else
            {
                EXPECT_EQ(m_recorder.m_boxes.size(), nBoxes);
                EXPECT_EQ(std::string(pPane->GetCaption()), names[k - 1]);
                EXPECT_STREQ(pPane->GetPendingQuery()->expression, expressions[k - 1]);
                EXPECT_STREQ(pPane->GetPendingQuery()->keyword, keywords[k - 1]);
                EXPECT_EQ(pPane->GetPendingQuery()->code[0], 0); // the saved code is not sent
            }
        }
    }
    // Offline nothing is asked.
    Gf_SetAppMode(APPMODE_OFFLINE);
    memset(const_cast<NewsQueryRecord*>(pPane->GetPendingQuery()), 0, sizeof(NewsQueryRecord));
    pPane->SendMessage(WM_COMMAND, 21122);
    EXPECT_EQ(pPane->GetPendingQuery()->expression[0], 0);
}

TEST_F(NewsPaneTest, NarrowPanesWrapAtEightyCharacters)
{
    CNewsPane* pPane = MakePane(CRect(0, 0, 500, 300));
    ASSERT_NE(pPane, nullptr);
    const int nChar = pPane->GetCharWidth();
    ASSERT_GT(nChar, 0);
    const int nBar = pPane->GetBarWidth();
    // An empty list keeps the pane's width at any width.
    pPane->MoveWindow(0, 0, nChar * 10 + nBar, 300);
    EXPECT_EQ(pPane->GetColumnWidth(), nChar * 10);
    pPane->RunDialogQuery("ALL", "", "");
    Push(pPane, Packet(1, MakeTitle(41, "GN", "", "一条较长的新闻标题，用来测试换行")));
    pPane->MoveWindow(0, 0, nChar * 10 + nBar, 301);
    EXPECT_EQ(pPane->GetColumnWidth(), nChar * 80);
    EXPECT_EQ(pPane->GetHRange(), 70);
    pPane->SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(pPane->GetHPos(), 8);
    int nMin = 0, nMax = 0;
    pPane->GetScrollBarRange(0, nMin, nMax);
    EXPECT_EQ(nMax, 70);
    EXPECT_EQ(pPane->GetScrollBarPos(0), 8);
    pPane->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(pPane->GetHPos(), 70);
    // Widening beyond 24 characters removes the scrolling.
    pPane->MoveWindow(0, 0, nChar * 30 + nBar, 300);
    EXPECT_EQ(pPane->GetColumnWidth(), nChar * 30);
    EXPECT_EQ(pPane->GetHPos(), 0);
    EXPECT_EQ(pPane->GetHRange(), 0);
}
} // namespace

namespace
{
TEST_F(NewsPaneTest, ThumbTrackingMeasuresTheWindowItMovesInto)
{
    CNewsPane* pPane = MakePane(CRect(0, 0, 400, 300));
    ASSERT_NE(pPane, nullptr);
    pPane->RunDialogQuery("ALL", "", "");
    // 300 titles inserted unmeasured (as during a query), long enough to wrap.
    g_bTitleMeasureOn = FALSE;
    for (int i = 1; i <= 300; i++)
        Push(pPane, Packet(1, MakeTitle(i, "GN", "", "沪深两市成交量明显放大，钢铁板块集体走强，期货主力合约上涨")));
    g_bTitleMeasureOn = TRUE;
    CNewsTitleList& list = pPane->GetTitleList();
    ASSERT_EQ(list.GetCount(), 300);
    const int nDefault = list.GetItemHeight(0);
    // The full measurement of an earlier layout set the range; heights are stale after it.
    pPane->RemeasureItems(300); // nothing measured: only the scroll values (range 300)
    ASSERT_EQ(pPane->GetVMax(), 300);
    const int nMeasured =
        list.MeasureTitle((DWORD)list.GetItemData(0), pPane->GetColumnWidth() - Gf_GetNewsTitleRightMargin());
    ASSERT_GT(nMeasured, 0);
    ASSERT_NE(nMeasured, nDefault);
    auto measured = [&](int i) { return list.GetItemHeight(i) == nMeasured; };
    pPane->SetHeightsStale(TRUE);
    pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0); // from the top
    for (int i = 0; i < 300; i++)
        list.SetItemHeight(i, nDefault);
    pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 120), 0);
    EXPECT_FALSE(measured(119));
    EXPECT_TRUE(measured(120));
    EXPECT_TRUE(measured(169));
    EXPECT_FALSE(measured(170));
    EXPECT_EQ(pPane->GetVPos(), 120);
    for (int i = 0; i < 300; i++)
        list.SetItemHeight(i, nDefault);
    // Back up to 100: the 50 items above it.
    pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    EXPECT_FALSE(measured(49));
    EXPECT_TRUE(measured(50));
    EXPECT_TRUE(measured(99));
    EXPECT_FALSE(measured(100));
    EXPECT_EQ(pPane->GetVPos(), 100);
}
} // namespace

namespace
{
const char kLongTitle[] = "沪深两市成交量明显放大，钢铁板块集体走强，期货主力合约上涨";

TEST_F(NewsPaneTest, ThumbTrackingBackToTheTopMeasuresTheTop)
{
    CNewsPane* pPane = MakePane(CRect(0, 0, 400, 300));
    ASSERT_NE(pPane, nullptr);
    pPane->RunDialogQuery("ALL", "", "");
    g_bTitleMeasureOn = FALSE;
    for (int i = 1; i <= 120; i++)
        Push(pPane, Packet(1, MakeTitle(i, "GN", "", kLongTitle)));
    g_bTitleMeasureOn = TRUE;
    CNewsTitleList& list = pPane->GetTitleList();
    pPane->RemeasureItems(120);
    const int nDefault = list.GetItemHeight(0);
    const int nMeasured =
        list.MeasureTitle((DWORD)list.GetItemData(0), pPane->GetColumnWidth() - Gf_GetNewsTitleRightMargin());
    ASSERT_NE(nMeasured, nDefault);
    pPane->SetHeightsStale(TRUE);
    pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 90), 0);
    for (int i = 0; i < 120; i++)
        list.SetItemHeight(i, nDefault);
    // Back at the top (as a layout's own track of the top index does): the items there.
    for (int nPos : {0, 20})
    {
        pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 90), 0);
        for (int i = 0; i < 120; i++)
            list.SetItemHeight(i, nDefault);
        pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, nPos), 0);
        for (int i = 0; i < 120; i++)
            EXPECT_EQ(list.GetItemHeight(i) == nMeasured, i < 50) << nPos << " " << i;
    }
}

TEST_F(NewsPaneTest, FortyItemsAreMeasuredOnEveryLayoutFortyOneAroundTheTopIndex)
{
    for (int n : {40, 41})
    {
        CNewsPane* pPane = MakePane(CRect(0, 0, 400, 300));
        ASSERT_NE(pPane, nullptr);
        pPane->RunDialogQuery("ALL", "", "");
        g_bTitleMeasureOn = FALSE;
        for (int i = 1; i <= n; i++)
            Push(pPane, Packet(1, MakeTitle(i, "GN", "", kLongTitle)));
        g_bTitleMeasureOn = TRUE;
        CNewsTitleList& list = pPane->GetTitleList();
        ASSERT_EQ(list.GetCount(), n);
        // The scroll range of a full measurement, the last track position at the top.
        pPane->RemeasureItems(n);
        pPane->SetHeightsStale(FALSE);
        pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
        DrainMessages();
        const int nDefault = list.GetItemHeight(0);
        for (int i = 0; i < n; i++)
            list.SetItemHeight(i, nDefault);
        list.SetTopIndex(20);
        ASSERT_EQ(list.GetTopIndex(), 20);

        pPane->MoveWindow(0, 0, 380, 300); // a layout (narrower: the titles wrap)
        const int nMeasured =
            list.MeasureTitle((DWORD)list.GetItemData(0), pPane->GetColumnWidth() - Gf_GetNewsTitleRightMargin());
        ASSERT_NE(nMeasured, nDefault);
        auto measured = [&](int i) { return list.GetItemHeight(i) == nMeasured; };
        int nAtOnce = 0;
        for (int i = 0; i < n; i++)
            nAtOnce += measured(i) ? 1 : 0;
        EXPECT_EQ(nAtOnce, n == 40 ? 40 : 0) << n;
        EXPECT_TRUE(pPane->AreHeightsStale());
        // Then the posted track of the top index measures the items from there.
        DrainMessages();
        for (int i = 0; i < n; i++)
            EXPECT_EQ(measured(i), n == 40 || i >= 20) << n << " " << i;
        pPane->DestroyWindow();
        m_panes.pop_back();
    }
}

TEST_F(NewsPaneTest, TheHeaderStaysAboveTheListAfterAHorizontalScroll)
{
    CNewsPane* pPane = MakePane(CRect(0, 0, 400, 300));
    ASSERT_NE(pPane, nullptr);
    const int nChar = pPane->GetCharWidth();
    const int nBar = pPane->GetBarWidth();
    pPane->RunDialogQuery("ALL", "", "");
    pPane->SetCaption("头条");
    for (int i = 1; i <= 12; i++)
        Push(pPane, Packet(1, MakeTitle(i, "GN", "", kLongTitle)));
    pPane->MoveWindow(0, 0, nChar * 10 + nBar, 240);
    ASSERT_EQ(pPane->GetColumnWidth(), nChar * 80);
    CRect rectClient;
    pPane->GetClientRect(&rectClient);
    const int cx = rectClient.Width();
    pPane->SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    ASSERT_EQ(pPane->GetHPos(), 8);
    DrainMessages();
    pPane->UpdateWindow();
    // The list moved left under the header strip, not over it.
    CRect rectList;
    pPane->GetTitleList().GetWindowRect(&rectList);
    pPane->ScreenToClient(&rectList);
    EXPECT_EQ(rectList.top, NEWSPANE_HEADER_HEIGHT);
    EXPECT_EQ(rectList.left, -8 * nChar);
    EXPECT_EQ(rectList.Width(), nChar * 80);
    // On screen: the header's background and its caption in the header colours.
    CDibCanvas canvas(cx, 240);
    HDC hDC = ::GetDC(pPane->GetSafeHwnd());
    ASSERT_NE(hDC, (HDC)NULL);
    ::BitBlt(canvas.m_dc.GetSafeHdc(), 0, 0, cx, 240, hDC, 0, 0, SRCCOPY);
    ::ReleaseDC(pPane->GetSafeHwnd(), hDC);
    const CRect rectHeader(0, 0, cx, NEWSPANE_HEADER_HEIGHT);
    const COLORREF crBack = pPane->GetHeaderBackColor(), crText = pPane->GetHeaderTextColor();
    const int nBack = canvas.CountColor(crBack, &rectHeader);
    // The caption's ink: the text colour, or (at smoothed glyph edges) a blend
    // of it with the background, channel by channel between the two.
    auto Between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    int nText = 0;
    for (int y = rectHeader.top; y < rectHeader.bottom; y++)
        for (int x = rectHeader.left; x < rectHeader.right; x++)
        {
            const COLORREF cr = canvas.Pixel(x, y);
            if (cr != crBack && Between(GetRValue(cr), GetRValue(crBack), GetRValue(crText)) &&
                Between(GetGValue(cr), GetGValue(crBack), GetGValue(crText)) &&
                Between(GetBValue(cr), GetBValue(crBack), GetBValue(crText)))
                nText++;
        }
    EXPECT_GT(nBack, rectHeader.Width() * rectHeader.Height() / 2);
    EXPECT_GT(nText, 10);
    EXPECT_EQ(nBack + nText, rectHeader.Width() * rectHeader.Height()) << "only the header's colours in its strip";
}

// A news pane that records the active-pane frame it draws and removes.
class CFramedNewsPane : public CNewsPane
{
public:
    std::vector<BOOL> m_frames;
    void DrawActiveFrame(BOOL bActive) override
    {
        m_frames.push_back(bActive);
        CNewsPane::DrawActiveFrame(bActive);
    }
};

TEST_F(NewsPaneTest, TheActiveFrameGoesWhileTheListScrollsAndComesBack)
{
    CFrameWnd* pFrame = new CFrameWnd;
    ASSERT_TRUE(pFrame->Create(NULL, "news frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400)));
    CFramedNewsPane* pPane = new CFramedNewsPane;
    ASSERT_TRUE(pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), pFrame, 7100, NULL));
    pPane->RunDialogQuery("ALL", "", "");
    for (int i = 1; i <= 30; i++)
        Push(pPane, Packet(1, MakeTitle(i, "GN", "", kLongTitle)));
    pPane->RemeasureItems(0);
    pFrame->SetActiveView(pPane, FALSE);
    DrainMessages();
    const std::vector<BOOL> aroundIt = {FALSE, TRUE};
    for (UINT nCode : {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBTRACK, SB_TOP, SB_BOTTOM})
    {
        pPane->m_frames.clear();
        pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(nCode, 5), 0);
        EXPECT_EQ(pPane->m_frames, aroundIt) << nCode;
    }
    // Other codes are ignored, frame and all.
    const int nPos = pPane->GetVPos();
    for (UINT nCode : {SB_ENDSCROLL, SB_THUMBPOSITION})
    {
        pPane->m_frames.clear();
        pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(nCode, 2), 0);
        EXPECT_TRUE(pPane->m_frames.empty()) << nCode;
        EXPECT_EQ(pPane->GetVPos(), nPos);
    }
    // A pane that is not the active one gets no frame from its scrolling.
    pFrame->SetActiveView(NULL, FALSE);
    pPane->m_frames.clear();
    pPane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_TRUE(pPane->m_frames.empty());
    pFrame->DestroyWindow(); // the frame and its view delete themselves
}

TEST_F(NewsPaneTest, ContextMenuItemsTakeTheSavedQueryNamesByCommand)
{
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    // The frame's menu bar keeps the saved queries' names on its custom-query items.
    HMENU hBar = ::CreateMenu();
    HMENU hNews = ::CreatePopupMenu();
    ::AppendMenuA(hNews, MF_STRING, 21122, "甲查询");
    ::AppendMenuA(hNews, MF_STRING, 21123, "乙查询");
    ::AppendMenuA(hNews, MF_STRING, 21124, "丙查询");
    ::AppendMenuA(hBar, MF_POPUP, (UINT_PTR)hNews, "新闻");
    ASSERT_TRUE(::SetMenu(m_host.GetSafeHwnd(), hBar));
    for (bool bOutside : {false, true})
    {
        HMENU hMenu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(118));
        ASSERT_NE(hMenu, (HMENU)NULL);
        HMENU hSub = ::GetSubMenu(hMenu, 0);
        // The pane base puts the outside information at 3 when it has any.
        if (bOutside)
            ::InsertMenuA(hSub, 3, MF_BYPOSITION | MF_POPUP | MF_STRING, (UINT_PTR)::CreatePopupMenu(), "Salmerik资讯");
        pPane->OnPrepareContextMenu(hSub);
        const int nFirst = bOutside ? 5 : 4;
        const char* names[] = {"甲查询", "乙查询", "丙查询"};
        for (int k = 0; k < 3; k++)
        {
            char szText[64] = "";
            ::GetMenuStringA(hSub, nFirst + k, szText, sizeof(szText), MF_BYPOSITION);
            EXPECT_STREQ(szText, names[k]) << bOutside;
            EXPECT_EQ(::GetMenuItemID(hSub, nFirst + k), UINT(21122 + k));
        }
        // The query popup keeps its own items; the entries around them stay.
        char szText[64] = "";
        ::GetMenuStringA(::GetSubMenu(hSub, 2), 0, szText, sizeof(szText), MF_BYPOSITION);
        EXPECT_STRNE(szText, "甲查询");
        EXPECT_EQ(::GetMenuItemID(hSub, nFirst - 1), 0u); // the separator above
        EXPECT_EQ(::GetMenuItemCount(hSub), bOutside ? 16 : 15);
        ::DestroyMenu(hMenu);
    }
    ::SetMenu(m_host.GetSafeHwnd(), NULL);
    ::DestroyMenu(hBar);
}
} // namespace

namespace
{
// A requery that cannot get an answer (offline, or nothing sent) leaves the
// next restored pane free to ask; an offline one keeps its query for later.
TEST_F(NewsPaneTest, ARequeryWithoutAnAnswerFreesTheNextRestoredPane)
{
    CNewsPane* pPane = MakePane();
    ASSERT_NE(pPane, nullptr);
    DrainMessages();
    pPane->SetRestoredQuery("ALL", "");
    g_bAsyncRequeryFree = FALSE;
    Gf_SetAppMode(APPMODE_OFFLINE);
    pPane->SendMessage(WM_NEWS_REQUERY);
    EXPECT_TRUE(g_bAsyncRequeryFree);
    EXPECT_TRUE(pPane->IsRequeryPending());
    // Online, but no request goes out (no news manager here): done, and free again.
    g_bAsyncRequeryFree = FALSE;
    Gf_SetAppMode(APPMODE_ONLINE);
    pPane->SendMessage(WM_NEWS_REQUERY);
    EXPECT_TRUE(g_bAsyncRequeryFree);
    EXPECT_FALSE(pPane->IsRequeryPending());
}
} // namespace

namespace
{
// The pane with a query's answer handed to it directly.
class CAnswerPane : public CNewsPane
{
public:
    void TakeAnswer(const std::string& strSequence)
    {
        m_pCache->Load(reinterpret_cast<const BYTE*>(strSequence.data()), (int)strSequence.size());
        ShowQueryResult("ALL", "", "");
    }
    int GetTotalHeight() const { return m_nTotalHeight; }
    void MeasureAllAgain()
    {
        m_nTotalHeight = 0;
        UpdateItemHeights(0);
    }
};

// A query's answer is measured as it goes into the list: every item has the
// height of its title at the column's width, and the page and range are those
// a full measuring pass over the list gives.
TEST_F(NewsPaneTest, AnAnswerIsMeasuredAsItIsListed)
{
    CAnswerPane* pPane = new CAnswerPane;
    ASSERT_TRUE(pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 260), &m_host, 7100, NULL));
    m_panes.push_back(pPane);
    const char* const texts[] = {
        "短讯", kLongTitle, "Shares of the steel makers rose sharply in early trading today",
        "沪深两市成交量明显放大，钢铁板块集体走强，期货主力合约上涨，央行公开市场操作净投放五百亿元", "Q3"};
    std::vector<Title> titles;
    for (int i = 1; i <= 120; i++)
        titles.push_back(MakeTitle(i, "GN", "", texts[i % 5], i % 7 == 0 ? 1 : 0));
    pPane->TakeAnswer(Sequence(titles));
    CNewsTitleList& list = pPane->GetTitleList();
    ASSERT_EQ(120, list.GetCount());
    const int nWidth = pPane->GetColumnWidth() - Gf_GetNewsTitleRightMargin();
    std::vector<int> heights;
    int nSum = 0;
    std::set<int> distinct;
    for (int i = 0; i < 120; i++)
    {
        const int nExpected = list.MeasureTitle((DWORD)list.GetItemData(i), nWidth);
        ASSERT_GT(nExpected, 0) << i;
        EXPECT_EQ(nExpected, list.GetItemHeight(i)) << i;
        // The last of the answer on top.
        EXPECT_EQ((DWORD)((120 - i) << 1 | ((120 - i) % 7 == 0 ? 1 : 0)), (DWORD)list.GetItemData(i)) << i;
        heights.push_back(list.GetItemHeight(i));
        nSum += nExpected;
        distinct.insert(nExpected);
    }
    EXPECT_GE(distinct.size(), 3u); // one, two and more lines
    EXPECT_EQ(nSum, pPane->GetTotalHeight());
    const int nPage = pPane->GetPageItems();
    const int nMax = pPane->GetVMax();
    EXPECT_EQ(120, nMax);
    // A measuring pass over the whole list changes nothing.
    for (int i = 0; i < 120; i++)
        list.SetItemHeight(i, 5);
    pPane->MeasureAllAgain();
    EXPECT_EQ(nSum, pPane->GetTotalHeight());
    EXPECT_EQ(nPage, pPane->GetPageItems());
    EXPECT_EQ(nMax, pPane->GetVMax());
    for (int i = 0; i < 120; i++)
        EXPECT_EQ(heights[i], list.GetItemHeight(i)) << i;
    // Titles inserted later are measured by the list's own rule again.
    const int nBefore = list.GetCount();
    g_bTitleMeasureOn = FALSE;
    Push(pPane, Packet(1, MakeTitle(500, "GN", "", kLongTitle)));
    g_bTitleMeasureOn = TRUE;
    ASSERT_EQ(nBefore + 1, list.GetCount());
    EXPECT_NE(list.MeasureTitle((DWORD)list.GetItemData(0), nWidth), list.GetItemHeight(0));
}
} // namespace
