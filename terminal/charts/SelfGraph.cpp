// The formula chart: its lines and parameters, the calculation of the value
// cache in chunks with kept states, the ex-rights window, the live newest bar
// and the page-file form.
#include "SelfGraph.h"

#include "Exception.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "PeriodRecord.h"

#include <string.h>

// Computes the output lines of one formula and serves them as groups of floats per bar, one per
// line and then the bar's time. Init or a page read sets the line table, which fixes the group
// size for everything after it. ReadData decides whether the cache must be filled again;
// CalcCacheValues handles each chunk and can keep the library state after it. In ex-rights mode a
// separate window is computed on adjusted records, from a kept state where one is early enough.
// Each computation, the live newest bar included, goes through Calculate.
IMPLEMENT_SERIAL(CSelfGraph, CGraphChild, 0)

namespace
{
inline BOOL HasValue(float v)
{
    return v < GRAPH_NO_VALUE; // NaN and the marker (and above) are no values
}
} // namespace

CSelfGraph::CSelfGraph() : CGraphChild()
{
    CommonSelfConstruct();
}

CSelfGraph::CSelfGraph(const CRect& rect, CGraphPane* pPane, CString strFormula) : CGraphChild(rect, pPane)
{
    // The members must be cleared first: Init frees the old lines and would otherwise delete
    // uninitialised pointers.
    CommonSelfConstruct();
    Init(strFormula);
}

CSelfGraph::CSelfGraph(signed char chOverlayIndex, const CRect& rect, CGraphPane* pPane, CString strFormula)
    : CGraphChild(rect, pPane)
{
    CommonSelfConstruct();
    Init(strFormula);
    m_chOverlayIndex = chOverlayIndex;
}

void CSelfGraph::CommonSelfConstruct()
{
    m_pLines = NULL;
    memset(m_szParamNames, 0, sizeof(m_szParamNames));
    memset(m_nParams, 0, sizeof(m_nParams));
    m_pWindowValues = NULL;
    m_nWindowBars = 0;
    m_wWindowCount = 0;
    m_nWindowLast = 0;
    m_bKeepStates = 0;
    m_bStateHasValues = 0;
    for (int i = 0; i < 7; i++)
        m_fNewest[i] = GRAPH_NO_VALUE;
    m_nDirCapacity = 0;
    m_nDirCount = 0;
    m_wLineCount = 0;
    m_pLastY = m_pLastX = m_pPrevY = m_pPrevX = NULL;
    m_pBarDirections = NULL;
    m_bHasBarLines = 0;
    m_wGraphType = GRAPH_FORMULA;
    m_nMenuId = 231;
    m_bRecalcRange = 1;
}

CSelfGraph::~CSelfGraph()
{
    FreeLines();
    FreeStates();
    delete[] m_pBarDirections;
    delete[] m_pWindowValues;
}

void CSelfGraph::FreeLines()
{
    delete[] m_pLines;
    delete[] m_pLastY;
    delete[] m_pLastX;
    delete[] m_pPrevY;
    delete[] m_pPrevX;
    m_pLines = NULL;
    m_pLastY = m_pLastX = m_pPrevY = m_pPrevX = NULL;
}

void CSelfGraph::FreeStates()
{
    for (INT_PTR i = 0; i < m_arStates.GetSize(); i++)
        delete (CalcState*)m_arStates[i];
    m_arStates.RemoveAll();
}

// The chart takes its own copy, so a later change in the store does not reach it. pTable may be
// NULL when wCount is 0, and must not be m_pLines, which is freed before the copy.
void CSelfGraph::SetLines(const FormulaLine* pTable, WORD wCount)
{
    FreeLines();
    m_wLineCount = wCount;
    m_bHasBarLines = 0;
    // One slot more than the lines, for the time: 3 lines give 4 floats per bar, and no lines
    // still give 1.
    m_byValuesPerBar = (BYTE)(wCount + 1);
    if (wCount == 0)
        return;
    m_pLines = new FormulaLine[wCount];
    memcpy(m_pLines, pTable, sizeof(FormulaLine) * wCount);
    for (int i = 0; i < wCount; i++)
        m_pLines[i].m_szName[sizeof(m_pLines[i].m_szName) - 1] = 0;
    AllocLineArrays();
}

