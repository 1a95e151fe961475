// Period statistics of the quote pane: the range dialog (217) with the clock
// seam, and the statistics against the information simulator (the request, the
// values written from the records, the header sort, a failure, and the return
// to live quotes with its registration).
#include "PeriodStatDlg.h"
#include "QuotePane.h"
#include "QuoteSimTestSupport.h"

#include "Clock.h"
#include "FormatHelpers.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GroupManager.h"
#include "MarketStatIds.h"
#include "MessagePump.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "PriceTestSupport.h"
#include "QuoteIds.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"

#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quotetest;
using namespace quotesimtest;

namespace
{
// The tests compare this text byte for byte with the recorded box, so it must be compiled in the
// same character set as the dialog's message.
const char kStartAfterEnd[] = "输入时间错: 开始时间大于截止时间!";

// The clock at a Beijing local time (the test programs run in that zone).
void SetLocalClock(CFixedClockSource& clock, int nYear, int nMonth, int nDay, int nHour, int nMinute)
{
    // Starting from zeros leaves the seconds at 0, so the clock stands exactly on the minute.
    SYSTEMTIME local = {};
    local.wYear = WORD(nYear);
    local.wMonth = WORD(nMonth);
    local.wDay = WORD(nDay);
    local.wHour = WORD(nHour);
    local.wMinute = WORD(nMinute);
    SYSTEMTIME utc = {};
    // NULL takes the time zone of the machine: in Beijing 10:20 local becomes 02:20 UTC. A failure
    // here leaves just this helper, with the clock unchanged, while the calling test runs on and
    // is marked as failed.
    ASSERT_TRUE(::TzSpecificLocalTimeToSystemTime(NULL, &local, &utc));
    clock.SetUtcTime(utc);
}

// Ending a modal dialog clears its continue flag, so right after OnOK this tells a refused input
// (still open) from an accepted one, while the window can still be examined.
bool IsOpen(CDialog* pDlg)
{
    return pDlg->ContinueModal() != FALSE;
}

std::string FieldText(CDialog* pDlg, UINT nID)
{
    CString str;
    pDlg->GetDlgItemText(nID, str);
    return (LPCTSTR)str;
}

// Runs the dialog without a user. DoModal ends up in Work, which hands the dialog to the test's
// m_work; that function reads or fills the fields, may call OnOK, and names the result. A test
// must set m_work before DoModal, since calling an empty std::function throws.
class PeriodStatDlgTest : public QuoteFixture
{
protected:
    CFixedClockSource m_clock;
    // Its return value becomes the result that DoModal is seen to give, so a function that calls
    // OnOK must itself report whether the dialog closed.
    std::function<INT_PTR(CPeriodStatDlg*)> m_work;

    // Static because the recorder holds a plain function pointer; the test object comes back
    // through pContext.
    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        PeriodStatDlgTest* pTest = static_cast<PeriodStatDlgTest*>(pContext);
        *pnResult = pTest->m_work(static_cast<CPeriodStatDlg*>(pDialog));
        return TRUE;
    }
    void SetUp() override
    {
        QuoteFixture::SetUp();
        // The clock is registered by address, so it has to stay alive until TearDown takes it out
        // again.
        AfxSetClockSource(&m_clock);
        m_recorder.m_pfnDialog = Work;
        m_recorder.m_pDialogContext = this;
    }
    void TearDown() override
    {
        // Taken out before m_clock is destroyed with the fixture; otherwise the next reader of the
        // time would follow a dangling pointer.
        AfxSetClockSource(nullptr);
        QuoteFixture::TearDown();
    }
    // Sets the fields (a value of -1 leaves a field), then OK.
    static void Fill(CPeriodStatDlg* p, std::initializer_list<std::pair<UINT, const char*>> fields)
    {
        // Writes each listed field in the given order; pressing OK is left to the caller.
        for (const auto& field : fields)
            p->SetDlgItemText(field.first, field.second);
    }
    static void ChooseTimeOfDay(CPeriodStatDlg* p)
    {
        // CheckRadioButton changes the marks of the buttons but sends no notification. The click
        // message is therefore sent by hand afterwards, so that the dialog's own handler runs and
        // opens the time fields.
        p->CheckRadioButton(IDC_PERIODSTAT_TIMEOFDAY, IDC_PERIODSTAT_DATES, IDC_PERIODSTAT_TIMEOFDAY);
        p->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PERIODSTAT_TIMEOFDAY, BN_CLICKED),
                       (LPARAM)p->GetDlgItem(IDC_PERIODSTAT_TIMEOFDAY)->m_hWnd);
    }
};
} // namespace

