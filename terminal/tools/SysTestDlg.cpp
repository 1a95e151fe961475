/*
 * Tests trading formulas against the daily history of chosen stocks. StartTest checks the input
 * and starts a worker thread, where RunWorker walks through the stocks, formulas and parameter
 * combinations: RunHistoryChunks fetches records and computes signals, CollectSignals turns them
 * into buy and sell points, ComputeStatistics pairs these into trades, and WriteResultFiles stores
 * the outcome under the number of the list row, from which OnViewResult reads it back. The worker
 * reaches windows and the history cache by messages that the interface thread answers while the
 * worker waits. g_nSysTestStop asks the worker to end; m_bRunning stays set until it has done so
 * and keeps the handlers off the arrays both threads use.
 */
#include "SysTestDlg.h"

#include "AlarmManager.h"
#include "DataExchange.h"
#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HistoryRequestWnd.h"
#include "ModalAnswerer.h"
#include "NeighbourServices.h"
#include "OverlayGoodsDlg.h"
#include "PeriodRecord.h"
#include "ProgramDirectory.h"
#include "SysTestIds.h"
#include "SysTestResultDlg.h"
#include "TextConvert.h"
#include "WinApp.h"
#include "WordArray.h"

#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include <string>

// The dialog whose RunWorker the thread calls. It is set when the dialog opens and again at each
// start, and cleared on closing only if it still points to the closing dialog.
CSysTestDlg* g_pSysTestDlg = NULL;
// Stays open after the worker has ended, because the destructor may have to wait on it; the next
// StartTest closes it.
HANDLE g_hSysTestThread = NULL;
DWORD g_dwSysTestThreadId = 0;
// Raised to ask the worker to end and polled in its loops; StartTest sets it back to 0 before the
// new thread exists.
std::atomic<int> g_nSysTestStop(0);
// The number of the result files being worked on; it moves to the next number once both files of a
// formula are written.
int g_nSysTestFileNumber = 0;

