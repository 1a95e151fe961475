// CClosePriceChart: the members and the value range the time chart inherits.
#include "ClosePriceChart.h"

IMPLEMENT_SERIAL(CClosePriceChart, CKChart, 0)

CClosePriceChart::CClosePriceChart()
    : m_nLastX(0), m_nLastY(0), m_nPrevY(0), m_nPrevX(0), m_fLastValue(0.0f), m_fPrevValue(0.0f)
{
}

CClosePriceChart::CClosePriceChart(const CRect& rect, CGraphPane* pPane)
    : CKChart(rect, pPane), m_nLastX(0), m_nLastY(0), m_nPrevY(0), m_nPrevX(0), m_fLastValue(0.0f),
      m_fPrevValue(0.0f)
{
    m_wGraphType = GRAPH_CLOSE_PRICE;
}

CClosePriceChart::~CClosePriceChart()
{
}

void CClosePriceChart::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    const CPeriodRecord* pBars = (const CPeriodRecord*)pRecords;
    if (pBars == NULL)
        return;
    const float fScale = PriceScale(m_wDecimals);
    *pfMax *= fScale;
    *pfMin *= fScale;
    BOOL bFirst = TRUE;
    for (int i = 0; i < wCount; i++)
    {
        if (pBars[i].m_byInvalid != 0)
            continue;
        float c = pBars[i].m_nClose < 0 ? 0.0f : (float)pBars[i].m_nClose;
        if (bFirst)
        {
            m_fBaseValue = (float)pBars[0].m_nClose / fScale;
            bFirst = FALSE;
        }
        if (c > *pfMax)
            *pfMax = c;
        if (c < *pfMin)
            *pfMin = c;
    }
    *pfMax /= fScale;
    *pfMin /= fScale;
    if (*pfMin < 0.0f)
        *pfMin = 0.0f;
    *pfMax += (*pfMax - *pfMin) / 30.0f;
}

CString CClosePriceChart::GetGraphName()
{
    return CString("收盘价");
}

const char* CClosePriceChart::GetLegendText(int* pnLength)
{
    if (pnLength != NULL)
        *pnLength = 1;
    return "CLOSE";
}
