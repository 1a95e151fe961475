#pragma once
// CSelfFormulaMgr: the terminal's one formula store (GpSelfFormulaMgr). It
// holds the formulas of the four kinds, the trading conditions of the
// buy/sell-point formulas, the function library of the formula editor and the
// one CAnalysis object through which every formula check and calculation of
// the terminal runs.
//
// Files: Data\SelfFunc\ of the user directory (Gf_GetFormulaFolder):
// Funclass.dat and Fun.dat (the function library, plain records), Fun2.dat
// (the upgrade mark "TRUE"), SelfIndex.dat (all formulas and trading
// conditions, scrambled) and *.idx exchange files (a header text and the
// same image, scrambled). Layouts in SelfFormulaFiles.cpp.
//
// Threads: everything runs on the user-interface thread except the
// trading-system test's worker, which calls SetGoodsContext and the
// calculations. The store lock (a re-entrant critical section) serialises every
// call into the library and every change of a table; lookups and Save do not
// lock, because only the user-interface thread changes the tables. A caller
// that must keep the goods context of SetGoodsContext for the calculations that
// follow holds a CStoreLock across them.
//
// Pointers into the tables (FindFormula, GetFormulas, the function library)
// stay valid until the next change of that table.
#include "Analysis.h"
#include "FormulaRecord.h"
#include "FrameworkDefs.h"
#include "ModelServices.h"
#include "String.h"

#include <vector>

class CWnd;

// The names of all indicator formulas (kind 0) in table order, each followed by
// one blank, after one leading blank: " MA VOLUME MACD ". The formula editor
// highlights them.
extern CString g_strIndicatorNames;

// Data\SelfFunc\ of the user directory, with its closing backslash.
CString Gf_GetFormulaFolder();

// What the library is told about one goods before its calculations: the
// session times (hour * 100 + minute), the volume unit and the total shares.
struct FormulaGoodsContext
{
    int nAmOpen;
    int nPmOpen;
    int nAmClose;
    int nPmClose;
    UINT32 nVolUnit;
    UINT32 nTotalCurrency;
};

class CSelfFormulaMgr : public CFormulaStoreService
{
public:
    // Makes the private heap, the store lock and the library object. All
    // tables start empty.
    CSelfFormulaMgr();
    // Saves, then frees everything.
    virtual ~CSelfFormulaMgr();
    CSelfFormulaMgr(const CSelfFormulaMgr&) = delete;
    CSelfFormulaMgr& operator=(const CSelfFormulaMgr&) = delete;

    // Upgrades Fun.dat when needed, reads Funclass.dat, Fun.dat and
    // SelfIndex.dat and hands the indicators to the library. 0 when a library
    // file cannot be read (message 46 with its path); a missing or damaged
    // SelfIndex.dat is reported (46) and the store runs on with the records
    // that could be read (1).
    int Load();

    // ---- Lookups (user-interface thread) -------------------------------
    // The first formula of the kind whose name equals lpszName without regard
    // to case; NULL when none.
    CBaseIndexSet* FindFormula(LPCTSTR lpszName, BYTE byKind) override;
    // The table of a kind and its count, for lists. Asks the user's formula
    // right on every call (the login library shows its refusal): without it
    // kind 0 gives only the leading system formulas and kinds 1 to 3 NULL
    // with a count of 0. Without a login library every formula is listed.
    CBaseIndexSet* GetFormulas(BYTE byKind, WORD* pwCount) override;
    // The output lines of the indicator formula of that name (kind 0), in a
    // static table of 6 entries that the next call overwrites. NULL with
    // *pwCount 0 when there is no such formula (*pwLargest then untouched).
    // *pwLargest (may be NULL) gets the largest of the four parameter values,
    // at least 0.
    const FormulaLineInfo* GetFormulaLines(LPCTSTR lpszName, WORD* pwCount, WORD* pwLargest) override;
    const FormulaLineInfo* GetFormulaLines(const CBaseIndexSet* pFormula, WORD* pwCount, WORD* pwLargest) override;
    // The first trading condition whose name equals the text, without case.
    TradeCondition* FindTradeCondition(LPCTSTR lpszName);
    // The formula exists and carries the system flag.
    BOOL IsSystemFormula(LPCTSTR lpszName, BYTE byKind);

