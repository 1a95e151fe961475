// The chart pane behind the main frame's chart-pane interface: the frame's
// chart command opens a real K-line pane, a quick code switches its graph type
// and a period command reaches its period, all in the real frame logged in to
// the information simulator.
#include "FrameLinkSimFixture.h"

#include "Archive.h"
#include "ChartTestSupport.h"
#include "CodeInput.h"
#include "FormulaRecordTestSupport.h"
#include "GoodsManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "ModelServices.h"
#include "PaneFactory.h"
#include "Graph.h"
#include "GraphPane.h"
#include "ChartIds.h"
#include "KChart.h"
#include "Launcher.h"
#include "MemFile.h"
#include "ModalAnswerer.h"
#include "RangeDataDlgs.h"
#include "SmallChartDlgs.h"
#include "TimeChart.h"
#include "TimePriVolTable.h"
#include "UserDir.h"
#include "WholeFile.h"

#include "TextConvert.h"

#include <algorithm>
#include <math.h>
#include <string>
#include <vector>

namespace
{
using namespace framelinksim;

class ChartPaneFrame : public FrameLinkSimTest
{
protected:
    PFN_GET_CODE_INPUT_SERVICE m_pfnOldCodeInput = nullptr;
    BOOL m_bOldAsync = FALSE;

    void SetUp() override
    {
        // The frame takes the code-entry popup's service at its creation, as the program gives it.
        m_pfnOldCodeInput = Gf_CodeInputServiceSource;
        Gf_CodeInputServiceSource = Gf_GetCodeInputService;
        m_bOldAsync = g_bHisDataAsync;
        FrameLinkSimTest::SetUp();
        if (HasFatalFailure())
            return;
        // The frame is the program's main window, as the application makes it.
        m_pApp->m_pMainWnd = m_pFrame;
    }
    void TearDown() override
    {
        if (CCodeInputDlg* pPopup = dynamic_cast<CCodeInputDlg*>(GpCodeInputDlg))
        {
            pPopup->DestroyWindow();
            delete pPopup;
        }
        GpCodeInputDlg = NULL;
        if (m_pApp != nullptr)
            m_pApp->m_pMainWnd = nullptr;
        FrameLinkSimTest::TearDown();
        Gf_CodeInputServiceSource = m_pfnOldCodeInput;
        g_bHisDataAsync = m_bOldAsync;
    }
    // The server's count of history requests.
    int HistoryRequests()
    {
        const std::string str = m_sim.Control("count e 3");
        return str.size() > 3 ? atoi(str.c_str() + 3) : -1;
    }
    // Repaints of the pane, each with the messages it causes handled.
    void Repaint(CGraphPane* pPane, int nTimes)
    {
        for (int i = 0; i < nTimes; i++)
        {
            pPane->Invalidate(TRUE);
            pPane->UpdateWindow();
            WindowTest::DrainMessages();
        }
    }
    // Pumps until the pane has no history request out (and one was sent, when asked).
    bool WaitForAnswers(CGraphPane* pPane, int nRequestsAtLeast)
    {
        return testsupport::PumpUntil(
            [&] { return HistoryRequests() >= nRequestsAtLeast && pPane->GetPendingHisRequests().empty(); }, 10000);
    }
    CGraphPane* ActiveChart() { return dynamic_cast<CGraphPane*>(m_pFrame->GetActivePane()); }
    // A key as the program's loop delivers it: the windows' pre-translation first.
    void Key(CWnd* pWnd, UINT nKey)
    {
        pWnd->PostMessage(WM_KEYDOWN, nKey, 1);
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
                continue;
            if (!m_pApp->PreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    }
};

// A key held down for the thread's key state while it lives.
class CHeldKey
{
public:
    explicit CHeldKey(UINT nKey) : m_nKey(nKey) { Set(true); }
    ~CHeldKey() { Set(false); }

private:
    void Set(bool bDown)
    {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[m_nKey] = bDown ? (keys[m_nKey] | 0x80) : (keys[m_nKey] & ~0x80);
        ::SetKeyboardState(keys);
    }
    UINT m_nKey;
};

// A graph's bytes as a page file holds them.
std::vector<BYTE> StoredBytes(CGraph* pGraph)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        pGraph->Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes((size_t)file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}
} // namespace

TEST_F(ChartPaneFrame, TheFramesChartCommandsReachARealPane)
{
    // The frame's open-chart (what Enter on a quote row asks for its row's
    // goods) makes a real chart pane of the K-line type.
    ASSERT_EQ(nullptr, ActiveChart());
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(GoodsOf("399106"));
    group.m_aIds.Add(wGoodsId);
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    WindowTest::DrainMessages();
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane) << "no chart pane was opened";
    EXPECT_TRUE(::IsWindow(pPane->GetSafeHwnd()));
    ASSERT_GE(pPane->GetGraphCount(), 2);
    EXPECT_NE(nullptr, dynamic_cast<CKChart*>(pPane->GetGraph(0)));
    EXPECT_EQ(110, pPane->GetGraphType());
    EXPECT_EQ(5, pPane->m_byLayoutSlot);
    EXPECT_EQ(wGoodsId, pPane->m_wGoodsId);
    EXPECT_EQ(1, pPane->m_nGoodsListPos);

