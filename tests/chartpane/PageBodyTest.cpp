// A page holding a chart pane, written and read back by the page, and the
// pane's link flag and cycle interval by the chart version of the page read.
#include "ChartPaneTestSupport.h"

#include "CreateContext.h"
#include "EmptyPane.h"
#include "KChart.h"
#include "TickChart.h"
#include "Page.h"
#include "PaneFactory.h"

#include <algorithm>
#include <string.h>

using namespace panetest;
using charttest::CTestGraph;

namespace
{
const DWORD kPageStyle = 0x50000001;
const INT32 kCycleMark = 0x5A5A1234;

class PageBody : public PaneFixture
{
protected:
    CCreateContext m_context;
    std::vector<CPage*> m_pages;

    CPage* MakePage()
    {
        m_context.m_pNewViewClass = RUNTIME_CLASS(CEmptyPane);
        CPage* pPage = new CPage;
        m_pages.push_back(pPage);
        if (!pPage->CreatePageWindow(m_pFrame, 1, 7, 7, 1, 1, &m_context, TRUE, kPageStyle))
            return nullptr;
        m_pFrame->RecalcLayout();
        testsupport::PumpFor(0);
        return pPage;
    }
    void TearDown() override
    {
        for (CPage* pPage : m_pages)
        {
            if (::IsWindow(pPage->GetSafeHwnd()))
                pPage->DestroyWindow();
            delete pPage;
        }
        m_pages.clear();
        PaneFixture::TearDown();
    }
    CGraphPane* ChartAt(CPage* pPage) const
    {
        CPane* pPane = pPage->GetPaneAt(0, 0);
        return pPane != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CGraphPane)) ? (CGraphPane*)pPane : nullptr;
    }
};
} // namespace

TEST_F(PageBody, ThePageWritesAndReadsTheChartPane)
{
    CPage* pPage = MakePage();
    ASSERT_NE(pPage, nullptr);
    CGraphPane* pPane = new CGraphPane;
    pPane->m_wGoodsId = 7;
    pPane->m_nPeriod = 60;
    pPane->m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), pPane, GRAPH_KLINE));
    pPane->m_nCycleInterval = kCycleMark;
    pPane->SetLinked(FALSE); // a new pane is linked: the body's 0 shows when it is read
    ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 0, pPane, WS_CHILD | WS_VISIBLE));
    const CString strFirst = m_model->PathOf("first.pag").c_str();
    ASSERT_TRUE(pPage->SavePageFile(strFirst));
    const std::vector<BYTE> first = ReadFileBytes((LPCTSTR)strFirst);
    ASSERT_GT(first.size(), 20u);
    ASSERT_EQ(memcmp(&first[6], "0004", 4), 0);

    // Read back by a new page: the same pane, and the same bytes written again.
    CPage* pAgain = MakePage();
    ASSERT_NE(pAgain, nullptr);
    ASSERT_TRUE(pAgain->LoadPageFile(strFirst));
    CGraphPane* pRead = ChartAt(pAgain);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_wGoodsId, 7);
    EXPECT_EQ(pRead->m_nPeriod, 60);
    EXPECT_EQ(pRead->GetGraphType(), GRAPH_KLINE);
    EXPECT_FALSE(pRead->IsLinked());
    EXPECT_EQ(pRead->m_nCycleInterval, kCycleMark);
    pRead->KillTimer(GRAPH_CYCLE_TIMER);
    const CString strSecond = m_model->PathOf("second.pag").c_str();
    ASSERT_TRUE(pAgain->SavePageFile(strSecond));
    EXPECT_EQ(ReadFileBytes((LPCTSTR)strSecond), first);

    // Older pages: "0001" has no cycle interval, "0000" no link flag either (an
    // empty version text is the current one).
    const BYTE kMark[4] = {0x34, 0x12, 0x5A, 0x5A};
    auto it = std::search(first.begin(), first.end(), kMark, kMark + 4);
    ASSERT_NE(it, first.end());
    const size_t nCycle = (size_t)(it - first.begin());
    struct Case
    {
        const char* pszVersion;
        size_t nDropped;
        BOOL bLinked;
        int nCycle;
    } const cases[] = {{"0004", 0, FALSE, kCycleMark}, {"0001", 4, FALSE, 0}, {"0000", 5, TRUE, 0}};
    for (const Case& c : cases)
    {
        std::vector<BYTE> old = first;
        memcpy(&old[6], c.pszVersion, 4);
        old.erase(old.begin() + (nCycle + 4 - c.nDropped), old.begin() + nCycle + 4);
        const CString strOld = m_model->PathOf("old.pag").c_str();
        WriteFileBytes((LPCTSTR)strOld, old);
        CPage* pOld = MakePage();
        ASSERT_NE(pOld, nullptr);
        ASSERT_TRUE(pOld->LoadPageFile(strOld)) << c.pszVersion;
        CGraphPane* pOldPane = ChartAt(pOld);
        ASSERT_NE(pOldPane, nullptr);
        EXPECT_EQ(pOldPane->IsLinked(), c.bLinked) << c.nDropped;
        EXPECT_EQ(pOldPane->m_nCycleInterval, c.nCycle) << c.nDropped;
        EXPECT_EQ(pOldPane->m_nPeriod, 60);
        pOldPane->KillTimer(GRAPH_CYCLE_TIMER);
    }
}

