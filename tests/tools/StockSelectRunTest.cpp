// The selection run of the stock selection dialog under Xvfb, worked as a
// user works it, with the system formulas of the real store and the
// information simulator answering: the page checks in order, what the
// requests carry (read from the simulator's log), the results shown (group
// 250, the result dialogs, the time-out), and the wrong inputs that send
// nothing.
#include "StockSelectDlg.h"

#include "FormulaStoreSupport.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "MessagePump.h"
#include "PaneServices.h"
#include "QuietFrameService.h"
#include "SelectDialogInput.h"
#include "SelectIds.h"
#include "SelectResultDlg.h"
#include "FramePaneCommands.h"
#include "TimerSource.h"
#include "TitleGroupItem.h"
#include "ToolsServices.h"

#include "SelectionSimSuite.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::PumpDialog;

// 2026-03-01 00:00 in Beijing.
const INT32 DAY0 = 1772294400;

// The frame's group display, recorded.
class CRecordingFrameService : public testsupport::CQuietFrameService
{
public:
    // Group ids in the order the frame was asked to show them, one entry per call, so a test
    // comparing the whole vector also proves that no extra call was made.
    std::vector<BYTE> m_shown;
    void ShowGoodsGroup(BYTE byGroupId) override { m_shown.push_back(byGroupId); }
};

// The pause before a select: whether the select button was disabled then.
class CWaitProbe : public CTimerSource
{
public:
    HWND m_hButton = NULL;
    // One entry for each time the named pause is asked for. The length tells how often a select
    // waited, the value whether the button could still be pressed then.
    std::vector<bool> m_enabledDuringWait;
    DWORD GetPeriod(LPCSTR pszName, DWORD dwMilliseconds) override
    {
        // Returning 0 takes the pause out of the test run. Periods under other names pass through
        // unchanged, so the remaining timers keep their normal timing.
        if (strcmp(pszName, "StockSelect.Wait") == 0)
        {
            m_enabledDuringWait.push_back(::IsWindowEnabled(m_hButton) != FALSE);
            return 0;
        }
        return dwMilliseconds;
    }
};

// The rows of a result dialog's list, cells joined by '|'.
std::vector<std::string> ListRows(CListCtrl& list)
{
    // The column count comes from the list's header, so the same helper serves both result
    // dialogs. An empty cell still gets its separator: a goods with id 4321 and no name becomes
    // "4321|".
    std::vector<std::string> rows;
    const int nColumns = Header_GetItemCount(ListView_GetHeader(list.GetSafeHwnd()));
    for (int i = 0; i < list.GetItemCount(); i++)
    {
        std::string row;
        for (int k = 0; k < nColumns; k++)
            row += (k > 0 ? "|" : "") + std::string(list.GetItemText(i, k));
        rows.push_back(row);
    }
    return rows;
}