    // Quick code 05 turns a K-line pane into a time chart and back, in place.
    ASSERT_TRUE(m_pFrame->RunQuickCode("05"));
    EXPECT_EQ(pPane, ActiveChart());
    EXPECT_EQ(106, pPane->GetGraphType());
    EXPECT_NE(nullptr, dynamic_cast<CTimeChart*>(pPane->GetGraph(0)));
    EXPECT_EQ(8, pPane->m_byLayoutSlot);
    ASSERT_TRUE(m_pFrame->RunQuickCode("05"));
    EXPECT_EQ(110, pPane->GetGraphType());

    // The five-minute period command reaches the pane's period.
    m_pFrame->SendMessage(WM_COMMAND, 33993);
    WindowTest::DrainMessages();
    EXPECT_EQ(pPane, ActiveChart());
    EXPECT_EQ(5, pPane->m_nPeriod);
    m_pFrame->SendMessage(WM_COMMAND, 33989);
    WindowTest::DrainMessages();
    EXPECT_EQ(1440, pPane->m_nPeriod);

    // The close-price command on the active chart pane opens the type in place for the selected goods.
    m_pFrame->SendMessage(WM_COMMAND, 10003);
    WindowTest::DrainMessages();
    EXPECT_EQ(pPane, ActiveChart());
    EXPECT_EQ(107, pPane->GetGraphType());
    EXPECT_EQ(7, pPane->m_byLayoutSlot);
}

TEST_F(ChartPaneFrame, ANewChartPaneTakesItsSlotsStoredLayoutAndStoresNoneOverIt)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(wGoodsId);
    const std::wstring strLayout = AfxGbkToWide(Gf_GetUserFilePath("Data\\Graph\\Display_5.gra"));
    ::DeleteFileW(strLayout.c_str());

    // A K-line set to five minutes stores its layout as its pane closes
    // (an empty pane replaces it).
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    WindowTest::DrainMessages();
    ASSERT_NE(nullptr, ActiveChart());
    ActiveChart()->SetPeriod(5, TRUE);
    m_pFrame->SendMessage(WM_COMMAND, 33871);
    WindowTest::DrainMessages();
    ASSERT_EQ(nullptr, ActiveChart());
    bool bExists = false;
    const std::vector<BYTE> stored = testsupport::ReadWholeFileBytes(strLayout, &bExists);
    ASSERT_TRUE(bExists) << "no K-line layout stored";

    // A new K-line pane reads it: five minutes; the file is as it was.
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    WindowTest::DrainMessages();
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    EXPECT_EQ(110, pPane->GetGraphType());
    EXPECT_EQ(5, pPane->m_nPeriod);
    EXPECT_EQ(wGoodsId, pPane->m_wGoodsId);
    EXPECT_EQ(stored, testsupport::ReadWholeFileBytes(strLayout));

    // Closing it stores the same layout again.
    m_pFrame->SendMessage(WM_COMMAND, 33871);
    WindowTest::DrainMessages();
    EXPECT_EQ(stored, testsupport::ReadWholeFileBytes(strLayout));
}

