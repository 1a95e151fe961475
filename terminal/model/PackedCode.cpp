/*
 * Converts between the packed goods attribute word and its separate fields, and between a
 * denominator and its three-bit table index. Only the index is stored, so a denominator outside
 * the table comes back as 10.
 */
#include "PackedCode.h"

#include "GoodsMainInfo.h"

namespace
{
const int s_anDenominators[8] = {2, 4, 6, 8, 10, 16, 32, 64};
const int DEFAULT_DENOMINATOR_INDEX = 4;
}

CPackedCode::CPackedCode(BYTE byStockFlag, BYTE byExchange, BYTE byKind, WORD wCategory, BYTE bySpare, int nDenominator)
    : m_dwCode(0)
{
    SetStockFlag(byStockFlag);
    SetExchange(byExchange);
    SetKind(byKind);
    SetCategory(wCategory);
    SetSpare(bySpare);
    SetDenominator(nDenominator);
}

void CPackedCode::GetFields(BYTE& byStockFlag, BYTE& byExchange, BYTE& byKind, WORD& wCategory, BYTE& bySpare,
                        int& nDenominator) const
{
    byStockFlag = GetStockFlag();
    byExchange = GetExchange();
    byKind = GetKind();
    wCategory = GetCategory();
    bySpare = GetSpare();
    nDenominator = GetDenominator();
}

void CPackedCode::FillGoodsInfo(CGoodsMainInfo& info) const
{
    info.m_byStockFlag = GetStockFlag();
    info.m_byExchange = GetExchange();
    info.m_byKind = GetKind();
    // Thirteen bits hold at most 8191, so the cast to short never turns negative.
    info.m_nCategory = short(GetCategory());
}

int CPackedCode::IndexToDenominator(int nIndex)
{
    if (nIndex < 0 || nIndex > 7)
        return s_anDenominators[DEFAULT_DENOMINATOR_INDEX];
    return s_anDenominators[nIndex];
}

int CPackedCode::DenominatorToIndex(int nDenominator)
{
    // A linear search: 16 gives index 5, while 7 is not found and gives 4.
    for (int i = 0; i < 8; ++i)
    {
        if (s_anDenominators[i] == nDenominator)
            return i;
    }
    return DEFAULT_DENOMINATOR_INDEX;
}