    // ---- Calculation (any thread; under the store lock) ----------------
    // By name: the formula is looked up under the lock, a buy/sell-point
    // formula gets its trading condition (NULL when none). The library's
    // result (1 computed, 2 computed in full because the state was not
    // usable), 0 when the formula is missing or nothing was computed.
    // pnParams: four values or NULL for the record's own.
    int GetIndexValue(LPCTSTR lpszName, const CPeriodRecord* pRecords, void* pResult, int nCount, WORD wPeriod,
                      float fPriceScale, WORD& wReach, BYTE byKind, float* pfState, int nMode, const int* pnParams);
    // By record: a formula the caller holds itself (an alarm's copy); the
    // trading condition of the record's name; the record's own parameters.
    int GetIndexValue(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult, int nCount,
                      WORD wPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode) override;
    // The same two forms for the calculation on a new tick.
    int GetIndexTick(LPCTSTR lpszName, const CPeriodRecord* pRecords, void* pResult, int nCount, WORD wPeriod,
                     float fPriceScale, WORD& wReach, BYTE byKind, float* pfState, int nMode, const int* pnParams);
    int GetIndexTick(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult, int nCount,
                     WORD wPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode) override;
    // Hands the session times, volume unit and total shares of one goods to
    // the library (an unknown goods: 930, 1300, 1130, 1500 and zeros). Call it
    // right before the calculations for that goods, holding a CStoreLock
    // across both when another thread may compute meanwhile.
    void SetGoodsContext(WORD wGoodsId) override;
    // The two halves of SetGoodsContext: the values read from the model (on
    // the user-interface thread), and handing them to the library (any
    // thread; under the lock).
    static FormulaGoodsContext ReadGoodsContext(WORD wGoodsId);
    void SetGoodsContext(const FormulaGoodsContext& context);
    // Direct forwards to the library (under the lock).
    void SetVolUnit(UINT32 nVolUnit);
    void SetExchangeTime(int nAmOpen, int nPmOpen, int nAmClose, int nPmClose);
    void SetTotalCurrency(UINT32 nTotal);

    // ---- Checks (user-interface thread) --------------------------------
    // Non-zero when the formula is correct; else the error span [end - length,
    // end) in bytes of the text and GetLastError says why.
    int IsPassExamine(const CBaseIndexSet* pFormula, WORD& wEnd, WORD& wLength);
    CString GetLastError();
    BYTE GetFunParamNum(LPCTSTR lpszName);

    // ---- Editing (user-interface thread; each change is saved) ---------
    // Appends a copy to the table of the record's kind: 1, or 0 after message
    // 45 (a formula of that name exists) or 61220 (no memory; nothing changed).
    int AddFormula(const CBaseIndexSet* pFormula);
    // Overwrites the stored formula of the record's name and kind; 0 when none.
    int ReplaceFormula(const CBaseIndexSet* pFormula);
    // Overwrites the formula stored as lpszOriginalName (in the record's kind)
    // with the record, which may carry a new name: 0 when the original is
    // missing, or after message 45 when another formula of the kind has the
    // new name. A renamed indicator keeps its place and its entry in
    // g_strIndicatorNames.
    int ReplaceFormula(LPCTSTR lpszOriginalName, const CBaseIndexSet* pFormula);
    // Removes a stored formula given by its place (a pointer of FindFormula or
    // GetFormulas); nothing for a pointer that is not one.
    void DeleteFormula(CBaseIndexSet* pStored);
    // Removes by name: 1, or 0 when absent.
    int DeleteFormula(LPCTSTR lpszName, BYTE byKind);
    // Copies the condition over the one of the same name (without case), or
    // appends a copy.
    void SetTradeCondition(const TradeCondition* pCondition);