namespace
{
// The clipboard's text as another process reads it (empty when it read none).
std::string ClipboardTextOfAnotherProcess(const std::wstring& strFile)
{
    ::DeleteFileW(strFile.c_str());
    std::wstring strCommand = L"\"" + AfxGbkToWide(CLIPBOARD_TEXT_HELPER) + L"\" \"" + strFile + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return std::string();
    ::CloseHandle(pi.hThread);
    const DWORD dwStart = ::GetTickCount();
    while (::MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0 &&
           ::GetTickCount() - dwStart < 30000)
        WindowTest::DrainMessages();
    DWORD dwCode = 1;
    ::GetExitCodeProcess(pi.hProcess, &dwCode);
    ::CloseHandle(pi.hProcess);
    if (dwCode != 0)
        return std::string();
    const std::vector<BYTE> bytes = testsupport::ReadWholeFileBytes(strFile);
    return std::string(bytes.begin(), bytes.end());
}

int CountLines(const std::string& strText)
{
    return (int)std::count(strText.begin(), strText.end(), '\n');
}
} // namespace

// A K-line fed by the server's history: the time-range export writes its bars
// into temp.txt and starts the editor on it; the bar copy leaves the visible
// bars on the clipboard, where another program reads them.
TEST_F(ChartPaneFrame, TimeRangeExportAndBarCopyOfAChartFedByTheServer)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(wGoodsId);
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    CKChart* pKLine = dynamic_cast<CKChart*>(pPane->GetGraph(0));
    ASSERT_NE(nullptr, pKLine);
    // The history answer arrives.
    const DWORD dwStart = ::GetTickCount();
    while (pKLine->m_iCurrentScreenDataCount < 20 && ::GetTickCount() - dwStart < 20000)
    {
        WindowTest::DrainMessages();
        pPane->UpdateWindow();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    ASSERT_GE(pKLine->m_iCurrentScreenDataCount, 20) << "no history from the server";

    // 33807 with the dialog answered: the range's bars in temp.txt of the
    // current folder, the editor started on it.
    const std::string strFolder = (LPCTSTR)Gf_GetUserFilePath("");
    char szOld[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, szOld);
    ASSERT_TRUE(::SetCurrentDirectoryA(strFolder.c_str()));
    CLaunchRecorder launcher;
    CLauncherScope launch(&launcher);
    CModalRecorder modal;
    modal.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        CTimeRangeDlg* pRange = dynamic_cast<CTimeRangeDlg*>(pDialog);
        if (pRange == nullptr)
            return FALSE;
        const std::pair<CTime, CTime>* pTimes = static_cast<const std::pair<CTime, CTime>*>(pContext);
        pRange->m_timeStart = pTimes->first;
        pRange->m_timeEnd = pTimes->second;
        pRange->EndDialog(IDOK);
        *pnResult = IDOK;
        return TRUE;
    };
    int nLast = pKLine->m_nLastIndex;
    WORD wCount = 5;
    const CPeriodRecord* pBars = static_cast<const CPeriodRecord*>(pKLine->GetPeriodData(&nLast, &wCount));
    ASSERT_NE(nullptr, pBars);
    ASSERT_EQ(5, wCount); // the five bars asked for, the newest last
    const std::pair<CTime, CTime> range(CTime::FromTime32(pBars[wCount - 5].m_time),
                                        CTime::FromTime32(pBars[wCount - 2].m_time));
    const CString strFirstDay = range.first.Format("%Y-%m-%d"), strLastDay = range.second.Format("%Y-%m-%d");
    const CString strAfterLastDay = CTime::FromTime32(pBars[wCount - 1].m_time).Format("%Y-%m-%d");
    modal.m_pDialogContext = (void*)&range;
    ::DeleteFileA("temp.txt");
    {
        CModalAnswerScope answer(&modal);
        pPane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_GRAPH_EXPORT_RANGE, 0), 0);
    }
    const std::vector<BYTE> exported = testsupport::ReadWholeFileBytes(AfxGbkToWide((strFolder + "temp.txt").c_str()));
    ::SetCurrentDirectoryA(szOld);
    const std::string strExport(exported.begin(), exported.end());
    ASSERT_EQ(1u, launcher.m_calls.size());
    EXPECT_NE(std::string::npos, std::string((LPCTSTR)launcher.m_calls[0].m_strFile).find("temp.txt"));
    EXPECT_NE(std::string::npos, strExport.find("600042")) << strExport;
    EXPECT_NE(std::string::npos, strExport.find((LPCTSTR)strFirstDay)) << strExport;
    // The range picked, its end bar included, and nothing after it.
    EXPECT_NE(std::string::npos, strExport.find((LPCTSTR)strLastDay)) << strExport;
    EXPECT_EQ(std::string::npos, strExport.find((LPCTSTR)strAfterLastDay)) << strExport;
    EXPECT_EQ(2 + 4, CountLines(strExport)) << strExport; // two title lines, four bars

    // 10082 on the selected K-line: its visible bars, first to last, on the
    // clipboard, read by another process.
    pPane->m_nActiveGraph = 0;
    pKLine->m_bSelected = TRUE;
    const int nVisible = pKLine->m_nLastIndex - pKLine->m_nFirstIndex + 1;
    ASSERT_GE(nVisible, 2);
    nLast = pKLine->m_nLastIndex;
    wCount = (WORD)nVisible;
    const CPeriodRecord* pVisible = static_cast<const CPeriodRecord*>(pKLine->GetPeriodData(&nLast, &wCount));
    ASSERT_NE(nullptr, pVisible);
    ASSERT_EQ(nVisible, wCount);
    const CString strFirstVisible = CTime::FromTime32(pVisible[0].m_time).Format("%Y-%m-%d");
    const CString strLastVisible = CTime::FromTime32(pVisible[wCount - 1].m_time).Format("%Y-%m-%d");
    pPane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_GRAPH_COPY_BARS, 0), 0);
    const std::string strCopied =
        ClipboardTextOfAnotherProcess(AfxGbkToWide((strFolder + "clipboard.txt").c_str()));
    ASSERT_FALSE(strCopied.empty()) << "the other process read no text";
    // The goods line, the export's column line, then a row a bar.
    const size_t nFirstEnd = strCopied.find('\n');
    EXPECT_NE(std::string::npos, strCopied.substr(0, nFirstEnd).find("600042")) << strCopied;
    const size_t nExportFirstEnd = strExport.find('\n');
    EXPECT_EQ(strExport.substr(nExportFirstEnd, strExport.find('\n', nExportFirstEnd + 1) - nExportFirstEnd),
              strCopied.substr(nFirstEnd, strCopied.find('\n', nFirstEnd + 1) - nFirstEnd));
    EXPECT_EQ(2 + nVisible, CountLines(strCopied)) << strCopied;
    EXPECT_NE(std::string::npos, strCopied.find((LPCTSTR)strFirstVisible)) << strCopied;
    EXPECT_NE(std::string::npos, strCopied.find((LPCTSTR)strLastVisible)) << strCopied;
}