// Two hex digits make one byte, so "0A1F" gives 10 and 31. A single digit left at the end is
// dropped, and an empty string gives an empty vector.
std::vector<BYTE> FromHex(const std::string& strHex)
{
    std::vector<BYTE> bytes;
    for (size_t i = 0; i + 1 < strHex.size(); i += 2)
        bytes.push_back(BYTE(strtol(strHex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

// What the dialogs of a result showed.
struct ResultSeen
{
    std::vector<std::string> rows;
    // Each entry is "title:width", for example "股票代码:78". Titles are appended while rows are
    // overwritten, so a second test result dialog within one test would add its columns after the
    // first one's.
    std::vector<std::string> titles;
    HWND hOwner = NULL;
};
// A global because the dialog hook is a plain function and is given a null context. SetUp resets
// it, so nothing recorded by an earlier test remains.
ResultSeen g_seen;

// Answers the result dialogs (cancelled) with their rows recorded.
BOOL AnswerDialogs(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
{
    // The type of the dialog decides what is read. This has to happen here, while the window and
    // its list still exist, because the dialog is already gone when the test looks at the rows.
    if (CSelectResultDlg* pResult = dynamic_cast<CSelectResultDlg*>(pDialog))
    {
        g_seen.rows = ListRows(pResult->m_List);
        g_seen.hOwner = ::GetWindow(pResult->GetSafeHwnd(), GW_OWNER);
    }
    else if (CSelectTestResultDlg* pTest = dynamic_cast<CSelectTestResultDlg*>(pDialog))
    {
        g_seen.rows = ListRows(pTest->m_List);
        g_seen.hOwner = ::GetWindow(pTest->GetSafeHwnd(), GW_OWNER);
        HWND hHeader = ListView_GetHeader(pTest->m_List.GetSafeHwnd());
        // Title and width are read together so that one comparison covers both. The header is
        // asked with the ANSI message to match the char strings used in the tests, and the buffer
        // of 64 includes the terminating zero.
        for (int k = 0; k < Header_GetItemCount(hHeader); k++)
        {
            char sz[64] = {};
            HDITEMA item = {};
            item.mask = HDI_TEXT;
            item.pszText = sz;
            item.cchTextMax = sizeof(sz);
            ::SendMessageA(hHeader, HDM_GETITEMA, k, (LPARAM)&item);
            g_seen.titles.push_back(std::string(sz) + ":" + std::to_string(pTest->m_List.GetColumnWidth(k)));
        }
    }
    *pnResult = IDCANCEL;
    return TRUE;
}

// Puts a formula store, requester, goods table, group manager and frame service of its own behind
// the program's globals and drives the dialog window through its controls. A click sends a request
// to the simulator, the answer comes back through the result handler, and the outcome is read from
// the group manager, the recorded boxes and g_seen. TearDown puts the saved globals back before
// the next test.
class StockSelectRunTest : public formulatest::FormulaStoreTest
{
protected:
    // One simulator serves all tests of the suite, so its request counters run on from test to
    // test. That is why tests take Sent() first and compare with that number instead of with fixed
    // counts.
    static selecttest::SimSuite s_suite;
    CSelfFormulaMgr* m_pStore = nullptr;
    CSelfFormulaMgr* m_pOldStore = nullptr;
    CGroupManager* m_pOldGroups = nullptr;
    CGoodsManager* m_pOldGoods = nullptr;
    CGoodsManager* m_pGoods = nullptr;
    CPaneFrameService* m_pOldFrameService = nullptr;
    CRecordingFrameService m_frame;
    CWaitProbe m_probe;
    CTimerSourceScope* m_pTimers = nullptr;
    CStockSelectDlg* m_pDialog = nullptr;
    HWND m_hDlg = NULL;
    // The simulator's ids for the three test goods. Zero means that the code was not found, and
    // SetUp stops on it.
    WORD m_wLow = 0, m_wFlat = 0, m_wTest = 0;

    static void SetUpTestSuite() { s_suite.Start("selrun", "--rate 0"); }
    static void TearDownTestSuite() { s_suite.Stop(); }

    void SetUp() override
    {
        formulatest::FormulaStoreTest::SetUp();
        // The library has to be in place before the new store's Load below reads it.
        CopyShippedLibrary(true);
        m_pStore = new CSelfFormulaMgr;
        ASSERT_EQ(1, m_pStore->Load());
        m_pOldStore = GpSelfFormulaMgr;
        GpSelfFormulaMgr = m_pStore;

        GpKelvora = s_suite.pRequests;
        g_pStockSelectRequester = new CStockSelectRequester;
        // The normal limit for an answer. Tests that drop a reply lower it to 1 so that they do
        // not sit through the full wait.
        g_pStockSelectRequester->m_nTimeout = 10;
        g_pfnStockSelectResult = Gf_HandStockSelectResult;

        m_wLow = Find("600042");
        m_wFlat = Find("600045");
        m_wTest = Find("600048");
        ASSERT_TRUE(m_wLow && m_wFlat && m_wTest);
        // BIAS(6) of the newest close: low -8.5 (under -3), flat 0.
        ASSERT_EQ(Control("select-days " + std::to_string(m_wLow) + " " + std::to_string(DAY0) +
                          " 10,10,10,10,10,10,10,9"),
                  "OK 8");
        // Eight equal closes make the six-day average equal to the newest close, so the bias is 0.
        // For the low goods the average is (5 * 10 + 9) / 6 = 9.83, and a close of 9 lies about
        // 8.5 % below it. The "8" in the reply matches the number of closes given.
        ASSERT_EQ(Control("select-days " + std::to_string(m_wFlat) + " " + std::to_string(DAY0) +
                          " 10,10,10,10,10,10,10,10"),
                  "OK 8");

        m_pOldGoods = GpGoodsManager;
        // This table knows two of the three goods. The third is added by the history test, and an
        // id missing here is shown in a result without a name.
        m_pGoods = new CGoodsManager;
        GpGoodsManager = m_pGoods;
        AddGoods(m_wLow, "600042", "低价股份");
        AddGoods(m_wFlat, "600045", "平稳股份");

        m_pOldGroups = GpUserGoodsGroups;
        GpUserGoodsGroups = new CGroupManager(GROUP_KIND_USER_GOODS);
        CWordArray arIds;
        arIds.Add(m_wLow);
        arIds.Add(m_wFlat);
        // Tests that choose no group send the two goods of this one, and the offsets they use in
        // the request count on exactly two.
        GpUserGoodsGroups->GetGroupList()->AddTail(new CGoodsGroupItem("自选", arIds));
        CWordArray arTest;
        arTest.Add(m_wTest);
        // Holding a single goods, this group lets the history test run on its own prices, and it
        // can be removed from the manager without touching the group the other tests use.
        GpUserGoodsGroups->GetGroupList()->AddTail(new CGoodsGroupItem("测试组", arTest));
        m_pOldFrameService = GpPaneFrameService;
        GpPaneFrameService = &m_frame;

        m_pDialog = new CStockSelectDlg(NULL);
        ASSERT_TRUE(m_pDialog->Create(IDD_STOCK_SELECT, NULL));
        g_pStockSelectDlg = m_pDialog;
        m_hDlg = m_pDialog->GetSafeHwnd();
        m_pDialog->ShowWindow(SW_SHOW);
        PumpDialog(m_hDlg);
        // The probe needs the button's handle before the scope below puts it in charge of the
        // periods, since it reads the button's state inside GetPeriod.
        m_probe.m_hButton = Item(IDC_SELECT_RUN);
        m_pTimers = new CTimerSourceScope(&m_probe);
        // Boxes raised while the dialog was being set up are dropped, because the tests compare
        // the complete list of boxes.
        m_recorder.m_boxes.clear();
        m_recorder.m_pfnDialog = AnswerDialogs;
        m_recorder.m_pDialogContext = nullptr;
        g_seen = ResultSeen();
        // Cleared so that a later true value can only come from the select under test.
        g_bSelectResultShown = FALSE;
    }
    void TearDown() override
    {
        delete m_pTimers;
        // The pointer is still null when SetUp stopped at an assertion before the dialog was made.
        if (m_pDialog != nullptr)
        {
            // The items are freed while the window still exists, then the window is destroyed, and
            // the object goes last.
            m_pDialog->FreeItems();
            if (m_pDialog->GetSafeHwnd() != NULL)
                m_pDialog->DestroyWindow();
            delete m_pDialog;
        }
        g_pStockSelectDlg = NULL;
        GpPaneFrameService = m_pOldFrameService;
        delete GpUserGoodsGroups;
        GpUserGoodsGroups = m_pOldGroups;
        // The old table goes back into the global before the test's own is deleted, so the global
        // does not point at freed memory in between.
        GpGoodsManager = m_pOldGoods;
        delete m_pGoods;
        // The result handler is taken away before the requester that delivers to it is deleted.
        g_pfnStockSelectResult = NULL;
        delete g_pStockSelectRequester;
        g_pStockSelectRequester = NULL;
        GpSelfFormulaMgr = m_pOldStore;
        delete m_pStore;
        // The simulator outlives the test. A prepared answer that was not used up would otherwise
        // be given to the first select or test of the next case.
        Control("off 106 1");
        Control("off 106 2");
        formulatest::FormulaStoreTest::TearDown();
    }

    std::string Control(const std::string& str) { return s_suite.pSim->Control(str); }
    // The reply has the form "OK 12", and cutting three characters leaves the number. Last and
    // Find cut their replies the same way, so all three expect an answer that begins with "OK ".
    long Sent(int nSub) { return atol(Control("count 106 " + std::to_string(nSub)).substr(3).c_str()); }
    std::vector<BYTE> Last(int nSub) { return FromHex(Control("last 106 " + std::to_string(nSub)).substr(3)); }
    // A reply without a number reads as 0, which SetUp treats as not found.
    WORD Find(const char* pszCode) { return WORD(atoi(Control(std::string("find ") + pszCode).substr(3).c_str())); }
    void AddGoods(WORD wId, const char* pszCode, const char* pszName)
    {
        CGoodsMainInfo info;
        info.m_wGoodsId = wId;
        strncpy(info.m_szName, pszName, sizeof(info.m_szName) - 1);
        memcpy(info.m_szCode, pszCode, strlen(pszCode));
        info.m_byStockFlag = 1;
        ASSERT_EQ(1, m_pGoods->AddGoods(&info));
    }

    HWND Item(int nId) const { return ::GetDlgItem(m_hDlg, nId); }
    // The click is sent, not posted, so the button's handler has returned before the queue is
    // pumped. Tests can therefore check boxes, focus and requests directly after this call.
    void Click(int nId)
    {
        ::SendMessageW(Item(nId), BM_CLICK, 0, 0);
        PumpDialog(m_hDlg);
    }
    void Check(int nId, bool bOn)
    {
        // Clicks only when the state differs, as a click on a box that is already right would turn
        // it over. Clicking instead of setting the state also runs the dialog's own handler.
        if ((::IsDlgButtonChecked(m_hDlg, nId) == BST_CHECKED) != bOn)
            Click(nId);
    }
    // Only the pages named take part.
    void Pages(bool bBackground, bool bQuote, bool bCondition, bool bIndicator)
    {
        Check(IDC_SELECT_USE_BACKGROUND, bBackground);
        Check(IDC_SELECT_USE_QUOTE, bQuote);
        Check(IDC_SELECT_USE_CONDITION, bCondition);
        Check(IDC_SELECT_USE_INDICATOR, bIndicator);
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The failure is still
    // recorded, but the caller goes on with its next line.
    void ClickTab(int nPage)
    {
        ASSERT_TRUE(selecttest::ClickTab(m_hDlg, Item(IDC_SELECT_TAB), nPage));
        ASSERT_EQ(nPage, m_pDialog->m_nCurrentPage);
    }
    void Keys(int nId, std::vector<UINT> keys) { selecttest::Keys(m_hDlg, Item(nId), keys); }
    // Chooses the formula of that name in list 1356 by keys.
    void ChooseFormula(const char* pszName)
    {
        int nIndex = -1;
        // The loop runs to the end of the list, so the last row wins if a name appears twice. The
        // index stays -1 when the name is missing, which the assertion below reports together with
        // the name.
        for (int i = 0; i < m_pDialog->m_FormulaList.GetItemCount(); i++)
        {
            if (std::string(m_pDialog->m_FormulaList.GetItemText(i, 0)) == pszName)
                nIndex = i;
        }
        ASSERT_GE(nIndex, 0) << pszName;
        // Home goes to the first row and one Down follows per row, so index 2 gives Home, Down,
        // Down. Moving by keys lets the list send its usual notifications to the dialog.
        std::vector<UINT> keys = {VK_HOME};
        for (int i = 0; i < nIndex; i++)
            keys.push_back(VK_DOWN);
        Keys(IDC_SELECT_FORMULA_LIST, keys);
    }
    // Adds a quote row of the field list's first field with its cells.
    void AddQuoteRow(std::vector<const char*> cells)
    {
        ClickTab(SELECT_PAGE_QUOTE);
        Click(IDC_SELECT_ADD_ROW);
        // Row 0 is the heading, so the first row added is row 1 and the newest is the row count
        // less one.
        const int nRow = m_pDialog->m_QuoteGrid.GetRowCount() - 1;
        // Column 0 keeps the field that came with the new row. The cells fill the columns after it
        // as pairs of comparator and value: the first pair in columns 1 and 2, the second in 3 and
        // 4, the third in 5 and 6.
        for (size_t k = 0; k < cells.size(); k++)
            m_pDialog->m_QuoteGrid.SetItemText(nRow, int(k + 1), cells[k]);
    }
    // "BIAS" of kind 1 with its parameters as a condition.
    void AddBiasCondition(const char* pszN, const char* pszM)
    {
        ClickTab(SELECT_PAGE_CONDITION);
        ChooseFormula("BIAS");
        ::SetDlgItemTextA(m_hDlg, IDC_SELECT_PARAM1, pszN);
        ::SetDlgItemTextA(m_hDlg, IDC_SELECT_PARAM2, pszM);
        Click(IDC_SELECT_ADD_CONDITION);
    }
    void ChooseGroup(const char* pszName)
    {
        // The search starts at the top and accepts an entry that begins with the text. A negative
        // result means that no entry matched.
        ASSERT_GE(m_pDialog->m_GroupList.SelectString(-1, pszName), 0);
    }
    void SetDates(int nStart, int nEnd)
    {
        const int anFields[6] = {IDC_SELECT_START_YEAR, IDC_SELECT_START_MONTH, IDC_SELECT_START_DAY,
                                 IDC_SELECT_END_YEAR,   IDC_SELECT_END_MONTH,   IDC_SELECT_END_DAY};
        // The dates are written as yyyymmdd. 20260310 splits into 20260310 / 10000 = 2026, 202603
        // % 100 = 3 and 20260310 % 100 = 10.
        const int anValues[6] = {nStart / 10000, nStart / 100 % 100, nStart % 100, nEnd / 10000, nEnd / 100 % 100,
                                 nEnd % 100};
        for (int i = 0; i < 6; i++)
            ::SetDlgItemInt(m_hDlg, anFields[i], anValues[i], FALSE);
    }
    std::vector<WORD> Group250()
    {
        CWordArray arIds;
        std::vector<WORD> ids;
        // A missing group and a group without goods both give an empty vector here. Tests that
        // need to tell them apart compare Groups() as well.
        if (GpUserGoodsGroups->GetGroupGoods(GROUP_KEY_SELECT_RESULT, arIds))
        {
            for (int i = 0; i < arIds.GetSize(); i++)
                ids.push_back(arIds[i]);
        }
        return ids;
    }
    int Groups() { return (int)GpUserGoodsGroups->GetGroupList()->GetCount(); }
    // The simulator's answer to the next select: these goods (the body after its head).
    void NextSelectReply(std::vector<WORD> ids)
    {
        // The body is a two-byte count followed by two bytes per id, low byte first. Id 4321 is
        // 0x10E1 and goes out as E1 10; an empty list sends just the count 00 00.
        std::vector<BYTE> reply = {BYTE(ids.size()), BYTE(ids.size() >> 8)};
        for (WORD w : ids)
        {
            reply.push_back(BYTE(w));
            reply.push_back(BYTE(w >> 8));
        }
        // With times=1 the prepared answer serves one select, after which the simulator works out
        // its own results again.
        ASSERT_EQ(Control("on 106 1 times=1 body " + outsidetest::Hex(reply.data(), reply.size())).substr(0, 2), "OK");
    }
    static INT32 I32At(const std::vector<BYTE>& v, size_t n)
    {
        // Low byte first, so FB FF FF FF reads as -5. The top byte is widened to DWORD before the
        // shift because shifting it as an int could run into the sign bit. The caller makes sure
        // that n + 3 lies inside the vector.
        return INT32(v[n] | (v[n + 1] << 8) | (v[n + 2] << 16) | (DWORD(v[n + 3]) << 24));
    }
};
selecttest::SimSuite StockSelectRunTest::s_suite;

TEST_F(StockSelectRunTest, SelectChecksThePagesInOrderAndShowsTheFailingOne)
{
    const long nSent = Sent(1);
    // No page at all.
    Pages(false, false, false, false);
    Click(IDC_SELECT_RUN);
    EXPECT_EQ(Item(IDC_SELECT_USE_BACKGROUND), ::GetFocus());
    // Each page failing in turn, the dialog on another page before.
    struct Case
    {
        // The check marks for background, quote, condition and indicator, in that order. Each case
        // switches off the page that failed before it, so the next page becomes the first to fail
        // while the ones after it are still unfilled.
        bool b[4];
        int nFrom;
        int nPage;
        const char* pszText;
    } const cases[] = {
        {{true, true, true, true}, SELECT_PAGE_INDICATOR, SELECT_PAGE_BACKGROUND, "请添加背景资料选股的选择条件!"},
        {{false, true, true, true}, SELECT_PAGE_BACKGROUND, SELECT_PAGE_QUOTE, "请输入报价选股的条件!"},
        {{false, false, true, true}, SELECT_PAGE_BACKGROUND, SELECT_PAGE_CONDITION, "请输入条件!"},
        {{false, false, false, true}, SELECT_PAGE_BACKGROUND, SELECT_PAGE_INDICATOR, "请选择比较条件!"},
    };
    std::vector<std::string> expected = {"请选择选股条件!"};
    for (const Case& c : cases)
    {
        // Starting from a page other than the expected one proves that the select itself brought
        // the failing page to the front.
        ClickTab(c.nFrom);
        Pages(c.b[0], c.b[1], c.b[2], c.b[3]);
        Click(IDC_SELECT_RUN);
        EXPECT_EQ(c.nPage, m_pDialog->m_nCurrentPage) << c.pszText;
        EXPECT_EQ(c.nPage, m_pDialog->m_Tab.GetCurSel()) << c.pszText;
        expected.push_back(c.pszText);
    }
    // The boxes were not cleared in between, so this one comparison proves the order and that each
    // click raised exactly one message.
    EXPECT_EQ(expected, Boxes());
    // The indicator page's own order: a line of a many-line formula, then the formula.
    m_recorder.m_boxes.clear();
    ClickTab(SELECT_PAGE_INDICATOR);
    // With a comparator chosen, the check gets past the message of the last case above and reaches
    // the formula.
    Keys(IDC_SELECT_COMPARATOR, {VK_HOME});
    Click(IDC_SELECT_RUN);
    EXPECT_EQ(Item(IDC_SELECT_FORMULA_LIST), ::GetFocus());
    ChooseFormula("MA");
    Click(IDC_SELECT_RUN);
    EXPECT_EQ(Item(IDC_SELECT_LINES), ::GetFocus());
    EXPECT_EQ((std::vector<std::string>{"请选择指标!", "请选择条件参数!"}), Boxes());
    EXPECT_EQ(nSent, Sent(1));
    EXPECT_TRUE(m_recorder.m_dialogs.empty());
}

TEST_F(StockSelectRunTest, QuoteRowsAreCheckedRowByRowAndOddComparatorsTwoAndThreeCountAsEmpty)
{
    Pages(false, true, false, false);
    AddQuoteRow({"＞", "5", "", "", "", ""});
    // The second character of the value is the letter O, not a zero, so it is not a number. Row 1
    // is valid, which is why the message names row 2.
    AddQuoteRow({"≤", "1O", "", "", "", ""});
    const long nSent = Sent(1);
    Click(IDC_SELECT_RUN);
    EXPECT_EQ(std::vector<std::string>{"第2行的条件一必须为一个数值!"}, Boxes());
    // A first comparator that is none of the six texts.
    m_recorder.m_boxes.clear();
    // The comparators of the grid are full-width characters, so this half-width sign is not one of
    // them and is reported as if the cell were empty. The value is corrected below so that the
    // comparator is the one thing left to complain about.
    m_pDialog->m_QuoteGrid.SetItemText(2, 1, ">");
    m_pDialog->m_QuoteGrid.SetItemText(2, 2, "10");
    Click(IDC_SELECT_RUN);
    EXPECT_EQ(std::vector<std::string>{"第2行的第一个比较符不能为空!"}, Boxes());
    EXPECT_EQ(nSent, Sent(1));
    EXPECT_EQ(SELECT_PAGE_QUOTE, m_pDialog->m_nCurrentPage);
    // Comparators two and three: an unknown text and an empty cell both 255;
    // option "any row" clears bit 0.
    m_recorder.m_boxes.clear();
    m_pDialog->m_QuoteGrid.SetItemText(2, 1, "含有");
    // In the first comparator an unknown text stops the select, but here it is let through and
    // sent as 255. The row is sent with its value 7.5 all the same.
    m_pDialog->m_QuoteGrid.SetItemText(2, 3, "=>");
    m_pDialog->m_QuoteGrid.SetItemText(2, 4, "7.5");
    m_pDialog->m_QuoteGrid.SetItemText(1, 3, "＜");
    m_pDialog->m_QuoteGrid.SetItemText(1, 4, "8");
    Click(IDC_SELECT_QUOTE_ANY);
    NextSelectReply({});
    Click(IDC_SELECT_RUN);
    ASSERT_EQ(nSent + 1, Sent(1));
    const std::vector<BYTE> request = Last(1);
    // Head, two goods, an empty query, two rows.
    size_t n = 2 + 2 + 4 + 1;
    // Offset 9 holds the number of rows, low byte first. Before it stand two bytes of head, the
    // two-byte goods count, two ids of two bytes and the single zero of the empty query.
    ASSERT_EQ(2, request[n] | (request[n + 1] << 8));
    n += 2;
    const std::string strField = "最新价";
    for (int nRow = 0; nRow < 2; nRow++)
    {
        EXPECT_EQ(strField, std::string((const char*)&request[n])) << nRow;
        n += strField.size() + 1;
        // Row 1 holds ＞ as 0, ＜ as 2 and an empty third cell as 255. Row 2 holds 含有 as 5, then the
        // unknown text and the empty cell, both 255.
        const BYTE expected[2][3] = {{0, 2, 255}, {5, 255, 255}};
        EXPECT_EQ(expected[nRow][0], request[n]);
        EXPECT_EQ(expected[nRow][1], request[n + 1]);
        EXPECT_EQ(expected[nRow][2], request[n + 2]);
        float afValues[3];
        // The floats begin four bytes after the first comparator, one byte beyond the three
        // comparators. They are copied out because the variable-length field name can leave them
        // at an unaligned address. Comparators, gap and floats together make the 16 bytes skipped
        // below.
        memcpy(afValues, &request[n + 4], 12);
        EXPECT_FLOAT_EQ(nRow == 0 ? 5.0f : 10.0f, afValues[0]);
        EXPECT_FLOAT_EQ(nRow == 0 ? 8.0f : 7.5f, afValues[1]);
        n += 16;
    }
    // No formulas, no indicator, flags 0, no dates.
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0, 0, 0}), std::vector<BYTE>(request.begin() + n, request.end()));
    EXPECT_EQ(std::vector<std::string>{"无选中的股票!"}, Boxes());
}

TEST_F(StockSelectRunTest, OneLineIndicatorSendsAnEmptyLineNameAndFlagBitsStayWhileTheirPagesAreOff)
{
    // Bits 0 and 1 set by a select with the quote and condition pages.
    Pages(false, true, true, false);
    AddQuoteRow({"＞", "1"});
    AddBiasCondition("6", "3");
    NextSelectReply({});
    Click(IDC_SELECT_RUN);
    std::vector<BYTE> request = Last(1);
    ASSERT_GE(request.size(), 2u);
    // The second byte from the end holds the flags, with both bits set giving 3, and the last byte
    // says that no dates follow.
    EXPECT_EQ((std::vector<BYTE>{3, 0}), std::vector<BYTE>(request.end() - 2, request.end()));
    // The indicator page alone, "SAR" (one line), above 5: bits kept.
    Pages(false, false, false, true);
    ClickTab(SELECT_PAGE_INDICATOR);
    Keys(IDC_SELECT_COMPARATOR, {VK_HOME});
    ChooseFormula("SAR");
    ::SetDlgItemTextA(m_hDlg, IDC_SELECT_VALUE1, "-5");
    ::SetDlgItemTextA(m_hDlg, IDC_SELECT_PARAM1, "12");
    m_recorder.m_boxes.clear();
    const long nSent = Sent(1);
    NextSelectReply({});
    Click(IDC_SELECT_RUN);
    ASSERT_EQ(nSent + 1, Sent(1));
    request = Last(1);
    // ..., comparator 0, value one -5, value two 100, empty line name, flags 3, no dates.
    ASSERT_GE(request.size(), 12u);
    const size_t nEnd = request.size();
    // The first of these four bytes is still the top byte of value two, since 100 is stored as 64
    // 00 00 00. Then come the zero that ends the empty line name, the flags and the date byte.
    EXPECT_EQ((std::vector<BYTE>{0, 0, 3, 0}), std::vector<BYTE>(request.end() - 4, request.end()));
    EXPECT_EQ(100, I32At(request, nEnd - 7));
    EXPECT_EQ(-5, I32At(request, nEnd - 11));
    EXPECT_EQ(0, request[nEnd - 12]);
    // The parameter value of the field went with the formula, "SAR" first.
    const std::string strText(request.begin(), request.end());
    // The text is built from the whole byte range, so the zeros between the fields do not cut it
    // short and the search reaches the formula wherever it stands.
    EXPECT_NE(strText.find("SAR(N,STEP,MAXP)"), std::string::npos);
    // After the result the indicator condition is cleared.
    EXPECT_EQ(0, m_pDialog->m_Indicator.m_Formula.m_szName[0]);
    EXPECT_EQ(std::vector<std::string>{"无选中的股票!"}, Boxes());
}

TEST_F(StockSelectRunTest, ResultsReplaceGroup250OrKeepItAndADroppedReplyTimesOut)
{
    Pages(false, false, true, false);
    AddBiasCondition("6", "3");
    // The select button is disabled from before the request until its end.
    NextSelectReply({m_wFlat, m_wLow});
    Click(IDC_SELECT_RUN);
    // One entry proves that the select paused once, and false that the button was already disabled
    // by then.
    EXPECT_EQ(std::vector<bool>{false}, m_probe.m_enabledDuringWait);
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SELECT_RUN)));
    // The goods stay in the order of the reply, which is the reverse of their order in the chosen
    // group.
    EXPECT_EQ((std::vector<WORD>{m_wFlat, m_wLow}), Group250());
    EXPECT_EQ(std::vector<BYTE>{GROUP_KEY_SELECT_RESULT}, m_frame.m_shown);
    EXPECT_TRUE(g_bSelectResultShown);
    EXPECT_EQ((std::vector<std::string>{"600045|平稳股份", "600042|低价股份"}), g_seen.rows);
    EXPECT_EQ(m_hDlg, g_seen.hOwner);
    // A second success replaces it: one group 250.
    const int nGroups = Groups();
    NextSelectReply({m_wLow, 4321});
    Click(IDC_SELECT_RUN);
    EXPECT_EQ((std::vector<WORD>{m_wLow, 4321}), Group250());
    EXPECT_EQ(nGroups, Groups());
    // A goods the table does not know: its id as the code, no name.
    EXPECT_EQ((std::vector<std::string>{"600042|低价股份", "4321|"}), g_seen.rows);
    // An empty result keeps group 250.
    NextSelectReply({});
    Click(IDC_SELECT_RUN);
    EXPECT_EQ((std::vector<WORD>{m_wLow, 4321}), Group250());
    // A dropped reply: the time-out.
    g_pStockSelectRequester->m_nTimeout = 1;
    ASSERT_EQ(Control("on 106 1 times=1 drop").substr(0, 2), "OK");
    Click(IDC_SELECT_RUN);
    // The two selects that found goods raised no box, so the list holds one message from the empty
    // result and one from the time-out.
    EXPECT_EQ((std::vector<std::string>{"无选中的股票!", "操作超时，请重新再试！"}), Boxes());
    EXPECT_EQ((std::vector<WORD>{m_wLow, 4321}), Group250());
    // Two dialogs for four selects: neither the empty result nor the time-out opens one.
    EXPECT_EQ(2u, m_recorder.m_dialogs.size());
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SELECT_RUN)));
}

