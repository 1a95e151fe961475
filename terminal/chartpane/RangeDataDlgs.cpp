// The bars of a range: table and copy, the time-range question, statistics.
#include "RangeDataDlgs.h"

#include <stdlib.h>

#include "ChartDlgIds.h"
#include "DataExchange.h"
#include "Graph.h"
#include "Launcher.h"
#include "ModalAnswerer.h"
#include "WinThread.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
// 10^decimals, decimals held to 0..8.
float PriceScale(int nDecimals)
{
    // A record price of 12345 with two decimals is divided by 100 and shown as 123.45.
    return (float)Gf_PowerOfTen(nDecimals);
}

CString NameOf(const CGoodsMainInfo& goods)
{
    return CString(goods.m_szName, (int)strnlen(goods.m_szName, sizeof(goods.m_szName) - 1));
}

// The buffer is one longer than the field, leaving room for a terminator after a code of full
// length.
CString CodeOf(const CGoodsMainInfo& goods)
{
    char szCode[sizeof(goods.m_szCode) + 1];
    goods.GetCode(szCode);
    return szCode;
}
} // namespace

// ---- The table of the bars ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CViewDataDlg, CDialog)
    ON_BN_CLICKED(IDC_VIEW_DATA_COPY, OnCopy)
    ON_BN_CLICKED(IDC_VIEW_DATA_CLOSE, OnClose)
END_MESSAGE_MAP()

CViewDataDlg::CViewDataDlg(int nCount, CPeriodRecord* pRecords, int nPeriod, int nDecimals, CGoodsMainInfo goods,
                           CWnd* pParent)
    : CDialog(IDD_VIEW_DATA, pParent), m_nCount(nCount), m_pRecords(pRecords), m_nPeriod(nPeriod), m_goods(goods),
      m_nDecimals(nDecimals), m_fScale(PriceScale(nDecimals))
{
    // "%%" yields a plain percent sign and "%d" the decimals, so 3 gives "%.3f". With the format
    // and scale set here, GetCopyText can work before the window exists.
    m_strNumFmt.Format("%%.%df", nDecimals);
}

void CViewDataDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VIEW_DATA_LIST, m_lstBars);
    DDX_Text(pDX, IDC_VIEW_DATA_START, m_strStart);
    DDX_Text(pDX, IDC_VIEW_DATA_END, m_strEnd);
}

// Table and copy both ask this, so their columns agree. A stock flag of 0 gives 1 unless the
// category is 44, which gives 0; flag 1 gives 2 whatever the category; other flags give 0.
int CViewDataDlg::GetVolumeColumns() const
{
    if (m_goods.m_byStockFlag == 0 && m_goods.m_nCategory != 44)
        return 1;
    if (m_goods.m_byStockFlag == 1)
        return 2;
    return 0;
}

BOOL CViewDataDlg::OnInitDialog()
{
    CString strCaption;
    strCaption.Format(" 查看数据:\t%s   %s", (LPCTSTR)CodeOf(m_goods), (LPCTSTR)NameOf(m_goods));
    m_fScale = PriceScale(m_nDecimals);
    m_strNumFmt.Format("%%.%df", m_nDecimals);
    // 1440 minutes are one day; from there on only the date is shown, below it the month, day and
    // time.
    const BOOL bDays = m_nPeriod >= 1440;
    if (m_nCount > 0 && m_pRecords != NULL)
    {
        // Both texts are set before CDialog::OnInitDialog, because that call writes them into
        // their controls. The first and last records supply them, so the records are expected in
        // time order.
        m_strStart = m_pRecords[0].GetTime().Format(bDays ? "%Y-%m-%d" : "%m-%d  %H:%M");
        m_strEnd = m_pRecords[m_nCount - 1].GetTime().Format(bDays ? "%Y-%m-%d" : "%m-%d  %H:%M");
    }
    CDialog::OnInitDialog();
    SetWindowText(strCaption);

    // Columns can be added only now, since the list control was attached during the base call.
    const int nVolume = GetVolumeColumns();
    int nColumn = 0;
    m_lstBars.InsertColumn(nColumn++, "    时间  ", LVCFMT_CENTER, 100);
    for (const char* pszPrice : {"开盘价", "最高价", "最低价", "收盘价"})
        m_lstBars.InsertColumn(nColumn++, pszPrice, LVCFMT_CENTER, 80);
    if (nVolume != 0)
    {
        m_lstBars.InsertColumn(nColumn++, "成交量", LVCFMT_CENTER, 110);
        m_lstBars.InsertColumn(nColumn++, nVolume == 1 ? "持仓量" : "成交金额", LVCFMT_CENTER, 120);
    }
    for (int i = 0; i < m_nCount && m_pRecords != NULL; i++)
    {
        const CPeriodRecord& bar = m_pRecords[i];
        m_lstBars.InsertItem(i, bar.GetTime().Format(bDays ? "%Y-%m-%d" : "%m-%d   %H:%M"));
        const INT32 prices[4] = {bar.m_nOpen, bar.m_nHigh, bar.m_nLow, bar.m_nClose};
        for (int p = 0; p < 4; p++)
        {
            m_strText.Format(m_strNumFmt, prices[p] / m_fScale);
            m_lstBars.SetItemText(i, 1 + p, m_strText);
        }
        if (nVolume != 0)
        {
            m_strText.Format("%ld", (long)bar.m_nVolume);
            // Column 0 is the time and 1 to 4 are the prices, so the volume columns start at 5.
            // They exist only when nVolume is not 0.
            m_lstBars.SetItemText(i, 5, m_strText);
            // The amount is shown times ten, and GetCopyText does the same: 1234 appears as 12340.
            m_strText.Format("%u", (unsigned)bar.m_nAmount * 10u);
            m_lstBars.SetItemText(i, 6, m_strText);
        }
    }
    return TRUE;
}