// Ctrl+Tab on the one-minute time chart turns its distribution switch over (the
// page file keeps it); on a page of one goods' charts (同组商品) Enter makes the
// frame switch its first chart between the time chart and the day K-line.
TEST_F(ChartPaneFrame, CtrlTabTurnsTheTimeChartsDistributionAndEnterSwitchesTheMultiChartPage)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(wGoodsId);
    m_pFrame->OpenChart((short)wGoodsId, &group, 106);
    WindowTest::DrainMessages();
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    CTimeChart* pTime = dynamic_cast<CTimeChart*>(pPane->GetGraph(0));
    ASSERT_NE(nullptr, pTime);
    ASSERT_EQ(1, pPane->m_nPeriod);
    pPane->m_nActiveGraph = 0;

    const std::vector<BYTE> before = StoredBytes(pTime);
    ASSERT_EQ(1, pTime->m_bShowDistribution);
    Key(pPane, VK_TAB); // without Ctrl: nothing
    EXPECT_EQ(1, pTime->m_bShowDistribution);
    {
        CHeldKey ctrl(VK_CONTROL);
        Key(pPane, VK_TAB);
    }
    EXPECT_EQ(0, pTime->m_bShowDistribution);
    const std::vector<BYTE> after = StoredBytes(pTime);
    ASSERT_EQ(before.size(), after.size());
    int nChanged = 0;
    for (size_t i = 0; i < before.size(); i++)
        if (before[i] != after[i])
        {
            nChanged++;
            EXPECT_EQ(1, before[i]);
            EXPECT_EQ(0, after[i]);
        }
    EXPECT_EQ(1, nChanged) << "the page file keeps the switch in one byte";
    {
        CHeldKey ctrl(VK_CONTROL);
        Key(pPane, VK_TAB);
    }
    EXPECT_EQ(1, pTime->m_bShowDistribution);

    m_pFrame->SendMessage(WM_COMMAND, 32938); // the menu's 同组商品: a page of one goods' charts
    WindowTest::DrainMessages();
    ASSERT_EQ(11, m_pFrame->GetPageKind());
    pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    Key(pPane, VK_RETURN);
    WindowTest::DrainMessages();
    EXPECT_EQ(1440, pPane->m_nPeriod);
    EXPECT_EQ(110, pPane->GetGraphType());
    EXPECT_NE(nullptr, dynamic_cast<CKChart*>(pPane->GetGraph(0)));
}

