#pragma once
// Helpers of the history assembly and live merge tests: bars at session
// minutes and weekdays, bar files, history replies, a fixed clock, an exchange
// table, live price items served by a stand-in price manager, and a window
// that asks for history as a chart pane does.
#include "HistoryTestSupport.h"
#include "OutsideTestSupport.h"
#include "Clock.h"
#include "Wnd.h"
#include "ExchangeManager.h"
#include "GoodsPriceManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HisDataRequester.h"
#include "NetRequestManager.h"
#include "TimeHelpers.h"

#include <map>
#include <memory>
#include <vector>

namespace hisdatatest
{
using historytest::Beijing;

inline CPeriodRecord Bar(INT32 nTime, INT32 nOpen, INT32 nHigh, INT32 nLow, INT32 nClose, INT32 nVolume = 10,
                         INT32 nAmount = 100)
{
    CPeriodRecord bar;
    bar.m_time = nTime;
    bar.m_nOpen = nOpen;
    bar.m_nHigh = nHigh;
    bar.m_nLow = nLow;
    bar.m_nClose = nClose;
    bar.m_nVolume = nVolume;
    bar.m_nAmount = nAmount;
    return bar;
}

inline INT32 T(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond = 0)
{
    return Beijing(nYear, nMonth, nDay, nHour, nMinute, nSecond).GetTime32();
}

// Calls fnDay with the start (0:00 Beijing time) of each weekday from the given
// day on, until it returns false.
template <class DayFunction>
void ForEachWeekday(int nYear, int nMonth, int nDay, DayFunction fnDay)
{
    for (__time64_t day = Gf_BeijingDayStart(Beijing(nYear, nMonth, nDay, 0, 0).GetTime());; day += SECONDS_PER_DAY)
    {
        BEIJING_TIME_FIELDS fields;
        Gf_SplitBeijingTime(day, fields);
        if (fields.nDayOfWeek != 1 && fields.nDayOfWeek != 7 && !fnDay(day))
            return;
    }
}

// One-minute bars at the session minutes 9:00-11:29 and 13:00-14:59 of the
// weekdays from the given day on; prices walk by the index so every bar differs.
inline std::vector<CPeriodRecord> SessionMinuteBars(int nYear, int nMonth, int nDay, int nCount)
{
    std::vector<CPeriodRecord> bars;
    if (nCount <= 0)
        return bars;
    ForEachWeekday(nYear, nMonth, nDay,
                   [&](__time64_t day)
                   {
                       for (int nMinute = 9 * 60; nMinute < 15 * 60 && int(bars.size()) < nCount; ++nMinute)
                       {
                           if (nMinute >= 11 * 60 + 30 && nMinute < 13 * 60)
                               continue;
                           const INT32 n = INT32(bars.size());
                           const INT32 nPrice = 1000 + (n * 7) % 50;
                           bars.push_back(Bar(INT32(day + nMinute * 60), nPrice, nPrice + 5, nPrice - 5, nPrice + 1,
                                              10 + n % 7, 500 + n));
                       }
                       return int(bars.size()) < nCount;
                   });
    return bars;
}

// Day bars (0:00) of the weekdays from the given day on.
inline std::vector<CPeriodRecord> WeekdayBars(int nYear, int nMonth, int nDay, int nCount)
{
    std::vector<CPeriodRecord> bars;
    if (nCount <= 0)
        return bars;
    ForEachWeekday(nYear, nMonth, nDay,
                   [&](__time64_t day)
                   {
                       const INT32 n = INT32(bars.size());
                       bars.push_back(
                           Bar(INT32(day), 2000 + n % 30, 2050 + n % 30, 1950 + n % 30, 2010 + n % 30, 100, 7000));
                       return int(bars.size()) < nCount;
                   });
    return bars;
}

// A bar file: header and records.
inline std::vector<BYTE> BarFileBytes(const std::vector<CPeriodRecord>& bars)
{
    std::vector<BYTE> bytes;
    historytest::AppendU32(bytes, HIS_FILE_MAGIC);
    historytest::AppendU32(bytes, DWORD(56 + 56 * bars.size()));
    historytest::AppendU32(bytes, 56);
    bytes.resize(56, 0);
    const BYTE* p = reinterpret_cast<const BYTE*>(bars.data());
    bytes.insert(bytes.end(), p, p + bars.size() * sizeof(CPeriodRecord));
    return bytes;
}

inline std::vector<CPeriodRecord> BarsOfFile(const std::vector<BYTE>& bytes)
{
    std::vector<CPeriodRecord> bars;
    if (bytes.size() < 56)
        return bars;
    bars.resize((bytes.size() - 56) / 56);
    memcpy(bars.data(), bytes.data() + 56, bars.size() * 56);
    return bars;
}

// A 36-byte web record.
inline CWebPeriodRecord WebBar(INT32 nTime, INT32 nOpen, INT32 nHigh, INT32 nLow, INT32 nClose, INT32 nVolume,
                               INT32 nAmount, INT32 nThird, BYTE byFlags = 0, BYTE byInvalid = 0)
{
    CWebPeriodRecord web;
    web.m_time = nTime;
    web.m_nValues[0] = nOpen;
    web.m_nValues[1] = nHigh;
    web.m_nValues[2] = nLow;
    web.m_nValues[3] = nClose;
    web.m_nValues[4] = nVolume;
    web.m_nValues[5] = nAmount;
    web.m_nValues[6] = nThird;
    web.m_byFlags = byFlags;
    web.m_byInvalid = byInvalid;
    return web;
}

// A history reply 'e'/3: header, goods and period, position, count, records.
inline std::vector<BYTE> HisReply(WORD wGoodsId, int nPosition, const std::vector<CWebPeriodRecord>& records,
                                  int nCountField = -1)
{
    std::vector<BYTE> reply = {'e', 3, 0xFF, 0xFF};
    historytest::AppendU32(reply, 0);
    reply.push_back(0);
    reply.push_back(0);
    historytest::AppendU16(reply, wGoodsId);
    historytest::AppendU16(reply, 1);
    historytest::AppendU32(reply, DWORD(nPosition));
    historytest::AppendU16(reply, unsigned(nCountField >= 0 ? nCountField : int(records.size())));
    const BYTE* p = reinterpret_cast<const BYTE*>(records.data());
    reply.insert(reply.end(), p, p + records.size() * sizeof(CWebPeriodRecord));
    const DWORD dwLength = DWORD(reply.size());
    memcpy(&reply[4], &dwLength, 4);
    return reply;
}

// What the cache answers for a window of nCount records ending at nPos: the
// records (NULL when none), and the position and count they cover.
struct Answer
{
    void* pData;
    int nPos;
    int nCount;
    const CPeriodRecord* Bars() const { return static_cast<const CPeriodRecord*>(pData); }
    const CTickRecord* Ticks() const { return static_cast<const CTickRecord*>(pData); }
};

inline Answer Ask(CGraphDataMgr& cache, WORD wGoodsId, int nPeriod, int nCount, CWnd* pWnd = NULL, int nPos = -1)
{
    Answer answer;
    answer.nPos = nPos;
    answer.nCount = nCount;
    answer.pData = cache.GetData(&answer.nPos, &answer.nCount, wGoodsId, nPeriod, pWnd);
    return answer;
}

// A fixed clock while it lives.
class ClockScope
{
public:
    explicit ClockScope(const CTime& time)
    {
        m_clock.SetUnixTime(time.GetTime());
        AfxSetClockSource(&m_clock);
    }
    ~ClockScope() { AfxSetClockSource(nullptr); }
    void Set(const CTime& time) { m_clock.SetUnixTime(time.GetTime()); }

private:
    CFixedClockSource m_clock;
};

// An exchange table in GpExchangeManager while it lives.
class ExchangeScope
{
public:
    explicit ExchangeScope(const std::vector<CExchangeItem>& items)
    {
        m_pOld = GpExchangeManager;
        m_manager.SetExchanges(items.data(), int(items.size()));
        GpExchangeManager = &m_manager;
    }
    ~ExchangeScope() { GpExchangeManager = m_pOld; }

