// Sorting and timed paging of the quote pane against the information
// simulator: the order of a descending and an ascending sort, the ranking and
// header-click cycle, titles that are not shown or cannot be sorted, goods the
// server leaves out, offline, the re-sort inside exchange 13's sessions,
// timed paging and a market clear on a sorted pane, the sort dialog command,
// and the release when the pane goes.
#include "QuotePane.h"
#include "QuoteSimTestSupport.h"

#include "Clock.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GroupManager.h"
#include "MessagePump.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "PaneServices.h"
#include "PriceTestSupport.h"
#include "QuoteCmdIds.h"
#include "QuoteIds.h"
#include "QuotePaneHost.h"
#include "QuoteSortDlg.h"
#include "TimerManager.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

using namespace quotetest;
using namespace quotesimtest;

namespace
{
// The titles in this group are set in SetUp. Title 30 is deliberately not among them, so a test
// can ask for a sort by a title the pane does not show.
const char SORT_GROUP[] = "排序抬头";
// Image indices expected in header cells. They do not match m_nSortDir, where 2 is descending, 1
// ascending and 0 no sort, so a direction has to be mapped to its image and cannot be compared
// with it directly.
const int IMAGE_DESCENDING = 0;
const int IMAGE_ASCENDING = 1;
const int IMAGE_BLANK = 2;
// Expected in the corner cell (0, 0), not in a title's column. The cell goes back to IMAGE_BLANK
// when a sort ends timed paging.
const int IMAGE_TIMED_PAGING = 4;

// Lets a test decide what the pane is told when it asks whether the frame is closing. The answer
// starts as FALSE, so a destroyed pane still sends its release request unless the test changes it.
class CClosingHost : public CQuotePaneHost
{
public:
    BOOL m_bClosing = FALSE;
    BOOL IsFrameClosing() override { return m_bClosing; }
};

// SetUp starts the simulator and puts the fixture's own dialog hook, timer manager and pane host
// in place before it makes the pane. A test then shows goods, sorts, and compares the pane's order
// with values fetched separately through the price manager, while the simulator's request counters
// show what was sent. The globals point at members of the fixture, so TearDown has to detach them.
class QuotePaneSortSimTest : public QuotePaneSimFixture
{
protected:
    CTimerManager* m_pTimers = nullptr;
    CClosingHost m_host;
    CQuotePaneHost* m_pOldHost = nullptr;
    // Takes effect only once SetBeijingTime installs it; a test that never calls that keeps the
    // clock source it started with.
    CFixedClockSource m_clock;
    // Stands in for the user in a modal dialog: it gets the dialog, operates its controls and
    // returns the dialog result. While it is empty, Work returns FALSE and leaves the result
    // unset.
    std::function<INT_PTR(CWnd*)> m_work;

    // Static because the recorder stores a plain function pointer; the fixture comes back through
    // pContext, which must be the pointer SetUp stored in m_pDialogContext.
    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        QuotePaneSortSimTest* pTest = static_cast<QuotePaneSortSimTest*>(pContext);
        if (!pTest->m_work)
            return FALSE;
        *pnResult = pTest->m_work(pDialog);
        return TRUE;
    }

    void SetUp() override
    {
        QuoteFixture::SetUp();
        // A fatal assertion inside a helper returns only from that helper, so the wrapper is
        // needed to stop SetUp as well.
        ASSERT_NO_FATAL_FAILURE(StartSimWorld());
        m_world->m_boxes.m_pfnDialog = Work;
        m_world->m_boxes.m_pDialogContext = this;
        ASSERT_NO_FATAL_FAILURE(LoadSimExchanges(m_sim));
        AddTitleGroup(SORT_GROUP, {1, 2, 6, 13, 20, 21, 28});
        m_pTimers = new CTimerManager;
        GpTimerManager = m_pTimers;
        // The old host is kept for TearDown, because m_host goes away with the fixture while the
        // global pointer stays.
        m_pOldHost = Gf_SetQuotePaneHost(&m_host);
        MakePane("SYNC", SORT_GROUP, CRect(0, 0, 500, 200));
    }