// The defaults: today until now (or 15:00 after it), from the same day a year earlier at
// 09:30, dates chosen; 29 February goes back to the 28th.
TEST_F(PeriodStatDlgTest, DefaultsFollowTheClock)
{
    // The rows at 14:59, 15:00 and 16:45 pin the limit: 14:59 is kept as the end, the other two
    // both give 15:00.
    struct Case
    {
        int nYear, nMonth, nDay, nHour, nMinute;
        // The order must match ids below, since the texts are compared as one list. Numbers carry
        // no leading zero: five past eleven is "11", "5".
        const char* psz[10]; // from y m d h min, to y m d h min
    } cases[] = {
        {2024, 5, 10, 10, 20, {"2023", "5", "10", "9", "30", "2024", "5", "10", "10", "20"}},
        {2024, 5, 10, 14, 59, {"2023", "5", "10", "9", "30", "2024", "5", "10", "14", "59"}},
        {2024, 5, 10, 15, 0, {"2023", "5", "10", "9", "30", "2024", "5", "10", "15", "0"}},
        {2024, 5, 10, 16, 45, {"2023", "5", "10", "9", "30", "2024", "5", "10", "15", "0"}},
        {2024, 2, 29, 11, 5, {"2023", "2", "28", "9", "30", "2024", "2", "29", "11", "5"}},
    };
    const UINT ids[10] = {IDC_PERIODSTAT_FROM_YEAR, IDC_PERIODSTAT_FROM_MONTH, IDC_PERIODSTAT_FROM_DAY,
                          IDC_PERIODSTAT_FROM_HOUR, IDC_PERIODSTAT_FROM_MIN,   IDC_PERIODSTAT_TO_YEAR,
                          IDC_PERIODSTAT_TO_MONTH,  IDC_PERIODSTAT_TO_DAY,     IDC_PERIODSTAT_TO_HOUR,
                          IDC_PERIODSTAT_TO_MIN};
    for (const Case& c : cases)
    {
        SetLocalClock(m_clock, c.nYear, c.nMonth, c.nDay, c.nHour, c.nMinute);
        std::vector<std::string> texts;
        // Each flag starts with the opposite of what is expected, so the test also fails if the
        // callback never runs.
        bool bDates = false, bDateEnabled = false, bTimeEnabled = true;
        // The fields are just read here, and Cancel leaves without the checks that OK makes. The
        // locals captured by reference outlive the call, because the function runs inside DoModal
        // below.
        m_work = [&](CPeriodStatDlg* p)
        {
            for (UINT nID : ids)
                texts.push_back(FieldText(p, nID));
            bDates = p->IsDlgButtonChecked(IDC_PERIODSTAT_DATES) == 1;
            // One field stands for each group: in date mode the date fields are open and the time
            // fields are closed.
            bDateEnabled = p->GetDlgItem(IDC_PERIODSTAT_FROM_DAY)->IsWindowEnabled() != FALSE;
            bTimeEnabled = p->GetDlgItem(IDC_PERIODSTAT_TO_HOUR)->IsWindowEnabled() != FALSE;
            return IDCANCEL;
        };
        CPeriodStatDlg dlg;
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ(std::vector<std::string>(c.psz, c.psz + 10), texts) << c.nMonth << "/" << c.nDay << " " << c.nHour;
        EXPECT_TRUE(bDates);
        EXPECT_TRUE(bDateEnabled);
        EXPECT_FALSE(bTimeEnabled);
    }
}

