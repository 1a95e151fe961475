// The chart pane behind the main frame's chart-pane interface: the frame's
// chart command opens a real K-line pane, a quick code switches its graph type
// and a period command reaches its period, all in the real frame logged in to
// the information simulator.
#include "FrameLinkSimFixture.h"

#include "ChartTestSupport.h"
#include "Graph.h"
#include "GraphPane.h"
#include "ChartIds.h"
#include "KChart.h"
#include "Launcher.h"
#include "ModalAnswerer.h"
#include "RangeDataDlgs.h"
#include "TimeChart.h"
#include "UserDir.h"
#include "WholeFile.h"

#include "TextConvert.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace framelinksim;

class ChartPaneFrame : public FrameLinkSimTest
{
protected:
    GraphPaneLaterHooks m_savedHooks;

    void SetUp() override
    {
        FrameLinkSimTest::SetUp();
        if (HasFatalFailure())
            return;
        m_savedHooks = Gf_GetGraphPaneLaterHooks();
        // The frame is the program's main window, as the application makes it.
        m_pApp->m_pMainWnd = m_pFrame;
    }
    void TearDown() override
    {
        if (m_pApp != nullptr)
            m_pApp->m_pMainWnd = nullptr;
        Gf_GetGraphPaneLaterHooks() = m_savedHooks;
        FrameLinkSimTest::TearDown();
    }
    CGraphPane* ActiveChart() { return dynamic_cast<CGraphPane*>(m_pFrame->GetActivePane()); }
};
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
    ASSERT_GE(wCount, 5); // the block holding them
    const std::pair<CTime, CTime> range(CTime::FromTime32(pBars[wCount - 5].m_time),
                                        CTime::FromTime32(pBars[wCount - 2].m_time));
    const CString strFirstDay = range.first.Format("%Y-%m-%d"), strLastDay = range.second.Format("%Y-%m-%d");
    // The range ends before the bar of its end time.
    const CString strBeforeLastDay = CTime::FromTime32(pBars[wCount - 3].m_time).Format("%Y-%m-%d");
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
    EXPECT_NE(std::string::npos, strExport.find((LPCTSTR)strBeforeLastDay)) << strExport;
    EXPECT_EQ(2 + 3, CountLines(strExport)) << strExport; // two title lines, three bars

    // 10082 on the selected K-line: its visible bars (last minus first) on the
    // clipboard, read by another process.
    pPane->m_nActiveGraph = 0;
    pKLine->m_bSelected = TRUE;
    const int nVisible = pKLine->m_nLastIndex - pKLine->m_nFirstIndex;
    ASSERT_GE(nVisible, 1);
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
    EXPECT_GE(CountLines(strCopied), 2 + nVisible) << strCopied;
    EXPECT_NE(std::string::npos, strCopied.find((LPCTSTR)strLastDay)) << strCopied;
}
