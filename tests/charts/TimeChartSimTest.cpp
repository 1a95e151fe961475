// The intraday time chart over its volume chart (and a tick chart over a volume
// chart) in a chart pane of the main
// frame's page against the information simulator, the simulator and the
// terminal's clock both standing in the morning session: what the pane paints
// from the day's minute bars, after deals at chosen times, after a market clear
// of the goods' exchange (no lines until the next deal) and after a clear or a
// close of another exchange (nothing changes).
#include "FrameLinkSimFixture.h"

#include "ChartTestSupport.h"
#include "GdiTestSupport.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "HisDataTestSupport.h"
#include "PeriodRecord.h"
#include "SpecialVolumeChart.h"
#include "TickChart.h"
#include "TickRecord.h"
#include "TimeChart.h"
#include "TimeHelpers.h"
#include "ZoneTime.h"

#include <algorithm>

#include <string>
#include <vector>

namespace
{
using namespace framelinksim;

// Wednesday 16 December 2026, 10:00:30 Beijing time.
const long long SIM_NOW = 1797386430;
const int PERIOD = 1;
const int PANE_WIDTH = 600, PANE_HEIGHT = 400;

// The terminal's clock at the simulator's: the start time given, moving with the real clock.
class CShiftedClock : public CClockSource
{
public:
    explicit CShiftedClock(long long nUnixTime)
    {
        FILETIME ft;
        m_real.GetSystemTimeAsFileTime(&ft);
        const long long nNow = (long long)(((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
        m_nOffset = (nUnixTime + 11644473600LL) * 10000000LL - nNow;
        AfxSetClockSource(this);
    }
    ~CShiftedClock() override { AfxSetClockSource(nullptr); }
    void GetSystemTimeAsFileTime(FILETIME* pFileTime) override
    {
        m_real.GetSystemTimeAsFileTime(pFileTime);
        ULONGLONG n = (((ULONGLONG)pFileTime->dwHighDateTime << 32) | pFileTime->dwLowDateTime) + m_nOffset;
        pFileTime->dwLowDateTime = (DWORD)n;
        pFileTime->dwHighDateTime = (DWORD)(n >> 32);
    }
    DWORD GetTickCount() override { return m_real.GetTickCount(); }

private:
    CSystemClockSource m_real;
    long long m_nOffset = 0;
};

class TimeChartPushSim : public FrameLinkSimTest
{
protected:
    std::unique_ptr<CShiftedClock> m_clock;
    CGraphPane* m_pPane = nullptr;
    CTimeChart* m_pTime = nullptr;
    CSpecialVolumeChart* m_pVolume = nullptr;
    WORD m_wGoodsId = 0;

    // The simulator's and the terminal's time at the start (Unix time).
    virtual long long SimNow() const { return SIM_NOW; }
    // The goods shown.
    virtual const char* GoodsCode() const { return "600042"; } // exchange 12: 09:30-11:30, 13:00-15:00
    // The minute bars in the cache before the first paint.
    virtual int HistoryCount() const { return 400; }

    std::string SimOptions() const override
    {
        return FrameLinkSimTest::SimOptions() + " --now " + std::to_string(SimNow());
    }

    void SetUp() override
    {
        m_clock.reset(new CShiftedClock(SimNow()));
        FrameLinkSimTest::SetUp();
        if (HasFatalFailure())
            return;
        Control("rate 0");
        m_wGoodsId = GoodsOf(GoodsCode());
        ASSERT_NE(0, m_wGoodsId);
        // The time chart above its volume chart, as the pane's command for the time chart lays them.
        m_pPane = new CGraphPane;
        m_pPane->m_nPeriod = PERIOD;
        m_pPane->m_wGoodsId = m_wGoodsId;
        m_pTime = new CTimeChart(CRect(0, PANE_HEIGHT, PANE_WIDTH, 150), m_pPane);
        m_pVolume = new CSpecialVolumeChart(CRect(0, 149, PANE_WIDTH, 0), m_pPane);
        m_pPane->m_arGraphs.Add(m_pTime);
        m_pPane->m_arGraphs.Add(m_pVolume);
        CPage* pPage = m_pFrame->GetPage();
        ASSERT_TRUE(::IsWindow(pPage->GetSafeHwnd()));
        pPage->ResetLayout(1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 0, m_pPane, WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
                std::string strAnswer = " " + m_sim.Control("registered zhang") + " ";
                for (char& ch : strAnswer)
                    if (ch == ',')
                        ch = ' ';
                return strAnswer.find(" " + std::to_string(m_wGoodsId) + " ") != std::string::npos;
            },
            8000));
        m_pApp->m_pMainWnd = m_pFrame;
        m_pFrame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // The day's minute bars in the cache, the pane painted over them.
        hisdatatest::Ask(*GpGraphDataMgr, m_wGoodsId, PERIOD, HistoryCount(), m_pPane);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pPane->GetPendingHisRequests().empty(); }, 8000));
        Repaint();
    }
    void TearDown() override
    {
        if (m_pApp != nullptr)
            m_pApp->m_pMainWnd = nullptr;
        FrameLinkSimTest::TearDown();
        m_clock.reset();
    }

    void Repaint()
    {
        m_pPane->Invalidate(FALSE);
        m_pPane->UpdateWindow();
        WindowTest::DrainMessages();
    }

    // The pane's client pixels as the screen shows them.
    struct Picture
    {
        CRect rcClient;
        std::vector<DWORD> bits;
        COLORREF At(int x, int y) const
        {
            if (x < 0 || y < 0 || x >= rcClient.Width() || y >= rcClient.Height())
                return CLR_INVALID;
            const DWORD v = bits[(size_t)y * rcClient.Width() + x];
            return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
    };
    Picture Shot()
    {
        ::GdiFlush();
        Picture picture;
        m_pPane->GetClientRect(&picture.rcClient);
        CClientDC dc(m_pPane);
        CDibCanvas canvas(picture.rcClient.Width(), picture.rcClient.Height());
        canvas.m_dc.BitBlt(0, 0, picture.rcClient.Width(), picture.rcClient.Height(), &dc, 0, 0, SRCCOPY);
        picture.bits = canvas.Snapshot();
        return picture;
    }
    // A graph's plot in client pixels.
    CRect PlotOf(CGraph* pGraph)
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        CRect rc = pGraph->m_rectPlot;
        dc.LPtoDP(&rc);
        rc.NormalizeRect();
        return rc;
    }
    // The client x of a minute slot of the time chart.
    int SlotX(int nSlot)
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        CPoint pt(m_pTime->m_rectPlot.left + (int)((float)nSlot * m_pTime->m_fBarWidth), 0);
        dc.LPtoDP(&pt);
        return pt.x;
    }
    // The client y of a price of the time chart.
    int PriceY(INT32 nPrice)
    {
        AnalysisPoint value;
        value.m_fValue = (float)nPrice / (float)Gf_PowerOfTen(m_pTime->m_wDecimals);
        POINT pt = {0, 0};
        m_pTime->ValueToY(&value, &pt, 1, 2);
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        dc.LPtoDP(&pt, 1);
        return pt.y;
    }
    COLORREF PriceColour()
    {
        COLORREF cr = m_pTime->GetLineColor(0);
        return cr == m_pPane->m_crBackground ? (~cr & 0xFFFFFF) : cr;
    }
    // The columns of a plot that hold a colour, from its left (-1: none).
    static int RightmostColumnWith(const Picture& picture, const CRect& rcPlot, COLORREF cr)
    {
        for (int x = rcPlot.right - 1; x >= rcPlot.left; x--)
            for (int y = rcPlot.top; y < rcPlot.bottom; y++)
                if (picture.At(x, y) == cr)
                    return x;
        return -1;
    }
    static int CountIn(const Picture& picture, const CRect& rc, COLORREF cr)
    {
        int n = 0;
        for (int x = rc.left; x < rc.right; x++)
            for (int y = rc.top; y < rc.bottom; y++)
                n += picture.At(x, y) == cr;
        return n;
    }
    static int ChangedPixels(const Picture& a, const Picture& b)
    {
        if (a.bits.size() != b.bits.size())
            return -1;
        int n = 0;
        for (size_t i = 0; i < a.bits.size(); i++)
            n += a.bits[i] != b.bits[i];
        return n;
    }
    // Whether the colour stands within a few pixels of a point.
    static bool Near(const Picture& picture, int x, int y, COLORREF cr, int nReach = 2)
    {
        for (int dx = -nReach; dx <= nReach; dx++)
            for (int dy = -nReach; dy <= nReach; dy++)
                if (picture.At(x + dx, y + dy) == cr)
                    return true;
        return false;
    }
    int NewestSlot() { return m_pTime->TimeToMinuteIndex(m_pTime->m_pRecords[m_pTime->m_iCurrentScreenDataCount - 1]); }
    const CPeriodRecord& Newest() { return m_pTime->m_pRecords[m_pTime->m_iCurrentScreenDataCount - 1]; }
    // n deals of the goods, SECONDS apart after the later of the simulator's now and the last deal.
    long Trade(int nCount, int nSeconds)
    {
        const std::string strAnswer = Control("trade zhang " + std::to_string(m_wGoodsId) + " " +
                                              std::to_string(nCount) + " " + std::to_string(nSeconds));
        return strAnswer.size() > 3 ? atol(strAnswer.c_str() + 3) : 0;
    }
    // The pane took the newest bar the cache made of the simulator's last deal.
    bool WaitForDeal(long nTime)
    {
        const INT32 nMinute = (INT32)Gf_BeijingMinuteStart(nTime);
        return testsupport::PumpUntil(
            [&] {
                WindowTest::DrainMessages();
                return m_pTime->m_pRecords != NULL && m_pTime->m_iCurrentScreenDataCount > 0 &&
                       (INT32)Gf_BeijingMinuteStart(Newest().m_time) == nMinute &&
                       m_pVolume->m_pRecords != NULL && m_pVolume->m_iCurrentScreenDataCount == m_pTime->m_iCurrentScreenDataCount;
            },
            8000);
    }
    CGoodsPriceExItem* Item() { return GpGoodsPriceManager->FindItem(m_wGoodsId); }
};
// The chart opened at a given Beijing time, for a goods of a given exchange.
struct HourCase
{
    const char* pszCode;
    int nDay;  // of December 2026 (16 a Wednesday, 19 a Saturday, 21 a Monday)
    int nHour; // Beijing time, at minute 40
};