    void TearDown() override
    {
        // The clock source is a member of this fixture, so it is detached before the fixture is
        // destroyed.
        AfxSetClockSource(nullptr);
        // The shell's set holds raw pane pointers; it is emptied before the pane is closed so that
        // none is left pointing at a destroyed pane.
        m_world->m_shell.m_quotePanes.clear();
        ClosePane();
        // Restored only after ClosePane, because a pane being destroyed asks the host whether the
        // frame is closing. The timer manager likewise outlives the pane.
        Gf_SetQuotePaneHost(m_pOldHost);
        GpTimerManager = NULL;
        delete m_pTimers;
        CloseSimWorld();
    }

    void ShowRows(const std::vector<WORD>& ids) { ShowGoods(ids, true); }
    // Requests of main type 101 seen so far: sub type 1 asks for title data, as a sort does, and
    // sub type 2 registers and releases goods. Tests compare with an earlier count, since showing
    // rows may already have sent some.
    long Count(int nSub) { return atol(Answer(m_sim.Control("count 101 " + std::to_string(nSub))).c_str()); }
    // Returns the message box texts and clears the record, so each call reports only the boxes
    // since the previous call and a second call in a row gives an empty list.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const CModalRecorder::Box& box : m_world->m_boxes.m_boxes)
            texts.push_back(std::string(box.m_strText));
        m_world->m_boxes.m_boxes.clear();
        return texts;
    }
    // The goods ids in sorted order, or an empty list when GetSortedGoodsIds reports failure.
    std::vector<WORD> Displayed()
    {
        std::vector<WORD> ids;
        CWordArray arIds;
        if (m_pPane->GetSortedGoodsIds(arIds))
            for (INT_PTR i = 0; i < arIds.GetSize(); i++)
                ids.push_back(arIds[i]);
        return ids;
    }
    // Row 0 of the grid is the header, so the first goods row is row 1.
    int HeaderImage(BYTE byTitle) { return m_pPane->m_grid.GetItemImage(0, m_pPane->GetTitleColumn(byTitle)); }

    // The change in hundredths of a percent, from the server's raw values (titles 6, 10 and 18).
    std::vector<double> ServerChanges(const std::vector<WORD>& ids)
    {
        CWordArray arIds;
        for (WORD w : ids)
            arIds.Add(w);
        CByteArray arTitles;
        for (BYTE t : {6, 10, 18})
            arTitles.Add(t);
        // Each record takes 14 bytes: a 2-byte goods id and three 4-byte values in the order of
        // the titles asked for. Twenty goods thus give 280 bytes; the spare byte keeps the buffer
        // from being empty when there are no goods.
        std::vector<BYTE> reply(14 * ids.size() + 1);
        unsigned long nCopied = 0;
        EXPECT_TRUE(GpGoodsPriceManager->RequestTitleData(NULL, arIds, arTitles, (char*)reply.data(),
                                                          (unsigned long)reply.size(), &nCopied));
        EXPECT_EQ(14 * ids.size(), nCopied);
        std::vector<double> changes;
        // The second condition stops at the last whole record received, so a short reply gives
        // fewer changes instead of changes computed from zero bytes.
        for (size_t i = 0; i < ids.size() && (i + 1) * 14 <= nCopied; i++)
        {
            const BYTE* p = &reply[i * 14];
            // The id is stored low byte first. Checking it proves that the records come in the
            // order of the request, which the callers rely on when they compare neighbours.
            EXPECT_EQ(ids[i], WORD(p[0] | (p[1] << 8)));
            int nLast, nClose, nDay;
            memcpy(&nLast, p + 2, 4);
            memcpy(&nClose, p + 6, 4);
            memcpy(&nDay, p + 10, 4);
            // The change is measured against title 10 for goods of exchange kind 10 and against
            // title 18 for all others.
            int nReference =
                GpExchangeManager->GetExchangeKind(GpGoodsManager->GetExchangeCode(ids[i])) == 10 ? nClose : nDay;
            // The cast to long drops the fraction: a last price of 1003 against 999 gives 4 *
            // 10000 / 999 = 40.04, so 40, or 0.40 percent. A last price below 1 or a zero
            // reference counts as no change, which also avoids dividing by zero.
            changes.push_back(nLast < 1 || nReference == 0
                                  ? 0.0
                                  : double(long(double(nLast - nReference) * 10000.0 / double(nReference))));
        }
        return changes;
    }
    void SetBeijingTime(int nHour, int nMinute)
    {
        SYSTEMTIME st = {};
        st.wYear = 2026;
        st.wMonth = 12;
        st.wDay = 16;
        // Beijing is eight hours ahead of UTC, and adding 24 keeps the hour from going negative:
        // 10:00 becomes 2:00, and 2:00 becomes 18:00. The UTC day stays the same, so an hour
        // before 8:00 falls on the following Beijing day.
        st.wHour = WORD((nHour + 24 - 8) % 24);
        st.wMinute = WORD(nMinute);
        m_clock.SetUtcTime(st);
        AfxSetClockSource(&m_clock);
    }
};
} // namespace

