// The chart pane's data: pushed records reaching the graphs, history results
// handed to the entry that asked, goods changes, retry timers, cycle play and
// the paint path that draws only the graphs an update meets.
#include "ChartPaneTestSupport.h"
#include "TimeChart.h"

#include "AnalysisMgr.h"
#include "GoodsManager.h"
#include "PeriodRecord.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "MessagePump.h"
#include "ModalAnswerer.h"
#include "PrintDialog.h"
#include "PaneFactory.h"
#include "UserDirScope.h"

#include <gtest/gtest.h>

using namespace panetest;

namespace
{
// A history cache of the test's own in place of the program's.
class CacheScope
{
public:
    CacheScope() : m_pOld(GpGraphDataMgr) { GpGraphDataMgr = &m_manager; }
    ~CacheScope() { GpGraphDataMgr = m_pOld; }
    CGraphDataMgr* operator->() { return &m_manager; }

private:
    CGraphDataMgr m_manager;
    CGraphDataMgr* m_pOld;
};

struct Call
{
    int nKind; // 1 OnRealTimeData, 2 OnRealTimeData2, 3 DrawExtra
    int nType;
    void* pData;
    WORD wGoods;
};

class CRecordingGraph : public charttest::CTestGraph
{
public:
    // The lines of one kind list the chart holds.
    INT_PTR LineCount(int nIndex) const { return m_arrLinePoints[nIndex].GetSize(); }
    const AnalysisPoint* LinePoints(int nIndex, int nLine) const
    {
        return (const AnalysisPoint*)m_arrLinePoints[nIndex][nLine];
    }
    const AnalysisLineRecord* LineRecord(int nIndex, int nLine) const
    {
        return (const AnalysisLineRecord*)m_arrLineRecords[nIndex][nLine];
    }
    CRecordingGraph(const CRect& rect, CGraphPane* pPane, WORD wType) : CTestGraph(rect, pPane, wType) {}
    std::vector<Call> m_calls;
    int m_nResult = 0;
    int m_nDraws = 0;
    // The clear/close mask test, as the charts make it.
    BOOL m_bExchange63 = FALSE, m_bExchange64 = FALSE;
    int m_nShiftFirst = 0; // a new bar moves the window's first record by this much
    int OnRealTimeData(int nType, void* pData, WORD wGoods) override
    {
        m_calls.push_back({1, nType, pData, wGoods});
        if (nType == 13)
            m_nFirstIndex += m_nShiftFirst;
        if (nType == 80 || nType == 81)
        {
            m_bExchange63 = Gf_IsExchangeInClearMask(pData, 63);
            m_bExchange64 = Gf_IsExchangeInClearMask(pData, 64);
        }
        return m_nResult;
    }
    int OnRealTimeData2(int nType, void* pData, WORD wGoods) override
    {
        m_calls.push_back({2, nType, pData, wGoods});
        return m_nResult;
    }
    void DrawExtra(CDC*, int nPos, int nFlag) override { m_calls.push_back({3, nFlag, nullptr, (WORD)nPos}); }
    void Draw(CDC*, int) override { m_nDraws++; }
};

class PaneData : public PaneFixture
{
protected:
    CRecordingGraph* Add(WORD wType, const CRect& rect = CRect(0, 400, 600, 200))
    {
        CRecordingGraph* p = new CRecordingGraph(rect, m_pPane, wType);
        m_pPane->m_arGraphs.Add(p);
        return p;
    }
    void DeleteAllGraphs()
    {
        for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
            delete (CGraph*)m_pPane->m_arGraphs[i];
        m_pPane->m_arGraphs.RemoveAll();
    }
    struct PriceRecord
    {
        WORD wGoods;
        BYTE rest[30];
    };
};
} // namespace

TEST_F(PaneData, RecordsThatNeverReachTheGraphs)
{
    CRecordingGraph* pMain = Add(GRAPH_KLINE);
    m_pPane->m_arOverlayGoods.Add(9);
    PriceRecord own{7, {}}, foreign{8, {}}, overlay{9, {}};

    m_pPane->OnReceive(7, &own);
    m_pPane->m_bMouseReady = 0;
    m_pPane->OnReceive(13, &own);
    EXPECT_EQ(0, m_pPane->m_bMouseReady); // a busy pane is left as it is
    m_pPane->m_bMouseReady = 1;
    m_pPane->OnReceive(13, &foreign);
    EXPECT_EQ(1, m_pPane->m_bMouseReady);
    EXPECT_TRUE(pMain->m_calls.empty());

    // The overlay's record passes the goods test (no cache: no trade to apply).
    m_pPane->m_nMouseMode = 0;
    m_pPane->m_nCursorBar = -5;
    m_pPane->OnReceive(13, &overlay);
    EXPECT_EQ(pMain->m_nLastIndex - pMain->m_nFirstIndex, m_pPane->m_nCursorBar);
    EXPECT_EQ(1, m_pPane->m_bMouseReady);
}