TEST_F(StockSelectRunTest, TestSendsTheDateFieldsWhateverTheRadioAndAFailedTestTimesOut)
{
    AddBiasCondition("6", "3");
    ASSERT_EQ(BST_CHECKED, ::IsDlgButtonChecked(m_hDlg, IDC_SELECT_NO_DATES));
    SetDates(20260301, 20260310);
    ::SetDlgItemTextA(m_hDlg, IDC_SELECT_TEST_DAYS, "3");
    ::SetDlgItemTextA(m_hDlg, IDC_SELECT_TEST_RATE, "");
    Click(IDC_SELECT_FORMULAS_ANY);
    const long nSent = Sent(2);
    Click(IDC_SELECT_TEST);
    ASSERT_EQ(nSent + 1, Sent(2));
    const std::vector<BYTE> request = Last(2);
    ASSERT_GE(request.size(), 19u);
    const size_t nEnd = request.size();
    EXPECT_EQ(DAY0, I32At(request, nEnd - 8));
    // 10 March is nine days after 1 March, so the end lies 9 * 86400 = 777600 seconds after DAY0.
    // It is the start of the last day, not its end.
    EXPECT_EQ(DAY0 + 9 * 86400, I32At(request, nEnd - 4));
    EXPECT_EQ(0, request[nEnd - 9]); // flags: "any formula"
    EXPECT_EQ(0, I32At(request, nEnd - 13)); // an empty rate reads as 0
    EXPECT_EQ(3, request[nEnd - 15] | (request[nEnd - 14] << 8));
    // A failed test is no empty one.
    g_pStockSelectRequester->m_nTimeout = 1;
    // The first test was answered by the simulator itself and may have raised a box of its own, so
    // the list is emptied before the time-out is checked.
    m_recorder.m_boxes.clear();
    ASSERT_EQ(Control("on 106 2 times=1 drop").substr(0, 2), "OK");
    Click(IDC_SELECT_TEST);
    EXPECT_EQ(std::vector<std::string>{"操作超时，请重新再试！"}, Boxes());
    // Bit 1 follows option 1737 at each test.
    g_pStockSelectRequester->m_nTimeout = 10;
    Click(IDC_SELECT_FORMULAS_ALL);
    Click(IDC_SELECT_TEST);
    EXPECT_EQ(STOCK_SELECT_FORMULAS_ALL, Last(2)[Last(2).size() - 9]);
}