    static CExchangeItem Item(BYTE byCode, WORD wOpen1, WORD wClose1, WORD wOpen2, WORD wClose2)
    {
        CExchangeItem item;
        item.m_byCode = byCode;
        item.m_szName[0] = 'X';
        item.m_wOpen1 = wOpen1;
        item.m_wClose1 = wClose1;
        item.m_wOpen2 = wOpen2;
        item.m_wClose2 = wClose2;
        return item;
    }

private:
    CJXExchangeManager m_manager;
    CJXExchangeManager* m_pOld;
};

// A price manager whose items are the test's own, in GpGoodsPriceManager while it lives.
class TestPriceManager : public CGoodsPriceManager
{
public:
    TestPriceManager()
    {
        m_pOld = GpGoodsPriceManager;
        GpGoodsPriceManager = this;
    }
    ~TestPriceManager() override { GpGoodsPriceManager = m_pOld; }

    CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) override
    {
        auto it = m_items.find(wGoodsId);
        return it != m_items.end() ? it->second.get() : NULL;
    }
    // The goods' item (made with its goods record when missing).
    CGoodsPriceExItem& Item(WORD wGoodsId)
    {
        std::unique_ptr<CGoodsPriceExItem>& pItem = m_items[wGoodsId];
        if (!pItem)
        {
            pItem.reset(new CGoodsPriceExItem);
            pItem->m_PriceItem.m_wGoodsId = wGoodsId;
            pItem->m_pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
        }
        return *pItem;
    }
    // A trade: the tick's time, price and totals, the totals before it, flags.
    void Trade(WORD wGoodsId, INT32 nTime, INT32 nPrice, INT32 nVolume, INT32 nPrevVolume, INT32 nAmount,
               INT32 nPrevAmount, BYTE byFlags = 0)
    {
        CGoodsPriceItem& price = Item(wGoodsId).m_PriceItem;
        price.m_Tick.m_time = nTime;
        price.m_Tick.m_nPrice = nPrice;
        price.m_Tick.m_nSettlePrice = nPrice - 1;
        price.m_Tick.m_nVolume = nVolume;
        price.m_Tick.m_nAmount = nAmount;
        price.m_Tick.m_byFlags = byFlags;
        price.m_nPrevVolume = nPrevVolume;
        price.m_nPrevAmount = nPrevAmount;
    }

private:
    std::map<WORD, std::unique_ptr<CGoodsPriceExItem>> m_items;
    CGoodsPriceManager* m_pOld;
};

