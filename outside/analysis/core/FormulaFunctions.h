#pragma once
// The function table: every function of the formula language with its
// aliases, class, argument count, constant arguments, look-back (k) and
// warm-up allowance (w). The keyword list and the argument counts the
// library gives out, and the shipped function file, all follow this table.
#include "FormulaTypes.h"

#include <cstdint>
#include <string>

// Calculation operations of the program's nodes.
enum FormulaOp : uint8_t
{
    FOP_CONST,
    FOP_PARAM,
    // Series of the bars.
    FOP_CLOSE,
    FOP_OPEN,
    FOP_HIGH,
    FOP_LOW,
    FOP_VOL,
    FOP_AMOUNT,
    FOP_DATE,
    FOP_TIME,
    FOP_WEEKDAY,
    FOP_PERIOD,
    FOP_VOLUNIT,
    FOP_EXCHRT,
    // References and windows.
    FOP_REF,
    FOP_MA,
    FOP_SUM,
    FOP_EMA,
    FOP_SMA,
    FOP_DMA,
    FOP_HHV,
    FOP_LLV,
    FOP_COUNT,
    FOP_BARSLAST,
    FOP_BARPOS,
    // Statistics.
    FOP_STD,
    FOP_STDP,
    FOP_AVEDEV,
    // Logic.
    FOP_IF,
    FOP_NOT,
    FOP_BETWEEN,
    FOP_CROSS,
    // Mathematics.
    FOP_ABS,
    FOP_SQRT,
    FOP_LN,
    FOP_LOG,
    FOP_EXP,
    FOP_SGN,
    FOP_INTPART,
    FOP_MAX,
    FOP_MIN,
    FOP_POW,
    FOP_MOD,
    // Indicators.
    FOP_SAR,
    // Operators.
    FOP_NEG,
    FOP_ADD,
    FOP_SUB,
    FOP_MUL,
    FOP_DIV,
    FOP_LT,
    FOP_GT,
    FOP_LE,
    FOP_GE,
    FOP_EQ,
    FOP_NE,
    FOP_AND,
    FOP_OR,
};

// How a function's look-back (k) follows from its constant arguments.
enum FormulaLookBack : uint8_t
{
    FLB_NONE, // 0
    FLB_N,    // N
    FLB_N1,   // N-1
    FLB_ONE,  // 1
    FLB_SAR,  // max(2, N-1)
};

// How its warm-up allowance (w) follows.
enum FormulaWarmUp : uint8_t
{
    FWU_NONE, // 0
    FWU_EMA,  // 5N
    FWU_SMA,  // ceil(10N/M)
    FWU_DMA,  // ceil(10/A) for a constant A, else 100
    FWU_100,  // 100
};

struct FormulaFunctionInfo
{
    const char* pszName;
    const char* pszAlias; // nullptr when none
    uint8_t byClass;      // 0 bar data, 1 references, 2 statistics, 3 logic, 4 mathematics, 5 indicators
    uint8_t byArgs;       // argument count
    uint8_t byConstArgs;  // bit i: argument i must be constant
    FormulaOp op;
    FormulaLookBack lookBack;
    FormulaWarmUp warmUp;
    bool bState; // carries state from bar to bar
};

const int FORMULA_FUNCTION_COUNT = 42;
extern const FormulaFunctionInfo g_formulaFunctions[FORMULA_FUNCTION_COUNT];

// The function of that name or alias (without case), nullptr when none.
const FormulaFunctionInfo* FindFormulaFunction(const std::string& strName);
// The keyword list: a blank, then every name and alias, AND, OR and the line
// types in upper case, each followed by a blank.
const std::string& FormulaKeywordList();
// The number of arguments of a function, 0 for unknown names.
int FormulaFunctionArgs(const char* pszName);
