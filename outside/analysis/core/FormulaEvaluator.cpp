/*
 * Evaluates a compiled formula over a block of price bars, a whole series per node. Prepare has to
 * come first: it works out constants, reach, buffers and carry slots, which Run then relies on.
 * Run checks where to continue, computes the nodes in index order so that arguments are ready
 * before their users, and writes lines, flags or trade signals. Undefined values travel as NaN.
 * Operations with a memory start from a carry and leave a new one in m_snapshot, so a later run
 * can go on without recomputing the whole history.
 */
#include "FormulaEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace
{
// The mark of an undefined value. Ordered comparisons with it are false, so several tests below
// are written as !(x > 0) to catch it together with the bad numbers.
const double NaN = std::numeric_limits<double>::quiet_NaN();
// Lies outside the range of plus or minus 1e12 that Length gives for numbers. Being negative, it
// also fails the n > 0 tests in Prepare.
const int64_t NO_LENGTH = INT64_MIN;
// Offsets are counted far enough to see a reach beyond 65535, no further.
const int64_t OFFSET_CAP = int64_t(1) << 40;

// An overflow to infinity becomes undefined here, otherwise later comparisons would treat it as a
// real value.
inline double Finite(double x)
{
    return std::isfinite(x) ? x : NaN;
}
inline bool IsTrue(double x)
{
    // NaN != 0 is true in C++, so without the first test an undefined condition would count as
    // met.
    return !std::isnan(x) && x != 0;
}

// Copied with memcpy because a byte pointer gives no promise of the alignment the struct needs.
FormulaBarView BarAt(const unsigned char* pBars, int i)
{
    FormulaBarView bar;
    memcpy(&bar, pBars + size_t(i) * sizeof(FormulaBarView), sizeof(bar));
    return bar;
}

// Days since 1970-01-01 -> civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    // Moves day 0 to 0000-03-01, so that a leap day is the last day of its year. Day 0 of 1970
    // traces as 719468, era 4, day 135080 of the era, year 369 of it, day 306 of that year, month
    // index 10, which gives 1970-01-01.
    z += 719468;
    // 400 years have 146097 days. The subtraction for negative z turns the truncating division
    // into one that rounds down.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March as 0, so January and February are 10 and 11 and belong to the
    // next civil year, which the last line adds.
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// A bar time at Beijing time (UTC+8), by arithmetic: never the host's zone.
struct BeijingTime
{
    int nYear, nMonth, nDay, nHour, nMinute, nWeekday;
};
BeijingTime ToBeijing(int32_t time)
{
    // Widened to 64 bits before the eight hours are added, since a time near the top of int32_t
    // would overflow. Time 0 becomes 1970-01-01 08:00, weekday 4.
    const int64_t nLocal = int64_t(time) + 8 * 3600;
    int64_t nDays = nLocal / 86400;
    int64_t nSeconds = nLocal % 86400;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder. Time
    // -32400 gives -3600 seconds on day 0, which is corrected to 23:00 on day -1.
    if (nSeconds < 0)
    {
        nSeconds += 86400;
        nDays--;
    }
    BeijingTime bt;
    CivilFromDays(nDays, bt.nYear, bt.nMonth, bt.nDay);
    bt.nHour = int(nSeconds / 3600);
    bt.nMinute = int(nSeconds % 3600 / 60);
    // The second modulo keeps days before 1970 within 0 to 6, where 0 is Sunday.
    bt.nWeekday = int(((nDays + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
    return bt;
}

int DaysInMonth(int nYear, int nMonth)
{
    static const int s_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February has 29 days in 2000 and 2024 but 28 in 1900.
    if (nMonth == 2 && ((nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0))
        return 29;
    return s_days[(nMonth - 1) % 12];
}

// A price of bar t (NaN for a placeholder bar), divided by the scale.
inline double PriceAt(const unsigned char* pBars, int t, size_t nOffset, double fScale)
{
    // nOffset has to be that of a 4-byte integer field. Prepare replaces a scale that is not
    // positive and finite by 1, so the division below has a usable divisor.
    const unsigned char* pBar = pBars + size_t(t) * sizeof(FormulaBarView);
    int32_t nPrice;
    memcpy(&nPrice, pBar + nOffset, sizeof(nPrice));
    return pBar[offsetof(FormulaBarView, m_byInvalid)] != 0 ? NaN : Finite(nPrice / fScale);
}

// Searches the function table from the start. For an op that is not in it the result is nullptr,
// which Prepare takes as no look-back, no warm-up and no arguments read as constants.
const FormulaFunctionInfo* FunctionOfOp(FormulaOp op)
{
    for (const FormulaFunctionInfo& info : g_formulaFunctions)
    {
        if (info.op == op)
            return &info;
    }
    return nullptr;
}

// A sum with the rounding error of each addition kept beside it
// (compensated summation), so that adding and later subtracting the same
// values gives back the sum of the others to the last bit in practice.
struct WindowSum
{
    double fSum = 0;
    double fError = 0;
    // The rounding error of each addition, taken exactly without a branch
    // (the same error whichever operand is larger).
    void Add(double x)
    {
        // fPart is the part of x that really entered the sum; the two differences are what was
        // lost. Adding 1e16, 1 and -1e16 leaves fSum at 0 and fError at 1, so Value is 1. Compiler
        // options that regroup floating-point terms would cancel the correction.
        const double fNew = fSum + x;
        const double fPart = fNew - fSum;
        fError += (fSum - (fNew - fPart)) + (x - fPart);
        fSum = fNew;
    }
    double Value() const
    {
        return fSum + fError;
    }
};

// Lengths go up to 1e12 and add up along a chain of nodes; capping after each addition keeps the
// sums far from overflowing int64_t.
int64_t Cap(int64_t n)
{
    return n > OFFSET_CAP ? OFFSET_CAP : n;
}
}

// Takes both opening times before both closing times, as HHMM numbers. 930, 1300, 1130 and 1500
// give 120 + 120 = 240 minutes. A total that is not positive or is over 100000 is replaced by 240.
int CFormulaEvaluator::SessionMinutes(int nAmOpen, int nPmOpen, int nAmClose, int nPmClose)
{
    auto minutes = [](int nHhmm) { return int64_t(nHhmm / 100) * 60 + nHhmm % 100; };
    const int64_t nMinutes = (minutes(nAmClose) - minutes(nAmOpen)) + (minutes(nPmClose) - minutes(nPmOpen));
    return nMinutes <= 0 || nMinutes > 100000 ? 240 : int(nMinutes);
}

// Reads a length argument from the constants Prepare has computed. A node that is not constant
// still holds NaN there and so gives NO_LENGTH. The clamp comes before the cast because converting
// a double outside the range of int64_t is undefined.
int64_t CFormulaEvaluator::Length(int nNode) const
{
    const double x = m_scalars[nNode];
    if (std::isnan(x))
        return NO_LENGTH;
    if (x >= 1e12)
        return int64_t(1e12);
    if (x <= -1e12)
        return -int64_t(1e12);
    // 20.9 becomes 20, and -0.5 becomes 0, which SUM, HHV, LLV and COUNT take as "from the first
    // bar".
    return int64_t(x); // truncated toward 0
}

// Does the work that does not need the bars. pnParams must hold as many values as the program has
// parameters. Throws std::bad_alloc when the buffers would pass the memory limit.
void CFormulaEvaluator::Prepare(const CFormulaProgram& program, int nCount, const int* pnParams,
                                const FormulaCallSettings& settings, const FormulaTradeRules* pRules)
{
    // The address is kept, so the program has to outlive the Run calls that follow.
    m_pProgram = &program;
    m_pBars = nullptr;
    m_nCount = nCount;
    // Trading rules count for trade formulas alone; in other cases m_rules is reset, so no values
    // of an earlier call remain.
    m_bRules = pRules != nullptr && program.m_nKind == FORMULA_CORE_KIND_TRADE;
    m_rules = m_bRules ? *pRules : FormulaTradeRules();
    m_settings = settings;
    // Written with ! so that a NaN scale is replaced too.
    if (!(m_settings.fPriceScale > 0) || !std::isfinite(m_settings.fPriceScale))
        m_settings.fPriceScale = 1;
    const int nNodes = static_cast<int>(program.m_nodes.size());
    m_scalars.assign(nNodes, NaN);
    m_needed.assign(nNodes, 0);
    m_lookBack.assign(nNodes, 0);
    m_warmUp.assign(nNodes, 0);
    // -1 marks a node that no output depends on; step 2 skips it and it gets no buffer.
    m_offsetO.assign(nNodes, -1);
    m_offsetQ.assign(nNodes, -1);
    m_offsets.assign(nNodes, 0);
    m_carryKind.assign(nNodes, CARRY_NONE);
    m_carryIndex.assign(nNodes, -1);
    m_start.assign(nNodes, 0);
    m_nBase = 0;
    // Carries are saved as of the last bar but one, so that a following run can compute the last
    // bar again with new data. With a single bar this is -1, the state before any bar.
    m_nSnapshot = nCount - 2;

    // 1. Parameters and everything constant for the call.
    for (int v = 0; v < nNodes; v++)
    {
        const FormulaNode& node = program.m_nodes[v];
        if (!node.bScalar)
            continue;
        if (node.op == FOP_CONST)
            m_scalars[v] = node.fConst;
        else if (node.op == FOP_PARAM)
            m_scalars[v] = node.nParam >= 0 && node.nParam < program.m_nParams ? pnParams[node.nParam] : NaN;
        else
        {
            // Pointwise operations on constants: one bar's worth of the series code.
            double fOut = NaN;
            // Works because arguments have lower indexes than their users, so their constants are
            // already filled in. m_pBars is null at this point: an op that reads bars must not be
            // marked bScalar.
            EvaluateNode(program, v, &fOut);
            m_scalars[v] = fOut;
        }
    }

    // 2. Look-back and warm-up of each node; offsets from the outputs down.
    for (int v : program.m_outputs)
    {
        // An output is needed at the current bar itself. m_offsetO counts how many bars further
        // back a node must be known by look-back alone, m_offsetQ the same with warm-up added.
        m_offsetO[v] = 0;
        m_offsetQ[v] = 0;
    }
    int64_t nR = 0, nQ = 0;
    // Runs from users down to arguments, so a node's offsets are final when it is reached. An
    // output with k = 3 over an argument with k = 4 gives that argument offset 3, its own inputs
    // offset 7, and nR = 7.
    for (int v = nNodes - 1; v >= 0; v--)
    {
        if (m_offsetO[v] < 0)
            continue;
        const FormulaNode& node = program.m_nodes[v];
        int64_t k = 0, w = 0;
        const FormulaFunctionInfo* pInfo = FunctionOfOp(node.op);
        if (pInfo != nullptr && !node.bScalar)
        {
            const int64_t n = node.nArgs >= 2 ? Length(node.nArg[1]) : 0;
            const int64_t n0 = node.nArgs >= 1 ? Length(node.nArg[0]) : 0;
            switch (pInfo->lookBack)
            {
            case FLB_N:
                // Zero, negative and undefined lengths add no look-back; for some functions 0
                // means cumulative, and its history then comes from a carry.
                k = n > 0 ? n : 0;
                break;
            case FLB_N1:
                k = n > 1 ? n - 1 : 0;
                break;
            case FLB_ONE:
                k = 1;
                break;
            case FLB_SAR:
                // At least 2 whatever N is, since each step of SAR looks at the two bars before
                // it.
                k = n0 != NO_LENGTH && n0 - 1 > 2 ? n0 - 1 : 2;
                break;
            default:
                break;
            }
            switch (pInfo->warmUp)
            {
            case FWU_EMA:
                // An EMA depends on its whole past, with fading weight; five lengths are allowed
                // for it to settle, 60 bars for N = 12.
                w = n > 0 ? 5 * std::min<int64_t>(n, 1000) : 0;
                break;
            case FWU_SMA:
            {
                const int64_t m = node.nArgs >= 3 ? Length(node.nArg[2]) : 0;
                // Ten times N / M, rounded up: N = 9 and M = 3 give (90 + 2) / 3 = 30. Invalid
                // pairs give an undefined series and need no warm-up.
                w = n > 0 && m > 0 && m <= n ? (10 * std::min<int64_t>(n, 100000) + m - 1) / m : 0;
                break;
            }
            case FWU_DMA:
            {
                const FormulaNode& a = program.m_nodes[node.nArg[1]];
                const double fA = a.bScalar ? m_scalars[node.nArg[1]] : NaN;
                // A constant weight of 0.25 gives 10 / 0.25 = 40 bars. A weight that varies by
                // bar, or lies outside its range, is given a flat 100.
                w = a.bScalar && fA > 0 && fA <= 1 ? int64_t(std::ceil(10 / fA)) : 100;
                break;
            }
            case FWU_100:
                w = 100;
                break;
            default:
                break;
            }
            w = std::min<int64_t>(w, FORMULA_WARMUP_MAX);
        }
        k = Cap(k);
        m_lookBack[v] = k;
        m_warmUp[v] = w;
        nR = std::max(nR, Cap(m_offsetO[v] + k));
        nQ = std::max(nQ, Cap(m_offsetQ[v] + k + w));
        m_needed[v] = 1;
        for (int i = 0; i < node.nArgs; i++)
        {
            const int c = node.nArg[i];
            // A node shared by several users keeps the largest distance, so that it reaches back
            // far enough for the most demanding one.
            m_offsetO[c] = std::max(m_offsetO[c], Cap(m_offsetO[v] + k));
            m_offsetQ[c] = std::max(m_offsetQ[c], Cap(m_offsetQ[v] + k + w));
        }
    }
    m_nLookBack = nR;
    // The number of bars including the current one, at least 2. The warm-up may raise it, but not
    // past nCount - 1: with nCount = 500, nR = 19 and nQ = 120 it goes from 20 to 120.
    // FORMULA_REACH_MAX limits both.
    int64_t nReach = std::max<int64_t>(nR + 1, 2);
    nReach = std::max<int64_t>(nReach, std::min<int64_t>(nQ, int64_t(nCount) - 1));
    m_nReach = int(std::min<int64_t>(nReach, FORMULA_REACH_MAX));

    // 3. Buffers: a series for every needed node that is not a constant used
    // only as a length, and for constant outputs.
    std::vector<uint8_t>& series = m_series;
    series.assign(nNodes, 0);
    for (int v : program.m_outputs)
        series[v] = 1;
    for (int v = 0; v < nNodes; v++)
    {
        const FormulaNode& node = program.m_nodes[v];
        if (!m_needed[v] || node.bScalar)
            continue;
        series[v] = 1;
        const FormulaFunctionInfo* pInfo = FunctionOfOp(node.op);
        for (int i = 0; i < node.nArgs; i++)
        {
            // Bit i of byConstArgs marks argument i as one that is read from m_scalars. Such a
            // constant needs no array unless another user or an output wants it as a series.
            if (pInfo == nullptr || (pInfo->byConstArgs & (1u << i)) == 0)
                series[node.nArg[i]] = 1;
        }
    }
    size_t nArrays = 0;
    for (int v = 0; v < nNodes; v++)
    {
        // The arrays lie end to end in one arena, the first at offset 0. Nodes without a series
        // keep offset 0 as well, so m_series has to be checked before an offset is used.
        if (series[v])
            m_offsets[v] = size_t(nCount) * nArrays++;
    }
    // The extra nCount covers the queue in m_window. The limit is tested before anything is
    // resized.
    const size_t nBytes = (nArrays * size_t(nCount) + size_t(nCount)) * sizeof(double);
    if (nBytes > m_nMemoryLimit)
        throw std::bad_alloc();
    // The buffers grow but do not shrink, and they keep old contents. Bars of a series before the
    // node's start may therefore hold values of an earlier run.
    if (m_arena.size() < nArrays * size_t(nCount))
        m_arena.resize(nArrays * size_t(nCount));
    if (m_window.size() < size_t(nCount))
        m_window.resize(nCount);

    // 4. The carries, in node order, then the trading rules'.
    int nCarries = 0;
    // Slots are handed out in node order and their kind depends on the lengths. Carries therefore
    // fit a later run only if it is prepared with the same program and with parameters that give
    // the same layout.
    for (int v = 0; v < nNodes; v++)
    {
        const FormulaNode& node = program.m_nodes[v];
        if (!series[v] || node.bScalar)
            continue;
        CarryKind kind = CARRY_NONE;
        switch (node.op)
        {
        case FOP_EMA:
        case FOP_SMA:
        case FOP_DMA:
            kind = CARRY_SMOOTH;
            break;
        case FOP_SUM:
            // A window of fixed length can be rebuilt from the bars in the block. With length 0
            // the result depends on the whole history and has to be carried.
            kind = Length(node.nArg[1]) == 0 ? CARRY_SUM : CARRY_NONE;
            break;
        case FOP_HHV:
        case FOP_LLV:
            kind = Length(node.nArg[1]) == 0 ? CARRY_BEST : CARRY_NONE;
            break;
        case FOP_COUNT:
            kind = Length(node.nArg[1]) == 0 ? CARRY_COUNT : CARRY_NONE;
            break;
        case FOP_BARSLAST:
            kind = CARRY_BARSLAST;
            break;
        case FOP_SAR:
            kind = CARRY_SAR;
            break;
        default:
            break;
        }
        if (kind == CARRY_NONE)
            continue;
        m_carryKind[v] = kind;
        m_carryIndex[v] = nCarries;
        nCarries += CarrySize(kind);
    }
    m_nRulesCarry = -1;
    if (m_bRules)
    {
        // The trading state takes the last four slots, after those of the nodes.
        m_nRulesCarry = nCarries;
        nCarries += 4;
    }
    m_carryIn.assign(nCarries, 0);
    m_snapshot.assign(nCarries, 0);
}

// Returns false when the continuation does not fit, before anything is written to pResult. Needs a
// finished Prepare, and pBars must hold the nCount bars given there.
bool CFormulaEvaluator::Run(const unsigned char* pBars, const FormulaContinuation& continuation, void* pResult)
{
    m_pBars = pBars;
    if (!StartNodes(continuation))
        return false;
    const CFormulaProgram& program = *m_pProgram;
    const int nNodes = static_cast<int>(program.m_nodes.size());
    const int nCount = m_nCount;
    const std::vector<uint8_t>& series = m_series;
    // 4. Every series in one loop per node, children first.
    for (int v = 0; v < nNodes; v++)
    {
        if (!series[v])
            continue;
        double* pOut = m_arena.data() + m_offsets[v];
        // A constant fills the whole array from bar 0, independent of where the other nodes start.
        if (program.m_nodes[v].bScalar)
            std::fill(pOut, pOut + nCount, Finite(m_scalars[v]));
        else
            EvaluateNode(program, v, pOut);
    }
    // Results begin after the anchor; the bars up to it were computed for the nodes' sake at most.
    WriteResult(pBars, pResult, continuation.nAnchor + 1);
    return true;
}

// Sets the first bar and the incoming carry of each node. nAnchor is the local index of the last
// bar already done, -1 for a fresh run, and nBase is the absolute index of local bar 0. A fresh
// run must have base 0, and a continued one must bring carries if any slot exists.
bool CFormulaEvaluator::StartNodes(const FormulaContinuation& continuation)
{
    const int nNodes = static_cast<int>(m_pProgram->m_nodes.size());
    const int64_t nAnchor = continuation.nAnchor;
    const int64_t nBase = continuation.nBase;
    if (nAnchor < -1 || nAnchor >= m_nCount || nBase < 0 || (nAnchor < 0 && nBase != 0) ||
        (nAnchor >= 0 && continuation.pCarries == nullptr && !m_snapshot.empty()))
        return false;
    for (int v = 0; v < nNodes; v++)
    {
        if (!m_series[v] || m_pProgram->m_nodes[v].bScalar)
            continue;
        // The first bar the node computes: the one after anchor - o(v).
        const int64_t nLocal = nAnchor - m_offsetO[v] + 1;
        // A user that needs k earlier bars gives its argument an offset larger by k, so the
        // argument starts k bars sooner. With anchor 99, an output starts at 100 and an argument
        // with offset 4 at 96, which is what a window of 5 needs for its first bar.
        const int64_t nAbsolute = nBase + nLocal;
        const int nCarry = m_carryIndex[v];
        if (nAbsolute <= 0)
        {
            // Before the first bar: from the beginning, which is local bar 0 only without a base.
            if (nBase != 0)
                return false;
            m_start[v] = 0;
            if (nCarry >= 0)
                InitialCarry(v, &m_carryIn[nCarry]);
            continue;
        }
        // The node would have to start before the block: too few bars were passed in front of the
        // anchor.
        if (nLocal < 0)
            return false;
        m_start[v] = static_cast<int>(nLocal);
        if (nCarry >= 0)
        {
            const double* pCarry = continuation.pCarries + nCarry;
            // Carries come from the caller, so impossible values are refused here before they
            // reach the casts and the recurrences.
            if (!ValidCarry(v, pCarry, nAbsolute))
                return false;
            std::copy(pCarry, pCarry + CarrySize(CarryKind(m_carryKind[v])), &m_carryIn[nCarry]);
        }
    }
    if (m_nRulesCarry >= 0)
    {
        double* pCarry = &m_carryIn[m_nRulesCarry];
        if (nAnchor < 0)
            std::fill(pCarry, pCarry + 4, 0.0);
        else
        {
            // Position (0 flat, 1 long), entry close, highest close since, profit stop armed.
            const double* pIn = continuation.pCarries + m_nRulesCarry;
            // The comparisons with 0 and 1 also refuse NaN in the two flags.
            const bool bValid = (pIn[0] == 0 || pIn[0] == 1) && std::isfinite(pIn[1]) && std::isfinite(pIn[2]) &&
                                (pIn[3] == 0 || pIn[3] == 1);
            if (!bValid)
                return false;
            std::copy(pIn, pIn + 4, pCarry);
        }
    }
    // Set once the checks have passed; EvaluateNode uses it to turn local bars into absolute ones.
    m_nBase = nBase;
    return true;
}

// The state before the first bar. NaN stands for "no defined value yet" and -1 for "no true bar
// yet", since 0 would be a valid sum and a valid bar index.
void CFormulaEvaluator::InitialCarry(int nNode, double* pCarry) const
{
    switch (m_carryKind[nNode])
    {
    case CARRY_SMOOTH:
    case CARRY_SUM:
    case CARRY_BEST:
        pCarry[0] = NaN;
        break;
    case CARRY_COUNT:
        pCarry[0] = 0;
        break;
    case CARRY_BARSLAST:
        pCarry[0] = -1;
        break;
    case CARRY_SAR:
        pCarry[0] = pCarry[1] = pCarry[2] = pCarry[3] = 0;
        break;
    default:
        break;
    }
}

bool CFormulaEvaluator::ValidCarry(int nNode, const double* pCarry, int64_t nStart) const
{
    // nStart is the absolute bar the node continues at: the carry is the one
    // left after bar nStart - 1.
    const double x = pCarry[0];
    // Accepts whole numbers within the limits. NaN fails the first comparison.
    auto isIndex = [](double f, double fMin, double fMax) { return f >= fMin && f <= fMax && f == std::floor(f); };
    switch (m_carryKind[nNode])
    {
    case CARRY_SMOOTH:
    case CARRY_BEST:
        // NaN is a proper state here, but an infinity is not: the smoothing starts again on
        // overflow instead of keeping one.
        return !std::isinf(x);
    case CARRY_SUM:
        // Plus infinity is the mark of an overflowed sum. Minus infinity is not a value the sum
        // leaves.
        return x != -std::numeric_limits<double>::infinity();
    case CARRY_COUNT:
        // No more true bars than the nStart bars that have gone by.
        return isIndex(x, 0, double(nStart));
    case CARRY_BARSLAST:
        return isIndex(x, -1, double(nStart - 1));
    case CARRY_SAR:
    {
        const FormulaNode& node = m_pProgram->m_nodes[nNode];
        const int64_t N = Length(node.nArg[0]);
        // SAR gets its first value at absolute bar N - 1, so stage 0 must hold exactly before it.
        // With N = 10, a node continuing at bar 9 must carry stage 0, and one continuing at bar 10
        // must not.
        const bool bBeforeFirst = N == NO_LENGTH || N < 1 || nStart - 1 < N - 1;
        if (!isIndex(x, 0, 3) || bBeforeFirst != (x == 0))
            return false;
        // Stages 1 and 2 go on from SAR, extreme and factor, so these have to be finite; stages 0
        // and 3 do not use them.
        return x == 3 || x == 0 || (std::isfinite(pCarry[1]) && std::isfinite(pCarry[2]) && std::isfinite(pCarry[3]));
    }
    default:
        return true;
    }
}

// Computes one node: a single value in Prepare when it is constant, else the bars from its start
// to the end of the block. The argument series must be complete. Bars of pOut before the start are
// left untouched.
void CFormulaEvaluator::EvaluateNode(const CFormulaProgram& program, int nNode, double* pOut)
{
    const FormulaNode& node = program.m_nodes[nNode];
    // A constant node computes one value from its arguments' constants.
    const bool bScalar = node.bScalar;
    const int n = bScalar ? 1 : m_nCount;
    double fArgs[3];
    const double* a = nullptr;
    const double* b = nullptr;
    const double* c = nullptr;
    if (bScalar)
    {
        for (int i = 0; i < node.nArgs; i++)
            fArgs[i] = m_scalars[node.nArg[i]];
        a = &fArgs[0];
        b = &fArgs[1];
        c = &fArgs[2];
    }
    else
    {
        if (node.nArgs >= 1)
            a = Arg(node.nArg[0]);
        if (node.nArgs >= 2)
            b = Arg(node.nArg[1]);
        if (node.nArgs >= 3)
            c = Arg(node.nArg[2]);
    }
    const unsigned char* pBars = m_pBars;
    const double fScale = m_settings.fPriceScale;
    // Local bar s is the first computed; absolute bar = B + local bar.
    const int s = bScalar ? 0 : m_start[nNode];
    const int64_t B = bScalar ? 0 : m_nBase;
    // A carrying node starts from pCarryIn and leaves its carry after local
    // bar nSave in pCarryOut (the one it started from when that is before s).
    const int nCarry = bScalar ? -1 : m_carryIndex[nNode];
    const double* pCarryIn = nCarry >= 0 ? &m_carryIn[nCarry] : nullptr;
    double* pCarryOut = nCarry >= 0 ? &m_snapshot[nCarry] : nullptr;
    // The carry is taken earlier by the node's offset. A run anchored at m_nSnapshot starts this
    // node at m_nSnapshot - o + 1, so it needs the state after the bar just before that.
    const int64_t nSave = bScalar ? -1 : int64_t(m_nSnapshot) - m_offsetO[nNode];
    // Runs step(t) over the node's bars and save() after local bar nSave.
    auto sweep = [&](auto step, auto save)
    {
        if (nSave < s)
            save();
        for (int t = s; t < n; t++)
        {
            step(t);
            if (t == nSave)
                save();
        }
    };
    switch (node.op)
    {
    case FOP_CONST:
    case FOP_PARAM:
        for (int t = s; t < n; t++)
            pOut[t] = Finite(m_scalars[nNode]);
        break;
    case FOP_CLOSE:
    case FOP_OPEN:
    case FOP_HIGH:
    case FOP_LOW:
    {
        const size_t nOffset = node.op == FOP_CLOSE  ? offsetof(FormulaBarView, m_nClose)
                               : node.op == FOP_OPEN ? offsetof(FormulaBarView, m_nOpen)
                               : node.op == FOP_HIGH ? offsetof(FormulaBarView, m_nHigh)
                                                     : offsetof(FormulaBarView, m_nLow);
        for (int t = s; t < n; t++)
            pOut[t] = PriceAt(pBars, t, nOffset, fScale);
        break;
    }
    case FOP_VOL:
    case FOP_AMOUNT:
    {
        const size_t nOffset =
            node.op == FOP_VOL ? offsetof(FormulaBarView, m_nVolume) : offsetof(FormulaBarView, m_nAmount);
        for (int t = s; t < n; t++)
        {
            const unsigned char* pBar = pBars + size_t(t) * sizeof(FormulaBarView);
            int32_t nValue;
            memcpy(&nValue, pBar + nOffset, sizeof(nValue));
            pOut[t] = pBar[offsetof(FormulaBarView, m_byInvalid)] != 0 ? NaN : double(nValue);
        }
        break;
    }
    case FOP_DATE:
    case FOP_TIME:
    case FOP_WEEKDAY:
        for (int t = s; t < n; t++)
        {
            const BeijingTime bt = ToBeijing(BarAt(pBars, t).m_time);
            // 2024-03-15 becomes 124 * 10000 + 315 = 1240315.
            if (node.op == FOP_DATE)
                pOut[t] = double(bt.nYear - 1900) * 10000 + bt.nMonth * 100 + bt.nDay;
            else if (node.op == FOP_TIME)
                pOut[t] = bt.nHour * 100 + bt.nMinute;
            else
                pOut[t] = bt.nWeekday;
        }
        break;
    case FOP_PERIOD:
        for (int t = s; t < n; t++)
            pOut[t] = m_settings.nPeriod;
        break;
    case FOP_VOLUNIT:
    {
        const int nPeriod = m_settings.nPeriod;
        // A session length that is not positive falls back to 240 minutes.
        const double fDay = m_settings.nSessionMinutes > 0 ? m_settings.nSessionMinutes : 240;
        for (int t = s; t < n; t++)
        {
            const FormulaBarView bar = BarAt(pBars, t);
            double fMinutes;
            if (nPeriod < 1440)
                fMinutes = nPeriod;
            else if (nPeriod == 1440)
                fMinutes = fDay;
            else if (nPeriod == 7200)
                fMinutes = 5 * fDay;
            else if (nPeriod == 28800)
            {
                const BeijingTime bt = ToBeijing(bar.m_time);
                // Counts the calendar days of the bar's month, not its trading days: with 240
                // minutes a day, February 2024 gives 29 * 240 = 6960.
                fMinutes = fDay * DaysInMonth(bt.nYear, bt.nMonth);
            }
            else
                fMinutes = fDay * nPeriod / 1440;
            // With a unit of 100, a daily bar of 240 minutes gives 24000, so a volume of 48000
            // yields 2. A unit of 0 yields an undefined value.
            const double fUnit = double(m_settings.nVolUnit) * fMinutes;
            pOut[t] = bar.m_byInvalid != 0 || fUnit == 0 ? NaN : Finite(bar.m_nVolume / fUnit);
        }
        break;
    }
    case FOP_EXCHRT:
        for (int t = s; t < n; t++)
        {
            const FormulaBarView bar = BarAt(pBars, t);
            pOut[t] = bar.m_byInvalid != 0 || m_settings.nTotalCurrency == 0
                          ? NaN
                          : Finite(bar.m_nVolume / double(m_settings.nTotalCurrency));
        }
        break;
    case FOP_REF:
    {
        // N = 0 gives the bar itself; with N = 3 a fresh run has its first value at bar 3, taken
        // from bar 0. NO_LENGTH is tested first, which keeps it out of the subtractions.
        const int64_t N = Length(node.nArg[1]);
        for (int t = s; t < n; t++)
            pOut[t] = N == NO_LENGTH || N < 0 || B + t - N < 0 || t - N < 0 ? NaN : a[t - N];
        break;
    }
    case FOP_MA:
    case FOP_SUM:
    case FOP_STD:
    case FOP_STDP:
    case FOP_AVEDEV:
    {
        const int64_t N = Length(node.nArg[1]);
        if (node.op == FOP_SUM && N == 0)
        {
            // The running sum of the defined values; carried as NaN before
            // the first value and +inf once it overflowed.
            double fSum = 0;
            bool bAny = false;
            if (std::isnan(pCarryIn[0]))
                bAny = false;
            else
            {
                bAny = true;
                // An overflowed sum goes on as NaN, and since NaN plus anything stays NaN it does
                // not recover. It is saved as infinity to tell it apart from a sum that has met no
                // value yet.
                fSum = std::isinf(pCarryIn[0]) ? NaN : pCarryIn[0];
            }
            sweep(
                [&](int t)
                {
                    if (!std::isnan(a[t]))
                    {
                        fSum = Finite(fSum + a[t]);
                        bAny = true;
                    }
                    pOut[t] = bAny ? fSum : NaN;
                },
                [&]
                { pCarryOut[0] = !bAny ? NaN : (std::isnan(fSum) ? std::numeric_limits<double>::infinity() : fSum); });
            break;
        }
        // One pass with running sums over the window: the value leaving and
        // the one entering per bar. The sums are compensated and kept about
        // K, a value of the window, so that sums of squares do not cancel;
        // they are rebuilt from the window after N slides, and not more often
        // than every 1,024 bars for short windows (no drift however long the
        // series, at a rebuild cost that stays small beside the slides), when the window starts again after an undefined
        // value, when a sum stops being finite and, for the deviations, when
        // the sums cancel.
        // The loop is made once per operation, so that a plain average does
        // not pay for the deviations' branches on every bar.
        auto windowPass = [&](auto opTag)
        {
            constexpr FormulaOp OP = decltype(opTag)::value;
            constexpr bool bDeviation = OP == FOP_STD || OP == FOP_STDP || OP == FOP_AVEDEV;
            constexpr bool bSquares = OP == FOP_STD || OP == FOP_STDP;
            int64_t nLastNaN = -1;
            if (N != NO_LENGTH && N >= 1)
            {
                // Looks for an undefined value in the N - 1 bars before the start; the first
                // windows still contain them.
                for (int64_t i = std::max<int64_t>(0, int64_t(s) - N + 1); i < s; i++)
                {
                    if (std::isnan(a[i]))
                        nLastNaN = i;
                }
            }
            WindowSum sum1, sum2; // of x - K and of (x - K)^2
            double K = 0;
            bool bHave = false; // the sums hold the window ending at the previous bar
            int64_t nSlides = 0;
            auto rebuild = [&](int t)
            {
                // Deviations are taken about the current value, which keeps the squares small when
                // prices are large against their spread. Averages and sums use 0, and the plain
                // sum depends on it, as it does not add K back.
                K = bDeviation ? a[t] : 0;
                sum1 = WindowSum();
                sum2 = WindowSum();
                for (int64_t i = t - N + 1; i <= t; i++)
                {
                    const double d = a[i] - K;
                    sum1.Add(d);
                    if constexpr (bSquares)
                        sum2.Add(d * d);
                }
                nSlides = 0;
            };
            const double fN = double(N);
            // A window of 20 is rebuilt after 1024 slides, one of 5000 after 5000.
            const int64_t nRebuildAfter = std::max<int64_t>(N, 1024);
            for (int t = s; t < n; t++)
            {
                if (std::isnan(a[t]))
                    nLastNaN = t;
                // The window covers bars t - N + 1 to t. With N = 5 at bar 10, an undefined bar 5
                // has just left it while bar 6 still spoils it. STD divides by N - 1 and so needs
                // two values.
                if (N == NO_LENGTH || N < 1 || B + t < N - 1 || t < N - 1 || nLastNaN > t - N ||
                    (OP == FOP_STD && N < 2))
                {
                    pOut[t] = NaN;
                    bHave = false;
                    continue;
                }
                bool bSlid = false;
                if (bHave && nSlides < nRebuildAfter)
                {
                    // The value leaving exists and is defined, because bHave says that the window
                    // ending at the previous bar was complete.
                    const double fIn = a[t] - K, fOut = a[t - N] - K;
                    sum1.Add(fIn);
                    sum1.Add(-fOut);
                    if constexpr (bSquares)
                    {
                        sum2.Add(fIn * fIn);
                        sum2.Add(-(fOut * fOut));
                    }
                    nSlides++;
                    bSlid = true;
                }
                else
                    rebuild(t);
                double fSum = sum1.Value();
                double fSquares = sum2.Value();
                // The sum of squared deviations from the mean. For 1, 2, 3 with K = 3 the
                // differences are -2, -1, 0, so the sum is -3, the squares 5 and the result 5 - 9
                // / 3 = 2. STD is then sqrt(2 / 2) = 1 and STDP sqrt(2 / 3).
                double fM2 = bSquares ? fSquares - fSum * (fSum / fN) : 0;
                // When less than a billionth of the squares is left, it is mostly rounding error,
                // so the window is summed again about a fresh K. Right after a rebuild this would
                // bring nothing new, hence bSlid.
                if (bSlid && (!std::isfinite(fSum) || !std::isfinite(fSquares) || (bSquares && fM2 < fSquares * 1e-9)))
                {
                    rebuild(t);
                    fSum = sum1.Value();
                    fSquares = sum2.Value();
                    fM2 = bSquares ? fSquares - fSum * (fSum / fN) : 0;
                }
                // Sums that are not finite cannot be slid further: the next bar has to rebuild.
                bHave = std::isfinite(fSum) && std::isfinite(fSquares);
                if (!bHave)
                {
                    pOut[t] = NaN;
                    continue;
                }
                if constexpr (OP == FOP_SUM)
                {
                    pOut[t] = Finite(fSum);
                    continue;
                }
                const double fMean = K + fSum / fN;
                if constexpr (!bDeviation)
                {
                    pOut[t] = Finite(fMean);
                    continue;
                }
                if constexpr (OP == FOP_AVEDEV)
                {
                    // The mean absolute deviation needs every value of the window;
                    // taken about K, where the differences are exact.
                    const double fShifted = fSum / fN;
                    double fDev = 0;
                    // Costs N steps per bar, unlike the other operations here, because the mean
                    // changes with each slide.
                    for (int64_t i = t - N + 1; i <= t; i++)
                        fDev += std::fabs((a[i] - K) - fShifted);
                    pOut[t] = Finite(fDev / fN);
                    continue;
                }
                // Rounding can leave a tiny negative number for equal values, and its square root
                // would be NaN.
                fM2 = std::max(fM2, 0.0);
                if constexpr (OP == FOP_STDP)
                    pOut[t] = Finite(std::sqrt(fM2 / fN));
                else
                    pOut[t] = Finite(std::sqrt(fM2 / double(N - 1)));
            }
        };
        // The op is passed as a type, which lets windowPass choose its branches with if constexpr.
        switch (node.op)
        {
        case FOP_MA:
            windowPass(std::integral_constant<FormulaOp, FOP_MA>());
            break;
        case FOP_SUM:
            windowPass(std::integral_constant<FormulaOp, FOP_SUM>());
            break;
        case FOP_STD:
            windowPass(std::integral_constant<FormulaOp, FOP_STD>());
            break;
        case FOP_STDP:
            windowPass(std::integral_constant<FormulaOp, FOP_STDP>());
            break;
        default:
            windowPass(std::integral_constant<FormulaOp, FOP_AVEDEV>());
            break;
        }
        break;
    }
    case FOP_EMA:
    case FOP_SMA:
    case FOP_DMA:
    {
        const int64_t N = node.op != FOP_DMA ? Length(node.nArg[1]) : 0;
        const int64_t M = node.op == FOP_SMA ? Length(node.nArg[2]) : 0;
        // With an invalid length the whole series is undefined and the carried Y passes through
        // unchanged.
        bool bValid = true;
        if (node.op == FOP_EMA)
            bValid = N != NO_LENGTH && N >= 1;
        else if (node.op == FOP_SMA)
            bValid = N != NO_LENGTH && M != NO_LENGTH && M > 0 && M <= N;
        // Carried as Y, NaN before the first defined value.
        double y = pCarryIn[0];
        bool bStarted = !std::isnan(y);
        sweep(
            [&](int t)
            {
                const double x = a[t];
                double fWeight = 0;
                if (node.op == FOP_DMA)
                {
                    fWeight = b[t];
                    // Written with ! so that an undefined weight is refused too.
                    if (!(fWeight > 0 && fWeight <= 1))
                    {
                        pOut[t] = NaN; // like an undefined X: Y is kept
                        return;
                    }
                }
                // A gap leaves Y as it was, and the smoothing goes on from it at the next defined
                // value.
                if (!bValid || std::isnan(x))
                {
                    pOut[t] = NaN;
                    return;
                }
                // The first defined value becomes Y itself. From then on, with Y = 10 and X = 14,
                // EMA of N = 3 gives (2 * 14 + 2 * 10) / 4 = 12, and SMA of N = 3 and M = 1 gives
                // (14 + 2 * 10) / 3 = 11.33.
                if (!bStarted)
                {
                    y = x;
                    bStarted = true;
                }
                else if (node.op == FOP_EMA)
                    y = (2 * x + double(N - 1) * y) / double(N + 1);
                else if (node.op == FOP_SMA)
                    y = (double(M) * x + double(N - M) * y) / double(N);
                else
                    y = fWeight * x + (1 - fWeight) * y;
                if (!std::isfinite(y))
                {
                    // An overflow ends the smoothing: it starts again at the next defined value.
                    bStarted = false;
                    pOut[t] = NaN;
                    return;
                }
                pOut[t] = y;
            },
            [&] { pCarryOut[0] = bStarted ? y : NaN; });
        break;
    }
    case FOP_HHV:
    case FOP_LLV:
    {
        const int64_t N = Length(node.nArg[1]);
        const bool bMax = node.op == FOP_HHV;
        if (N == 0)
        {
            // Cumulative over the defined values.
            double fBest = pCarryIn[0];
            sweep(
                [&](int t)
                {
                    // Undefined values are skipped and the best so far is kept; before the first
                    // defined value the result is NaN.
                    if (!std::isnan(a[t]) && (std::isnan(fBest) || (bMax ? a[t] > fBest : a[t] < fBest)))
                        fBest = a[t];
                    pOut[t] = fBest;
                },
                [&] { pCarryOut[0] = fBest; });
            break;
        }
        if (N == NO_LENGTH || N < 0)
        {
            std::fill(pOut + s, pOut + n, NaN);
            break;
        }
        // A monotonic queue of indexes: exact, one pass. The window before the
        // first bar is queued first.
        int* pQueue = m_window.data();
        int nHead = 0, nTail = 0;
        int64_t nLastNaN = -1;
        // Keeps indexes whose values run from best to worst, so the front is the window's result.
        // HHV with N = 3 over 5, 3, 4, 2: the 4 removes the 3, the front gives 5 at bar 2, and at
        // bar 3 the 5 has left the window and the front gives 4.
        auto push = [&](int t)
        {
            if (std::isnan(a[t]))
            {
                nLastNaN = t;
                // A window with an undefined value has no result, and the bars queued before it
                // leave the window earlier than it does, so they can be dropped.
                nHead = nTail = 0;
            }
            else
            {
                while (nTail > nHead && (bMax ? a[pQueue[nTail - 1]] <= a[t] : a[pQueue[nTail - 1]] >= a[t]))
                    nTail--;
                pQueue[nTail++] = t;
            }
            while (nTail > nHead && pQueue[nHead] <= t - N)
                nHead++;
        };
        for (int64_t t = std::max<int64_t>(0, int64_t(s) - N + 1); t < s; t++)
            push(int(t));
        for (int t = s; t < n; t++)
        {
            push(t);
            // Undefined until N bars exist and until the last undefined value has left the window.
            // With N = 0 already handled above, the front is otherwise the exact best value.
            pOut[t] = B + t < N - 1 || t < N - 1 || nLastNaN > t - N || nTail == nHead ? NaN : a[pQueue[nHead]];
        }
        break;
    }
    case FOP_COUNT:
    {
        const int64_t N = Length(node.nArg[1]);
        if (N == NO_LENGTH || N < 0)
        {
            std::fill(pOut + s, pOut + n, NaN);
            break;
        }
        if (N == 0)
        {
            // Counts from the first bar: carried.
            int64_t nTrue = int64_t(pCarryIn[0]);
            sweep(
                [&](int t)
                {
                    nTrue += IsTrue(a[t]) ? 1 : 0;
                    pOut[t] = double(nTrue);
                },
                [&] { pCarryOut[0] = double(nTrue); });
            break;
        }
        // The window before the first bar, then one in and one out per bar.
        int64_t nTrue = 0;
        // Undefined conditions count as not met here; they do not make the count undefined.
        for (int64_t i = std::max<int64_t>(0, int64_t(s) - N + 1); i < s; i++)
            nTrue += IsTrue(a[i]) ? 1 : 0;
        for (int t = s; t < n; t++)
        {
            nTrue += IsTrue(a[t]) ? 1 : 0;
            pOut[t] = B + t < N - 1 ? NaN : double(nTrue);
            // The oldest bar is taken out after the output, ready for the next window: with N = 3,
            // bar 5 counts bars 3 to 5 and then drops bar 3.
            if (t - N + 1 >= 0)
                nTrue -= IsTrue(a[t - N + 1]) ? 1 : 0;
        }
        break;
    }
    case FOP_BARSLAST:
    {
        // The absolute index of the last true bar, -1 for none.
        int64_t nLast = int64_t(pCarryIn[0]);
        sweep(
            [&](int t)
            {
                if (IsTrue(a[t]))
                    nLast = B + t;
                pOut[t] = nLast < 0 ? NaN : double(B + t - nLast);
            },
            [&] { pCarryOut[0] = double(nLast); });
        break;
    }
    case FOP_BARPOS:
        // The position within the whole history, from 1, not within the block.
        for (int t = s; t < n; t++)
            pOut[t] = double(B + t + 1);
        break;
    case FOP_IF:
        // An undefined value in the branch that is not taken does not matter.
        for (int t = s; t < n; t++)
            pOut[t] = std::isnan(a[t]) ? NaN : (a[t] != 0 ? b[t] : c[t]);
        break;
    case FOP_NOT:
        for (int t = s; t < n; t++)
            pOut[t] = std::isnan(a[t]) ? NaN : (a[t] == 0 ? 1 : 0);
        break;
    case FOP_BETWEEN:
        for (int t = s; t < n; t++)
        {
            if (std::isnan(a[t]) || std::isnan(b[t]) || std::isnan(c[t]))
                pOut[t] = NaN;
            else
                pOut[t] = std::min(b[t], c[t]) <= a[t] && a[t] <= std::max(b[t], c[t]) ? 1 : 0;
        }
        break;
    case FOP_CROSS:
        for (int t = s; t < n; t++)
        {
            // Needs the previous bar of both series. Equality there counts as not yet above: 10
            // then 12 against 10 then 11 is a crossing.
            if (B + t < 1 || t < 1 || std::isnan(a[t]) || std::isnan(b[t]) || std::isnan(a[t - 1]) ||
                std::isnan(b[t - 1]))
                pOut[t] = NaN;
            else
                pOut[t] = a[t] > b[t] && a[t - 1] <= b[t - 1] ? 1 : 0;
        }
        break;
    case FOP_ABS:
        for (int t = s; t < n; t++)
            pOut[t] = std::fabs(a[t]);
        break;
    case FOP_SQRT:
        // An undefined argument fails the comparison and takes the NaN branch; the logarithms
        // below work the same way.
        for (int t = s; t < n; t++)
            pOut[t] = a[t] >= 0 ? std::sqrt(a[t]) : NaN;
        break;
    case FOP_LN:
        for (int t = s; t < n; t++)
            pOut[t] = a[t] > 0 ? Finite(std::log(a[t])) : NaN;
        break;
    case FOP_LOG:
        for (int t = s; t < n; t++)
            pOut[t] = a[t] > 0 ? Finite(std::log10(a[t])) : NaN;
        break;
    case FOP_EXP:
        for (int t = s; t < n; t++)
            pOut[t] = Finite(std::exp(a[t]));
        break;
    case FOP_SGN:
        for (int t = s; t < n; t++)
            pOut[t] = std::isnan(a[t]) ? NaN : (a[t] > 0 ? 1 : (a[t] < 0 ? -1 : 0));
        break;
    case FOP_INTPART:
        for (int t = s; t < n; t++)
            pOut[t] = std::trunc(a[t]);
        break;
    case FOP_MAX:
        // std::max with a NaN returns one or the other operand depending on their order, so
        // undefined values are tested first; MIN does the same.
        for (int t = s; t < n; t++)
            pOut[t] = std::isnan(a[t]) || std::isnan(b[t]) ? NaN : std::max(a[t], b[t]);
        break;
    case FOP_MIN:
        for (int t = s; t < n; t++)
            pOut[t] = std::isnan(a[t]) || std::isnan(b[t]) ? NaN : std::min(a[t], b[t]);
        break;
    case FOP_POW:
        for (int t = s; t < n; t++)
            pOut[t] = Finite(std::pow(a[t], b[t]));
        break;
    case FOP_MOD:
        // The result takes the sign of the first operand: -7 and 3 give -1.
        for (int t = s; t < n; t++)
            pOut[t] = b[t] == 0 ? NaN : Finite(std::fmod(a[t], b[t]));
        break;
    case FOP_SAR:
    {
        const int64_t N = Length(node.nArg[0]);
        // Step and limit are given in percent: a step of 2 is a factor of 0.02.
        const double fStep = m_scalars[node.nArg[1]] / 100;
        const double fMax = m_scalars[node.nArg[2]] / 100;
        // Carried: stage (0 before the first value, 1 up, 2 down, 3 no more
        // values), SAR, extreme and factor.
        int nStage = int(pCarryIn[0]);
        double fSar = pCarryIn[1], fExtreme = pCarryIn[2], fFactor = pCarryIn[3];
        // N > B + n means that the history ends before the first SAR value would be due.
        const bool bDefined = !(N == NO_LENGTH || N < 1 || N > B + n || std::isnan(fStep) || std::isnan(fMax));
        auto price = [&](int t, size_t nOffset) { return PriceAt(pBars, t, nOffset, fScale); };
        const size_t HIGH = offsetof(FormulaBarView, m_nHigh);
        const size_t LOW = offsetof(FormulaBarView, m_nLow);
        const size_t CLOSE = offsetof(FormulaBarView, m_nClose);
        const int64_t t0 = N - 1; // absolute
        sweep(
            [&](int t)
            {
                pOut[t] = NaN;
                const int64_t T = B + t;
                // Stage 3 is final. Without valid parameters stage 0 stays as it is and no value
                // appears.
                if (nStage == 3 || T < t0 || (nStage == 0 && !bDefined))
                    return;
                if (nStage == 0)
                {
                    // T == t0, and local bar 0 is absolute bar 0 (the start
                    // check leaves no other way here).
                    const double fFirstClose = price(0, CLOSE);
                    const double fCloseT0 = price(t, CLOSE);
                    double fLow = NaN, fHigh = NaN;
                    // The start needs highs and lows from absolute bar 0 up to here and both
                    // closes. One undefined bar among them ends the indicator for good, as stage
                    // 3.
                    bool bAll = B == 0 && T == t0 && !std::isnan(fFirstClose) && !std::isnan(fCloseT0);
                    for (int i = 0; i <= t && bAll; i++)
                    {
                        const double h = price(i, HIGH), l = price(i, LOW);
                        if (std::isnan(h) || std::isnan(l))
                            bAll = false;
                        else
                        {
                            fHigh = i == 0 ? h : std::max(fHigh, h);
                            fLow = i == 0 ? l : std::min(fLow, l);
                        }
                    }
                    if (!bAll)
                    {
                        nStage = 3;
                        return;
                    }
                    // An unchanged close counts as rising. A rise starts with SAR at the lowest
                    // low and the extreme at the highest high, a fall the other way round.
                    const bool bUp = fCloseT0 >= fFirstClose;
                    nStage = bUp ? 1 : 2;
                    fSar = bUp ? fLow : fHigh;
                    fExtreme = bUp ? fHigh : fLow;
                    fFactor = fStep;
                    pOut[t] = fSar;
                    return;
                }
                const double h = price(t, HIGH), l = price(t, LOW);
                const double h1 = price(t - 1, HIGH), l1 = price(t - 1, LOW);
                // At absolute bar 1 there is no second bar back, so the previous one is used
                // twice.
                const double h2 = T >= 2 ? price(t - 2, HIGH) : h1, l2 = T >= 2 ? price(t - 2, LOW) : l1;
                if (std::isnan(h) || std::isnan(l) || std::isnan(h1) || std::isnan(l1) || std::isnan(h2) ||
                    std::isnan(l2))
                    return; // no value; the state is kept
                // Moves SAR toward the extreme by the factor: SAR 10, extreme 12 and factor 0.02
                // give 10.04.
                double fNext = fSar + fFactor * (fExtreme - fSar);
                if (nStage == 1)
                {
                    // While rising, SAR may not pass the lows of the two previous bars. If the
                    // bar's low still falls below it, the direction turns: SAR jumps to the old
                    // extreme, the low becomes the new extreme and the factor starts again at the
                    // step.
                    fNext = std::min(fNext, std::min(l1, l2));
                    if (l < fNext)
                    {
                        nStage = 2;
                        fNext = fExtreme;
                        fExtreme = l;
                        fFactor = fStep;
                    }
                    else if (h > fExtreme)
                    {
                        // Each new extreme speeds SAR up by one step, as far as the limit.
                        fExtreme = h;
                        fFactor = std::min(fFactor + fStep, fMax);
                    }
                }
                else
                {
                    // The mirror of the rising case, with the highs of the two previous bars as
                    // the bound.
                    fNext = std::max(fNext, std::max(h1, h2));
                    if (h > fNext)
                    {
                        nStage = 1;
                        fNext = fExtreme;
                        fExtreme = h;
                        fFactor = fStep;
                    }
                    else if (l < fExtreme)
                    {
                        fExtreme = l;
                        fFactor = std::min(fFactor + fStep, fMax);
                    }
                }
                if (!std::isfinite(fNext))
                {
                    nStage = 3;
                    return;
                }
                fSar = fNext;
                pOut[t] = fSar;
            },
            [&]
            {
                pCarryOut[0] = nStage;
                // Stages 0 and 3 save zeros, so the carry holds no leftover numbers.
                pCarryOut[1] = nStage == 1 || nStage == 2 ? fSar : 0;
                pCarryOut[2] = nStage == 1 || nStage == 2 ? fExtreme : 0;
                pCarryOut[3] = nStage == 1 || nStage == 2 ? fFactor : 0;
            });
        break;
    }
    case FOP_NEG:
        for (int t = s; t < n; t++)
            pOut[t] = -a[t];
        break;
    case FOP_ADD:
        for (int t = s; t < n; t++)
            pOut[t] = Finite(a[t] + b[t]);
        break;
    case FOP_SUB:
        for (int t = s; t < n; t++)
            pOut[t] = Finite(a[t] - b[t]);
        break;
    case FOP_MUL:
        for (int t = s; t < n; t++)
            pOut[t] = Finite(a[t] * b[t]);
        break;
    case FOP_DIV:
        // Division by zero is undefined, also for 0 / 0.
        for (int t = s; t < n; t++)
            pOut[t] = b[t] == 0 ? NaN : Finite(a[t] / b[t]);
        break;
    case FOP_LT:
    case FOP_GT:
    case FOP_LE:
    case FOP_GE:
    case FOP_EQ:
    case FOP_NE:
        for (int t = s; t < n; t++)
        {
            const double x = a[t], y = b[t];
            bool bResult;
            switch (node.op)
            {
            case FOP_LT:
                bResult = x < y;
                break;
            case FOP_GT:
                bResult = x > y;
                break;
            case FOP_LE:
                bResult = x <= y;
                break;
            case FOP_GE:
                bResult = x >= y;
                break;
            case FOP_EQ:
                bResult = x == y;
                break;
            default:
                bResult = x != y;
                break;
            }
            // An undefined operand makes the comparison undefined; on its own, != would be true
            // for it.
            pOut[t] = std::isnan(x) || std::isnan(y) ? NaN : (bResult ? 1 : 0);
        }
        break;
    case FOP_AND:
        // No short cut: 0 AND undefined is undefined, and so is 1 OR undefined below.
        for (int t = s; t < n; t++)
            pOut[t] = std::isnan(a[t]) || std::isnan(b[t]) ? NaN : (a[t] != 0 && b[t] != 0 ? 1 : 0);
        break;
    case FOP_OR:
        for (int t = s; t < n; t++)
            pOut[t] = std::isnan(a[t]) || std::isnan(b[t]) ? NaN : (a[t] != 0 || b[t] != 0 ? 1 : 0);
        break;
    }
}

// Writes the result in the layout of the formula's kind: rows of floats for an indicator, one byte
// per bar otherwise. Bars before nFirst are written as no value or 0, because their series may be
// incomplete.
void CFormulaEvaluator::WriteResult(const unsigned char* pBars, void* pResult, int nFirst)
{
    const CFormulaProgram& program = *m_pProgram;
    const int nCount = m_nCount;
    unsigned char* pOut = static_cast<unsigned char*>(pResult);
    if (program.m_nKind == FORMULA_CORE_KIND_INDICATOR)
    {
        const size_t nLines = program.m_outputs.size();
        for (size_t i = 0; i < nLines; i++)
        {
            const double* pSeries = Series(program.m_outputs[i]);
            for (int t = 0; t < nCount; t++)
            {
                const double v = t < nFirst ? NaN : pSeries[t];
                // The comparison is false for NaN, so undefined values and magnitudes from 2^31 up
                // both become FORMULA_NO_VALUE.
                const float f = std::fabs(v) < 2147483648.0 ? static_cast<float>(v) : FORMULA_NO_VALUE;
                memcpy(pOut + (size_t(t) * (nLines + 1) + i) * 4, &f, 4);
            }
        }
        for (int t = 0; t < nCount; t++)
            memcpy(pOut + (size_t(t) * (nLines + 1) + nLines) * 4, pBars + size_t(t) * sizeof(FormulaBarView), 4);
        return;
    }
    memset(pOut, 0, size_t(nCount));
    if (program.m_nKind == FORMULA_CORE_KIND_TRADE)
    {
        for (size_t i = 0; i < program.m_outputs.size(); i++)
        {
            const double* pSeries = Series(program.m_outputs[i]);
            // m_signalBits runs parallel to m_outputs; several signals can share a bar's byte.
            const uint8_t byBit = program.m_signalBits[i];
            for (int t = nFirst; t < nCount; t++)
            {
                if (IsTrue(pSeries[t]))
                    pOut[t] |= byBit;
            }
        }
        // Has to follow the loop, since the rules read and change the signals of all outputs
        // together.
        if (m_bRules)
            ApplyTradeRules(pBars, pOut, nFirst);
        return;
    }
    // The last output decides; a program without outputs selects no bar.
    const double* pSeries = program.m_outputs.empty() ? nullptr : Series(program.m_outputs.back());
    for (int t = nFirst; t < nCount; t++)
        pOut[t] = pSeries != nullptr && IsTrue(pSeries[t]) ? 1 : 0;
}

// Follows one position through the new bars and edits their signal bytes in place. State comes
// from the last four carries and goes back to the snapshot, so a continued run knows an open
// position and its highest close.
void CFormulaEvaluator::ApplyTradeRules(const unsigned char* pBars, unsigned char* pOut, int nFirst)
{
    const double* pIn = &m_carryIn[m_nRulesCarry];
    bool bLong = pIn[0] == 1;
    double fEntry = pIn[1], fHigh = pIn[2];
    bool bArmed = pIn[3] == 1;
    double* pSave = &m_snapshot[m_nRulesCarry];
    // A flat position is saved as zeros; entry and high have a meaning while long.
    auto save = [&]
    {
        pSave[0] = bLong ? 1 : 0;
        pSave[1] = bLong ? fEntry : 0;
        pSave[2] = bLong ? fHigh : 0;
        pSave[3] = bLong && bArmed ? 1 : 0;
    };
    const uint8_t byCloses =
        FORMULA_SIGNAL_SELL | FORMULA_SIGNAL_STOPLOSS | FORMULA_SIGNAL_PROFIT | FORMULA_SIGNAL_PROFITSTOP;
    const size_t CLOSE = offsetof(FormulaBarView, m_nClose);
    // The snapshot lies before the first new bar, so the incoming state is what has to be saved.
    if (m_nSnapshot < nFirst)
        save();
    for (int t = nFirst; t < m_nCount; t++)
    {
        const double c = PriceAt(pBars, t, CLOSE, m_settings.fPriceScale);
        if (!bLong)
        {
            // Flat: a BUY opens at the close.
            if ((pOut[t] & FORMULA_SIGNAL_BUY) != 0 && !std::isnan(c))
            {
                bLong = true;
                fEntry = fHigh = c;
                bArmed = false;
            }
        }
        else
        {
            // Long: BUY is ignored; a formula sell closes; else the conditions in order.
            pOut[t] &= uint8_t(~FORMULA_SIGNAL_BUY);
            // A sell from the formula goes before the price rules and closes even on a bar without
            // a close.
            if ((pOut[t] & byCloses) != 0)
                bLong = false;
            else if (!std::isnan(c))
            {
                // Raised before the tests, so the drawdown is measured from a high that includes
                // this bar.
                fHigh = std::max(fHigh, c);
                const double fTarget = fEntry * (1 + m_rules.fProfit);
                // The loss limit is tested first. With an entry of 10 and fStopLoss = 0.1 it sells
                // at a close of 9 or less. A plain profit target with fProfit = 0.2 sells at 12,
                // but is left out when bProfitStop is set.
                if (m_rules.bStopLoss && c <= fEntry * (1 - m_rules.fStopLoss))
                {
                    pOut[t] |= FORMULA_SIGNAL_STOPLOSS;
                    bLong = false;
                }
                else if (m_rules.bProfit && !m_rules.bProfitStop && c >= fTarget)
                {
                    pOut[t] |= FORMULA_SIGNAL_PROFIT;
                    bLong = false;
                }
                else if (m_rules.bProfitStop)
                {
                    // Reaching the target arms the stop instead of selling, and it stays armed
                    // until the position ends. With a highest close of 15 and fDrawdown = 0.05 it
                    // then sells at 14.25 or less.
                    if (c >= fTarget)
                        bArmed = true;
                    if (bArmed && c <= fHigh * (1 - m_rules.fDrawdown))
                    {
                        pOut[t] |= FORMULA_SIGNAL_PROFITSTOP;
                        bLong = false;
                    }
                }
            }
        }
        // Saved after the bar's own signals have been applied, so a following run starts with the
        // next bar.
        if (t == m_nSnapshot)
            save();
    }
}