// The goods' price record as a running simulator has it now ("quote" control),
// into the test price manager's item of the goods.
inline void TakeSimQuote(outsidetest::InfoSimulator& sim, TestPriceManager& prices, WORD wGoodsId)
{
    const std::string strAnswer = sim.Control("quote " + std::to_string(wGoodsId));
    ASSERT_EQ(0, strAnswer.compare(0, 3, "OK "));
    const std::vector<BYTE> record = outsidetest::FromHex(strAnswer.substr(3));
    ASSERT_EQ(sizeof(CGoodsPriceItem), record.size());
    memcpy(&prices.Item(wGoodsId).m_PriceItem, record.data(), record.size());
}

// A window that asks for history, as the chart pane does; an asynchronous
// result is handed to the cache when it arrives.
class ChartWnd : public CWnd, public IHisDataRequester
{
public:
    ChartWnd(WORD wGoodsId, int nPeriod) : m_wGoodsId(wGoodsId), m_nPeriod(nPeriod)
    {
        CreateEx(0, NULL, "chart", WS_POPUP, 0, 0, 50, 50, NULL, NULL);
    }
    ~ChartWnd() override { DestroyWindow(); }

    WORD GetHisGoodsId() const override { return m_wGoodsId; }
    int GetHisPeriod() const override { return m_nPeriod; }

