#pragma once
// CSysTestDlg: the trading-system test (template 1669, modal). For a list of
// stocks it runs the buy/sell-point formulas of the formula store over their
// day history between two dates, for every combination of the formula's
// parameters, pairs the buy and sell points into trades, ranks the
// combinations by a criterion and shows the best one per stock (and system).
// Every combination's statistics go to MiddleResult<n>.dat of the program
// directory and the best parameters to MiddleMaxPara<n>.dat; both are deleted
// when the dialog closes.
//
// Threads: the search runs on one worker (SysTestThreadProc). The worker reads
// no model object and makes no window call itself: the goods texts, the
// goods context, the history (WM_SYSTEST_GETDATA) and every display change
// are answered on the interface thread by SendMessage. The interface thread
// never waits for the worker; the running and stop flags are atomic. While a
// worker runs, adding, deleting, showing and closing are refused; the point,
// trade and result lists are the worker's.
#include "ComboBox.h"
#include "DateTimeCtrl.h"
#include "Dialog.h"
#include "ListCtrl.h"
#include "Object.h"
#include "PtrArray.h"
#include "SelfFormulaMgr.h"
#include "Time.h"

#include <atomic>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

struct CPeriodRecord;

// The worker's history request (wParam: the request block; lParam 0).
const UINT WM_SYSTEST_GETDATA = WM_USER + 600;
// The worker's other questions and display changes (lParam: a
// std::function<void()> run on the interface thread; wParam non-zero: not run
// once a stop was asked).
const UINT WM_SYSTEST_CALL = WM_USER + 601;

// Records an intermediate result file holds (56 bytes each) and the best
// parameters' file (16 bytes).
const int SYSTEST_RESULT_RECORD_SIZE = 56;
const int SYSTEST_MAXPARA_SIZE = 16;
// The result column of a goods without bars in the chosen span.
#define SYSTEST_NO_DATA_TEXT "所选时间段内没有数据"
// Day records one history request asks for.
const int SYSTEST_CHUNK_RECORDS = 2000;
// Chunk answers kept for one goods' search at most.
const size_t SYSTEST_KEPT_CHUNKS = 64;
// Floats of the library's state area kept per system.
const int SYSTEST_STATE_FLOATS = 200;
// The criteria of combo box 1033.
const int SYSTEST_CRITERIA = 9;

struct SysTestStock
{
    WORD m_wGoodsId;
    INT32 m_nParams[4]; // the best combination of the current system
    float m_fProfit;    // its criterion value
};

struct SysTestPoint
{
    INT32 m_nParams[4];
    float m_fPrice; // close price / price divisor
    CTime m_time;
};

struct SysTestTrade
{
    INT32 m_nWin; // 1: sell price above buy price
    float m_fBuyPrice;
    float m_fSellPrice;
    CTime m_timeBuy;
    CTime m_timeSell;
};

struct SysTestSummary
{
    WORD m_wGoodsId;
    INT32 m_nWins;
    INT32 m_nLosses;
    float m_fValue; // criterion value
};

// The history request block (in memory, by address in wParam). The records
// are a copy of the cache's: in the block's own buffer, or, for the worker,
// among the chunks it keeps for the goods under test.
struct SysTestDataRequest
{
    CTime m_timeFrom;
    CTime m_timeTo;
    WORD m_wGoodsId;
    WORD m_wCount; // in: records wanted; out: records returned
    const CPeriodRecord* m_pRecords; // out: the first returned record, NULL when none
    std::vector<CPeriodRecord> m_buffer;
    // out: the answer is final (the cache awaits no server answer for the
    // goods), so it may stand for the same request again.
    BOOL m_bFinal = FALSE;
};

// The history answers of one goods' search, kept so that every combination
// reads the same chunks without asking the cache again. Keyed by the
// request's goods, times and count.
struct SysTestHistoryChunks
{
    typedef std::tuple<WORD, __time64_t, __time64_t, WORD> Key;
    BOOL m_bOn = FALSE;
    WORD m_wGoodsId = 0xFFFF;
    std::map<Key, std::vector<CPeriodRecord>> m_chunks;
};

