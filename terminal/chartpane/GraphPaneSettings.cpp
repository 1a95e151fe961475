// CGraphPane: the user's edit of the display settings through the chart
// settings dialog, and the commands that open it.
#include "GraphPane.h"

#include "ChartIds.h"
#include "Graph.h"
#include "GraphSetDlg.h"
#include "TimeChart.h"

namespace
{
// A font object made from another's LOGFONT (the dialog's copies and back).
void CopyFont(CFont& target, CFont& source)
{
    LOGFONT lf = Gf_LogFontForFile(source);
    target.DeleteObject();
    target.CreateFontIndirect(&lf);
}

// One setting from the pane into the dialog's copy or back.
template <class T>
void Exchange(T& paneValue, T& dialogValue, BOOL bToDialog)
{
    if (bToDialog)
        dialogValue = paneValue;
    else
        paneValue = dialogValue;
}

void ExchangeFont(CFont& paneFont, CFont& dialogFont, BOOL bToDialog)
{
    if (bToDialog)
        CopyFont(dialogFont, paneFont);
    else
        CopyFont(paneFont, dialogFont);
}

// Every display setting the dialog edits, with the program-wide chart-tip switch.
void ExchangeDisplaySettings(CGraphPane& pane, CGraphSetDlg& dlg, BOOL bToDialog)
{
    COLORREF* paneColors[] = {
        &pane.m_crBackground,    &pane.m_crRise,          &pane.m_crFall,      &pane.m_crEqual,
        &pane.m_crIndicatorName, &pane.m_crTimeAxis,      &pane.m_crGoodsName, &pane.m_crCostDistribution,
        &pane.m_crAnalysisLine,  &pane.m_crQuoteText,     &pane.m_crCursor,    &pane.m_crBorder,
        &pane.m_crGrid,          &pane.m_crTimeCenterLine};
    COLORREF* dialogColors[] = {
        &dlg.m_crBackground,    &dlg.m_crRise,          &dlg.m_crFall,      &dlg.m_crEqual,
        &dlg.m_crIndicatorName, &dlg.m_crTimeAxis,      &dlg.m_crGoodsName, &dlg.m_crCostDistribution,
        &dlg.m_crAnalysisLine,  &dlg.m_crQuoteText,     &dlg.m_crCursor,    &dlg.m_crBorder,
        &dlg.m_crGrid,          &dlg.m_crTimeCenterLine};
    for (size_t i = 0; i < sizeof(paneColors) / sizeof(paneColors[0]); i++)
        Exchange(*paneColors[i], *dialogColors[i], bToDialog);
    for (int i = 0; i < 6; i++)
    {
        Exchange(pane.m_crIndicatorLines[i], dlg.m_crIndicatorLines[i], bToDialog);
        Exchange(pane.m_crValueAxis[i], dlg.m_crValueAxis[i], bToDialog);
    }
    BYTE* paneFlags[] = {&pane.m_bSolidRiseBars,     &pane.m_bSolidFallBars,        &pane.m_bShowTimeAxis,
                         &pane.m_bShowValueAxis,     &pane.m_bShowIndicatorParams,  &pane.m_bShowIndicatorName,
                         &pane.m_bClickTogglesQuery, &pane.m_bShowGoodsName,        &pane.m_bShowVertGrid,
                         &pane.m_bShowHorzGrid,      &pane.m_bShowCostDistribution, &g_bShowChartTip};
    BYTE* dialogFlags[] = {&dlg.m_bSolidRiseBars,     &dlg.m_bSolidFallBars,        &dlg.m_bShowTimeAxis,
                           &dlg.m_bShowValueAxis,     &dlg.m_bShowIndicatorParams,  &dlg.m_bShowIndicatorName,
                           &dlg.m_bClickTogglesQuery, &dlg.m_bShowGoodsName,        &dlg.m_bShowVertGrid,
                           &dlg.m_bShowHorzGrid,      &dlg.m_bShowCostDistribution, &dlg.m_bShowChartTip};
    for (size_t i = 0; i < sizeof(paneFlags) / sizeof(paneFlags[0]); i++)
        Exchange(*paneFlags[i], *dialogFlags[i], bToDialog);
    CFont* paneFonts[] = {&pane.m_fontAxis,        &pane.m_fontLegend,          &pane.m_fontIndicatorName,
                          &pane.m_fontPriVolTable, &pane.m_fontTimePriVolTable, &pane.m_fontTip,
                          &pane.m_fontHeading,     &pane.m_fontGoodsName};
    CFont* dialogFonts[] = {&dlg.m_fontAxis,        &dlg.m_fontLegend,          &dlg.m_fontIndicatorName,
                            &dlg.m_fontPriVolTable, &dlg.m_fontTimePriVolTable, &dlg.m_fontTip,
                            &dlg.m_fontHeading,     &dlg.m_fontGoodsName};
    for (size_t i = 0; i < sizeof(paneFonts) / sizeof(paneFonts[0]); i++)
        ExchangeFont(*paneFonts[i], *dialogFonts[i], bToDialog);
    // The quote font lives in the pane as a LOGFONT only.
    if (bToDialog)
    {
        dlg.m_fontQuote.DeleteObject();
        dlg.m_fontQuote.CreateFontIndirect(&pane.m_lfQuote);
    }
    else
    {
        pane.m_lfQuote = Gf_LogFontForFile(dlg.m_fontQuote);
    }
}

// Set while the pane hands the edited settings to its graphs, cleared on every way out.
class CEditingSettingsScope
{
public:
    explicit CEditingSettingsScope(CGraphPane* pPane) : m_pPane(pPane) { m_pPane->m_bEditingDisplaySettings = TRUE; }
    ~CEditingSettingsScope() { m_pPane->m_bEditingDisplaySettings = FALSE; }
    CEditingSettingsScope(const CEditingSettingsScope&) = delete;
    CEditingSettingsScope& operator=(const CEditingSettingsScope&) = delete;

private:
    CGraphPane* m_pPane;
};
} // namespace