TEST_F(StockSelectRunTest, StaleOrImpossibleInputsWarnAndSendNothing)
{
    const long nSelects = Sent(1), nTests = Sent(2);
    Pages(false, false, true, false);
    AddBiasCondition("6", "3");
    // A group the manager no longer knows.
    ChooseGroup("测试组");
    // The group is removed behind the dialog's back after it was chosen, so the dialog's list
    // still offers a name that the manager cannot find.
    ASSERT_TRUE(GpUserGoodsGroups->RemoveGroup("测试组"));
    for (int nButton : {IDC_SELECT_RUN, IDC_SELECT_TEST})
    {
        Click(nButton);
        EXPECT_EQ(Item(IDC_SELECT_GROUP), ::GetFocus());
        EXPECT_EQ(0, m_pDialog->m_arGroupGoods.GetSize());
    }
    EXPECT_EQ(std::vector<std::string>(2, "选股范围的分组已不存在，请重新选择!"), Boxes());
    ChooseGroup("自选");
    // Impossible, empty or reversed dates: a select reads them only with radio 1484.
    Click(IDC_SELECT_DATES);
    struct Case
    {
        int nField;
        const char* pszText;
        int nFocus;
        const char* pszBox;
    } const cases[] = {
        {IDC_SELECT_START_DAY, "30", IDC_SELECT_START_DAY, "请输入正确的日期!"},   // 2026-02-30
        {IDC_SELECT_END_MONTH, "13", IDC_SELECT_END_MONTH, "请输入正确的日期!"},
        {IDC_SELECT_END_YEAR, "", IDC_SELECT_END_YEAR, "请输入正确的日期!"},
        {IDC_SELECT_START_YEAR, "2027", IDC_SELECT_START_YEAR, "起始日期不能晚于结束日期!"},
    };
    for (const Case& c : cases)
    {
        // Every case starts from a valid range and spoils one field. With the start in February,
        // day 30 is impossible, and year 2027 puts the start after the end although both dates are
        // real ones.
        SetDates(20260201, 20260310);
        ::SetDlgItemTextA(m_hDlg, c.nField, c.pszText);
        for (int nButton : {IDC_SELECT_TEST, IDC_SELECT_RUN})
        {
            m_recorder.m_boxes.clear();
            Click(nButton);
            EXPECT_EQ(std::vector<std::string>{c.pszBox}, Boxes()) << c.nField << " " << nButton;
            EXPECT_EQ(Item(c.nFocus), ::GetFocus()) << c.nField;
        }
        // Without the range a select does not read them.
        Click(IDC_SELECT_NO_DATES);
        m_recorder.m_boxes.clear();
        NextSelectReply({});
        Click(IDC_SELECT_RUN);
        EXPECT_EQ(std::vector<std::string>{"无选中的股票!"}, Boxes()) << c.nField;
        // Turns the date range on again, so that the next case's select reads the dates.
        Click(IDC_SELECT_DATES);
    }
    // Each of the four cases let one select through, the one without the range. The selects that
    // raised a warning added nothing to the count.
    EXPECT_EQ(nSelects + 4, Sent(1));
    EXPECT_EQ(nTests, Sent(2));
    // An indicator the store no longer holds: the list refilled, the warning.
    Pages(false, false, false, true);
    // The last case left reversed dates in the fields. Without the range they cannot stop the
    // select before it comes to the indicator.
    Click(IDC_SELECT_NO_DATES);
    ClickTab(SELECT_PAGE_INDICATOR);
    Keys(IDC_SELECT_COMPARATOR, {VK_HOME});
    ChooseFormula("SAR");
    // Deleted straight from the store after being chosen, so the dialog still holds the formula
    // when the select starts.
    ASSERT_EQ(1, m_pStore->DeleteFormula("SAR", FORMULA_KIND_INDICATOR));
    m_recorder.m_boxes.clear();
    Click(IDC_SELECT_RUN);
    EXPECT_EQ(std::vector<std::string>{"请选择指标!"}, Boxes());
    EXPECT_EQ(Item(IDC_SELECT_FORMULA_LIST), ::GetFocus());
    for (int i = 0; i < m_pDialog->m_FormulaList.GetItemCount(); i++)
        EXPECT_NE("SAR", std::string(m_pDialog->m_FormulaList.GetItemText(i, 0)));
    EXPECT_EQ(nSelects + 4, Sent(1));
}