// Needs m_pLines and m_wLineCount already set. The bar-line flag found here decides whether
// CalcCacheValues and UpdateNewestRecord maintain the direction table.
void CSelfGraph::AllocLineArrays()
{
    const int n = m_wLineCount;
    m_pLastY = new int[n]();
    m_pLastX = new int[n]();
    m_pPrevY = new int[n]();
    m_pPrevX = new int[n]();
    m_byValuesPerBar = (BYTE)(n + 1);
    m_bHasBarLines = 0;
    for (int i = 0; i < n; i++)
        if (m_pLines[i].m_byLineType == FLT_BAR)
            m_bHasBarLines = 1;
}

// Binds the chart to a formula and drops what was derived from the former one. With no store or no
// line table the chart ends with no lines, and CalcCacheValues then returns 0.
void CSelfGraph::Init(CString strFormula)
{
    m_wGraphType = GRAPH_FORMULA;
    m_nMenuId = 231;
    m_nWindowBars = 0;
    m_nWindowLast = 0;
    m_wWindowCount = 0;
    m_nDirCapacity = 0;
    m_nDirCount = 0;
    m_bCacheBuilt = 0;
    m_strFormulaName = strFormula;
    FreeLines();

    WORD wCount = 0;
    const FormulaLine* pTable = NULL;
    if (GpFormulaStoreService != NULL)
        pTable = GpFormulaStoreService->GetFormulaLines(m_strFormulaName, &wCount, NULL);
    if (pTable == NULL || wCount == 0)
        wCount = 0;
    // m_fNewest has 7 floats, 6 lines and the time, so a longer table would overrun it.
    if (wCount > SELF_GRAPH_MAX_LINES)
        wCount = SELF_GRAPH_MAX_LINES;
    SetLines(pTable, wCount);

    memset(m_szParamNames, 0, sizeof(m_szParamNames));
    memset(m_nParams, 0, sizeof(m_nParams));
    const CBaseIndexSet* pFormula =
        GpFormulaStoreService != NULL ? GpFormulaStoreService->FindFormula(m_strFormulaName, 0) : NULL;
    if (pFormula != NULL)
    {
        for (int j = 0; j < 4; j++)
        {
            memcpy(m_szParamNames[j], pFormula->m_szParamNames[j], 11);
            m_szParamNames[j][10] = 0;
            m_nParams[j] = (INT16)pFormula->m_nValue[j];
        }
    }
    FreeStates();
    m_bKeepStates = 0;
    m_bStateHasValues = 0;
}

// ---- Calculation ---------------------------------------------------------------------------------

float CSelfGraph::PriceScale()
{
    return (float)Gf_PowerOfTen(GetDecimals());
}

CalcState* CSelfGraph::NewestState() const
{
    INT_PTR n = m_arStates.GetSize();
    return n > 0 ? (CalcState*)m_arStates[n - 1] : NULL;
}

// An invalid bar counts as -1, the same as a fall, and an unchanged one as 0. Open 1050 and close
// 1048 give -1.
int CSelfGraph::DirectionOf(const CPeriodRecord& record)
{
    if (record.m_byInvalid)
        return -1;
    if (record.m_nClose > record.m_nOpen)
        return 1;
    return record.m_nClose < record.m_nOpen ? -1 : 0;
}

// Grows to exactly nNeeded, so callers add about 100 spare entries to avoid a new block for each
// bar. Entries beyond m_nDirCount are zero.
void CSelfGraph::GrowDirections(int nNeeded)
{
    if (nNeeded <= m_nDirCapacity)
        return;
    int* pNew = new int[nNeeded]();
    if (m_pBarDirections != NULL && m_nDirCount > 0)
        memcpy(pNew, m_pBarDirections, sizeof(int) * m_nDirCount);
    delete[] m_pBarDirections;
    m_pBarDirections = pNew;
    m_nDirCapacity = nNeeded;
}

