// CGraphPane: the goods' records handed to other programs: tab-separated text
// in temp.txt opened in Notepad (the bars of a time range, or of the interval
// dialog), the visible bars as text on the clipboard, and a selected part of
// the pane as a picture on the clipboard.
#include "GraphPane.h"

#include "BitmapToDib.h"
#include "ChartIds.h"
#include "Exception.h"
#include "File.h"
#include "GoodsMainInfo.h"
#include "GoodsManager.h"
#include "Graph.h"
#include "GraphDataMgr.h"
#include "Launcher.h"
#include "PeriodRecord.h"
#include "RangeDataDlgs.h"
#include "SafeFile.h"
#include "TickRecord.h"
#include "WinThread.h"

#include <algorithm>
#include <string.h>

namespace
{
const float kPowers[9] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f, 10000000.0f, 100000000.0f};
// The exported text: plain lines in the current directory, opened in Notepad.
struct TempTextExport
{
    static constexpr const char* NAME = "temp.txt";
};

// Decimals of a goods record held to the power table (0..8).
int ClampDecimals(int nDecimals)
{
    return std::max(0, std::min(8, nDecimals));
}

// Digits a price of the goods is written with: 2 up to 2 decimals, the decimals up to 6, else 7.
int ExportDigits(int nDecimals)
{
    return nDecimals <= 2 ? 2 : (nDecimals <= 6 ? nDecimals : 7);
}

CString FormatTime32(INT32 nTime, const char* pszFormat)
{
    return CTime::FromTime32(nTime).Format(pszFormat);
}

// Name and code of a goods record (the code may fill its nine bytes without an end).
void GoodsTexts(const CGoodsMainInfo& goods, CString* pName, CString* pCode)
{
    char szName[sizeof(goods.m_szName) + 1] = {};
    memcpy(szName, goods.m_szName, sizeof(goods.m_szName));
    char szCode[sizeof(goods.m_szCode) + 1] = {};
    goods.GetCode(szCode);
    *pName = szName;
    *pCode = szCode;
}

CString PriceText(INT32 nValue, int nDecimals, int nDigits)
{
    CString strValue;
    strValue.Format("%.*f", nDigits, (double)((float)nValue / kPowers[ClampDecimals(nDecimals)]));
    return strValue;
}

// The clipboard of the main window takes a global block as the format (the
// block is the clipboard's then); a clipboard that cannot be opened leaves
// everything as it was and the block is freed.
BOOL PutOnClipboard(UINT nFormat, HGLOBAL hBlock)
{
    if (hBlock == NULL)
        return FALSE;
    CWnd* pMain = AfxGetMainWnd();
    if (!::OpenClipboard(pMain != NULL ? pMain->GetSafeHwnd() : NULL))
    {
        ::GlobalFree(hBlock);
        return FALSE;
    }
    ::EmptyClipboard();
    const BOOL bSet = ::SetClipboardData(nFormat, hBlock) != NULL;
    ::CloseClipboard();
    if (!bSet)
        ::GlobalFree(hBlock);
    return bSet;
}
} // namespace

// ---- temp.txt ------------------------------------------------------------------------------------------