namespace
{
// A pane that says it is a quote pane and records the link requests it gets.
class CLinkRecordingPane : public CEmptyPane
{
public:
    PaneType GetPaneType() override { return PANE_TYPE_QUOTE; }
    std::vector<std::pair<WPARAM, LPARAM>> m_links;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_QUOTE_LINKPANE)
        {
            m_links.push_back({wParam, lParam});
            return 1;
        }
        return CEmptyPane::WindowProc(message, wParam, lParam);
    }
};
} // namespace

// Re-linking: every stored place that holds a quote pane of the page gets the
// link request and joins the pane's linked windows; other places are passed.
TEST_F(PageBody, RelinkReachesTheQuotePanesOfItsPlaces)
{
    CPage* pPage = MakePage();
    ASSERT_NE(pPage, nullptr);
    const DWORD arStyles[] = {SPLIT_CHILD_STYLE};
    const int arCounts[] = {2}, arChildSizes[] = {300}, arPaneSizes[] = {300, 300};
    pPage->CreateLayout(1, arStyles, arCounts, arChildSizes, arPaneSizes);
    CGraphPane* pChart = new CGraphPane;
    pChart->m_wGoodsId = 7;
    pChart->m_arGraphs.Add(new CTestGraph(CRect(0, 0, 1, 1), pChart, GRAPH_KLINE));
    ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 0, pChart, WS_CHILD | WS_VISIBLE));
    CLinkRecordingPane* pQuote = new CLinkRecordingPane;
    ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 1, pQuote, WS_CHILD | WS_VISIBLE));
    ASSERT_EQ(pQuote, pPage->GetPaneAt(0, 1));

    pChart->m_arLinkedQuotePanes.Add(MAKELONG(0, 0)); // the chart itself: no quote pane
    pChart->m_arLinkedQuotePanes.Add(MAKELONG(1, 0)); // the quote pane
    pChart->m_arLinkedQuotePanes.Add(MAKELONG(0, 5)); // no such child
    pChart->m_listLinkedQuoteWnds.RemoveAll();
    EXPECT_EQ(1, pChart->SendMessage(WM_GRAPH_RELINK));
    ASSERT_EQ(1u, pQuote->m_links.size());
    EXPECT_EQ(1u, pQuote->m_links[0].first);
    EXPECT_EQ((LPARAM)pChart->GetSafeHwnd(), pQuote->m_links[0].second);
    ASSERT_EQ(1, pChart->m_listLinkedQuoteWnds.GetCount());
    EXPECT_EQ((void*)pQuote->GetSafeHwnd(), pChart->m_listLinkedQuoteWnds.GetHead());
    pChart->KillTimer(GRAPH_CYCLE_TIMER);
}

// Page files written by the page with one object stored twice in a chart
// pane's graph lists (the writer then stores a reference to the object read
// before): a graph twice, a graph in two lists, the page's other pane, the
// chart pane itself. Such a file is refused whole, each object it made is
// freed once, and a sound file still loads afterwards.
TEST_F(PageBody, AnObjectStoredTwiceInTheGraphListsRefusesThePage)
{
    enum Twice
    {
        graphTwice,
        graphInTwoLists,
        otherPane,
        chartItself
    };
    const struct
    {
        const char* pszName;
        Twice nTwice;
    } cases[] = {{"a graph twice", graphTwice},
                 {"a graph in two lists", graphInTwoLists},
                 {"the page's other pane", otherPane},
                 {"the chart pane itself", chartItself}};
    const DWORD arStyles[] = {SPLIT_CHILD_STYLE};
    const int arCounts[] = {2}, arChildSizes[] = {300}, arPaneSizes[] = {300, 300};
    const CString strSound = m_model->PathOf("sound.pag").c_str();
    const CString strTwice = m_model->PathOf("twice.pag").c_str();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CPage* pPage = MakePage();
        ASSERT_NE(pPage, nullptr);
        pPage->CreateLayout(1, arStyles, arCounts, arChildSizes, arPaneSizes);
        CEmptyPane* pOther = new CEmptyPane;
        ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 0, pOther, WS_CHILD | WS_VISIBLE));
        CGraphPane* pChart = new CGraphPane;
        pChart->m_wGoodsId = 7;
        CTestGraph* pGraph = new CTestGraph(CRect(0, 0, 1, 1), pChart, GRAPH_KLINE);
        pChart->m_arGraphs.Add(pGraph);
        ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 1, pChart, WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(pPage->SavePageFile(strSound));

        CObArray& arTwice = c.nTwice == graphInTwoLists ? pChart->m_arExtraGraphs1 : pChart->m_arGraphs;
        arTwice.Add(c.nTwice == otherPane     ? (CObject*)pOther
                    : c.nTwice == chartItself ? (CObject*)pChart
                                              : (CObject*)pGraph);
        ASSERT_TRUE(pPage->SavePageFile(strTwice));
        arTwice.RemoveAt(arTwice.GetSize() - 1); // the writer's pane owns its graph once
        pChart->KillTimer(GRAPH_CYCLE_TIMER);

        CPage* pReader = MakePage();
        ASSERT_NE(pReader, nullptr);
        EXPECT_FALSE(pReader->LoadPageFile(strTwice));
        EXPECT_EQ(ChartAt(pReader), nullptr);
        ASSERT_TRUE(pReader->LoadPageFile(strSound));
        CGraphPane* pRead =
            pReader->GetPaneAt(0, 1) != nullptr && pReader->GetPaneAt(0, 1)->IsKindOf(RUNTIME_CLASS(CGraphPane))
                ? (CGraphPane*)pReader->GetPaneAt(0, 1)
                : nullptr;
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->m_arGraphs.GetSize(), 1);
        EXPECT_EQ(pRead->m_arExtraGraphs1.GetSize(), 0);
        pRead->KillTimer(GRAPH_CYCLE_TIMER);
    }
}