// Past the argument check, pOut is filled for each bar whatever the store does: computed values or
// no-values, and the times of the original records. The library gets m_wLookback by address, so
// callers read it again after the call.
int CSelfGraph::Calculate(const CPeriodRecord* pRecords, int nCount, float* pOut, float* pfState, int nFlag,
                          BOOL bAdjust)
{
    const int nPer = m_byValuesPerBar ? m_byValuesPerBar : 1;
    const int nLines = nPer - 1;
    if (nCount <= 0 || pOut == NULL)
        return 0;
    // In ex-rights mode the library reads an adjusted private copy: every
    // record of it, the look-back bars before the visible window too, so the
    // lines follow the adjusted bars from the window's first bar on. The
    // adjustment leaves its first record alone: a spare one goes in front.
    std::vector<CPeriodRecord> copy;
    const CPeriodRecord* pInput = pRecords;
    if (bAdjust)
    {
        copy.reserve((size_t)nCount + 1);
        // copy[k + 1] holds bar k, so pInput later skips the spare record and lines up with
        // pRecords again.
        copy.push_back(pRecords[0]);
        copy.insert(copy.end(), pRecords, pRecords + nCount);
        INT32 nFrom = 0, nTo = 0;
        for (int i = 0; i < nCount; i++)
            if (pRecords[i].m_time > 0)
            {
                nFrom = nFrom == 0 || pRecords[i].m_time < nFrom ? pRecords[i].m_time : nFrom;
                nTo = pRecords[i].m_time > nTo ? pRecords[i].m_time : nTo;
            }
        // The adjustment counts records in 16 bits: a longer copy goes in
        // blocks, each behind the record before it (which it leaves alone).
        const int nBlock = 0xFFFE;
        // The size passed is n + 1, at most 0xFFFF, so it fits a WORD. With 70000 bars the first
        // block covers bars 0 to 65533; the second starts at copy[65534], which is bar 65533,
        // followed by the other 4466. If no record has a positive time, nFrom is 0 and nothing is
        // adjusted.
        for (int nStart = 0; nFrom > 0 && nStart < nCount; nStart += nBlock)
        {
            const int n = nCount - nStart < nBlock ? nCount - nStart : nBlock;
            AdjustPowerData(copy.data() + nStart, (WORD)(n + 1), CTime::FromTime32(nFrom), CTime::FromTime32(nTo));
        }
        pInput = copy.data() + 1;
    }

    // The library writes as many floats per bar as the formula has lines now.
    WORD wStoreLines = 0;
    int nResult = 0;
    if (GpFormulaStoreService != NULL)
    {
        GpFormulaStoreService->GetFormulaLines(m_strFormulaName, &wStoreLines, NULL);
        if (wStoreLines > SELF_GRAPH_MAX_LINES)
            wStoreLines = SELF_GRAPH_MAX_LINES;
        const int nStorePer = wStoreLines + 1;
        std::vector<float> block;
        float* pResult = pOut;
        if (nStorePer != nPer)
        {
            block.assign((size_t)nCount * nStorePer, GRAPH_NO_VALUE);
            pResult = block.data();
        }
        GpFormulaStoreService->SetGoodsContext(GetGoodsId());
        if (wStoreLines > 0)
            nResult = GpFormulaStoreService->GetIndexValue(m_strFormulaName, pInput, pResult, nCount,
                                                           (WORD)GetPeriod(), PriceScale(), &m_wLookback, 0, pfState,
                                                           nFlag, m_nParams);
        if (nResult != 0 && pResult != pOut)
        {
            // The chart's lines by position; a line the formula lost has no values.
            for (int i = 0; i < nCount; i++)
                for (int l = 0; l < nLines; l++)
                    pOut[(size_t)i * nPer + l] = l < wStoreLines ? block[(size_t)i * nStorePer + l] : GRAPH_NO_VALUE;
        }
    }
    if (nResult == 0)
    {
        // Nothing computed: no values, never what the buffer held before.
        for (int i = 0; i < nCount; i++)
            for (int l = 0; l < nLines; l++)
                pOut[(size_t)i * nPer + l] = GRAPH_NO_VALUE;
    }
    // Each bar's time slot holds its 32-bit time's bits.
    for (int i = 0; i < nCount; i++)
        memcpy(&pOut[(size_t)i * nPer + nLines], &pRecords[i].m_time, sizeof(INT32));
    return nResult;
}

