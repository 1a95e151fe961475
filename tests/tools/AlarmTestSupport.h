/*
 * Gives alarm tests a closed world: the fixture swaps the global title, goods, history and price
 * managers for its own and routes registrations, beeps and sounds into recorders the tests read
 * back. Builder functions return zeroed alarm conditions and bar series in which just the given
 * fields are set. A test can fill a price item or a cache entry and then look at the recorded
 * calls, the message boxes, the window's lines or the alarm file. The recorders are function
 * statics that outlive a single test, so SetUp resets them before the hooks go in, and TearDown
 * undoes the swaps after destroying the window.
 */
#pragma once
// What the alarm tests share: a user directory of their own, the Chinese
// language library, recorded message boxes, price registrations and beeps, a
// title table, goods, live price items of the test's own, a history cache and
// the alarm window.
#include "AlarmManager.h"

#include "AlarmWnd.h"
#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HistoryRequestWnd.h"
#include "LanguageScope.h"
#include "ModalAnswerer.h"
#include "TitleManager.h"
#include "UserDirScope.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace alarmtest
{
// One call of the registrar: the words to release and the words to register, each list in the
// order it was passed.
struct Registration
{
    std::vector<WORD> release;
    std::vector<WORD> add;
};

// A static inside an inline function is one object for the whole program, so all sources that
// include this header share the list.
inline std::vector<Registration>& Registrations()
{
    static std::vector<Registration> s_calls;
    return s_calls;
}
// What the recorder answers to the alarm code. It is returned by reference so that a test can
// assign another value before the call; SetUp puts it back to 1.
inline int& RegistrationResult()
{
    static int s_nResult = 1;
    return s_nResult;
}
inline int RecordRegistration(CWnd*, const CWordArray& arRelease, const CWordArray& arRegister)
{
    // The words are copied out because the caller's arrays need not outlive the call, while the
    // test reads the record later.
    Registration call;
    for (INT_PTR i = 0; i < arRelease.GetSize(); i++)
        call.release.push_back(arRelease[i]);
    for (INT_PTR i = 0; i < arRegister.GetSize(); i++)
        call.add.push_back(arRegister[i]);
    Registrations().push_back(call);
    return RegistrationResult();
}
inline int& Beeps()
{
    static int s_nBeeps = 0;
    return s_nBeeps;
}
inline void CountBeep()
{
    Beeps()++;
}
// Counts the calls of CountSound, apart from the beeps.
inline int& Flashes()
{
    static int s_nSounds = 0;
    return s_nSounds;
}
inline void CountSound()
{
    Flashes()++;
}

// A price manager whose items are the test's own, in GpGoodsPriceManager while it lives.
class TestPrices : public CGoodsPriceManager
{
public:
    // The old manager is saved in the initialiser list, before the body overwrites the global.
    // Nested instances must be destroyed in reverse order, or the global is left pointing at a
    // dead one.
    TestPrices() : m_pOld(GpGoodsPriceManager) { GpGoodsPriceManager = this; }
    ~TestPrices() override { GpGoodsPriceManager = m_pOld; }
    CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) override
    {
        // Uses find, not operator[], so asking for an unknown id gives NULL and leaves no empty
        // slot in the map.
        auto it = m_items.find(wGoodsId);
        return it != m_items.end() ? it->second.get() : NULL;
    }
    CGoodsPriceExItem& Item(WORD wGoodsId, BYTE byDecimals = 2)
    {
        // A new id gets an empty slot here, filled below. Items live on the heap, so references
        // handed out earlier stay valid as others are added. For an existing item byDecimals is
        // ignored: Item(5, 3) after Item(5) still has 2 decimals.
        std::unique_ptr<CGoodsPriceExItem>& pItem = m_items[wGoodsId];
        if (!pItem)
        {
            pItem.reset(new CGoodsPriceExItem);
            pItem->m_PriceItem.m_wGoodsId = wGoodsId;
            pItem->m_PriceItem.m_byDecimals = byDecimals;
            pItem->m_PriceItem.m_byPriceUnit = 10;
            // The goods are looked up once, when the item is made, so GpGoodsManager must already
            // be the one the test wants.
            pItem->m_pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
        }
        return *pItem;
    }
    // Destroys the item, so references obtained from Item or Trade for this id must not be used
    // afterwards.
    void Remove(WORD wGoodsId) { m_items.erase(wGoodsId); }

private:
    std::map<WORD, std::unique_ptr<CGoodsPriceExItem>> m_items;
    CGoodsPriceManager* m_pOld;
};

// Thresholds past the fourth are dropped and missing ones stay 0: {10.5f} gives 10.5, 0, 0, 0.
inline QuoteAlarmCondition Quote(const char* pszName, BYTE byTitleId, std::vector<float> thresholds)
{
    QuoteAlarmCondition condition;
    memset(&condition, 0, sizeof(condition));
    // Copying one byte less than the buffer keeps the zero from memset at the end, so a long name
    // is cut but still terminated.
    strncpy(condition.m_szName, pszName, sizeof(condition.m_szName) - 1);
    condition.m_byTitleId = byTitleId;
    for (size_t i = 0; i < thresholds.size() && i < 4; i++)
        condition.m_fThresholds[i] = thresholds[i];
    condition.m_bySaved = 3;
    return condition;
}

