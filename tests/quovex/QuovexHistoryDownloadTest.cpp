// End to end: the history download of Quovex.exe against the information
// simulator, worked through its dialog the way a user works it (clicks on its
// controls and keys through the program's message loop): the goods of the
// page's quote list are fetched as day and 1-minute bars into the history
// files the charts read, a chart opened afterwards takes its bars from those
// files, Cancel stops a running download, and a lost link ends it with a
// message.
#include "OutsideTestSupport.h"
#include "ProgramDriver.h"
#include "QuovexRun.h"
#include "SimLaunch.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using quovexrun::FindQuoteGrid;
using quovexrun::Narrow;

const UINT ID_HISTORY_DOWNLOAD = 33785;
const int IDC_GROUP = 1004;
const int IDC_PROGRESS = 1008;
const int IDC_STATUS = 1009;

// One 'e'/3 request as the simulator logs it.
struct HistoryLine
{
    int nGoods = 0;
    int nPeriod = 0;
    int nPosition = 0;
    int nAsked = 0;
    int nSent = 0;
};

std::vector<HistoryLine> HistoryLines(const std::string& strLog)
{
    std::vector<HistoryLine> lines;
    std::istringstream in(strLog);
    std::string strLine;
    while (std::getline(in, strLine))
    {
        const size_t nAt = strLine.find("HISTORY goods=");
        if (nAt == std::string::npos)
            continue;
        HistoryLine line;
        if (sscanf(strLine.c_str() + nAt, "HISTORY goods=%d period=%d position=%d asked=%d sent=%d", &line.nGoods,
                   &line.nPeriod, &line.nPosition, &line.nAsked, &line.nSent) == 5)
            lines.push_back(line);
    }
    return lines;
}

// The codes of the simulator's goods by id.
std::map<int, std::string> GoodsCodes(outsidetest::InfoSimulator& sim)
{
    std::map<int, std::string> codes;
    const std::string strReply = sim.Control("table goods");
    if (strReply.size() < 3)
        return codes;
    const std::vector<BYTE> bytes = outsidetest::FromHex(strReply.substr(3));
    for (size_t p = 0; p + 38 <= bytes.size(); p += 38)
    {
        std::string strCode;
        for (size_t i = 0; i < 9 && bytes[p + 23 + i] != 0; i++)
            strCode += char(bytes[p + 23 + i]);
        codes[bytes[p] | bytes[p + 1] << 8] = strCode;
    }
    return codes;
}

// Records of a history bar file (56-byte header "bdhc", length field, 56-byte
// records); -1 when the file is missing or not whole.
int BarFileRecords(const std::wstring& strFile)
{
    const std::vector<BYTE> bytes = testsupport::ReadWholeFileBytes(strFile);
    if (bytes.size() < 56 || memcmp(bytes.data(), "bdhc", 4) != 0)
        return -1;
    const DWORD dwLength = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | DWORD(bytes[7]) << 24;
    if (dwLength != bytes.size() || (bytes.size() - 56) % 56 != 0)
        return -1;
    return int((bytes.size() - 56) / 56);
}

// The visible dialog of the process with this caption.
HWND FindDialog(DWORD dwProcessId, const wchar_t* pszCaption)
{
    for (HWND hWnd : programdriver::DialogWindows(dwProcessId))
        if (programdriver::WindowText(hWnd) == pszCaption)
            return hWnd;
    return nullptr;
}

// A click of the left button in the middle of a control, through the
// program's message loop.
void Click(HWND hControl)
{
    RECT rc = {};
    GetClientRect(hControl, &rc);
    const LPARAM lPoint = MAKELPARAM((rc.right - rc.left) / 2, (rc.bottom - rc.top) / 2);
    PostMessageW(hControl, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    PostMessageW(hControl, WM_LBUTTONUP, 0, lPoint);
}

// A key pressed on the control that has the focus in the dialog's thread.
void PressKey(HWND hDialog, UINT nKey)
{
    GUITHREADINFO info = {sizeof(info)};
    HWND hTarget = hDialog;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(hDialog, nullptr), &info) && info.hwndFocus != nullptr)
        hTarget = info.hwndFocus;
    PostMessageW(hTarget, WM_KEYDOWN, nKey, 1);
    PostMessageW(hTarget, WM_KEYUP, nKey, 0xC0000001);
}

std::wstring ControlText(HWND hDialog, int nId)
{
    return programdriver::WindowText(GetDlgItem(hDialog, nId));
}

bool StartsWith(const std::wstring& str, const wchar_t* pszPrefix)
{
    return str.compare(0, wcslen(pszPrefix), pszPrefix) == 0;
}

