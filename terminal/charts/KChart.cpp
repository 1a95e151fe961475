// CKChart: the K-line type: its members, constructors, page-file tail, names,
// goods, held records and signal settings. The drawing is in KChartDraw.cpp,
// the formulas in KChartSignals.cpp, the texts and tips in KChartTexts.cpp.
#include "KChart.h"

#include "ChartIds.h"
#include "GoodsManager.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CKChart, CGraph, 0)

CPoint CKChart::s_ptLastTip(0, 0);

const COLORREF g_crChartColors[16] = {0xFFFFFF, 0x00FFFF, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0xFF00FF, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0xC0C0C0, 0x808080, 0x000000};

namespace
{
const char kKLineName[] = "Ｋ线图";
const char kLegendText[] = "开盘 ";

// Copies a name into a member of nSize bytes, cut at a character boundary.
void CopySignalName(char* pszDest, int nSize, const char* pszName)
{
    int nLength = Gf_GbkCut(pszName, (int)strlen(pszName), nSize - 1);
    memcpy(pszDest, pszName, nLength);
    pszDest[nLength] = '\0';
}

// Whether the name (as it would be stored) equals the member, ignoring case.
BOOL SameSignalName(const char* pszMember, int nSize, const char* pszName)
{
    char szCut[16];
    CopySignalName(szCut, nSize, pszName);
    return _stricmp(szCut, pszMember) == 0;
}
// A signal name member set from a name (NULL empties it); FALSE when it is the
// stored name in any letter case.
BOOL SetSignalMember(char* pszMember, int nSize, const char* pszName)
{
    if (pszName == NULL)
    {
        pszMember[0] = '\0';
        return TRUE;
    }
    if (SameSignalName(pszMember, nSize, pszName))
        return FALSE;
    CopySignalName(pszMember, nSize, pszName);
    return TRUE;
}
} // namespace

void CKChart::InitMembers(BOOL bImages)
{
    m_iCurrentScreenDataCount = 0;
    m_pRecords = NULL;
    m_nRecordPos = 0;
    m_fOverlayOffset = 0.0f;
    m_pColourFlags = m_pSignalFlags = NULL;
    memset(m_szColourFormula, 0, sizeof(m_szColourFormula));
    memset(m_szSignalFormula, 0, sizeof(m_szSignalFormula));
    memset(m_nSignalParams, 0, sizeof(m_nSignalParams));
    memset(m_nSignalImages, 0, sizeof(m_nSignalImages));
    m_pCostRecords = NULL;
    m_nFlagFirst = m_nFlagEnd = 0;
    m_rectBody.SetRectEmpty();
    m_wGraphType = GRAPH_KLINE;
    m_wDecimals = 0;
    m_nMenuId = 235;
    if (m_pPane != NULL)
        m_arCostLevels.SetSize(m_pPane->m_nCostLevels > 0 ? m_pPane->m_nCostLevels : 0);
    if (bImages)
    {
        m_imgSellMarks.Create(IDB_CHART_SELL_MARKS, 8, 0, RGB(255, 255, 255));
        m_imgBuyMarks.Create(IDB_CHART_BUY_MARKS, 8, 0, RGB(255, 255, 255));
    }
}

CKChart::CKChart()
{
    InitMembers(TRUE);
}

CKChart::CKChart(const CRect& rect, CGraphPane* pPane) : CGraph(rect, pPane)
{
    InitMembers(TRUE);
}

CKChart::CKChart(signed char chOverlayIndex, WORD wOverlayGoodsId, const CRect& rect, CGraphPane* pPane,
                 float fBaseValue)
    : CGraph(rect, pPane)
{
    InitMembers(FALSE);
    m_fBaseValue = fBaseValue;
    m_wOverlayGoodsId = wOverlayGoodsId;
    m_chOverlayIndex = chOverlayIndex;
    if (pPane != NULL)
    {
        // Past the sixteenth overlay the colours come round again.
        int nCounter = pPane->m_nOverlayGoodsCount < 0 ? 0 : pPane->m_nOverlayGoodsCount;
        m_crUp = m_crDown = g_crChartColors[nCounter % 16];
        pPane->m_nOverlayGoodsCount = nCounter + 1;
    }
}

CKChart::~CKChart()
{
    FreeLayers();
    m_arCostLevels.RemoveAll();
    free(m_pRecords);
    m_pRecords = NULL;
    m_iCurrentScreenDataCount = 0;
    delete[] m_pCostRecords;
    delete[] m_pColourFlags;
    delete[] m_pSignalFlags;
    m_imgSellMarks.DeleteImageList();
    m_imgBuyMarks.DeleteImageList();
}

void CKChart::Serialize(CArchive& ar)
{
    CGraph::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << (BYTE)m_chOverlayIndex;
        ar << m_wOverlayGoodsId;
        ar << (DWORD)m_crUp << (DWORD)m_crDown << (DWORD)m_crFlat;
        ar << m_wDecimals;
    }
    else
    {
        BYTE byIndex;
        DWORD dwUp, dwDown, dwFlat;
        ar >> byIndex;
        ar >> m_wOverlayGoodsId;
        ar >> dwUp >> dwDown >> dwFlat;
        ar >> m_wDecimals;
        m_chOverlayIndex = (signed char)byIndex;
        m_crUp = dwUp;
        m_crDown = dwDown;
        m_crFlat = dwFlat;
    }
}

