// The news title list: 5,000 titles added to a list of width 300 and every one
// measured (wrapped over its lines) as the list inserts it, and the same
// titles given one text-extent call each on the list's DC in the same run
// (the reference: the least a measure of each title can cost). Beside them the
// parts: the same inserts unmeasured (the list box's own cost) and the wrap's
// measure of every title on one DC, and the whole filled in one batch (redraw
// off, storage reserved) as a query's answer is. The owner hands the list's
// WM_MEASUREITEM to it as the news pane does; the same fills once more with the
// requests reflected by the framework as for any owner-drawn list. The wrap's
// measure once more summing the title font's width table (as the list
// measures). The news pane fills a query's answer as the batch here does
// (measured as inserted, at the column's width); beside it the way it filled
// before: the batch inserted unmeasured, then every item measured and given
// its height in a second pass. And the floor under every fill: the system's
// owner-drawn list box alone, filled in a batch under a plain parent window
// that gives every item a fixed height.
#include "BenchResult.h"
#include "BenchClock.h"

#include "FontWidthTable.h"
#include "NewsCache.h"
#include "NewsRecords.h"
#include "NewsTitleList.h"
#include "WrappedText.h"

#include "Dc.h"
#include "MessageMap.h"
#include "Wnd.h"

#include <algorithm>
#include <string.h>

#include <string>
#include <vector>

namespace
{
const int TITLES = 5000;
const int ROUNDS = 5;

class CBenchOwner : public CWnd, public INewsTitleListOwner
{
public:
    CNewsCache m_cache;
    CNewsTitleList m_list;
    CNewsCache* GetNewsCache() override { return &m_cache; }
    void OpenSelectedNews() override {}
    // The framework's own route: the request reflected to the control of its id.
    bool m_bFrameworkRoute = false;

protected:
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS)
    {
        if (m_bFrameworkRoute || !m_list.MeasureOwnItem(lpMIS))
            CWnd::OnMeasureItem(nIDCtl, lpMIS);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBenchOwner, CWnd)
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

LRESULT CALLBACK PlainParentProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_MEASUREITEM)
    {
        reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->itemHeight = 40;
        return TRUE;
    }
    return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

// Titles like the server's: Chinese text with a few Latin words and figures.
std::string Titles(std::vector<std::string>& texts)
{
    static const char* const parts[] = {
        "沪深两市", "成交金额", "放大",         "钢铁板块", "午后大幅拉升", "，",  "Shanghai Composite",
        "3.2%",     "央行",     "公开市场操作", "净投放",   "500亿元",      "IPO", "创业板",
        "指数",     "。"};
    std::string strSequence;
    for (int i = 0; i < TITLES; i++)
    {
        std::string strTitle;
        for (int k = 0; strTitle.size() < 40 + (size_t)(i % 40); k++)
            strTitle += parts[(i * 7 + k * 3) % 16];
        if (strTitle.size() > 80)
            strTitle.resize(80);
        // Keep whole characters.
        size_t n = 0;
        while (n < strTitle.size())
        {
            const size_t nChar = ((BYTE)strTitle[n] >= 0x81 && n + 1 < strTitle.size()) ? 2 : 1;
            if (n + nChar > strTitle.size())
                break;
            n += nChar;
        }
        strTitle.resize(n);
        texts.push_back(strTitle);
        NewsTitleRecord head;
        memset(&head, 0, sizeof(head));
        head.daydate = 20261217;
        head.daytime = 90000 + i % 60 * 100;
        head.num = i + 1;
        head.important = i % 9 == 0 ? -1 : 0;
        head.titleLength = (short)strTitle.size();
        strSequence.append(reinterpret_cast<const char*>(&head), sizeof(head));
        strSequence += strTitle;
    }
    return strSequence;
}
}

