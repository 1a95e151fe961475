// The cached indicator chart base: the value cache's fill, window reads,
// ranges, the newest record's group, the value text and the temporary file.
#include "ChartTestSupport.h"
#include "GraphChild.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "ProgramDirectory.h"


using namespace charttest;

namespace
{
// Four values per record: close, close + 0.5, close - 0.5 and the record's index (never in a range).
class CFourValueGraph : public CGraphChild
{
public:
    CFourValueGraph(const CRect& rect, CGraphPane* pPane) : CGraphChild(rect, pPane)
    {
        m_byValuesPerBar = 4;
        m_nCalcParams[0] = 1;
    }
    const std::vector<CPeriodRecord>* m_pBars = nullptr;
    int m_nCalcRecords = 0;
    bool m_bHeldFromCache = false; // ask the history cache what it holds (the base's way)
    int m_nAskedLast = 0, m_nAskedCount = 0;
    void GetHeldRecords(int* pnPos, int* pnCount) override
    {
        if (m_bHeldFromCache)
            return CGraphChild::GetHeldRecords(pnPos, pnCount);
        *pnPos = -1;
        *pnCount = m_pBars != nullptr ? (int)m_pBars->size() : 0;
    }
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        m_nAskedLast = *pnLast;
        m_nAskedCount = *pwCount;
        if (m_pBars == nullptr || m_pBars->empty())
        {
            *pwCount = 0;
            return nullptr;
        }
        int n = (int)m_pBars->size();
        int nCount = *pwCount < n ? *pwCount : n;
        *pwCount = (WORD)nCount;
        *pnLast = -1;
        return (void*)&(*m_pBars)[n - nCount];
    }
    void CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount) override
    {
        CGraphChild::CalcRecord(pRecords, pOut, nPeriod, pnIndex, nIndex, nCount);
        const CPeriodRecord& r = ((const CPeriodRecord*)pRecords)[nIndex];
        pOut[4 * nIndex] = (float)r.m_nClose;
        pOut[4 * nIndex + 1] = r.m_nClose + 0.5f;
        pOut[4 * nIndex + 2] = r.m_nClose - 0.5f;
        pOut[4 * nIndex + 3] = (float)nIndex;
        m_nCalcRecords++;
    }
};

// Bars whose closes are their index (so every group is recognisable).
std::vector<CPeriodRecord> IndexBars(int nCount)
{
    std::vector<CPeriodRecord> bars = MakeBars(nCount, 1704067200 - 8 * 3600, 60);
    for (int i = 0; i < nCount; i++)
    {
        bars[i].m_nClose = 1000 + i;
        bars[i].m_nHigh = bars[i].m_nLow = bars[i].m_nOpen = bars[i].m_nClose;
    }
    return bars;
}
} // namespace

class GraphChildTest : public ChartFixture
{
protected:
    CFourValueGraph* m_pGraph = nullptr;
    std::vector<CPeriodRecord> m_indexBars;
    void SetUp() override
    {
        ChartFixture::SetUp();
        m_indexBars = IndexBars(5000);
        m_pGraph = new CFourValueGraph(CRect(0, 400, 600, 0), m_pPane);
        m_pGraph->m_pBars = &m_indexBars;
        m_pPane->m_arGraphs.Add(m_pGraph);
    }
};

TEST_F(GraphChildTest, WindowsReadBackTheRightGroups)
{
    ASSERT_TRUE(m_pGraph->FillCache());
    EXPECT_EQ(m_pGraph->m_wCachedBars, 5000u);
    EXPECT_EQ(m_pGraph->m_fileCache.GetLength(), 5000u * 16); // more than 65,535 bytes
    // The last c groups.
    int nLast = -1;
    WORD wCount = 30;
    float* p = m_pGraph->ReadValueWindow(7, 1440, &nLast, &wCount);
    ASSERT_EQ(p, g_fGraphValueBuf);
    EXPECT_EQ(wCount, 30);
    EXPECT_EQ(p[0], 1000.0f + 4970);
    EXPECT_EQ(p[29 * 4], 1000.0f + 4999);
    // A window ending before the newest.
    nLast = -3;
    wCount = 5;
    p = m_pGraph->ReadValueWindow(7, 1440, &nLast, &wCount);
    EXPECT_EQ(p[0], 1000.0f + 4993);
    EXPECT_EQ(p[16], 1000.0f + 4997);
    EXPECT_EQ(nLast, -3);
    // The oldest end of the cache.
    nLast = -4991;
    wCount = 10;
    p = m_pGraph->ReadValueWindow(9, 5, &nLast, &wCount);
    EXPECT_EQ(p[0], 1000.0f);
    EXPECT_EQ(wCount, 10);
    EXPECT_EQ(m_pGraph->m_wLastGoodsId, 9);
    EXPECT_EQ(m_pGraph->m_wLastPeriod, 5);
    // Reaching before the start: read from the start, shortened, last -1.
    nLast = -4996;
    wCount = 10;
    p = m_pGraph->ReadValueWindow(7, 1440, &nLast, &wCount);
    EXPECT_EQ(p[0], 1000.0f);
    EXPECT_EQ(wCount, 5);
    EXPECT_EQ(nLast, -1);
    EXPECT_EQ(m_pGraph->m_wLastWindowCount, 5);
}