class QuovexHistoryDownload : public ::testing::Test
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<tempfolder::TempFolder> m_folder;

    void SetUp() override
    {
        m_sim.Start("--user demo: --rate 20");
        m_folder.reset(new tempfolder::TempFolder(L"QuovexDownload"));
        ASSERT_TRUE(m_folder->IsValid());
        ASSERT_TRUE(
            quovexrun::PrepareProgramFolder(simlaunch::DosPath(QUOVEX_PROGRAM_DIR), m_folder->Wide(), m_sim.Port()));
    }

    std::wstring BarFile(int nGoods, const std::string& strCode, const wchar_t* pszSuffix) const
    {
        return m_folder->Wide() + L"\\CFG\\demo\\Data\\" + std::to_wstring(nGoods) +
               std::wstring(strCode.begin(), strCode.end()) + pszSuffix;
    }

    // Runs the program; onStep drives it with its main window and process id
    // once the start page's quote list is there. Every message box is
    // answered with its default button and recorded.
    programdriver::Run Drive(DWORD dwTimeout, const std::function<void(HWND, DWORD)>& onStep)
    {
        HWND hMain = nullptr;
        DWORD dwProcessId = 0;
        auto onIdle = [&]() -> bool
        {
            if (hMain == nullptr)
                hMain = quovexrun::FindMainWindow(dwProcessId);
            if (hMain != nullptr)
                onStep(hMain, dwProcessId);
            return true;
        };
        return programdriver::RunProgram(m_folder->Wide() + L"\\Quovex.exe", L"", m_folder->Wide(), dwTimeout, onIdle,
                                         nullptr, &dwProcessId);
    }
};