class TimeChartAtHourSim : public TimeChartPushSim, public ::testing::WithParamInterface<HourCase>
{
protected:
    long long SimNow() const override
    {
        return (long long)CZoneTime::MakeTime(2026, 12, GetParam().nDay, GetParam().nHour, 40, 0);
    }
    const char* GoodsCode() const override { return GetParam().pszCode; }
    // The chart asks its own: the cache starts with a few days of minutes.
    int HistoryCount() const override { return 2000; }
};

std::vector<HourCase> EveryHourOfBothCalendars()
{
    std::vector<HourCase> cases;
    for (const char* pszCode : {"cu2701", "600042"})
    {
        for (int nHour = 0; nHour < 24; nHour++)
            cases.push_back({pszCode, 16, nHour});
        cases.push_back({pszCode, 19, 1});  // Saturday, after Friday's night session
        cases.push_back({pszCode, 19, 11}); // Saturday noon
        cases.push_back({pszCode, 21, 8});  // Monday before the open
    }
    return cases;
}

std::string HourCaseName(const ::testing::TestParamInfo<HourCase>& info)
{
    return std::string(info.param.pszCode) + "_day" + std::to_string(info.param.nDay) + "_" +
           std::to_string(info.param.nHour) + "h40";
}
} // namespace

// At any hour, in a session or not, the chart shows one trading day's minutes
// within the exchange's sessions (the newest day that has begun), with its price
// line painted, also after a deal outside the sessions.
TEST_P(TimeChartAtHourSim, ShowsTheLastSessionsMinutesAtEveryHour)
{
    const CTime now = CTime::FromTime32((INT32)SimNow());
    const int nNow = now.GetHour() * 100 + now.GetMinute();
    const int nOpen = m_pTime->m_wSession1Start;
    ASSERT_NE(0, nOpen) << "the exchange's sessions";
    // The trading day shown: today's once its first session began, on a weekday; else the weekday before.
    CTime day(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    if (nNow < nOpen || day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7)
        day -= CTimeSpan(1, 0, 0, 0);
    while (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7)
        day -= CTimeSpan(1, 0, 0, 0);
    const CTime open(day.GetYear(), day.GetMonth(), day.GetDay(), nOpen / 100, nOpen % 100, 0);
    const WORD wEnd = m_pTime->m_wSession2End != 0 ? m_pTime->m_wSession2End : m_pTime->m_wSession1End;
    const CTime close(day.GetYear(), day.GetMonth(), day.GetDay(), wEnd / 100, wEnd % 100, 0);
    auto check = [&](const char* pszWhen) {
        SCOPED_TRACE(pszWhen);
        ASSERT_NE(nullptr, m_pTime->m_pRecords);
        ASSERT_GT(m_pTime->m_iCurrentScreenDataCount, 0);
        EXPECT_EQ(open.GetTime(), m_pTime->m_tSessionStart.GetTime());
        // The session whole, from its first minute.
        EXPECT_LE((m_pTime->m_pRecords[0].GetTime() - open).GetTotalMinutes(), 1)
            << (LPCTSTR)m_pTime->m_pRecords[0].GetTime().Format("%m-%d %H:%M");
        for (int i = 0; i < m_pTime->m_iCurrentScreenDataCount; i++)
        {
            const CTime t = m_pTime->m_pRecords[i].GetTime();
            EXPECT_TRUE(t >= open && t <= close) << i << ": " << (LPCTSTR)t.Format("%Y-%m-%d %H:%M");
        }
        const CRect rcPrice = PlotOf(m_pTime);
        EXPECT_GT(CountIn(Shot(), rcPrice, PriceColour()), rcPrice.Width() / 20)
            << "the price line: " << m_pTime->m_iCurrentScreenDataCount << " records from "
            << (LPCTSTR)m_pTime->m_pRecords[0].GetTime().Format("%m-%d %H:%M") << " to "
            << (LPCTSTR)m_pTime->m_pRecords[m_pTime->m_iCurrentScreenDataCount - 1].GetTime().Format("%m-%d %H:%M") << ", range "
            << m_pTime->m_fMinGraphValue << " to " << m_pTime->m_fMaxGraphValue << ", first close "
            << m_pTime->m_pRecords[0].m_nClose << ", index " << m_pTime->m_nFirstIndex << ".." << m_pTime->m_nLastIndex;
    };
    check("first paint");
    // A deal at the simulator's now (exchanges do not trade at weekends), then a full repaint.
    if (now.GetDayOfWeek() == 1 || now.GetDayOfWeek() == 7)
        return;
    Trade(1, 1);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            WindowTest::DrainMessages();
            const CGoodsPriceExItem* pItem = Item();
            return pItem != NULL && pItem->m_PriceItem.m_Tick.m_time >= (INT32)SimNow();
        },
        8000));
    testsupport::PumpFor(200);
    WindowTest::DrainMessages();
    check("after a live deal");
    Repaint();
    check("repainted after the deal");
}