// Each further SortByTitle on the same title moves the direction on from 2 to 1 to 0, and the
// third call clears the title and the order array too.
TEST_F(QuotePaneSortSimTest, RankingCycleSortsDescendingThenAscendingThenPlain)
{
    std::vector<WORD> rows = Range(10, 20);
    ShowRows(rows);
    long nTitleRequests = Count(1);
    EXPECT_EQ(1, m_pPane->SortByTitle(21));
    EXPECT_EQ(nTitleRequests + 1, Count(1)) << "one title request";
    EXPECT_EQ(1, m_pPane->m_nRowOrder);
    EXPECT_EQ(2, m_pPane->m_nSortDir);
    EXPECT_TRUE(m_pPane->m_bAutoResort);
    EXPECT_EQ(21, m_pPane->m_nSortTitle);
    EXPECT_EQ(IMAGE_DESCENDING, HeaderImage(21));
    // The timer manager counts in ticks of 500 ms, so 60 ticks are 30 seconds.
    EXPECT_EQ(60, m_pTimers->GetTicksLeft(m_pPane->m_hWnd, QUOTEPANE_TIMER_RESORT)) << "re-sorted every 30 seconds";
    std::vector<WORD> order = Displayed();
    // Comparing neighbours in an empty list would pass unnoticed, and order[0] below needs at
    // least one entry.
    ASSERT_EQ(rows.size(), order.size());
    std::vector<double> changes = ServerChanges(order);
    // Equal changes may stand next to each other, so the comparison allows ties. The strict check
    // of first against last then rules out a list in which all changes are the same.
    for (size_t i = 1; i < changes.size(); i++)
        EXPECT_GE(changes[i - 1], changes[i]) << "row " << i;
    EXPECT_GT(changes.front(), changes.back()) << "the prices differ";
    // The rows show the new order: the code of the first row is the largest change's.
    char szCode[16] = "";
    GpGoodsManager->GetGoodsCode(order[0], szCode);
    EXPECT_EQ(std::string(szCode), std::string(m_pPane->m_grid.GetItemText(1, m_pPane->GetTitleColumn(2))));

    EXPECT_EQ(1, m_pPane->SortByTitle(21));
    EXPECT_EQ(1, m_pPane->m_nSortDir);
    EXPECT_FALSE(m_pPane->m_bAutoResort);
    EXPECT_EQ(IMAGE_ASCENDING, HeaderImage(21));
    // GetTicksLeft gives -1 when the pane has no such timer running.
    EXPECT_EQ(-1, m_pTimers->GetTicksLeft(m_pPane->m_hWnd, QUOTEPANE_TIMER_RESORT)) << "no re-sort";
    changes = ServerChanges(Displayed());
    for (size_t i = 1; i < changes.size(); i++)
        EXPECT_LE(changes[i - 1], changes[i]) << "row " << i;

    EXPECT_EQ(1, m_pPane->SortByTitle(21));
    EXPECT_EQ(0, m_pPane->m_nSortDir);
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
    EXPECT_EQ(0, m_pPane->m_nSortTitle);
    EXPECT_EQ(NULL, m_pPane->m_pSortOrder);
    EXPECT_EQ(IMAGE_BLANK, HeaderImage(21));
    // Goods 10 heads the list passed to ShowRows, so its code in row 1 shows that the original
    // order is back.
    GpGoodsManager->GetGoodsCode(10, szCode);
    EXPECT_EQ(std::string(szCode), std::string(m_pPane->m_grid.GetItemText(1, m_pPane->GetTitleColumn(2))))
        << "plain order again";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QuotePaneSortSimTest, VolumeRatioCountsTheMinutesTradedByTheClock)
{
    // Goods of several exchanges; at 10:00 the sessions starting at 9:00, 9:30
    // and 0:00 have traded 60, 30 and 600 minutes.
    std::vector<WORD> rows;
    // Goods seen per session start, keyed by the start as an hhmm number. The count also rises for
    // goods that are not taken.
    std::map<int, int> perStart;
    for (WORD w = 1; w < 2000 && rows.size() < 30; w++)
    {
        WORD s1 = 0, e1 = 0, s2 = 0, e2 = 0;
        if (GpGoodsManager->GetGoodsMainInfo(w) == NULL ||
            !GpExchangeManager->GetTradeTime(GpGoodsManager->GetExchangeCode(w), &s1, &e1, &s2, &e2))
            continue;
        // At most ten goods per session start, so the goods of one exchange cannot fill all 30
        // places and leave no difference in minutes to test.
        if (perStart[s1]++ < 10)
            rows.push_back(w);
    }
    ASSERT_GE(perStart.size(), 2u);
    ShowRows(rows);
    // Set before the sort, because the ratio depends on the minutes traded at the moment the pane
    // computes it.
    SetBeijingTime(10, 0);
    EXPECT_EQ(1, m_pPane->SortByTitle(28));
    std::vector<WORD> order = Displayed();
    ASSERT_EQ(rows.size(), order.size());
    CWordArray arIds;
    for (WORD w : order)
        arIds.Add(w);
    CByteArray arTitles;
    arTitles.Add(13);
    arTitles.Add(245);
    // Ten bytes per goods: the 2-byte id, then titles 13 and 245 with 4 bytes each.
    std::vector<BYTE> reply(10 * order.size());
    unsigned long nCopied = 0;
    ASSERT_TRUE(GpGoodsPriceManager->RequestTitleData(NULL, arIds, arTitles, (char*)reply.data(),
                                                      (unsigned long)reply.size(), &nCopied));
    ASSERT_EQ(reply.size(), nCopied);
    std::vector<double> ratios;
    std::set<int> minutesSeen;
    for (size_t i = 0; i < order.size(); i++)
    {
        int nVolume, nAverage;
        memcpy(&nVolume, &reply[i * 10 + 2], 4);
        memcpy(&nAverage, &reply[i * 10 + 6], 4);
        WORD s1 = 0, e1 = 0, s2 = 0, e2 = 0;
        GpExchangeManager->GetTradeTime(GpGoodsManager->GetExchangeCode(order[i]), &s1, &e1, &s2, &e2);
        // Session starts are hhmm numbers: 930 becomes 9 * 60 + 30 = 570, and 600 - 570 leaves 30
        // minutes traded at 10:00.
        int nMinutes = 10 * 60 - ((s1 / 100) * 60 + s1 % 100);
        // A session that starts after 10:00 has traded no minutes. The divisor is then zero, and
        // the ratio counts as 0.
        if (nMinutes < 0)
            nMinutes = 0;
        minutesSeen.insert(nMinutes);
        double fDivisor = double(nAverage) * nMinutes;
        // The ratio in whole thousandths: a volume of 9000 with an average of 100 over 30 minutes
        // gives 9000 / 3000 * 1000 = 3000.
        ratios.push_back(fDivisor == 0 ? 0.0 : double((long long)(double(nVolume) / fDivisor * 1000.0)));
    }
    // If all goods had traded equally long, the minutes would scale every ratio alike and a wrong
    // minute count would not change the order.
    EXPECT_GE(minutesSeen.size(), 2u) << "exchanges with different sessions";
    for (size_t i = 1; i < ratios.size(); i++)
        EXPECT_GE(ratios[i - 1], ratios[i]) << "row " << i;
    EXPECT_GT(ratios.front(), ratios.back());
}