// Builds a line with name and code, a heading line, then one line per bar. Fields are separated by
// tabs and lines end in CR LF, so a spreadsheet can split the pasted text into cells.
CString CViewDataDlg::GetCopyText() const
{
    const int nVolume = GetVolumeColumns();
    CString strText;
    // Goods with a flag of 3 or more copy nothing, and OnCopy then stops without a message. Flag 2
    // still copies, with the four prices and no volume columns.
    if (m_goods.m_byStockFlag >= 3)
        return strText;
    if (nVolume == 1)
        strText.Format("%s\t%s\r\n时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t持仓量\r\n", (LPCTSTR)NameOf(m_goods),
                       (LPCTSTR)CodeOf(m_goods));
    else if (nVolume == 2)
        strText.Format("%s\t%s\r\n时间\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交金额\r\n", (LPCTSTR)NameOf(m_goods),
                       (LPCTSTR)CodeOf(m_goods));
    else
        strText.Format("%s\t%s\r\n时间\t开盘价\t最高价\t最低价\t收盘价\r\n", (LPCTSTR)NameOf(m_goods),
                       (LPCTSTR)CodeOf(m_goods));
    const BOOL bDays = m_nPeriod >= 1440;
    for (int i = 0; i < m_nCount && m_pRecords != NULL; i++)
    {
        const CPeriodRecord& bar = m_pRecords[i];
        CString strLine = bar.GetTime().Format(bDays ? "%Y-%m-%d" : "%m-%d %H:%M");
        const INT32 prices[4] = {bar.m_nOpen, bar.m_nHigh, bar.m_nLow, bar.m_nClose};
        CString strValue;
        for (INT32 nPrice : prices)
        {
            strValue.Format(m_strNumFmt, nPrice / m_fScale);
            strLine += "\t" + strValue;
        }
        if (nVolume != 0)
        {
            strValue.Format("\t%ld\t%u", (long)bar.m_nVolume, (unsigned)bar.m_nAmount * 10u);
            strLine += strValue;
        }
        strText += strLine + "\r\n";
    }
    return strText;
}

namespace
{
void* AllocCopyBlock(size_t nBytes)
{
    return malloc(nBytes);
}
CViewDataDlg::PFN_COPY_BLOCK s_pfnAllocCopyBlock = AllocCopyBlock;
} // namespace

// The setting is static and so shared by all dialogs of this class. OnCopy releases the block with
// free, so a replacement must return memory that free accepts, or NULL. Passing NULL restores
// malloc.
CViewDataDlg::PFN_COPY_BLOCK CViewDataDlg::SetCopyBlockAllocator(PFN_COPY_BLOCK pfnAlloc)
{
    PFN_COPY_BLOCK pfnOld = s_pfnAllocCopyBlock;
    s_pfnAllocCopyBlock = pfnAlloc != NULL ? pfnAlloc : AllocCopyBlock;
    return pfnOld;
}