// One tested combination; the result list deletes it through its virtual
// destructor.
class CTestItem : public CObject
{
public:
    CTestItem() : m_nIndex(0) {}
    virtual ~CTestItem() override {}

    INT32 m_nIndex; // sequence number of the combination
};

class CTestResultItem : public CTestItem
{
public:
    CTestResultItem();
    virtual ~CTestResultItem() override {}

    float m_fTotalReturn; // percent
    float m_fAvg;         // average profit (S - B) / n
    float m_fMaxProfit;
    float m_fMaxLoss;
    INT32 m_nTrades;
    INT32 m_nWins;
    INT32 m_nLosses;
    float m_fWinRatio; // percent
    INT32 m_nParams[4];

    // The 56-byte file record: a reserved head of 0, then the fields in order,
    // little-endian.
    void Write(BYTE* pRecord) const;
    void Read(const BYTE* pRecord);
};

class CSysTestDlg : public CDialog
{
public:
    explicit CSysTestDlg(CWnd* pParent = NULL);
    virtual ~CSysTestDlg() override;

    // ---- State, in order ------------------------------------------------
    BYTE m_byCriterion;
    std::vector<CBaseIndexSet*> m_arSystems; // the store's kind-2 formulas, not owned
    float m_fBestValue;                      // all-systems mode: best of the current stock
    CString m_strBestName;
    int m_nBestRow;
    int m_bAllSystems;
    INT32 m_nParams[4]; // the combination under test
    std::atomic<int> m_bRunning;
    CPtrArray m_arStocks; // SysTestStock*, owned
    CPtrArray m_arBuyPoints;
    CPtrArray m_arSellPoints;
    CPtrArray m_arTrades;
    CPtrArray m_arResults; // CTestResultItem*
    SysTestSummary m_rLastResult;
    SysTestSummary m_rBestResult;
    CDateTimeCtrl m_ctlStartDate;
    CDateTimeCtrl m_ctlEndDate;
    CTime m_timeStart;
    CTime m_timeEnd;
    CComboBox m_cbSystems;   // 1182
    CComboBox m_cbCriterion; // 1033
    CListCtrl m_lstStocks;   // 1190

    // ---- Operations -----------------------------------------------------
    BOOL CheckDates();
    int SelectCriterion();
    void FreeResults();
    BOOL GetSelectedName(CString& strName);
    afx_msg LRESULT OnDataRequest(WPARAM wParam, LPARAM lParam);
    // Points of the records 0 .. nCount - 1 within the start and end times and
    // later than the last one collected for this combination; bLastChunk:
    // record nCount - 1 is the last evaluated day of the range (forced close).
    void CollectSignals(int nStock, int nCount, const INT32* pnParams, const CPeriodRecord* pRecords, BYTE* pSignals,
                        BOOL bLastChunk);
    void ComputeStatistics(WORD wGoodsId, CPtrArray& arResults);
    void UpdateStockRow(const SysTestSummary& summary, int nStock, int nSystem);
    // The goods' row says that the chosen span holds no bars.
    void ShowNoDataRow(WORD wGoodsId);

