/*
 * Checks formulas and computes them over bars, continuing from the caller's state where possible.
 * Program compiles a source once and keeps the program or the error in a list ordered by last use;
 * Check and Calculate both go through it. Calculate prepares the evaluator, hashes the inputs
 * other than the bars into a signature, lets ReadState decide whether the stored anchor bar still
 * fits, runs, and has WriteState store a new anchor. Evaluator and carry buffer are shared between
 * calls, so this order matters and calls must not overlap.
 */
#include "FormulaLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// The cache key: kind, text and parameter names (values stay symbolic).
std::string CacheKey(const FormulaSource& source)
{
    std::string strKey(1, static_cast<char>('0' + (source.nKind & 0x3F)));
    // Zero bytes part the pieces, so the names AB, C and A, BC give different keys.
    strKey += '\0';
    strKey += source.strText;
    for (int i = 0; i < source.nParams; i++)
    {
        strKey += '\0';
        strKey += source.strParamNames[i];
    }
    return strKey;
}

// FNV-1a, 32 bits.
struct Fnv
{
    uint32_t nHash = 2166136261u;
    void Add(const void* p, size_t n)
    {
        const unsigned char* pBytes = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++)
        {
            nHash ^= pBytes[i];
            nHash *= 16777619u;
        }
    }
    void AddInt(int64_t n) { Add(&n, sizeof(n)); }
    void AddText(const std::string& str) { Add(str.c_str(), str.size() + 1); }
};

// Hashes the nodes field by field, which keeps padding bytes out. Calculate adds the result to its
// signature, so a state is dropped when the same text compiles to a different program, for
// instance after SetIndicators.
uint32_t ShapeOf(const CFormulaProgram& program)
{
    Fnv fnv;
    fnv.AddInt(program.m_nKind);
    fnv.AddInt(program.m_nParams);
    for (const FormulaNode& node : program.m_nodes)
    {
        fnv.AddInt(node.op);
        fnv.AddInt(node.nArgs);
        fnv.Add(node.nArg, sizeof(node.nArg));
        fnv.Add(&node.fConst, sizeof(node.fConst));
        fnv.AddInt(node.nParam);
    }
    for (int v : program.m_outputs)
        fnv.AddInt(v);
    return fnv.nHash;
}

// State layout (floats): 0 format, 1-2 signature, 3-4 anchor time, 5 anchor
// absolute index, 6-7 anchor close, 8-9 anchor volume, 10 carry count, 11
// spare, 12+3i carry i (bits 0-21, 22-42, 43-63 of the double). Every slot
// holds an ordinary, integer-valued float.
const int STATE_FORMAT = 0;
const int STATE_SIGNATURE = 1;
const int STATE_TIME = 3;
const int STATE_INDEX = 5;
const int STATE_CLOSE = 6;
const int STATE_VOLUME = 8;
const int STATE_CARRIES = 10;
// Each carry takes three floats from here: 29 carries fill floats 12 to 98 and fit into
// STATE_FLOATS.
const int STATE_FIRST_CARRY = 12;
// Absolute indexes a float holds exactly.
const int64_t STATE_INDEX_MAX = int64_t(1) << 24;

// A float holds every integer exactly only up to 2^24, so 32 bits go into two slots: 70000 becomes
// 4464 and 1.
void PutHalves(float* pf, uint32_t n)
{
    pf[0] = static_cast<float>(n & 0xFFFF);
    pf[1] = static_cast<float>(n >> 16);
}
// An integer-valued float in [0, nMax].
bool GetField(float f, uint32_t nMax, uint32_t& n)
{
    // Written as a negated range so that NaN fails too. The check must precede the cast, which is
    // undefined for values that do not fit.
    if (!(f >= 0 && f <= float(nMax)) || f != std::floor(f))
        return false;
    n = static_cast<uint32_t>(f);
    return true;
}
bool GetHalves(const float* pf, uint32_t& n)
{
    uint32_t nLow, nHigh;
    if (!GetField(pf[0], 0xFFFF, nLow) || !GetField(pf[1], 0xFFFF, nHigh))
        return false;
    n = nLow | nHigh << 16;
    return true;
}
// Stores the bit pattern in parts of 22, 21 and 21 bits, each exact in a float, so GetCarry
// returns the same double bit for bit, infinities and NaN included.
void PutCarry(float* pf, double f)
{
    uint64_t nBits;
    memcpy(&nBits, &f, sizeof(nBits));
    pf[0] = static_cast<float>(nBits & 0x3FFFFF);
    pf[1] = static_cast<float>((nBits >> 22) & 0x1FFFFF);
    pf[2] = static_cast<float>(nBits >> 43);
}
bool GetCarry(const float* pf, double& f)
{
    uint32_t n0, n1, n2;
    if (!GetField(pf[0], 0x3FFFFF, n0) || !GetField(pf[1], 0x1FFFFF, n1) || !GetField(pf[2], 0x1FFFFF, n2))
        return false;
    const uint64_t nBits = uint64_t(n0) | uint64_t(n1) << 22 | uint64_t(n2) << 43;
    memcpy(&f, &nBits, sizeof(f));
    return true;
}