// The caller owns the condition. The formula's name is fixed to ALARMF, and the text is cut to fit
// its buffer with a terminator left over.
inline std::unique_ptr<FormulaAlarmCondition> Formula(const char* pszName, BYTE byKind, const char* pszText,
                                                      int nPeriod)
{
    std::unique_ptr<FormulaAlarmCondition> pCondition(new FormulaAlarmCondition);
    memset(pCondition.get(), 0, sizeof(*pCondition));
    strncpy(pCondition->m_szName, pszName, sizeof(pCondition->m_szName) - 1);
    strncpy(pCondition->m_Formula.m_szName, "ALARMF", sizeof(pCondition->m_Formula.m_szName) - 1);
    pCondition->m_Formula.m_byKind = byKind;
    strncpy(pCondition->m_Formula.m_szFormula, pszText, sizeof(pCondition->m_Formula.m_szFormula) - 1);
    pCondition->m_nPeriod = nPeriod;
    pCondition->m_byFirst = 1;
    return pCondition;
}

inline TrendAlarmCondition Trend(const char* pszName, float fFirst, float fSecond, WORD wBetween, int nDirection,
                                 int nPeriod, WORD wBars)
{
    TrendAlarmCondition condition;
    memset(&condition, 0, sizeof(condition));
    memcpy(condition.m_szName, pszName, strnlen(pszName, sizeof(condition.m_szName) - 1));
    condition.m_fPrice1 = fFirst;
    condition.m_fPrice2 = fSecond;
    condition.m_wBarsBetween = wBetween;
    condition.m_nDirection = nDirection;
    condition.m_nPeriod = nPeriod;
    condition.m_wBarCount = wBars;
    condition.m_byFirst = 1;
    return condition;
}

// One-minute bars from a fixed start, closes as given (scaled).
inline std::vector<CPeriodRecord> Bars(const std::vector<INT32>& closes, INT32 timeStart = 1700000040)
{
    std::vector<CPeriodRecord> bars(closes.size());
    for (size_t i = 0; i < closes.size(); i++)
    {
        // The default start is a whole minute and bars are 60 seconds apart, so bar 2 has the time
        // 1700000160.
        bars[i].m_time = timeStart + INT32(i) * 60;
        bars[i].m_nOpen = closes[i];
        bars[i].m_nHigh = closes[i] + 5;
        // Keeps the low at 1 or more: a close of 100 gives 95, a close of 3 gives 1.
        bars[i].m_nLow = closes[i] > 5 ? closes[i] - 5 : 1;
        bars[i].m_nClose = closes[i];
        bars[i].m_nVolume = 100 + INT32(i);
        bars[i].m_nAmount = 1000 + INT32(i);
    }
    return bars;
}

// Member order matters here. The recorder is declared before the answer scope that points at it,
// and since members are destroyed in reverse, it outlives that scope; the user directory goes
// last.
class AlarmFixture : public ::testing::Test
{
protected:
    testsupport::UserDirScope m_userDir{L"alarms", {L"Data\\System"}};
    testsupport::LanguageScope m_language;
    CModalRecorder m_recorder;
    CModalAnswerScope m_answers{&m_recorder};
    CTitleManager m_titles;
    CGoodsManager m_goods;
    CGraphDataMgr m_cache;
    CTitleManager* m_pOldTitles = nullptr;
    CGoodsManager* m_pOldGoods = nullptr;
    CGraphDataMgr* m_pOldCache = nullptr;
    PFN_ALARM_REGISTER m_pfnOldRegister = nullptr;
    PFN_ALARM_BEEP m_pfnOldBeep = nullptr;
    PFN_ALARM_SOUND m_pfnOldSound = nullptr;
    // Held by pointer so that it can be made after the test's goods are installed and dropped
    // before they are taken away.
    std::unique_ptr<TestPrices> m_pPrices;