TEST_F(QuotePaneSortSimTest, HeaderClicksCycleWithoutMessages)
{
    ShowRows(Range(10, 12));
    m_pPane->m_grid.SetFocusCell(1, 1);
    // Clicks the middle of a title's header cell through the grid. A failed assertion leaves only
    // this lambda, so the checks after the call still run.
    auto ClickHeader = [&](BYTE byTitle)
    {
        CRect rc;
        ASSERT_TRUE(m_pPane->m_grid.GetCellRect(0, m_pPane->GetTitleColumn(byTitle), &rc));
        CPoint pt = rc.CenterPoint();
        ASSERT_LT(pt.x, 500) << "the header cell is in view";
        Click(&m_pPane->m_grid, pt);
    };
    // The fourth click shows that the cycle starts again at descending after the plain order.
    const int kDirections[] = {2, 1, 0, 2};
    for (int nDir : kDirections)
    {
        ClickHeader(6);
        EXPECT_EQ(nDir, m_pPane->m_nSortDir);
        EXPECT_EQ(nDir != 0 ? 1 : 0, m_pPane->m_nRowOrder);
        EXPECT_EQ(nDir == 1 ? IMAGE_ASCENDING : nDir == 2 ? IMAGE_DESCENDING : IMAGE_BLANK, HeaderImage(6));
    }
    EXPECT_TRUE(m_pPane->m_bAutoResort) << "the first step re-sorts automatically";
    // A click on another title's header moves the sort and its mark there.
    m_pPane->m_nSortDir = 0;
    // The direction was just set to 0, so this click starts at descending for the new title.
    ClickHeader(13);
    EXPECT_EQ(13, m_pPane->m_nSortTitle);
    EXPECT_EQ(IMAGE_BLANK, HeaderImage(6));
    EXPECT_EQ(IMAGE_DESCENDING, HeaderImage(13));
    // Without a focus column the pane sorts nothing on a header click; a press
    // on a header gives its column the focus (on the first row shown), so the
    // user's first click sorts.
    m_pPane->m_grid.SetFocusCell(-1, -1);
    // The handler is called directly because a real click would first give the column the focus,
    // and the case without a focus column could not be reached.
    m_pPane->OnGridHeaderClick(m_pPane->GetTitleColumn(6));
    EXPECT_EQ(13, m_pPane->m_nSortTitle);
    EXPECT_EQ(2, m_pPane->m_nSortDir);
    ClickHeader(6);
    EXPECT_EQ(m_pPane->GetTitleColumn(6), m_pPane->m_grid.GetFocusColumn());
    EXPECT_EQ(m_pPane->m_grid.GetFirstVisibleRow(), m_pPane->m_grid.GetFocusRow());
    EXPECT_EQ(6, m_pPane->m_nSortTitle);
    EXPECT_EQ(IMAGE_BLANK, HeaderImage(13));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QuotePaneSortSimTest, UnshownTitleGivesItsMessageAndAnUnsortableOneNothing)
{
    ShowRows(Range(10, 5));
    long nRequests = Count(1);
    EXPECT_EQ(0, m_pPane->SortByTitle(30));
    // Reading the boxes also clears them, so the next check sees only what the sort by title 2
    // caused.
    EXPECT_EQ(std::vector<std::string>{"当前的抬头组合中无此抬头！\n 请添加抬头后再试。"}, Boxes());
    EXPECT_EQ(0, m_pPane->m_nSortDir);
    EXPECT_EQ(0, m_pPane->SortByTitle(2)) << "the code cannot be sorted";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(0, m_pPane->m_nSortDir);
    EXPECT_EQ(nRequests, Count(1)) << "no title request";
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
}