// ---- Names, goods and held records -----------------------------------------------------------------

CString CKChart::GetGraphName()
{
    // One buffer for all K-lines: valid until the next call.
    static char s_szName[64];
    if (m_chOverlayIndex == -1)
        return kKLineName;
    char szCode[GOODS_CODE_SIZE] = {};
    if (GpGoodsManager != NULL && GpGoodsManager->GetGoodsCode(m_wOverlayGoodsId, szCode) && szCode[0] != '\0')
    {
        szCode[GOODS_CODE_SIZE - 1] = '\0';
        snprintf(s_szName, sizeof(s_szName), "%s %s", szCode, kKLineName);
    }
    else
        snprintf(s_szName, sizeof(s_szName), "%s", kKLineName); // an unknown goods: the plain name
    return s_szName;
}

WORD CKChart::GetGoodsId()
{
    if (m_chOverlayIndex >= 0)
        return m_wOverlayGoodsId;
    return m_pPane != NULL ? m_pPane->m_wGoodsId : 0xFFFF;
}

void* CKChart::GetPeriodData(int* pnLast, WORD* pwCount)
{
    const int nAskedLast = *pnLast;
    const int nAsked = *pwCount;
    const int nHeld = m_iCurrentScreenDataCount & 0xFFFF;
    *pwCount = (WORD)nHeld;
    *pnLast = m_nRecordPos;
    if (nHeld == 0)
        return NULL;
    // The count asked (0: every record held) of the held records ending at
    // the position asked; a position outside the copy gets the whole copy.
    const long long nEnd = (long long)nHeld - 1 - ((long long)m_nRecordPos - nAskedLast);
    if (nAsked == 0 || nEnd < 0 || nEnd >= nHeld)
        return m_pRecords;
    const int nCount = nAsked < nEnd + 1 ? nAsked : (int)nEnd + 1;
    *pwCount = (WORD)nCount;
    *pnLast = nAskedLast;
    return m_pRecords + (nEnd - nCount + 1);
}

void* CKChart::GetRecords(int* pnLast, WORD* pwCount)
{
    void* pRecords = FetchCacheRecords(pnLast, pwCount);
    m_nRecordPos = *pnLast;
    return pRecords;
}

int CKChart::GetOverlayLastRecord(int* pbComplete, int nValue)
{
    int bComplete = 0;
    if (GpGraphDataMgr != NULL)
        GpGraphDataMgr->GetLastRecord(&bComplete, GetGoodsId(), GetPeriod());
    if (pbComplete != NULL)
        *pbComplete = bComplete;
    return nValue;
}

const char* CKChart::GetLegendText(int* pnLength)
{
    if (pnLength != NULL)
        *pnLength = 4;
    return kLegendText;
}

COLORREF CKChart::GetTitleColor()
{
    return m_crUp;
}

// ---- Signal systems ------------------------------------------------------------------------------

BOOL CKChart::SetColourFormula(const char* pszName)
{
    return SetSignalMember(m_szColourFormula, sizeof(m_szColourFormula), pszName);
}

BOOL CKChart::SetSignalFormulaName(const char* pszName)
{
    return SetSignalMember(m_szSignalFormula, sizeof(m_szSignalFormula), pszName);
}

BOOL CKChart::SetSignalFormula(const char* pszName, const int* pnParams, const int* pnParams2)
{
    if (pszName == NULL)
    {
        m_szSignalFormula[0] = '\0';
        return TRUE;
    }
    if (SameSignalName(m_szSignalFormula, sizeof(m_szSignalFormula), pszName) &&
        memcmp(pnParams, m_nSignalParams, sizeof(m_nSignalParams)) == 0 &&
        memcmp(pnParams2, m_nSignalImages, sizeof(m_nSignalImages)) == 0)
        return FALSE;
    memcpy(m_nSignalParams, pnParams, sizeof(m_nSignalParams));
    memcpy(m_nSignalImages, pnParams2, sizeof(m_nSignalImages));
    CopySignalName(m_szSignalFormula, sizeof(m_szSignalFormula), pszName);
    return TRUE;
}

// ---- Cache access ---------------------------------------------------------------------------------

void* CKChart::GetTimeRangeData(CTime timeFrom, CTime timeTo, WORD* pwCount)
{
    // The count given is the most wanted (the cache reads it); the goods is
    // GetGoodsId: the overlaid goods of an overlay.
    int nCount = pwCount != NULL ? *pwCount : 0;
    void* pRecords = NULL;
    if (GpGraphDataMgr != NULL && nCount > 0)
        pRecords = GpGraphDataMgr->GetTimeRangeDataEx(GetGoodsId(), GetPeriod(), timeFrom, timeTo, &nCount, m_pPane);
    if (pwCount != NULL)
        *pwCount = (WORD)(nCount < 0 ? 0 : (nCount > 0xFFFF ? 0xFFFF : nCount));
    return nCount > 0 ? pRecords : NULL;
}

float CKChart::PriceScale(int nDecimals)
{
    return (float)Gf_PowerOfTen(nDecimals);
}