// Takes the text through a heap block into a global block, hands that to the clipboard, then
// writes temp.txt. Each early return first releases the blocks it still owns.
void CViewDataDlg::OnCopy()
{
    const CString strText = GetCopyText();
    if (strText.IsEmpty())
        return;
    // The text in a heap block, then in the global block the clipboard takes.
    const size_t nLength = (size_t)strText.GetLength();
    char* pHeapBlock = static_cast<char*>(s_pfnAllocCopyBlock(nLength + 1));
    if (pHeapBlock == NULL)
    {
        AfxMessageBox("分配内存为空!", MB_OK);
        return;
    }
    // The extra byte copies the string's terminator too.
    memcpy(pHeapBlock, (LPCTSTR)strText, nLength + 1);
    // Movable memory: the clipboard takes ownership of it.
    HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nLength + 1);
    if (hBlock == NULL)
    {
        free(pHeapBlock);
        AfxMessageBox("堆中分配缓冲区为空!", MB_OK);
        return;
    }
    // Only the characters are copied; the terminator CF_TEXT needs is the last byte, already zero
    // through GMEM_ZEROINIT.
    memcpy(::GlobalLock(hBlock), pHeapBlock, nLength);
    ::GlobalUnlock(hBlock);
    free(pHeapBlock);
    CWnd* pMain = AfxGetMainWnd();
    // The clipboard needs a real owner window: after opening it with NULL, EmptyClipboard leaves
    // no owner and SetClipboardData fails. Without a main window the dialog itself is the owner.
    HWND hOwner = pMain != NULL && pMain->GetSafeHwnd() != NULL ? pMain->GetSafeHwnd() : GetSafeHwnd();
    if (!::OpenClipboard(hOwner))
    {
        ::GlobalFree(hBlock);
        AfxMessageBox("打开剪贴板失败!", MB_OK);
        return;
    }
    ::EmptyClipboard();
    // On success the system owns the block and it must not be freed here; only a refused block is
    // still ours.
    if (::SetClipboardData(CF_TEXT, hBlock) == NULL)
        ::GlobalFree(hBlock);
    // The same text in temp.txt, opened in Notepad; when the file cannot be
    // written the text stays on the clipboard and nothing is started.
    BOOL bWritten = FALSE;
    // Binary mode keeps the CR LF pairs as they are; text mode would expand each LF once more. The
    // name is relative, so the file goes into the current directory.
    if (FILE* pFile = fopen("temp.txt", "wb"))
    {
        bWritten = fwrite((LPCTSTR)strText, 1, strText.GetLength(), pFile) == (size_t)strText.GetLength();
        // fclose flushes the buffer, so its result counts as part of the write. It stands first in
        // the condition so that the file is closed even after a short write.
        bWritten = fclose(pFile) == 0 && bWritten;
    }
    if (bWritten)
        AfxWinExec("notepad.exe temp.txt", SW_SHOWNORMAL);
    ::CloseClipboard();
}

void CViewDataDlg::OnClose()
{
    EndDialog(IDOK);
}

// ---- The time range ----------------------------------------------------------------------------------

CTimeRangeDlg::CTimeRangeDlg(CWnd* pParent)
    : CDialog(IDD_TIME_RANGE, pParent), m_nStartYear(0), m_nStartMonth(0), m_nStartDay(0), m_nStartHour(0),
      m_nStartMinute(0), m_nStartSecond(0), m_nEndYear(0), m_nEndMonth(0), m_nEndDay(0), m_nEndHour(0),
      m_nEndMinute(0), m_nEndSecond(0)
{
}

// One table drives both directions for all twelve boxes. Each range check directly follows its own
// DDX_Text, because a failed check puts the focus back on the control exchanged last. A month of
// 13 thus fails UpdateData and keeps the dialog open.
void CTimeRangeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    struct Field
    {
        UINT nId;
        int* pnValue;
        int nMin, nMax;
    } const fields[] = {
        {IDC_TIME_RANGE_START_YEAR, &m_nStartYear, 1000, 3000},   {IDC_TIME_RANGE_START_MONTH, &m_nStartMonth, 1, 12},
        {IDC_TIME_RANGE_START_DAY, &m_nStartDay, 1, 31},          {IDC_TIME_RANGE_START_HOUR, &m_nStartHour, 0, 23},
        {IDC_TIME_RANGE_START_MINUTE, &m_nStartMinute, 0, 59},    {IDC_TIME_RANGE_START_SECOND, &m_nStartSecond, 0, 59},
        {IDC_TIME_RANGE_END_YEAR, &m_nEndYear, 1000, 3000},       {IDC_TIME_RANGE_END_MONTH, &m_nEndMonth, 1, 12},
        {IDC_TIME_RANGE_END_DAY, &m_nEndDay, 1, 31},              {IDC_TIME_RANGE_END_HOUR, &m_nEndHour, 0, 23},
        {IDC_TIME_RANGE_END_MINUTE, &m_nEndMinute, 0, 59},        {IDC_TIME_RANGE_END_SECOND, &m_nEndSecond, 0, 59},
    };
    for (const Field& f : fields)
    {
        DDX_Text(pDX, f.nId, *f.pnValue);
        DDV_MinMaxInt(pDX, *f.pnValue, f.nMin, f.nMax);
    }
}

