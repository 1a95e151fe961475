#include "GraphPane.h"

#include "Graph.h"
#include "ChartTip.h"
#include "PagesIds.h"
#include "GoodsPriceManager.h"
#include "PrintInfo.h"
#include "WinThread.h"
#include "Wnd.h"

#include <string.h>

IMPLEMENT_SERIAL(CGraphPane, CPane, 0)

BYTE g_bShowChartTip = 0;
BYTE g_byDisplayReserved = 1;

namespace
{
// The blank template of the empty pane serves the chart pane too.
const UINT GRAPH_PANE_TEMPLATE = IDD_EMPTY_PANE;
const char kValueText[] = "88880000";
const char kNameLetter[] = "Ｘ";

PFN_IS_VOLUME_FORMULA s_pfnIsVolumeFormula = NULL;

// The LOGFONT height of a size in points on the main window's screen.
int PointHeight(int nPoints)
{
    CMainScreenDC dc;
    return -::MulDiv(nPoints, ::GetDeviceCaps(dc.Handle(), LOGPIXELSY), 72);
}

// Extent of a text in a font on the main window's screen.
SIZE MeasureText(CFont& font, const char* pszText)
{
    CMainScreenDC dc;
    HGDIOBJ hOld = ::SelectObject(dc.Handle(), (HFONT)font);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc.Handle(), pszText, (int)strlen(pszText), &size);
    ::SelectObject(dc.Handle(), hOld);
    return size;
}
} // namespace

PFN_IS_VOLUME_FORMULA Gf_SetVolumeFormulaTest(PFN_IS_VOLUME_FORMULA pfnTest)
{
    PFN_IS_VOLUME_FORMULA pfnOld = s_pfnIsVolumeFormula;
    s_pfnIsVolumeFormula = pfnTest;
    return pfnOld;
}

CMainScreenDC::CMainScreenDC() : m_hWnd(NULL), m_hDC(NULL)
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL && ::IsWindow(pMain->GetSafeHwnd()))
        m_hWnd = pMain->GetSafeHwnd();
    m_hDC = ::GetDC(m_hWnd);
}

CMainScreenDC::~CMainScreenDC()
{
    if (m_hDC != NULL)
        ::ReleaseDC(m_hWnd, m_hDC);
}

CGraphPane::CGraphPane()
    : CPane(GRAPH_PANE_TEMPLATE), m_bColorPrint(0), m_nCursorBar(0), m_nMouseMode(0), m_fValueZoom(0.75f),
      m_nOverlayGoodsCount(0), m_pChartTip(NULL), m_nCostLevels(70), m_bShowCostDistribution(0),
      m_bClickTogglesQuery(0), m_byOverlayScaleMode(1), m_nBarCount(100), m_nReserved30(30), m_fReservedFloat(9.0f),
      m_nPeriod(5), m_wGoodsId(0xFFFF), m_byPowerMode(0), m_nPrevPowerMode(0), m_wPowerGoods(0xFFFF),
      m_bPowerMissing(0), m_bRecalcValues(0), m_bCursorValues(0)
{
    m_nPaneType = PANE_TYPE_CHART;
    LoadPaneMenu(PANE_TYPE_CHART);
    memset(m_nStyle, 0, sizeof(m_nStyle));
    memset(&m_lfQuote, 0, sizeof(m_lfQuote));
    m_nReserved14400[0] = m_nReserved14400[1] = 14400;
    SetDefaultDisplay();
}

CGraphPane::~CGraphPane()
{
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
        delete (CGraph*)m_arGraphs[i];
    m_arGraphs.RemoveAll();
    delete m_pChartTip; // the tip window goes with its owner
    m_pChartTip = NULL;
}

void CGraphPane::CreateDefaultFont(CFont& font, LOGFONT& lf, int nPoints, int nWeight, const char* pszFace)
{
    lf.lfHeight = PointHeight(nPoints);
    lf.lfWeight = nWeight;
    lstrcpynA(lf.lfFaceName, pszFace, LF_FACESIZE);
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
}