namespace
{
// The deal volumes of the table's rows, oldest first.
std::vector<DWORD> RowVolumes(CTimePriVolTable* pTable)
{
    std::vector<DWORD> volumes;
    for (int i = 0; i < pTable->GetRowCount(); i++)
    {
        TickRow row;
        if (pTable->GetRow(i, &row) && row.m_byFlags != TICK_ROW_CLOSING_MARK)
            volumes.push_back(row.dwVolume);
    }
    return volumes;
}
} // namespace

// The time price/volume table's menu: 大单成交量 sets the pane's threshold,
// 大单过滤 shows only the deals of that volume or more, 取消大单过滤 every deal again.
TEST_F(ChartPaneFrame, TheTimeTablesDealVolumeFilterIsAppliedAndSwitchedOff)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(wGoodsId);
    m_pFrame->OpenChart((short)wGoodsId, &group, 104);
    WindowTest::DrainMessages();
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    CTimePriVolTable* pTable = dynamic_cast<CTimePriVolTable*>(pPane->GetGraph(0));
    ASSERT_NE(nullptr, pTable);
    // The table's context menu offers the three commands.
    HMENU hMenu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(pTable->m_nMenuId));
    ASSERT_NE(nullptr, hMenu);
    for (UINT nID : {ID_GRAPH_BIG_TRADE_VOLUME, ID_GRAPH_TICK_FILTER_ON, ID_GRAPH_TICK_FILTER_OFF})
        EXPECT_NE((UINT)-1, ::GetMenuState(::GetSubMenu(hMenu, 0), nID, MF_BYCOMMAND)) << nID;
    ::DestroyMenu(hMenu);
    pPane->UpdateWindow();
    std::vector<DWORD> all = RowVolumes(pTable);
    ASSERT_GE(all.size(), 4u) << "no deals from the server";
    EXPECT_EQ(0u, pTable->m_dwMinVolume);
    std::vector<DWORD> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    const DWORD dwThreshold = sorted[sorted.size() / 2];
    ASSERT_GT(dwThreshold, sorted.front()) << "the deals need different volumes";

    CModalRecorder modal;
    modal.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        CMinVolumeDlg* pVolume = dynamic_cast<CMinVolumeDlg*>(pDialog);
        if (pVolume == nullptr)
            return FALSE;
        pVolume->m_dwMinVolume = *static_cast<const DWORD*>(pContext);
        *pnResult = IDOK;
        return TRUE;
    };
    modal.m_pDialogContext = (void*)&dwThreshold;
    {
        CModalAnswerScope answer(&modal);
        pPane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_GRAPH_BIG_TRADE_VOLUME, 0), 0);
    }
    EXPECT_EQ((int)dwThreshold, pPane->m_nTickFilterVolume);
    EXPECT_EQ(all, RowVolumes(pTable)) << "the threshold alone filters nothing";

    pPane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_GRAPH_TICK_FILTER_ON, 0), 0);
    EXPECT_EQ(dwThreshold, pTable->m_dwMinVolume);
    const std::vector<DWORD> filtered = RowVolumes(pTable);
    ASSERT_FALSE(filtered.empty());
    for (DWORD dwVolume : filtered)
        EXPECT_GE(dwVolume, dwThreshold);

    pPane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_GRAPH_TICK_FILTER_OFF, 0), 0);
    EXPECT_EQ(0u, pTable->m_dwMinVolume);
    const std::vector<DWORD> again = RowVolumes(pTable);
    EXPECT_TRUE(std::any_of(again.begin(), again.end(), [&](DWORD v) { return v < dwThreshold; }))
        << "the small deals are shown again";
}