namespace
{
// The period that keys the cache entries, the request windows and the formula calculation here;
// all of them must use the same value to meet on the same data.
const int DAY_PERIOD = 1440;
const int STOCK_COLUMN_WIDTH = 100;
const char* const s_pszStockColumns[] = {"股票名称", "交易系统", "测试结果", "盈利次数", "亏损次数", "指标参数"};
// The position in this table is the criterion number: the combo box index goes into m_byCriterion
// and from there into the switch of CriterionValue, so the two orders must change together.
const char* const s_pszCriteria[SYSTEST_CRITERIA] = {"总收益率最大", "平均收益率最大", "最大收益最大",
                                                     "最大亏损最大", "平均收益最大",   "交易次数最大",
                                                     "盈利次数最大", "亏损次数最大",   "盈亏系数最大"};
const int s_nParamNameLabels[4] = {IDC_SYSTEST_PARAM_NAME1, IDC_SYSTEST_PARAM_NAME2, IDC_SYSTEST_PARAM_NAME3,
                                   IDC_SYSTEST_PARAM_NAME4};
const int s_nParamValueLabels[4] = {IDC_SYSTEST_PARAM_VALUE1, IDC_SYSTEST_PARAM_VALUE2, IDC_SYSTEST_PARAM_VALUE3,
                                    IDC_SYSTEST_PARAM_VALUE4};
// RunWorker appends this to the name of a stock's best row after an all-systems test.
// OnDeleteResult has to take it off again before it can compare names.
const char s_szBestMark[] = "(最大)";

// Milliseconds the worker sleeps after each parameter combination; 0 leaves the sleep out.
DWORD s_dwCombinationPause = 1;

int RegisterWithPriceManager(CWnd* pWnd, const CWordArray& arRelease, const CWordArray& arRegister)
{
    // The 0 counts as a refusal, so OnAddStock gives its cache entry back and does not add the
    // stock.
    if (GpGoodsPriceManager == NULL)
        return 0;
    return GpGoodsPriceManager->DeleteAddGoods(pWnd, arRelease, arRegister, FALSE, 0);
}

// Used for registering and for releasing alike, so a replacement has to handle both arrays.
PFN_SYSTEST_REGISTER s_pfnRegister = RegisterWithPriceManager;

// Stores the lowest byte first by shifting, so the file layout does not depend on the processor's
// byte order: 258 becomes 02 01 00 00. GetInt32 is the exact reverse.
void PutInt32(BYTE* p, INT32 n)
{
    const UINT32 u = UINT32(n);
    p[0] = BYTE(u);
    p[1] = BYTE(u >> 8);
    p[2] = BYTE(u >> 16);
    p[3] = BYTE(u >> 24);
}

INT32 GetInt32(const BYTE* p)
{
    return INT32(UINT32(p[0]) | (UINT32(p[1]) << 8) | (UINT32(p[2]) << 16) | (UINT32(p[3]) << 24));
}

// Copies the bits of the float instead of converting its value: 1.0f has the bits 3F800000 and is
// stored as 00 00 80 3F.
void PutFloat(BYTE* p, float f)
{
    UINT32 u;
    memcpy(&u, &f, sizeof(u));
    PutInt32(p, INT32(u));
}

float GetFloat(const BYTE* p)
{
    const UINT32 u = UINT32(GetInt32(p));
    float f;
    memcpy(&f, &u, sizeof(f));
    return f;
}

// Writes the whole buffer to a file made anew: FALSE when it cannot.
BOOL WriteWholeFile(const CString& strPath, const BYTE* pData, DWORD nLength)
{
    // The path is GBK text and the wide API needs UTF-16, hence the conversion. CREATE_ALWAYS
    // empties a file that already exists, so no old tail survives a shorter result.
    HANDLE hFile = ::CreateFileW(AfxGbkToWide(strPath).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD nWritten = 0;
    // An empty buffer succeeds without a write and leaves an empty file; a write that stores fewer
    // bytes than asked counts as a failure.
    const BOOL bWritten = nLength == 0 || (::WriteFile(hFile, pData, nLength, &nWritten, NULL) && nWritten == nLength);
    const BOOL bClosed = ::CloseHandle(hFile);
    return bWritten && bClosed;
}

// The file's bytes; FALSE when it cannot be opened.
BOOL ReadWholeFile(const CString& strPath, std::vector<BYTE>& data)
{
    data.clear();
    HANDLE hFile = ::CreateFileW(AfxGbkToWide(strPath).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    BYTE buffer[4096];
    DWORD nRead = 0;
    // A read error ends the loop just as the end of the file does, and the bytes read so far are
    // kept. Callers therefore have to check the size of what they get.
    while (::ReadFile(hFile, buffer, sizeof(buffer), &nRead, NULL) && nRead > 0)
        data.insert(data.end(), buffer, buffer + nRead);
    ::CloseHandle(hFile);
    return TRUE;
}

BOOL FileExists(const CString& strPath)
{
    return ::GetFileAttributesW(AfxGbkToWide(strPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void DeleteFileOf(const CString& strPath)
{
    ::DeleteFileW(AfxGbkToWide(strPath).c_str());
}

// CPtrArray holds void pointers, and deleting through void* is undefined, so T must be the very
// type that was put into the array.
template <typename T>
void DeleteAll(CPtrArray& ar)
{
    for (INT_PTR i = 0; i < ar.GetSize(); i++)
        delete static_cast<T*>(ar[i]);
    ar.RemoveAll();
}

// The text of a list row cut before its first "(".
CString NameBeforeBracket(const CString& strText)
{
    // Lets a marked best row match the plain stock name: a row reading "ABC(最大)" gives "ABC".
    const int nBracket = strText.Find('(');
    return nBracket >= 0 ? strText.Left(nBracket) : strText;
}
} // namespace

// ---- Records -----------------------------------------------------------------

CTestResultItem::CTestResultItem()
    : m_fTotalReturn(0), m_fAvg(0), m_fMaxProfit(0), m_fMaxLoss(0), m_nTrades(0), m_nWins(0), m_nLosses(0),
      m_fWinRatio(0)
{
    memset(m_nParams, 0, sizeof(m_nParams));
}

// Fills 56 bytes: ten 4-byte fields up to offset 40, then four parameters.
// SYSTEST_RESULT_RECORD_SIZE must cover that, since records are written back to back. The first
// four bytes are always 0.
void CTestResultItem::Write(BYTE* pRecord) const
{
    PutInt32(pRecord, 0);
    PutInt32(pRecord + 4, m_nIndex);
    PutFloat(pRecord + 8, m_fTotalReturn);
    PutFloat(pRecord + 12, m_fAvg);
    PutFloat(pRecord + 16, m_fMaxProfit);
    PutFloat(pRecord + 20, m_fMaxLoss);
    PutInt32(pRecord + 24, m_nTrades);
    PutInt32(pRecord + 28, m_nWins);
    PutInt32(pRecord + 32, m_nLosses);
    PutFloat(pRecord + 36, m_fWinRatio);
    for (int i = 0; i < 4; i++)
        PutInt32(pRecord + 40 + 4 * i, m_nParams[i]);
}

// The offsets must stay the mirror of Write, or result files would be read shifted. The first four
// bytes are skipped.
void CTestResultItem::Read(const BYTE* pRecord)
{
    m_nIndex = GetInt32(pRecord + 4);
    m_fTotalReturn = GetFloat(pRecord + 8);
    m_fAvg = GetFloat(pRecord + 12);
    m_fMaxProfit = GetFloat(pRecord + 16);
    m_fMaxLoss = GetFloat(pRecord + 20);
    m_nTrades = GetInt32(pRecord + 24);
    m_nWins = GetInt32(pRecord + 28);
    m_nLosses = GetInt32(pRecord + 32);
    m_fWinRatio = GetFloat(pRecord + 36);
    for (int i = 0; i < 4; i++)
        m_nParams[i] = GetInt32(pRecord + 40 + 4 * i);
}

// ---- Process-wide ------------------------------------------------------------

DWORD WINAPI SysTestThreadProc(LPVOID)
{
    // Relies on StartTest having set the pointer before it creates the thread.
    if (g_pSysTestDlg != NULL)
        g_pSysTestDlg->RunWorker();
    return 0;
}

void Gf_StopSysTestThread()
{
    // Raises the flag and returns at once. The worker sees it at its next check, so m_bRunning can
    // stay 1 for a while after this call.
    g_nSysTestStop = 1;
}

PFN_SYSTEST_REGISTER Gf_SetSysTestRegistrar(PFN_SYSTEST_REGISTER pfnRegister)
{
    // Returns the former function so that the caller can put it back later; NULL selects the price
    // manager again.
    PFN_SYSTEST_REGISTER pfnOld = s_pfnRegister;
    s_pfnRegister = pfnRegister != NULL ? pfnRegister : RegisterWithPriceManager;
    return pfnOld;
}

void Gf_RunSysTestDialog(CWnd* pParent)
{
    CSysTestDlg dlg(pParent);
    dlg.DoModal();
}

// ---- CSysTestDlg ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSysTestDlg, CDialog)
    ON_BN_CLICKED(IDC_SYSTEST_ADD_STOCK, OnAddStock)
    ON_BN_CLICKED(IDC_SYSTEST_START, OnStartTest)
    ON_BN_CLICKED(IDC_SYSTEST_ALL_SYSTEMS, OnTestAllSystems)
    ON_BN_CLICKED(IDC_SYSTEST_DELETE, OnDeleteResult)
    ON_BN_CLICKED(IDC_SYSTEST_VIEW, OnViewResult)
    ON_NOTIFY(NM_DBLCLK, IDC_SYSTEST_STOCKS, OnDblclkStocks)
    ON_CBN_SELCHANGE(IDC_SYSTEST_CRITERION, OnSelChangeCriterion)
    ON_MESSAGE(WM_SYSTEST_GETDATA, OnDataRequest)
    ON_MESSAGE(WM_SYSTEST_CALL, OnWorkerCall)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CSysTestDlg::CSysTestDlg(CWnd* pParent)
    : CDialog(IDD_SYSTEST, pParent), m_byCriterion(0), m_fBestValue(0), m_nBestRow(0), m_bAllSystems(0),
      m_bRunning(0), m_nLastCollected(0), m_bSpanHasData(FALSE), m_fDivisor(1.0f), m_dwWorkerThreadId(0)
{
    memset(m_nParams, 0, sizeof(m_nParams));
    memset(&m_rLastResult, 0, sizeof(m_rLastResult));
    memset(&m_rBestResult, 0, sizeof(m_rBestResult));
}

CSysTestDlg::~CSysTestDlg()
{
    // A window destroyed under a running worker (the program ending): the
    // worker's messages to it now fail at once, so it ends at its next check;
    // until then it still reaches this object, so wait for it here.
    if (m_bRunning && g_hSysTestThread != NULL)
    {
        Gf_StopSysTestThread();
        // With one handle in the list, WAIT_OBJECT_0 means the thread has ended and WAIT_OBJECT_0
        // + 1 that a sent message is waiting. The worker may be blocked in just such a SendMessage
        // to this thread, so waiting on the handle alone could hang both. Ten seconds with neither
        // event also end the loop.
        while (::MsgWaitForMultipleObjects(1, &g_hSysTestThread, FALSE, 10000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
        {
            // PeekMessage delivers pending sent messages while it runs, which lets the worker's
            // SendMessage return; PM_NOREMOVE leaves posted messages in the queue.
            MSG msg;
            ::PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    // Another dialog may have taken the pointer over in the meantime, so it is cleared only when
    // it is still this one.
    if (g_pSysTestDlg == this)
        g_pSysTestDlg = NULL;
    // Comes after the wait above, because the worker adds to these same arrays while it runs.
    DeleteResults();
    FreeResults();
    // Ended without its close (the window destroyed): what the stocks hold is
    // given back all the same.
    ReleaseAllStocks();
}

void CSysTestDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SYSTEST_SYSTEMS, m_cbSystems);
    DDX_Control(pDX, IDC_SYSTEST_CRITERION, m_cbCriterion);
    DDX_Control(pDX, IDC_SYSTEST_STOCKS, m_lstStocks);
}

BOOL CSysTestDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_bRunning = 0;
    for (int i = 0; i < int(sizeof(s_pszStockColumns) / sizeof(s_pszStockColumns[0])); i++)
        m_lstStocks.InsertColumn(i, s_pszStockColumns[i], LVCFMT_LEFT, STOCK_COLUMN_WIDTH);
    // InsertString puts the text at the given index even in a sorting combo box, which keeps the
    // index equal to the criterion number.
    for (int i = 0; i < SYSTEST_CRITERIA; i++)
        m_cbCriterion.InsertString(i, s_pszCriteria[i]);
    m_cbCriterion.SetCurSel(0);
    m_byCriterion = 0;

    // Runs parallel to the combo box: entry k must belong to combo item k, since RunWorker and
    // OnViewResult use the selected index directly here. The combo box must therefore keep the
    // order of adding. The entries point into the array that GetFormulas returned and are good
    // only as long as that array stays in place.
    m_arSystems.clear();
    WORD wCount = 0;
    CBaseIndexSet* pFormulas = GpSelfFormulaMgr != NULL ? GpSelfFormulaMgr->GetFormulas(FORMULA_KIND_TRADE, &wCount)
                                                         : NULL;
    for (int i = 0; pFormulas != NULL && i < wCount; i++)
    {
        CString strItem;
        strItem.Format("%s---%s", pFormulas[i].m_szName, pFormulas[i].m_szDescription);
        m_cbSystems.AddString(strItem);
        m_arSystems.push_back(&pFormulas[i]);
    }
    m_cbSystems.SetCurSel(0);

    m_lstStocks.SetExtendedStyle(m_lstStocks.GetExtendedStyle() | LVS_EX_HEADERDRAGDROP);
    g_pSysTestDlg = this;

    CDateTimeCtrl* pPickers[2] = {&m_ctlStartDate, &m_ctlEndDate};
    const int nIds[2] = {IDC_SYSTEST_START_DATE, IDC_SYSTEST_END_DATE};
    // The last year up to today: a span the history holds (the pickers reach back further).
    const CTime today = CTime::GetCurrentTime();
    // Midnight of today is not later than the current time, so the default span of 365 days passes
    // CheckDates unchanged.
    const CTime end(today.GetYear(), today.GetMonth(), today.GetDay(), 0, 0, 0);
    const CTime times[2] = {end - CTimeSpan(365, 0, 0, 0), end};
    for (int i = 0; i < 2; i++)
    {
        // The control in the dialog template only supplies the place and the id: its rectangle is
        // turned from screen to client coordinates, the control is destroyed, and the picker is
        // created there under the same id. Without it no picker exists, and CheckDates then fails
        // for want of a window.
        HWND hPlaceholder = ::GetDlgItem(m_hWnd, nIds[i]);
        if (hPlaceholder == NULL)
            return TRUE;
        RECT rc;
        ::GetWindowRect(hPlaceholder, &rc);
        ::MapWindowPoints(NULL, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        ::DestroyWindow(hPlaceholder);
        pPickers[i]->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_UPDOWN | DTS_LONGDATEFORMAT, rc, this, nIds[i]);
        pPickers[i]->SetTime(times[i]);
    }
    m_bAllSystems = 0;
    return TRUE;
}

// ---- Operations --------------------------------------------------------------

BOOL CSysTestDlg::CheckDates()
{
    // Reads into locals first and sets m_timeStart and m_timeEnd only when every check has passed,
    // so a refused input leaves the former span as it was.
    CTime timeStart, timeEnd;
    if (m_ctlStartDate.GetSafeHwnd() == NULL || m_ctlEndDate.GetSafeHwnd() == NULL)
        return FALSE;
    if (m_ctlStartDate.GetTime(timeStart) != GDT_VALID || m_ctlEndDate.GetTime(timeEnd) != GDT_VALID)
        return FALSE;
    // The start must lie strictly before the end, so two equal times are refused, and the end must
    // not lie in the future.
    if (!(timeStart < timeEnd) || timeEnd > CTime::GetCurrentTime())
        return FALSE;
    m_timeStart = timeStart;
    m_timeEnd = timeEnd;
    return TRUE;
}

int CSysTestDlg::SelectCriterion()
{
    // Fixes the criterion for the coming test; no selection (-1) or an index out of range falls
    // back to 0. The return value is the number of stocks, which StartTest uses to refuse an empty
    // list.
    const int nSel = m_cbCriterion.GetCurSel();
    m_byCriterion = BYTE(nSel >= 0 && nSel < SYSTEST_CRITERIA ? nSel : 0);
    return int(m_arStocks.GetSize());
}

void CSysTestDlg::FreeResults()
{
    // Drops the points and trades of a single combination. The records of all combinations of a
    // formula are in m_arResults, which DeleteResults empties.
    DeleteAll<SysTestPoint>(m_arBuyPoints);
    DeleteAll<SysTestPoint>(m_arSellPoints);
    DeleteAll<SysTestTrade>(m_arTrades);
}

void CSysTestDlg::DeleteResults()
{
    DeleteAll<CTestResultItem>(m_arResults);
}

BOOL CSysTestDlg::GetSelectedName(CString& strName)
{
    // With nothing selected, the first row is selected for the user. In an empty list that has no
    // effect, so the search below finds no row and the call ends with a beep and FALSE.
    if (m_lstStocks.GetSelectedCount() == 0)
        m_lstStocks.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    const int nRow = m_lstStocks.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0)
    {
        ::MessageBeep(MB_ICONWARNING);
        return FALSE;
    }
    strName = m_lstStocks.GetItemText(nRow, 0);
    return TRUE;
}

// Answers the worker's request on the interface thread, so that the cache is used from that
// thread. m_wCount carries the wanted number of records in and the delivered number out. The
// request belongs to the caller, which waits until this returns.
LRESULT CSysTestDlg::OnDataRequest(WPARAM wParam, LPARAM)
{
    SysTestDataRequest* pRequest = reinterpret_cast<SysTestDataRequest*>(wParam);
    if (pRequest == NULL)
        return 0;
    const int nWanted = pRequest->m_wCount;
    // The answer is set to "nothing" first, so each early return below leaves a valid empty
    // result.
    pRequest->m_wCount = 0;
    pRequest->m_pRecords = NULL;
    pRequest->m_buffer.clear();
    pRequest->m_bFinal = FALSE;
    if (GpGraphDataMgr == NULL || nWanted <= 0)
        return 0;
    // The goods' request window asks the server for what the cache lacks.
    CWnd* pWnd = CHistoryRequestWnd::Find(pRequest->m_wGoodsId, DAY_PERIOD);
    // Without a request window for these goods the main window is passed instead.
    if (pWnd == NULL)
        pWnd = AfxGetMainWnd();
    int nCount = nWanted;
    const CPeriodRecord* pRecords = static_cast<const CPeriodRecord*>(GpGraphDataMgr->GetTimeRangeDataEx(
        pRequest->m_wGoodsId, DAY_PERIOD, pRequest->m_timeFrom, pRequest->m_timeTo, &nCount, pWnd));
    // While a server answer is on its way the cache may still change.
    const CGraphData* pEntry = GpGraphDataMgr->FindData(pRequest->m_wGoodsId, DAY_PERIOD);
    // Tells RequestChunk whether the answer may be kept for later. It is set before the check for
    // records, so an empty answer can be final too.
    pRequest->m_bFinal = pEntry != NULL && !pEntry->m_bRequestOut;
    if (pRecords == NULL || nCount <= 0)
        return 0;
    // Holding the count to what was asked matters to RunHistoryChunks, which takes fewer records
    // than asked as the sign of the last chunk.
    if (nCount > nWanted)
        nCount = nWanted;
    // A copy: the cache may move its records before the worker reads them.
    pRequest->m_buffer.assign(pRecords, pRecords + nCount);
    pRequest->m_pRecords = pRequest->m_buffer.data();
    pRequest->m_wCount = WORD(nCount);
    return 0;
}

// Turns the signal bits of a chunk into points: bit 1 is a buy, bits 2, 4, 8 and 0x10 each close a
// position. Days outside the tested span were only needed for the calculation and are passed over.
void CSysTestDlg::CollectSignals(int, int nCount, const INT32* pnParams, const CPeriodRecord* pRecords,
                                 BYTE* pSignals, BOOL bLastChunk)
{
    const INT32 nStart = m_timeStart.GetTime32();
    const INT32 nEnd = m_timeEnd.GetTime32();
    for (int i = 0; i < nCount; i++)
    {
        const INT32 nTime = pRecords[i].m_time;
        if (nTime < nStart || nTime > nEnd)
            continue;
        // A continued or recomputed chunk reports earlier days again.
        if (nTime <= m_nLastCollected)
            continue;
        // Moves strictly forward, so a day counts once even if chunks overlap: if one chunk ended
        // at day 50 and the next starts at day 30, days 30 to 50 are skipped the second time.
        m_nLastCollected = nTime;
        // Set by any bar within the span, with or without a signal. RunWorker uses it to tell "no
        // data" from "no trades".
        m_bSpanHasData = TRUE;
        SysTestPoint point;
        memcpy(point.m_nParams, pnParams, sizeof(point.m_nParams));
        // Record prices are integers: a close of 1234 with a divisor of 100 gives 12.34.
        // RunHistoryChunks makes sure that the divisor is above 0.
        point.m_fPrice = float(pRecords[i].m_nClose) / m_fDivisor;
        point.m_time = pRecords[i].GetTime();
        // A forced close on the last evaluated day of the range.
        if (bLastChunk && i == nCount - 1 && m_arSellPoints.GetSize() == 0 && m_arBuyPoints.GetSize() > 0)
            pSignals[i] |= 2;
        // The buy goes in before the sell is looked at, so a bar with both signals yields both
        // points; ComputeStatistics does not pair them, as it wants the buy strictly earlier. A
        // sell before the first buy is dropped. Each list gets its own copy because each deletes
        // its items.
        if (pSignals[i] & 1)
            m_arBuyPoints.Add(new SysTestPoint(point));
        // Sell, stop-loss, profit and profit stop-loss points all close a position.
        if (m_arBuyPoints.GetSize() > 0 && (pSignals[i] & (2 | 4 | 8 | 0x10)) != 0)
            m_arSellPoints.Add(new SysTestPoint(point));
    }
}

// Computes one of the nine criteria from the sums over all trades. Example: buys of 10 and 20,
// sells of 12 and 21 give sums of 30 and 33 over 2 trades, so criterion 0 is 10 percent, criterion
// 1 is 5 and criterion 4 is 1.5.
float CSysTestDlg::CriterionValue(int nCriterion, double dSells, double dBuys, int nTrades, int nWins,
                                  float fMaxProfit, float fMaxLoss)
{
    // Guards the divisions by nTrades below.
    if (nTrades == 0)
        return 0.0f;
    switch (nCriterion)
    {
    // When the buy prices sum to 0 the difference is divided by 1 instead, while the next case
    // returns 0.
    case 0: return float((dSells - dBuys) / (dBuys != 0 ? dBuys : 1.0) * 100.0);
    case 1: return dBuys != 0 ? float((dSells - dBuys) / dBuys * 100.0 / nTrades) : 0.0f;
    case 2: return fMaxProfit;
    case 3: return fMaxLoss;
    case 4: return float((dSells - dBuys) / nTrades);
    case 5: return float(nTrades);
    case 6: return float(nWins);
    case 7: return float(nTrades - nWins);
    // The share of winning trades in percent: 3 wins in 4 trades give 75.
    case 8: return float(double(nWins) / nTrades * 100.0);
    default: return 0.0f;
    }
}

// Closes one combination: it adds exactly one record to arResults, even without a trade, leaves
// the value of the chosen criterion in m_rLastResult for RunWorker to compare, and empties the
// point and trade lists.
void CSysTestDlg::ComputeStatistics(WORD wGoodsId, CPtrArray& arResults)
{
    CTestResultItem* pItem = new CTestResultItem;
    pItem->m_nIndex = INT32(arResults.GetSize());
    memcpy(pItem->m_nParams, m_nParams, sizeof(pItem->m_nParams));
    m_rLastResult.m_wGoodsId = wGoodsId;
    m_rLastResult.m_nWins = 0;
    m_rLastResult.m_nLosses = 0;
    m_rLastResult.m_fValue = 0;
    // Without at least one buy and one sell there is no trade, so the record keeps its zeros and
    // the parameters that were tried.
    if (m_arBuyPoints.GetSize() == 0 || m_arSellPoints.GetSize() == 0)
    {
        arResults.Add(pItem);
        FreeResults();
        return;
    }
    // Every earlier buy pairs with a sell; a paired buy leaves the list unless
    // it is the last one, which pairs again with later sells.
    for (INT_PTR s = 0; s < m_arSellPoints.GetSize(); s++)
    {
        // Example: buys on days 1 and 3, sells on days 5 and 8. Day 5 pairs with day 1, which is
        // removed, then with day 3, which stays as the last buy; day 8 pairs with day 3 again.
        // That makes three trades.
        const SysTestPoint* pSell = static_cast<const SysTestPoint*>(m_arSellPoints[s]);
        INT_PTR b = 0;
        while (b < m_arBuyPoints.GetSize())
        {
            SysTestPoint* pBuy = static_cast<SysTestPoint*>(m_arBuyPoints[b]);
            if (!(pBuy->m_time < pSell->m_time))
            {
                b++;
                continue;
            }
            SysTestTrade* pTrade = new SysTestTrade;
            pTrade->m_fBuyPrice = pBuy->m_fPrice;
            pTrade->m_fSellPrice = pSell->m_fPrice;
            // A sell at exactly the buy price counts as a loss, though it adds nothing to the
            // largest loss.
            pTrade->m_nWin = pSell->m_fPrice > pBuy->m_fPrice ? 1 : 0;
            pTrade->m_timeBuy = pBuy->m_time;
            pTrade->m_timeSell = pSell->m_time;
            m_arTrades.Add(pTrade);
            if (m_arBuyPoints.GetSize() > 1)
            {
                // After the removal the next buy has moved to index b, so b must not advance here.
                delete pBuy;
                m_arBuyPoints.RemoveAt(b);
            }
            else
                b++;
        }
    }
    double dSells = 0, dBuys = 0;
    int nWins = 0, nLosses = 0;
    // Both are kept as positive amounts per share: a buy at 10 and a sell at 7 give a loss of 3.
    // They stay 0 when no trade won or lost.
    float fMaxProfit = 0, fMaxLoss = 0;
    for (INT_PTR t = 0; t < m_arTrades.GetSize(); t++)
    {
        const SysTestTrade* pTrade = static_cast<const SysTestTrade*>(m_arTrades[t]);
        dSells += pTrade->m_fSellPrice;
        dBuys += pTrade->m_fBuyPrice;
        if (pTrade->m_nWin)
        {
            nWins++;
            if (pTrade->m_fSellPrice - pTrade->m_fBuyPrice > fMaxProfit)
                fMaxProfit = pTrade->m_fSellPrice - pTrade->m_fBuyPrice;
        }
        else
        {
            nLosses++;
            if (pTrade->m_fBuyPrice - pTrade->m_fSellPrice > fMaxLoss)
                fMaxLoss = pTrade->m_fBuyPrice - pTrade->m_fSellPrice;
        }
    }
    const int nTrades = int(m_arTrades.GetSize());
    // The record holds fixed figures whatever criterion is chosen; the chosen one goes only into
    // m_rLastResult below.
    pItem->m_fTotalReturn = CriterionValue(0, dSells, dBuys, nTrades, nWins, fMaxProfit, fMaxLoss);
    pItem->m_fAvg = CriterionValue(4, dSells, dBuys, nTrades, nWins, fMaxProfit, fMaxLoss);
    pItem->m_fMaxProfit = fMaxProfit;
    pItem->m_fMaxLoss = fMaxLoss;
    pItem->m_nTrades = nTrades;
    pItem->m_nWins = nWins;
    pItem->m_nLosses = nLosses;
    pItem->m_fWinRatio = CriterionValue(8, dSells, dBuys, nTrades, nWins, fMaxProfit, fMaxLoss);
    arResults.Add(pItem);
    m_rLastResult.m_nWins = nWins;
    m_rLastResult.m_nLosses = nLosses;
    m_rLastResult.m_fValue = CriterionValue(m_byCriterion, dSells, dBuys, nTrades, nWins, fMaxProfit, fMaxLoss);
    // The lists must be empty before the next combination, since CollectSignals decides by their
    // sizes whether a position is open and whether to force a close.
    FreeResults();
}

CString CSysTestDlg::FormatValue(int nCriterion, float fValue)
{
    CString str;
    if (nCriterion == 0 || nCriterion == 1)
        str.Format("%.2f%%", fValue);
    else
        str.Format("%.2f元", fValue);
    return str;
}

CString CSysTestDlg::GoodsName(WORD wGoodsId) const
{
    const CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pGoods == NULL)
        return CString();
    // The name may fill its field without a terminating zero, so it is copied into a buffer one
    // byte longer that is zeroed beforehand.
    char szName[sizeof(pGoods->m_szName) + 1] = {};
    memcpy(szName, pGoods->m_szName, sizeof(pGoods->m_szName));
    CString str;
    str.Format("%s", szName);
    return str;
}

void CSysTestDlg::ShowNoDataRow(WORD wGoodsId)
{
    const CString strName = GoodsName(wGoodsId);
    // Searches from the bottom because in an all-systems test the rows of one stock stand below
    // each other, and the one just written by UpdateStockRow is the lowest. The column with the
    // formula's name is left as it is.
    for (int nRow = m_lstStocks.GetItemCount() - 1; nRow >= 0; nRow--)
    {
        if (m_lstStocks.GetItemText(nRow, 0) != strName)
            continue;
        m_lstStocks.SetItemText(nRow, 2, SYSTEST_NO_DATA_TEXT);
        for (int nColumn = 3; nColumn <= 5; nColumn++)
            m_lstStocks.SetItemText(nRow, nColumn, "");
        break;
    }
}

void CSysTestDlg::UpdateStockRow(const SysTestSummary& summary, int nStock, int nSystem)
{
    // The row is found by the plain stock name, so this must run before the best mark is added to
    // that name.
    const CString strName = GoodsName(summary.m_wGoodsId);
    LVFINDINFO find = {};
    find.flags = LVFI_STRING;
    find.psz = strName;
    const int nFound = m_lstStocks.FindItem(&find);
    if (nFound < 0)
        return;
    const CString strValue = FormatValue(m_byCriterion, summary.m_fValue);
    int nRow = nFound;
    if (m_bAllSystems && nSystem > 0)
    {
        // Puts the row right below the stock's earlier rows, given that later stocks still have
        // one row each. Example: 3 stocks and 3 systems; for stock 1 and system 1 the list has 5
        // rows, so 5 - 3 + 1 + 1 = 4. That equals the file number 1 * 3 + 1 which RunWorker uses.
        nRow = m_lstStocks.GetItemCount() - int(m_arStocks.GetSize()) + nStock + 1;
        nRow = m_lstStocks.InsertItem(nRow, strName);
        if (nRow < 0)
            return;
    }
    const SysTestStock* pStock = static_cast<const SysTestStock*>(m_arStocks[nStock]);
    const CBaseIndexSet* pSystem = nSystem >= 0 && nSystem < int(m_arSystems.size()) ? m_arSystems[size_t(nSystem)]
                                                                                       : NULL;
    CString str;
    m_lstStocks.SetItemText(nRow, 1, pSystem != NULL ? pSystem->m_szName : "");
    m_lstStocks.SetItemText(nRow, 2, strValue);
    str.Format("%d", summary.m_nWins);
    m_lstStocks.SetItemText(nRow, 3, str);
    str.Format("%d", summary.m_nLosses);
    m_lstStocks.SetItemText(nRow, 4, str);
    str.Format("%d,%d,%d,%d", pStock->m_nParams[0], pStock->m_nParams[1], pStock->m_nParams[2], pStock->m_nParams[3]);
    m_lstStocks.SetItemText(nRow, 5, str);
    if (!m_bAllSystems)
        return;
    if (nSystem == 0)
    {
        // The first system sets the starting point whatever its value; beginning from 0 would
        // leave no best row when every system loses. On a tie the earlier row stays the best.
        m_fBestValue = summary.m_fValue;
        m_nBestRow = nRow;
        m_strBestName = strName;
    }
    else if (summary.m_fValue > m_fBestValue)
    {
        m_fBestValue = summary.m_fValue;
        m_nBestRow = nRow;
    }
}

CString CSysTestDlg::ResultFilePath(int nNumber)
{
    CString str;
    // The number is the index of the list row the result belongs to. This link has to hold
    // wherever rows are added or removed.
    str.Format("%s\\MiddleResult%d.dat", (LPCTSTR)AfxGetProgramDirectory(), nNumber);
    return str;
}

CString CSysTestDlg::MaxParaFilePath(int nNumber)
{
    CString str;
    str.Format("%s\\MiddleMaxPara%d.dat", (LPCTSTR)AfxGetProgramDirectory(), nNumber);
    return str;
}

long long CSysTestDlg::CountCombinations(const CBaseIndexSet& system)
{
    // Multiplies the steps of the four ranges, by the same rules as the loops of RunWorker: a step
    // of 0 or less counts as 1, and a lower bound above the upper one gives no combination at all.
    // Example: 5 to 20 by 5 gives 4 values, 1 to 3 by 1 gives 3, and two fixed parameters give 1
    // each, so 12 in all.
    long long nCount = 1;
    for (int i = 0; i < 4; i++)
    {
        const int nStep = system.m_nStep[i] > 0 ? system.m_nStep[i] : 1;
        if (system.m_nLower[i] > system.m_nUpper[i])
            return 0;
        nCount *= (system.m_nUpper[i] - system.m_nLower[i]) / nStep + 1;
    }
    return nCount;
}

void CSysTestDlg::SetCombinationPause(DWORD dwMilliseconds)
{
    s_dwCombinationPause = dwMilliseconds;
}

// ---- Display steps ---------------------------------------------------------------

void CSysTestDlg::ResetStockRows()
{
    // Leaves one row per stock in the order of m_arStocks, so that row i is stock i again. Rows
    // added by an all-systems test disappear with their texts.
    m_lstStocks.DeleteAllItems();
    for (INT_PTR i = 0; i < m_arStocks.GetSize(); i++)
        m_lstStocks.InsertItem(int(i), GoodsName(static_cast<SysTestStock*>(m_arStocks[i])->m_wGoodsId));
}

void CSysTestDlg::ClearProgressLabels()
{
    SetDlgItemText(IDC_SYSTEST_GOODS_NAME, "");
    for (int i = 0; i < 4; i++)
        SetDlgItemText(s_nParamValueLabels[i], "");
}

void CSysTestDlg::RestoreButtons()
{
    // Either button may have been turned into the stop button and the other disabled, so both are
    // restored.
    SetDlgItemText(IDC_SYSTEST_START, "开始测试");
    SetDlgItemText(IDC_SYSTEST_ALL_SYSTEMS, "测试所有系统");
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SYSTEST_START), TRUE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SYSTEST_ALL_SYSTEMS), TRUE);
}

void CSysTestDlg::CallOnInterface(const std::function<void()>& fn, BOOL bSkipWhenStopping)
{
    // Runs fn directly on the interface thread; from the worker it goes through SendMessage, which
    // returns only when fn has finished. This is why the functions passed in may capture the
    // worker's local variables by reference.
    if (::GetCurrentThreadId() != m_dwWorkerThreadId || m_hWnd == NULL)
    {
        if (!(bSkipWhenStopping && g_nSysTestStop))
            fn();
        return;
    }
    ::SendMessageW(m_hWnd, WM_SYSTEST_CALL, WPARAM(bSkipWhenStopping), LPARAM(&fn));
}

LRESULT CSysTestDlg::OnWorkerCall(WPARAM wParam, LPARAM lParam)
{
    const std::function<void()>* pfn = reinterpret_cast<const std::function<void()>*>(lParam);
    // The stop flag is tested again here because it may have been raised after the message was
    // sent. StopTest resets the rows on this same thread, and a late progress step would write
    // into the reset list.
    if (pfn == NULL || (wParam != 0 && g_nSysTestStop))
        return 0;
    (*pfn)();
    return 1;
}

// ---- Handlers ------------------------------------------------------------------

void CSysTestDlg::OnAddStock()
{
    // The worker reads m_arStocks without a lock, so the list must not change while a test runs.
    if (m_bRunning)
        return;
    CString strGroup;
    CWordArray arGoods;
    COverlayGoodsDlg dlg(NULL);
    dlg.m_pstrGroup = &strGroup;
    dlg.m_pGoodsIds = &arGoods;
    dlg.m_wGoodsId = 0xFFFF;
    if (dlg.DoModal() != IDOK)
        return;
    // The modal dialog handled messages in the meantime, so the running state is tested again
    // along with the chosen index.
    if (dlg.m_nGoodsIndex < 0 || dlg.m_nGoodsIndex >= arGoods.GetSize() || m_bRunning)
        return;
    const WORD wGoodsId = arGoods[dlg.m_nGoodsIndex];
    // A stock that is already in the list is not added twice, since a second entry would take a
    // second hold on its data.
    for (INT_PTR i = 0; i < m_arStocks.GetSize(); i++)
        if (static_cast<SysTestStock*>(m_arStocks[i])->m_wGoodsId == wGoodsId)
            return;
    // A full cache refuses the stock as a failed registration does.
    if (GpGraphDataMgr == NULL || GpGraphDataMgr->AddData(wGoodsId, DAY_PERIOD) == NULL)
        return;
    CWordArray arRelease, arRegister;
    arRegister.Add(wGoodsId);
    // The cache entry was taken first, so a refused registration has to give it back before
    // returning.
    if (!s_pfnRegister(AfxGetMainWnd(), arRelease, arRegister))
    {
        GpGraphDataMgr->ReleaseData(wGoodsId, DAY_PERIOD, 0);
        return;
    }
    // The history comes asynchronously: asked for now, checked at each request.
    if (CHistoryRequestWnd* pWnd = CHistoryRequestWnd::Acquire(wGoodsId, DAY_PERIOD))
        pWnd->RequestHistory(SYSTEST_CHUNK_RECORDS);
    SysTestStock* pStock = new SysTestStock;
    memset(pStock, 0, sizeof(*pStock));
    pStock->m_wGoodsId = wGoodsId;
    m_arStocks.Add(pStock);
    m_lstStocks.InsertItem(m_lstStocks.GetItemCount(), GoodsName(wGoodsId));
}

// Gives back what OnAddStock took: the cache entry, the request window and, if asked, the
// registration. ReleaseAllStocks passes FALSE because it releases the registrations together.
void CSysTestDlg::ReleaseStock(const SysTestStock& stock, BOOL bRegistration)
{
    if (GpGraphDataMgr != NULL)
        GpGraphDataMgr->ReleaseData(stock.m_wGoodsId, DAY_PERIOD, 0);
    CHistoryRequestWnd::Release(stock.m_wGoodsId, DAY_PERIOD);
    if (bRegistration)
    {
        CWordArray arRelease, arRegister;
        arRelease.Add(stock.m_wGoodsId);
        s_pfnRegister(AfxGetMainWnd(), arRelease, arRegister);
    }
}

void CSysTestDlg::ReleaseAllStocks()
{
    // Leaves m_arStocks empty, so the destructor's call after a normal close finds nothing more to
    // release.
    CWordArray arRelease, arRegister;
    for (INT_PTR i = 0; i < m_arStocks.GetSize(); i++)
    {
        const SysTestStock* pStock = static_cast<SysTestStock*>(m_arStocks[i]);
        ReleaseStock(*pStock, FALSE);
        arRelease.Add(pStock->m_wGoodsId);
    }
    // All registrations in one call.
    if (arRelease.GetSize() > 0)
        s_pfnRegister(AfxGetMainWnd(), arRelease, arRegister);
    DeleteAll<SysTestStock>(m_arStocks);
}

void CSysTestDlg::OnStartTest()
{
    // The same button starts and stops. m_bRunning drops only when the worker has finished, so a
    // click shortly after a stop asks for a stop again and cannot start a second worker beside the
    // first.
    if (m_bRunning)
        StopTest();
    else
        StartTest(FALSE);
}

void CSysTestDlg::OnTestAllSystems()
{
    if (m_bRunning)
        StopTest();
    else
        StartTest(TRUE);
}

void CSysTestDlg::StartTest(BOOL bAllSystems)
{
    // The rows are reset before the checks, because row numbers, stock indexes and file numbers
    // have to agree from the start. The list thus loses its old results even when the input is
    // refused below.
    ResetStockRows();
    m_bAllSystems = bAllSystems;
    FreeResults();
    DeleteResults();
    if (SelectCriterion() == 0)
    {
        AfxMessageBox("请加入股票！");
        return;
    }
    if (!CheckDates())
    {
        AfxMessageBox("时间输入错误！");
        return;
    }
    // The pressed button becomes the stop button, and the other is disabled for the length of the
    // test.
    SetDlgItemText(bAllSystems ? IDC_SYSTEST_ALL_SYSTEMS : IDC_SYSTEST_START, bAllSystems ? "结束所有测试" : "结束测试");
    ::EnableWindow(::GetDlgItem(m_hWnd, bAllSystems ? IDC_SYSTEST_START : IDC_SYSTEST_ALL_SYSTEMS), FALSE);
    // Ask again for the stocks' history the cache may still lack.
    for (INT_PTR i = 0; i < m_arStocks.GetSize(); i++)
        if (CHistoryRequestWnd* pWnd =
                CHistoryRequestWnd::Find(static_cast<SysTestStock*>(m_arStocks[i])->m_wGoodsId, DAY_PERIOD))
            pWnd->RequestHistory(SYSTEST_CHUNK_RECORDS);
    // All this state must be in place before the thread runs: RunWorker tests m_bRunning and the
    // stop flag before its first stock and would end at once on old values.
    m_bRunning = 1;
    m_fBestValue = 0;
    g_nSysTestStop = 0;
    g_nSysTestFileNumber = 0;
    g_pSysTestDlg = this;
    // Closing the handle of the previous test's thread frees the handle only; it does not end a
    // thread.
    if (g_hSysTestThread != NULL)
        ::CloseHandle(g_hSysTestThread);
    // Created suspended so that m_dwWorkerThreadId is set before the worker runs. CallOnInterface
    // and RequestChunk recognise the worker by this id; without it the worker would touch windows
    // and the cache directly.
    g_hSysTestThread = ::CreateThread(NULL, 0, SysTestThreadProc, NULL, CREATE_SUSPENDED, &g_dwSysTestThreadId);
    if (g_hSysTestThread == NULL)
    {
        m_bRunning = 0;
        RestoreButtons();
        return;
    }
    m_dwWorkerThreadId = g_dwSysTestThreadId;
    ::ResumeThread(g_hSysTestThread);
}

void CSysTestDlg::StopTest()
{
    // Does not wait for the worker, which may itself be waiting for this thread in a SendMessage.
    // EndWorker finishes the stop later.
    Gf_StopSysTestThread();
    ResetStockRows();
    ClearProgressLabels();
    RestoreButtons();
}

void CSysTestDlg::OnDeleteResult()
{
    if (m_bRunning)
        return;
    CString strName;
    if (!GetSelectedName(strName))
        return;
    const int nMark = int(strlen(s_szBestMark));
    // The selected row may be the marked best one, while rows and stocks are compared by the plain
    // name.
    if (strName.GetLength() >= nMark && strName.Right(nMark) == s_szBestMark)
        strName = strName.Left(strName.GetLength() - nMark);
    for (int nRow = 0; nRow < m_lstStocks.GetItemCount();)
    {
        if (NameBeforeBracket(m_lstStocks.GetItemText(nRow, 0)) != strName)
        {
            nRow++;
            continue;
        }
        // The files of the row go first, because MoveFile does not replace an existing target.
        // Then the files of the later rows move down by one to keep file numbers equal to row
        // numbers. With 5 rows and row 1 removed, 2 becomes 1, 3 becomes 2 and 4 becomes 3.
        DeleteFileOf(ResultFilePath(nRow));
        DeleteFileOf(MaxParaFilePath(nRow));
        const int nRows = m_lstStocks.GetItemCount();
        for (int i = nRow; i <= nRows - 2; i++)
        {
            ::MoveFileW(AfxGbkToWide(ResultFilePath(i + 1)).c_str(), AfxGbkToWide(ResultFilePath(i)).c_str());
            ::MoveFileW(AfxGbkToWide(MaxParaFilePath(i + 1)).c_str(), AfxGbkToWide(MaxParaFilePath(i)).c_str());
        }
        // nRow stays the same, as the next row has moved into its place.
        m_lstStocks.DeleteItem(nRow);
    }
    for (INT_PTR i = 0; i < m_arStocks.GetSize();)
    {
        SysTestStock* pStock = static_cast<SysTestStock*>(m_arStocks[i]);
        if (GoodsName(pStock->m_wGoodsId) != strName)
        {
            i++;
            continue;
        }
        ReleaseStock(*pStock, TRUE);
        delete pStock;
        m_arStocks.RemoveAt(i);
    }
}

void CSysTestDlg::OnViewResult()
{
    const int nRows = m_lstStocks.GetItemCount();
    if (m_bRunning || nRows == 0)
        return;
    // A missing file brings up the message but does not end the call: the chosen row is still
    // shown if its own file can be read.
    for (int i = 0; i < nRows; i++)
    {
        if (!FileExists(ResultFilePath(i)))
        {
            AfxMessageBox("系统没有测试完成");
            break;
        }
    }
    int nRow, nSystem, nStock;
    const int nSystems = int(m_arSystems.size());
    if (m_bAllSystems)
    {
        nRow = -1;
        // With several rows selected, the last one is used.
        for (int i = m_lstStocks.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_lstStocks.GetNextItem(i, LVNI_SELECTED))
            nRow = i;
        if (nRow < 0 || nSystems == 0)
            return;
        // Reverses the numbering of RunWorker, stock * systems + system. With 3 systems, row 7 is
        // system 1 of stock 2.
        nSystem = nRow % nSystems;
        nStock = nRow / nSystems;
    }
    else
    {
        CString strName;
        if (!GetSelectedName(strName))
            return;
        // In a test of a single system there is one row per stock, so the row number serves as the
        // stock index and the file number too.
        nRow = 0;
        for (int i = 0; i < nRows; i++)
        {
            if (m_lstStocks.GetItemText(i, 0) == strName)
            {
                nRow = i;
                break;
            }
        }
        nSystem = m_cbSystems.GetCurSel();
        nStock = nRow;
    }
    std::vector<BYTE> data;
    if (!ReadWholeFile(ResultFilePath(nRow), data))
        return;
    // m_arResults is the array the worker fills as well, which is why viewing is refused during a
    // test.
    DeleteResults();
    // Whole records only: a damaged tail is left out.
    for (size_t nAt = 0; nAt + SYSTEST_RESULT_RECORD_SIZE <= data.size(); nAt += SYSTEST_RESULT_RECORD_SIZE)
    {
        CTestResultItem* pItem = new CTestResultItem;
        pItem->Read(&data[nAt]);
        m_arResults.Add(pItem);
    }
    if (m_arResults.GetSize() == 0)
        return;
    CSysTestResultDlg dlg(this);
    dlg.m_pResults = &m_arResults;
    std::vector<BYTE> best;
    // The best parameters are optional: if their file is missing or too short, the results are
    // shown without them.
    if (ReadWholeFile(MaxParaFilePath(nRow), best) && best.size() >= size_t(SYSTEST_MAXPARA_SIZE))
    {
        for (int i = 0; i < 4; i++)
            dlg.m_nBestParams[i] = GetInt32(&best[size_t(i) * 4]);
        dlg.m_bHasBest = TRUE;
    }
    dlg.m_pSystem = nSystem >= 0 && nSystem < nSystems ? m_arSystems[size_t(nSystem)] : NULL;
    dlg.m_wGoodsId =
        nStock >= 0 && nStock < m_arStocks.GetSize() ? static_cast<SysTestStock*>(m_arStocks[nStock])->m_wGoodsId : 0xFFFF;
    dlg.m_timeStart = m_timeStart;
    dlg.m_timeEnd = m_timeEnd;
    dlg.DoModal();
    // Whatever the dialog did not take (it empties the array on every end).
    DeleteResults();
}

void CSysTestDlg::OnDblclkStocks(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnViewResult();
}

void CSysTestDlg::OnSelChangeCriterion()
{
    // The best combination depends on the criterion, so a running test is stopped and the rows are
    // cleared. The new choice is read by SelectCriterion at the next start.
    if (m_bRunning)
        Gf_StopSysTestThread();
    ResetStockRows();
    if (m_bRunning)
    {
        ClearProgressLabels();
        RestoreButtons();
    }
}

void CSysTestDlg::OnOK()
{
    // The worker uses this window and object until it ends, so closing is refused while it runs.
    if (m_bRunning)
    {
        AfxMessageBox("请先终止测试,然后退出!");
        return;
    }
    DeleteResults();
    ReleaseAllStocks();
    FreeResults();
    // The result files last only as long as the dialog; they are removed by pattern, whatever
    // their numbers.
    const char* const pszPatterns[2] = {"MiddleResult*.dat", "MiddleMaxPara*.dat"};
    for (const char* pszPattern : pszPatterns)
    {
        const CString strFolder = AfxGetProgramDirectory();
        WIN32_FIND_DATAW find;
        HANDLE hFind = ::FindFirstFileW(AfxGbkToWide(strFolder + "\\" + pszPattern).c_str(), &find);
        if (hFind == INVALID_HANDLE_VALUE)
            continue;
        do
            ::DeleteFileW((AfxGbkToWide(strFolder) + L"\\" + find.cFileName).c_str());
        while (::FindNextFileW(hFind, &find));
        ::FindClose(hFind);
    }
    if (g_pSysTestDlg == this)
        g_pSysTestDlg = NULL;
    EndDialog(IDOK);
}

void CSysTestDlg::OnCancel()
{
    // Escape and the close box take the same way out as OK, so the check for a running test and
    // the release of the stocks apply to them too.
    OnOK();
}

void CSysTestDlg::OnClose()
{
    OnOK();
}

// ---- Worker --------------------------------------------------------------------

BOOL CSysTestDlg::WriteResultFiles(int nNumber, const SysTestStock& stock, CString& strFailed)
{
    // One record per combination, in the order they were tried.
    std::vector<BYTE> data(size_t(m_arResults.GetSize()) * SYSTEST_RESULT_RECORD_SIZE);
    for (INT_PTR i = 0; i < m_arResults.GetSize(); i++)
        static_cast<CTestResultItem*>(m_arResults[i])->Write(&data[size_t(i) * SYSTEST_RESULT_RECORD_SIZE]);
    // Set before each write, so that on FALSE it names the file that failed; it is emptied once
    // both files are written.
    strFailed = ResultFilePath(nNumber);
    if (!WriteWholeFile(strFailed, data.data(), DWORD(data.size())))
        return FALSE;
    BYTE best[SYSTEST_MAXPARA_SIZE];
    for (int i = 0; i < 4; i++)
        PutInt32(best + 4 * i, stock.m_nParams[i]);
    strFailed = MaxParaFilePath(nNumber);
    if (!WriteWholeFile(strFailed, best, sizeof(best)))
        return FALSE;
    strFailed.Empty();
    return TRUE;
}

void CSysTestDlg::BeginGoodsHistory(WORD wGoodsId)
{
    // Kept answers serve one stock at a time, so those of the stock before are dropped here.
    m_history.m_chunks.clear();
    m_history.m_wGoodsId = wGoodsId;
    m_history.m_bOn = TRUE;
}

void CSysTestDlg::EndGoodsHistory()
{
    // m_request may still point into the cleared records; that does no harm as long as
    // RequestChunk fills it anew before the next read.
    m_history.m_chunks.clear();
    m_history.m_wGoodsId = 0xFFFF;
    m_history.m_bOn = FALSE;
}

// Fills the request from the answers kept for these goods if possible, otherwise from the cache on
// the interface thread. The combinations of a stock read the same spans again and again, so most
// rounds need no message. The key is made first, since the answer overwrites m_wCount.
void CSysTestDlg::RequestChunk(SysTestDataRequest& request)
{
    const bool bKept = m_history.m_bOn && m_history.m_wGoodsId == request.m_wGoodsId;
    const SysTestHistoryChunks::Key key(request.m_wGoodsId, request.m_timeFrom.GetTime(), request.m_timeTo.GetTime(),
                                        request.m_wCount);
    if (bKept)
    {
        auto found = m_history.m_chunks.find(key);
        if (found != m_history.m_chunks.end())
        {
            const std::vector<CPeriodRecord>& records = found->second;
            request.m_pRecords = records.empty() ? NULL : records.data();
            request.m_wCount = WORD(records.size());
            return;
        }
        // A chunk that starts at a record of a kept answer to the same end,
        // one that held fewer records than asked: the cache has nothing more
        // up to the end, so its answer is the rest of the kept one.
        const INT32 nFrom = request.m_timeFrom.GetTime32();
        // Example with 500 records asked for: a kept answer to the same end held 200, so nothing
        // lies beyond it. A request starting at its 150th record is answered with records 150 to
        // 200, which are 51.
        for (const auto& kept : m_history.m_chunks)
        {
            const std::vector<CPeriodRecord>& records = kept.second;
            if (std::get<0>(kept.first) != request.m_wGoodsId || std::get<2>(kept.first) != std::get<2>(key) ||
                std::get<3>(kept.first) != request.m_wCount || records.size() >= size_t(request.m_wCount))
                continue;
            // The binary search needs the records in ascending order of time. Unless one of them
            // starts exactly at the wanted time, this kept answer cannot be used.
            auto start = std::lower_bound(records.begin(), records.end(), nFrom,
                                          [](const CPeriodRecord& record, INT32 nTime) { return record.m_time < nTime; });
            if (start == records.end() || start->m_time != nFrom)
                continue;
            request.m_pRecords = &*start;
            request.m_wCount = WORD(records.end() - start);
            return;
        }
    }
    // SendMessage blocks until OnDataRequest has filled the request. On the interface thread
    // itself the handler is called directly.
    if (m_dwWorkerThreadId == ::GetCurrentThreadId())
        ::SendMessageW(m_hWnd, WM_SYSTEST_GETDATA, WPARAM(&request), 0);
    else
        OnDataRequest(WPARAM(&request), 0);
    // An answer that may still grow is used once but not kept; otherwise later combinations would
    // go on with too little history.
    if (!bKept || !request.m_bFinal)
        return;
    // A handful of chunk starts per goods; a search that keeps meeting new
    // ones starts the collection again rather than grow without end.
    if (m_history.m_chunks.size() >= SYSTEST_KEPT_CHUNKS)
        m_history.m_chunks.clear();
    // An empty final answer is kept too, which saves asking again for each combination. The
    // request is then pointed at the kept copy, because its own buffer is cleared by the next
    // request.
    std::vector<CPeriodRecord>& records = m_history.m_chunks[key];
    records.assign(request.m_pRecords, request.m_pRecords + (request.m_pRecords != NULL ? request.m_wCount : 0));
    request.m_pRecords = records.empty() ? NULL : records.data();
}

void CSysTestDlg::RunHistoryChunks(WORD wGoodsId, const CBaseIndexSet* pSystem, const FormulaGoodsContext& context,
                                  float fDivisor, float* pfState)
{
    m_fDivisor = fDivisor > 0 ? fDivisor : 1.0f;
    // The lowest INT32, so that each combination collects its days from the beginning. Without the
    // reset, the second combination would skip all days the first one had seen.
    m_nLastCollected = INT32(0x80000000);
    SysTestDataRequest& request = m_request;
    // Ten days before the start go into the calculation as a lead-in; CollectSignals leaves them
    // out of the points.
    request.m_timeFrom = m_timeStart - CTimeSpan(10, 0, 0, 0);
    request.m_timeTo = m_timeEnd;
    BOOL bFirst = TRUE;
    std::vector<BYTE>& signals = m_signals;
    while (!g_nSysTestStop)
    {
        // Has to be set in every round, as the answer to the last one has replaced m_wCount.
        request.m_wGoodsId = wGoodsId;
        request.m_wCount = WORD(SYSTEST_CHUNK_RECORDS);
        RequestChunk(request);
        const int nReturned = request.m_wCount;
        if (request.m_pRecords == NULL || nReturned < 2)
            break;
        // A full chunk keeps its last record to show that more follows; a
        // shorter one is the last and is evaluated whole.
        const BOOL bLastChunk = nReturned < SYSTEST_CHUNK_RECORDS;
        // If a chunk were 500 records, a full one would have 499 evaluated and the last kept back,
        // while one of 320 would be evaluated to its end.
        const int nCount = bLastChunk ? nReturned : nReturned - 1;
        signals.assign(size_t(nCount), 0);
        WORD wReach = 0;
        int nResult;
        {
            // The context stays the goods' own for the calculation; no window
            // call inside.
            CSelfFormulaMgr::CStoreLock lock(*GpSelfFormulaMgr);
            // Setting the context and calculating must happen under one lock, or another user of
            // the store could change the context in between. A SendMessage in here would deadlock
            // if the interface thread were waiting for the lock.
            GpSelfFormulaMgr->SetGoodsContext(context);
            nResult = GpSelfFormulaMgr->GetIndexValue(pSystem->m_szName, request.m_pRecords, signals.data(), nCount,
                                                      WORD(DAY_PERIOD), fDivisor, wReach, FORMULA_KIND_TRADE, pfState,
                                                      bFirst ? 1 : 0, m_nParams);
        }
        // A result of 0 yields no signals and also ends the loop below.
        if (nResult != 0)
            CollectSignals(0, nCount, m_nParams, request.m_pRecords, signals.data(), bLastChunk);
        if (bLastChunk || nResult == 0)
            break;
        // The next chunk starts reach + 2 records before the look-ahead record,
        // so that the continued calculation finds its anchor.
        int nNext = nCount - (int(wReach) + 2);
        // At least one record forward, otherwise a large reach would request the same chunk
        // without end.
        if (nNext < 1)
            nNext = 1;
        request.m_timeFrom = request.m_pRecords[nNext].GetTime();
        // From here on the calculation is told to continue from pfState instead of starting anew.
        bFirst = FALSE;
    }
}

void CSysTestDlg::RunWorker()
{
    // Both counts can be read once, since the handlers leave the stock list alone while m_bRunning
    // is set.
    const int nSystems = int(m_arSystems.size());
    const int nStocks = int(m_arStocks.GetSize());
    std::vector<float> state(SYSTEST_STATE_FLOATS, 0.0f);
    BOOL bEnd = FALSE;
    for (int s = 0; s < nStocks && m_bRunning && !g_nSysTestStop && !bEnd; s++)
    {
        SysTestStock* pStock = static_cast<SysTestStock*>(m_arStocks[s]);
        const WORD wGoodsId = pStock->m_wGoodsId;
        // What the model says of the goods, read on the interface thread.
        BOOL bHasItem = FALSE;
        float fDivisor = 1.0f;
        FormulaGoodsContext context = {};
        int nSelected = -1;
        CallOnInterface(
            [&]
            {
                // All that depends on the price model and the windows is read in this one step;
                // the worker then calculates with its own copies.
                CGoodsPriceExItem* pItem =
                    GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
                if (pItem == NULL)
                    return;
                bHasItem = TRUE;
                SetDlgItemText(IDC_SYSTEST_GOODS_NAME, GoodsName(wGoodsId));
                context = CSelfFormulaMgr::ReadGoodsContext(wGoodsId);
                fDivisor = float(CAlarmManager::PriceScale(pItem->m_PriceItem.m_byDecimals));
                nSelected = m_cbSystems.GetCurSel();
            });
        // bHasItem also stays FALSE when a stop kept the step above from running. Either way the
        // whole test ends here, not just this stock.
        if (!bHasItem || GpSelfFormulaMgr == NULL)
            break;
        // Every system and combination of the goods reads the same chunks.
        BeginGoodsHistory(wGoodsId);
        int nFirst = 0, nLast = nSystems - 1;
        if (!m_bAllSystems)
        {
            if (nSelected < 0 || nSelected >= nSystems)
                break;
            nFirst = nLast = nSelected;
        }
        for (int k = nFirst; k <= nLast && m_bRunning && !g_nSysTestStop; k++)
        {
            const CBaseIndexSet* pSystem = m_arSystems[size_t(k)];
            // Must equal the row UpdateStockRow fills: with 4 systems, stock 2 and system 1 get
            // number 9.
            const int nNumber = m_bAllSystems ? s * nSystems + k : s;
            g_nSysTestFileNumber = nNumber;
            CallOnInterface(
                [&]
                {
                    if (m_bAllSystems)
                        m_cbSystems.SetCurSel(k);
                    for (int i = 0; i < 4; i++)
                    {
                        // The parameter names are given a terminating zero in the same way as in
                        // GoodsName.
                        char szName[sizeof(pSystem->m_szParamNames[i]) + 1] = {};
                        memcpy(szName, pSystem->m_szParamNames[i], sizeof(pSystem->m_szParamNames[i]));
                        SetDlgItemText(s_nParamNameLabels[i], szName);
                    }
                });
            // Nothing of the previous formula may carry over. Between combinations the state is
            // not cleared; there the flag for the first chunk tells the calculation to start anew.
            std::fill(state.begin(), state.end(), 0.0f);
            memset(pStock->m_nParams, 0, sizeof(pStock->m_nParams));
            pStock->m_fProfit = 0;
            m_rBestResult.m_wGoodsId = wGoodsId;
            m_rBestResult.m_nWins = 0;
            m_rBestResult.m_nLosses = 0;
            m_rBestResult.m_fValue = 0;
            // The first combination is taken whatever its value. Otherwise a formula that loses
            // with all its parameters would show zeros instead of its smallest loss.
            BOOL bFirstCombination = TRUE;
            m_bSpanHasData = FALSE;
            // Stays FALSE when a lower bound lies above its upper one and the loops do not run;
            // the "no data" text would be wrong for that case.
            BOOL bTested = FALSE; // a combination of the parameters ran
            int nLower[4], nUpper[4], nStep[4];
            for (int i = 0; i < 4; i++)
            {
                nLower[i] = pSystem->m_nLower[i];
                nUpper[i] = pSystem->m_nUpper[i];
                // A step of 0 or less would keep the loops below from ending, so it becomes 1.
                nStep[i] = pSystem->m_nStep[i] > 0 ? pSystem->m_nStep[i] : 1;
            }
            int p[4];
            // The fourth parameter changes fastest. Each loop tests the stop flag itself, because
            // a break inside leaves only the innermost one.
            for (p[0] = nLower[0]; p[0] <= nUpper[0] && !g_nSysTestStop; p[0] += nStep[0])
            {
                for (p[1] = nLower[1]; p[1] <= nUpper[1] && !g_nSysTestStop; p[1] += nStep[1])
                {
                    for (p[2] = nLower[2]; p[2] <= nUpper[2] && !g_nSysTestStop; p[2] += nStep[2])
                    {
                        for (p[3] = nLower[3]; p[3] <= nUpper[3] && !g_nSysTestStop; p[3] += nStep[3])
                        {
                            CallOnInterface(
                                [&]
                                {
                                    for (int i = 0; i < 4; i++)
                                    {
                                        CString str;
                                        str.Format("%d", p[i]);
                                        SetDlgItemText(s_nParamValueLabels[i], str);
                                    }
                                });
                            // RunHistoryChunks passes these values to the calculation, and
                            // ComputeStatistics copies them into the record.
                            for (int i = 0; i < 4; i++)
                                m_nParams[i] = p[i];
                            RunHistoryChunks(wGoodsId, pSystem, context, fDivisor, state.data());
                            bTested = TRUE;
                            // A stopped run has collected only part of its signals, so it must not
                            // enter the statistics.
                            if (g_nSysTestStop)
                                break;
                            ComputeStatistics(wGoodsId, m_arResults);
                            // Strictly greater, so the first of several equal combinations is
                            // kept.
                            if (bFirstCombination || m_rLastResult.m_fValue > m_rBestResult.m_fValue)
                            {
                                m_rBestResult = m_rLastResult;
                                memcpy(pStock->m_nParams, m_nParams, sizeof(pStock->m_nParams));
                                pStock->m_fProfit = m_rLastResult.m_fValue;
                                bFirstCombination = FALSE;
                            }
                            if (s_dwCombinationPause > 0)
                                ::Sleep(s_dwCombinationPause);
                        }
                    }
                }
            }
            // A formula that was stopped halfway gets neither a row update nor result files.
            if (g_nSysTestStop)
                break;
            // Must come before ShowNoDataRow, which overwrites the figures in the row that is
            // filled here.
            CallOnInterface([&] { UpdateStockRow(m_rBestResult, s, k); });
            if (bTested && !m_bSpanHasData)
            {
                // No bar in the chosen span: said so, not a result of zeros.
                CallOnInterface([&] { ShowNoDataRow(wGoodsId); });
            }
            CString strFailed;
            if (!WriteResultFiles(nNumber, *pStock, strFailed))
            {
                CallOnInterface(
                    [&]
                    {
                        CString strText;
                        strText.Format("无法写入测试结果文件%s，测试已终止！", (LPCTSTR)strFailed);
                        AfxMessageBox(strText, MB_ICONWARNING);
                    });
                // break leaves only the loop over the formulas; bEnd also ends the loop over the
                // stocks and keeps the best mark from being set.
                bEnd = TRUE;
                break;
            }
            // The records are on disk now. Emptying the array also makes the record index of the
            // next formula start at 0 again.
            DeleteResults();
            g_nSysTestFileNumber = nNumber + 1;
        }
        // The mark is set only after the stock's last formula, since UpdateStockRow looks for the
        // row by the unmarked name.
        if (m_bAllSystems && !g_nSysTestStop && !bEnd)
        {
            CallOnInterface(
                [&]
                {
                    CString str;
                    str.Format("%s%s", (LPCTSTR)m_strBestName, s_szBestMark);
                    m_lstStocks.SetItemText(m_nBestRow, 0, str);
                });
            m_fBestValue = 0;
            m_strBestName.Empty();
        }
        EndGoodsHistory();
    }
    // Repeated for the paths that leave the loop by break and so miss the call at its end.
    EndGoodsHistory();
    EndWorker();
}

void CSysTestDlg::EndWorker()
{
    // Passed with FALSE so that the buttons are restored and the labels cleared after a stop as
    // well.
    CallOnInterface(
        [&]
        {
            RestoreButtons();
            ClearProgressLabels();
        },
        FALSE);
    FreeResults();
    DeleteResults();
    // Comes last: once this is 0, the handlers may use the arrays and a new test may start, so the
    // worker must be done with them.
    m_bRunning = 0;
}