int32_t BarField(const unsigned char* pBars, int i, size_t nOffset)
{
    int32_t n;
    memcpy(&n, pBars + size_t(i) * sizeof(FormulaBarView) + nOffset, sizeof(n));
    return n;
}

// The trading rules of a 24-byte condition: flags at 11, thresholds in per
// mille at 12, 14 and 16 (little-endian).
FormulaTradeRules RulesOf(const uint8_t* pCondition)
{
    auto perMille = [&](int nOffset) { return (pCondition[nOffset] | pCondition[nOffset + 1] << 8) / 1000.0; };
    FormulaTradeRules rules;
    rules.bStopLoss = (pCondition[11] & 0x01) != 0;
    rules.bProfit = (pCondition[11] & 0x02) != 0;
    rules.bProfitStop = (pCondition[11] & 0x04) != 0;
    rules.fStopLoss = perMille(12);
    rules.fProfit = perMille(14);
    rules.fDrawdown = perMille(16);
    return rules;
}
}

CFormulaLibrary::CFormulaLibrary()
{
    m_settings.nSessionMinutes = CFormulaEvaluator::SessionMinutes(930, 1300, 1130, 1500);
}

void CFormulaLibrary::SetIndicators(const std::vector<FormulaSource>& indicators)
{
    m_indicators = indicators;
    // Cached results, errors included, may rest on the old indicators. Pointers returned by
    // Program are invalid after this.
    m_cache.clear();
}

const FormulaSource* CFormulaLibrary::FindIndicator(const std::string& strName) const
{
    for (const FormulaSource& source : m_indicators)
    {
        if (FormulaSameName(source.strName, strName))
            return &source;
    }
    return nullptr;
}

void CFormulaLibrary::SetExchangeTime(int nAmOpen, int nPmOpen, int nAmClose, int nPmClose)
{
    m_settings.nSessionMinutes = CFormulaEvaluator::SessionMinutes(nAmOpen, nPmOpen, nAmClose, nPmClose);
}

void CFormulaLibrary::SetError(const CFormulaError& error)
{
    m_lastError = error;
    m_strLastError = error.Text();
}

// The returned pointer leads into the cache list: it survives reordering but ends with
// SetIndicators or when later formulas push the entry out.
const CFormulaProgram* CFormulaLibrary::Program(const FormulaSource& source, CFormulaError& error)
{
    const std::string strKey = CacheKey(source);
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
    {
        if (it->strKey == strKey)
        {
            m_cache.splice(m_cache.begin(), m_cache, it);
            error = it->bValid ? CFormulaError() : it->error;
            return it->bValid ? &it->program : nullptr;
        }
    }
    // Filled apart from the cache, so an exception while compiling leaves the list as it was. A
    // failed compilation is stored too and is not repeated on the next call.
    CacheEntry entry;
    entry.strKey = strKey;
    CFormulaCompiler compiler(this);
    entry.bValid = compiler.Compile(source, false, entry.program, entry.error);
    if (entry.bValid)
        entry.program.m_nShape = ShapeOf(entry.program);
    error = entry.error;
    m_cache.push_front(std::move(entry));
    if (static_cast<int>(m_cache.size()) > CACHE_SIZE)
        m_cache.pop_back();
    return m_cache.front().bValid ? &m_cache.front().program : nullptr;
}

bool CFormulaLibrary::IsCached(const FormulaSource& source) const
{
    const std::string strKey = CacheKey(source);
    for (const CacheEntry& entry : m_cache)
    {
        if (entry.strKey == strKey)
            return true;
    }
    return false;
}

// Parameter values are not part of the cache key, so CheckParams runs on each call, even for a
// formula already compiled. When it fails, the text is not compiled.
bool CFormulaLibrary::Check(const FormulaSource& source, int& nEnd, int& nLength)
{
    nEnd = 0;
    nLength = 0;
    CFormulaError error;
    try
    {
        // The record's values against their bounds first, then the text.
        if (CFormulaCompiler::CheckParams(source, true, error))
            Program(source, error);
    }
    catch (const std::bad_alloc&)
    {
        error = CFormulaError();
        error.code = FERR_MEMORY;
    }
    SetError(error);
    if (!error.IsError())
        return true;
    // An error in the record has no place in the text, so its span stays 0, 0.
    if (!error.IsRecordError())
    {
        nEnd = error.nEnd;
        nLength = error.nLength;
    }
    return false;
}

