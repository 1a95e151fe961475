#include "FormulaLibrary.h"

#include <new>

namespace
{
// The cache key: kind, text and parameter names (values stay symbolic).
std::string CacheKey(const FormulaSource& source)
{
    std::string strKey(1, static_cast<char>('0' + (source.nKind & 0x3F)));
    strKey += '\0';
    strKey += source.strText;
    for (int i = 0; i < source.nParams; i++)
    {
        strKey += '\0';
        strKey += source.strParamNames[i];
    }
    return strKey;
}
}

CFormulaLibrary::CFormulaLibrary()
{
    m_settings.nSessionMinutes = CFormulaEvaluator::SessionMinutes(930, 1300, 1130, 1500);
}

void CFormulaLibrary::SetIndicators(const std::vector<FormulaSource>& indicators)
{
    m_indicators = indicators;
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
    CacheEntry entry;
    entry.strKey = strKey;
    CFormulaCompiler compiler(this);
    entry.bValid = compiler.Compile(source, false, entry.program, entry.error);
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
    if (!error.IsRecordError())
    {
        nEnd = error.nEnd;
        nLength = error.nLength;
    }
    return false;
}

int CFormulaLibrary::Calculate(const FormulaSource& source, const void* pBars, int nCount, void* pResult, int nPeriod,
                               float fPriceScale, int& nReach, float* pfState, int nMode, const int* pnParams)
{
    nReach = 0;
    CFormulaError error;
    bool bDone = false;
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
                for (int i = 0; i < FORMULA_PARAM_MAX; i++)
                    nValues[i] = pnParams != nullptr ? pnParams[i] : source.nValue[i];
                FormulaCallSettings settings = m_settings;
                settings.nPeriod = nPeriod;
                settings.fPriceScale = fPriceScale;
                const unsigned char* pBytes = static_cast<const unsigned char*>(pBars);
                m_evaluator.Evaluate(*pProgram, pBytes, nCount, nValues, settings);
                m_evaluator.WriteResult(*pProgram, pBytes, nCount, pResult);
                nReach = m_evaluator.Reach();
                bDone = true;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        error = CFormulaError();
        error.code = FERR_MEMORY;
        nReach = 0;
    }
    SetError(error);
    if (pfState != nullptr)
        pfState[0] = bDone ? 0.0f : FORMULA_NO_VALUE;
    if (!bDone)
        return 0;
    // Continued calculation is not kept yet: a continued call computes in
    // full and says that the state was not usable.
    return nMode == 0 ? 2 : 1;
}