namespace
{
std::string HexU16(unsigned n)
{
    char sz[8];
    snprintf(sz, sizeof(sz), "%02X%02X", n & 0xFF, (n >> 8) & 0xFF);
    return sz;
}
} // namespace

// The program's start installs the history cache behind the goods' indicator
// texts: a goods whose day history is not there yet shows nothing and is
// computed again the same day once the day chart brought it.
TEST_F(ChartPaneFrame, TheGoodsIndicatorTextIsComputedOnTheDayHistory)
{
    ASSERT_NE(nullptr, GpHistoryCacheService) << "the start installs the history cache's service";
    CSelfFormulaMgr store;
    const formularef::SystemFormula* pMA = formularef::FindSystemFormula("MA", 0);
    ASSERT_NE(nullptr, pMA);
    CBaseIndexSet record = FormulaRecordOf(*pMA);
    ASSERT_EQ(1, store.AddFormula(&record));
    CFormulaStoreService* pOldStore = GpFormulaStoreService;
    GpFormulaStoreService = &store;

    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    ASSERT_EQ(1, GpGoodsManager->SetGoodsIndex(wGoodsId, "MA"));
    CString strText;
    // No day bars held yet (a quote list asks without fetching).
    EXPECT_EQ(0, GpGoodsManager->GetGoodsIndexText(wGoodsId, strText, m_pFrame->GetSafeHwnd()));
    EXPECT_TRUE(strText.IsEmpty());

    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(wGoodsId);
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    pPane->SetPeriod(1440, TRUE);
    CKChart* pKLine = dynamic_cast<CKChart*>(pPane->GetGraph(0));
    ASSERT_NE(nullptr, pKLine);
    const int nLines = pMA->nParams;
    ASSERT_GE(nLines, 1);
    const int nFirstLength = pMA->params[0].nValue;
    ASSERT_TRUE(testsupport::PumpUntil(
        [&]
        {
            pPane->UpdateWindow();
            return pKLine->m_iCurrentScreenDataCount > nFirstLength;
        },
        20000))
        << "no day history from the server";

    // The same day: computed now, its first line the average of the last closes.
    ASSERT_EQ(1, GpGoodsManager->GetGoodsIndexText(wGoodsId, strText, m_pFrame->GetSafeHwnd()));
    const std::string strShown = (LPCTSTR)strText;
    const size_t nColon = strShown.find(':');
    ASSERT_NE(std::string::npos, nColon) << strShown;
    int nPos = -1;
    int nCount = nFirstLength;
    const CPeriodRecord* pBars =
        static_cast<const CPeriodRecord*>(GpGraphDataMgr->GetData(&nPos, &nCount, wGoodsId, 1440, NULL));
    ASSERT_NE(nullptr, pBars);
    ASSERT_EQ(nFirstLength, nCount);
    ASSERT_EQ(-1, nPos);
    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId);
    ASSERT_NE(nullptr, pItem);
    double dSum = 0;
    for (int i = 0; i < nCount; i++)
        dSum += pBars[i].m_nClose;
    const double dExpected = dSum / nCount / pow(10.0, pItem->m_PriceItem.m_byDecimals);
    EXPECT_NEAR(dExpected, atof(strShown.c_str() + nColon + 1), 0.011) << strShown;
    GpFormulaStoreService = pOldStore;
}