void CGraphPane::SetDefaultDisplay()
{
    // 1-4: the fonts, from the stock variable-pitch font's description.
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    ::GetObjectA(::GetStockObject(ANSI_VAR_FONT), sizeof(lf), &lf);
    lf.lfWidth = 0;
    lf.lfEscapement = lf.lfOrientation = 0;
    lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    CreateDefaultFont(m_fontHeading, lf, 10, FW_NORMAL, "宋体");
    CreateDefaultFont(m_fontAxis, lf, 10, FW_NORMAL, "宋体");
    CreateDefaultFont(m_fontIndicatorName, lf, 10, FW_NORMAL, "宋体");
    CreateDefaultFont(m_fontLegend, lf, 10, FW_NORMAL, "宋体");
    CreateDefaultFont(m_fontTip, lf, 10, FW_NORMAL, "宋体");
    CreateDefaultFont(m_fontPriVolTable, lf, 10, FW_BOLD, "宋体");
    CreateDefaultFont(m_fontTimePriVolTable, lf, 10, FW_BOLD, "宋体");
    lf.lfHeight = PointHeight(10);
    lf.lfWeight = FW_NORMAL;
    lstrcpynA(lf.lfFaceName, "宋体", LF_FACESIZE);
    m_lfQuote = lf;
    m_fReservedFloat = 9.0f;
    m_nReserved14400[0] = m_nReserved14400[1] = 14400;
    m_crGoodsName = 0xFFFFFF;
    m_bShowGoodsName = 1;
    CreateDefaultFont(m_fontGoodsName, lf, 16, FW_BOLD, "楷体");

    // 5: the style table.
    memset(m_nStyle, 0, sizeof(m_nStyle));
    m_nStyle[GRAPH_STYLE_VOLUME_UP] = 0x0000FF;
    m_nStyle[GRAPH_STYLE_VOLUME_DOWN] = 0x008000;
    m_nStyle[GRAPH_STYLE_VOLUME_FLAT] = 0x000000;
    MeasureStyleEntries();

    // 6: colours and options.
    static const COLORREF kLines[6] = {0xFFFFFF, 0x00FFFF, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00};
    m_crBackground = 0x000000;
    memcpy(m_crIndicatorLines, kLines, sizeof(kLines));
    m_crRise = 0x0000FF;
    m_crFall = 0x00FF00;
    m_crEqual = 0xFFFFFF;
    memcpy(m_crValueAxis, kLines, sizeof(kLines));
    m_crTimeAxis = 0xFFFFFF;
    m_crCostDistribution = 0x00FFFF;
    m_crIndicatorName = 0xFFFFFF;
    m_crGrid = 0x000000;
    m_crAnalysisLine = 0xFFFFFF;
    m_crQuoteText = 0x00FFFF;
    m_crCursor = 0xFFFFFF;
    m_crBorder = 0xC0C0C0;
    m_crTimeCenterLine = 0x00FF00;
    m_bShowTimeAxis = m_bShowValueAxis = m_bShowHorzGrid = m_bShowVertGrid = 1;
    m_bShowIndicatorName = m_bShowIndicatorParams = 1;
    m_bSolidRiseBars = m_bSolidFallBars = 1;
    m_nCostLevels = 70;
    m_byOverlayScaleMode = 1;
    m_nBarCount = 100;
    m_nReserved30 = 30;
    g_byDisplayReserved = 1;
}

void CGraphPane::MeasureValueText(int* pnWidth, int* pnDigitWidth, int* pnHeight)
{
    SIZE size = MeasureText(m_fontAxis, kValueText);
    if (pnWidth != NULL)
        *pnWidth = size.cx;
    if (pnDigitWidth != NULL)
        *pnDigitWidth = size.cx / 8;
    if (pnHeight != NULL)
        *pnHeight = size.cy;
}

void CGraphPane::MeasureStyleEntries()
{
    m_nStyle[GRAPH_STYLE_TOP_MARGIN] = GetTopMargin();
    int nWidth = 0, nDigit = 0, nHeight = 0;
    MeasureValueText(&nWidth, &nDigit, &nHeight);
    m_nStyle[GRAPH_STYLE_LABEL_WIDTH] = nWidth;
    m_nStyle[GRAPH_STYLE_DIGIT_WIDTH] = nDigit;
    m_nStyle[GRAPH_STYLE_LABEL_HEIGHT] = nHeight;
    SIZE size = MeasureText(m_fontIndicatorName, kNameLetter);
    m_nStyle[GRAPH_STYLE_NAME_WIDTH] = size.cx;
    m_nStyle[GRAPH_STYLE_NAME_HEIGHT] = size.cy;
    // The font entries hold no pointers: GetStyleFont gives the fonts.
    m_nStyle[GRAPH_STYLE_HEADING_FONT] = m_nStyle[GRAPH_STYLE_NAME_FONT] = m_nStyle[GRAPH_STYLE_AXIS_FONT] = 0;
}