INSTANTIATE_TEST_SUITE_P(Hours, TimeChartAtHourSim, ::testing::ValuesIn(EveryHourOfBothCalendars()), HourCaseName);

TEST_F(TimeChartPushSim, PaintsTheDayThenDealsAtTheirMinutesAndNoLinesAfterAMarketClearUntilTheNextDeal)
{
    // First paint: the bars of the day from 09:30 to the simulator's minute 10:00, the older days left out.
    ASSERT_GT(m_pTime->m_iCurrentScreenDataCount, 0);
    const CTime firstBar = m_pTime->m_pRecords[0].GetTime();
    EXPECT_EQ(firstBar.GetTime(), (long long)CZoneTime::MakeTime(2026, 12, 16, 9, 30, 0));
    EXPECT_EQ(NewestSlot(), 30);
    EXPECT_EQ(m_pTime->m_iCurrentScreenDataCount, 31);
    EXPECT_EQ(m_pTime->m_wMinuteCount, 242);
    EXPECT_EQ(m_pTime->m_nFirstIndex, -30);
    EXPECT_EQ(m_pVolume->m_iCurrentScreenDataCount, 31);
    const CRect rcPrice = PlotOf(m_pTime), rcVolume = PlotOf(m_pVolume);
    ASSERT_GT(rcPrice.Width(), 400);
    const COLORREF crPrice = PriceColour();
    Picture first = Shot();
    // The price line runs from the first minute to the newest one, at its close, and no further.
    EXPECT_TRUE(Near(first, SlotX(30), PriceY(Newest().m_nClose), crPrice));
    EXPECT_TRUE(Near(first, SlotX(1), PriceY(m_pTime->m_pRecords[1].m_nClose), crPrice));
    EXPECT_LE(RightmostColumnWith(first, rcPrice, crPrice), SlotX(30) + 1);
    EXPECT_GE(RightmostColumnWith(first, rcPrice, crPrice), SlotX(30) - 1);
    // A volume bar at every minute up to the newest: rising, falling or equal colours, none later
    // (the dotted break line at 11:30 left aside: its colour may be one of theirs).
    const COLORREF crBars[3] = {m_pPane->m_crRise, m_pPane->m_crFall, m_pPane->m_crEqual};
    const int xBreak = SlotX(120);
    auto rightmostBar = [&](const Picture& picture) {
        int x = -1;
        for (COLORREF cr : crBars)
        {
            CRect rcLeft = rcVolume, rcRight = rcVolume;
            rcLeft.right = xBreak - 1;
            rcRight.left = xBreak + 2;
            x = std::max({x, RightmostColumnWith(picture, rcLeft, cr), RightmostColumnWith(picture, rcRight, cr)});
        }
        return x;
    };
    const int nBarHalf = std::max(2, rcVolume.Width() / 240) / 2 + 1;
    EXPECT_GE(rightmostBar(first), SlotX(30) - nBarHalf);
    EXPECT_LE(rightmostBar(first), SlotX(30) + nBarHalf);

    // A deal a minute later: a new bar at 10:01 (slot 31), the line and a volume bar extended to it.
    const long nDeal = Trade(1, 60);
    ASSERT_TRUE(WaitForDeal(nDeal)) << nDeal;
    EXPECT_EQ(NewestSlot(), 31);
    EXPECT_EQ(m_pTime->m_nFirstIndex, -31);
    EXPECT_EQ(Newest().m_nClose, SimQuote(m_sim, m_wGoodsId).m_Tick.m_nPrice);
    Picture afterDeal = Shot();
    EXPECT_TRUE(Near(afterDeal, SlotX(31), PriceY(Newest().m_nClose), crPrice)) << nDeal;
    EXPECT_LE(RightmostColumnWith(afterDeal, rcPrice, crPrice), SlotX(31) + 1);
    EXPECT_GE(RightmostColumnWith(afterDeal, rcPrice, crPrice), SlotX(31) - 1);
    EXPECT_GE(rightmostBar(afterDeal), SlotX(31) - nBarHalf);
    EXPECT_LE(rightmostBar(afterDeal), SlotX(31) + nBarHalf);
    // A deal in the same minute: still slot 31, the bar's close the new price.
    const long nSameMinute = Trade(1, 1);
    ASSERT_EQ(Gf_BeijingMinuteStart(nSameMinute), Gf_BeijingMinuteStart(nDeal));
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            WindowTest::DrainMessages();
            return Newest().m_nClose == SimQuote(m_sim, m_wGoodsId).m_Tick.m_nPrice &&
                   Item() != NULL && Item()->m_PriceItem.m_Tick.m_time == nSameMinute;
        },
        8000));
    WindowTest::DrainMessages();
    EXPECT_EQ(NewestSlot(), 31);
    Picture sameMinute = Shot();
    EXPECT_TRUE(Near(sameMinute, SlotX(31), PriceY(Newest().m_nClose), crPrice));
    EXPECT_LE(RightmostColumnWith(sameMinute, rcPrice, crPrice), SlotX(31) + 1);

    // A clear and a close of another exchange change nothing.
    const Picture before = Shot();
    Control("push-market-close zhang 13");
    Control("push-market-clear zhang 13,1");
    testsupport::PumpFor(300);
    WindowTest::DrainMessages();
    EXPECT_FALSE(m_pTime->m_bQuoteCleared);
    EXPECT_EQ(Item()->m_PriceItem.m_byCleared, 0);
    EXPECT_EQ(ChangedPixels(Shot(), before), 0) << "the pane changed";

    // A market clear of the goods' exchange: no price line, no volume bars.
    Control("push-market-clear zhang 12");
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            WindowTest::DrainMessages();
            return m_pTime->m_bQuoteCleared && Item() != NULL && Item()->m_PriceItem.m_byCleared != 0;
        },
        8000))
        << m_pTime->m_bQuoteCleared << " " << (int)Item()->m_PriceItem.m_byCleared << " " << (int)Item()->m_pGoods->m_byExchange;
    WindowTest::DrainMessages();
    Picture cleared = Shot();
    EXPECT_EQ(CountIn(cleared, rcPrice, crPrice), 0);
    EXPECT_EQ(rightmostBar(cleared), -1);
    // Repainted, it stays empty.
    Repaint();
    cleared = Shot();
    EXPECT_EQ(CountIn(cleared, rcPrice, crPrice), 0);
    EXPECT_EQ(rightmostBar(cleared), -1);

    // The next deal brings the lines back, up to its minute.
    const long nAfterClear = Trade(1, 60);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            WindowTest::DrainMessages();
            return Item()->m_PriceItem.m_byCleared == 0 && !m_pTime->m_bQuoteCleared && m_pTime->m_pRecords != NULL &&
                   Gf_BeijingMinuteStart(Newest().m_time) == Gf_BeijingMinuteStart(nAfterClear);
        },
        8000))
        << m_pTime->m_bQuoteCleared;
    WindowTest::DrainMessages();
    EXPECT_EQ(NewestSlot(), 32);
    Picture back = Shot();
    EXPECT_TRUE(Near(back, SlotX(32), PriceY(Newest().m_nClose), crPrice));
    EXPECT_GE(RightmostColumnWith(back, rcPrice, crPrice), SlotX(32) - 1);
    EXPECT_LE(RightmostColumnWith(back, rcPrice, crPrice), SlotX(32) + 1);
    EXPECT_GE(rightmostBar(back), SlotX(32) - nBarHalf);
}