    void SetUp() override
    {
        ASSERT_TRUE(m_userDir.IsValid());
        ASSERT_TRUE(m_language.Loaded());
        std::vector<CTitleItem> titles(66);
        // Title id n sits at index n - 1, so index 5 below is title 6. The ids 6 to 10 and 19 then
        // get the price flag.
        for (int i = 0; i < 66; ++i)
        {
            titles[i].m_byTitleId = BYTE(i + 1);
            snprintf(titles[i].m_szName, sizeof(titles[i].m_szName), "T%d", i + 1);
        }
        strcpy(titles[5].m_szName, "最新");
        for (int nPrice : {6, 7, 8, 9, 10, 19})
            titles[size_t(nPrice - 1)].m_byPriceFlag = 1;
        ASSERT_TRUE(m_titles.SetTitles(titles.data(), 66));
        std::vector<CGoodsMainInfo> goods(30);
        for (size_t i = 0; i < goods.size(); i++)
        {
            goods[i].m_wGoodsId = WORD(i + 1);
            snprintf(goods[i].m_szName, sizeof(goods[i].m_szName), "商品%d", int(i + 1));
            snprintf(goods[i].m_szCode, sizeof(goods[i].m_szCode), "C%04d", int(i + 1));
        }
        ASSERT_TRUE(m_goods.SetAllGoods(goods.data(), WORD(goods.size())));
        m_pOldTitles = GpTitleManager;
        GpTitleManager = &m_titles;
        m_pOldGoods = GpGoodsManager;
        GpGoodsManager = &m_goods;
        m_pOldCache = GpGraphDataMgr;
        GpGraphDataMgr = &m_cache;
        m_pPrices.reset(new TestPrices);
        Registrations().clear();
        RegistrationResult() = 1;
        Beeps() = 0;
        Flashes() = 0;
        // The hooks go in before the window is created, so calls made during its creation are
        // recorded too. Each setter returns the hook it replaced, which TearDown puts back.
        m_pfnOldRegister = Gf_SetAlarmRegistrar(RecordRegistration);
        m_pfnOldBeep = Gf_SetAlarmBeep(CountBeep);
        m_pfnOldSound = Gf_SetAlarmSound(CountSound);
        GpAlarmWnd = new CAlarmWnd;
        ASSERT_TRUE(GpAlarmWnd->CreateAlarmWindow());
    }

    void TearDown() override
    {
        // The window goes first, while the hooks and managers it can reach are still the test's
        // own.
        if (GpAlarmWnd != nullptr)
        {
            GpAlarmWnd->SetClosing(TRUE);
            GpAlarmWnd->DestroyWindow();
        }
        Gf_SetAlarmRegistrar(m_pfnOldRegister);
        Gf_SetAlarmBeep(m_pfnOldBeep);
        Gf_SetAlarmSound(m_pfnOldSound);
        // The destructor puts the previous price manager back into the global.
        m_pPrices.reset();
        GpGraphDataMgr = m_pOldCache;
        GpGoodsManager = m_pOldGoods;
        GpTitleManager = m_pOldTitles;
    }

    std::string AlarmFile() const { return m_userDir.PathOf("Data\\System\\Alarm.dat"); }
    std::vector<BYTE> ReadAlarmFile(bool* pbExists = nullptr) const
    {
        return testsupport::ReadWholeFileBytes(AfxGbkToWide(AlarmFile().c_str()), pbExists);
    }
    bool WriteAlarmFile(const std::vector<BYTE>& bytes) const
    {
        return testsupport::WriteWholeFile(AfxGbkToWide(AlarmFile().c_str()), bytes);
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const CModalRecorder::Box& box : m_recorder.m_boxes)
            texts.push_back(std::string(box.m_strText));
        return texts;
    }
    static std::string StringOf(UINT nId)
    {
        CString str;
        str.LoadString(nId);
        return std::string(str);
    }
    // The alarm window's lines, newest first.
    static std::vector<std::string> WindowLines()
    {
        std::vector<std::string> lines;
        if (GpAlarmWnd == nullptr)
            return lines;
        CListBox& list = GpAlarmWnd->GetList();
        for (int i = 0; i < list.GetCount(); i++)
        {
            CString str;
            list.GetText(i, str);
            lines.push_back(std::string(str));
        }
        return lines;
    }
    // A trade of the goods: the last price before it and the new price.
    CGoodsPriceExItem& Trade(WORD wGoodsId, INT32 nPrevious, INT32 nPrice, BYTE byCode = PRICE_CHANGE_FULLTICK,
                             INT32 timeTick = 1700000000)
    {
        // Changes the item in place and notifies nobody; the test has to pass it on. A second
        // trade of the same goods overwrites the first, because both calls return the same item.
        CGoodsPriceExItem& item = m_pPrices->Item(wGoodsId);
        item.m_PriceItem.m_nLastPrices[0] = nPrevious;
        item.m_PriceItem.m_Tick.m_nPrice = nPrice;
        item.m_PriceItem.m_Tick.m_time = timeTick;
        item.m_byChangeCode = byCode;
        return item;
    }
    // Fills the cache entry of (goods, period) with the bars.
    bool SetHistory(WORD wGoodsId, int nPeriod, const std::vector<CPeriodRecord>& bars)
    {
        CGraphData* pData = m_cache.FindData(wGoodsId, nPeriod);
        // False when the cache gives no entry for the pair or when the entry refuses the bars, so
        // callers should check the result.
        return pData != nullptr && pData->SetData(bars.data(), -1, int(bars.size()), nPeriod);
    }
    int References(WORD wGoodsId, int nPeriod) const
    {
        CGraphData* pData = m_cache.FindData(wGoodsId, nPeriod);
        // A result of 0 means either that there is no entry or that nobody holds a reference to
        // it.
        return pData != nullptr ? pData->m_nRefCount : 0;
    }
};
} // namespace alarmtest