TEST_F(PaneData, MarketClearGivesEveryGraphTheMask)
{
    CRecordingGraph* p0 = Add(GRAPH_KLINE);
    CRecordingGraph* p1 = Add(GRAPH_VOLUME);
    for (BYTE byType : {80, 81})
    {
        SCOPED_TRACE(byType);
        p0->m_calls.clear();
        p1->m_calls.clear();
        unsigned long long mask = 1ULL << 63;
        m_pPane->OnReceive(byType, &mask); // whatever the pane's goods
        for (CRecordingGraph* p : {p0, p1})
        {
            ASSERT_EQ(1u, p->m_calls.size());
            EXPECT_EQ(&mask, p->m_calls[0].pData);
            EXPECT_EQ(0, p->m_calls[0].wGoods);
            EXPECT_TRUE(p->m_bExchange63);
            EXPECT_FALSE(p->m_bExchange64);
        }
    }
    unsigned char all[8];
    memset(all, 0xFF, sizeof(all));
    const struct
    {
        int nExchange;
        BOOL bIn;
    } cases[] = {{0, TRUE}, {7, TRUE}, {63, TRUE}, {64, FALSE}, {200, FALSE}, {-1, FALSE}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bIn, Gf_IsExchangeInClearMask(all, c.nExchange)) << c.nExchange;
    unsigned char one[8] = {0, 0, 0, 0, 0, 0, 0, 0x80};
    EXPECT_TRUE(Gf_IsExchangeInClearMask(one, 63));
    EXPECT_FALSE(Gf_IsExchangeInClearMask(one, 62));
}

TEST_F(PaneData, TablesTakeEveryAcceptedRecordAlone)
{
    for (WORD wType : {GRAPH_FORM_PRICE_TABLE, GRAPH_ASK_BID_QUEUE})
    {
        SCOPED_TRACE(wType);
        DeleteAllGraphs();
        CRecordingGraph* pMain = Add(wType);
        CRecordingGraph* pOther = Add(GRAPH_VOLUME);
        PriceRecord own{7, {}};
        m_pPane->OnReceive(3, &own);
        ASSERT_EQ(1u, pMain->m_calls.size());
        EXPECT_EQ(3, pMain->m_calls[0].nType);
        EXPECT_EQ(nullptr, pMain->m_calls[0].pData);
        EXPECT_EQ(7, pMain->m_calls[0].wGoods);
        EXPECT_TRUE(pOther->m_calls.empty());
    }
}

TEST_F(PaneData, ReloadNoticeRepaintsWithTheReloadFlag)
{
    struct Watcher : CRecordingGraph
    {
        using CRecordingGraph::CRecordingGraph;
        BOOL m_bReloadSeen = FALSE;
        void Draw(CDC* pDC, int n) override
        {
            m_bReloadSeen |= m_pPane->m_bReloadData;
            CRecordingGraph::Draw(pDC, n);
        }
    };
    Watcher* p = new Watcher(CRect(0, 400, 600, 0), m_pPane, GRAPH_KLINE);
    m_pPane->m_arGraphs.Add(p);
    m_pFrame->ShowWindow(SW_SHOW);
    m_pFrame->UpdateWindow();
    m_pPane->m_nMouseMode = 1;
    m_pPane->m_bCursorValues = 0;
    m_pPane->OnReceive(51, (void*)(UINT_PTR)0x12340007);
    EXPECT_TRUE(p->m_bReloadSeen);
    EXPECT_TRUE(p->m_bRecalcRange);
    EXPECT_EQ(0, m_pPane->m_bReloadData);
    EXPECT_EQ(0, m_pPane->m_bCursorValues);
    EXPECT_NE(m_pPane->GetSafeHwnd(), ::GetCapture());
}

