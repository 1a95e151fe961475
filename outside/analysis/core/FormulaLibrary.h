#pragma once
// CFormulaLibrary: the whole calculation behind the indicator library's
// interface, without any Windows type, so that the information-service
// simulator runs the same code natively. It keeps copies of the indicators
// (for NAME.LINE), a cache of compiled programs, the goods settings and the
// evaluator's arena between calls, and the text of the last error.
#include "FormulaCompiler.h"
#include "FormulaErrors.h"
#include "FormulaEvaluator.h"
#include "FormulaProgram.h"
#include "FormulaTypes.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CFormulaLibrary : private CFormulaIndicatorSet
{
public:
    CFormulaLibrary();

    // Replaces the indicators NAME.LINE refers to (copied) and empties the cache.
    void SetIndicators(const std::vector<FormulaSource>& indicators);

    // Checks a formula: true when valid; else the first error's span
    // [nEnd - nLength, nEnd) in bytes of the text, and LastError() says why.
    bool Check(const FormulaSource& source, int& nEnd, int& nLength);

    // Computes a formula over nCount bars (56 bytes each, oldest first) into
    // pResult. pnParams (NULL: the record's values) overrides the parameters.
    // pCondition (24 bytes, kind 2 only, may be NULL) adds the trading rules.
    // pfState, when given, holds at least 100 floats, of which the library
    // uses floats 0 to 99 only. Mode 0 continues from the state when it can.
    // Returns 1 computed (continued, in mode 0), 2 computed in full because
    // the state was not usable (mode 0), 0 nothing computed (nReach 0).
    int Calculate(const FormulaSource& source, const void* pBars, int nCount, void* pResult, int nPeriod,
                  float fPriceScale, int& nReach, float* pfState, int nMode, const int* pnParams,
                  const uint8_t* pCondition = nullptr);

    // Floats of the state area the library uses, and the carries it holds at most.
    static const int STATE_FLOATS = 100;
    static const int STATE_CARRIES_MAX = 29;

    void SetExchangeTime(int nAmOpen, int nPmOpen, int nAmClose, int nPmClose);
    void SetVolUnit(uint32_t nVolUnit) { m_settings.nVolUnit = nVolUnit; }
    void SetTotalCurrency(uint32_t nTotal) { m_settings.nTotalCurrency = nTotal; }
    // Bytes the calculation's buffers may take (tests of the out-of-memory path).
    void SetMemoryLimit(size_t nBytes) { m_evaluator.SetMemoryLimit(nBytes); }

    // The text of the last failed check or calculation (GBK), empty after a success.
    const std::string& LastError() const { return m_strLastError; }
    const CFormulaError& LastErrorInfo() const { return m_lastError; }

    // The compiled program of a formula (from the cache), nullptr with the error.
    const CFormulaProgram* Program(const FormulaSource& source, CFormulaError& error);

    // The formula's program is in the cache.
    bool IsCached(const FormulaSource& source) const;

    static const int CACHE_SIZE = 64;

private:
    const FormulaSource* FindIndicator(const std::string& strName) const override;
    void SetError(const CFormulaError& error);
    // The anchor and carries of a usable state (see Calculate), false when
    // the state is not one this call can continue from.
    bool ReadState(const float* pfState, uint32_t nSignature, const unsigned char* pBars, int nCount,
                   FormulaContinuation& continuation);
    void WriteState(float* pfState, uint32_t nSignature, const unsigned char* pBars, int nCount, int64_t nBase);

    struct CacheEntry
    {
        std::string strKey;
        bool bValid = false;
        CFormulaProgram program;
        CFormulaError error;
    };

    std::vector<FormulaSource> m_indicators;
    std::list<CacheEntry> m_cache; // most recently used first
    FormulaCallSettings m_settings;
    CFormulaEvaluator m_evaluator;
    std::vector<double> m_stateCarries;
    CFormulaError m_lastError;
    std::string m_strLastError;
};