// ---- End to end: the simulator's own selection and test -----------------------------------------

TEST_F(StockSelectRunTest, BiasFromTheDialogSelectsTheSimulatorsGoods)
{
    // No reply is prepared here, so the simulator evaluates the condition on the closes given in
    // SetUp. A bias of -8.5 lies under -3 and one of 0 does not, which leaves the low goods.
    Pages(false, false, true, false);
    AddBiasCondition("6", "3");
    const int nGroups = Groups();
    Click(IDC_SELECT_RUN);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_EQ(std::vector<WORD>{m_wLow}, Group250());
    EXPECT_EQ(std::vector<std::string>{"600042|低价股份"}, g_seen.rows);
    EXPECT_EQ(nGroups + 1, Groups());
    // The condition went with the values of the fields.
    const std::string strRequest = Control("last 106 1").substr(3);
    const std::vector<BYTE> request = FromHex(strRequest);
    const std::string strText(request.begin(), request.end());
    // The parameter names are zero-terminated and an empty one ends them: N, 0, M, 0, 0. That
    // makes five bytes, so the numbers start at nName + 5. The pattern is put together piece by
    // piece because a plain literal would stop at its first zero.
    const size_t nName = strText.find(std::string("N") + '\0' + "M" + '\0' + '\0');
    ASSERT_NE(nName, std::string::npos);
    // N, M, empty; lower 1 1, upper 250 50, values 6 3.
    const BYTE expected[] = {1, 0, 1, 0, 250, 0, 50, 0, 6, 0, 3, 0};
    EXPECT_EQ(std::vector<BYTE>(expected, expected + sizeof(expected)),
              std::vector<BYTE>(request.begin() + nName + 5, request.begin() + nName + 5 + sizeof(expected)));
}

