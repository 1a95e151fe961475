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

    dlg.m_crBackground = m_crBackground;
    dlg.m_crRise = m_crRise;
    dlg.m_crFall = m_crFall;
    dlg.m_crEqual = m_crEqual;
    dlg.m_bSolidRiseBars = m_bSolidRiseBars;
    dlg.m_bSolidFallBars = m_bSolidFallBars;
    dlg.m_bShowTimeAxis = m_bShowTimeAxis;
    dlg.m_bShowValueAxis = m_bShowValueAxis;
    dlg.m_bShowIndicatorParams = m_bShowIndicatorParams;
    dlg.m_bShowIndicatorName = m_bShowIndicatorName;
    dlg.m_bClickTogglesQuery = m_bClickTogglesQuery;
    dlg.m_bShowGoodsName = m_bShowGoodsName;
    dlg.m_crIndicatorName = m_crIndicatorName;
    memcpy(dlg.m_crIndicatorLines, m_crIndicatorLines, sizeof(dlg.m_crIndicatorLines));
    memcpy(dlg.m_crValueAxis, m_crValueAxis, sizeof(dlg.m_crValueAxis));
    dlg.m_crTimeAxis = m_crTimeAxis;
    dlg.m_crGoodsName = m_crGoodsName;
    dlg.m_crCostDistribution = m_crCostDistribution;
    dlg.m_crAnalysisLine = m_crAnalysisLine;
    dlg.m_crQuoteText = m_crQuoteText;
    dlg.m_crCursor = m_crCursor;
    dlg.m_crBorder = m_crBorder;
    dlg.m_bShowVertGrid = m_bShowVertGrid;
    dlg.m_bShowHorzGrid = m_bShowHorzGrid;
    dlg.m_crGrid = m_crGrid;
    dlg.m_bShowChartTip = g_bShowChartTip;
    dlg.m_bShowCostDistribution = m_bShowCostDistribution;
    dlg.m_crTimeCenterLine = m_crTimeCenterLine;
    CopyFont(dlg.m_fontAxis, m_fontAxis);
    CopyFont(dlg.m_fontLegend, m_fontLegend);
    CopyFont(dlg.m_fontIndicatorName, m_fontIndicatorName);
    CopyFont(dlg.m_fontPriVolTable, m_fontPriVolTable);
    CopyFont(dlg.m_fontTimePriVolTable, m_fontTimePriVolTable);
    CopyFont(dlg.m_fontTip, m_fontTip);
    CopyFont(dlg.m_fontHeading, m_fontHeading);
    CopyFont(dlg.m_fontGoodsName, m_fontGoodsName);
    dlg.m_fontQuote.DeleteObject();
    dlg.m_fontQuote.CreateFontIndirect(&m_lfQuote);

    if (dlg.DoModal() != IDOK)
        return;

    m_crBackground = dlg.m_crBackground;
    m_crRise = dlg.m_crRise;
    m_crFall = dlg.m_crFall;
    m_crEqual = dlg.m_crEqual;
    m_bSolidRiseBars = dlg.m_bSolidRiseBars;
    m_bSolidFallBars = dlg.m_bSolidFallBars;
    m_bShowTimeAxis = dlg.m_bShowTimeAxis;
    m_bShowValueAxis = dlg.m_bShowValueAxis;
    m_bShowIndicatorParams = dlg.m_bShowIndicatorParams;
    m_bShowIndicatorName = dlg.m_bShowIndicatorName;
    m_bClickTogglesQuery = dlg.m_bClickTogglesQuery;
    m_crIndicatorName = dlg.m_crIndicatorName;
    memcpy(m_crIndicatorLines, dlg.m_crIndicatorLines, sizeof(m_crIndicatorLines));
    memcpy(m_crValueAxis, dlg.m_crValueAxis, sizeof(m_crValueAxis));
    m_crTimeAxis = dlg.m_crTimeAxis;
    m_crGoodsName = dlg.m_crGoodsName;
    m_crCostDistribution = dlg.m_crCostDistribution;
    m_crAnalysisLine = dlg.m_crAnalysisLine;
    m_crQuoteText = dlg.m_crQuoteText;
    m_crCursor = dlg.m_crCursor;
    m_crBorder = dlg.m_crBorder;
    m_bShowVertGrid = dlg.m_bShowVertGrid;
    m_bShowHorzGrid = dlg.m_bShowHorzGrid;
    m_crGrid = dlg.m_crGrid;
    g_bShowChartTip = dlg.m_bShowChartTip;
    m_bShowCostDistribution = dlg.m_bShowCostDistribution;
    m_crTimeCenterLine = dlg.m_crTimeCenterLine;
    // The first graph's period title shows the goods name whatever the dialog held.
    m_bShowGoodsName = 1;
    CopyFont(m_fontAxis, dlg.m_fontAxis);
    CopyFont(m_fontLegend, dlg.m_fontLegend);
    CopyFont(m_fontIndicatorName, dlg.m_fontIndicatorName);
    CopyFont(m_fontPriVolTable, dlg.m_fontPriVolTable);
    CopyFont(m_fontTimePriVolTable, dlg.m_fontTimePriVolTable);
    CopyFont(m_fontTip, dlg.m_fontTip);
    CopyFont(m_fontHeading, dlg.m_fontHeading);
    CopyFont(m_fontGoodsName, dlg.m_fontGoodsName);
    m_lfQuote = Gf_LogFontForFile(dlg.m_fontQuote);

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