    // ---- Handlers -------------------------------------------------------
    afx_msg void OnAddStock();
    afx_msg void OnStartTest();
    afx_msg void OnTestAllSystems();
    afx_msg void OnDeleteResult();
    afx_msg void OnViewResult();
    afx_msg void OnDblclkStocks(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChangeCriterion();
    afx_msg void OnClose();
    afx_msg LRESULT OnWorkerCall(WPARAM wParam, LPARAM lParam);
    virtual void OnOK() override;
    virtual void OnCancel() override;

    // ---- Worker ---------------------------------------------------------
    // The whole search (SysTestThreadProc's body).
    void RunWorker();
    // The current parameters over the history chunks of the goods: the buy
    // and sell points into their lists (ComputeStatistics follows).
    void RunHistoryChunks(WORD wGoodsId, const CBaseIndexSet* pSystem, const FormulaGoodsContext& context,
                         float fDivisor, float* pfState);
    // From BeginGoodsHistory to EndGoodsHistory the history chunks of the
    // goods are asked for once and the same answers serve every further
    // combination (the worker does this for each goods it tests).
    void BeginGoodsHistory(WORD wGoodsId);
    void EndGoodsHistory();
    // The criterion's value of a combination (S and B the sums of the sell
    // and buy prices of its n trades).
    static float CriterionValue(int nCriterion, double dSells, double dBuys, int nTrades, int nWins, float fMaxProfit,
                                float fMaxLoss);
    // Combinations of a system: the product of ((upper - lower) / step) + 1,
    // 0 when a range is empty; a step of 0 counts as 1.
    static long long CountCombinations(const CBaseIndexSet& system);
    // "%.2f%%" for criteria 0 and 1, "%.2f元" for the others.
    static CString FormatValue(int nCriterion, float fValue);
    // Full paths of the intermediate files of a number.
    static CString ResultFilePath(int nNumber);
    static CString MaxParaFilePath(int nNumber);
    // The worker's sleep after every combination, in milliseconds (1; the
    // benchmark sets 0).
    static void SetCombinationPause(DWORD dwMilliseconds);

    // Runs fn on the interface thread (directly when called there); with
    // bSkipWhenStopping nothing runs once a stop was asked.
    void CallOnInterface(const std::function<void()>& fn, BOOL bSkipWhenStopping = TRUE);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;

    // Display steps shared by the handlers and the worker.
    void ResetStockRows();
    void ClearProgressLabels();
    void RestoreButtons();
    void StartTest(BOOL bAllSystems);
    void StopTest();
    // The worker's end steps.
    void EndWorker();
    // Answers a chunk request of the worker: from the kept chunks of the
    // goods when the same request was answered before, else from the cache
    // on the interface thread (the answer kept when it is final).
    void RequestChunk(SysTestDataRequest& request);
    void DeleteResults();
    // Writes the two files of a number: FALSE (and the file's path) when one
    // cannot be created or written whole.
    BOOL WriteResultFiles(int nNumber, const SysTestStock& stock, CString& strFailed);
    CString GoodsName(WORD wGoodsId) const;
    // Releases the stock's history reference, request window and, when
    // bRegistration, its live-price registration.
    void ReleaseStock(const SysTestStock& stock, BOOL bRegistration);
    // Every stock's references and, in one call, their registrations; the
    // stocks deleted.
    void ReleaseAllStocks();

    // Time of the last collected record of the current combination.
    INT32 m_nLastCollected;
    BOOL m_bSpanHasData; // a bar of the chosen span met in the goods' test
    float m_fDivisor;
    DWORD m_dwWorkerThreadId;
    // The worker's request block and signal bytes, kept between combinations
    // so that their buffers are not made anew each time.
    SysTestDataRequest m_request;
    std::vector<BYTE> m_signals;
    // The worker's chunks of the goods under test.
    SysTestHistoryChunks m_history;

    DECLARE_MESSAGE_MAP()
};

// The one test dialog the worker reaches (NULL when none).
extern CSysTestDlg* g_pSysTestDlg;
// The worker's thread handle and id.
extern HANDLE g_hSysTestThread;
extern DWORD g_dwSysTestThreadId;
// Set by Gf_StopSysTestThread; polled by the worker.
extern std::atomic<int> g_nSysTestStop;
// The number of the next intermediate file.
extern int g_nSysTestFileNumber;

DWORD WINAPI SysTestThreadProc(LPVOID pParam);
void Gf_StopSysTestThread();

// The live-price registration of the test's stocks (the price manager's
// DeleteAddGoods, mode 0); tests install their own. NULL puts the default back.
typedef int (*PFN_SYSTEST_REGISTER)(CWnd* pWnd, const CWordArray& arRelease, const CWordArray& arRegister);
PFN_SYSTEST_REGISTER Gf_SetSysTestRegistrar(PFN_SYSTEST_REGISTER pfnRegister);

// The frame's command: the dialog, modal, with the frame as parent.
void Gf_RunSysTestDialog(CWnd* pParent);
