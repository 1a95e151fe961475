#pragma once
// CFormulaEvaluator: runs a compiled program over bars. Each call binds the
// parameters, folds the constant arguments, works out every node's look-back
// and warm-up (the reach), then has every node fill its series in one loop
// over the bars, in buffers of an arena kept between calls.
#include "FormulaProgram.h"
#include "FormulaTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The goods and call settings a calculation reads besides the bars.
struct FormulaCallSettings
{
    int nPeriod = 1440;          // bar period in minutes
    double fPriceScale = 100;    // prices are divided by it (<= 0 counts as 1)
    uint32_t nVolUnit = 0;       // average volume per trading minute
    uint32_t nTotalCurrency = 0; // circulating shares
    int nSessionMinutes = 240;   // trading minutes of a day
};

// The trading rules of a buy/sell formula, applied bar by bar after its
// signal bits (thresholds as fractions: 25 per mille is 0.025).
struct FormulaTradeRules
{
    bool bStopLoss = false;
    bool bProfit = false;
    bool bProfitStop = false;
    double fStopLoss = 0;
    double fProfit = 0;
    double fDrawdown = 0;
};

// Where a calculation starts. A full calculation computes every bar; a
// continued one computes only the bars after the anchor (local index nAnchor,
// absolute index nBase + nAnchor) and starts every carrying node from the
// carries the last call left after absolute bar anchor - o(v).
struct FormulaContinuation
{
    int nAnchor = -1;                 // -1: a full calculation
    int64_t nBase = 0;                // absolute index of local bar 0
    const double* pCarries = nullptr; // CarryCount() values in carry order
};

class CFormulaEvaluator
{
public:
    // Bytes the arena may hold; a call that needs more fails as out of memory
    // (std::bad_alloc).
    void SetMemoryLimit(size_t nBytes) { m_nMemoryLimit = nBytes; }

    // Binds the parameters (pnParams holds the program's values), folds the
    // constant arguments, works out every node's offsets, the reach and the
    // carries, and sizes the buffers for nCount bars. pRules (kind 2 only,
    // may be NULL) adds the trading rules and their carries. Throws
    // std::bad_alloc.
    void Prepare(const CFormulaProgram& program, int nCount, const int* pnParams, const FormulaCallSettings& settings,
                 const FormulaTradeRules* pRules);

    // Computes every node the outputs need after Prepare, from where the
    // continuation says, and writes the result area: bars up to the anchor get
    // "no value" (kind 0, the time bits kept) or 0, later bars their values.
    // The carries after the second-newest bar are kept for Carries().
    // False, with nothing computed, when the continuation cannot be used:
    // an anchor or base outside what the look-back allows, or a carry that
    // no calculation of this formula leaves.
    bool Run(const unsigned char* pBars, const FormulaContinuation& continuation, void* pResult);

    // The reach of the last call: bars a caller must give for the newest value
    // to be right, capped at 65535.
    int Reach() const { return m_nReach; }
    // The largest look-back offset R of the outputs (max o).
    int64_t LookBack() const { return m_nLookBack; }
    // Carried values of the prepared call: carrying nodes in node order, then
    // the trading rules.
    int CarryCount() const { return static_cast<int>(m_snapshot.size()); }
    // The carries after absolute bar nBase + nCount - 2, after Run.
    const double* Carries() const { return m_snapshot.data(); }
    // The series of a node after Run (nCount values; bars before the node's
    // start are not computed).
    const double* Series(int nNode) const { return m_arena.data() + m_offsets[nNode]; }

    // The session length in minutes from hhmm times (240 when it comes to 0 or less).
    static int SessionMinutes(int nAmOpen, int nPmOpen, int nAmClose, int nPmClose);

private:
    enum CarryKind : uint8_t
    {
        CARRY_NONE,
        CARRY_SMOOTH,   // EMA, SMA, DMA: Y (NaN before the first value)
        CARRY_SUM,      // SUM(X,0): the sum (NaN before the first value, +inf after an overflow)
        CARRY_BEST,     // HHV/LLV(X,0): the best value so far (NaN before the first)
        CARRY_COUNT,    // COUNT(X,0): the count
        CARRY_BARSLAST, // BARSLAST: absolute index of the last true bar, -1 for none
        CARRY_SAR,      // stage (0 before the first value, 1 up, 2 down, 3 ended), SAR, extreme, factor
    };
    static int CarrySize(CarryKind kind) { return kind == CARRY_NONE ? 0 : (kind == CARRY_SAR ? 4 : 1); }
    bool StartNodes(const FormulaContinuation& continuation);
    bool ValidCarry(int nNode, const double* pCarry, int64_t nStart) const;
    void InitialCarry(int nNode, double* pCarry) const;
    void EvaluateNode(const CFormulaProgram& program, int nNode, double* pOut);
    void WriteResult(const unsigned char* pBars, void* pResult, int nFirst);
    void ApplyTradeRules(const unsigned char* pBars, unsigned char* pOut, int nFirst);
    double Scalar(int nNode) const { return m_scalars[nNode]; }
    const double* Arg(int nNode) const { return m_arena.data() + m_offsets[nNode]; }
    // A length argument folded to an integer; INT64_MIN when undefined.
    int64_t Length(int nNode) const;

    const CFormulaProgram* m_pProgram = nullptr;
    const unsigned char* m_pBars = nullptr;
    int m_nCount = 0;
    FormulaCallSettings m_settings;
    FormulaTradeRules m_rules;
    bool m_bRules = false;
    std::vector<double> m_scalars;
    std::vector<uint8_t> m_needed;   // 1 the node's series is needed
    std::vector<uint8_t> m_series;   // 1 the node has a series in the arena
    std::vector<int64_t> m_lookBack; // k
    std::vector<int64_t> m_warmUp;   // w
    std::vector<int64_t> m_offsetO;  // o
    std::vector<int64_t> m_offsetQ;  // q
    std::vector<size_t> m_offsets;   // of each needed series in the arena
    std::vector<uint8_t> m_carryKind;
    std::vector<int> m_carryIndex; // first carry of a node, -1 for none
    std::vector<int> m_start;      // local bar each node starts at
    std::vector<double> m_carryIn; // carries each node starts from
    std::vector<double> m_snapshot;
    std::vector<double> m_arena;
    std::vector<int> m_window; // sliding windows' index queue
    size_t m_nMemoryLimit = SIZE_MAX;
    int m_nReach = 0;
    int64_t m_nLookBack = 0;
    int64_t m_nBase = 0;    // absolute index of local bar 0
    int m_nSnapshot = -1;   // local bar the carries are kept after
    int m_nRulesCarry = -1; // first carry of the trading rules
};
