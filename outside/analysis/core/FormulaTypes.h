#pragma once
// What the formula core reads and what it gives: the bar view, a formula as
// the core sees it, the line types, the no-value marker and the limits. Plain
// C++: no Windows or framework header, so the core also builds natively.
#include <cstddef>
#include <cstdint>
#include <string>

// The 56-byte bar of the history files, read through the core's own view
// (the Windows build checks it against the terminal's period record).
#pragma pack(push, 1)
struct FormulaBarView
{
    int32_t m_time; // seconds since 1970-01-01 00:00 UTC
    int32_t m_nOpen;
    int32_t m_nHigh;
    int32_t m_nLow;
    int32_t m_nClose;
    int32_t m_nSettlePrice;
    int32_t m_nSpare[2];
    int32_t m_nVolume; // offset 32
    int32_t m_nAmount; // offset 36: amount, or open interest for futures
    int32_t m_nThirdFigure;
    int32_t m_nOuterVolume;
    int32_t m_nInnerVolume;
    uint8_t m_byFlags;
    uint8_t m_byInvalid; // offset 53: not 0 for a placeholder bar
    uint8_t m_byPadding[2];
};
#pragma pack(pop)
static_assert(sizeof(FormulaBarView) == 56, "bar view is 56 bytes");
static_assert(offsetof(FormulaBarView, m_nClose) == 16, "bar view layout");
static_assert(offsetof(FormulaBarView, m_nVolume) == 32, "bar view layout");
static_assert(offsetof(FormulaBarView, m_nAmount) == 36, "bar view layout");
static_assert(offsetof(FormulaBarView, m_byInvalid) == 53, "bar view layout");

// Formula kinds.
const int FORMULA_CORE_KIND_INDICATOR = 0; // output lines
const int FORMULA_CORE_KIND_SELECTION = 1; // one condition
const int FORMULA_CORE_KIND_TRADE = 2;     // buy/sell points
const int FORMULA_CORE_KIND_COLOUR = 3;    // one condition colouring bars

// Limits.
const int FORMULA_TEXT_MAX = 1023;     // bytes of formula text read
const int FORMULA_NAME_MAX = 10;       // bytes of a name
const int FORMULA_PARAM_MAX = 4;       // parameters of a formula
const int FORMULA_OUTPUT_MAX = 6;      // output lines of an indicator
const int FORMULA_NESTING_MAX = 32;    // brackets and calls inside each other
const int FORMULA_STATEMENT_MAX = 64;  // statements of a text
const int FORMULA_NODE_MAX = 1024;     // calculation nodes of a program
const int FORMULA_REFERENCE_DEPTH = 4; // NAME.LINE inside NAME.LINE
const int FORMULA_REACH_MAX = 65535;   // the reach is a 16-bit count
const int FORMULA_WARMUP_MAX = 1000;   // warm-up allowance of one node

// "No value" in kind-0 output: 2^31 as a float; values at or beyond it are
// written as it.
const float FORMULA_NO_VALUE = 2147483648.0f;

// Trade signal bits of kind 2.
const uint8_t FORMULA_SIGNAL_BUY = 0x01;
const uint8_t FORMULA_SIGNAL_SELL = 0x02;
const uint8_t FORMULA_SIGNAL_STOPLOSS = 0x04;
const uint8_t FORMULA_SIGNAL_PROFIT = 0x08;
const uint8_t FORMULA_SIGNAL_PROFITSTOP = 0x10;

// One formula as the core sees it: its kind, text and parameters. The text
// is GBK, at most 1023 bytes; names are the leading non-empty names of the
// record, read within their fields.
struct FormulaSource
{
    int nKind = 0;
    std::string strName; // the formula's name (indicators referred to as NAME.LINE)
    std::string strText;
    int nParams = 0;
    std::string strParamNames[FORMULA_PARAM_MAX];
    int nLower[FORMULA_PARAM_MAX] = {};
    int nUpper[FORMULA_PARAM_MAX] = {};
    int nValue[FORMULA_PARAM_MAX] = {};
};

// A line type of kind-0 output: name and code.
struct FormulaLineType
{
    const char* pszName;
    uint8_t byCode;
};
const int FORMULA_LINE_TYPE_COUNT = 7;
extern const FormulaLineType g_formulaLineTypes[FORMULA_LINE_TYPE_COUNT];

// An output line of a compiled indicator.
struct FormulaLine
{
    std::string strName; // as written
    uint8_t byType = 0;  // line type code
};

// Upper case of ASCII letters, leaving the two bytes of each GBK character alone.
std::string FormulaUpper(const std::string& str);
// Compares without case in the same way.
bool FormulaSameName(const std::string& a, const std::string& b);