TEST_F(PaneData, EmptyOrLostResultIs100AndFreesTheEntryThatAsked)
{
    CacheScope cache;
    CGraphData* pA = cache->AddData(7, 1440);
    CGraphData* pB = cache->AddData(8, 1440);
    pA->m_bRequestOut = 1;
    pB->m_bRequestOut = 1;
    m_pPane->OnHisRequestSent(7, 1440);
    m_pPane->m_wGoodsId = 8; // the pane moved on before the result came
    m_pPane->OnHisRequestSent(8, 1440);

    EXPECT_EQ(100, m_pPane->OnRequestResult(1, 0));
    EXPECT_EQ(0, pA->m_bRequestOut);
    EXPECT_EQ(1, pB->m_bRequestOut);
    ASSERT_EQ(1u, m_pPane->GetPendingHisRequests().size());
    EXPECT_EQ(8, m_pPane->GetPendingHisRequests().front().first);

    EXPECT_EQ(100, m_pPane->OnRequestResult(1, 0));
    EXPECT_EQ(0, pB->m_bRequestOut);
    // A result that finds no request is dropped.
    EXPECT_EQ(100, m_pPane->OnRequestResult(1, 0));
    EXPECT_TRUE(m_pPane->GetPendingHisRequests().empty());
    cache->ReleaseData(7, 1440);
    cache->ReleaseData(8, 1440);
}

TEST_F(PaneData, RequestsStillOutAreForgottenWithTheWindow)
{
    m_pPane->OnHisRequestSent(7, 1440);
    m_pPane->OnHisRequestSent(9, 1440);
    m_pPane->SendMessage(WM_DESTROY);
    EXPECT_TRUE(m_pPane->GetPendingHisRequests().empty());
}

TEST_F(PaneData, GoodsChangeTable)
{
    CacheScope cache;
    CRecordingGraph* pMain = Add(GRAPH_KLINE);
    const struct
    {
        WPARAM wParam;
        LPARAM lParam;
        BOOL bLinked;
        WORD wExpected;
    } cases[] = {
        {7, 0, FALSE, 7},          // its own goods
        {8, 1, FALSE, 7},          // from a quote pane while not linked
        {8, 1, TRUE, 8},           // linked
        {0x50009, 0, FALSE, 9},    // the low 16 bits
        {0xFFFF, 0, FALSE, 0xFFFF} // no goods
    };
    m_pPane->m_wGoodsId = 7;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wParam);
        const WORD wBefore = m_pPane->m_wGoodsId;
        m_pPane->SetLinked(c.bLinked);
        EXPECT_EQ(1, m_pPane->SendMessage(WM_GRAPH_CHANGEGOODS, c.wParam, c.lParam));
        EXPECT_EQ(c.wExpected, m_pPane->m_wGoodsId);
        EXPECT_EQ(1, m_pPane->m_bMouseReady);
        EXPECT_EQ(0, m_pPane->m_bReloadData);
        if (c.wExpected != 0xFFFF && c.wExpected != wBefore)
        {
            EXPECT_NE(nullptr, cache->FindData(c.wExpected, 1440));
        }
    }
    // Each change released the goods before it: no entry is left over.
    EXPECT_EQ(nullptr, cache->FindData(8, 1440));
    EXPECT_EQ(nullptr, cache->FindData(9, 1440));
    EXPECT_EQ(0, m_pPane->m_nCursorBar);
    (void)pMain;
}

TEST_F(PaneData, RetryTimersUpToFortyNine)
{
    std::vector<CGraphPane*> panes;
    for (int i = 0; i < 50; i++)
    {
        CGraphPane* p = new CGraphPane;
        p->m_wGoodsId = 7;
        ASSERT_TRUE(p->Create(NULL, NULL, WS_CHILD, CRect(0, 0, 10, 10), m_pFrame, 5000 + i, NULL));
        panes.push_back(p);
    }
    for (int i = 0; i < 49; i++)
    {
        ASSERT_TRUE(panes[i]->StartRetryTimer()) << i;
        EXPECT_EQ(8 + i, panes[i]->m_nRetryTimerId);
    }
    EXPECT_FALSE(panes[49]->StartRetryTimer());
    EXPECT_EQ(0, panes[49]->m_nRetryTimerId);
    EXPECT_TRUE(panes[20]->StopRetryTimer());
    EXPECT_FALSE(panes[20]->StopRetryTimer());
    EXPECT_TRUE(panes[49]->StartRetryTimer());
    EXPECT_EQ(28, panes[49]->m_nRetryTimerId);
    // The timer stops itself at its first tick.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return panes[49]->m_nRetryTimerId == 0; }, 3000));
    for (CGraphPane* p : panes)
    {
        p->StopRetryTimer();
        p->DestroyWindow();
    }
    for (int i = 0; i < GRAPH_RETRY_SLOTS; i++)
        EXPECT_EQ(0, g_byRetrySlots[i]) << i;
}

