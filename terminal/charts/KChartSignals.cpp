// CKChart: the colour formula and the trading-signal formula over the visible
// bars, computed at each draw with up to 100 bars of history before them.
#include "KChart.h"

#include "GraphPane.h"
#include "ModelServices.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

namespace
{
// Formula kinds of the store.
const BYTE kColourFormulaKind = 3;
const BYTE kSignalFormulaKind = 2;
// Bars of history the formulas see before the first visible one.
const int kHistoryBars = 100;
} // namespace

BOOL CKChart::EvaluateSignals(int nAsked, int nDeliveredLast)
{
    delete[] m_pColourFlags;
    delete[] m_pSignalFlags;
    m_pColourFlags = m_pSignalFlags = NULL;
    m_nFlagFirst = m_nFlagEnd = 0;
    if (m_szColourFormula[0] == '\0' && m_szSignalFormula[0] == '\0')
        return TRUE;

    // The longer series; the position of the visible copy is kept.
    const int nSavedLast = m_nRecordPos;
    int nLast = m_nLastIndex;
    long long nLonger = (long long)nAsked + kHistoryBars;
    WORD wCount = (WORD)(nLonger > 0xFFFF ? 0xFFFF : nLonger);
    const CPeriodRecord* pDelivered = (const CPeriodRecord*)GetRecords(&nLast, &wCount);
    m_nRecordPos = nSavedLast;
    if (pDelivered == NULL || wCount == 0)
        return FALSE;
    if (GpFormulaStoreService == NULL)
        return TRUE;
    const int N = wCount;
    std::vector<CPeriodRecord> records(pDelivered, pDelivered + N);
    if (m_pPane != NULL && m_pPane->m_byPowerMode != 0)
        AdjustPowerData(records.data(), (WORD)N, records.front().GetTime(), records.back().GetTime());

    // Index in the longer series of the first visible record.
    const int J = N + nDeliveredLast - nLast - m_iCurrentScreenDataCount;
    const float S = PriceScale(GetDecimals());
    // The visible bars that have a flag byte: J + i within 0..N-1.
    int nFirst = J < 0 ? -J : 0;
    int nEnd = N - J < m_iCurrentScreenDataCount ? N - J : m_iCurrentScreenDataCount;
    if (nEnd < nFirst)
        nEnd = nFirst;

    const char* pszNames[2] = {m_szColourFormula, m_szSignalFormula};
    const BYTE byKinds[2] = {kColourFormulaKind, kSignalFormulaKind};
    for (int k = 0; k < 2; k++)
    {
        if (pszNames[k][0] == '\0')
            continue;
        // Room for every visible bar even when the series is shorter.
        const int nSize = N > m_iCurrentScreenDataCount ? N : m_iCurrentScreenDataCount;
        BYTE* pFlags = new BYTE[nSize];
        memset(pFlags, 0, nSize);
        WORD wReach = 0;
        int nParams[4];
        memcpy(nParams, m_nSignalParams, sizeof(nParams));
        // The state area is not wanted: NULL.
        GpFormulaStoreService->GetIndexValue(pszNames[k], records.data(), pFlags, N, (WORD)GetPeriod(), S, &wReach,
                                             byKinds[k], NULL, 1, k == 1 ? nParams : NULL);
        // Visible bar i reads byte i: the bytes from J + nFirst go to nFirst.
        if (nEnd > nFirst && J != 0)
            memmove(pFlags + nFirst, pFlags + J + nFirst, nEnd - nFirst);
        (k == 0 ? m_pColourFlags : m_pSignalFlags) = pFlags;
    }
    m_nFlagFirst = nFirst;
    m_nFlagEnd = nEnd;
    return TRUE;
}
