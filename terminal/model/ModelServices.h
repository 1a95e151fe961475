#pragma once
// What the goods manager asks of other parts of the terminal when it computes
// the indicator text of a goods: the formula store of the analysis tools, the
// history-data cache and the live price items. Each is reached through a small
// interface and a global pointer that the owner of the real object sets when it
// creates it (and clears when it deletes it), so the model builds and is tested
// without them. A NULL pointer means the service is not there.
#include "FormulaRecord.h"
#include "FrameworkDefs.h"
#include "GoodsPriceExItem.h"
#include "PeriodRecord.h"

#include <stddef.h>

class CWnd;
class CWordArray;
class CStringArray;

// An output line of an indicator formula, as the formula store describes it.
#pragma pack(push, 1)
struct FormulaLineInfo
{
    char m_szName[11]; // the line's name, terminated
    BYTE m_byLineType; // line type code
};
#pragma pack(pop)
static_assert(sizeof(FormulaLineInfo) == 12, "formula line entry is 12 bytes");

// MAX_FORMULA_LINES and FORMULA_KIND_INDICATOR come with the formula record.

// The formula store (CSelfFormulaMgr of the analysis tools).
class CFormulaStoreService
{
public:
    virtual ~CFormulaStoreService() {}
    // The output lines of the indicator formula of that name (a table of the
    // store, valid until the next call); NULL and *pwCount 0 when there is no
    // such formula. *pwLargest, when given, gets the largest parameter value.
    virtual const FormulaLineInfo* GetFormulaLines(LPCTSTR lpszName, WORD* pwCount, WORD* pwLargest) = 0;
    // Computes the formula on nCount bars (oldest first) into pValues: one row
    // per bar of (line count + 1) floats, the line values first. fPriceScale is
    // 10 to the power of the goods' price decimals. The library's result, 0 when
    // the formula is missing.
    virtual int GetIndexValue(LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod,
                              float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState, int nFlag,
                              int* pnParams) = 0;
    // Appends the names of the formulas of one kind (0 indicators), in the
    // store's order; nothing by default.
    virtual void GetFormulas(BYTE byKind, CStringArray& arNames) {}

    // What the charts and the chart pane ask of the store beyond the goods
    // manager's needs (each has a neutral default, so small fakes stay small).
    // Pointers into the store stay valid until the next change of that kind's
    // table; everything but the calculations and SetGoodsContext belongs to
    // the user-interface thread.
    //
    // The stored formula of that name (without regard to case) and kind; NULL
    // when none.
    virtual CBaseIndexSet* FindFormula(LPCTSTR lpszName, BYTE byKind) { return NULL; }
    // The table of a kind for lists and its count, the user's formula right
    // applied (the login library shows its refusal): NULL and 0 when none.
    virtual CBaseIndexSet* GetFormulas(BYTE byKind, WORD* pwCount)
    {
        if (pwCount != NULL)
            *pwCount = 0;
        return NULL;
    }
    // The output lines of a record the caller holds (the same table and rules
    // as the by-name form).
    virtual const FormulaLineInfo* GetFormulaLines(const CBaseIndexSet* pFormula, WORD* pwCount, WORD* pwLargest)
    {
        if (pwCount != NULL)
            *pwCount = 0;
        return NULL;
    }
    // A record the caller holds (an alarm's copy, a chart's own record): its
    // own parameters, the trading condition of its name. The library's result.
    virtual int GetIndexValue(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult, int nCount,
                              WORD wPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode)
    {
        return 0;
    }
    // The calculation on a new tick, by name (as GetIndexValue by name) and by record.
    virtual int GetIndexTick(LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod,
                             float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState, int nFlag, int* pnParams)
    {
        return 0;
    }
    virtual int GetIndexTick(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult, int nCount,
                             WORD wPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode)
    {
        return 0;
    }
    // The session times, volume unit and total shares of the goods the next
    // calculations are for. A caller on another thread holds the store lock
    // (Lock/Unlock, re-entrant) across it and its calculations.
    virtual void SetGoodsContext(WORD wGoodsId) {}
    virtual void Lock() {}
    virtual void Unlock() {}
};

// The history-data cache (CGraphDataMgr).
class CHistoryCacheService
{
public:
    virtual ~CHistoryCacheService() {}
    // One more reference to the entry of (goods, period), made when missing;
    // FALSE when the cache is full and no entry could be made.
    virtual BOOL AddData(WORD wGoodsId, int nPeriod) = 0;
    // The entry's records ending at *pnPosition (-1 the newest), at most *pwCount
    // of them, oldest first; the cache may lower the count and correct the
    // position. NULL (count 0) when it holds none. The records stay the cache's.
    virtual const CPeriodRecord* GetData(int* pnPosition, WORD* pwCount, WORD wGoodsId, int nPeriod,
                                         HWND hRequester) = 0;
    // One reference less; the entry goes at none.
    virtual void ReleaseData(WORD wGoodsId, int nPeriod) = 0;
};

// The live price items (CGoodsPriceManager).
class CLivePriceService
{
public:
    virtual ~CLivePriceService() {}
    // The goods' live price item, NULL when it has none.
    virtual CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) = 0;
};

// What the goods price manager asks of the shell: the page's goods
// (CCoordinator::GetPageGoodsIds), the index ticker (CStockBar::IsGoodsAbsent)
// and the quote panes (CQuotePane::RefreshOfflineQuotes and RefreshQuotes).
class CPriceShellService
{
public:
    virtual ~CPriceShellService() {}
    // Appends every goods id the page shows; FALSE when the page has an empty
    // pane slot (then the page counts as showing no goods).
    virtual BOOL GetPageGoodsIds(CWordArray& arIds) = 0;
    // TRUE when the index ticker does not show the goods.
    virtual BOOL IsGoodsAbsent(WORD wGoodsId) = 0;
    // TRUE when the window is a quote list pane.
    virtual BOOL IsQuotePane(CWnd* pWnd) = 0;
    // The pane redraws its visible rows from the offline store / the live items.
    virtual void RefreshOfflineQuotes(CWnd* pPane) = 0;
    virtual void RefreshQuotes(CWnd* pPane) = 0;
};

// The alarm manager's check after a real-time change (CAlarmManager::CheckAlarms).
class CAlarmCheckService
{
public:
    virtual ~CAlarmCheckService() {}
    virtual void CheckAlarms(CGoodsPriceExItem* pItem) = 0;
};

extern CFormulaStoreService* GpFormulaStoreService;
extern CHistoryCacheService* GpHistoryCacheService;
extern CLivePriceService* GpLivePriceService;
// NULL: no shell (no page goods, nothing in the ticker, no quote panes).
extern CPriceShellService* GpPriceShellService;
// NULL: no alarm manager, no check.
extern CAlarmCheckService* GpAlarmCheckService;
