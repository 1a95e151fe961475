/*
 * Builds the chart pane with its default look, takes it down again, and answers what the graphs
 * ask about styles, fonts, colours and coordinates. The constructor sets the defaults first, then
 * loads the user's saved display settings over them, and lets live data in as its last step. Text
 * sizes measured on the main window's screen go into the style table, which is read through
 * GetStyleValue and GetStyleFont. OnPrepareDC makes a device context ready with the extents from
 * GetMapping, so that screen and printer share one logical space with y upwards.
 */
#include "GraphPane.h"

#include "ChartIds.h"
#include "Graph.h"
#include "ChartTip.h"
#include "SafeFile.h"
#include "UserDir.h"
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
// Eight characters long, which is why MeasureValueText divides the width by 8.
const char kValueText[] = "88880000";
const char kNameLetter[] = "Ｘ";
const char* const kKindCaptions[] = {"K线", "OX图", "宝塔线", "美国线", "新价线",
                                     "收盘价位图", "成交量图", "时间图", "趋势图", "双向成交量"};
// Runs parallel to kKindCaptions: the constructor's loop takes its bound from this array and reads
// both by the same index, so a new kind needs an entry in each.
const char* const kKindCodes[] = {"K", "OX", "TOWER", "BAR", "NPL", "CLOSEPRI", "VOLUME", "TIME", "TICK", "DULVOL"};
const char* const kDefaultGraphNames[GRAPH_MAX_GRAPHS] = {"K", "VOLUME", "RSI", "MACD", "KDJ", "BIAS"};


// The LOGFONT height of a size in points on the main window's screen.
int PointHeight(int nPoints)
{
    // The negative sign asks GDI for character height instead of cell height. At 96 dots an inch,
    // 10 points give MulDiv(10, 96, 72) = 13, so the result is -13.
    CMainScreenDC dc;
    return -::MulDiv(nPoints, ::GetDeviceCaps(dc.Handle(), LOGPIXELSY), 72);
}

// Extent of a text in a font on the main window's screen.
SIZE MeasureText(CFont& font, const char* pszText)
{
    CMainScreenDC dc;
    // The old font is selected back before the context is released, so that the caller's font is
    // not left selected in it.
    HGDIOBJ hOld = ::SelectObject(dc.Handle(), (HFONT)font);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc.Handle(), pszText, (int)strlen(pszText), &size);
    ::SelectObject(dc.Handle(), hOld);
    return size;
}
} // namespace