TEST_F(QuotePaneSortSimTest, GoodsLeftOutOfTheReplyLeaveTheRowsOrFailALastLineTitle)
{
    // 60000 is no goods of the server: it is left out of the reply.
    ShowRows({10, 11, 60000, 12});
    EXPECT_EQ(1, m_pPane->SortByTitle(20));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(3, m_pPane->m_nRows);
    // Three goods rows and the header row.
    EXPECT_EQ(4, m_pPane->m_grid.GetRowCount());
    std::vector<WORD> order = Displayed();
    // Only which goods remain matters here, so the ids are put in numeric order before the
    // comparison.
    std::sort(order.begin(), order.end());
    EXPECT_EQ((std::vector<WORD>{10, 11, 12}), order);
    CommodityItem* pItem = NULL;
    EXPECT_FALSE(m_pPane->m_pItems->LookupGoods(60000, &pItem)) << "removed from the row list";

    // A title of the last line: the sort fails and the rows return to plain order.
    m_pPane->m_nSortDir = 0;
    // Together with the direction reset this ends the previous sort, so the next SortByTitle
    // starts its cycle from the beginning.
    m_pPane->ApplySort(0, FALSE, 0);
    ShowRows({10, 60000, 11});
    // SortByTitle returns 1 although the sort fails. The failure shows in the message box and in
    // m_nRowOrder.
    EXPECT_EQ(1, m_pPane->SortByTitle(13));
    EXPECT_EQ(std::vector<std::string>{"排序失败，请稍后再试!"}, Boxes());
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
    EXPECT_EQ(NULL, m_pPane->m_pSortOrder);
    EXPECT_EQ(0, m_pPane->m_nSortTitle);
    EXPECT_EQ(3, m_pPane->m_nRows) << "nothing removed";
    EXPECT_EQ(IMAGE_BLANK, HeaderImage(13));
}