// OK in date mode compares the dates only, in time-of-day mode the times only; a start
// later than the end is refused with its message and the dialog stays open.
TEST_F(PeriodStatDlgTest, StartLaterThanEndIsRefusedByTheChosenMode)
{
    SetLocalClock(m_clock, 2024, 6, 12, 10, 0);
    // The second row runs from 23:00 to 1:00 on one day and is taken, because date mode ignores
    // the times. The third has a larger start day and month but an earlier year, so dates are
    // compared as a whole. The fifth goes from 2030 back to 2020 and is taken, because just 10:00
    // and 11:00 count. The last has equal times: a start equal to the end is accepted.
    struct Case
    {
        bool bTimeOfDay;
        const char* pszFromDate[3];
        const char* pszFromTime[2];
        const char* pszToDate[3];
        const char* pszToTime[2];
        bool bTaken;
    } cases[] = {
        {false, {"2024", "5", "10"}, {"9", "0"}, {"2024", "5", "9"}, {"23", "0"}, false},
        {false, {"2024", "5", "9"}, {"23", "0"}, {"2024", "5", "9"}, {"1", "0"}, true},
        {false, {"2023", "12", "31"}, {"9", "30"}, {"2024", "1", "1"}, {"9", "30"}, true},
        {true, {"2024", "5", "9"}, {"10", "30"}, {"2024", "5", "9"}, {"10", "29"}, false},
        {true, {"2030", "5", "9"}, {"10", "0"}, {"2020", "5", "9"}, {"11", "0"}, true},
        {true, {"2024", "2", "29"}, {"10", "0"}, {"2024", "3", "1"}, {"10", "0"}, true},
    };
    for (const Case& c : cases)
    {
        bool bOpen = false;
        m_work = [&](CPeriodStatDlg* p)
        {
            if (c.bTimeOfDay)
                ChooseTimeOfDay(p);
            // SetDlgItemText also writes into disabled fields, so the half that the mode ignores
            // really holds the contradicting values of the row.
            Fill(p, {{IDC_PERIODSTAT_FROM_YEAR, c.pszFromDate[0]},
                     {IDC_PERIODSTAT_FROM_MONTH, c.pszFromDate[1]},
                     {IDC_PERIODSTAT_FROM_DAY, c.pszFromDate[2]},
                     {IDC_PERIODSTAT_FROM_HOUR, c.pszFromTime[0]},
                     {IDC_PERIODSTAT_FROM_MIN, c.pszFromTime[1]},
                     {IDC_PERIODSTAT_TO_YEAR, c.pszToDate[0]},
                     {IDC_PERIODSTAT_TO_MONTH, c.pszToDate[1]},
                     {IDC_PERIODSTAT_TO_DAY, c.pszToDate[2]},
                     {IDC_PERIODSTAT_TO_HOUR, c.pszToTime[0]},
                     {IDC_PERIODSTAT_TO_MIN, c.pszToTime[1]}});
            p->OnOK();
            bOpen = IsOpen(p);
            // The callback's own result stands in for the dialog's: IDOK when OnOK closed it,
            // IDCANCEL when it refused and stayed open.
            return bOpen ? IDCANCEL : IDOK;
        };
        CPeriodStatDlg dlg;
        const INT_PTR nResult = dlg.DoModal();
        const std::string strCase = std::string(c.pszFromDate[0]) + "-" + c.pszFromDate[1] + "-" + c.pszFromDate[2];
        EXPECT_EQ(c.bTaken, nResult == IDOK) << strCase;
        std::vector<std::string> boxes = TakeBoxes();
        if (c.bTaken)
        {
            EXPECT_TRUE(boxes.empty()) << strCase;
            EXPECT_EQ(atoi(c.pszToDate[0]), dlg.m_timeEnd.GetYear());
            EXPECT_EQ(atoi(c.pszToTime[0]), dlg.m_timeEnd.GetHour());
            EXPECT_EQ(0, dlg.m_timeEnd.GetSecond());
            // In time-of-day mode the start keeps the typed hour and minute but gets the year
            // 2037, while the end keeps its typed year. With the fifth row that is 2037 against
            // 2020, so code using the pair must not rely on the start lying before the end.
            EXPECT_EQ(c.bTimeOfDay ? 2037 : atoi(c.pszFromDate[0]), dlg.m_timeStart.GetYear()) << strCase;
            EXPECT_EQ(atoi(c.pszFromTime[0]), dlg.m_timeStart.GetHour()) << strCase;
            EXPECT_EQ(atoi(c.pszFromTime[1]), dlg.m_timeStart.GetMinute()) << strCase;
        }
        else
        {
            EXPECT_TRUE(bOpen) << strCase;
            EXPECT_EQ(std::vector<std::string>{kStartAfterEnd}, boxes) << strCase;
        }
    }
}

// Every field is checked by range; a day the month lacks is refused on the day field.
TEST_F(PeriodStatDlgTest, FieldsOutOfRangeAndImpossibleDaysAreRefused)
{
    SetLocalClock(m_clock, 2024, 6, 12, 10, 0);
    // With this clock the untouched defaults run from 12 June 2023 09:30 to 12 June 2024 10:00,
    // which is a valid range, so a refusal comes from the fields a row sets. The typed year 2037
    // is refused, the year that marks the start of a time-of-day range. The row at index 8 is
    // addressed by position before the loop, so new rows belong after it.
    struct Case
    {
        UINT nField;
        const char* pszText;
        UINT nOtherField; // set too (0: none)
        const char* pszOther;
        bool bTaken;
    } cases[] = {
        {IDC_PERIODSTAT_FROM_YEAR, "1969", 0, nullptr, false},
        {IDC_PERIODSTAT_FROM_YEAR, "2037", 0, nullptr, false},
        {IDC_PERIODSTAT_FROM_MONTH, "13", 0, nullptr, false},
        {IDC_PERIODSTAT_FROM_MONTH, "0", 0, nullptr, false},
        {IDC_PERIODSTAT_FROM_DAY, "32", 0, nullptr, false},
        {IDC_PERIODSTAT_FROM_HOUR, "24", 0, nullptr, false},
        {IDC_PERIODSTAT_FROM_MIN, "60", 0, nullptr, false},
        {IDC_PERIODSTAT_TO_DAY, "31", IDC_PERIODSTAT_TO_MONTH, "6", false},    // June has 30 days
        {IDC_PERIODSTAT_FROM_DAY, "29", IDC_PERIODSTAT_FROM_MONTH, "2", true}, // 2023: no 29 February
        {IDC_PERIODSTAT_TO_DAY, "29", IDC_PERIODSTAT_TO_MONTH, "2", true},     // 2024: a leap year
        {IDC_PERIODSTAT_FROM_HOUR, "x", 0, nullptr, false},
    };
    // The 29 February of 2023 is refused: the start year stays 2023.
    cases[8].bTaken = false;
    for (const Case& c : cases)
    {
        bool bOpen = false;
        bool bFocusOnField = false;
        m_work = [&](CPeriodStatDlg* p)
        {
            // The time fields are open in time-of-day mode only.
            if (c.nField == IDC_PERIODSTAT_FROM_HOUR || c.nField == IDC_PERIODSTAT_FROM_MIN)
                ChooseTimeOfDay(p);
            if (c.nOtherField != 0)
                p->SetDlgItemText(c.nOtherField, c.pszOther);
            p->SetDlgItemText(c.nField, c.pszText);
            p->OnOK();
            bOpen = IsOpen(p);
            // The focus has to be read inside the callback, while the dialog and its controls
            // still exist.
            bFocusOnField = ::GetFocus() == p->GetDlgItem(c.nField)->m_hWnd;
            return bOpen ? IDCANCEL : IDOK;
        };
        CPeriodStatDlg dlg;
        const INT_PTR nResult = dlg.DoModal();
        std::vector<std::string> boxes = TakeBoxes();
        EXPECT_EQ(c.bTaken, nResult == IDOK) << c.nField << " " << c.pszText;
        if (!c.bTaken)
        {
            EXPECT_TRUE(bOpen);
            // Exactly one box: the check stops at the first bad field and does not go on to
            // complain about others.
            EXPECT_EQ(1u, boxes.size()) << c.nField << " " << c.pszText;
            EXPECT_TRUE(bFocusOnField) << c.nField << " " << c.pszText;
        }
    }
}