TEST_F(StockSelectRunTest, TestOverTheSimulatorsHistoryShowsItsCountsAndRate)
{
    // BIAS(1) < 100 signals every day; a 5 % rise within one day only after
    // day 0: one success, seven failures, day 8 unfinished: 12.5 %.
    ASSERT_EQ(Control("select-days " + std::to_string(m_wTest) + " " + std::to_string(DAY0) +
                      " 10,10.6,10,10,10,10,10,10,10"),
              "OK 9");
    AddGoods(m_wTest, "600048", "测试股份");
    ClickTab(SELECT_PAGE_CONDITION);
    ChooseFormula("BIAS");
    ::SetDlgItemTextA(m_hDlg, IDC_SELECT_PARAM1, "1");
    ::SetDlgItemTextA(m_hDlg, IDC_SELECT_PARAM2, "-100");
    // The formula signals below minus its second parameter, so -100 makes the limit 100. The
    // average over one day is the close itself, which gives a bias of 0 and a signal on each day.
    Click(IDC_SELECT_ADD_CONDITION);
    ChooseGroup("测试组");
    SetDates(20260301, 20260309);
    ::SetDlgItemTextA(m_hDlg, IDC_SELECT_TEST_DAYS, "1");
    ::SetDlgItemTextA(m_hDlg, IDC_SELECT_TEST_RATE, "5");
    Click(IDC_SELECT_TEST);
    EXPECT_TRUE(m_recorder.m_boxes.empty()) << (Boxes().empty() ? "" : Boxes()[0]);
    // The rise from 10 to 10.6 is 6 % and passes the 5 % asked for. The rate is 1 / (1 + 7) =
    // 12.50 %; the last day has no following day to judge it by and is left out of the division.
    EXPECT_EQ(std::vector<std::string>{"600048|测试股份|1|7|1|12.50"}, g_seen.rows);
    EXPECT_EQ((std::vector<std::string>{"股票代码:78", "股票名称:78", "成功指示:78", "失败指示:78", "未完成:62",
                                        "成功率(%):85"}),
              g_seen.titles);
    EXPECT_EQ(m_hDlg, g_seen.hOwner);
    // A test that found nothing: the empty message.
    ASSERT_EQ(Control("on 106 2 times=1 body 0000").substr(0, 2), "OK");
    Click(IDC_SELECT_TEST);
    EXPECT_EQ(std::vector<std::string>{"没有符合条件的股票!"}, Boxes());
}
} // namespace