// A letter typed over a chart pane opens the code entry, which offers the
// chart panes' keywords that begin with the text.
TEST_F(ChartPaneFrame, TheCodeEntryOverAChartPaneOffersTheChartKeywords)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(wGoodsId);
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    WindowTest::DrainMessages();
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    pPane->PostMessage(WM_CHAR, 'T', 1);
    WindowTest::DrainMessages();
    CCodeInputDlg* pPopup = dynamic_cast<CCodeInputDlg*>(GpCodeInputDlg);
    ASSERT_NE(nullptr, pPopup) << "no code entry opened";
    HWND hEdit = ::GetDlgItem(pPopup->m_combo.GetSafeHwnd(), 1001);
    ASSERT_NE(nullptr, hEdit);
    ::SendMessageA(hEdit, WM_CHAR, 'O', 1);
    std::vector<std::string> entries;
    for (int i = 0; i < pPopup->m_combo.GetCount(); i++)
    {
        CString str;
        pPopup->m_combo.GetLBText(i, str);
        entries.push_back((LPCTSTR)str);
    }
    EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), "TOWER")) << entries.size();
    EXPECT_EQ(entries.end(), std::find(entries.begin(), entries.end(), "TIME")) << "TO... only";
}

// Asynchronous history: an answer without records is not asked again at the
// next repaints; a new goods asks once, though two graphs and repaints read
// its entry while the answer is on its way.
TEST_F(ChartPaneFrame, AnAsynchronousHistoryRequestIsSentOnceAndAnEmptyAnswerIsKept)
{
    g_bHisDataAsync = TRUE;
    const WORD wGoodsId = GoodsOf("600042"), wOther = GoodsOf("600000");
    ASSERT_NE(0, wGoodsId);
    ASSERT_NE(0, wOther);
    // Every history question answered without records (its position 0), a little late.
    ASSERT_EQ("OK", m_sim.Control("on e 3 delay=300 body " + HexU16(wGoodsId) + HexU16(1440) + "00000000" + HexU16(0)));
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(wGoodsId);
    const int nBefore = HistoryRequests();
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    pPane->SetPeriod(1440, TRUE);
    ASSERT_TRUE(WaitForAnswers(pPane, nBefore + 1));
    const int nLoaded = HistoryRequests();
    Repaint(pPane, 5);
    EXPECT_TRUE(pPane->GetPendingHisRequests().empty());
    EXPECT_EQ(nLoaded, HistoryRequests()) << "the empty answer is asked again";

    pPane->SendMessage(WM_GRAPH_CHANGEGOODS, wOther, 0);
    Repaint(pPane, 3); // while the answer is on its way
    ASSERT_TRUE(WaitForAnswers(pPane, nLoaded + 1));
    EXPECT_EQ(nLoaded + 1, HistoryRequests()) << "one request for the new goods";
    Repaint(pPane, 5);
    EXPECT_EQ(nLoaded + 1, HistoryRequests());
}

// A reply whose records cannot be stored (the history file's name is taken by
// a folder) is a failed reply: the repaints after it do not ask again.
TEST_F(ChartPaneFrame, AReplyThatCannotBeStoredIsNotAskedAgainAtEveryRepaint)
{
    g_bHisDataAsync = TRUE;
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    CGraphData names;
    char szCode[HIS_GOODS_CODE_SIZE] = {};
    char szPath[HIS_FILE_PATH_SIZE] = {};
    ASSERT_TRUE(names.CodeIsExist(wGoodsId, szCode));
    ASSERT_TRUE(names.CreateFileName(szCode, 1440, szPath, TRUE, wGoodsId));
    ::DeleteFileA(szPath);
    ASSERT_TRUE(::CreateDirectoryA(szPath, NULL)) << szPath;
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(wGoodsId);
    const int nBefore = HistoryRequests();
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    pPane->SetPeriod(1440, TRUE);
    const bool bAnswered = WaitForAnswers(pPane, nBefore + 1);
    const int nAnswered = HistoryRequests();
    Repaint(pPane, 10);
    const int nAfter = HistoryRequests();
    ::RemoveDirectoryA(szPath);
    ASSERT_TRUE(bAnswered) << HistoryRequests() - nBefore << " requests";
    EXPECT_EQ(nAnswered, nAfter) << "asked again at the repaints";
}