TEST_F(PaneData, CyclePlayWrapsAndAnEmptyListPlaysNothing)
{
    CacheScope cache;
    Add(GRAPH_KLINE);
    m_pPane->PlayNextGoods();
    EXPECT_EQ(7, m_pPane->m_wGoodsId);
    m_pPane->m_GoodsList.m_aIds.Add(11);
    m_pPane->m_GoodsList.m_aIds.Add(12);
    m_pPane->m_GoodsList.m_aIds.Add(13);
    m_pPane->m_nGoodsListPos = 7; // outside the list: from the first
    std::vector<WORD> shown;
    for (int i = 0; i < 4; i++)
    {
        m_pPane->PlayNextGoods();
        shown.push_back(m_pPane->m_wGoodsId);
    }
    EXPECT_EQ((std::vector<WORD>{11, 12, 13, 11}), shown);
    EXPECT_EQ(1, m_pPane->m_nGoodsListPos);
}

TEST_F(PaneData, AnUpdateDrawsOnlyTheGraphsItMeets)
{
    CRect rc;
    m_pPane->GetClientRect(&rc);
    const int h = rc.Height();
    // Logical y upwards: the upper graph from h-10 down to h/2+10, the lower from h/2-10 down to 0.
    CRecordingGraph* pUpper = Add(GRAPH_KLINE, CRect(0, h - 10, rc.Width(), h / 2 + 10));
    CRecordingGraph* pLower = Add(GRAPH_VOLUME, CRect(0, h / 2 - 10, rc.Width(), 0));
    m_pFrame->ShowWindow(SW_SHOW);
    m_pFrame->UpdateWindow();
    m_pPane->UpdateWindow();
    EXPECT_TRUE(m_pPane->m_bMemValid);
    pUpper->m_nDraws = pLower->m_nDraws = 0;

    // Device rows of the lower graph only.
    CRect rcLower(5, h - (h / 2 - 20), 50, h - 5);
    m_pPane->InvalidateRect(&rcLower, FALSE);
    m_pPane->UpdateWindow();
    EXPECT_EQ(0, pUpper->m_nDraws);
    EXPECT_EQ(1, pLower->m_nDraws);

    // The gap between them (device rows h/2-8 .. h/2+8).
    CRect rcGap(5, h - (h / 2 + 8), 50, h - (h / 2 - 7));
    m_pPane->InvalidateRect(&rcGap, FALSE);
    m_pPane->UpdateWindow();
    EXPECT_EQ(0, pUpper->m_nDraws);
    EXPECT_EQ(1, pLower->m_nDraws);
}

TEST_F(PaneData, PrintDocumentName)
{
    m_pPane->m_wGoodsId = 0xFFFF;
    EXPECT_STREQ("[Pelmar财讯] 图表: ", (LPCTSTR)m_pPane->GetPrintDocName());
}

namespace
{
// The print dialog answered with a metafile device context ("the printer") and a copy count.
struct PrintAnswer
{
    HDC hDC = NULL;
    int nCopies = 1;
    int nDialogs = 0;
};
BOOL AnswerPrint(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    PrintAnswer* pAnswer = (PrintAnswer*)pContext;
    CPrintDialog* pPrint = dynamic_cast<CPrintDialog*>(pDialog);
    if (pPrint == nullptr)
        return FALSE;
    pAnswer->nDialogs++;
    pPrint->m_pd.hDC = pAnswer->hDC;
    pPrint->m_pd.nCopies = (WORD)pAnswer->nCopies;
    *pnResult = IDOK;
    return TRUE;
}

struct Printed
{
    int nDraws = 0;
    int nFills = 0;
    std::vector<CModalRecorder::Box> boxes;
    BOOL bColour = FALSE;
};

int CALLBACK CountFills(HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam)
{
    if (pRecord->iType == EMR_EXTTEXTOUTW || pRecord->iType == EMR_EXTTEXTOUTA)
        ++*(int*)lParam;
    return 1;
}
} // namespace