int CFormulaLibrary::Calculate(const FormulaSource& source, const void* pBars, int nCount, void* pResult, int nPeriod,
                               float fPriceScale, int& nReach, float* pfState, int nMode, const int* pnParams,
                               const uint8_t* pCondition)
{
    nReach = 0;
    CFormulaError error;
    int nResult = 0;
    try
    {
        if (source.nKind < 0 || source.nKind > FORMULA_CORE_KIND_COLOUR || pBars == nullptr || pResult == nullptr ||
            nCount <= 0)
            error.code = FERR_NONE;
        else
        {
            const CFormulaProgram* pProgram = Program(source, error);
            if (pProgram != nullptr)
            {
                int nValues[FORMULA_PARAM_MAX];
                // All FORMULA_PARAM_MAX entries are read, whatever nParams says, so pnParams must
                // be that long.
                for (int i = 0; i < FORMULA_PARAM_MAX; i++)
                    nValues[i] = pnParams != nullptr ? pnParams[i] : source.nValue[i];
                FormulaCallSettings settings = m_settings;
                settings.nPeriod = nPeriod;
                settings.fPriceScale = fPriceScale;
                const bool bRules = pCondition != nullptr && source.nKind == FORMULA_CORE_KIND_TRADE;
                const FormulaTradeRules rules = bRules ? RulesOf(pCondition) : FormulaTradeRules();
                const unsigned char* pBytes = static_cast<const unsigned char*>(pBars);
                // Must come before ReadState, which compares the stored state with this program's
                // carry count and look-back.
                m_evaluator.Prepare(*pProgram, nCount, nValues, settings, bRules ? &rules : nullptr);

                // The signature of everything the values depend on besides the bars.
                Fnv fnv;
                fnv.AddInt(source.nKind);
                fnv.AddText(source.strText);
                for (int i = 0; i < source.nParams; i++)
                    fnv.AddText(source.strParamNames[i]);
                fnv.Add(nValues, sizeof(nValues));
                fnv.AddInt(nPeriod);
                fnv.Add(&fPriceScale, sizeof(fPriceScale));
                // Bytes 11 to 23 of the condition enter; a change in bytes 0 to 10 leaves the
                // state usable.
                fnv.AddInt(bRules ? 1 : 0);
                if (bRules)
                    fnv.Add(pCondition + 11, 13);
                fnv.AddInt(pProgram->m_nShape);
                for (const FormulaNode& node : pProgram->m_nodes)
                {
                    // Goods settings, for the formulas that read them.
                    if (node.op == FOP_VOLUNIT)
                    {
                        fnv.AddInt(settings.nVolUnit);
                        fnv.AddInt(settings.nSessionMinutes);
                    }
                    else if (node.op == FOP_EXCHRT)
                        fnv.AddInt(settings.nTotalCurrency);
                }
                const uint32_t nSignature = fnv.nHash;

                FormulaContinuation continuation;
                nResult = 1;
                if (nMode == 0)
                {
                    // 2 stands until both ReadState and Run succeed; a refusal by either leads to
                    // the full run below.
                    nResult = 2;
                    if (pfState != nullptr && ReadState(pfState, nSignature, pBytes, nCount, continuation) &&
                        m_evaluator.Run(pBytes, continuation, pResult))
                        nResult = 1;
                }
                if (nMode != 0 || nResult == 2)
                {
                    // Reset, since the failed attempt may have filled in an anchor.
                    continuation = FormulaContinuation();
                    m_evaluator.Run(pBytes, continuation, pResult);
                }
                // With the anchor at 98, another call with 100 bars keeps the state, while 101
                // bars move the anchor to 99. Passing nBase on keeps absolute indexes counting
                // when the caller has dropped old bars.
                if (pfState != nullptr && (continuation.nAnchor < 0 || nCount - 2 > continuation.nAnchor))
                    WriteState(pfState, nSignature, pBytes, nCount, continuation.nBase);
                // (A continued call whose newest-but-one bar is the anchor keeps the state: it is the same.)
                nReach = m_evaluator.Reach();
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        error = CFormulaError();
        error.code = FERR_MEMORY;
        nReach = 0;
        nResult = 0;
    }
    SetError(error);
    // ReadState wants exactly 1 in this slot, so overwriting it stops a later call from continuing
    // after a failure.
    if (pfState != nullptr && nResult == 0)
        pfState[STATE_FORMAT] = FORMULA_NO_VALUE;
    return nResult;
}

bool CFormulaLibrary::ReadState(const float* pfState, uint32_t nSignature, const unsigned char* pBars, int nCount,
                                FormulaContinuation& continuation)
{
    // Each field is range-checked as it is decoded, so arbitrary floats in the area lead to false
    // and a full run.
    uint32_t nStored, nTime, nIndex, nClose, nVolume, nCarries;
    if (pfState[STATE_FORMAT] != 1.0f || !GetHalves(pfState + STATE_SIGNATURE, nStored) || nStored != nSignature ||
        !GetHalves(pfState + STATE_TIME, nTime) || !GetField(pfState[STATE_INDEX], uint32_t(STATE_INDEX_MAX), nIndex) ||
        !GetHalves(pfState + STATE_CLOSE, nClose) || !GetHalves(pfState + STATE_VOLUME, nVolume) ||
        !GetField(pfState[STATE_CARRIES], STATE_CARRIES_MAX, nCarries) || int(nCarries) != m_evaluator.CarryCount())
        return false;
    // A member, because the continuation points into it and Run reads it after this function has
    // returned.
    m_stateCarries.resize(nCarries);
    for (uint32_t i = 0; i < nCarries; i++)
    {
        if (!GetCarry(pfState + STATE_FIRST_CARRY + 3 * i, m_stateCarries[i]))
            return false;
    }
    // The anchor bar: the newest bar with the anchor's time.
    const size_t TIME = offsetof(FormulaBarView, m_time);
    int j = nCount - 1;
    while (j >= 0 && BarField(pBars, j, TIME) != int32_t(nTime))
        j--;
    if (j < 0 || BarField(pBars, j, offsetof(FormulaBarView, m_nClose)) != int32_t(nClose) ||
        BarField(pBars, j, offsetof(FormulaBarView, m_nVolume)) != int32_t(nVolume))
        return false;
    // Enough bars before it for every look-back, and none before absolute bar 0.
    const int64_t nAnchor = nIndex;
    // nAnchor counts from absolute bar 0, j from the start of this array. With anchor 500 and
    // look-back 20, j must lie in 19 to 500; with anchor 5 it must be 5, the whole history.
    if (j > nAnchor || j < std::max<int64_t>(0, std::min<int64_t>(nAnchor, m_evaluator.LookBack() - 1)))
        return false;
    // Bars after the anchor must rise strictly in time; a duplicate or a jump back forces the full
    // run.
    for (int i = j + 1; i < nCount; i++)
    {
        if (BarField(pBars, i, TIME) <= BarField(pBars, i - 1, TIME))
            return false;
    }
    // Anchor 500 found at position 480 gives base 20, the absolute index of this array's first
    // bar.
    continuation.nAnchor = j;
    continuation.nBase = nAnchor - j;
    continuation.pCarries = m_stateCarries.data();
    return true;
}

void CFormulaLibrary::WriteState(float* pfState, uint32_t nSignature, const unsigned char* pBars, int nCount,
                                 int64_t nBase)
{
    // The anchor is the newest bar but one, so the newest may change its close or volume before
    // the next call without spoiling the state. The carries are read as the last Run left them.
    const int nCarries = m_evaluator.CarryCount();
    const int nAnchor = nCount - 2;
    // A single bar has no anchor, more than 29 carries do not fit, and an index above 2^24 could
    // be rounded in a float.
    if (nCount < 2 || nCarries > STATE_CARRIES_MAX || nBase + nAnchor > STATE_INDEX_MAX)
    {
        pfState[STATE_FORMAT] = FORMULA_NO_VALUE;
        return;
    }
    // Built aside and copied whole: unused slots become 0, and the caller's floats from 100 on are
    // left alone.
    float fState[STATE_FLOATS] = {};
    fState[STATE_FORMAT] = 1.0f;
    PutHalves(fState + STATE_SIGNATURE, nSignature);
    PutHalves(fState + STATE_TIME, uint32_t(BarField(pBars, nAnchor, offsetof(FormulaBarView, m_time))));
    fState[STATE_INDEX] = static_cast<float>(nBase + nAnchor);
    PutHalves(fState + STATE_CLOSE, uint32_t(BarField(pBars, nAnchor, offsetof(FormulaBarView, m_nClose))));
    PutHalves(fState + STATE_VOLUME, uint32_t(BarField(pBars, nAnchor, offsetof(FormulaBarView, m_nVolume))));
    fState[STATE_CARRIES] = static_cast<float>(nCarries);
    const double* pCarries = m_evaluator.Carries();
    for (int i = 0; i < nCarries; i++)
        PutCarry(fState + STATE_FIRST_CARRY + 3 * i, pCarries[i]);
    memcpy(pfState, fState, sizeof(fState));
}