void CSelfGraph::CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount)
{
}

// Computes one chunk, carrying on from the state the chunk before it left, so chunks must come
// oldest first. nCapacity counts floats but the return value counts bytes: 250 bars of 4 floats
// give 4000.
DWORD CSelfGraph::CalcCacheValues(void* pRecords, float* pOut, int nCount, int nPeriod, size_t nCapacity)
{
    const int nPer = m_byValuesPerBar ? m_byValuesPerBar : 1;
    if (pRecords == NULL || pOut == NULL || nCount <= 0 || m_wLineCount == 0)
    {
        m_bRefill = 0;
        return 0;
    }
    // Only the newest records the buffer holds are computed.
    int nFit = (int)(nCapacity / (size_t)nPer);
    const CPeriodRecord* pFirst = (const CPeriodRecord*)pRecords;
    if (nCount > nFit)
    {
        // Older records are skipped at the front: a buffer of 1000 floats at 4 per bar takes 250
        // bars, so of 300 records the first 50 are left out.
        pFirst += nCount - nFit;
        nCount = nFit;
    }
    if (m_bHasBarLines)
    {
        if (m_nDirCapacity < m_nDirCount + nCount)
            GrowDirections(m_nDirCount + nCount + 100);
        for (int i = 0; i < nCount; i++)
            m_pBarDirections[m_nDirCount + i] = DirectionOf(pFirst[i]);
        m_nDirCount += nCount;
    }
    CalcState* pState = new CalcState;
    pState->m_time = pFirst[nCount - 1].m_time;
    // The library works on a copy, so the state kept for the end of the earlier chunk remains
    // usable as a starting point in CalcAdjustedWindow.
    if (CalcState* pKept = NewestState())
        memcpy(pState->m_fState, pKept->m_fState, sizeof(pState->m_fState));
    else
        memset(pState->m_fState, 0, sizeof(pState->m_fState));
    const BOOL bNoStateYet = m_arStates.GetSize() == 0;
    int nResult = Calculate(pFirst, nCount, pOut, pState->m_fState, 1, FALSE);
    // This has to follow Calculate, which may just have changed m_wLookback.
    if (bNoStateYet)
        m_bNeedsLookback = m_wLookback != 0 ? 1 : 0;
    // A state of a calculation that produced nothing is never kept.
    BOOL bValues = nResult != 0 && pState->m_fState[0] != GRAPH_NO_VALUE;
    if (bValues)
        m_bStateHasValues = 1;
    // The array takes ownership and FreeStates deletes the entry later. Outside a FillCache run
    // the state served this chunk only.
    if (m_bKeepStates && bValues)
        m_arStates.Add(pState);
    else
        delete pState;
    m_bRefill = 0;
    return (DWORD)nCount * nPer * 4;
}

// Starts a full run with no directions and no states: old directions would shift the bar indices,
// and an old state would feed later bars into the oldest chunk. m_bKeepStates is set for this run
// only, so other calculations add no states.
BOOL CSelfGraph::FillCache()
{
    delete[] m_pBarDirections;
    m_pBarDirections = NULL;
    m_nDirCapacity = 0;
    m_nDirCount = 0;
    m_bKeepStates = 1;
    FreeStates();
    // The library computes thousands of bars in well under a millisecond: no
    // wait cursor (under a remote display two cursor changes cost more than
    // the calculation).
    BOOL bResult = FillCacheValues();
    m_bKeepStates = 0;
    return bResult;
}

