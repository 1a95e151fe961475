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

class CFormulaEvaluator
{
public:
    // Bytes the arena may hold; a call that needs more fails as out of memory
    // (std::bad_alloc).
    void SetMemoryLimit(size_t nBytes) { m_nMemoryLimit = nBytes; }

    // Computes every node the outputs need over bars 0..nCount-1. pnParams
    // holds the program's parameter values. Throws std::bad_alloc.
    void Evaluate(const CFormulaProgram& program, const unsigned char* pBars, int nCount, const int* pnParams,
                  const FormulaCallSettings& settings);

    // The reach of the last call: bars a caller must give for the newest value
    // to be right, capped at 65535.
    int Reach() const { return m_nReach; }
    // The series of a node after Evaluate (nCount values).
    const double* Series(int nNode) const { return m_arena.data() + m_offsets[nNode]; }

    // Writes the result area: kind 0 L floats and the time bits per bar,
    // kinds 1 to 3 one byte per bar.
    void WriteResult(const CFormulaProgram& program, const unsigned char* pBars, int nCount, void* pResult) const;

    // The session length in minutes from hhmm times (240 when it comes to 0 or less).
    static int SessionMinutes(int nAmOpen, int nPmOpen, int nAmClose, int nPmClose);

private:
    void EvaluateNode(const CFormulaProgram& program, int nNode, double* pOut);
    double Scalar(int nNode) const { return m_scalars[nNode]; }
    const double* Arg(int nNode) const { return m_arena.data() + m_offsets[nNode]; }
    // A length argument folded to an integer; INT64_MIN when undefined.
    int64_t Length(int nNode) const;

    const unsigned char* m_pBars = nullptr;
    int m_nCount = 0;
    FormulaCallSettings m_settings;
    std::vector<double> m_scalars;
    std::vector<uint8_t> m_needed;   // 1 the node's series is needed
    std::vector<int64_t> m_lookBack; // k
    std::vector<int64_t> m_warmUp;   // w
    std::vector<int64_t> m_offsetO;  // o
    std::vector<int64_t> m_offsetQ;  // q
    std::vector<size_t> m_offsets;   // of each needed series in the arena
    std::vector<double> m_arena;
    std::vector<int> m_window; // sliding windows' index queue
    size_t m_nMemoryLimit = SIZE_MAX;
    int m_nReach = 0;
};