TEST_F(QuotePaneSortSimTest, TheWalkStopsAtTheBytesThatCameAndACutRecordEndsIt)
{
    // Title 20 asks for 16-byte records: one whole record for goods 10, then
    // the first 6 bytes of one for goods 11. Goods 11, 12 and 13 have none.
    ShowRows({10, 11, 12, 13});
    // The rule replaces one title data reply. Ids come low byte first, so 0A00 is goods 10 and
    // 0B00 is goods 11; 22 bytes arrive where four records would take 64.
    m_sim.Control("on 101 1 times=1 body 0A000A02E8030000E8030000E8030000"
                  "0B000A02E803");
    EXPECT_EQ(1, m_pPane->SortByTitle(20));
    EXPECT_TRUE(Boxes().empty());
    // Goods 11 is dropped because its record is cut, and goods 12 and 13 because nothing came for
    // them.
    EXPECT_EQ(1, m_pPane->m_nRows);
    EXPECT_EQ((std::vector<WORD>{10}), Displayed());

    // A title of the last line: the cut record fails the sort.
    m_pPane->m_nSortDir = 0;
    m_pPane->ApplySort(0, FALSE, 0);
    ShowRows({10, 11, 12});
    // Title 13 asks for 6-byte records, an id and one 4-byte value: goods 10 is whole, goods 11
    // stops after 3 bytes, and goods 12 is absent.
    m_sim.Control("on 101 1 times=1 body 0A0001000000"
                  "0B0001");
    EXPECT_EQ(1, m_pPane->SortByTitle(13));
    EXPECT_EQ(std::vector<std::string>{"排序失败，请稍后再试!"}, Boxes());
    EXPECT_EQ(3, m_pPane->m_nRows);
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
    m_sim.Control("clear-rules");
}

TEST_F(QuotePaneSortSimTest, OfflineNothingIsSorted)
{
    ShowRows(Range(10, 5));
    long nRequests = Count(1);
    m_world->m_mode.Set(APPMODE_OFFLINE);
    m_pPane->SortByTitle(21);
    EXPECT_EQ(nRequests, Count(1));
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
    EXPECT_EQ(NULL, m_pPane->m_pSortOrder);
    EXPECT_TRUE(Boxes().empty());
    // Online again before TearDown closes the pane.
    m_world->m_mode.Set(APPMODE_ONLINE);
}