// Besides the range, this sets m_bAdjusted and the time span of the valid bars, which
// CalcAdjustedWindow and ReadValueWindow rely on, so it has to run before them.
void CSelfGraph::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    const int nPer = m_byValuesPerBar ? m_byValuesPerBar : 1;
    m_bAdjusted = 0;
    if (m_pPane != NULL && m_pPane->m_byPowerMode != 0)
    {
        const CPeriodRecord* R = (const CPeriodRecord*)pRecords;
        int nFirst = -1, nLastValid = -1;
        for (int i = 0; R != NULL && i < wCount; i++)
            if (!R[i].m_byInvalid)
            {
                if (nFirst < 0)
                    nFirst = i;
                nLastValid = i;
            }
        // When all bars are invalid, m_bAdjusted stays 0 and the plain cache is used even in
        // ex-rights mode.
        if (nFirst >= 0)
        {
            m_timeFirst = R[nFirst].GetTime();
            m_timeLast = R[nLastValid].GetTime();
            m_bAdjusted = 1;
        }
        // Asks only when the data held is for other goods and no request is under way, so repeated
        // draws do not ask again meanwhile.
        if (m_wPowerGoodsId != GetGoodsId() && !m_bPowerRequesting)
            RequestPowerData();
    }

    const WORD wPaneGoods = m_pPane != NULL ? m_pPane->m_wGoodsId : GetGoodsId();
    const BOOL bReload = m_pPane != NULL && m_pPane->m_bReloadData;
    // The cache is used again only for the same goods and period with no refill or reload asked
    // for. Gf_MarkFormulaRecompute sets m_bRefill and so forces the branch below.
    const BOOL bReuse = wPaneGoods == m_wLastGoodsId && nPeriod == (int)m_wLastPeriod && !m_bRefill && !bReload &&
                        m_bCacheBuilt;
    BOOL bHaveCache = TRUE;
    if (!bReuse)
    {
        m_bCacheBuilt = 1;
        m_bRefill = 1;
        memset(m_nRunning, 0, sizeof(m_nRunning));
        m_nDirCapacity = 0;
        m_nDirCount = 0;
        bHaveCache = FillCache();
        // A new cache makes the ex-rights window stale.
        m_wWindowCount = 0;
    }
    if (!bHaveCache)
    {
        *pfMax = 0.0f;
        *pfMin = 0.0f;
    }
    else if (!m_bAdjusted)
        GetCachedRange(wCount, nPer * 4, pfMax, pfMin);
    else
    {
        WORD wVisible = (WORD)(m_nLastIndex - m_nFirstIndex + 1);
        // The window is known by its last index and bar count, so scrolling or zooming computes it
        // anew while a plain redraw does not. First index -60 and last -1 make 60 bars.
        BOOL bCurrent = m_pWindowValues != NULL && m_nWindowLast == m_nLastIndex && m_wWindowCount == wVisible;
        if (!bCurrent)
        {
            m_nWindowLast = m_nLastIndex;
            m_wWindowCount = wVisible;
            WORD wCountNow = wVisible;
            CalcAdjustedWindow(&wCountNow);
        }
        if (m_pWindowValues != NULL && m_nWindowBars > 0)
            GetValueRange(m_pWindowValues, m_nWindowBars * nPer, pfMax, pfMin);
    }
    m_wLastGoodsId = wPaneGoods;
    m_wLastPeriod = (WORD)nPeriod;
    *pfMax += (*pfMax - *pfMin) / 30;
    // The kept maximum includes the thirtieth of the range added on top: values from 9 to 12 are
    // kept as 9 to 12.1.
    m_fMaxValue = *pfMax;
    m_fMinValue = *pfMin;
}