// The start page the program folder ships (the Shanghai futures list with the
// first copper contract's chart beside it): its chart is a day K-line with the
// volume chart below it, and its record is what the chart pane itself stores
// for that chart once it is laid out in its window: read into a pane and
// stored again, the same bytes.
TEST_F(PageBody, TheStartPagesChartIsAKLineOverVolumeStoredAsThePaneStoresIt)
{
    const std::string strPage = testsupport::LanguageScope::ProgramFolder() + "..\\Quovex\\Data\\SysPage\\上海期货.pag";
    const std::vector<BYTE> page = ReadFileBytes(strPage);
    ASSERT_FALSE(page.empty()) << strPage;
    static const char kTag[] = "\xFF\xFF\x00\x00\x0A\x00"
                               "CGraphPane";
    const size_t nTag = sizeof(kTag) - 1;
    const BYTE* pTag = (const BYTE*)kTag;
    auto it = std::search(page.begin(), page.end(), pTag, pTag + nTag);
    ASSERT_NE(it, page.end()) << "the start page holds no chart pane";
    const size_t nBody = (size_t)(it - page.begin()) + nTag;

    CMemFile in;
    in.Write(page.data() + nBody, (UINT)(page.size() - nBody));
    in.SeekToBegin();
    {
        CArchive ar(&in, CArchive::load);
        m_pPane->Serialize(ar);
    }
    ASSERT_EQ(m_pPane->m_arGraphs.GetSize(), 2);
    CGraph* pMain = (CGraph*)m_pPane->m_arGraphs[0];
    CGraph* pLower = (CGraph*)m_pPane->m_arGraphs[1];
    EXPECT_TRUE(pMain->IsKindOf(RUNTIME_CLASS(CKChart)));
    EXPECT_EQ(pMain->m_wGraphType, GRAPH_KLINE);
    EXPECT_TRUE(pLower->IsKindOf(RUNTIME_CLASS(CVolumeChart))) << pLower->GetRuntimeClass()->m_lpszClassName;
    EXPECT_EQ(pLower->m_wGraphType, GRAPH_VOLUME);
    EXPECT_EQ(m_pPane->m_nPeriod, 1440);
    EXPECT_EQ(m_pPane->m_wGoodsId, 327);
    EXPECT_TRUE(m_pPane->IsLinked());
    EXPECT_EQ(m_pPane->m_arExtraGraphs1.GetSize(), 0);
    EXPECT_EQ(m_pPane->m_arExtraGraphs2.GetSize(), 0);
    m_pPane->KillTimer(GRAPH_CYCLE_TIMER);

    // Laid out in its window as a new size lays it out, then stored.
    CRect rc(0, 0, kClientWidth, kClientHeight);
    m_pPane->LayoutGraphs(&rc, FALSE);
    const std::vector<BYTE> stored = StoredBytes([&](CArchive& ar) { m_pPane->Serialize(ar); });
    ASSERT_LE(nBody + stored.size(), page.size());
    const std::vector<BYTE> shipped(page.begin() + (std::ptrdiff_t)nBody,
                                    page.begin() + (std::ptrdiff_t)(nBody + stored.size()));
    size_t nFirstDiffering = 0;
    while (nFirstDiffering < stored.size() && stored[nFirstDiffering] == shipped[nFirstDiffering])
        nFirstDiffering++;
    EXPECT_EQ(nFirstDiffering, stored.size()) << "the stored chart differs from the shipped one at byte " << nFirstDiffering;
}