TEST_F(QuotePaneSortSimTest, ResortOnlyInsideTheSessionsOfExchange13)
{
    ShowRows(Range(10, 8));
    SetBeijingTime(10, 0);
    m_pPane->SortByTitle(21);
    ASSERT_EQ(1, m_pPane->m_nRowOrder);
    // Both sessions include their last minute: 11:30 and 15:00 still sort, while 11:31 and 15:01
    // do not. The remaining cases cover the time before the opening, the midday break and the
    // night.
    struct Case
    {
        int nHour, nMinute;
        bool bSorted;
    } cases[] = {
        {10, 0, true},   {9, 29, false}, {9, 30, true}, {11, 30, true}, {11, 31, false},
        {12, 59, false}, {13, 0, true},  {15, 0, true}, {15, 1, false}, {2, 0, false},
    };
    for (const Case& c : cases)
    {
        SetBeijingTime(c.nHour, c.nMinute);
        long nBefore = Count(1);
        // Sending the timer message directly avoids waiting for the interval, and SendMessage
        // returns only after the pane has handled it, so the count can be read at once.
        m_pPane->SendMessage(WM_TIMER, QUOTEPANE_TIMER_RESORT, 0);
        EXPECT_EQ(nBefore + (c.bSorted ? 1 : 0), Count(1)) << c.nHour << ":" << c.nMinute;
        // A skipped re-sort keeps the existing sorted order; it does not return the pane to plain
        // order.
        EXPECT_EQ(1, m_pPane->m_nRowOrder);
    }
}

TEST_F(QuotePaneSortSimTest, TimedPagingOnASortedPaneReturnsPlainOrderFirst)
{
    ShowRows(Range(10, 30));
    m_pPane->SortByTitle(21);
    ASSERT_EQ(1, m_pPane->m_nRowOrder);
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_PAGE_TURN, 0);
    // m_nRowOrder is 0 for plain order, 1 for sorted and 2 for timed paging, so the two modes
    // exclude each other.
    EXPECT_EQ(2, m_pPane->m_nRowOrder);
    EXPECT_EQ(0, m_pPane->m_nSortDir);
    EXPECT_EQ(NULL, m_pPane->m_pSortOrder);
    EXPECT_EQ(IMAGE_BLANK, HeaderImage(21));
    EXPECT_EQ(IMAGE_TIMED_PAGING, m_pPane->m_grid.GetItemImage(0, 0));
    EXPECT_EQ(-1, m_pTimers->GetTicksLeft(m_pPane->m_hWnd, QUOTEPANE_TIMER_RESORT));
    // A sort ends timed paging.
    m_pPane->SortByTitle(21);
    EXPECT_EQ(1, m_pPane->m_nRowOrder);
    EXPECT_EQ(IMAGE_BLANK, m_pPane->m_grid.GetItemImage(0, 0));
}

TEST_F(QuotePaneSortSimTest, MarketClearWhileSortedReturnsPlainOrderAndLeavesTheItems)
{
    ShowRows(Range(10, 5));
    m_pPane->SortByTitle(21);
    ASSERT_EQ(1, m_pPane->m_nRowOrder);
    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(10);
    ASSERT_NE(nullptr, pItem);
    int nLast = pItem->m_PriceItem.m_Tick.m_nPrice;
    // With a price of zero the final comparison could not tell an untouched item from a cleared
    // one.
    ASSERT_NE(0, nLast);
    BYTE mask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    m_pPane->OnReceive(80, mask);
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
    EXPECT_EQ(NULL, m_pPane->m_pSortOrder);
    EXPECT_EQ(IMAGE_BLANK, HeaderImage(21));
    EXPECT_EQ(nLast, GpGoodsPriceManager->GetGoodsPriceExItem(10)->m_PriceItem.m_Tick.m_nPrice) << "items left alone";
}