// The fill fetches what the history cache holds for the pane's goods and period
// (its newest position and count), in one fetch; an entry missing or empty fetches nothing.
TEST_F(GraphChildTest, FillFetchesWhatTheHistoryCacheHoldsForThePanesGoodsAndPeriod)
{
    CGraphDataMgr* pOldMgr = GpGraphDataMgr;
    GpGraphDataMgr = new CGraphDataMgr;
    m_pGraph->m_bHeldFromCache = true;
    CGraphData* pOther = GpGraphDataMgr->AddData(8, 1440); // another goods holds records
    ASSERT_NE(pOther, nullptr);
    pOther->m_wCount = 900;
    pOther->m_nPos = -1;
    EXPECT_FALSE(m_pGraph->FillCache());
    EXPECT_EQ(m_pGraph->m_nAskedCount, 0); // nothing fetched for goods 7
    EXPECT_EQ(m_pGraph->m_wCachedBars, 0u);

    CGraphData* pData = GpGraphDataMgr->AddData(7, 1440);
    ASSERT_NE(pData, nullptr);
    pData->m_wCount = 1200;
    pData->m_nPos = -4;
    ASSERT_TRUE(m_pGraph->FillCache());
    EXPECT_EQ(m_pGraph->m_nAskedLast, -4);
    EXPECT_EQ(m_pGraph->m_nAskedCount, 1200);
    EXPECT_EQ(m_pGraph->m_wCachedBars, 1200u);
    // The pane's period, not another entry of the goods.
    m_pPane->m_nPeriod = 5;
    EXPECT_FALSE(m_pGraph->FillCache());
    m_pPane->m_nPeriod = 1440;
    pData->m_wCount = 0;
    pOther->m_wCount = 0;
    delete GpGraphDataMgr;
    GpGraphDataMgr = pOldMgr;
}

TEST_F(GraphChildTest, EmptyCacheAndNoParameters)
{
    int nLast = -1;
    WORD wCount = 5;
    EXPECT_EQ(m_pGraph->ReadValueWindow(7, 1440, &nLast, &wCount), nullptr);
    m_pGraph->m_nCalcParams[0] = 0;
    m_pGraph->m_nCalcParams[1] = 0;
    EXPECT_FALSE(m_pGraph->HasCalcParams());
    EXPECT_FALSE(m_pGraph->FillCache());
    EXPECT_EQ(m_pGraph->m_nCalcRecords, 0);
    m_pGraph->m_nCalcParams[1] = 1;
    EXPECT_TRUE(m_pGraph->HasCalcParams());
    // Nothing computed: the range is 0 to 0 and stays so.
    m_pGraph->m_nCalcParams[1] = 0;
    float fMax = 50.0f, fMin = 10.0f;
    m_pGraph->m_nLastIndex = -1;
    m_pGraph->ReadData(nullptr, 20, 1440, &fMax, &fMin);
    EXPECT_EQ(fMax, 0.0f);
    EXPECT_EQ(fMin, 0.0f);
}

