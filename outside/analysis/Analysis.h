#pragma once
// CAnalysis: the indicator library. It compiles and checks formula texts and
// computes them over 56-byte period records. The formula store owns one
// object and calls it under its lock; the object keeps between calls the
// indicators handed to FlashAllGraphIndex, a cache of compiled formulas and
// the goods settings.
//
// Rules for callers:
// - Error spans are byte offsets into the record's text: the error covers
//   bytes [end - length, end). A control that counts characters converts them.
// - A state area, when given, holds at least 100 floats; a caller that keeps
//   no state passes NULL. Floats 100 to 199 are never touched.
// - The result area has no size argument. A kind-0 result takes count rows of
//   (lines + 1) floats: the line values, then the bar's 32-bit time as raw
//   bits; kinds 1 to 3 take one byte per bar. Callers size the area from the
//   store's line table asked right before each calculation: the library's
//   lines equal the store's for every text it accepts.
// - Result 1: computed. Result 2: computed in full, the state given was not
//   usable (a caller with a first-evaluation flag sets it again). Result 0:
//   nothing computed (an error, kind > 3, count <= 0, a NULL pointer); the
//   reach is 0 and a given state's float 0 is the no-value marker.
// - Mode 0 continues from the state the last call over the same formula,
//   parameters, period, scale and trading condition left: its values equal a
//   full calculation's bit for bit. Bars up to the last call's second-newest
//   bar (the anchor) then get no value (kind 0) or 0; only later bars get
//   values. A caller that computes in chunks starts each chunk reach + 2 bars
//   before the previous one's end.
// - The reach counts bars: the bars a caller must pass for the newest value
//   to be right.
// - NAME.LINE refers to an output line of an indicator handed to
//   FlashAllGraphIndex, with that indicator's stored parameter values. It is
//   refused in stock-selection and buy/sell-point formulas, whose texts go to
//   the server.
// - Kind-0 values of 2^31 or more, and missing values, are written as
//   2147483648.0f ("no value").
// - VOLUNIT's day length comes from SetExchangeTime (240 minutes when that
//   gives 0 or less).
#include "AnalysisDefs.h"
#include "FormulaRecord.h"
#include "PeriodRecord.h"

#include <stddef.h>

class CFormulaLibrary;

// A line type of kind-0 output: name (NUL-terminated) and code.
#pragma pack(push, 1)
struct GraphLineType
{
    char m_szName[11];
    BYTE m_byCode;
};
#pragma pack(pop)
static_assert(sizeof(GraphLineType) == 12, "line type entry is 12 bytes");

// LINE 0, STICK 1, SIGNSTICK 2, VOLSTICK 3, LINESTICK 4, CROSS 5, CIRCLE 6.
extern ANALYSIS_API const GraphLineType GLineTypes[7];
// The keyword list of the formula editor: a blank, then every function name
// and alias, AND, OR and the line types in upper case, each followed by a blank.
extern ANALYSIS_API const char* const lpszFun;

class ANALYSIS_API CAnalysis
{
public:
    CAnalysis();
    virtual ~CAnalysis();
    CAnalysis(const CAnalysis&) = delete;
    CAnalysis& operator=(const CAnalysis&) = delete;

    // The library's version text ("1.0", at most 15 characters); nothing for NULL.
    void GetVersion(char* pszBuffer) const;

    // Takes copies of all indicator formulas (the caller's table may move or
    // go afterwards) and forgets every compiled formula.
    void FlashAllGraphIndex(const CBaseIndexSet* pFormulas, WORD wCount);

    // Computes a formula over nCount records (oldest first) into pResult.
    // nPeriod in minutes (1440 a day), fPriceScale 10^decimals; wReach is set.
    // pfState: NULL or at least 100 floats. nMode 1 full, 0 continued.
    // pnParams: four values, or NULL for the record's own. pCondition: the
    // trading conditions of a buy/sell-point formula, or NULL.
    int GetIndexValue(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult, int nCount,
                      int nPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode, const int* pnParams,
                      const TradeCondition* pCondition);
    // The same calculation, for a new tick.
    int GetIndexTick(const CBaseIndexSet* pFormula, const CPeriodRecord* pRecords, void* pResult, int nCount,
                     int nPeriod, float fPriceScale, WORD& wReach, float* pfState, int nMode, const int* pnParams,
                     const TradeCondition* pCondition);

    // Non-zero when the record's formula is correct. Otherwise the span of the
    // first error in bytes of the text (0 and 0 for errors of the parameters)
    // and GetLastError says why.
    int IsPassExamine(const CBaseIndexSet* pFormula, WORD& wEnd, WORD& wLength);
    // The text (GBK) of the last failed call, kept until the next call.
    const char* GetLastError() const;
    // A function's number of arguments (without case); 0 for none or unknown.
    BYTE GetFunParamNum(const char* pszName) const;

    // Session times of the goods as hhmm: morning open, afternoon open,
    // morning close, afternoon close.
    void SetExchangeTime(int nAmOpen, int nPmOpen, int nAmClose, int nPmClose);
    // Average volume per trading minute (VOLUNIT).
    void SetVolUnit(UINT32 nVolUnit);
    // Circulating shares (EXCHRT).
    void SetTotalCurrency(UINT32 nTotal);

    // Bytes a calculation's buffers may take; a call needing more fails with
    // "内存不足". Unlimited by default.
    void SetMemoryLimit(size_t nBytes);

private:
    CFormulaLibrary* m_pLibrary;
};