TEST_F(QuotePaneSortSimTest, SortDialogSortsByItsChoiceOrEndsTheSort)
{
    ShowRows(Range(10, 10));
    m_work = [&](CWnd* pDialog) -> INT_PTR
    {
        CQuoteSortDlg* p = (CQuoteSortDlg*)pDialog;
        // The entry ids run parallel to the combo box, so the index of title 6 in the array is
        // also its selection index.
        for (int i = 0; i < p->m_arEntryIds.GetSize(); i++)
            if (p->m_arEntryIds[i] == 6)
                p->m_comboTitles.SetCurSel(i);
        p->CheckDlgButton(IDC_SORT_ASCENDING, BST_CHECKED);
        p->CheckDlgButton(IDC_SORT_DESCENDING, BST_UNCHECKED);
        p->CheckDlgButton(IDC_SORT_AUTO, BST_CHECKED);
        // CheckDlgButton changes the check mark without notifying the dialog, so the click is sent
        // separately to run the dialog's own handler.
        p->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SORT_AUTO, BN_CLICKED),
                       (LPARAM)::GetDlgItem(p->m_hWnd, IDC_SORT_AUTO));
        p->SetDlgItemText(IDC_SORT_INTERVAL, "45");
        p->OnOK();
        // ContinueModal turns false once the dialog has ended itself. If OnOK leaves it open, the
        // result is IDCANCEL.
        return p->ContinueModal() ? IDCANCEL : IDOK;
    };
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_SORT, 0);
    EXPECT_EQ(1, m_pPane->m_nRowOrder);
    EXPECT_EQ(6, m_pPane->m_nSortTitle);
    EXPECT_EQ(1, m_pPane->m_nSortDir);
    EXPECT_EQ(90, m_pPane->m_nSortInterval) << "45 seconds in 500 ms units";
    EXPECT_EQ(90, m_pTimers->GetTicksLeft(m_pPane->m_hWnd, QUOTEPANE_TIMER_RESORT));
    EXPECT_EQ(IMAGE_ASCENDING, HeaderImage(6));
    // The dialog opens on the sort: its end button returns plain order.
    bool bEndShown = false;
    m_work = [&](CWnd* pDialog) -> INT_PTR
    {
        // IsWindowVisible also needs the parent windows to be visible, so the button's own style
        // is accepted when the dialog itself is not on screen.
        bEndShown = ::IsWindowVisible(::GetDlgItem(pDialog->m_hWnd, IDC_SORT_END)) ||
                    (::GetWindowLongA(::GetDlgItem(pDialog->m_hWnd, IDC_SORT_END), GWL_STYLE) & WS_VISIBLE) != 0;
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SORT_END, BN_CLICKED),
                             (LPARAM)::GetDlgItem(pDialog->m_hWnd, IDC_SORT_END));
        return ((CDialog*)pDialog)->ContinueModal() ? IDCANCEL : IDOK;
    };
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_SORT, 0);
    EXPECT_TRUE(bEndShown);
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
    EXPECT_EQ(0, m_pPane->m_nSortDir);
    EXPECT_EQ(IMAGE_BLANK, HeaderImage(6));
}

TEST_F(QuotePaneSortSimTest, DestroyReleasesTheVisibleGoodsOnceExceptWhileTheFrameCloses)
{
    ShowRows(Range(10, 4));
    long nBefore = Count(2);
    // DestroyWindow is called here by the test, so the pane is first taken out of the shell's set
    // of raw pointers.
    m_world->m_shell.m_quotePanes.erase(m_pPane);
    m_pPane->DestroyWindow();
    EXPECT_EQ(nBefore + 1, Count(2)) << "one release";
    // Type 101 (65) and sub type 2, the count 4 of goods to release, the ids 10 to 13 low byte
    // first, and a count of 0 goods to register. That makes 14 bytes, the 28 hex digits compared.
    EXPECT_EQ("65020400"
              "0A000B000C000D00"
              "0000",
              Answer(m_sim.Control("last 101 2")).substr(0, 28));

    m_pPane = new CQuotePane;
    ASSERT_TRUE(m_pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 200), m_pFrame, 7000, NULL));
    m_pPane->OnInitialUpdate();
    m_world->m_shell.m_quotePanes.insert(m_pPane);
    ASSERT_TRUE(m_pPane->SetTitleGroup(SORT_GROUP, TRUE));
    ShowRows(Range(20, 3));
    // Taken after ShowRows, whose own registration would otherwise be counted as a request made by
    // the destruction.
    nBefore = Count(2);
    // Set only once goods are shown, so the destruction has something it would normally release.
    m_host.m_bClosing = TRUE;
    m_world->m_shell.m_quotePanes.erase(m_pPane);
    m_pPane->DestroyWindow();
    EXPECT_EQ(nBefore, Count(2)) << "nothing while the frame closes";
}