// The quote list's group, day and 1-minute bars: every goods of the group
// gets both files with every bar the server sent; Escape closes the dialog,
// and a day K-line opened by Enter on a row of the list reads its file: the
// server is asked only for the newest bar, never for the history again.
TEST_F(QuovexHistoryDownload, TheGroupsBarsReachTheChartFilesAndAChartReadsThemFromThere)
{
    enum Step
    {
        WAIT_LIST,
        WAIT_DIALOG,
        WAIT_GROUP_CHECKED,
        WAIT_DONE,
        WAIT_CLOSED,
        WAIT_CHART,
        FINISHED,
        GAVE_UP
    };
    Step nStep = WAIT_LIST;
    DWORD dwStepStart = 0;
    size_t nLogAtStart = 0, nLogAtChart = 0;
    std::wstring strDoneText;
    LRESULT nProgress = -1;
    HWND hDialog = nullptr;
    auto next = [&](Step n)
    {
        nStep = n;
        dwStepStart = GetTickCount();
    };
    const programdriver::Run run = Drive(
        240000,
        [&](HWND hMain, DWORD dwProcessId)
        {
            if (nStep == FINISHED || nStep == GAVE_UP)
                return;
            if (nStep != WAIT_LIST && GetTickCount() - dwStepStart > 90000)
            {
                ADD_FAILURE() << "no progress at step " << nStep;
                next(GAVE_UP);
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                return;
            }
            switch (nStep)
            {
            case WAIT_LIST:
                if (FindQuoteGrid(hMain) == nullptr || m_sim.Log().find("HISTORY goods=") == std::string::npos)
                    return;
                // The menu command.
                PostMessageW(hMain, WM_COMMAND, MAKEWPARAM(ID_HISTORY_DOWNLOAD, 0), 0);
                next(WAIT_DIALOG);
                return;
            case WAIT_DIALOG:
                hDialog = FindDialog(dwProcessId, L"下载历史数据");
                if (hDialog == nullptr)
                    return;
                Click(GetDlgItem(hDialog, IDC_GROUP));
                next(WAIT_GROUP_CHECKED);
                return;
            case WAIT_GROUP_CHECKED:
                if (SendMessageW(GetDlgItem(hDialog, IDC_GROUP), BM_GETCHECK, 0, 0) != BST_CHECKED)
                    return;
                nLogAtStart = m_sim.Log().size();
                PressKey(hDialog, VK_RETURN);
                next(WAIT_DONE);
                return;
            case WAIT_DONE:
                if (!StartsWith(ControlText(hDialog, IDC_STATUS), L"下载完成"))
                    return;
                strDoneText = ControlText(hDialog, IDC_STATUS);
                nProgress = SendMessageW(GetDlgItem(hDialog, IDC_PROGRESS), PBM_GETPOS, 0, 0);
                PressKey(hDialog, VK_ESCAPE);
                next(WAIT_CLOSED);
                return;
            case WAIT_CLOSED:
                if (IsWindow(hDialog))
                    return;
                nLogAtChart = m_sim.Log().size();
                PostMessageW(FindQuoteGrid(hMain), WM_KEYDOWN, VK_DOWN, 1);
                PostMessageW(FindQuoteGrid(hMain), WM_KEYDOWN, VK_RETURN, 1);
                next(WAIT_CHART);
                return;
            case WAIT_CHART:
                // The chart has asked what it asks, and a little more time
                // shows that nothing follows.
                if (m_sim.Log().find("HISTORY goods=", nLogAtChart) == std::string::npos ||
                    GetTickCount() - dwStepStart < 3000)
                    return;
                next(FINISHED);
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                return;
            default:
                return;
            }
        });
    ASSERT_TRUE(run.bStarted);
    for (const auto& box : run.boxes)
        ADD_FAILURE() << "message box: " << quovexrun::BoxReport(box.strCaption, box.strText);
    ASSERT_EQ(FINISHED, nStep) << "the log:\n" << m_sim.Log().substr(nLogAtStart);
    EXPECT_TRUE(run.bEnded);
    EXPECT_EQ(1000, nProgress);

    // The download's requests: every goods asked for day and 1-minute bars
    // from the newest one back.
    const std::string strLog = m_sim.Log();
    const std::vector<HistoryLine> download =
        HistoryLines(strLog.substr(nLogAtStart, nLogAtChart - nLogAtStart));
    // The download asks in blocks of 2000 bars; the start page's K-line asks
    // for its newest bar meanwhile.
    std::map<std::pair<int, int>, int> sent;
    for (const HistoryLine& line : download)
        if (line.nAsked == 2000)
            sent[{line.nGoods, line.nPeriod}] += line.nSent;
    std::set<int> goods;
    for (const auto& entry : sent)
        goods.insert(entry.first.first);
    ASSERT_GE(goods.size(), 2u) << strLog.substr(nLogAtStart);
    const std::map<int, std::string> codes = GoodsCodes(m_sim);
    for (int nGoods : goods)
    {
        ASSERT_TRUE(codes.count(nGoods)) << nGoods;
        const int nDay = sent[{nGoods, 1440}];
        const int nMinute = sent[{nGoods, 1}];
        EXPECT_GT(nDay, 100) << nGoods;
        EXPECT_GT(nMinute, 100) << nGoods;
        // A live bar of today may have come in twice (the download and a
        // chart's own request): the file holds each bar once.
        EXPECT_EQ(nDay, BarFileRecords(BarFile(nGoods, codes.at(nGoods), L"D.dat"))) << nGoods;
        const int nMinuteRecords = BarFileRecords(BarFile(nGoods, codes.at(nGoods), L"M.dat"));
        EXPECT_GE(nMinuteRecords, nMinute - 1) << nGoods;
        EXPECT_LE(nMinuteRecords, nMinute + 1) << nGoods;
    }
    EXPECT_NE(std::wstring::npos, strDoneText.find(std::to_wstring(goods.size() * 2) + L" 项")) << Narrow(strDoneText);

    // The chart opened afterwards: a downloaded goods, whose history comes
    // from its file: at most the newest bars are asked for.
    const std::vector<HistoryLine> chart = HistoryLines(strLog.substr(nLogAtChart));
    ASSERT_FALSE(chart.empty());
    for (const HistoryLine& line : chart)
    {
        EXPECT_TRUE(goods.count(line.nGoods)) << "a goods that was not downloaded: " << line.nGoods;
        EXPECT_EQ(-1, line.nPosition) << line.nGoods;
        EXPECT_LE(line.nAsked, 2) << "the chart asked the history again: goods " << line.nGoods << " period "
                                  << line.nPeriod;
    }
    const HistoryLine& first = chart.front();
    if (first.nPeriod == 1440)
    {
        const int nDownloaded = sent[{first.nGoods, 1440}];
        EXPECT_GE(BarFileRecords(BarFile(first.nGoods, codes.at(first.nGoods), L"D.dat")), nDownloaded);
    }
}