int CGraphPane::GetStyleValue(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GRAPH_STYLE_COUNT || nIndex <= GRAPH_STYLE_AXIS_FONT)
        return 0;
    return m_nStyle[nIndex];
}

CFont* CGraphPane::GetStyleFont(int nIndex)
{
    switch (nIndex)
    {
    case GRAPH_STYLE_HEADING_FONT:
        return &m_fontHeading;
    case GRAPH_STYLE_NAME_FONT:
        return &m_fontIndicatorName;
    case GRAPH_STYLE_AXIS_FONT:
        return &m_fontAxis;
    default:
        return NULL;
    }
}

CGraph* CGraphPane::GetGraph(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arGraphs.GetSize())
        return NULL;
    return (CGraph*)m_arGraphs[nIndex];
}

COLORREF CGraphPane::GetGraphAxisColor(CGraph* pGraph) const
{
    int nCount = (int)m_arGraphs.GetSize();
    int nIndex = nCount;
    for (int i = 0; i < nCount && pGraph != NULL; i++)
    {
        if (m_arGraphs[i] == pGraph)
        {
            nIndex = i;
            break;
        }
    }
    // Six graphs leave no entry after the last: the last entry serves.
    if (nIndex >= GRAPH_AXIS_COLOURS)
        nIndex = GRAPH_AXIS_COLOURS - 1;
    return m_crValueAxis[nIndex];
}

BOOL CGraphPane::IsVolumeGraph(CGraph* pGraph) const
{
    if (pGraph == NULL)
        return FALSE;
    if (pGraph->m_wGraphType == GRAPH_VOLUME || pGraph->m_wGraphType == GRAPH_SPECIAL_VOLUME)
        return TRUE;
    return s_pfnIsVolumeFormula != NULL && s_pfnIsVolumeFormula(pGraph);
}

float CGraphPane::GetOverlayRatio() const
{
    return 1.0f;
}

CGoodsPriceExItem* CGraphPane::GetPriceItem() const
{
    if (GpGoodsPriceManager == NULL)
        return NULL;
    return GpGoodsPriceManager->GetGoodsPriceExItem(m_wGoodsId);
}

void CGraphPane::PrepareDC(CDC* pDC)
{
    OnPrepareDC(pDC, NULL);
}

void CGraphPane::GetMapping(CDC* pDC, int cx, int cy, CSize* pWindow, CSize* pViewport) const
{
    if (!pDC->IsPrinting())
    {
        *pWindow = CSize(1, -1);
        *pViewport = CSize(1, 1);
        return;
    }
    float s = 1.0f;
    CGraph* pMain = GetGraph(0);
    int nPrinterWidth = pDC->GetDeviceCaps(HORZRES);
    int nPrinterHeight = pDC->GetDeviceCaps(VERTRES);
    if (pMain != NULL && pMain->m_wGraphType == GRAPH_FORM_PRICE_TABLE)
    {
        CMainScreenDC screen;
        int nScreenWidth = ::GetDeviceCaps(screen.Handle(), HORZRES);
        if (nScreenWidth > 0)
            s = (float)nPrinterWidth / (float)nScreenWidth;
    }
    else if (cx > 0 && cy > 0)
    {
        float sx = (float)nPrinterWidth / (float)cx;
        float sy = (float)nPrinterHeight / (float)cy;
        s = sx < sy ? sx : sy;
    }
    *pWindow = CSize(cx, -cy);
    *pViewport = CSize((int)(cx * s), (int)(cy * s));
}

void CGraphPane::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (pDC == NULL)
        return;
    CRect rect(0, 0, 0, 0);
    if (::IsWindow(GetSafeHwnd()))
        GetClientRect(&rect);
    int cx = rect.Width(), cy = rect.Height();
    CSize sizeWindow, sizeViewport;
    GetMapping(pDC, cx, cy, &sizeWindow, &sizeViewport);
    pDC->SetMapMode(MM_ANISOTROPIC);
    // A zero extent is refused by the system: an empty client area maps 1:1.
    if (sizeWindow.cx == 0 || sizeWindow.cy == 0 || sizeViewport.cx == 0 || sizeViewport.cy == 0)
    {
        sizeWindow = CSize(1, -1);
        sizeViewport = CSize(1, 1);
    }
    pDC->SetWindowExt(sizeWindow.cx, sizeWindow.cy);
    pDC->SetViewportExt(sizeViewport.cx, sizeViewport.cy);
    pDC->SetViewportOrg(0, pDC->IsPrinting() ? sizeViewport.cy : cy);
}