    // ---- Files ----------------------------------------------------------
    // Writes SelfIndex.dat (through a work file moved over it): 1, or 0 after
    // message 61191 with its path (the old file kept).
    int Save();
    // Replaces every formula and trading condition by those of an exchange
    // file: 1, or 0 when the file is no exchange file (beep and message, the
    // store unchanged) or is damaged (message 46 with its path, unchanged).
    int ImportFormulas(LPCTSTR lpszPath);
    // Writes all formulas and conditions to an exchange file: 1, or 0 after
    // message 61191 with that path (an existing file kept).
    int ExportFormulas(LPCTSTR lpszPath);
    // Fetches the server's version of a formula (request 107/1, synchronous,
    // from pWnd): 1 with pOutput filled (the name and kind as asked), 0 with
    // pOutput untouched when the request fails or the reply is malformed.
    int FetchServerFormula(LPCTSTR lpszName, BYTE byKind, CBaseIndexSet* pOutput, CWnd* pWnd);
    // Reads a 107/1 reply of nLength bytes into the record (every field but
    // the name and kind): 1, or 0 when it does not begin with 107, 1, ends
    // early, lacks a terminator or has an empty formula text. Texts are cut to
    // their fields less one. Nothing is read past nLength.
    static int ReadFormulaReply(const void* pReply, size_t nLength, CBaseIndexSet& record);

    // ---- Function library (user-interface thread) ----------------------
    // The class table and the low byte of its used count.
    FunctionClassRecord* GetFunctionClasses(BYTE* pbyCount);
    FunctionClassRecord* FindFunctionClass(LPCTSTR lpszName);
    // The first function of the class and the length of the unbroken run of
    // its records there; NULL and 0 when none.
    FunctionRecord* GetFunctionsOfClass(BYTE byClassId, WORD* pwCount);
    FunctionRecord* FindFunctionByTitle(LPCTSTR lpszTitle);
    FunctionRecord* FindFunctionByName(LPCTSTR lpszName);

    // ---- The model's formula-store service ------------------------------
    int GetIndexValue(LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod,
                      float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState, int nFlag, int* pnParams) override;
    // The names of the formulas GetFormulas lists for the kind.
    void GetFormulas(BYTE byKind, CStringArray& arNames) override;
    int GetIndexTick(LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod, float fPriceScale,
                     WORD* pwReach, BYTE byKind, float* pfState, int nFlag, int* pnParams) override;

    // ---- Lock and library -----------------------------------------------
    // Takes the store lock for its scope (re-entrant for the owning thread).
    class CStoreLock
    {
    public:
        explicit CStoreLock(CSelfFormulaMgr& store) : m_store(store) { m_store.Lock(); }
        ~CStoreLock() { m_store.Unlock(); }
        CStoreLock(const CStoreLock&) = delete;
        CStoreLock& operator=(const CStoreLock&) = delete;

    private:
        CSelfFormulaMgr& m_store;
    };
    void Lock() override;
    void Unlock() override;
    // The library object (the version list reads its version).
    CAnalysis* GetAnalysis() { return &m_analysis; }

    // The scramble of SelfIndex.dat and the exchange files, in place.
    static void EncodeBuffer(BYTE* pData, size_t nLength);
    static void DecodeBuffer(BYTE* pData, size_t nLength);

    // The private heap's largest size for stores made afterwards (0: no limit,
    // the default); tests reach the out-of-memory path with it.
    static void SetHeapMaximum(SIZE_T nBytes);

    // Counts, for tests and lists.
    WORD GetFormulaCount(BYTE byKind) const { return byKind < 4 ? m_wCount[byKind] : 0; }
    WORD GetFormulaCapacity(BYTE byKind) const { return byKind < 4 ? m_wCapacity[byKind] : 0; }
    int GetTradeConditionCount() const { return int(m_conditions.size()); }
    TradeCondition* GetTradeCondition(int nIndex) { return m_conditions[size_t(nIndex)]; }

