#pragma once
// A formula store record of one of the shipped formulas of the library's tests
// (the reference formulas), as a system formula of the store.
#include "FormulaReference.h"
#include "SelfFormulaMgr.h"

#include <cstring>

inline CBaseIndexSet FormulaRecordOf(const formularef::SystemFormula& formula)
{
    CBaseIndexSet record;
    memset(&record, 0, sizeof(record));
    strncpy(record.m_szName, formula.pszName, sizeof(record.m_szName) - 1);
    record.m_byKind = BYTE(formula.nKind);
    strncpy(record.m_szFormula, formula.Text().c_str(), sizeof(record.m_szFormula) - 1);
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