// Proposes the span from midnight today to the present moment. The members are filled before the
// base call, which copies them into the boxes. The clock is read once so that all fields belong to
// the same instant.
BOOL CTimeRangeDlg::OnInitDialog()
{
    const CTime now = CTime::GetCurrentTime();
    m_nStartYear = m_nEndYear = now.GetYear();
    m_nStartMonth = m_nEndMonth = now.GetMonth();
    m_nStartDay = m_nEndDay = now.GetDay();
    m_nStartHour = m_nStartMinute = m_nStartSecond = 0;
    m_nEndHour = now.GetHour();
    m_nEndMinute = now.GetMinute();
    m_nEndSecond = now.GetSecond();
    return CDialog::OnInitDialog();
}

// The range check allows day 31 in every month, so 31 April passes and becomes 1 May in the
// conversion.
void CTimeRangeDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A day past the month's end runs on into the next month, as the time conversion does.
    m_timeStart = CTime(m_nStartYear, m_nStartMonth, m_nStartDay, m_nStartHour, m_nStartMinute, m_nStartSecond);
    m_timeEnd = CTime(m_nEndYear, m_nEndMonth, m_nEndDay, m_nEndHour, m_nEndMinute, m_nEndSecond);
    EndDialog(IDOK);
}

// ---- Range statistics --------------------------------------------------------------------------------

CRangeStatDlg::CRangeStatDlg(CWnd* pParent)
    : CDialog(IDD_RANGE_STAT, pParent), m_bTurnover(1), m_nPeriod(1440), m_nCount(0), m_nDecimals(2),
      m_nCirculation(0), m_fOpen(0), m_fHigh(0), m_fLow(0), m_fClose(0), m_fVolume(0), m_fAmount(0), m_fChangePct(0),
      m_fAmplitude(0), m_fAverage(0), m_fTurnover(0), m_fChange(0), m_pRecords(NULL)
{
}

CRangeStatDlg::~CRangeStatDlg()
{
    // After ComputeStats the pointer is NULL and this does nothing; it matters when the dialog is
    // destroyed without having been shown.
    delete[] m_pRecords;
}

// Works out the figures in one pass over the bars and then frees them. A second call finds no
// records and returns at once, leaving the earlier results in place. Without records the
// constructor's zeros remain.
void CRangeStatDlg::ComputeStats()
{
    if (m_pRecords == NULL || m_nCount < 1)
        return;
    const double fScale = PriceScale(m_nDecimals);
    const CPeriodRecord* pBars = m_pRecords;
    m_timeStart = pBars[0].GetTime();
    m_fOpen = pBars[0].m_nOpen / fScale;
    // High and low start from the first bar, not from 0, which would otherwise win as the low of
    // any positive prices.
    INT32 nHigh = pBars[0].m_nHigh, nLow = pBars[0].m_nLow;
    unsigned long long nVolume = 0, nAmount = 0;
    long long nCloseSum = 0;
    for (int i = 0; i < m_nCount; i++)
    {
        if (pBars[i].m_nHigh > nHigh)
            nHigh = pBars[i].m_nHigh;
        if (pBars[i].m_nLow < nLow)
            nLow = pBars[i].m_nLow;
        // The cast to UINT32 comes before the widening, so a value with its top bit set adds as a
        // large positive number. The 64-bit sums leave room for many such bars.
        nVolume += (UINT32)pBars[i].m_nVolume;
        nAmount += (UINT32)pBars[i].m_nAmount;
        nCloseSum += pBars[i].m_nClose;
    }
    m_fHigh = nHigh / fScale;
    m_fLow = nLow / fScale;
    m_timeEnd = pBars[m_nCount - 1].GetTime();
    m_fClose = pBars[m_nCount - 1].m_nClose / fScale;
    // The change is measured from the first bar's open, not from an earlier close: open 10.00 and
    // close 10.50 give 0.50 and 5 percent.
    m_fChange = m_fClose - m_fOpen;
    m_fVolume = (double)nVolume;
    m_fAmount = (double)nAmount;
    m_fChangePct = m_fOpen != 0 ? m_fChange / m_fOpen * 100 : 0;
    // The amplitude is relative to the low: high 11 and low 10 give 10 percent. A low of zero
    // gives 0 instead of a division by zero.
    m_fAmplitude = m_fLow != 0 ? (m_fHigh - m_fLow) / m_fLow * 100 : 0;
    // A plain mean of the closes, not weighted by volume: 1000, 1010 and 1020 at scale 100 give
    // 10.10.
    m_fAverage = (double)nCloseSum / m_nCount / fScale;
    // The volume is multiplied by 100 to match the factor already in m_nCirculation: volume 5000
    // with m_nCirculation 200000 gives 2.5. A circulation of 0 gives 0.
    m_fTurnover = m_bTurnover && m_nCirculation != 0 ? (double)nVolume * 100 / (double)m_nCirculation : 0;
    delete[] m_pRecords;
    m_pRecords = NULL;
}