CString CGraphPane::FormatExportText(const ExportRequest& request)
{
    CGoodsMainInfo goods;
    memcpy((void*)&goods, request.goods, sizeof(request.goods));
    CString strName, strCode;
    GoodsTexts(goods, &strName, &strCode);
    const int nDecimals = ClampDecimals(request.nDecimals);
    const int nDigits = ExportDigits(nDecimals);
    const int nCount = std::max(0, std::min(request.nCount, 0xFFFF));

    CString strText;
    strText.Format("%s\t%s\r\n", (LPCTSTR)strName, (LPCTSTR)strCode);
    CString strRow;
    if (request.nPeriod == 0)
    {
        // Ticks: each row's volume is the change of the day's volume since the tick before.
        strText += "时间\t最新价\t成交量\r\n";
        const CTickRecord* pTicks = static_cast<const CTickRecord*>(request.pRecords);
        for (int i = 1; i < nCount && pTicks != NULL; i++)
        {
            strRow.Format("%s\t%s\t%ld\r\n", (LPCTSTR)FormatTime32(pTicks[i].m_time, "%m-%d %H:%M:%S"),
                          (LPCTSTR)PriceText(pTicks[i].m_nPrice, nDecimals, nDigits),
                          (long)(pTicks[i].m_nVolume - pTicks[i - 1].m_nVolume));
            strText += strRow;
        }
        return strText;
    }

    const BYTE byKind = goods.m_byStockFlag;
    const BOOL bSevenColumns = (byKind == 0 && request.nGoodsValue != 44) || byKind == 1;
    const BOOL bFiveColumns = (byKind == 0 && request.nGoodsValue == 44) || byKind == 2;
    if (!bSevenColumns && !bFiveColumns)
        return CString(); // other goods kinds: nothing at all
    const char* pszTimeFormat = request.nPeriod >= 1440 ? "%Y-%m-%d" : "%m-%d %H:%M:%S";
    const CPeriodRecord* pBars = static_cast<const CPeriodRecord*>(request.pRecords);
    if (bSevenColumns)
    {
        strText += byKind == 1 ? "时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交金额\r\n"
                               : "时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t持仓量\r\n";
        // Below a day the first bar is left out; these prices always have two decimals.
        const float fPower = kPowers[nDecimals];
        for (int i = request.nPeriod < 1440 ? 1 : 0; i < nCount && pBars != NULL; i++)
        {
            const CPeriodRecord& bar = pBars[i];
            strRow.Format("%s\t%.2f\t%.2f\t%.2f\t%.2f\t%ld\t%u\r\n", (LPCTSTR)FormatTime32(bar.m_time, pszTimeFormat),
                          (double)(bar.m_nOpen / fPower), (double)(bar.m_nHigh / fPower),
                          (double)(bar.m_nLow / fPower), (double)(bar.m_nClose / fPower), (long)bar.m_nVolume,
                          (unsigned)((DWORD)bar.m_nAmount * 10u));
            strText += strRow;
        }
        return strText;
    }
    strText += "时间\t开盘价\t最高价\t最低价\t收盘价\r\n";
    for (int i = 0; i < nCount && pBars != NULL; i++)
    {
        const CPeriodRecord& bar = pBars[i];
        strRow.Format("%s\t%s\t%s\t%s\t%s\r\n", (LPCTSTR)FormatTime32(bar.m_time, pszTimeFormat),
                      (LPCTSTR)PriceText(bar.m_nOpen, nDecimals, nDigits),
                      (LPCTSTR)PriceText(bar.m_nHigh, nDecimals, nDigits),
                      (LPCTSTR)PriceText(bar.m_nLow, nDecimals, nDigits),
                      (LPCTSTR)PriceText(bar.m_nClose, nDecimals, nDigits));
        strText += strRow;
    }
    return strText;
}

int CGraphPane::ExportText(ExportRequest request)
{
    const CString strText = FormatExportText(request);
    // Written beside temp.txt and moved over it: a failed write leaves the old file whole.
    const CString strWork = Gf_WorkFilePath(TempTextExport::NAME);
    CFileException* pError = new CFileException;
    BOOL bWritten = FALSE;
    {
        CFile file;
        if (file.Open(strWork, CFile::modeCreate | CFile::modeWrite, pError))
        {
            try
            {
                file.Write((LPCTSTR)strText, (UINT)strText.GetLength());
                file.Close();
                bWritten = TRUE;
            }
            catch (CException* e)
            {
                e->ReportError();
                e->Delete();
            }
        }
        else
        {
            pError->ReportError();
        }
    }
    pError->Delete();
    if (!bWritten)
    {
        Gf_RemoveFile(strWork);
        return 0;
    }
    if (!Gf_ReplaceWithWorkFile(strWork, TempTextExport::NAME))
        return 0;
    CString strCommand;
    strCommand.Format("notepad.exe %s", TempTextExport::NAME);
    AfxWinExec(strCommand, SW_SHOWNORMAL);
    return 1;
}

// ---- The clipboard ---------------------------------------------------------------------------------------

void CGraphPane::OnCopyIntervalBitmap()
{
    // 1
    ShowIntervalTips(FALSE);
    if (m_bNeedRefresh)
        InvertRangeRect();
    m_bNeedRefresh = 0;
    if (!::IsWindow(GetSafeHwnd()))
        return;
    // 2: the pane's pixels inside the normalised selection (device units).
    CRect rect(m_ptRangeAnchor, m_ptRangeEnd);
    rect.NormalizeRect();
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    HDC hPaneDC = ::GetDC(GetSafeHwnd());
    HDC hMemDC = ::CreateCompatibleDC(hPaneDC);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hPaneDC, rect.Width(), rect.Height());
    HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
    ::BitBlt(hMemDC, 0, 0, rect.Width(), rect.Height(), hPaneDC, rect.left, rect.top, SRCCOPY);
    ::SelectObject(hMemDC, hOld);
    ::DeleteDC(hMemDC);
    ::ReleaseDC(GetSafeHwnd(), hPaneDC);
    // 3, 4
    HGLOBAL hDib = Gf_BitmapToDIB(hBitmap, NULL);
    ::DeleteObject(hBitmap);
    PutOnClipboard(CF_DIB, hDib);
}