    // Reads the function library files and the formula file (Load's steps).
    int LoadFunctionClasses();
    int LoadFunctions();
    int LoadFormulas();
    // Inserts VOLUNIT and EXCHRT into Fun.dat once (Fun2.dat marks it done).
    void UpgradeFunctionFile();
    BOOL RebuildFunctionFile();

private:
    // Tables parsed from an image, not yet the store's.
    struct ParsedFormulas
    {
        BYTE* pTables[4] = {NULL, NULL, NULL, NULL};
        WORD wCounts[4] = {0, 0, 0, 0};
        std::vector<TradeCondition*> conditions;
        bool bWhole = false; // every record the header announced was there
    };

    CRITICAL_SECTION m_lock;
    HANDLE m_hHeap;
    FunctionClassRecord* m_pClasses;
    WORD m_wClassesUsed;
    WORD m_wClassesInFile;
    FunctionRecord* m_pFunctions;
    WORD m_wFunctionsUsed;
    WORD m_wFunctionsInFile;
    CBaseIndexSet* m_pFormulas[4];
    WORD m_wCount[4];
    WORD m_wCapacity[4];
    std::vector<TradeCondition*> m_conditions;
    CAnalysis m_analysis;
    // The formula file could not be read whole: it is kept as
    // SelfIndex.dat.bak before the first save writes over it.
    bool m_bKeepDamagedFile;
    // The formulas were read or saved: the destructor saves them.
    bool m_bSaveOnExit;

    static SIZE_T s_nHeapMaximum;

    // The user's formula right (the login library shows its refusal); without
    // a login library every formula counts.
    static BOOL HasFormulaRight();
    CBaseIndexSet* FindIn(BYTE byKind, LPCTSTR lpszName);
    int Calculate(bool bTick, const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult, int nCount,
                  WORD wPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode, const int* pnParams);
    int CalculateByName(bool bTick, LPCTSTR lpszName, const CPeriodRecord* pRecords, void* pResult, int nCount,
                        WORD wPeriod, float fPriceScale, WORD& wReach, BYTE byKind, float* pfState, int nMode,
                        const int* pnParams);
    int CalculateByRecord(bool bTick, const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult,
                          int nCount, WORD wPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode);
    // The model service's forms: the reach through a pointer.
    int CalculateForService(bool bTick, LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod,
                            float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState, int nFlag,
                            const int* pnParams);
    void FlashIndicators();
    void RebuildIndicatorNames();
    void RemoveAt(BYTE byKind, int nIndex);
    void AppendLocked(BYTE byKind, const CBaseIndexSet& formula);
    void ReorderSystemFirst();

    // Files.
    std::vector<BYTE> BuildPlainImage() const;
    bool ParseImage(const BYTE* pData, size_t nLength, ParsedFormulas& parsed);
    void FreeParsed(ParsedFormulas& parsed);
    void AdoptParsed(ParsedFormulas& parsed);
    void FreeFormulaTables();
    int WriteScrambled(const std::vector<BYTE>& plain, LPCTSTR lpszTarget, LPCTSTR lpszShownPath);
};

// The one store; NULL while there is none.
extern CSelfFormulaMgr* GpSelfFormulaMgr;

// The program's hooks: the start-up makes and loads the store (setting
// GpSelfFormulaMgr and the model's GpFormulaStoreService), the exit deletes
// it; the frame's formula lookup and the version list's library object.
BOOL Gf_HasFormulaStore();
BOOL Gf_CreateFormulaStore();
void Gf_DeleteFormulaStore();
void* Gf_FindStoredFormula(LPCTSTR lpszName, int nKind);
CAnalysis* Gf_GetStoreAnalysis();