TEST_F(GraphChildTest, RangeOfTheVisibleWindowWithItsTopMargin)
{
    m_pGraph->m_nLastIndex = -1;
    m_pGraph->m_nFirstIndex = -30;
    float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
    m_pGraph->ReadData(nullptr, 30, 1440, &fMax, &fMin);
    // Closes 5970 .. 5999, the highs half a unit above, lows half below; the index column left out.
    float fTop = 5999.5f, fBottom = 5969.5f;
    EXPECT_FLOAT_EQ(fMin, fBottom);
    EXPECT_FLOAT_EQ(fMax, fTop + (fTop - fBottom) / 30);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMaxValue, fMax);
    EXPECT_EQ(m_pGraph->m_bCacheBuilt, 1);
    EXPECT_EQ(m_pGraph->m_bRefill, 0);
    EXPECT_EQ(m_pGraph->m_wLastGoodsId, 7);
    EXPECT_EQ(m_pGraph->m_fBaseValue, 5970.0f);
    // Read back from the cache when it holds fewer records than the window.
    fMax = 0.0f;
    fMin = GRAPH_EMPTY_MIN;
    m_pGraph->ReadData(nullptr, 6000, 1440, &fMax, &fMin);
    EXPECT_FLOAT_EQ(fMin, 999.5f);
}

TEST_F(GraphChildTest, ValueScansLeaveOutTheLastValuesAndTheTicksLastTwoGroups)
{
    const float v[12] = {5, 6, 7, 100, 1, 2, 3, 200, 8, 9, 90, 300};
    float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
    m_pGraph->GetValueRange(v, 12, &fMax, &fMin);
    EXPECT_EQ(fMax, 90.0f);
    EXPECT_EQ(fMin, 1.0f);
    // A point-and-figure group counts only its first two values.
    m_pGraph->m_wGraphType = GRAPH_OX;
    fMax = 0.0f;
    fMin = GRAPH_EMPTY_MIN;
    m_pGraph->GetValueRange(v, 12, &fMax, &fMin);
    EXPECT_EQ(fMax, 9.0f);
    EXPECT_EQ(fMin, 1.0f);
    // The tick period: the last two groups are left out.
    m_pGraph->m_wGraphType = GRAPH_KLINE;
    m_pPane->m_nPeriod = 0;
    fMax = 0.0f;
    fMin = GRAPH_EMPTY_MIN;
    m_pGraph->GetValueRange(v, 12, &fMax, &fMin);
    EXPECT_EQ(fMax, 7.0f);
    EXPECT_EQ(fMin, 5.0f);
    // No-value markers are skipped.
    const float w[4] = {GRAPH_NO_VALUE, 4, 3e10f, 1};
    m_pPane->m_nPeriod = 1440;
    fMax = 0.0f;
    fMin = GRAPH_EMPTY_MIN;
    m_pGraph->GetValueRange(w, 4, &fMax, &fMin);
    EXPECT_EQ(fMax, 4.0f);
    EXPECT_EQ(fMin, 4.0f);
}

TEST_F(GraphChildTest, TheTickPeriodDropsTheLastGroup)
{
    m_pPane->m_nPeriod = 0;
    ASSERT_TRUE(m_pGraph->FillCache());
    EXPECT_EQ(m_pGraph->m_wCachedBars, 4999u);
}

TEST_F(GraphChildTest, AHistoryLargerThanTheBufferKeepsItsNewestRecords)
{
    // 700,000 floats hold 175,000 groups of four: a larger history is computed over its newest.
    std::vector<CPeriodRecord> many = IndexBars(200000);
    m_pGraph->m_pBars = &many;
    int nCount = 200000;
    DWORD nBytes = m_pGraph->CalcCacheValues(many.data(), g_fGraphValueBuf, nCount, 1440, GRAPH_VALUE_BUF_SIZE);
    EXPECT_EQ(nBytes, 175000u * 16);
    EXPECT_EQ(g_fGraphValueBuf[0], 1000.0f + 25000);
    EXPECT_EQ(g_fGraphValueBuf[(175000 - 1) * 4], 1000.0f + 199999);
}