// ---- Against the simulator ------------------------------------------------------------------------

namespace
{
// Prices are whole numbers scaled by the decimals: with 2 decimals a reference of 1000 and a last
// price of 1100 mean 10.00 and 11.00. Fields not set here stay zero.
PeriodStatRecord StatRecord(WORD wGoodsId, int nRef, int nLast, int nVolume = 0)
{
    PeriodStatRecord r = {};
    r.m_wGoodsId = wGoodsId;
    r.m_nRefPrice = nRef;
    r.m_nLastPrice = nLast;
    r.m_nVolume = nVolume;
    r.m_byPriceUnit = 10;
    r.m_byDecimals = 2;
    return r;
}

// Dumps the records as they lie in memory, so the layout and size of PeriodStatRecord must be
// exactly those of the reply body.
std::string RecordsHex(const std::vector<PeriodStatRecord>& records)
{
    return outsidetest::Hex(records.data(), records.size() * sizeof(PeriodStatRecord));
}

// Joins the pane, the range dialog and the simulator. Start sends the menu command, the dialog is
// answered by m_work, the request goes to the simulator, and the tests then look at the pane's
// rows, cells and mode as well as at what the simulator counted and received. Replies of a test's
// own making must be set up in the simulator before Start.
class PeriodStatSimTest : public QuotePaneSimFixture
{
protected:
    std::function<INT_PTR(CPeriodStatDlg*)> m_work;
    std::vector<CGoodsMainInfo> m_goods;

    static BOOL Work(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
    {
        PeriodStatSimTest* pTest = static_cast<PeriodStatSimTest*>(pContext);
        *pnResult = pTest->m_work(static_cast<CPeriodStatDlg*>(pDialog));
        return TRUE;
    }

    void SetUp() override
    {
        QuoteFixture::SetUp();
        // A fatal failure here ends SetUp early, yet TearDown still runs; that is why it tests
        // m_world before reading the boxes.
        ASSERT_NO_FATAL_FAILURE(StartSimWorld(&m_goods));
        // The group must exist before MakePane names it. The tests address cells by these numbers:
        // 1 the name, 20 the change, 21 the ratio, 13 the volume, 29 the average price and 6 the
        // last price.
        AddTitleGroup("统计", {1, 20, 21, 13, 29, 6});
        // The price world's answerer takes the boxes and dialogs while it lives.
        m_world->m_boxes.m_pfnDialog = Work;
        // The dialogs go to the answerer of the price world here, not to m_recorder, so Work is
        // hooked in there.
        m_world->m_boxes.m_pDialogContext = this;
        // The dialog's defaults: the dates of the last year.
        m_work = [](CPeriodStatDlg* p)
        {
            p->OnOK();
            return IDOK;
        };
        MakePane("SYNC", "统计", CRect(0, 0, 600, 300));
    }
    void TearDown() override
    {
        // The pane closes first, so a box raised while it closes is still reported; the boxes
        // belong to the world and must be read before that goes.
        ClosePane();
        if (m_world)
            for (const std::string& strBox : Boxes())
                ADD_FAILURE() << "unexpected message box: " << strBox;
        CloseSimWorld();
    }
    // The pane's rows, the view from the top, registered as the pane does.
    void ShowRows(const std::vector<WORD>& ids) { ShowGoods(ids, true); }
    // Finds the column by title number, so the tests do not depend on the order of the columns.
    // Row 0 is the header and the goods start at row 1.
    std::string Cell(int nRow, BYTE byTitle)
    {
        return (LPCTSTR)m_pPane->m_grid.GetItemText(nRow, m_pPane->GetTitleColumn(byTitle));
    }
    COLORREF CellColor(int nRow, BYTE byTitle)
    {
        return m_pPane->m_grid.GetItemFgColour(nRow, m_pPane->GetTitleColumn(byTitle));
    }
    // Reads the order from the pane's items rather than from the cells; whether the cells were
    // written again after a sort needs a check of its own.
    std::vector<WORD> RowGoods()
    {
        std::vector<WORD> ids;
        for (int r = 1; r <= m_pPane->m_nRows; r++)
            ids.push_back(WORD(m_pPane->m_pItems->GetGoodsId(WORD(r))));
        return ids;
    }
    // Empties the record as it reads it, so each call returns the boxes since the last one. A test
    // that expects a box must fetch it, or TearDown reports it as unexpected.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : m_world->m_boxes.m_boxes)
            texts.push_back((LPCTSTR)box.m_strText);
        m_world->m_boxes.m_boxes.clear();
        return texts;
    }
    // The simulator's counts add up over a test. Kind 101 is the character code of 'e', the first
    // byte of the request.
    long Count(const char* pszKind) { return atol(Answer(m_sim.Control(std::string("count ") + pszKind)).c_str()); }
    // SendMessage returns after the pane's handler has finished, so the tests check the outcome
    // directly after it.
    void Start() { m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_PERIOD_START); }
    void End() { m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_PERIOD_END); }
};
} // namespace

