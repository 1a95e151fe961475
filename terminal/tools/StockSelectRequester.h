#pragma once
// CStockSelectRequester: the stock-selection requests to the information
// server. A select (106/1) sends the goods to examine and the conditions (a
// background query, quote rows, condition formulas, one indicator condition)
// and gets back the goods that meet them; a test (106/2) sends the goods and
// condition formulas and gets back, per goods, how the formulas' past signals
// fared. Both requests block the calling (user-interface) thread until the
// reply or the time-out; then the outcome is handed to the result hook with the
// window the request named.
//
// Request 106/1 (little-endian, texts GBK, each text closed by a zero byte):
//   u8 106, u8 1, u16 n, n x u16 goods, background query text (a lone zero
//   when none), u16 q, q x (expression text, 3 comparator bytes, spare byte,
//   3 x float32), u16 m, m x formula entry, u8 indicator flag, [formula entry,
//   u8 comparator, i32 value one, i32 value two, line name text], u8 flags,
//   date range (i32 start, i32 end) or a single 0 byte.
// Request 106/2: u8 106, u8 2, u16 n, n x u16 goods, u16 m, m x formula entry,
//   u16 test value, float32 test rate, u8 flags, i32 start, i32 end.
// A formula entry: the formula text; the parameter names in slot order up to
//   the first empty slot, then one empty name when fewer than four; then c
//   lower bounds, c upper bounds and c values (i16), c the names written.
// Times are 32-bit seconds since 1970 UTC.
//
// Replies: u8 106, u8 sub-kind, 8 bytes not read, u16 count k at offset 10,
//   from offset 12 k goods ids (106/1) or k 12-byte StockTestItem (106/2). A
//   reply shorter than its count announces is refused like a missing one.
#include "FormulaRecord.h"
#include "PtrArray.h"
#include "String.h"
#include "WordArray.h"

class CTime;
class CWnd;

#pragma pack(push, 1)
// One goods of a test result, as the 106/2 reply carries it.
struct StockTestItem
{
    WORD m_wGoodsId;
    WORD m_wSuccess;    // signals that reached the test rate in time
    WORD m_wFailure;    // signals whose days passed without it
    WORD m_wUnfinished; // signals with too few days after them
    float m_fRate;      // success rate in percent
    StockTestItem() : m_wSuccess(0), m_wFailure(0), m_wUnfinished(0) {}
};

// The indicator condition: the indicator formula, the comparator (0 above,
// 1 below, 2 equal, 3 between, 4 crossing upwards, 5 crossing downwards) and
// its one or two values.
struct IndicatorCondition
{
    CBaseIndexSet m_Formula;
    BYTE m_byComparator;
    BYTE m_bySpare;
    INT32 m_nValue1;
    INT32 m_nValue2;
};
#pragma pack(pop)

static_assert(sizeof(StockTestItem) == 12, "test item is 12 bytes");
static_assert(offsetof(StockTestItem, m_fRate) == 8, "test item layout");
static_assert(sizeof(IndicatorCondition) == 2416, "indicator condition layout");
static_assert(offsetof(IndicatorCondition, m_byComparator) == 2406, "indicator condition layout");
static_assert(offsetof(IndicatorCondition, m_nValue1) == 2408, "indicator condition layout");

// Comparator codes of a quote row: 0 "＞", 1 "≥", 2 "＜", 3 "≤", 4 "＝", 5 "含有".
const BYTE QUOTE_COMPARATOR_NONE = 255; // an empty condition two or three

// One row of the quote page: an expression and up to three comparisons.
struct StockQuoteCondition
{
    CString m_strExpression;
    BYTE m_byComparator[3];
    BYTE m_bySpare;
    float m_fValue[3];
    StockQuoteCondition();
};

// Bits of the flags byte.
const BYTE STOCK_SELECT_QUOTE_ALL = 0x01;    // quote rows joined by AND (else OR)
const BYTE STOCK_SELECT_FORMULAS_ALL = 0x02; // every condition formula must hold (else any)