// Chooses among three starts: look-back bars without a state, a kept state, or all held records
// from a zeroed state. A new result replaces m_pWindowValues, so pointers returned earlier become
// invalid, and *pwCount may come back smaller.
float* CSelfGraph::CalcAdjustedWindow(WORD* pwCount)
{
    if (!m_bAdjusted || pwCount == NULL)
        return NULL;
    const int nPer = m_byValuesPerBar ? m_byValuesPerBar : 1;
    void* pRecords = NULL;
    WORD wCount = 0;
    float* pfState = NULL;
    int nFlag = 1;
    CalcState fresh;
    if (!m_bStateHasValues)
    {
        // The window and the bars its first values look back on.
        int nLast = m_nLastIndex;
        // 60 visible bars with a look-back of 20 fetch 60 + 19 = 79 records. The sum is formed in
        // 64 bits and clamped because the count is a WORD.
        long long n = (long long)*pwCount + ((long long)m_wLookback - 1) * m_bNeedsLookback;
        wCount = (WORD)(n < 0 ? 0 : (n > 0xFFFF ? 0xFFFF : n));
        pRecords = wCount > 0 ? GetPeriodData(&nLast, &wCount) : NULL;
    }
    else
    {
        CalcState* pFound = NULL;
        // Searching from the newest back finds the latest state not after the first visible bar,
        // so the fewest records are computed again.
        for (INT_PTR i = m_arStates.GetSize() - 1; i >= 0 && pFound == NULL; i--)
        {
            CalcState* pState = (CalcState*)m_arStates[i];
            if ((long long)pState->m_time <= m_timeFirst.GetTime())
                pFound = pState;
        }
        if (pFound != NULL)
        {
            pRecords = GetTimeRangeData(CTime::FromTime32(pFound->m_time), m_timeLast, &wCount);
            pfState = pFound->m_fState;
            nFlag = 0;
        }
        else
        {
            // Every held record up to the window's end, from a zeroed state.
            memset(&fresh, 0, sizeof(fresh));
            pfState = fresh.m_fState;
            long long nHeld = 0;
            if (GpGraphDataMgr != NULL)
                if (CGraphData* pData = GpGraphDataMgr->FindData(GetGoodsId(), GetPeriod()))
                    nHeld = pData->m_wCount;
            if (nHeld <= 0)
                nHeld = 0xFFFF; // the cache gives what it holds
            // Indices count back from -1, the newest bar: 500 held records and a last index of -21
            // give 480 up to the window's end.
            long long n = nHeld + m_nLastIndex + 1;
            int nLast = m_nLastIndex;
            wCount = (WORD)(n < 0 ? 0 : (n > 0xFFFF ? 0xFFFF : n));
            pRecords = wCount > 0 ? GetPeriodData(&nLast, &wCount) : NULL;
        }
    }
    if (pRecords == NULL || wCount == 0)
        return NULL;
    // A private block: the window over every held record may pass the shared buffer.
    std::vector<float> result((size_t)wCount * nPer);
    Calculate((const CPeriodRecord*)pRecords, wCount, result.data(), pfState, nFlag, TRUE);
    if (wCount < *pwCount)
        *pwCount = wCount;
    delete[] m_pWindowValues;
    m_pWindowValues = new float[(size_t)*pwCount * nPer];
    // The window is the tail of the result: of 79 computed bars with 60 visible, the first 19
    // served only as look-back and are dropped.
    memcpy(m_pWindowValues, result.data() + (size_t)(wCount - *pwCount) * nPer, sizeof(float) * *pwCount * nPer);
    m_nWindowBars = *pwCount;
    return m_pWindowValues;
}