// At most 50 goods: 51 give the message and no request; 50 send 2 x 50 + 12 bytes.
TEST_F(PeriodStatSimTest, FiftyGoodsAreAskedForFiftyOneAreRefused)
{
    // Range takes a first id and a count, so this is goods 10 to 60.
    ShowRows(Range(10, 51));
    Start();
    EXPECT_EQ(std::vector<std::string>{"阶段统计的商品数不能超过50个!"}, Boxes());
    EXPECT_EQ(0, Count("101 8"));
    EXPECT_EQ(1, m_pPane->m_nMode);

    ShowRows(Range(10, 50));
    Start();
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(1, Count("101 8"));
    const std::vector<BYTE> request = outsidetest::FromHex(Answer(m_sim.Control("last 101 8")));
    // The head takes 12 bytes: 'e', the code 8, two times of 4 bytes each and a count of 2 bytes.
    // Fifty ids of 2 bytes follow, which makes 112.
    ASSERT_EQ(2u * 50 + 12, request.size());
    EXPECT_EQ('e', request[0]);
    EXPECT_EQ(8, request[1]);
    // "3200" is the count 50 as a little-endian word (0x32, 0x00); the ids follow in the order of
    // the rows.
    EXPECT_EQ("3200" + HexWords(Range(10, 50)), outsidetest::Hex(request.data() + 10, request.size() - 10));
    // The times travel as 32 bits whatever the width of CTime, hence INT32; they are copied out
    // because they need not be aligned in the byte buffer.
    INT32 nStart, nEnd;
    memcpy(&nStart, request.data() + 2, 4);
    memcpy(&nEnd, request.data() + 6, 4);
    EXPECT_LT(nStart, nEnd);
    // Comparing the two years with each other keeps the check independent of the day on which the
    // test runs.
    EXPECT_EQ(CTime(nEnd).GetYear() - 1, CTime(nStart).GetYear()) << "the default: a year back";
    EXPECT_EQ(2, m_pPane->m_nMode);
    EXPECT_EQ(3, m_pPane->m_nRowOrder);
    EXPECT_TRUE(m_pPane->m_bRefreshing);

    // A cancelled dialog asks nothing.
    End();
    m_work = [](CPeriodStatDlg*) { return IDCANCEL; };
    Start();
    // Still the one request from before: neither ending the statistics nor the cancelled dialog
    // sent another.
    EXPECT_EQ(1, Count("101 8"));
    EXPECT_EQ(1, m_pPane->m_nMode);
}

// A time-of-day period starts in 2037.
TEST_F(PeriodStatSimTest, TimeOfDayRangeStartsIn2037)
{
    ShowRows(Range(10, 3));
    m_work = [](CPeriodStatDlg* p)
    {
        // Just the button's mark changes here, with no click message, so the 2037 expected below
        // comes from the checked button as OnOK finds it.
        p->CheckRadioButton(IDC_PERIODSTAT_TIMEOFDAY, IDC_PERIODSTAT_DATES, IDC_PERIODSTAT_TIMEOFDAY);
        p->SetDlgItemText(IDC_PERIODSTAT_FROM_HOUR, "9");
        p->SetDlgItemText(IDC_PERIODSTAT_FROM_MIN, "45");
        p->SetDlgItemText(IDC_PERIODSTAT_TO_HOUR, "11");
        p->SetDlgItemText(IDC_PERIODSTAT_TO_MIN, "0");
        p->OnOK();
        return IDOK;
    };
    Start();
    const std::vector<BYTE> request = outsidetest::FromHex(Answer(m_sim.Control("last 101 8")));
    ASSERT_EQ(2u * 3 + 12, request.size());
    INT32 nStart;
    memcpy(&nStart, request.data() + 2, 4);
    CTime start(nStart);
    EXPECT_EQ(2037, start.GetYear());
    EXPECT_EQ(9, start.GetHour());
    EXPECT_EQ(45, start.GetMinute());
}