TEST_F(TimeChartPushSim, ATickChartOverAVolumeChartTakesDealsAndAnotherExchangesCloseChangesNothing)
{
    // The pane made over again for ticks: a tick chart over a volume chart, as the pane's chart commands make them.
    for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
        delete (CGraph*)m_pPane->m_arGraphs[i];
    m_pPane->m_arGraphs.RemoveAll();
    m_pTime = nullptr;
    m_pVolume = nullptr;
    m_pPane->m_nPeriod = 0;
    CTickChart* pTick = new CTickChart(CRect(0, PANE_HEIGHT, PANE_WIDTH, 150), m_pPane);
    CVolumeChart* pVolume = new CVolumeChart(CRect(0, 149, PANE_WIDTH, 0), m_pPane);
    m_pPane->m_arGraphs.Add(pTick);
    m_pPane->m_arGraphs.Add(pVolume);
    hisdatatest::Ask(*GpGraphDataMgr, m_wGoodsId, 0, 400, m_pPane);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pPane->GetPendingHisRequests().empty(); }, 8000));
    Repaint();
    ASSERT_GE(pTick->m_nLastIndex, pTick->m_nFirstIndex);
    const CRect rcTick = PlotOf(pTick);
    const COLORREF crLine = pTick->m_crLine[0];
    auto clientPoint = [&](int x, int y) {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        CPoint pt(x, y);
        dc.LPtoDP(&pt);
        return pt;
    };
    auto priceY = [&](INT32 nPrice) {
        AnalysisPoint value;
        value.m_fValue = (float)nPrice / (float)Gf_PowerOfTen(pTick->GetDecimals());
        POINT pt = {0, 0};
        pTick->ValueToY(&value, &pt, 1, 2);
        return clientPoint(0, pt.y).y;
    };
    // First paint: the line ends at the newest tick's price; the volume chart has its bars.
    Picture first = Shot();
    EXPECT_GT(CountIn(first, rcTick, crLine), 50);
    const CRect rcBars = PlotOf(pVolume);
    EXPECT_GT(rcBars.Width() * rcBars.Height() - CountIn(first, rcBars, m_pPane->m_crBackground), 50);
    const CTickRecord* pNewest = (const CTickRecord*)GpGraphDataMgr->GetLastRecord(NULL, m_wGoodsId, 0);
    ASSERT_NE(nullptr, pNewest);
    CPoint ptEnd = clientPoint(pTick->m_xLastTick, pTick->m_yLastTick);
    EXPECT_TRUE(Near(first, ptEnd.x, ptEnd.y, crLine));
    EXPECT_LE(abs(ptEnd.y - priceY(pNewest->m_nPrice)), 1);
    EXPECT_LE(RightmostColumnWith(first, rcTick, crLine), ptEnd.x + 1);

    // A deal: the line goes on to the deal's price and ends there.
    const long nDeal = Trade(1, 5);
    const INT32 nDealPrice = SimQuote(m_sim, m_wGoodsId).m_Tick.m_nPrice;
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            WindowTest::DrainMessages();
            const CTickRecord* p = (const CTickRecord*)GpGraphDataMgr->GetLastRecord(NULL, m_wGoodsId, 0);
            return p != NULL && p->m_time == nDeal;
        },
        8000))
        << nDeal;
    WindowTest::DrainMessages();
    Picture afterDeal = Shot();
    ptEnd = clientPoint(pTick->m_xLastTick, pTick->m_yLastTick);
    EXPECT_TRUE(Near(afterDeal, ptEnd.x, ptEnd.y, crLine)) << ptEnd.x << " " << ptEnd.y;
    EXPECT_LE(abs(ptEnd.y - priceY(nDealPrice)), 1) << nDealPrice;
    // Nothing right of it (the window may have scrolled the newest tick left).
    EXPECT_LE(RightmostColumnWith(afterDeal, rcTick, crLine), ptEnd.x + 1);

    // Another exchange's close changes nothing.
    Control("push-market-close zhang 13");
    testsupport::PumpFor(300);
    WindowTest::DrainMessages();
    EXPECT_EQ(ChangedPixels(Shot(), afterDeal), 0);
}