int main()
{
    CBenchOwner owner;
    if (!owner.CreateEx(0, NULL, "news list bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 360, 500, NULL, NULL))
        return 1;
    LOGFONTA lf = {};
    lf.lfHeight = -14;
    lf.lfCharSet = GB2312_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    owner.m_list.m_fontTitle.CreateFontIndirect(&lf);
    owner.m_list.m_bShowDate = 1;
    owner.m_list.m_bShowTime = 1;
    owner.m_list.SetListOwner(&owner);
    if (!owner.m_list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 300, 460), &owner,
                             IDC_NEWS_TITLE_LIST))
        return 1;
    owner.m_list.SetFont(&owner.m_list.m_fontTitle);
    std::vector<std::string> texts;
    const std::string strSequence = Titles(texts);
    owner.m_cache.Load(reinterpret_cast<const BYTE*>(strSequence.data()), (int)strSequence.size());

    std::vector<double> batchTimes, listTimes, referenceTimes, bareTimes, wrapTimes, routeTimes, routeBatchTimes;
    std::vector<double> tableWrapTimes, twoPassTimes, systemTimes;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainParentProc;
    wc.lpszClassName = L"NewsListBenchPlainParent";
    ::RegisterClassW(&wc);
    HWND hPlain = ::CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 360, 500, NULL, NULL, NULL, NULL);
    HWND hSystemList = ::CreateWindowW(
        L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE, 0, 0, 300,
        460, hPlain, (HMENU)1, NULL, NULL);
    if (hSystemList == NULL)
        return 1;
    CFontWidthTable widths;
    double fFirstTableWrap = -1;
    long long nHeights = 0, nBatchHeights = 0;
    // Every title added one by one (its key as the item: the number, the important bit).
    auto addAll = [&owner]()
    {
        for (int i = 0; i < TITLES; i++)
            owner.m_list.AddString(reinterpret_cast<LPCTSTR>((UINT_PTR)(((i + 1) << 1) | (i % 9 == 0 ? 1 : 0))));
    };
    // The same in one batch as the pane fills: drawing off, storage reserved,
    // measured as inserted at the width without the scroll bar.
    auto addBatch = [&owner, &addAll]()
    {
        owner.m_list.SetRedraw(FALSE);
        owner.m_list.InitStorage(TITLES, 0);
        CRect rcClient;
        owner.m_list.GetClientRect(&rcClient);
        owner.m_list.BeginFill(rcClient.Width() - Gf_GetNewsTitleRightMargin());
        addAll();
        owner.m_list.EndFill();
        owner.m_list.SetRedraw(TRUE);
    };
    for (int r = 0; r < ROUNDS; r++)
    {
        owner.m_list.ResetContent();
        double fStart = bench::Now();
        addAll();
        listTimes.push_back(bench::MillisecondsSince(fStart));
        for (int i = 0; i < TITLES; i += 97)
            nHeights += owner.m_list.GetItemHeight(i);

        // The list alone: the same items without measuring them.
        owner.m_list.ResetContent();
        g_bTitleMeasureOn = FALSE;
        fStart = bench::Now();
        addAll();
        bareTimes.push_back(bench::MillisecondsSince(fStart));
        g_bTitleMeasureOn = TRUE;

        // One batch, every title measured as it goes in.
        owner.m_list.ResetContent();
        fStart = bench::Now();
        addBatch();
        batchTimes.push_back(bench::MillisecondsSince(fStart));
        for (int i = 0; i < TITLES; i += 97)
            nBatchHeights += owner.m_list.GetItemHeight(i);

        // The same two fills with each request reflected by the framework (any owner-drawn list).
        owner.m_bFrameworkRoute = true;
        owner.m_list.ResetContent();
        fStart = bench::Now();
        addAll();
        routeTimes.push_back(bench::MillisecondsSince(fStart));
        owner.m_list.ResetContent();
        fStart = bench::Now();
        addBatch();
        routeBatchTimes.push_back(bench::MillisecondsSince(fStart));
        owner.m_bFrameworkRoute = false;

        // The system's list box alone, in a batch.
        ::SendMessageW(hSystemList, LB_RESETCONTENT, 0, 0);
        fStart = bench::Now();
        ::SendMessageW(hSystemList, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(hSystemList, LB_INITSTORAGE, TITLES, 0);
        for (int i = 0; i < TITLES; i++)
            ::SendMessageW(hSystemList, LB_ADDSTRING, 0, (LPARAM)(((i + 1) << 1) | (i % 9 == 0 ? 1 : 0)));
        ::SendMessageW(hSystemList, WM_SETREDRAW, TRUE, 0);
        systemTimes.push_back(bench::MillisecondsSince(fStart));

        // The batch unmeasured, then one measure pass (the pane's earlier fill).
        owner.m_list.ResetContent();
        fStart = bench::Now();
        owner.m_list.SetRedraw(FALSE);
        g_bTitleMeasureOn = FALSE;
        owner.m_list.InitStorage(TITLES, 0);
        addAll();
        g_bTitleMeasureOn = TRUE;
        owner.m_list.SetRedraw(TRUE);
        owner.m_list.SetRedraw(FALSE);
        CRect rcList;
        owner.m_list.GetClientRect(&rcList);
        for (int i = 0; i < TITLES; i++)
        {
            const int nHeight = owner.m_list.MeasureTitle((DWORD)owner.m_list.GetItemData(i),
                                                          rcList.Width() - Gf_GetNewsTitleRightMargin());
            if (nHeight > 0)
                owner.m_list.SetItemHeight(i, (UINT)nHeight);
        }
        owner.m_list.SetRedraw(TRUE);
        twoPassTimes.push_back(bench::MillisecondsSince(fStart));

        CClientDC dc(&owner.m_list);
        CFont* pOld = dc.SelectObject(&owner.m_list.m_fontTitle);
        // The wrap alone: every title measured on one DC.
        fStart = bench::Now();
        for (const std::string& str : texts)
        {
            CRect rc(0, 0, 290, 0);
            Gf_DrawWrappedText(&dc, "12/17  09:30  ", str.c_str(), &rc, FALSE, 0);
        }
        wrapTimes.push_back(bench::MillisecondsSince(fStart));
        // The same summing the font's width table (filled in the first round).
        fStart = bench::Now();
        for (const std::string& str : texts)
        {
            CRect rc(0, 0, 290, 0);
            Gf_DrawWrappedText(&dc, "12/17  09:30  ", str.c_str(), &rc, FALSE, 0, &widths);
        }
        tableWrapTimes.push_back(bench::MillisecondsSince(fStart));
        if (fFirstTableWrap < 0)
            fFirstTableWrap = tableWrapTimes.back();
        long long nWidths = 0;
        fStart = bench::Now();
        for (const std::string& str : texts)
            nWidths += dc.GetTextExtent(str.c_str(), (int)str.size()).cx;
        referenceTimes.push_back(bench::MillisecondsSince(fStart));
        dc.SelectObject(pOld);
        if (nWidths == 0)
            return 1;
    }
    std::sort(listTimes.begin(), listTimes.end());
    std::sort(referenceTimes.begin(), referenceTimes.end());
    std::sort(bareTimes.begin(), bareTimes.end());
    std::sort(wrapTimes.begin(), wrapTimes.end());
    std::sort(batchTimes.begin(), batchTimes.end());
    std::sort(routeTimes.begin(), routeTimes.end());
    std::sort(routeBatchTimes.begin(), routeBatchTimes.end());
    std::sort(tableWrapTimes.begin(), tableWrapTimes.end());
    std::sort(twoPassTimes.begin(), twoPassTimes.end());
    std::sort(systemTimes.begin(), systemTimes.end());
    const double fBatch = batchTimes[ROUNDS / 2];
    const double fList = listTimes[ROUNDS / 2];
    const double fReference = referenceTimes[ROUNDS / 2];
    bench::Report("newslist_add_and_measure_5000", fList, "ms");
    // A figure over the reference's (0 without a reference).
    auto ToReference = [fReference](double f) { return fReference > 0 ? f / fReference : 0; };
    bench::Report("newslist_reference_extent_5000", fReference, "ms");
    bench::Report("newslist_add_unmeasured_5000", bareTimes[ROUNDS / 2], "ms");
    bench::Report("newslist_wrap_measure_5000", wrapTimes[ROUNDS / 2], "ms");
    bench::Report("newslist_ratio_to_reference", ToReference(fList), "x");
    bench::Report("newslist_batch_add_and_measure_5000", fBatch, "ms");
    bench::Report("newslist_batch_ratio_to_reference", ToReference(fBatch), "x");
    bench::Report("newslist_wrap_ratio_to_reference", ToReference(wrapTimes[ROUNDS / 2]), "x");
    bench::Report("newslist_framework_route_add_and_measure_5000", routeTimes[ROUNDS / 2], "ms");
    bench::Report("newslist_framework_route_batch_5000", routeBatchTimes[ROUNDS / 2], "ms");
    bench::Report("newslist_framework_route_batch_ratio_to_reference", ToReference(routeBatchTimes[ROUNDS / 2]), "x");
    bench::Report("newslist_wrap_measure_table_5000", tableWrapTimes[ROUNDS / 2], "ms");
    bench::Report("newslist_wrap_table_ratio_to_reference", ToReference(tableWrapTimes[ROUNDS / 2]), "x");
    // The first pass asks the system for every character's width once.
    bench::Report("newslist_wrap_measure_table_first_5000", fFirstTableWrap, "ms");
    bench::Report("newslist_batch_then_measure_pass_5000", twoPassTimes[ROUNDS / 2], "ms");
    bench::Report("newslist_batch_then_measure_pass_ratio_to_reference", ToReference(twoPassTimes[ROUNDS / 2]), "x");
    bench::Report("newslist_system_listbox_batch_5000", systemTimes[ROUNDS / 2], "ms");
    bench::Report("newslist_system_listbox_batch_ratio_to_reference", ToReference(systemTimes[ROUNDS / 2]), "x");
    bench::Report("newslist_mean_item_height", double(nHeights) / (ROUNDS * ((TITLES + 96) / 97)), "px");
    // The batch measures at the width without the scroll bar, which the list
    // shows only when its redraw is back on.
    bench::Report("newslist_batch_mean_item_height", double(nBatchHeights) / (ROUNDS * ((TITLES + 96) / 97)), "px");
    owner.DestroyWindow();
    ::DestroyWindow(hPlain);
    return bench::ExitCode();
}
