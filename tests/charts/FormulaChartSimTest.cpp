// Formula charts in a chart pane of the main frame's page against the
// information simulator: a K-line with VOLUME and MACD charts draws both
// formula charts from the server's history, and a pushed deal that opens a
// bar brings their newest bar up to date through the live path.
#include "KLinePaneSimFixture.h"

#include "SelfGraph.h"
#include "FormulaRecordTestSupport.h"

namespace
{
// A formula chart counting its full drawings.
class CCountingSelfGraph : public CSelfGraph
{
public:
    CCountingSelfGraph(const CRect& rect, CGraphPane* pPane, const char* pszFormula)
        : CSelfGraph(rect, pPane, CString(pszFormula))
    {
    }
    int m_nFull = 0;
    void DrawPureGraph(CRect* pRect, CDC* pDC) override
    {
        m_nFull++;
        CSelfGraph::DrawPureGraph(pRect, pDC);
    }
    // The values of the newest visible bar (lines and time slot), empty for none.
    std::vector<float> Newest()
    {
        int nLast = m_nLastIndex;
        WORD wCount = 1;
        const float* p = ReadValueWindow(m_pPane->m_wGoodsId, GetPeriod(), &nLast, &wCount);
        if (p == NULL || wCount == 0)
            return {};
        return std::vector<float>(p, p + m_byValuesPerBar);
    }
};

class FormulaChartPushSim : public charttest::KLinePaneSim
{
protected:
    CCountingSelfGraph* m_pCharts[2] = {};
    CSelfFormulaMgr* m_pStore = nullptr;
    CFormulaStoreService* m_pOldService = nullptr;
    CString m_strOldNames;

    CRect KLineRect() const override { return CRect(0, 300, 600, 200); }
    void AddGraphs() override
    {
        // The system formulas in a store of the test's own, made once the program object lives.
        m_strOldNames = g_strIndicatorNames;
        g_strIndicatorNames = " ";
        m_pStore = new CSelfFormulaMgr;
        for (const char* pszName : {"VOLUME", "MACD"})
        {
            CBaseIndexSet record = FormulaRecordOf(*formularef::FindSystemFormula(pszName, 0));
            ASSERT_EQ(1, m_pStore->AddFormula(&record)) << pszName;
        }
        m_pOldService = GpFormulaStoreService;
        GpFormulaStoreService = m_pStore;
        m_pCharts[0] = new CCountingSelfGraph(CRect(0, 200, 600, 100), m_pPane, "VOLUME");
        m_pCharts[1] = new CCountingSelfGraph(CRect(0, 100, 600, 0), m_pPane, "MACD");
        m_pPane->m_arGraphs.Add(m_pCharts[0]);
        m_pPane->m_arGraphs.Add(m_pCharts[1]);
    }
    void TearDown() override
    {
        KLinePaneSim::TearDown();
        // The store goes after the pane and its charts.
        if (m_pStore != nullptr)
        {
            GpFormulaStoreService = m_pOldService;
            delete m_pStore;
            g_strIndicatorNames = m_strOldNames;
        }
    }
};
} // namespace

TEST_F(FormulaChartPushSim, KLineVolumeAndMacdFromTheServersHistoryAndALiveDeal)
{
    LoadHistory();
    if (HasFatalFailure())
        return;
    const CPeriodRecord& newest = m_pKLine->m_pRecords[m_pKLine->m_iCurrentScreenDataCount - 1];
    for (CCountingSelfGraph* pChart : m_pCharts)
    {
        SCOPED_TRACE((LPCTSTR)pChart->m_strFormulaName);
        EXPECT_GT(pChart->m_nFull, 0);
        EXPECT_EQ(m_pKLine->m_nLastIndex, pChart->m_nLastIndex);
        std::vector<float> values = pChart->Newest();
        ASSERT_EQ((size_t)pChart->m_wLineCount + 1, values.size());
        // The newest bar's time slot holds the K-line's newest bar's time.
        INT32 t = 0;
        memcpy(&t, &values.back(), 4);
        EXPECT_EQ(newest.m_time, t);
        for (int l = 0; l < pChart->m_wLineCount; l++)
            EXPECT_LT(values[l], GRAPH_NO_VALUE) << l;
        EXPECT_LT(pChart->m_fMinValue, pChart->m_fMaxValue);
    }
    // VOLUME's first line is the bar's volume.
    EXPECT_FLOAT_EQ((float)newest.m_nVolume, m_pCharts[0]->Newest()[0]);

    // A deal of the goods a minute later opens a bar: both charts take it.
    const INT32 nOldNewest = newest.m_time;
    PushDealOpeningABar();
    if (HasFatalFailure())
        return;
    const CPeriodRecord& latest = m_pKLine->m_pRecords[m_pKLine->m_iCurrentScreenDataCount - 1];
    for (CCountingSelfGraph* pChart : m_pCharts)
    {
        SCOPED_TRACE((LPCTSTR)pChart->m_strFormulaName);
        EXPECT_EQ(m_pKLine->m_nFirstIndex, pChart->m_nFirstIndex);
        EXPECT_EQ(m_pKLine->m_nLastIndex, pChart->m_nLastIndex);
        std::vector<float> values = pChart->Newest();
        ASSERT_EQ((size_t)pChart->m_wLineCount + 1, values.size());
        // The newest slot is the new bar's minute.
        INT32 t = 0;
        memcpy(&t, &values.back(), 4);
        EXPECT_GT(t, nOldNewest);
        EXPECT_EQ(latest.m_time / 60, t / 60);
        // What the live path computed is what the chart shows for that bar.
        for (int l = 0; l < pChart->m_wLineCount; l++)
        {
            EXPECT_LT(values[l], GRAPH_NO_VALUE) << l;
            EXPECT_FLOAT_EQ(values[l], pChart->m_fNewest[l]) << l;
        }
    }
    EXPECT_FLOAT_EQ((float)latest.m_nVolume, m_pCharts[0]->Newest()[0]);
}