// Without a live main window m_hWnd stays NULL and GetDC returns the whole screen's context. The
// destructor releases with the same stored handle, as ReleaseDC needs the window the context came
// from.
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
    : CPane(GRAPH_PANE_TEMPLATE), m_bColorPrint(0), m_pBarDataWnd(NULL), m_bAcceptLiveData(0), m_nCursorBar(0),
      m_byLayoutSlot(0), m_nMouseMode(0), m_nPrevMouseMode(0), m_nSavedMouseMode(0), m_bMouseCaptured(0),
      m_nLineTool(0), m_nLineGraph(-1), m_nLinePointCount(0), m_pLinePoints(NULL), m_ptRubberEnd(0, 0),
      m_ptCursor(-1, -1), m_ptRangeAnchor(0, 0), m_ptRangeEnd(0, 0), m_bSelectingRange(0), m_bMouseReady(1),
      m_nTickFilterVolume(500), m_fValueZoom(0.75f), m_nCrossBar(0), m_byCrossPrice(0), m_bKeyboardDrawing(0),
      m_byLastCrossPrice(0), m_ptCross(0, 0), m_nOverlayGoodsCount(0), m_pChartTip(NULL), m_nCostLevels(70),
      m_bShowCostDistribution(0), m_bClickTogglesQuery(0), m_nPeriod(5), m_byOverlayScaleMode(1), m_nBarCount(100),
      m_nReserved30(30), m_wGoodsId(0xFFFF), m_bReloadData(0), m_byFormulaMenuKind(0), m_fReservedFloat(9.0f),
      m_byPowerMode(0), m_nPrevPowerMode(0), m_wPowerGoods(0xFFFF), m_bPowerMissing(0), m_bRecalcValues(0),
      m_nRetryTimerId(0), m_nGoodsListPos(0), m_bCursorValues(0), m_bMemValid(0), m_bOverLine(0),
      m_nBoundaryGraph(-1), m_ptBoundaryStart(0, 0), m_nBoundaryOffset(0), m_bGoldenMirrored(0),
      m_ptLineMoveStart(0, 0), m_ptPointMoveStart(0, 0), m_nActiveGraph(-1),
      m_nActiveChild(-1), m_bDragView(0), m_bActiveIsGraph(1), m_bDisplayOnly(0), m_nGraphCount(2),
      m_nCycleInterval(0), m_nHoverBar(GRAPH_NO_HOVER_BAR), m_bGoodsRegistered(FALSE), m_wRegisteredGoods(0xFFFF),
      m_nRegisteredPeriod(0)
{
    m_bOverBoundary = m_bNeedRefresh = 0;
    m_nKeyPointCount = 0;
    memset(m_bOverHandle, 0, sizeof(m_bOverHandle));
    // 2-3
    m_strMainIndicator = "MA";
    memset(m_szGraphNames, 0, sizeof(m_szGraphNames));
    for (int i = 0; i < GRAPH_MAX_GRAPHS; i++)
        lstrcpynA(m_szGraphNames[i], kDefaultGraphNames[i], GRAPH_NAME_SIZE);
    m_pRangeTip[0] = m_pRangeTip[1] = NULL;
    m_pCostTip[0] = m_pCostTip[1] = NULL;
    // 4
    m_nPaneType = PANE_TYPE_CHART;
    LoadPaneMenu(PANE_TYPE_CHART);
    // 5-6
    memset(m_nStyle, 0, sizeof(m_nStyle));
    memset(&m_lfQuote, 0, sizeof(m_lfQuote));
    m_nReserved14400[0] = m_nReserved14400[1] = 14400;
    // Must run before the graph list file is read further down: the loaded settings replace these,
    // and without a readable file these remain.
    SetDefaultDisplay();
    // 7
    BuildLayoutSlots();
    m_menuContext.LoadMenu(IDR_GRAPH_CONTEXT);
    BuildFormulaMenu();
    m_byFormulaMenuKind = 0;
    // 8
    g_arGraphNames.RemoveAll();
    // The program-wide list was emptied just before, so opening another pane refills it instead of
    // adding the same codes twice.
    for (int i = 0; i < (int)(sizeof(kKindCodes) / sizeof(kKindCodes[0])); i++)
    {
        m_arGraphCaptions.Add(kKindCaptions[i]);
        m_arGraphNames.Add(kKindCodes[i]);
        g_arGraphNames.Add(kKindCodes[i]);
    }
    GetIndicatorFormulas(m_arGraphNames, m_arGraphCaptions);
    // 9
    m_crTimeCenterLine = 0x00FF00;
    LoadTimeNoValue();
    // 10: the graph list file (an exact name search in Data\Graph).
    if (g_szUserDir[0] != '\0' && Gf_FileExists(Gf_GetUserFilePath(GraphDisplayFile::USER_PATH)))
    {
        // The flag narrows SerializeToFile to the display settings, so no graphs are taken from
        // the file. It is cleared straight afterwards, or later loads and saves of the pane would
        // be narrowed too.
        m_bDisplayOnly = 1;
        SerializeToFile(TRUE, GraphDisplayFile::NAME, FALSE);
        m_bDisplayOnly = 0;
    }
    // 11
    m_bAcceptLiveData = 1;
}

CGraphPane::~CGraphPane()
{
    FreeCursorPicture();
    // Saves while the graphs, goods and settings are still in place; after the deletions below
    // there would be no layout left to write.
    SaveLayoutSlot();
    ReleaseGoods();
    DeleteGraphs(m_arGraphs);
    DeleteGraphs(m_arExtraGraphs1);
    DeleteGraphs(m_arExtraGraphs2);
    if (m_pBarDataWnd != NULL)
    {
        // The window may already be gone while its object remains, so the two are ended
        // separately: the window if it still exists, then the object.
        if (::IsWindow(m_pBarDataWnd->GetSafeHwnd()))
            m_pBarDataWnd->DestroyWindow();
        delete m_pBarDataWnd;
        m_pBarDataWnd = NULL;
    }
    // The array holds plain pointers and RemoveAll drops them without deleting, so each record is
    // freed first.
    for (INT_PTR i = 0; i < m_arLayoutSlots.GetSize(); i++)
        delete (CDisplayNameStruct*)m_arLayoutSlots[i];
    m_arLayoutSlots.RemoveAll();
    g_arGraphNames.RemoveAll();
    m_arGraphNames.RemoveAll();
    m_arGraphCaptions.RemoveAll();
    m_bmpMem.DeleteObject();
    m_dcMem.DeleteDC();
    m_nRetryTimerId = 0;
    delete[] m_pLinePoints;
    m_pLinePoints = NULL;
    DeleteTips();
}

// Writes height, weight and face into the caller's lf, and these stay there for the next call. The
// old font is deleted first because the CFont object can hold one handle at a time.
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
    // Keeps every field defined even if the stock font's description cannot be read.
    memset(&lf, 0, sizeof(lf));
    ::GetObjectA(::GetStockObject(ANSI_VAR_FONT), sizeof(lf), &lf);
    // A width of 0 lets GDI choose the width that suits the height.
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
    // The calls above left the bold weight of the last table font in lf, so size, weight and face
    // are set again before the description is kept in m_lfQuote.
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
    // A COLORREF is 0x00BBGGRR, so 0x0000FF is red and 0x008000 a dark green.
    m_nStyle[GRAPH_STYLE_VOLUME_UP] = 0x0000FF;
    m_nStyle[GRAPH_STYLE_VOLUME_DOWN] = 0x008000;
    m_nStyle[GRAPH_STYLE_VOLUME_FLAT] = 0x000000;
    // Has to follow the font creation above, since it measures text in m_fontAxis and
    // m_fontIndicatorName.
    MeasureStyleEntries();

    // 6: colours and options.
    static const COLORREF kLines[6] = {0xFFFFFF, 0x00FFFF, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00};
    m_crBackground = 0x000000;
    // Copies all six entries; the value-axis table below takes the same block, so both arrays must
    // keep room for six colours.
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