// The records' values: change and ratio with their marks and colours, none without a
// reference, the average price of stocks and of other goods.
TEST_F(PeriodStatSimTest, ValuesAreWrittenFromTheRecords)
{
    // Zero stands for "none found". Ids up to 20 are skipped to keep the two goods apart from 10
    // to 13, which have rows of their own.
    WORD wStock = 0;
    for (const CGoodsMainInfo& g : m_goods)
        if (g.m_byStockFlag == 1 && g.m_byKind == 15 && g.m_wGoodsId > 20)
        {
            wStock = g.m_wGoodsId;
            break;
        }
    ASSERT_NE(0, wStock);
    WORD wOther = 0;
    for (const CGoodsMainInfo& g : m_goods)
        if (g.m_byStockFlag != 1 && g.m_wGoodsId > 20)
        {
            wOther = g.m_wGoodsId;
            break;
        }
    ASSERT_NE(0, wOther);
    std::vector<PeriodStatRecord> records = {
        StatRecord(10, 1000, 1100, 500),     StatRecord(11, 0, 1100),
        StatRecord(12, 1000, 1000),          StatRecord(13, 1000, 950),
        StatRecord(wStock, 1000, 1000, 100), StatRecord(wOther, 1000, 1000, 100),
    };
    records[3].m_byDecimals = 12; // used as 8
    // The change is 95000000 - 100000000 = -5000000, which with 8 decimals reads -0.05000000; the
    // ratio is 5000000 x 10000 / 100000000 = 500, shown as -5.00.
    records[3].m_nRefPrice = 100000000;
    records[3].m_nLastPrice = 95000000;
    // Amount / volume x 10 = 1000 lies outside 1100 to 1300: the middle, 1200.
    records[4].m_dwAmount = 10000;
    records[4].m_nHigh = 1300;
    records[4].m_nLow = 1100;
    // The same figures as for the stock, so the empty cell expected for this row can come just
    // from the kind of goods.
    records[5].m_dwAmount = 10000;
    records[5].m_nHigh = 1300;
    records[5].m_nLow = 1100;
    ShowRows({10, 11, 12, 13, wStock, wOther});
    // The rule answers one request of this kind with the given body, and it must be in place
    // before Start sends the request.
    ASSERT_EQ("OK", m_sim.Control("on e 8 times=1 body " + RecordsHex(records)).substr(0, 2));
    Start();
    ASSERT_EQ(2, m_pPane->m_nMode);
    // The first record: 1100 - 1000 = 100 gives +1.00, and 100 x 10000 / 1000 = 1000 gives +10.00.
    EXPECT_EQ("+1.00", Cell(1, 20));
    EXPECT_EQ(Gf_GetSignColor(1), CellColor(1, 20));
    EXPECT_EQ("+10.00", Cell(1, 21));
    EXPECT_EQ(Gf_GetSignColor(1), CellColor(1, 21));
    EXPECT_EQ("500", Cell(1, 13));
    EXPECT_EQ("", Cell(2, 20)) << "reference 0";
    EXPECT_EQ("", Cell(2, 21));
    // No change is marked with a blank where the sign would stand. This differs from the empty
    // cell of the row before, which has no reference to compare with.
    EXPECT_EQ(" 0.00", Cell(3, 20));
    EXPECT_EQ(" 0.00", Cell(3, 21));
    EXPECT_EQ(Gf_GetSignColor(0), CellColor(3, 20));
    EXPECT_EQ("-0.05000000", Cell(4, 20)) << "decimals only up to 8";
    EXPECT_EQ("-5.00", Cell(4, 21));
    EXPECT_EQ(Gf_GetSignColor(-1), CellColor(4, 21));
    EXPECT_EQ("12.00", Cell(5, 29)) << "(high + low) / 2 outside the range";
    EXPECT_EQ("", Cell(6, 29)) << "not a stock";
    char szName[GOODS_NAME_SIZE] = {};
    GpGoodsManager->GetGoodsName(12, szName);
    EXPECT_EQ(szName, Cell(3, 1));
    EXPECT_TRUE(Boxes().empty());
}