// Kinds handed to the result hook.
const int STOCK_SELECT_RESULT_SELECT = 1;
const int STOCK_SELECT_RESULT_TEST = 2;
// Called when a request has ended (not after a select refused before it was
// sent): the kind and the window the request named. NULL: nobody is told.
typedef void (*STOCK_SELECT_RESULT_HOOK)(int nKind, CWnd* pWnd);
extern STOCK_SELECT_RESULT_HOOK g_pfnStockSelectResult;

// The reply sizes.
const unsigned long STOCK_SELECT_REPLY_HEAD = 12;
const unsigned long STOCK_SELECT_FORMULA_BUDGET = sizeof(CBaseIndexSet);

class CStockSelectRequester
{
public:
    CStockSelectRequester();
    virtual ~CStockSelectRequester();

    // Request 106/1. Every entry of pFormulas must be a formula record: a NULL
    // entry sends nothing and the select fails. A double quote in a formula
    // text shows string 304 and ends the call (nothing sent, no result hook).
    void SendSelectRequest(CWordArray* pGoods, LPCTSTR lpszQuery, CPtrArray* pQuoteConditions, CPtrArray* pFormulas,
                           IndicatorCondition* pIndicator, LPCTSTR lpszLineName, BYTE byFlags, const CTime* pStart,
                           const CTime* pEnd, CWnd* pWnd);
    // Request 106/2 (start and end always sent).
    void SendTestRequest(CWordArray* pGoods, CPtrArray* pFormulas, WORD wTestValue, float fTestRate, BYTE byFlags,
                         const CTime* pStart, const CTime* pEnd, CWnd* pWnd);

    // The goods of the last select; NULL when it failed.
    CWordArray* GetSelectResult();
    // The items of the last test and their count; NULL and 0 when it failed.
    StockTestItem* GetTestResult(WORD& wCount);
    // Whether the last test got its reply (FALSE: none came or it was refused).
    BOOL IsTestValid() const { return m_bTestValid != 0; }
    // Replaces the test items with wCount items copied from pSource.
    void SetTestResult(WORD wCount, const void* pSource);

    // Builders (also used by tests and the benchmark). Each writes into a
    // NetMemAlloc buffer sized by its bound and gives its length, or NULL with
    // nResult: 0 a NULL formula entry or no memory, -1 a double quote in a
    // formula text of a select.
    static char* BuildSelectRequest(const CWordArray* pGoods, LPCTSTR lpszQuery, const CPtrArray* pQuoteConditions,
                                    const CPtrArray* pFormulas, const IndicatorCondition* pIndicator,
                                    LPCTSTR lpszLineName, BYTE byFlags, const CTime* pStart, const CTime* pEnd,
                                    unsigned long& nLength, unsigned long& nBound, int& nResult);
    static char* BuildTestRequest(const CWordArray* pGoods, const CPtrArray* pFormulas, WORD wTestValue,
                                  float fTestRate, BYTE byFlags, const CTime* pStart, const CTime* pEnd,
                                  unsigned long& nLength, unsigned long& nBound, int& nResult);
    // Reads a reply into the results: TRUE when it was accepted.
    BOOL TakeSelectReply(const char* pReply, unsigned long nLength);
    BOOL TakeTestReply(const char* pReply, unsigned long nLength);

private:
    CStockSelectRequester(const CStockSelectRequester&) = delete;
    CStockSelectRequester& operator=(const CStockSelectRequester&) = delete;
    // Sends and frees the request buffer (NULL: nothing to send) and takes the
    // reply of the kind: 1 when one was taken, 0 when none came or it was refused.
    int Run(int nKind, char* pRequest, unsigned long nLength, CWnd* pWnd);
    static void HandOn(int nKind, CWnd* pWnd);

    int m_bSelectValid;
    int m_bTestValid;
    CWordArray m_arSelectResult;
    WORD m_wTestCount;
    StockTestItem* m_pTestItems;

public:
    // Seconds SendReq waits for a reply; 90 (tests lower it).
    int m_nTimeout;
};

// The one requester, made at start-up after the formula store.
extern CStockSelectRequester* g_pStockSelectRequester;