// Any of the three pointers may be NULL when the caller does not need that value. The digit width
// is rounded down: a text 60 pixels wide gives 60 / 8 = 7.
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

// Call again after a change of the axis or name font, as the stored sizes do not follow the fonts
// by themselves.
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
    // The last test turns away the font entries 0 to 2: index 2 gives 0, index 12 the top margin,
    // and index 19 is past the table.
    if (nIndex < 0 || nIndex >= GRAPH_STYLE_COUNT || nIndex <= GRAPH_STYLE_AXIS_FONT)
        return 0;
    return m_nStyle[nIndex];
}

// Returns the address of a member, so the pane keeps ownership. Recreating a font changes the
// handle inside the same object, and a pointer obtained earlier then yields the new font.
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

// Every index outside the list gives NULL, so GetGraph(0) also serves as the test for a main
// graph.
CGraph* CGraphPane::GetGraph(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arGraphs.GetSize())
        return NULL;
    return (CGraph*)m_arGraphs[nIndex];
}

COLORREF CGraphPane::GetGraphAxisColor(CGraph* pGraph) const
{
    int nCount = (int)m_arGraphs.GetSize();
    // Starts at the count, which stands for "not in the list". With two graphs an overlay takes
    // entry 2; with six it would be 6 and is lowered to 5.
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
    // The name is asked for only after the type test has passed, and is compared without regard to
    // case.
    return Gf_IsFormulaChart(pGraph) && Gf_GetFormulaChartName(pGraph).CompareNoCase("VOLUME") == 0;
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
    // On the screen the window extent of -1 against a viewport extent of 1 turns the y axis
    // upwards without scaling.
    if (!pDC->IsPrinting())
    {
        *pWindow = CSize(1, -1);
        *pViewport = CSize(1, 1);
        return;
    }
    // Stays 1 when there is nothing to divide by, such as an empty client area.
    float s = 1.0f;
    CGraph* pMain = GetGraph(0);
    int nPrinterWidth = pDC->GetDeviceCaps(HORZRES);
    int nPrinterHeight = pDC->GetDeviceCaps(VERTRES);
    if (pMain != NULL && pMain->m_wGraphType == GRAPH_FORM_PRICE_TABLE)
    {
        CMainScreenDC screen;
        int nScreenWidth = ::GetDeviceCaps(screen.Handle(), HORZRES);
        // Scales by the width of the whole screen, not of the pane: 4800 printer dots over 1920
        // pixels give 2.5, whatever size the pane has.
        if (nScreenWidth > 0)
            s = (float)nPrinterWidth / (float)nScreenWidth;
    }
    else if (cx > 0 && cy > 0)
    {
        float sx = (float)nPrinterWidth / (float)cx;
        float sy = (float)nPrinterHeight / (float)cy;
        // The smaller ratio fits the whole client area on the page undistorted. A client of 800 by
        // 600 on a page of 4800 by 6600 gives 6 and 11, so 6 is used and the viewport is 4800 by
        // 3600.
        s = sx < sy ? sx : sy;
    }
    *pWindow = CSize(cx, -cy);
    *pViewport = CSize((int)(cx * s), (int)(cy * s));
}

void CGraphPane::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (pDC == NULL)
        return;
    // Stays empty without a window, which leads to the 1:1 fallback below on the printer.
    CRect rect(0, 0, 0, 0);
    if (::IsWindow(GetSafeHwnd()))
        GetClientRect(&rect);
    int cx = rect.Width(), cy = rect.Height();
    CSize sizeWindow, sizeViewport;
    GetMapping(pDC, cx, cy, &sizeWindow, &sizeViewport);
    // Must come before the extents, because the fixed mapping modes ignore SetWindowExt and
    // SetViewportExt.
    pDC->SetMapMode(MM_ANISOTROPIC);
    // A zero extent is refused by the system: an empty client area maps 1:1.
    if (sizeWindow.cx == 0 || sizeWindow.cy == 0 || sizeViewport.cx == 0 || sizeViewport.cy == 0)
    {
        sizeWindow = CSize(1, -1);
        sizeViewport = CSize(1, 1);
    }
    pDC->SetWindowExt(sizeWindow.cx, sizeWindow.cy);
    pDC->SetViewportExt(sizeViewport.cx, sizeViewport.cy);
    // Puts logical y 0 on the bottom edge. In a client area 600 high, y = 600 maps to device row
    // 600 - 600 = 0, the top; on the printer the bottom is that of the scaled area.
    pDC->SetViewportOrg(0, pDC->IsPrinting() ? sizeViewport.cy : cy);
}