class PanePrint : public PaneData
{
protected:
    Printed Print(int nCopies, int nColourAnswer)
    {
        Printed result;
        CRecordingGraph* pGraph = Add(GRAPH_KLINE, CRect(0, 300, 400, 0));
        HDC hMeta = ::CreateEnhMetaFileA(NULL, NULL, NULL, NULL);
        PrintAnswer answer;
        answer.hDC = hMeta;
        answer.nCopies = nCopies;
        CModalRecorder recorder;
        recorder.m_pfnDialog = AnswerPrint;
        recorder.m_pDialogContext = &answer;
        recorder.m_boxAnswers = {nColourAnswer};
        {
            CModalAnswerScope scope(&recorder);
            m_pPane->SendMessage(WM_COMMAND, GRAPH_ID_FILE_PRINT);
        }
        EXPECT_EQ(1, answer.nDialogs);
        result.nDraws = pGraph->m_nDraws;
        result.boxes = recorder.m_boxes;
        result.bColour = m_pPane->IsColorPrint();
        return result;
    }
};

TEST_F(PanePrint, AFailingStartShowsTheSystemTextAndPrintsNothing)
{
    // The system refuses a print job on a metafile context: the job is not printed.
    const Printed result = Print(3, IDYES);
    ASSERT_EQ(1u, result.boxes.size());
    EXPECT_NE(0u, result.boxes[0].m_nType & MB_ICONWARNING);
    EXPECT_FALSE(result.boxes[0].m_strText.IsEmpty());
    EXPECT_EQ(0, result.nDraws);
    EXPECT_FALSE(result.bColour);
}

TEST_F(PanePrint, OnePagePerCopyFilledOnlyInColour)
{
    CRecordingGraph* pGraph = Add(GRAPH_KLINE, CRect(0, 300, 400, 0));
    for (BOOL bColour : {TRUE, FALSE})
    {
        SCOPED_TRACE(bColour);
        pGraph->m_nDraws = 0;
        HDC hMeta = ::CreateEnhMetaFileA(NULL, NULL, NULL, NULL);
        ASSERT_NE(nullptr, hMeta);
        CDC dc;
        dc.Attach(hMeta);
        dc.m_bPrinting = TRUE;
        m_pPane->m_bColorPrint = bColour;
        m_pPane->PrintPages(&dc, 3);
        dc.Detach();
        HENHMETAFILE hEmf = ::CloseEnhMetaFile(hMeta);
        ASSERT_NE(nullptr, hEmf);
        int nFills = 0;
        ::EnumEnhMetaFile(NULL, hEmf, CountFills, &nFills, NULL);
        ::DeleteEnhMetaFile(hEmf);
        EXPECT_EQ(3, pGraph->m_nDraws);
        EXPECT_EQ(bColour ? 3 : 0, nFills);
    }
}

TEST_F(PaneData, AResizeGivesANewBitmapOfTheNewSize)
{
    Add(GRAPH_KLINE, CRect(0, 300, 400, 0));
    m_pFrame->ShowWindow(SW_SHOW);
    m_pFrame->UpdateWindow();
    m_pPane->UpdateWindow();
    ASSERT_TRUE(m_pPane->m_bMemValid);
    m_pPane->SetWindowPos(NULL, 0, 0, 321, 123, SWP_NOZORDER | SWP_NOMOVE);
    m_pPane->UpdateWindow();
    ASSERT_TRUE(m_pPane->m_bMemValid);
    CRect rc;
    m_pPane->GetClientRect(&rc);
    BITMAP bm = {};
    ASSERT_NE(0, ::GetObject((HBITMAP)m_pPane->m_bmpMem.GetSafeHandle(), sizeof(bm), &bm));
    EXPECT_EQ(rc.Width(), bm.bmWidth);
    EXPECT_EQ(rc.Height(), bm.bmHeight);
}

