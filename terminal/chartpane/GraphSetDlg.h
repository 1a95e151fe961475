#pragma once
// CGraphSetDlg: the chart settings dialog. It edits its own copies of a chart
// pane's display settings (colours, option flags, fonts) as the rows of one
// check list with three pages, changes the selected row through a palette, the
// colour dialog or the font dialog, draws a sample chart in the edited
// settings, and stores or loads the copies as the default configuration file
// Default.pag of the user directory's Data\Graph. The caller fills the copies
// (the fonts created from the pane's LOGFONTs), runs DoModal and takes the
// copies back after IDOK.
#include "Button.h"
#include "Dialog.h"
#include "GdiObject.h"
#include "GoodsCheckList.h"

class CArchive;

// Default.pag: raw bytes, no header.
const UINT GRAPH_SET_FILE_SIZE = 648;
const int GRAPH_SET_PALETTE_SIZE = 16;
// Item numbers: colours 0..25, options 26..37, fonts 38..46.
const int GRAPH_SET_OPTION_BASE = 26;
const int GRAPH_SET_FONT_BASE = 38;
const int GRAPH_SET_ITEM_COUNT = 47;

// A font's LOGFONT as the settings files hold it: the face terminated and
// nothing after its end, so the bytes stored depend only on the font.
LOGFONT Gf_LogFontForFile(CFont& font);

class CGraphSetDlg : public CDialog
{
public:
    explicit CGraphSetDlg(CWnd* pParent = NULL);
    virtual ~CGraphSetDlg();

    // Stores or loads the Default.pag layout. A load applies nothing unless the
    // whole 648 bytes arrived (any other length throws an archive exception).
    virtual void Serialize(CArchive& ar) override;
    // Draws the sample chart into control 1301.
    void DrawPreview();
    // The sample chart into a device context over a rectangle (device pixels).
    void DrawPreviewTo(CDC* pDC, const CRect& rect);

    // The full path of Default.pag.
    static CString GetDefaultFilePath();

    // ---- Members in declaration order ------------------------------------------------------------
    int m_nPage;     // page shown first: 0 colours, 1 fonts, 2 options, other values colours
    int m_nItemBase; // item number of row 0 of the shown page
    COLORREF m_crPalette[GRAPH_SET_PALETTE_SIZE];
    COLORREF m_crBackground, m_crRise, m_crFall, m_crEqual;
    BYTE m_bSolidRiseBars, m_bSolidFallBars, m_bShowTimeAxis, m_bShowValueAxis;
    CFont m_fontAxis;
    BYTE m_bShowIndicatorParams;
    CFont m_fontLegend;
    BYTE m_bShowIndicatorName, m_bClickTogglesQuery, m_bShowGoodsName;
    COLORREF m_crIndicatorName;
    CFont m_fontIndicatorName;
    COLORREF m_crIndicatorLines[6];
    COLORREF m_crValueAxis[6];
    COLORREF m_crTimeAxis, m_crGoodsName, m_crCostDistribution, m_crAnalysisLine, m_crQuoteText, m_crCursor, m_crBorder;
    BYTE m_bShowVertGrid, m_bShowHorzGrid;
    COLORREF m_crGrid;
    BYTE m_bShowChartTip;
    BYTE m_bShowCostDistribution;
    INT32 m_nReserved1, m_nReserved2; // only travel through Default.pag
    COLORREF m_crTimeCenterLine;
    CFont m_fontPriVolTable, m_fontTimePriVolTable, m_fontTip, m_fontHeading, m_fontGoodsName;
    CFont m_fontQuote;
    CGoodsCheckList m_lstItems;
    CBitmapButton m_btnPalette[GRAPH_SET_PALETTE_SIZE];
    int m_nCurItem; // row last selected, -1 none; kept over page switches

    // The colour of a colour item (0..25), NULL for other items.
    COLORREF* ColorOfItem(int nItem);
    // The flag of an option item (26..37), NULL for other items.
    BYTE* OptionOfItem(int nItem);
    // The font of a font item (38..46), NULL for other items.
    CFont* FontOfItem(int nItem);
    // The row text of an item, NULL outside 0..46.
    static const char* ItemText(int nItem);

    virtual BOOL OnInitDialog() override;

    void ShowColorPage();
    void ShowOptionPage();
    void ShowFontPage();

protected:
    // The page the dialog opened on (0 colours, 1 fonts, 2 options).
    int m_nOpenedPage;

    // Fills the list with the items nFirst..nLast, shows the remembered row.
    void FillPage(int nBase, int nFirst, int nLast);
    // Shows or hides the palette and the custom-colour button, enables the font button.
    void ShowPageControls(BOOL bPalette, BOOL bFont);
    // The caption "图形    " and the page name.
    void SetPageCaption(const char* pszPageName);

    void OnSelchangeItems();
    void OnPaletteButton(UINT nID);
    void OnCustomColor();
    void OnChooseFont();
    void OnLoadDefault();
    void OnSaveDefault();
    void OnColorPageClicked();
    void OnFontPageClicked();
    void OnOptionPageClicked();
    void OnOKClicked();
    void OnCancelClicked();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()
};