float* CSelfGraph::ReadValueWindow(WORD wGoodsId, int nPeriod, int* pnLast, WORD* pwCount)
{
    if (m_fileCache.GetLength() == 0 || pnLast == NULL || pwCount == NULL)
        return NULL;
    if (!m_bAdjusted)
        return CGraphChild::ReadValueWindow(wGoodsId, nPeriod, pnLast, pwCount);
    if (m_pWindowValues == NULL || m_nWindowBars <= 0)
        return NULL;
    const int nPer = m_byValuesPerBar ? m_byValuesPerBar : 1;
    // A single bar is found by its own index: with 60 bars ending at -1, index -1 gives i = 59 and
    // -60 gives 0. For more bars the two last indices are compared, so equal ones start at 0.
    long long i = *pwCount == 1 ? (long long)*pnLast - m_nWindowLast - 1 + m_nWindowBars
                                : (long long)*pnLast - m_nWindowLast;
    if (i < 0 || i >= m_nWindowBars)
        return NULL; // outside the window
    if ((long long)*pwCount > m_nWindowBars - i)
        *pwCount = (WORD)(m_nWindowBars - i);
    return m_pWindowValues + (size_t)i * nPer;
}

// Recomputes a short run of the newest records and keeps just its last group. The caller's range
// is widened, never narrowed. The returned pointer is to m_fNewest, which the next call
// overwrites.
void* CSelfGraph::UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId)
{
    const int nPer = m_byValuesPerBar ? m_byValuesPerBar : 1;
    const int nLines = nPer - 1;
    int nLast = -1;
    // Twice the look-back is fetched, and at least one bar: a look-back of 14 gives 28 records.
    WORD wCount = m_wLookback == 0 ? 1 : (WORD)(2 * m_wLookback > 0xFFFF ? 0xFFFF : 2 * m_wLookback);
    void* pRecords = GetPeriodData(&nLast, &wCount);
    const BOOL bAdjusted = m_pPane != NULL && m_pPane->m_byPowerMode != 0;
    if (pRecords == NULL || wCount == 0)
    {
        for (int l = 0; l < nLines; l++)
            m_fNewest[l] = GRAPH_NO_VALUE;
    }
    else
    {
        const CPeriodRecord* R = (const CPeriodRecord*)pRecords;
        if (bAdjusted)
            m_timeLast = R[wCount - 1].GetTime();
        CalcState state;
        // The state is copied because the newest bar can be computed many times while it changes,
        // and none of those runs may advance the kept state.
        memset(&state, 0, sizeof(state));
        if (CalcState* pKept = NewestState())
            memcpy(state.m_fState, pKept->m_fState, sizeof(state.m_fState));
        // A private block for the fetched records.
        std::vector<float> result((size_t)wCount * nPer);
        Calculate(R, wCount, result.data(), state.m_fState, 1, bAdjusted);
        memcpy(m_fNewest, result.data() + (size_t)(wCount - 1) * nPer, sizeof(float) * nPer);
    }
    for (int l = 0; l < nLines; l++)
    {
        float v = m_fNewest[l];
        if (!HasValue(v))
            continue;
        if (v > *pfMax)
            *pfMax = v;
        else if (v < *pfMin)
            *pfMin = v;
    }
    int bComplete = 0;
    const CPeriodRecord* pNewest = (const CPeriodRecord*)GetLastRecord(&bComplete);
    if (pNewest != NULL)
    {
        m_bLastBarComplete = bComplete;
        if (m_bHasBarLines)
        {
            if (m_nDirCapacity == 0 || (m_nDirCount >= m_nDirCapacity && bComplete))
                GrowDirections(m_nDirCount + 101);
            // A set flag appends an entry; otherwise the last entry is rewritten, as the bar's
            // direction can still turn. An invalid record then leaves it alone.
            if (bComplete)
                m_pBarDirections[m_nDirCount++] = DirectionOf(*pNewest);
            else if (!pNewest->m_byInvalid && m_nDirCount > 0)
                m_pBarDirections[m_nDirCount - 1] = DirectionOf(*pNewest);
        }
    }
    // The cache holds values of unadjusted records, as CalcCacheValues passes FALSE, so adjusted
    // ones must not be written into it.
    if (!bAdjusted && pRecords != NULL && wCount > 0)
        StoreLastValues(m_fNewest);
    return m_fNewest;
}

// ---- Page-file form ------------------------------------------------------------------------------