TEST_F(GraphChildTest, NewestGroupAppendedOrOverwritten)
{
    ASSERT_TRUE(m_pGraph->FillCache());
    const float a[4] = {1, 2, 3, 4};
    m_pGraph->m_bLastBarComplete = 0;
    m_pGraph->StoreLastValues(a);
    EXPECT_EQ(m_pGraph->m_wCachedBars, 5000u);
    int nLast = -1;
    WORD wCount = 2;
    float* p = m_pGraph->ReadValueWindow(7, 1440, &nLast, &wCount);
    EXPECT_EQ(p[0], 1000.0f + 4998);
    EXPECT_EQ(p[4], 1.0f);
    m_pGraph->m_bLastBarComplete = 1;
    const float b[4] = {5, 6, 7, 8};
    m_pGraph->StoreLastValues(b);
    EXPECT_EQ(m_pGraph->m_wCachedBars, 5001u);
    p = m_pGraph->ReadValueWindow(7, 1440, &nLast, &wCount);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[7], 8.0f);
    // Splitting: values 0..2 into 16-byte items, the last into the receiver.
    BYTE items[48] = {};
    float fLast = 0;
    m_pGraph->UnpackValues(items, 0, b, &fLast);
    float f;
    memcpy(&f, items + 16, 4);
    EXPECT_EQ(f, 6.0f);
    memcpy(&f, items + 32, 4);
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(fLast, 8.0f);
}

TEST_F(GraphChildTest, ValueTextAtTheCursorAndOutsideIt)
{
    ASSERT_TRUE(m_pGraph->FillCache());
    m_pGraph->m_nFirstIndex = -10;
    m_pGraph->m_nLastIndex = -1;
    m_pPane->m_nCursorBar = 2; // record -8: close 5992
    CString strText = "x";
    m_pGraph->GetValueText(nullptr, &strText);
    EXPECT_STREQ(strText, "x 5992.00 5992.50");
    // A cursor outside the visible records: the last visible record, the pane's cursor unchanged.
    for (int nCursor : {-65537, 10, 50})
    {
        m_pPane->m_nCursorBar = nCursor;
        strText.Empty();
        m_pGraph->GetValueText(nullptr, &strText);
        EXPECT_STREQ(strText, " 5999.00 5999.50") << nCursor;
        EXPECT_EQ(m_pPane->m_nCursorBar, nCursor);
    }
    // No group: nothing appended (an empty cache).
    CFourValueGraph empty(CRect(0, 400, 600, 0), m_pPane);
    empty.m_nFirstIndex = -10;
    empty.m_nLastIndex = -1;
    g_fGraphValueBuf[0] = 123.0f;
    strText = "y";
    empty.GetValueText(nullptr, &strText);
    EXPECT_STREQ(strText, "y");
}

TEST_F(GraphChildTest, SerialTailAndTheTemporaryFileUnderALongDirectory)
{
    CGraph plain(CRect(0, 400, 600, 0), m_pPane);
    std::vector<unsigned char> base = Store(&plain);
    std::vector<unsigned char> child = Store(m_pGraph);
    // The class names differ in length; the body is one byte longer.
    size_t nBaseBody = base.size() - strlen("CGraph");
    size_t nChildBody = child.size() - strlen("CGraphChild");
    EXPECT_EQ(nChildBody, nBaseBody + 1);
    EXPECT_EQ(child.back(), 4);

    // The temporary file's name follows a long program directory; the destructor removes the file.
    char szTemp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, szTemp);
    CString strRoot = CString(szTemp) + "chartbase3";
    CString strDir = strRoot;
    ::CreateDirectoryA(strDir, NULL);
    for (int i = 0; i < 2; i++)
    {
        strDir += "\\a_rather_long_folder_name_to_pass_one_hundred_and_twenty_eight_bytes";
        ::CreateDirectoryA(strDir, NULL);
    }
    ::CreateDirectoryA(strDir + "\\temp", NULL);
    CString strProgramDir = strDir + "\\bin";
    ASSERT_GT(strProgramDir.GetLength(), 128);
    {
        CProgramDirectoryScope scope(strProgramDir);
        CGraphChild* pGraph = new CGraphChild(CRect(0, 400, 600, 0), m_pPane);
        EXPECT_STREQ(pGraph->GetTempFileName(), strDir + "\\temp\\tmp00000.tmp");
        HANDLE h = ::CreateFileA(pGraph->GetTempFileName(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ::CloseHandle(h);
        delete pGraph;
        EXPECT_EQ(::GetFileAttributesA(strDir + "\\temp\\tmp00000.tmp"), INVALID_FILE_ATTRIBUTES);
    }
    ::RemoveDirectoryA(strDir + "\\temp");
    while (strDir.GetLength() >= strRoot.GetLength())
    {
        ::RemoveDirectoryA(strDir);
        int n = strDir.ReverseFind('\\');
        if (n < 0)
            break;
        strDir = strDir.Left(n);
    }
}