// Uses the shortest form that is still clear: dates alone for day periods and longer, no year when
// both ends share it, and the year otherwise. Numbers are not padded, so a range within one year
// reads like "3,5,9:30---3,6,15:0".
CString CRangeStatDlg::FormatRange() const
{
    CString strRange;
    if (m_nPeriod >= 1440)
        strRange.Format("%d,%d,%d---%d,%d,%d", m_timeStart.GetYear(), m_timeStart.GetMonth(), m_timeStart.GetDay(),
                        m_timeEnd.GetYear(), m_timeEnd.GetMonth(), m_timeEnd.GetDay());
    else if (m_timeStart.GetYear() == m_timeEnd.GetYear())
        strRange.Format("%d,%d,%d:%d---%d,%d,%d:%d", m_timeStart.GetMonth(), m_timeStart.GetDay(),
                        m_timeStart.GetHour(), m_timeStart.GetMinute(), m_timeEnd.GetMonth(), m_timeEnd.GetDay(),
                        m_timeEnd.GetHour(), m_timeEnd.GetMinute());
    else
        strRange.Format("%d,%d,%d,%d:%d---%d,%d,%d,%d:%d", m_timeStart.GetYear(), m_timeStart.GetMonth(),
                        m_timeStart.GetDay(), m_timeStart.GetHour(), m_timeStart.GetMinute(), m_timeEnd.GetYear(),
                        m_timeEnd.GetMonth(), m_timeEnd.GetDay(), m_timeEnd.GetHour(), m_timeEnd.GetMinute());
    return strRange;
}

BOOL CRangeStatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Has to run before FormatRange and the table below, which take the times and figures it sets.
    ComputeStats();
    SetDlgItemText(IDC_RANGE_STAT_RANGE, FormatRange());
    struct Figure
    {
        UINT nId;
        double fValue;
        const char* pszFormat;
    } const figures[] = {
        {IDC_RANGE_STAT_OPEN, m_fOpen, "%.2f"},           {IDC_RANGE_STAT_HIGH, m_fHigh, "%.2f"},
        {IDC_RANGE_STAT_LOW, m_fLow, "%.2f"},             {IDC_RANGE_STAT_CLOSE, m_fClose, "%.2f"},
        {IDC_RANGE_STAT_CHANGE, m_fChange, "%.2f"},       {IDC_RANGE_STAT_CHANGE_PCT, m_fChangePct, "%.2f%%"},
        {IDC_RANGE_STAT_AMPLITUDE, m_fAmplitude, "%.2f%%"}, {IDC_RANGE_STAT_AVERAGE, m_fAverage, "%.2f"},
        {IDC_RANGE_STAT_VOLUME, m_fVolume, "%.2f"},       {IDC_RANGE_STAT_AMOUNT, m_fAmount, "%.2f"},
    };
    CString strText;
    for (const Figure& f : figures)
    {
        strText.Format(f.pszFormat, f.fValue);
        SetDlgItemText(f.nId, strText);
    }
    // Cleared so that with the turnover switched off its field is blank and does not repeat the
    // last figure.
    strText.Empty();
    if (m_bTurnover)
        strText.Format("%.2f%%", m_fTurnover);
    SetDlgItemText(IDC_RANGE_STAT_TURNOVER, strText);
    return TRUE;
}