void CSelfGraph::Serialize(CArchive& ar)
{
    CGraphChild::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << m_strFormulaName;
        ar << m_wLineCount;
        if (m_wLineCount > 0)
            ar.Write(m_pLines, sizeof(FormulaLine) * m_wLineCount);
        ar.Write(m_szParamNames, sizeof(m_szParamNames));
        for (int j = 0; j < 4; j++)
            ar << (INT32)m_nParams[j];
        return;
    }
    // The reads go into locals first, so a short archive throws before the chart's own table,
    // names and parameters are touched.
    CString strName;
    ar >> strName;
    WORD wCount = 0;
    ar >> wCount;
    // Counts are checked before anything is allocated: a damaged page is refused whole.
    if (wCount > SELF_GRAPH_MAX_LINES || m_byValuesPerBar != wCount + 1)
        AfxThrowArchiveException(CArchiveException::badIndex);
    FormulaLine lines[SELF_GRAPH_MAX_LINES];
    memset(lines, 0, sizeof(lines));
    if (wCount > 0 && ar.Read(lines, sizeof(FormulaLine) * wCount) != sizeof(FormulaLine) * wCount)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    char szNames[4][11];
    if (ar.Read(szNames, sizeof(szNames)) != sizeof(szNames))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    INT32 nParams[4];
    for (int j = 0; j < 4; j++)
        ar >> nParams[j];

    m_strFormulaName = strName;
    SetLines(lines, wCount);
    memcpy(m_szParamNames, szNames, sizeof(szNames));
    for (int j = 0; j < 4; j++)
    {
        m_szParamNames[j][10] = 0;
        m_nParams[j] = nParams[j];
    }
}

// ---- Names -------------------------------------------------------------------------------------

CString CSelfGraph::GetGraphName()
{
    if (m_strFormulaName.CompareNoCase("VOLUME") == 0)
        return CString("成交量");
    return m_strFormulaName;
}

// ---- The pane's seam ---------------------------------------------------------------------------

CGraph* Gf_CreateFormulaOverlay(int nOverlayIndex, const CRect& rect, CGraphPane* pPane, LPCTSTR lpszName)
{
    if (lpszName == NULL || *lpszName == 0)
        return NULL;
    CSelfGraph* pGraph = new CSelfGraph((signed char)nOverlayIndex, rect, pPane, CString(lpszName));
    if (pPane != NULL)
        pGraph->LoadPaneSettings();
    return pGraph;
}

// Gives the stored name itself, not the display text of GetGraphName. It is empty for NULL or
// another type of chart.
CString Gf_FormulaChartName(CGraph* pGraph)
{
    CSelfGraph* pSelf = dynamic_cast<CSelfGraph*>(pGraph);
    return pSelf != NULL ? pSelf->m_strFormulaName : CString();
}

void Gf_MarkFormulaRecompute(CGraph* pGraph)
{
    if (pGraph == NULL)
        return;
    // The test is for CGraphChild, not CSelfGraph, so other cached charts are marked too. Overlays
    // are visited one level deep.
    if (CGraphChild* pChild = dynamic_cast<CGraphChild*>(pGraph))
        pChild->m_bRefill = 1;
    for (int i = 0; i < pGraph->GetOverlayCount(); i++)
        if (CGraphChild* pChild = dynamic_cast<CGraphChild*>(pGraph->GetOverlay(i)))
            pChild->m_bRefill = 1;
}

// Appends one name and one colour per line, so what is added stays in step by index. The arrays
// are not emptied first, and a chart of another type adds nothing.
void Gf_FormulaTitleLines(CGraph* pGraph, CStringArray& arNames, CDWordArray& arColours)
{
    CSelfGraph* pSelf = dynamic_cast<CSelfGraph*>(pGraph);
    if (pSelf == NULL)
        return;
    for (int i = 0; i < pSelf->m_wLineCount; i++)
    {
        CString strText;
        pSelf->GetLineTitle(i, strText);
        arNames.Add(strText);
        arColours.Add(pSelf->GetLineColor(i));
    }
}