// A goods change gives the main chart the stored lines of the new goods and
// period, and leaves none of the old goods' behind when the store has none.
TEST_F(PaneData, AGoodsChangeTakesTheStoredLinesOfTheNewGoods)
{
    CacheScope cache;
    testsupport::UserDirScope userDir{L"panelines"};
    CAnalysisMgr* pOldStore = GpAnalysisMgr;
    CAnalysisMgr store;
    GpAnalysisMgr = &store;
    CRecordingGraph* pMain = Add(GRAPH_KLINE);
    m_pPane->m_wGoodsId = 7;
    AnalysisLineRecord* pRecord = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
    AnalysisPoint* pPoints = (AnalysisPoint*)Gf_AllocAnalysisBlock(sizeof(AnalysisPoint) * 2);
    pPoints[0].m_fValue = 12.5f;
    pPoints[1].m_fValue = 13.5f;
    pRecord->m_points[1].m_fValue = 14.5f;
    ASSERT_TRUE(store.AddLine(8, m_pPane->m_nPeriod, pRecord, pPoints, 1));

    EXPECT_EQ(1, m_pPane->SendMessage(WM_GRAPH_CHANGEGOODS, 8, 0));
    ASSERT_EQ(8, m_pPane->m_wGoodsId);
    ASSERT_EQ(1, pMain->LineCount(0));
    // The chart holds copies: the anchor point and the record.
    EXPECT_FLOAT_EQ(12.5f, pMain->LinePoints(0, 0)[0].m_fValue);
    EXPECT_NE(pPoints, pMain->LinePoints(0, 0));
    EXPECT_FLOAT_EQ(14.5f, pMain->LineRecord(0, 0)->m_points[1].m_fValue);
    EXPECT_NE(pRecord, pMain->LineRecord(0, 0));

    EXPECT_EQ(1, m_pPane->SendMessage(WM_GRAPH_CHANGEGOODS, 9, 0));
    EXPECT_EQ(0, pMain->LineCount(0));
    DeleteAllGraphs();
    GpAnalysisMgr = pOldStore;
}