// Header clicks: ascending (image 0), descending (image 1), the unsorted order (image 2);
// another column starts ascending and resets the first one's mark.
TEST_F(PeriodStatSimTest, HeaderClicksCycleTheSortWithTheirMarks)
{
    // The volumes 5, 3 and 9 differ from the order of the rows, so ascending (11, 10, 12),
    // descending (12, 10, 11) and unsorted (10, 11, 12) are three distinct orders.
    std::vector<PeriodStatRecord> records = {StatRecord(10, 1000, 1020, 5), StatRecord(11, 1000, 1100, 3),
                                             StatRecord(12, 1000, 990, 9)};
    ShowRows({10, 11, 12});
    ASSERT_EQ("OK", m_sim.Control("on e 8 times=1 body " + RecordsHex(records)).substr(0, 2));
    Start();
    ASSERT_EQ(2, m_pPane->m_nMode);
    const int nVolume = m_pPane->GetTitleColumn(13);
    const int nLast = m_pPane->GetTitleColumn(6);
    const int nName = m_pPane->GetTitleColumn(1);
    // A result of 1 means the click was not handled, 0 that it was.
    EXPECT_EQ(1, m_pPane->OnStatHeaderClick(nName)) << "the name cannot be sorted";
    struct Step
    {
        int nColumn;
        std::vector<WORD> order;
        int nImage;
    } steps[] = {
        {nVolume, {11, 10, 12}, 0},
        {nVolume, {12, 10, 11}, 1},
        {nVolume, {10, 11, 12}, 2},
        {nVolume, {11, 10, 12}, 0},
    };
    // The fourth step repeats the first and so proves that the cycle starts over after the
    // unsorted order.
    for (const Step& s : steps)
    {
        EXPECT_EQ(0, m_pPane->OnStatHeaderClick(s.nColumn));
        EXPECT_EQ(s.order, RowGoods());
        EXPECT_EQ(s.nImage, m_pPane->m_grid.GetItemImage(0, s.nColumn));
        // Follows goods 11 to its new row: in 12, 10, 11 its index is 2, hence row 3, and its
        // volume of 3 must have moved there with it.
        EXPECT_EQ("3", Cell(int(std::find(s.order.begin(), s.order.end(), 11) - s.order.begin()) + 1, 13))
            << "rows written again";
    }
    // Another column: ascending by the records' last price... of title 6 (none in these
    // records: all equal), the volume column's mark back to neutral.
    EXPECT_EQ(0, m_pPane->OnStatHeaderClick(nLast));
    EXPECT_EQ(2, m_pPane->m_grid.GetItemImage(0, nVolume));
    EXPECT_EQ(0, m_pPane->m_grid.GetItemImage(0, nLast));
    // A click of the mouse on the volume header goes the same way.
    CRect header;
    ASSERT_TRUE(m_pPane->m_grid.GetCellRect(0, nVolume, &header));
    // The sort had gone over to the other column, so this click counts as a first one and sorts
    // the volume ascending again.
    Click(&m_pPane->m_grid, header.CenterPoint());
    EXPECT_EQ((std::vector<WORD>{11, 10, 12}), RowGoods());
    EXPECT_EQ(0, m_pPane->m_grid.GetItemImage(0, nVolume));
    EXPECT_EQ(2, m_pPane->m_grid.GetItemImage(0, nLast));
    // Live mode: not handled.
    End();
    EXPECT_EQ(1, m_pPane->OnStatHeaderClick(nVolume));
}

// A failed request: its message, the pane stays in mode 1 and takes pushed records again.
TEST_F(PeriodStatSimTest, FailureKeepsLiveQuotes)
{
    ShowRows(Range(10, 3));
    // The first rule gives no reply at all. The second replies with 'e' (0x65) but with code 1
    // instead of the 8 that was asked for.
    for (const char* pszRule : {"lost", "reply 6501000000000000000000"})
    {
        ASSERT_EQ("OK", m_sim.Control(std::string("on e 8 times=1 ") + pszRule).substr(0, 2));
        Start();
        EXPECT_EQ(std::vector<std::string>{"网络忙，请稍后再试!"}, Boxes()) << pszRule;
        EXPECT_EQ(1, m_pPane->m_nMode);
        EXPECT_FALSE(m_pPane->m_bRefreshing);
        EXPECT_EQ(0, m_pPane->m_nRowOrder);
    }
}

