/*
 * Turns a reference formula into a zeroed store record by copying its name, kind, text and
 * parameters with their bounds.
 */
#pragma once
// A formula store record of one of the library tests' system formulas.
#include "FormulaReference.h"
#include "SelfFormulaMgr.h"

#include <string.h>

namespace charttest
{
inline CBaseIndexSet SystemFormulaRecord(const formularef::SystemFormula& formula)
{
    CBaseIndexSet record;
    // strncpy adds no terminator when the source fills its limit, so a cut name or text ends at
    // this zeroed last byte.
    memset(&record, 0, sizeof(record));
    strncpy(record.m_szName, formula.pszName, sizeof(record.m_szName) - 1);
    record.m_byKind = BYTE(formula.nKind);
    strncpy(record.m_szFormula, formula.Text().c_str(), sizeof(record.m_szFormula) - 1);
    // The caller keeps nParams within the record's parameter arrays.
    for (int i = 0; i < formula.nParams; i++)
    {
        strncpy(record.m_szParamNames[i], formula.params[i].pszName, 10);
        record.m_nValue[i] = INT16(formula.params[i].nValue);
        record.m_nLower[i] = INT16(formula.params[i].nLower);
        record.m_nUpper[i] = INT16(formula.params[i].nUpper);
    }
    record.m_bySystem = 1;
    return record;
}
} // namespace charttest