// A download made slow by the server: Escape while it runs stops it after
// the goods at hand, with the dialog still open; a second start whose
// requests find the connection closed stops with a message that the link is
// lost.
TEST_F(QuovexHistoryDownload, CancelStopsTheDownloadAndALostLinkIsReported)
{
    enum Step
    {
        WAIT_LIST,
        WAIT_DIALOG,
        WAIT_RUNNING,
        WAIT_CANCELLED,
        WAIT_LINK_LOST,
        FINISHED,
        GAVE_UP
    };
    Step nStep = WAIT_LIST;
    bool bBoxWasUp = false;
    DWORD dwLostSeen = 0;
    DWORD dwStepStart = 0;
    HWND hDialog = nullptr;
    std::wstring strCancelled, strLost;
    int nRequestsAtCancel = 0, nRequestsAfterCancel = 0;
    auto next = [&](Step n)
    {
        nStep = n;
        dwStepStart = GetTickCount();
    };
    auto historyCount = [&]() { return atoi(m_sim.Control("count e 3").substr(3).c_str()); };
    const programdriver::Run run = Drive(
        240000,
        [&](HWND hMain, DWORD dwProcessId)
        {
            if (nStep == FINISHED || nStep == GAVE_UP)
                return;
            if (nStep != WAIT_LIST && GetTickCount() - dwStepStart > 90000)
            {
                ADD_FAILURE() << "no progress at step " << nStep;
                next(GAVE_UP);
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                return;
            }
            switch (nStep)
            {
            case WAIT_LIST:
                if (FindQuoteGrid(hMain) == nullptr || m_sim.Log().find("HISTORY goods=") == std::string::npos)
                    return;
                PostMessageW(hMain, WM_COMMAND, MAKEWPARAM(ID_HISTORY_DOWNLOAD, 0), 0);
                next(WAIT_DIALOG);
                return;
            case WAIT_DIALOG:
                hDialog = FindDialog(dwProcessId, L"下载历史数据");
                if (hDialog == nullptr)
                    return;
                m_sim.Control("on e 3 delay=400 normal");
                PressKey(hDialog, VK_RETURN);
                next(WAIT_RUNNING);
                return;
            case WAIT_RUNNING:
                if (!StartsWith(ControlText(hDialog, IDC_STATUS), L"正在下载") ||
                    SendMessageW(GetDlgItem(hDialog, IDC_PROGRESS), PBM_GETPOS, 0, 0) <= 0)
                    return;
                PressKey(hDialog, VK_ESCAPE);
                next(WAIT_CANCELLED);
                return;
            case WAIT_CANCELLED:
                if (!StartsWith(ControlText(hDialog, IDC_STATUS), L"下载已取消"))
                    return;
                if (nRequestsAtCancel == 0)
                {
                    strCancelled = ControlText(hDialog, IDC_STATUS);
                    nRequestsAtCancel = historyCount();
                    return;
                }
                // A second later nothing more was asked.
                if (GetTickCount() - dwStepStart < 2000)
                    return;
                nRequestsAfterCancel = historyCount();
                m_sim.Control("clear-rules");
                m_sim.Control("on e 3 close");
                PressKey(hDialog, VK_RETURN);
                next(WAIT_LINK_LOST);
                return;
            case WAIT_LINK_LOST:
            {
                bool bBoxUp = false;
                {
                    DWORD dwProcessId = 0;
                    GetWindowThreadProcessId(hMain, &dwProcessId);
                    for (HWND hBox : programdriver::DialogWindows(dwProcessId))
                        if (programdriver::IsMessageBox(hBox) &&
                            programdriver::MessageBoxText(hBox).find(L"与服务器的连接中断") != std::wstring::npos)
                            bBoxUp = bBoxWasUp = true;
                }
                if (!StartsWith(ControlText(hDialog, IDC_STATUS), L"与服务器的连接中断"))
                    return;
                if (strLost.empty())
                {
                    strLost = ControlText(hDialog, IDC_STATUS);
                    dwLostSeen = GetTickCount();
                }
                // The box follows the status line: wait until it was shown and answered.
                // Keys go on only once the driver has answered the box: an Escape
                // meant for the dialog would otherwise close the box unrecorded.
                if ((!bBoxWasUp || bBoxUp) && GetTickCount() - dwLostSeen < 10000)
                    return;
                m_sim.Control("clear-rules");
                next(FINISHED);
                PressKey(hDialog, VK_ESCAPE);
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                return;
            }
            default:
                return;
            }
        });
    ASSERT_TRUE(run.bStarted);
    ASSERT_EQ(FINISHED, nStep) << "the log:\n" << m_sim.Log();
    EXPECT_TRUE(IsWindow(hDialog) == FALSE);
    // Cancelled after some goods, before the last.
    int nDone = 0, nAll = 0;
    ASSERT_EQ(2, swscanf(strCancelled.c_str(), L"下载已取消: 完成 %d/%d", &nDone, &nAll)) << Narrow(strCancelled);
    EXPECT_GT(nDone, 0);
    EXPECT_LT(nDone, nAll);
    EXPECT_EQ(nRequestsAtCancel, nRequestsAfterCancel);
    EXPECT_NE(std::wstring::npos, strLost.find(L"完成 0/")) << Narrow(strLost);
    bool bBox = false;
    for (const auto& box : run.boxes)
        bBox = bBox || box.strText.find(L"与服务器的连接中断, 数据没有下载完") != std::wstring::npos;
    EXPECT_TRUE(bBox) << "no message of the lost link";
}
} // namespace