// Ending returns the rows to their unsorted order, registers exactly the visible goods
// again and writes the live values.
TEST_F(PeriodStatSimTest, EndingRestoresTheOrderAndRegistersTheVisibleGoods)
{
    std::vector<PeriodStatRecord> records;
    // The volumes fall from 90 for goods 10 to 51 for goods 49, so sorting them ascending turns
    // the rows right round.
    for (WORD id = 10; id < 50; id++)
        records.push_back(StatRecord(id, 1000, 1000, 100 - id));
    ShowRows(Range(10, 40));
    const int nVisible = m_pPane->m_nVisibleRows;
    ASSERT_GT(nVisible, 2);
    // Some rows must lie out of view; otherwise registering the visible goods could not be told
    // from registering all 40.
    ASSERT_LT(nVisible, 40);
    ASSERT_EQ("OK", m_sim.Control("on e 8 times=1 body " + RecordsHex(records)).substr(0, 2));
    Start();
    ASSERT_EQ(2, m_pPane->m_nMode);
    const int nVolume = m_pPane->GetTitleColumn(13);
    ASSERT_EQ(0, m_pPane->OnStatHeaderClick(nVolume));
    ASSERT_EQ(49, m_pPane->m_pItems->GetGoodsId(1)) << "sorted ascending by volume";
    // Counted just before End, because showing the rows has already registered goods.
    const long nBefore = Count("101 2");
    End();
    EXPECT_EQ(Range(10, 40), RowGoods());
    EXPECT_EQ(nBefore + 1, Count("101 2")) << "one registration";
    EXPECT_EQ(Registration(Range(10, nVisible), Range(10, nVisible)), Answer(m_sim.Control("last 101 2")));
    std::string strRegistered = "OK";
    for (WORD id : Range(10, nVisible))
        strRegistered += " " + std::to_string(id);
    EXPECT_EQ(strRegistered, m_sim.Control("registered zhang"));
    EXPECT_EQ(1, m_pPane->m_nMode);
    EXPECT_EQ(0, m_pPane->m_nRowOrder);
    EXPECT_FALSE(m_pPane->m_bRefreshing);
    EXPECT_EQ(0, m_pPane->m_nStatSortColumn);
    EXPECT_EQ(2, m_pPane->m_grid.GetItemImage(0, nVolume));
    EXPECT_FALSE(m_pPane->m_pItems->HasSavedOrder());
    // The records are dropped too, so no later drawing of a row can find a statistic for these
    // goods.
    EXPECT_EQ(nullptr, GpGoodsPriceManager->FindPeriodStat(10));
    EXPECT_NE("90", Cell(1, 13)) << "the statistics' volume of goods 10 is gone";
    // The live last price is back in the first row.
    std::vector<BYTE> quote = outsidetest::FromHex(Answer(m_sim.Control("quote 10")));
    ASSERT_EQ(sizeof(CGoodsPriceItem), quote.size());
    CGoodsPriceItem item;
    memcpy(&item, quote.data(), sizeof(item));
    EXPECT_EQ(std::string(Gf_ScaledIntToString(item.m_Tick.m_nPrice, item.m_byDecimals, 10, TRUE)), Cell(1, 6));
    EXPECT_TRUE(Boxes().empty());
}

// The simulator's own records: the change and ratio against the period's reference price,
// and the period's last price, with the goods' decimals.
TEST_F(PeriodStatSimTest, TheServersRecordsShowChangeRatioAndLastPrice)
{
    // No rule is set in the simulator, so the reply is its own, made for the default dates of the
    // dialog.
    ShowRows(Range(10, 4));
    Start();
    ASSERT_EQ(2, m_pPane->m_nMode);
    for (int nRow = 1; nRow <= 4; nRow++)
    {
        const WORD wGoodsId = RowGoods()[nRow - 1];
        SCOPED_TRACE(wGoodsId);
        const PeriodStatRecord* pRecord = GpGoodsPriceManager->FindPeriodStat(wGoodsId);
        ASSERT_NE(nullptr, pRecord);
        const std::vector<BYTE> live = outsidetest::FromHex(Answer(m_sim.Control("quote " + std::to_string(wGoodsId))));
        // The size is checked first because the next lines read at fixed offsets: the price unit
        // at byte 260 and the decimals at 261.
        ASSERT_EQ(264u, live.size());
        EXPECT_EQ(live[260], pRecord->m_byPriceUnit);
        EXPECT_EQ(live[261], pRecord->m_byDecimals);
        // A zero reference would leave the cells empty and make the ratio below divide by zero.
        ASSERT_GT(pRecord->m_nRefPrice, 0);
        ASSERT_GT(pRecord->m_nLastPrice, 0);
        // Computed in 64 bits, since the ratio multiplies the change by 10000, which can pass the
        // range of an int. The sign goes into the mark and the amount is formatted without it.
        const long long nChange = (long long)pRecord->m_nLastPrice - pRecord->m_nRefPrice;
        const std::string strMark = nChange > 0 ? "+" : (nChange < 0 ? "-" : " ");
        const int nDecimals = pRecord->m_byDecimals;
        EXPECT_EQ(strMark + (LPCTSTR)Gf_ScaledIntToString(int(llabs(nChange)), nDecimals, 10, TRUE), Cell(nRow, 20));
        EXPECT_EQ(strMark + (LPCTSTR)Gf_ScaledIntToString(int(llabs(nChange) * 10000 / pRecord->m_nRefPrice), 2, 10, TRUE),
                  Cell(nRow, 21));
        EXPECT_EQ((LPCTSTR)Gf_ScaledIntToString(pRecord->m_nLastPrice, nDecimals, 10, TRUE), Cell(nRow, 6));
        // Shows that the decimals are not zero, so the match above is more than a comparison of
        // bare whole numbers.
        EXPECT_NE(std::string::npos, Cell(nRow, 6).find('.')) << "with the goods' decimals";
    }
}