// A trade reaches the graphs through the cache's newest record (a new bar or a
// changed one) while live data is accepted; the largest result moves the cursor.
TEST_F(PaneData, TradeRecordsMoveTheCursorByTheLargestResult)
{
    CacheScope cache;
    CGraphData* pEntry = cache->AddData(7, 1440);
    ASSERT_NE(nullptr, pEntry);
    ASSERT_NE(nullptr, pEntry->m_pLastRecord);
    CRecordingGraph* pMain = Add(GRAPH_KLINE);
    CRecordingGraph* pSecond = Add(GRAPH_VOLUME);
    PriceRecord own{7, {}};
    const struct Case
    {
        const char* pszName;
        BOOL bNewBar, bAccept;
        int nMainResult, nSecondResult;
        int nMode, nCursor, nShift;
        int nExpectedCursor, nExpectedCall; // 0 no graph called
    } cases[] = {
        {"new bar at the end follows it", TRUE, TRUE, 1, 0, 1, 49, -1, 50, 1},
        {"new bar, cursor inside stays on its record", TRUE, TRUE, 1, 0, 1, 10, -1, 10, 1},
        {"scrolled by the largest result (2)", TRUE, TRUE, 0, 2, 1, 10, 10, -1, 1},
        {"changed newest bar (3, 4): cursor kept", FALSE, TRUE, 3, 4, 1, 10, 0, 10, 2},
        {"changed newest bar at the end", FALSE, TRUE, 3, 0, 1, 49, 0, 49, 2},
        {"result 0: cursor kept", TRUE, TRUE, 0, 0, 1, 10, 0, 10, 1},
        {"another mouse mode: the newest record", TRUE, TRUE, 0, 0, 0, 10, 0, 49, 1},
        {"live data not accepted: no graph called", TRUE, FALSE, 1, 1, 0, 10, -1, 49, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        pEntry->m_pLastRecord[52] = c.bNewBar ? PERIOD_FLAG_UNTOUCHED : 0;
        m_pPane->m_bAcceptLiveData = c.bAccept;
        m_pPane->m_nMouseMode = c.nMode;
        m_pPane->m_nCursorBar = c.nCursor;
        for (CRecordingGraph* p : {pMain, pSecond})
        {
            p->m_calls.clear();
            p->m_nFirstIndex = -50;
            p->m_nLastIndex = -1;
        }
        pMain->m_nResult = c.nMainResult;
        pSecond->m_nResult = c.nSecondResult;
        pMain->m_nShiftFirst = c.nShift;
        m_pPane->OnReceive(13, &own);
        EXPECT_EQ(c.nExpectedCursor, m_pPane->m_nCursorBar);
        for (CRecordingGraph* p : {pMain, pSecond})
        {
            if (c.nExpectedCall == 0)
            {
                EXPECT_TRUE(p->m_calls.empty());
                continue;
            }
            ASSERT_EQ(1u, p->m_calls.size());
            EXPECT_EQ(c.nExpectedCall, p->m_calls[0].nKind);
            EXPECT_EQ(13, p->m_calls[0].nType);
            EXPECT_EQ(7, p->m_calls[0].wGoods);
        }
        EXPECT_EQ(1, m_pPane->m_bMouseReady);
    }
    m_pPane->m_bAcceptLiveData = 1;
    m_pPane->m_nMouseMode = 0;
    cache->ReleaseData(7, 1440);
}

// The cost-distribution mark is taken off before the graphs take the trade and
// drawn again after it (by the day K-line), following the cursor to a new bar.
TEST_F(PaneData, TheCostMarkIsErasedBeforeATradeAndRedrawnAfter)
{
    CacheScope cache;
    CGraphData* pEntry = cache->AddData(7, 1440);
    ASSERT_NE(nullptr, pEntry);
    pEntry->m_pLastRecord[52] = PERIOD_FLAG_UNTOUCHED;
    CRecordingGraph* pVolume = Add(GRAPH_VOLUME);
    CRecordingGraph* pKLine = Add(GRAPH_KLINE);
    pVolume->m_nFirstIndex = pKLine->m_nFirstIndex = -50;
    pVolume->m_nLastIndex = pKLine->m_nLastIndex = -1;
    pVolume->m_nShiftFirst = -1; // the main graph takes the new bar
    pVolume->m_nResult = 1;
    m_pPane->m_bAcceptLiveData = 1;
    m_pPane->m_bShowCostDistribution = 1;
    m_pPane->m_nMouseMode = 1;
    m_pPane->m_nCursorBar = 49; // on the newest record
    m_pPane->m_nHoverBar = -1;
    PriceRecord own{7, {}};
    m_pPane->OnReceive(13, &own);
    // The K-line (the first graph of type 110 at a day period) erases, takes the trade, draws.
    ASSERT_EQ(3u, pKLine->m_calls.size());
    EXPECT_EQ(3, pKLine->m_calls[0].nKind);
    EXPECT_EQ(0, pKLine->m_calls[0].nType); // erase
    EXPECT_EQ((WORD)-1, pKLine->m_calls[0].wGoods);
    EXPECT_EQ(1, pKLine->m_calls[1].nKind);
    EXPECT_EQ(3, pKLine->m_calls[2].nKind);
    EXPECT_EQ(1, pKLine->m_calls[2].nType); // draw
    // The mark followed the cursor to the new newest record.
    EXPECT_EQ(50, m_pPane->m_nCursorBar);
    EXPECT_EQ(50 + -51, m_pPane->m_nHoverBar);
    EXPECT_EQ((WORD)m_pPane->m_nHoverBar, pKLine->m_calls[2].wGoods);
    EXPECT_EQ(1, m_pPane->m_bShowCostDistribution);
    EXPECT_EQ(1u, pVolume->m_calls.size()); // no mark on the volume chart
    // Below a day period the K-line has no mark.
    pKLine->m_calls.clear();
    m_pPane->m_nPeriod = 60;
    CGraphData* pHour = cache->AddData(7, 60);
    pHour->m_pLastRecord[52] = 0;
    m_pPane->OnReceive(13, &own);
    for (const Call& call : pKLine->m_calls)
        EXPECT_NE(3, call.nKind);
    m_pPane->m_nPeriod = 1440;
    m_pPane->m_bShowCostDistribution = 0;
    m_pPane->m_nMouseMode = 0;
    cache->ReleaseData(7, 60);
    cache->ReleaseData(7, 1440);
}

namespace
{
// A recording graph that reports a run-time class of the given name (the
// goods change knows the time chart and the special volume chart by name).
class CNamedGraph : public CRecordingGraph
{
public:
    CNamedGraph(const char* pszClass, const CRect& rect, CGraphPane* pPane, WORD wType)
        : CRecordingGraph(rect, pPane, wType)
    {
        m_class = CRuntimeClass{pszClass, (int)sizeof(CNamedGraph), 0xFFFF, NULL, &BaseClass, NULL};
    }
    CRuntimeClass* GetRuntimeClass() const override { return const_cast<CRuntimeClass*>(&m_class); }
    static CRuntimeClass* PASCAL BaseClass() { return RUNTIME_CLASS(charttest::CTestGraph); }
    CRuntimeClass m_class;
};

} // namespace

// A goods change on a time chart builds it again as a time chart (the
// factory's type 106) and asks for period 1 with a redraw.
TEST_F(PaneData, AGoodsChangeRebuildsTheTimeChart)
{
    CacheScope cache;
    CGraph* pOld = new CNamedGraph("CTimeChart", CRect(0, 400, 600, 0), m_pPane, GRAPH_TIME);
    m_pPane->m_arGraphs.Add(pOld);
    ASSERT_FALSE(pOld->IsKindOf(RUNTIME_CLASS(CTimeChart)));
    ASSERT_NE(1, m_pPane->m_nPeriod);
    m_pPane->SendMessage(WM_GRAPH_CHANGEGOODS, 8, 0);
    // The recording stand-in went (the new chart may take its address); a real time
    // chart took its place, at one minute: the pane's history reference moved there.
    ASSERT_GE(m_pPane->GetGraphCount(), 1);
    EXPECT_TRUE(m_pPane->GetGraph(0)->IsKindOf(RUNTIME_CLASS(CTimeChart)));
    EXPECT_EQ(8, m_pPane->m_byLayoutSlot);
    EXPECT_EQ(1, m_pPane->m_nPeriod);
    EXPECT_NE(nullptr, cache->FindData(8, 1));
    // Another chart is left as it is, in its period.
    DeleteAllGraphs();
    const int nPeriod = m_pPane->m_nPeriod;
    CGraph* pKLine = new CNamedGraph("CKChart", CRect(0, 400, 600, 0), m_pPane, GRAPH_KLINE);
    m_pPane->m_arGraphs.Add(pKLine);
    m_pPane->SendMessage(WM_GRAPH_CHANGEGOODS, 9, 0);
    ASSERT_EQ(1, m_pPane->GetGraphCount());
    EXPECT_EQ(pKLine, m_pPane->GetGraph(0));
    EXPECT_EQ(nPeriod, m_pPane->m_nPeriod);
}

// The special volume chart goes when the new goods' exchange has no such
// values; the graph after it loses its analysis lines like every other.
TEST_F(PaneData, AGoodsWithoutSpecialVolumesRemovesThatChart)
{
    CacheScope cache;
    CGoodsMainInfo goods[2] = {};
    goods[0].m_wGoodsId = 20;
    goods[0].m_byExchange = 5;
    goods[1].m_wGoodsId = 21;
    goods[1].m_byExchange = 6;
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(goods, 2));
    CGoodsManager* pOld = GpGoodsManager;
    GpGoodsManager = &manager;
    m_pPane->m_arNoValueExchanges.Add(5);
    CRecordingGraph* pMain = Add(GRAPH_KLINE, CRect(0, 400, 600, 250));
    Add(GRAPH_VOLUME, CRect(0, 250, 600, 120)); // the special volume chart's place
    delete (CGraph*)m_pPane->m_arGraphs[1];
    m_pPane->m_arGraphs[1] = new CNamedGraph("CSpecialVolumeChart", CRect(0, 250, 600, 120), m_pPane, GRAPH_VOLUME);
    CRecordingGraph* pAfter = Add(GRAPH_VOLUME, CRect(0, 120, 600, 0));
    auto AddLine = [](CRecordingGraph* p) {
        AnalysisLineRecord* pRecord = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
        p->AddAnalysisRecord(pRecord, 1);
        p->AddAnalysisLine((AnalysisPoint*)Gf_AllocAnalysisBlock(2 * sizeof(AnalysisPoint)), 1);
    };
    AddLine(pAfter);
    ASSERT_EQ(1, pAfter->LineCount(0));

    // An allowed goods keeps it.
    m_pPane->SendMessage(WM_GRAPH_CHANGEGOODS, 21, 0);
    ASSERT_EQ(3, m_pPane->m_arGraphs.GetSize());
    EXPECT_EQ(0, pAfter->LineCount(0));
    AddLine(pAfter);
    // A goods of exchange 5: removed, the others laid out again over the pane.
    m_pPane->SendMessage(WM_GRAPH_CHANGEGOODS, 20, 0);
    ASSERT_EQ(2, m_pPane->m_arGraphs.GetSize());
    EXPECT_EQ(pMain, m_pPane->m_arGraphs[0]);
    EXPECT_EQ(pAfter, m_pPane->m_arGraphs[1]);
    EXPECT_EQ(0, pAfter->LineCount(0));
    GpGoodsManager = pOld;
    m_pPane->m_arNoValueExchanges.RemoveAll();
}
