#pragma once
// The formula record (CBaseIndexSet, 2406 bytes), the trading conditions of a
// buy/sell-point formula (TradeCondition, 24 bytes) and the formula kinds, as
// the formula store keeps them in its file and hands them to the indicator
// library. Texts are NUL-terminated in fixed fields, but a damaged or imported
// record may lack the NUL: readers stop at the field's end. Integers are
// little-endian.
#include "FrameworkDefs.h"

#include <stddef.h>

// Formula kinds (byte 11 of the record).
enum FormulaKind
{
    FORMULA_KIND_INDICATOR = 0, // output lines drawn by the formula charts
    FORMULA_KIND_SELECTION = 1, // stock selection: one condition
    FORMULA_KIND_TRADE = 2,     // buy/sell points
    FORMULA_KIND_COLOUR = 3,    // colour rule of the K-line
};

// An indicator formula has at most six output lines, a formula at most four
// parameters.
const int MAX_FORMULA_LINES = 6;
const int MAX_FORMULA_PARAMS = 4;
// Bytes of the text field; the text holds at most 1023.
const int FORMULA_TEXT_SIZE = 1024;
// Bytes of a name field; a name holds at most 10.
const int FORMULA_NAME_SIZE = 11;

#pragma pack(push, 1)
struct CBaseIndexSet
{
    char m_szName[FORMULA_NAME_SIZE];
    BYTE m_byKind;                                              // FormulaKind
    char m_szPassword[FORMULA_NAME_SIZE];                       // empty: not protected
    char m_szFormula[FORMULA_TEXT_SIZE];                        // statements separated by ';'
    char m_szParamNames[MAX_FORMULA_PARAMS][FORMULA_NAME_SIZE]; // in use: the leading non-empty names
    BYTE m_bySpare;
    INT16 m_nLower[MAX_FORMULA_PARAMS];
    INT16 m_nUpper[MAX_FORMULA_PARAMS]; // inclusive
    INT16 m_nValue[MAX_FORMULA_PARAMS];
    INT16 m_nStep[MAX_FORMULA_PARAMS]; // the trading-system test takes 0 as 1
    BYTE m_byOption;
    char m_szDescription[256];
    char m_szNote[1024];
    BYTE m_bySystem; // not 0: delivered with the system
};

// Trading conditions of one buy/sell-point formula, applied bar by bar after
// the formula's signals.
struct TradeCondition
{
    char m_szName[FORMULA_NAME_SIZE]; // the formula's name
    BYTE m_byFlags;                   // TRADE_CONDITION_...
    WORD m_wStopLoss;                 // per mille below the entry price
    WORD m_wProfit;                   // per mille above the entry price
    WORD m_wProfitStop;               // per mille of drawdown from the highest close
    BYTE m_byReserved[6];             // 0
};
#pragma pack(pop)

const BYTE TRADE_CONDITION_STOPLOSS = 0x01;
const BYTE TRADE_CONDITION_PROFIT = 0x02;
const BYTE TRADE_CONDITION_PROFITSTOP = 0x04;

static_assert(sizeof(CBaseIndexSet) == 2406, "formula record is 2406 bytes");
static_assert(offsetof(CBaseIndexSet, m_szName) == 0, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_byKind) == 11, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_szPassword) == 12, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_szFormula) == 23, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_szParamNames) == 1047, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_bySpare) == 1091, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_nLower) == 1092, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_nUpper) == 1100, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_nValue) == 1108, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_nStep) == 1116, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_byOption) == 1124, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_szDescription) == 1125, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_szNote) == 1381, "formula record layout");
static_assert(offsetof(CBaseIndexSet, m_bySystem) == 2405, "formula record layout");

static_assert(sizeof(TradeCondition) == 24, "trading condition is 24 bytes");
static_assert(offsetof(TradeCondition, m_byFlags) == 11, "trading condition layout");
static_assert(offsetof(TradeCondition, m_wStopLoss) == 12, "trading condition layout");
static_assert(offsetof(TradeCondition, m_wProfit) == 14, "trading condition layout");
static_assert(offsetof(TradeCondition, m_wProfitStop) == 16, "trading condition layout");
static_assert(offsetof(TradeCondition, m_byReserved) == 18, "trading condition layout");

// The function library of the formula editor: the classes of functions
// (Funclass.dat) and the functions (Fun.dat), plain records. The last record
// of each file closes it and is not used.
#pragma pack(push, 1)
struct FunctionClassRecord
{
    BYTE m_byClassId;
    char m_szName[31];
};

struct FunctionRecord
{
    WORD m_wNumber; // the record's place in the file when the file was built
    BYTE m_byClassId;
    char m_szName[17];  // as written in formulas
    char m_szTitle[51]; // shown in the function picker
    char m_szDescription[1025];
};
#pragma pack(pop)

static_assert(sizeof(FunctionClassRecord) == 32, "function class record is 32 bytes");
static_assert(offsetof(FunctionClassRecord, m_szName) == 1, "function class record layout");
static_assert(sizeof(FunctionRecord) == 1096, "function record is 1096 bytes");
static_assert(offsetof(FunctionRecord, m_byClassId) == 2, "function record layout");
static_assert(offsetof(FunctionRecord, m_szName) == 3, "function record layout");
static_assert(offsetof(FunctionRecord, m_szTitle) == 20, "function record layout");
static_assert(offsetof(FunctionRecord, m_szDescription) == 71, "function record layout");