CString CGraphPane::FormatBarCopyText(const CGoodsMainInfo& goods, const void* pRecords, int nCount, int nPeriod,
                                      int nDecimals)
{
    if (pRecords == NULL || nCount < 1)
        return CString();
    nDecimals = ClampDecimals(nDecimals);
    CString strName, strCode;
    GoodsTexts(goods, &strName, &strCode);
    CString strText;
    strText.Format("%s\t%s\r\n", (LPCTSTR)strName, (LPCTSTR)strCode);
    strText += "时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交金额\r\n";
    const char* pszTimeFormat = nPeriod < 1440 ? "%m-%d %H:%M" : "%Y-%m-%d";
    const CPeriodRecord* pBars = static_cast<const CPeriodRecord*>(pRecords);
    CString strRow;
    for (int i = 0; i < nCount; i++)
    {
        const CPeriodRecord& bar = pBars[i];
        strText += FormatTime32(bar.m_time, pszTimeFormat);
        for (INT32 nPrice : {bar.m_nOpen, bar.m_nHigh, bar.m_nLow, bar.m_nClose})
            strText += "\t" + PriceText(nPrice, nDecimals, nDecimals);
        strRow.Format("\t%ld\t%u\r\n", (long)bar.m_nVolume, (unsigned)((DWORD)bar.m_nAmount * 10u));
        strText += strRow;
    }
    return strText;
}

void CGraphPane::OnCopyBars()
{
    // 1
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    if (pSelected == NULL)
        return;
    CGraph* pTarget = NULL;
    WORD wGoods = 0xFFFF;
    if (pSelected->m_bSelected)
    {
        pTarget = pSelected;
        wGoods = m_wGoodsId;
    }
    else if (m_nActiveChild >= 0 && m_nActiveChild < pSelected->GetOverlayCount())
    {
        CGraph* pChild = pSelected->GetOverlay(m_nActiveChild);
        if (pChild != NULL && pChild->m_bSelected)
        {
            pTarget = pChild;
            wGoods = pChild->m_wOverlayGoodsId;
        }
    }
    if (pTarget == NULL)
        return;
    // 2: the visible bars, first to last, ending at the last visible one.
    const int nCount = pTarget->m_nLastIndex - pTarget->m_nFirstIndex + 1;
    if (nCount < 1)
        return;
    int nLast = pTarget->m_nLastIndex;
    WORD wCount = (WORD)std::min(nCount, 0xFFFF);
    const void* pRecords = pTarget->GetPeriodData(&nLast, &wCount);
    const int nDecimals = pTarget->GetDecimals();
    // 3
    CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoods) : NULL;
    if (pGoods == NULL)
        return;
    const CString strText = FormatBarCopyText(*pGoods, pRecords, wCount, pTarget->GetPeriod(), nDecimals);
    if (strText.IsEmpty())
        return;
    // 4
    HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)strText.GetLength() + 1);
    if (hBlock == NULL)
        return;
    if (void* p = ::GlobalLock(hBlock))
    {
        memcpy(p, (LPCTSTR)strText, (size_t)strText.GetLength() + 1);
        ::GlobalUnlock(hBlock);
    }
    PutOnClipboard(CF_TEXT, hBlock);
}

void CGraphPane::OnExportTimeRange()
{
    // 1
    if (m_nActiveGraph < 0 || m_nActiveGraph >= GetGraphCount())
        m_nActiveGraph = 0;
    CGraph* pGraph = GetGraph(m_nActiveGraph);
    if (pGraph == NULL)
        return;
    // 2
    CTimeRangeDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // 3
    const WORD wGoods = pGraph->GetGoodsId();
    const int nPeriod = pGraph->GetPeriod();
    int nCount = 0;
    // The cache gives the bars before its end time: the end reaches past the
    // bar of the chosen end, so that bar is exported too (a day later for day
    // bars and longer, a minute later for minute bars).
    const CTime timeEnd(dlg.m_timeEnd.GetTime() + (nPeriod >= 1440 ? 86400 : 60));
    const void* pRecords = GpGraphDataMgr != NULL
                               ? GpGraphDataMgr->GetTimeRangeData(wGoods, nPeriod, dlg.m_timeStart, timeEnd, &nCount)
                               : NULL;
    CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoods) : NULL;
    if (pRecords == NULL || nCount <= 0 || pGoods == NULL)
        return;
    ExportRequest request;
    request.nCount = std::min(nCount, 0xFFFF);
    request.pRecords = pRecords;
    request.nPeriod = nPeriod;
    request.nDecimals = pGraph->GetDecimals();
    memcpy(request.goods, pGoods, sizeof(request.goods));
    request.nGoodsValue = pGoods->m_nCategory;
    ExportText(request);
}
