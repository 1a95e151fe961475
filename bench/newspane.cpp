// The news pane: 5,000 titles of a query's answer taken into the pane (the
// cache loaded, the list filled unmeasured, every title measured once), a
// pushed title put on top of a pane of 5,000 until the pane shows it (its
// paint counted), and beside them one text-extent call per title on the
// list's DC in the same run (the reference).
#include "BenchResult.h"
#include "BenchClock.h"

#include "NewsCache.h"
#include "NewsPane.h"
#include "NewsRecords.h"

#include "Dc.h"
#include "ResourceHandle.h"
#include "Wnd.h"

#include <algorithm>
#include <string.h>

#include <string>
#include <vector>

namespace
{
// Times a news pane in a hidden loop of five rounds without a message pump, so painting happens
// only where the code asks for it. One prebuilt answer is handed to the pane in every round, then
// one packet is pushed on top of it, and then the same title texts are measured directly on the
// list's DC. The list's count is checked after the fill and after the push, so a round that lost
// or kept a title ends the run instead of giving a figure. The medians of the rounds are reported,
// with the fill also as a multiple of the reference.
const int TITLES = 5000;
const int ROUNDS = 5;

// The pane with its answer handling reachable.
class CBenchPane : public CNewsPane
{
public:
    // The cache is loaded before the pane is told to show the result; the size passed is in bytes,
    // records and titles together.
    void TakeAnswer(const std::string& strSequence)
    {
        m_pCache->Load(reinterpret_cast<const BYTE*>(strSequence.data()), (int)strSequence.size());
        ShowQueryResult("ALL", "", "");
    }
};

// Builds the answer as one run of bytes, each fixed-size record followed directly by its title
// with no terminator, so titleLength is what tells where the next record starts. The same titles
// are appended to texts for the reference to measure.
std::string Titles(std::vector<std::string>& texts, int nFirstNum)
{
    static const char* const parts[] = {"沪深两市", "成交量",   "明显放大", "Q3",           "央行", "公开市场操作",
                                        "钢铁板块", "集体走强", "2026年",   "期货主力合约", "上涨", "3.5%",
                                        "证监会",   "发布",     "新规",     "IPO",          "节奏", "平稳"};
    std::string strSequence;
    for (int i = 0; i < TITLES; i++)
    {
        std::string strTitle;
        const int nParts = 4 + i % 7;
        // Steps of 5 through 18 parts repeat none within a title of 4 to 10 parts: title 0 takes
        // parts 0, 5, 10, 15.
        for (int k = 0; k < nParts; k++)
            strTitle += parts[(i * 7 + k * 5) % (sizeof(parts) / sizeof(parts[0]))];
        texts.push_back(strTitle);
        NewsTitleRecord head;
        // The whole struct is copied out as raw bytes, so fields not set below and any padding
        // must be zero.
        memset(&head, 0, sizeof(head));
        head.daydate = 20261217;
        head.daytime = 90000 + i % 60 * 100;
        head.num = nFirstNum + i;
        head.important = i % 9 == 0 ? -1 : 0;
        // The low bit of -1 is 1, so an important title gets an odd key: i = 9 with a first number
        // of 1 gives num 10 and key 21.
        head.newsKey = (head.num << 1) | (head.important & 1);
        head.titleLength = (short)strTitle.size();
        strcpy(head.type, "GN");
        strSequence.append(reinterpret_cast<const char*>(&head), sizeof(head));
        strSequence += strTitle;
    }
    return strSequence;
}

std::string PushPacket(int nNum)
{
    NewsTitleRecord head;
    memset(&head, 0, sizeof(head));
    head.daydate = 20261217;
    head.daytime = 150000;
    head.num = nNum;
    head.newsKey = nNum << 1; // as the server keys it: (num << 1) | (important & 1)
    strcpy(head.type, "GN");
    const char szTitle[] = "推送的新闻：沪深两市成交量明显放大";
    head.titleLength = (short)strlen(szTitle);
    std::string str(1, '\1');
    str.append(reinterpret_cast<const char*>(&head), sizeof(head));
    // sizeof takes the terminating zero along, which titleLength does not count; the titles of the
    // answer carry none.
    str.append(szTitle, sizeof(szTitle));
    return str;
}

// Takes a copy, so the caller's samples keep their order; the vector must not be empty. Of five
// values it returns the third smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string ProgramFolder()
{
    char szPath[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
    std::string str(szPath, n);
    // Keeps the trailing separator so a file name can be appended; without any separator, npos + 1
    // wraps to 0 and the result is empty.
    return str.substr(0, str.find_last_of("\\/") + 1);
}
} // namespace

int main()
{
    HMODULE hLanguage = ::LoadLibraryA((ProgramFolder() + "QuovexChinese.dll").c_str());
    if (hLanguage == NULL)
    {
        bench::Error("no language library\n");
        return bench::ExitCode();
    }
    // Set before any window is created, so that resources looked up from here on come from the
    // language library.
    AfxSetResourceHandle(hLanguage);
    CWnd host;
    if (!host.CreateEx(0, NULL, "news pane bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 360, 500,
                       NULL, NULL))
    {
        bench::Error("no window\n");
        return bench::ExitCode();
    }
    CBenchPane* pPane = new CBenchPane;
    if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 340, 480), &host, 100, NULL))
    {
        bench::Error("no news pane\n");
        return bench::ExitCode();
    }
    std::vector<std::string> texts;
    const std::string strSequence = Titles(texts, 1);

    std::vector<double> fillTimes, pushTimes, referenceTimes;
    for (int r = 0; r < ROUNDS; r++)
    {
        double fStart = bench::Now();
        pPane->TakeAnswer(strSequence);
        pPane->UpdateWindow();
        fillTimes.push_back(bench::MillisecondsSince(fStart));
        // From the second round on this also shows that the refill dropped the title pushed in the
        // round before.
        if (pPane->GetTitleList().GetCount() != TITLES)
        {
            bench::Error("the list holds %d titles\n", int(pPane->GetTitleList().GetCount()));
            return bench::ExitCode();
        }
        // Numbers from 100000 up match neither the answer's 1 to 5000 nor an earlier round's push.
        const std::string packet = PushPacket(100000 + r);
        // The push until it is on the screen: what it left to paint painted.
        fStart = bench::Now();
        pPane->OnNewsPushed(1, packet.data(), (int)packet.size());
        ::RedrawWindow(pPane->GetSafeHwnd(), NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
        pushTimes.push_back(bench::MillisecondsSince(fStart));
        if (pPane->GetTitleList().GetCount() != TITLES + 1)
        {
            bench::Error("the pushed title is not in the list (%d titles)\n", int(pPane->GetTitleList().GetCount()));
            return bench::ExitCode();
        }

        CClientDC dc(&pPane->GetTitleList());
        // Extents depend on the selected font, so the reference uses the list's own title font.
        CFont* pOld = dc.SelectObject(&pPane->GetTitleList().m_fontTitle);
        long long nWidths = 0;
        fStart = bench::Now();
        for (const std::string& str : texts)
            nWidths += dc.GetTextExtent(str.c_str(), (int)str.size()).cx;
        referenceTimes.push_back(bench::MillisecondsSince(fStart));
        dc.SelectObject(pOld);
        // The sum also gives the measured calls a result that is used.
        if (nWidths == 0)
        {
            bench::Error("no text extent\n");
            return bench::ExitCode();
        }
    }
    const double fFill = Median(fillTimes);
    const double fReference = Median(referenceTimes);
    bench::Report("newspane_answer_to_list_5000", fFill, "ms");
    bench::Report("newspane_push_into_5000_painted", Median(pushTimes), "ms");
    bench::Report("newspane_reference_extent_5000", fReference, "ms");
    bench::Report("newspane_ratio_to_reference", fReference > 0 ? fFill / fReference : 0, "x");
    pPane->DestroyWindow(); // a view deletes itself
    // The host goes after the pane, because destroying it first would destroy its child too and
    // leave pPane dangling.
    host.DestroyWindow();
    // The handle is reset before the library it refers to is unloaded.
    AfxSetResourceHandle(NULL);
    ::FreeLibrary(hLanguage);
    return bench::ExitCode();
}
