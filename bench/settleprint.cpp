// The settlement statement's print layout on a memory DC: counting the pages
// of a 300-page statement, and rendering its last page, beside drawing the
// same page's lines with plain text calls in the same run.
#include "BenchResult.h"
#include "BenchClock.h"
#include "ViewPrintPreview.h"

#include "Dc.h"
#include "PrintInfo.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A statement's line: numbers, Chinese runs, now and then a long line.
CString StatementLine(int i)
{
    CString str;
    if (i % 40 == 0)
        str.Format("<Center>客户结算单 第%d节\r\n</Center>", i / 40);
    else if (i % 9 == 0)
        str.Format("%06d 合约 cu2607 成交 平仓盈亏 保证金占用 手续费 资金可用 风险度 客户权益 当日出入金 "
                   "上日结存 当日结存 浮动盈亏 %d.00 %d.50 结算价 70120 持仓量 %d\r\n",
                   i, i * 3, i * 7, i % 97);
    else
        str.Format("%06d 合约 cu2607 买 %3d 手 成交价 70120.00 平仓盈亏 %10d.00 丂乗\r\n", i, i % 50, i * 13);
    return str;
}
}

int main()
{
    HDC hDC = ::CreateCompatibleDC(NULL);
    CDC dc;
    dc.Attach(hDC);
    CViewPrintPreview* pView = new CViewPrintPreview;
    pView->m_strFontName = "宋体";
    pView->m_nFontSize = 8;
    pView->m_nTopMargin = pView->m_nBottomMargin = 16;
    pView->m_nLeftMargin = pView->m_nRightMargin = 12;

    // Grow the statement to 300 pages, then find by halves the line count
    // that gives exactly 300.
    CString strText;
    std::vector<int> lineEnds;
    int nLine = 0;
    CPrintInfo info;
    auto pagesOf = [&](int nLines)
    {
        pView->m_strText = strText.Left(nLines > 0 ? lineEnds[nLines - 1] : 0);
        pView->OnBeginPrinting(&dc, &info);
        return static_cast<int>(info.GetMaxPage());
    };
    for (;;)
    {
        for (int i = 0; i < 2000; i++)
        {
            strText += StatementLine(nLine++);
            lineEnds.push_back(strText.GetLength());
        }
        if (pagesOf(nLine) >= 300)
            break;
    }
    int nLow = nLine - 2000, nHigh = nLine;
    while (nLow < nHigh)
    {
        const int nMiddle = (nLow + nHigh + 1) / 2;
        if (pagesOf(nMiddle) <= 300)
            nLow = nMiddle;
        else
            nHigh = nMiddle - 1;
    }
    strText = strText.Left(lineEnds[nLow - 1]);
    pView->m_strText = strText;

    // The page count, as a print job or the preview begins.
    const int nRounds = 5;
    double fCount = 1e9;
    for (int i = 0; i < nRounds; i++)
    {
        const double fStart = bench::Now();
        pView->OnBeginPrinting(&dc, &info);
        const double f = bench::MillisecondsSince(fStart);
        fCount = f < fCount ? f : fCount;
    }
    const UINT nPages = info.GetMaxPage();

    // The last page, and the slowest of a few pages across the statement.
    double fLast = 1e9, fWorst = 0;
    for (int i = 0; i < nRounds; i++)
    {
        info.m_nCurPage = nPages;
        const double fStart = bench::Now();
        pView->OnPrint(&dc, &info);
        const double f = bench::MillisecondsSince(fStart);
        fLast = f < fLast ? f : fLast;
    }
    for (UINT nPage = 1; nPage <= nPages; nPage += 37)
    {
        info.m_nCurPage = nPage;
        const double fStart = bench::Now();
        pView->OnPrint(&dc, &info);
        const double f = bench::MillisecondsSince(fStart);
        fWorst = f > fWorst ? f : fWorst;
    }

    // The same last page's lines with plain text calls.
    std::vector<CString> lines;
    {
        pView->BeginPass(&dc);
        const CRect& m = pView->GetDeviceMargins();
        const int nWidth = info.m_rectDraw.Width() - m.left - m.right;
        int nPos = 0;
        const int nTotal = strText.GetLength();
        std::vector<CString> all;
        while (nPos < nTotal)
            all.push_back(pView->GetNextLine(strText, nPos, nWidth, &dc));
        const size_t nPerPage = all.size() / nPages;
        lines.assign(all.end() - static_cast<long>(nPerPage), all.end());
    }
    double fPlain = 1e9;
    for (int i = 0; i < nRounds; i++)
    {
        const int nSaved = dc.SaveDC();
        pView->BeginPass(&dc);
        const double fStart = bench::Now();
        int y = 0;
        for (const CString& str : lines)
        {
            dc.TextOut(0, y, str);
            y += pView->m_nLineHeight;
        }
        const double f = bench::MillisecondsSince(fStart);
        dc.RestoreDC(nSaved);
        fPlain = f < fPlain ? f : fPlain;
    }

    printf("settleprint_pages: %u pages\n", nPages);
    printf("settleprint_text_bytes: %d bytes\n", strText.GetLength());
    printf("settleprint_count: %.1f ms\n", fCount);
    printf("settleprint_last_page: %.1f ms\n", fLast);
    printf("settleprint_worst_page: %.1f ms\n", fWorst);
    printf("settleprint_plain_textout_page: %.1f ms\n", fPlain);
    dc.SelectStockObject(SYSTEM_FONT);
    delete pView;
    dc.Detach();
    ::DeleteDC(hDC);
    return bench::ExitCode();
}