void CGraphPane::OnDisplaySettingsCommand(UINT nID)
{
    switch (nID)
    {
    case ID_GRAPH_SETTINGS_COLORS:
        EditDisplaySettings(0);
        break;
    case ID_GRAPH_SETTINGS_FONTS:
        EditDisplaySettings(1);
        break;
    case ID_GRAPH_SETTINGS_OPTIONS:
        EditDisplaySettings(2);
        break;
    default:
        break;
    }
}

void CGraphPane::EditDisplaySettings(int nPage)
{
    CGraphSetDlg dlg(this);
    dlg.m_nPage = (nPage >= 0 && nPage <= 2) ? nPage : 0;
    ExchangeDisplaySettings(*this, dlg, TRUE);
    if (dlg.DoModal() != IDOK)
        return;
    ExchangeDisplaySettings(*this, dlg, FALSE);
    // The first graph's period title shows the goods name whatever the dialog held.
    m_bShowGoodsName = 1;

    {
        // The price tables open their font dialog only while this is set.
        CEditingSettingsScope editing(this);
        const INT_PTR nGraphs = m_arGraphs.GetSize();
        for (INT_PTR i = 0; i < nGraphs; i++)
        {
            CGraph* pGraph = (CGraph*)m_arGraphs[i];
            if (pGraph == NULL)
                continue;
            if (pGraph->IsKindOf(RUNTIME_CLASS(CTimeChart)))
                static_cast<CTimeChart*>(pGraph)->m_crCenterLine = m_crTimeCenterLine;
            pGraph->LoadPaneSettings();
            // Only the bottom graph carries the time axis, only the top one the period title.
            if (i != nGraphs - 1)
                pGraph->SetShowTimeAxis(FALSE);
            pGraph->SetShowPeriodTitle(i == 0 ? m_bShowGoodsName : FALSE);
            for (INT_PTR j = 0; j < pGraph->m_arrOverlays.GetSize(); j++)
            {
                CGraph* pChild = (CGraph*)pGraph->m_arrOverlays[j];
                if (pChild != NULL)
                    pChild->LoadPaneSettings();
            }
        }
    }

    MeasureStyleEntries();
    if (::IsWindow(GetSafeHwnd()))
    {
        Invalidate(FALSE);
        UpdateWindow();
    }
    SaveDisplaySettings();
}