    WORD m_wGoodsId;
    int m_nPeriod;
    int m_nResults = 0; // WM_NETREQ_RESULT handled
    int m_nStored = 0;  // of them stored by the cache

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER + 700)
        {
            ++m_nResults;
            m_nStored += Gf_OnHisDataResult(this);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The program-wide switches of the cache, put back afterwards.
class SwitchScope
{
public:
    SwitchScope(BOOL bLocalBuffData, BOOL bAsync) : m_bOldLocal(g_bLocalBuffData), m_bOldAsync(g_bHisDataAsync)
    {
        g_bLocalBuffData = bLocalBuffData;
        g_bHisDataAsync = bAsync;
    }
    ~SwitchScope()
    {
        g_bLocalBuffData = m_bOldLocal;
        g_bHisDataAsync = m_bOldAsync;
    }

private:
    BOOL m_bOldLocal;
    BOOL m_bOldAsync;
};

// A history data manager in GpGraphDataMgr while it lives.
class CacheScope
{
public:
    CacheScope() : m_pOld(GpGraphDataMgr) { GpGraphDataMgr = &m_manager; }
    ~CacheScope() { GpGraphDataMgr = m_pOld; }
    CGraphDataMgr& operator*() { return m_manager; }
    CGraphDataMgr* operator->() { return &m_manager; }

private:
    CGraphDataMgr m_manager;
    CGraphDataMgr* m_pOld;
};

// The scopes a history test sets up, released by Release() in the order that
// undoes them (the cache first, the model folder last).
struct HisDataScopes
{
    std::unique_ptr<historytest::ModelScope> m_pScope;
    std::unique_ptr<ExchangeScope> m_pExchanges;
    std::unique_ptr<TestPriceManager> m_pPrices;
    std::unique_ptr<historytest::AppModeScope> m_pMode;
    std::unique_ptr<SwitchScope> m_pSwitches;
    std::unique_ptr<ClockScope> m_pClock;
    std::unique_ptr<CacheScope> m_pCache;

    void Release()
    {
        m_pCache.reset();
        m_pClock.reset();
        m_pSwitches.reset();
        m_pMode.reset();
        m_pPrices.reset();
        m_pExchanges.reset();
        m_pScope.reset();
    }
    // A file of the model folder's Data folder.
    std::wstring FileOf(const std::wstring& strName) const { return m_pScope->WidePathOf(L"Data\\" + strName); }
    // The goods' history file of the suffix ("15M.dat", "D.dat"...): id and code, then the suffix.
    std::wstring HistoryFileOf(WORD wGoodsId, const wchar_t* pszSuffix) const
    {
        const CGoodsMainInfo* pInfo = m_pScope->Goods()->GetGoodsMainInfo(wGoodsId);
        char szCode[10] = {};
        const_cast<CGoodsMainInfo*>(pInfo)->GetCode(szCode);
        std::wstring strName = std::to_wstring(wGoodsId);
        for (const char* p = szCode; *p != '\0'; ++p)
            strName += wchar_t(*p);
        return FileOf(strName + pszSuffix);
    }
    // Online against a running simulator at the time nNow: a test price manager,
    // the switches, an empty cache, and the request manager pointed at the
    // simulator with the model folder's paths, as the program's.
    void GoOnline(outsidetest::InfoSimulator& sim, CNetRequestManager& requests, long long nNow, BOOL bAsync)
    {
        m_pPrices.reset(new TestPriceManager);
        m_pMode.reset(new historytest::AppModeScope(APPMODE_ONLINE));
        m_pClock.reset(new ClockScope(CTime(__time64_t(nNow))));
        m_pSwitches.reset(new SwitchScope(TRUE, bAsync));
        m_pCache.reset(new CacheScope);
        requests.SetServerPara("127.0.0.1", sim.Port(), sim.PushPort());
        const std::string strUserDir = m_pScope->Dir().Path() + "\\";
        requests.SetPath(strUserDir.c_str(), (strUserDir + "Data\\Quovex.ini").c_str());
        GpKelvora = &requests;
    }
    // A model folder whose goods and exchange tables are a running simulator's; its goods.
    std::vector<CGoodsMainInfo> TakeSimTables(outsidetest::InfoSimulator& sim)
    {
        m_pScope.reset(new historytest::ModelScope);
        const std::vector<BYTE> goodsBytes = outsidetest::FromHex(sim.Control("table goods").substr(3));
        EXPECT_EQ(0u, goodsBytes.size() % sizeof(CGoodsMainInfo));
        std::vector<CGoodsMainInfo> goods(goodsBytes.size() / sizeof(CGoodsMainInfo));
        memcpy(goods.data(), goodsBytes.data(), goods.size() * sizeof(CGoodsMainInfo));
        EXPECT_TRUE(m_pScope->Goods()->SetAllGoods(goods.data(), WORD(goods.size())));
        const std::vector<BYTE> exchangeBytes = outsidetest::FromHex(sim.Control("table exchanges").substr(3));
        std::vector<CExchangeItem> exchanges(exchangeBytes.size() / sizeof(CExchangeItem));
        memcpy(exchanges.data(), exchangeBytes.data(), exchanges.size() * sizeof(CExchangeItem));
        m_pExchanges.reset(new ExchangeScope(exchanges));
        return goods;
    }
};
}
