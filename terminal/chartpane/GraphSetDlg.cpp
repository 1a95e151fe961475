// The chart settings dialog: pages of the item list, palette, colour and font
// dialogs, the sample chart and the default configuration file Default.pag.
#include "GraphSetDlg.h"

#include "Archive.h"
#include "ChartDlgIds.h"
#include "ColorDialog.h"
#include "Dc.h"
#include "Exception.h"
#include "File.h"
#include "FontDialog.h"
#include "SafeFile.h"
#include "StoredObject.h"
#include "UserDir.h"

#include <algorithm>
#include <stddef.h>
#include <string.h>

namespace
{
// Edits a private copy of a chart's colours, flags and fonts, which the pane fills before the
// dialog opens and reads back after IDOK. Every setting has an item number; a page shows one run
// of these numbers, and the chosen row plus the page's base leads to the member to change. Edits
// go straight into the members and are followed by a repaint of the sample chart, which is drawn
// from the same members. Serialize moves most of them to and from a fixed 648-byte image, so that
// a default configuration can be saved and loaded while the dialog is open.
static_assert(sizeof(LOGFONT) == 60, "a LOGFONT of Default.pag is 60 bytes");

// Default.pag, byte for byte.
#pragma pack(push, 1)
struct DefaultDisplayFile
{
    // The image has no field for the analysis line, cursor, quote text, border and time centre
    // line colours. Adding one would change the file size, and Serialize refuses a file of another
    // size.
    COLORREF crBackground;
    COLORREF crRise, crFall, crEqual;
    COLORREF crIndicatorName;
    COLORREF crBackgroundAgain; // the copy a load keeps
    COLORREF crIndicatorLines[6];
    COLORREF crValueAxis[6];
    COLORREF crTimeAxis, crCostDistribution, crGrid;
    // Kept in members between a load and a save, so values found in the file are written back
    // unchanged.
    INT32 nReserved1, nReserved2;
    COLORREF crGoodsName;
    BYTE bSolidRiseBars, bSolidFallBars, bShowTimeAxis, bShowValueAxis, bShowIndicatorParams, bShowIndicatorName,
        bShowVertGrid, bShowHorzGrid, bShowChartTip, bShowCostDistribution, bClickTogglesQuery, bShowGoodsName;
    LOGFONT lfAxis, lfLegend, lfIndicatorName, lfTip, lfTimePriVolTable, lfPriVolTable, lfQuote, lfHeading, lfGoodsName;
};
#pragma pack(pop)
// The sum is 24 four-byte values (96), 12 flag bytes (108) and nine fonts of 60 bytes (540),
// together 648. A moved or resized field stops the build here instead of misreading files already
// saved.
static_assert(sizeof(DefaultDisplayFile) == GRAPH_SET_FILE_SIZE, "Default.pag is 648 bytes");
static_assert(offsetof(DefaultDisplayFile, crBackgroundAgain) == 20, "second background at 20");
static_assert(offsetof(DefaultDisplayFile, crIndicatorLines) == 24, "indicator lines at 24");
static_assert(offsetof(DefaultDisplayFile, crValueAxis) == 48, "value axes at 48");
static_assert(offsetof(DefaultDisplayFile, nReserved1) == 84, "reserved values at 84");
static_assert(offsetof(DefaultDisplayFile, crGoodsName) == 92, "goods name colour at 92");
static_assert(offsetof(DefaultDisplayFile, bSolidRiseBars) == 96, "flags at 96");
static_assert(offsetof(DefaultDisplayFile, lfAxis) == 108, "fonts at 108");
static_assert(offsetof(DefaultDisplayFile, lfGoodsName) == 588, "last font at 588");

// Entry i belongs to the palette button with ID first + i and to bitmap i, so the order is tied to
// the resources. A COLORREF holds red in its lowest byte: 0x0000FF is pure red.
const COLORREF kPalette[GRAPH_SET_PALETTE_SIZE] = {0x000000, 0x800080, 0xFF0000, 0x000080, 0x808000, 0x800000,
                                                   0x808080, 0x008080, 0x008000, 0x00FF00, 0xC0C0C0, 0xFFFF00,
                                                   0xFF00FF, 0x0000FF, 0xFFFFFF, 0x00FFFF};

// The position in this table is the item number. ColorOfItem, OptionOfItem, FontOfItem and the
// page bases rely on it: 0 to 25 are colours, 26 to 37 options and 38 to 46 fonts. A text inserted
// in the middle shifts all the later numbers.
const char* const kItemTexts[GRAPH_SET_ITEM_COUNT] = {
    "背景颜色", "上涨颜色", "下跌颜色", "平盘颜色", "指标线1", "指标线2", "指标线3", "指标线4", "指标线5", "指标线6",
    "指标名称颜色", "网格颜色", "纵向坐标1颜色", "纵向坐标2颜色", "纵向坐标3颜色", "纵向坐标4颜色", "纵向坐标5颜色",
    "纵向坐标6颜色", "横向坐标颜色", "商品名称颜色", "分析线颜色", "游标颜色", "单商品报价字体颜色", "边框颜色",
    "成本分布颜色", "时间图中心线颜色",
    // options
    "成本分布属性", "实心阳线", "实心阴线", "显示横向坐标", "显示纵向坐标", "显示纵向网格", "显示横向网格",
    "显示指标参数", "显示指标名称", "单击鼠标切换查价", "显示商品名称", "显示提示窗",
    // fonts
    "坐标字体", "图例字体", "提示窗字体", "价量表", "分时价量表", "指标名称字体", "商品名称字体", "单商品报价字体",
    "抬头字体"};

const char* const kFileOpenError = "打开缺省配置文件时错误!";
const char* const kFileStoreError = "存缺省配置时出错!";
const char* const kFileLoadError = "读缺省配置时出错!";
const char* const kErrorCaption = "错误";

// The font made anew from a LOGFONT read from outside (its face cut within its
// 32 bytes); a description out of all sensible bounds leaves the font as it was.
void RecreateFont(CFont& font, LOGFONT lf)
{
    // Checked before the old font is deleted, so a rejected description costs nothing and the
    // other fonts of the same file are still taken.
    if (!AfxCheckStoredLogFont(lf))
        return;
    // A CFont must be empty before it gets a new handle; creating over a live one would lose the
    // old GDI object.
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
}

// A pen and brush selected for a scope.
class CSelectedPen
{
public:
    CSelectedPen(CDC* pDC, int nStyle, COLORREF cr) : m_pDC(pDC), m_pen(nStyle, 1, cr)
    {
        // The previous pen is kept because GDI can't delete a pen that is still selected into a
        // device context.
        m_pOld = pDC->SelectObject(&m_pen);
    }
    // The destructor body runs before m_pen is destroyed, so the pen is out of the context by the
    // time its handle is deleted.
    ~CSelectedPen() { m_pDC->SelectObject(m_pOld); }

private:
    CDC* m_pDC;
    CPen m_pen;
    CPen* m_pOld;
};
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CGraphSetDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_GRAPH_SET_ITEMS, OnSelchangeItems)
    ON_COMMAND_RANGE(IDC_GRAPH_SET_PALETTE_FIRST, IDC_GRAPH_SET_PALETTE_LAST, OnPaletteButton)
    ON_BN_CLICKED(IDC_GRAPH_SET_FONT, OnChooseFont)
    ON_BN_CLICKED(IDC_GRAPH_SET_CUSTOM_COLOR, OnCustomColor)
    ON_BN_CLICKED(IDC_GRAPH_SET_LOAD_DEFAULT, OnLoadDefault)
    ON_BN_CLICKED(IDC_GRAPH_SET_SAVE_DEFAULT, OnSaveDefault)
    ON_BN_CLICKED(IDC_GRAPH_SET_COLOR_PAGE, OnColorPageClicked)
    ON_BN_CLICKED(IDC_GRAPH_SET_FONT_PAGE, OnFontPageClicked)
    ON_BN_CLICKED(IDC_GRAPH_SET_OPTION_PAGE, OnOptionPageClicked)
    ON_BN_CLICKED(IDC_GRAPH_SET_OK, OnOKClicked)
    ON_BN_CLICKED(IDC_GRAPH_SET_CANCEL, OnCancelClicked)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()
// clang-format on

CGraphSetDlg::CGraphSetDlg(CWnd* pParent)
    : CDialog(IDD_GRAPH_SET, pParent), m_nPage(0), m_nItemBase(0), m_crBackground(0), m_crRise(0), m_crFall(0),
      m_crEqual(0), m_bSolidRiseBars(0), m_bSolidFallBars(0), m_bShowTimeAxis(0), m_bShowValueAxis(0),
      m_bShowIndicatorParams(0), m_bShowIndicatorName(0), m_bClickTogglesQuery(0), m_bShowGoodsName(0),
      m_crIndicatorName(0), m_crTimeAxis(0), m_crGoodsName(0), m_crCostDistribution(0), m_crAnalysisLine(0),
      m_crQuoteText(0), m_crCursor(0), m_crBorder(0), m_bShowVertGrid(0), m_bShowHorzGrid(0), m_crGrid(0),
      m_bShowChartTip(0), m_bShowCostDistribution(0), m_nReserved1(0), m_nReserved2(0), m_crTimeCenterLine(0),
      m_nCurItem(-1), m_nOpenedPage(0)
{
    // The palette stays black until OnInitDialog copies kPalette in; the other two arrays are
    // filled by the pane before DoModal.
    memset(m_crPalette, 0, sizeof(m_crPalette));
    memset(m_crIndicatorLines, 0, sizeof(m_crIndicatorLines));
    memset(m_crValueAxis, 0, sizeof(m_crValueAxis));
}

CGraphSetDlg::~CGraphSetDlg()
{
    CFont* fonts[] = {&m_fontAxis, &m_fontLegend,  &m_fontIndicatorName, &m_fontPriVolTable, &m_fontTimePriVolTable,
                      &m_fontTip,  &m_fontHeading, &m_fontGoodsName,     &m_fontQuote};
    for (CFont* pFont : fonts)
        pFont->DeleteObject();
}

// Saving, loading and the check in OnInitDialog share this path, so the load button reflects the
// very file that would be read.
CString CGraphSetDlg::GetDefaultFilePath()
{
    return Gf_GetUserFilePath("Data\\Graph\\Default.pag");
}

// Describes a font in a form fit for storing: a CFont without a handle gives an all-zero LOGFONT,
// and the bytes behind the face name are cleared. The pane uses it too when it copies fonts to and
// from the dialog.
LOGFONT Gf_LogFontForFile(CFont& font)
{
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    if (font.GetSafeHandle() != NULL)
        font.GetLogFont(&lf);
    // The forced terminator keeps strlen inside the array even when the name fills it.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    const size_t nFace = strlen(lf.lfFaceName);
    // Clears from the terminator to the end, so no leftover bytes reach the file. For "Arial" the
    // length is 5 and bytes 5 to 31 become zero.
    memset(lf.lfFaceName + nFace, 0, LF_FACESIZE - nFace);
    return lf;
}

// ---- Items ----------------------------------------------------------------------------------------

const char* CGraphSetDlg::ItemText(int nItem)
{
    return nItem >= 0 && nItem < GRAPH_SET_ITEM_COUNT ? kItemTexts[nItem] : NULL;
}

// Gives the address of the member, so callers change the setting through the pointer. Options,
// fonts, and -1 for no selection give NULL, which callers test before writing.
COLORREF* CGraphSetDlg::ColorOfItem(int nItem)
{
    // The six indicator lines are items 4 to 9: item 7 is m_crIndicatorLines[3].
    if (nItem >= 4 && nItem <= 9)
        return &m_crIndicatorLines[nItem - 4];
    // The six value axes are items 12 to 17: item 14 is m_crValueAxis[2].
    if (nItem >= 12 && nItem <= 17)
        return &m_crValueAxis[nItem - 12];
    switch (nItem)
    {
    case 0:
        return &m_crBackground;
    case 1:
        return &m_crRise;
    case 2:
        return &m_crFall;
    case 3:
        return &m_crEqual;
    case 10:
        return &m_crIndicatorName;
    case 11:
        return &m_crGrid;
    case 18:
        return &m_crTimeAxis;
    case 19:
        return &m_crGoodsName;
    case 20:
        return &m_crAnalysisLine;
    case 21:
        return &m_crCursor;
    case 22:
        return &m_crQuoteText;
    case 23:
        return &m_crBorder;
    case 24:
        return &m_crCostDistribution;
    case 25:
        return &m_crTimeCenterLine;
    default:
        return NULL;
    }
}

// A result other than NULL also marks the item as one with a check box; FillPage and
// OnSelchangeItems both decide by it.
BYTE* CGraphSetDlg::OptionOfItem(int nItem)
{
    switch (nItem)
    {
    case 26:
        return &m_bShowCostDistribution;
    case 27:
        return &m_bSolidRiseBars;
    case 28:
        return &m_bSolidFallBars;
    case 29:
        return &m_bShowTimeAxis;
    case 30:
        return &m_bShowValueAxis;
    case 31:
        return &m_bShowVertGrid;
    case 32:
        return &m_bShowHorzGrid;
    case 33:
        return &m_bShowIndicatorParams;
    case 34:
        return &m_bShowIndicatorName;
    case 35:
        return &m_bClickTogglesQuery;
    case 36:
        return &m_bShowGoodsName;
    case 37:
        return &m_bShowChartTip;
    default:
        return NULL;
    }
}

// The list order differs from the order in Default.pag: the tip font is the third font here but
// the fourth in the file. Don't use one as an index into the other.
CFont* CGraphSetDlg::FontOfItem(int nItem)
{
    switch (nItem)
    {
    case 38:
        return &m_fontAxis;
    case 39:
        return &m_fontLegend;
    case 40:
        return &m_fontTip;
    case 41:
        return &m_fontPriVolTable;
    case 42:
        return &m_fontTimePriVolTable;
    case 43:
        return &m_fontIndicatorName;
    case 44:
        return &m_fontGoodsName;
    case 45:
        return &m_fontQuote;
    case 46:
        return &m_fontHeading;
    default:
        return NULL;
    }
}

// ---- Set-up and pages ----------------------------------------------------------------------------

BOOL CGraphSetDlg::OnInitDialog()
{
    for (int i = 0; i < GRAPH_SET_PALETTE_SIZE; i++)
    {
        // Bitmaps are loaded only for buttons the template really has; the button ID and the
        // bitmap ID advance together with i.
        if (m_btnPalette[i].SubclassDlgItem(IDC_GRAPH_SET_PALETTE_FIRST + i, this))
        {
            m_btnPalette[i].LoadBitmaps(IDB_GRAPH_PALETTE_1 + i);
            m_btnPalette[i].SizeToContent();
        }
    }
    m_lstItems.SubclassDlgItem(IDC_GRAPH_SET_ITEMS, this);
    m_lstItems.SetMode(GOODS_CHECK_LIST_CHECKS);
    // The template's owner-drawn list was measured before the list was ours.
    m_lstItems.SetItemHeight(0, GOODS_CHECK_LIST_ITEM_HEIGHT);
    // The controls are already subclassed here, so the base class's set-up works on the dialog's
    // own button and list objects.
    CDialog::OnInitDialog();

    memcpy(m_crPalette, kPalette, sizeof(m_crPalette));

    // The caller sets m_nPage before DoModal; a value other than 1 or 2 opens the colour page.
    // m_nOpenedPage keeps the result for OnSelchangeItems.
    if (m_nPage == 1)
    {
        m_nOpenedPage = 1;
        ShowFontPage();
        CheckRadioButton(IDC_GRAPH_SET_COLOR_PAGE, IDC_GRAPH_SET_FONT_PAGE, IDC_GRAPH_SET_FONT_PAGE);
    }
    else if (m_nPage == 2)
    {
        m_nOpenedPage = 2;
        ShowOptionPage();
    }
    else
    {
        m_nOpenedPage = 0;
        ShowColorPage();
    }

    // Without a saved file there is nothing to load; OnSaveDefault enables the button again after
    // a successful save.
    if (!Gf_FileExists(GetDefaultFilePath()))
        GetDlgItem(IDC_GRAPH_SET_LOAD_DEFAULT)->EnableWindow(FALSE);
    // TRUE leaves it to Windows to give the first control the focus.
    return TRUE;
}

void CGraphSetDlg::SetPageCaption(const char* pszPageName)
{
    SetWindowText(CString("图形    ") + pszPageName);
}

// The palette and custom colour buttons are hidden outside the colour page, while the font button
// stays visible and is merely disabled. The colour handlers count on this, since they use the row
// number as the item number.
void CGraphSetDlg::ShowPageControls(BOOL bPalette, BOOL bFont)
{
    for (int i = 0; i < GRAPH_SET_PALETTE_SIZE; i++)
    {
        CWnd* pButton = GetDlgItem(IDC_GRAPH_SET_PALETTE_FIRST + i);
        // GetDlgItem gives NULL for a button the template lacks, so a shorter palette is
        // tolerated.
        if (pButton != NULL)
            pButton->ShowWindow(bPalette ? SW_SHOW : SW_HIDE);
    }
    GetDlgItem(IDC_GRAPH_SET_CUSTOM_COLOR)->ShowWindow(bPalette ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_GRAPH_SET_FONT)->EnableWindow(bFont);
}

// Fills the list with items nFirst to nLast. The base is stored first because from then on row +
// m_nItemBase is the item number: row 3 is item 3 with base 0 and item 29 with base 26. Callers
// pass a range inside kItemTexts, as it is not checked here.
void CGraphSetDlg::FillPage(int nBase, int nFirst, int nLast)
{
    m_nItemBase = nBase;
    m_lstItems.ResetContent();
    for (int nItem = nFirst; nItem <= nLast; nItem++)
    {
        const BYTE* pOption = OptionOfItem(nItem);
        // The second argument asks for a check box and the third sets it; the && keeps the NULL
        // pointer of a colour or font item from being read.
        m_lstItems.AddItem(kItemTexts[nItem], pOption != NULL, pOption != NULL && *pOption != 0);
    }
    // The row the buttons act on stays shown as the selection.
    if (m_nCurItem >= 0 && m_nCurItem < m_lstItems.GetCount())
        m_lstItems.SetCurSel(m_nCurItem);
}

// The colour items start at 0, so on this page row and item number are the same.
void CGraphSetDlg::ShowColorPage()
{
    FillPage(0, 0, GRAPH_SET_OPTION_BASE - 1);
    ShowPageControls(TRUE, FALSE);
    CheckRadioButton(IDC_GRAPH_SET_COLOR_PAGE, IDC_GRAPH_SET_FONT_PAGE, IDC_GRAPH_SET_COLOR_PAGE);
    CheckDlgButton(IDC_GRAPH_SET_OPTION_PAGE, BST_UNCHECKED);
    SetPageCaption("设置颜色");
}

void CGraphSetDlg::ShowOptionPage()
{
    FillPage(GRAPH_SET_OPTION_BASE, GRAPH_SET_OPTION_BASE, GRAPH_SET_FONT_BASE - 1);
    ShowPageControls(FALSE, FALSE);
    // ID 0 matches none of the radio buttons in the range, so this call just clears them. The
    // option button lies outside the range and is checked by itself below, which is also why the
    // other two pages uncheck it.
    CheckRadioButton(IDC_GRAPH_SET_COLOR_PAGE, IDC_GRAPH_SET_FONT_PAGE, 0);
    CheckDlgButton(IDC_GRAPH_SET_OPTION_PAGE, BST_CHECKED);
    SetPageCaption("设置可选项");
}

void CGraphSetDlg::ShowFontPage()
{
    FillPage(GRAPH_SET_FONT_BASE, GRAPH_SET_FONT_BASE, GRAPH_SET_ITEM_COUNT - 1);
    ShowPageControls(FALSE, TRUE);
    CheckRadioButton(IDC_GRAPH_SET_COLOR_PAGE, IDC_GRAPH_SET_FONT_PAGE, IDC_GRAPH_SET_FONT_PAGE);
    CheckDlgButton(IDC_GRAPH_SET_OPTION_PAGE, BST_UNCHECKED);
    SetPageCaption("设置字体");
}

void CGraphSetDlg::OnColorPageClicked()
{
    ShowColorPage();
}

void CGraphSetDlg::OnFontPageClicked()
{
    ShowFontPage();
}

void CGraphSetDlg::OnOptionPageClicked()
{
    ShowOptionPage();
}

// Ends the dialog with IDOK, the one result on which the pane copies the edited values back and
// saves them. Until then the changes live in the dialog alone.
void CGraphSetDlg::OnOKClicked()
{
    CDialog::OnOK();
}

void CGraphSetDlg::OnCancelClicked()
{
    CDialog::OnCancel();
}

// ---- Changing the selected row --------------------------------------------------------------------

void CGraphSetDlg::OnSelchangeItems()
{
    // This is a row of the shown page, not an item number. It survives a change of page, so the
    // same row is then selected there if the new page is long enough.
    m_nCurItem = m_lstItems.GetCurSel();
    if (m_nCurItem < 0)
        return;
    const int nItem = m_nCurItem + m_nItemBase;
    // Selecting a row with a check box toggles it.
    if (m_lstItems.HasCheckBox(m_nCurItem))
    {
        const BOOL bOld = m_lstItems.GetCheck(m_nCurItem);
        m_lstItems.SetCheck(m_nCurItem, !bOld);
        // Read back from the list instead of assumed, so the member and the sample change only
        // when the list really took the new state.
        const BOOL bNew = m_lstItems.GetCheck(m_nCurItem);
        BYTE* pOption = OptionOfItem(nItem);
        if (bNew != bOld && pOption != NULL)
        {
            *pOption = bNew ? 1 : 0;
            DrawPreview();
        }
        return;
    }
    // From here on the row is a colour or a font; for a font the pointer is NULL and the handler
    // ends.
    COLORREF* pColor = OptionOfItem(nItem) == NULL ? ColorOfItem(nItem) : NULL;
    // m_nOpenedPage is the page the dialog was opened on, set once in OnInitDialog.
    if (m_nOpenedPage != 0 || pColor == NULL)
        return;
    // The focus shows the current colour: it goes to the first palette button with exactly this
    // value, or to the custom colour button if none matches. 0x0000FF, for instance, is found at
    // entry 13.
    CWnd* pFocus = GetDlgItem(IDC_GRAPH_SET_CUSTOM_COLOR);
    for (int i = 0; i < GRAPH_SET_PALETTE_SIZE; i++)
    {
        if (m_crPalette[i] == *pColor)
        {
            pFocus = GetDlgItem(IDC_GRAPH_SET_PALETTE_FIRST + i);
            break;
        }
    }
    if (pFocus != NULL)
        pFocus->SetFocus();
}

void CGraphSetDlg::OnPaletteButton(UINT nID)
{
    const int nEntry = (int)nID - IDC_GRAPH_SET_PALETTE_FIRST;
    // No base is added, because the palette shows on the colour page, where the base is 0. With no
    // row chosen the index is -1 and ColorOfItem gives NULL.
    COLORREF* pColor = ColorOfItem(m_nCurItem);
    if (pColor != NULL && nEntry >= 0 && nEntry < GRAPH_SET_PALETTE_SIZE)
        *pColor = m_crPalette[nEntry];
    DrawPreview();
}

void CGraphSetDlg::OnCustomColor()
{
    COLORREF* pColor = ColorOfItem(m_nCurItem);
    if (pColor != NULL)
    {
        // Opens on the present colour with the custom part unfolded; Cancel leaves the member
        // untouched.
        CColorDialog dlg(*pColor, CC_FULLOPEN, this);
        if (dlg.DoModal() == IDOK)
            *pColor = dlg.GetColor();
    }
    DrawPreview();
}

void CGraphSetDlg::OnChooseFont()
{
    // Other pages have their own row numbers, and adding the font base to one of those would pick
    // an unrelated font.
    if (m_nItemBase != GRAPH_SET_FONT_BASE)
        return;
    // With no row chosen the sum falls one short of the first font, and a row kept from a longer
    // page falls beyond the last; FontOfItem gives NULL for both.
    CFont* pFont = FontOfItem(m_nCurItem + GRAPH_SET_FONT_BASE);
    if (pFont != NULL)
    {
        // The font dialog works on this copy and leaves the choice in it, so the real font is
        // replaced only after OK.
        LOGFONT lf = Gf_LogFontForFile(*pFont);
        CFontDialog dlg(&lf, CF_SCREENFONTS, NULL, this);
        if (dlg.DoModal() == IDOK)
        {
            pFont->DeleteObject();
            pFont->CreateFontIndirect(&lf);
        }
    }
    DrawPreview();
}

// ---- Default.pag ----------------------------------------------------------------------------------

void CGraphSetDlg::Serialize(CArchive& ar)
{
    // Both directions go through this one packed image, so the field order is fixed by the struct
    // and not by the order of the assignments below.
    DefaultDisplayFile image;
    if (ar.IsStoring())
    {
        memset(&image, 0, sizeof(image));
        // Both copies must be written: a load takes the background from the second one, so filling
        // just the first would lose the colour.
        image.crBackground = image.crBackgroundAgain = m_crBackground;
        image.crRise = m_crRise;
        image.crFall = m_crFall;
        image.crEqual = m_crEqual;
        image.crIndicatorName = m_crIndicatorName;
        memcpy(image.crIndicatorLines, m_crIndicatorLines, sizeof(image.crIndicatorLines));
        memcpy(image.crValueAxis, m_crValueAxis, sizeof(image.crValueAxis));
        image.crTimeAxis = m_crTimeAxis;
        image.crCostDistribution = m_crCostDistribution;
        image.crGrid = m_crGrid;
        image.nReserved1 = m_nReserved1;
        image.nReserved2 = m_nReserved2;
        image.crGoodsName = m_crGoodsName;
        image.bSolidRiseBars = m_bSolidRiseBars;
        image.bSolidFallBars = m_bSolidFallBars;
        image.bShowTimeAxis = m_bShowTimeAxis;
        image.bShowValueAxis = m_bShowValueAxis;
        image.bShowIndicatorParams = m_bShowIndicatorParams;
        image.bShowIndicatorName = m_bShowIndicatorName;
        image.bShowVertGrid = m_bShowVertGrid;
        image.bShowHorzGrid = m_bShowHorzGrid;
        image.bShowChartTip = m_bShowChartTip;
        image.bShowCostDistribution = m_bShowCostDistribution;
        image.bClickTogglesQuery = m_bClickTogglesQuery;
        image.bShowGoodsName = m_bShowGoodsName;
        // Gf_LogFontForFile gives a missing font as zeros and clears the tail of the name, so
        // equal settings produce equal bytes.
        image.lfAxis = Gf_LogFontForFile(m_fontAxis);
        image.lfLegend = Gf_LogFontForFile(m_fontLegend);
        image.lfIndicatorName = Gf_LogFontForFile(m_fontIndicatorName);
        image.lfTip = Gf_LogFontForFile(m_fontTip);
        image.lfTimePriVolTable = Gf_LogFontForFile(m_fontTimePriVolTable);
        image.lfPriVolTable = Gf_LogFontForFile(m_fontPriVolTable);
        image.lfQuote = Gf_LogFontForFile(m_fontQuote);
        image.lfHeading = Gf_LogFontForFile(m_fontHeading);
        image.lfGoodsName = Gf_LogFontForFile(m_fontGoodsName);
        ar.Write(&image, sizeof(image));
        return;
    }

    // The whole file into a buffer one byte larger: exactly 648 bytes or nothing is taken.
    BYTE buffer[GRAPH_SET_FILE_SIZE + 1];
    const UINT nRead = ar.Read(buffer, sizeof(buffer));
    // 648 bytes pass, 647 count as a file cut short, and a read of 649 shows that the file is too
    // long. The throw comes before the first member is assigned, so the settings stay whole.
    if (nRead != GRAPH_SET_FILE_SIZE)
        AfxThrowArchiveException(
            nRead < GRAPH_SET_FILE_SIZE ? CArchiveException::endOfFile : CArchiveException::generic, ar.GetFileName());
    // Settings without a field in the image, such as the cursor and border colours, keep the
    // values they had in the dialog.
    memcpy(&image, buffer, sizeof(image));
    m_crBackground = image.crBackgroundAgain;
    m_crRise = image.crRise;
    m_crFall = image.crFall;
    m_crEqual = image.crEqual;
    m_crIndicatorName = image.crIndicatorName;
    memcpy(m_crIndicatorLines, image.crIndicatorLines, sizeof(m_crIndicatorLines));
    memcpy(m_crValueAxis, image.crValueAxis, sizeof(m_crValueAxis));
    m_crTimeAxis = image.crTimeAxis;
    m_crCostDistribution = image.crCostDistribution;
    m_crGrid = image.crGrid;
    m_nReserved1 = image.nReserved1;
    m_nReserved2 = image.nReserved2;
    m_crGoodsName = image.crGoodsName;
    m_bSolidRiseBars = image.bSolidRiseBars;
    m_bSolidFallBars = image.bSolidFallBars;
    m_bShowTimeAxis = image.bShowTimeAxis;
    m_bShowValueAxis = image.bShowValueAxis;
    m_bShowIndicatorParams = image.bShowIndicatorParams;
    m_bShowIndicatorName = image.bShowIndicatorName;
    m_bShowVertGrid = image.bShowVertGrid;
    m_bShowHorzGrid = image.bShowHorzGrid;
    m_bShowChartTip = image.bShowChartTip;
    m_bShowCostDistribution = image.bShowCostDistribution;
    m_bClickTogglesQuery = image.bClickTogglesQuery;
    m_bShowGoodsName = image.bShowGoodsName;
    // Each font is judged separately, so one with an unusable description keeps its former look
    // while the rest change.
    RecreateFont(m_fontAxis, image.lfAxis);
    RecreateFont(m_fontLegend, image.lfLegend);
    RecreateFont(m_fontIndicatorName, image.lfIndicatorName);
    RecreateFont(m_fontTip, image.lfTip);
    RecreateFont(m_fontTimePriVolTable, image.lfTimePriVolTable);
    RecreateFont(m_fontPriVolTable, image.lfPriVolTable);
    RecreateFont(m_fontQuote, image.lfQuote);
    RecreateFont(m_fontHeading, image.lfHeading);
    RecreateFont(m_fontGoodsName, image.lfGoodsName);
}

// The two folders are created from the outside in, since CreateDirectory makes just the last level
// of a path. It fails if the folder exists, which does no harm here, so the results are ignored; a
// real problem shows up in the store below.
void CGraphSetDlg::OnSaveDefault()
{
    const CString strPath = GetDefaultFilePath();
    ::CreateDirectoryA(Gf_GetUserFilePath("Data"), NULL);
    ::CreateDirectoryA(Gf_GetUserFilePath("Data\\Graph"), NULL);
    // Written beside the file and moved over it: a failed save keeps the old file.
    switch (Gf_StoreObject(*this, strPath))
    {
    case STORE_DONE:
        // There is now a file to load, even if there was none when the dialog opened.
        GetDlgItem(IDC_GRAPH_SET_LOAD_DEFAULT)->EnableWindow(TRUE);
        break;
    case STORE_NOT_WRITTEN:
        MessageBox(kFileStoreError, kErrorCaption, MB_OK);
        break;
    default: // the work file or the file itself could not be written
        MessageBox(kFileOpenError, kErrorCaption, MB_OK);
        break;
    }
}

void CGraphSetDlg::OnLoadDefault()
{
    CFile file;
    // Opening for writing and without sharing means that a read-only file, or one held open
    // elsewhere, ends in the open error too.
    if (!file.Open(GetDefaultFilePath(), CFile::modeReadWrite | CFile::shareExclusive))
    {
        MessageBox(kFileOpenError, kErrorCaption, MB_OK);
        DrawPreview();
        return;
    }
    BOOL bLoaded = FALSE;
    try
    {
        // The archive lives inside the try block, so it is gone before the handler below aborts
        // the file it points to.
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
        file.Close();
        // Set last, after both closes, so an exception at any earlier step leaves it FALSE and the
        // list is not refilled.
        bLoaded = TRUE;
    }
    catch (CException* e)
    {
        e->Delete();
        // Abort closes the file without throwing, which matters inside a handler.
        file.Abort();
        MessageBox(kFileLoadError, kErrorCaption, MB_OK);
    }
    if (bLoaded)
    {
        // The shown page's rows from the loaded values; the selection stays.
        const int nSel = m_lstItems.GetCurSel();
        // The base tells which page is shown. FillPage is enough here, as the page's buttons and
        // caption don't change.
        if (m_nItemBase == GRAPH_SET_OPTION_BASE)
            FillPage(GRAPH_SET_OPTION_BASE, GRAPH_SET_OPTION_BASE, GRAPH_SET_FONT_BASE - 1);
        else if (m_nItemBase == GRAPH_SET_FONT_BASE)
            FillPage(GRAPH_SET_FONT_BASE, GRAPH_SET_FONT_BASE, GRAPH_SET_ITEM_COUNT - 1);
        else
            FillPage(0, 0, GRAPH_SET_OPTION_BASE - 1);
        // Puts back the selection read before the list was emptied; -1 leaves no row selected.
        m_lstItems.SetCurSel(nSel);
    }
    DrawPreview();
}

// ---- The sample chart -----------------------------------------------------------------------------

void CGraphSetDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // The sample is an owner-drawn button, so Windows asks for it here whenever it needs painting.
    // The drawing goes through a device context of its own, not the one in the structure.
    if (nIDCtl == IDC_GRAPH_SET_PREVIEW && lpDrawItemStruct != NULL && lpDrawItemStruct->CtlType == ODT_BUTTON)
        DrawPreview();
    // The base class passes the message on to the control it concerns, which owner-drawn controls
    // need in order to paint themselves.
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// Paints at once instead of invalidating, so a change is visible as soon as a handler returns.
void CGraphSetDlg::DrawPreview()
{
    CWnd* pPreview = GetDlgItem(IDC_GRAPH_SET_PREVIEW);
    // There may be no control or window to draw on, so callers need not check.
    if (pPreview == NULL || !::IsWindow(pPreview->GetSafeHwnd()))
        return;
    CRect rect;
    pPreview->GetClientRect(&rect);
    CClientDC dc(pPreview);
    DrawPreviewTo(&dc, rect);
}

// Draws entirely from the members, in an order that lets later parts cover earlier ones:
// background, bars, axes and grid, indicator lines, then the texts at the top.
void CGraphSetDlg::DrawPreviewTo(CDC* pDC, const CRect& rect)
{
    // Paired with RestoreDC at the end, which takes back the clipping, text colour and background
    // mode changed on the way.
    const int nSaved = pDC->SaveDC();
    // The bars have fixed sizes, so in a narrow control they run past the edge; the clip keeps
    // them inside.
    pDC->IntersectClipRect(&rect);
    pDC->FillSolidRect(&rect, m_crBackground);
    const int left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    static const char* const kValues[3] = {"15.68", "16.68", "18.68"};
    // The value labels stand left of the value axis, in the axis font: the band
    // is as wide as the widest label measured (at least 30), so no label is cut.
    int nLabelBand = 30;
    {
        // Measured in the font the labels are drawn in; without a font object the context's own
        // font serves for both. A label 41 pixels wide makes the band 43.
        CFont* pOldFont = m_fontAxis.GetSafeHandle() != NULL ? pDC->SelectObject(&m_fontAxis) : NULL;
        for (const char* pszValue : kValues)
            nLabelBand = std::max(nLabelBand, (int)pDC->GetTextExtent(pszValue).cx + 2);
        if (pOldFont != NULL)
            pDC->SelectObject(pOldFont);
    }
    const int nAxisX = left + nLabelBand;

    // Bars: fifteen rising, then fifteen falling.
    for (int i = 0; i < 30; i++)
    {
        const BOOL bRise = i < 15;
        const COLORREF cr = bRise ? m_crRise : m_crFall;
        // A step of 8 with bodies 6 wide leaves a gap of 2 pixels.
        const int x = nAxisX + 8 * i;
        int nOpen, nClose, nHighWick, nLowWick;
        if (bRise)
        {
            // Y grows downwards, so a rising bar closes at the smaller value. Bar 0 opens at top +
            // 100 and closes at top + 80, with wicks from top + 75 to top + 110; each next bar
            // sits 3 higher.
            nOpen = top + 100 - 3 * i;
            nClose = nOpen - 20;
            nHighWick = nOpen - 25;
            nLowWick = nOpen + 10;
        }
        else
        {
            // The mirror case: bar 15 opens at top + 55 and closes at top + 75, with wicks from
            // top + 45 to top + 80, and each next bar sits 3 lower.
            nOpen = top + 3 * i + 10;
            nClose = nOpen + 20;
            nHighWick = nOpen - 10;
            nLowWick = nOpen + 25;
        }
        const int nBodyTop = nOpen < nClose ? nOpen : nClose;
        const int nBodyBottom = nOpen < nClose ? nClose : nOpen;
        CSelectedPen pen(pDC, PS_SOLID, cr);
        CBrush brush(cr);
        const BOOL bSolid = bRise ? m_bSolidRiseBars : m_bSolidFallBars;
        // The null brush leaves the inside of a hollow bar as it is, so the background shows
        // through.
        CBrush* pOldBrush = bSolid ? pDC->SelectObject(&brush) : (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
        // Rectangle leaves out its bottom edge, hence the + 1 to reach nBodyBottom.
        pDC->Rectangle(x, nBodyTop, x + 6, nBodyBottom + 1);
        // The brush must leave the context before it is destroyed at the end of this pass.
        pDC->SelectObject(pOldBrush);
        const int xMid = x + 3;
        pDC->MoveTo(xMid, nBodyTop);
        pDC->LineTo(xMid, nHighWick < nLowWick ? nHighWick : nLowWick);
        pDC->MoveTo(xMid, nBodyBottom);
        pDC->LineTo(xMid, nHighWick < nLowWick ? nLowWick : nHighWick);
    }

    // Axes, ticks, labels and grid.
    {
        CPen penAxis(PS_SOLID, 1, m_crValueAxis[0]);
        // A dotted pen needs width 1; a wider one would come out solid.
        CPen penGrid(PS_DOT, 1, m_crGrid);
        CPen* pOldPen = pDC->SelectObject(&penAxis);
        CFont* pOldFont = m_fontAxis.GetSafeHandle() != NULL ? pDC->SelectObject(&m_fontAxis) : NULL;
        pDC->SetTextColor(m_crValueAxis[0]);
        // Also keeps the gaps of the dotted grid lines unfilled.
        pDC->SetBkMode(TRANSPARENT);
        if (m_bShowTimeAxis)
        {
            pDC->MoveTo(nAxisX, bottom - 30);
            pDC->LineTo(right - 30, bottom - 30);
        }
        if (m_bShowValueAxis)
        {
            pDC->MoveTo(nAxisX, top);
            pDC->LineTo(nAxisX, bottom - 30);
        }
        const char* const kDates[3] = {"11/12", "11/16", "11/20"};
        // With left 0, right 330 and a band of 30 the step is 90: ticks at 30, 120 and 210, grid
        // lines one step on at 120, 210 and 300, so none falls on the value axis.
        const int nStepX = (right - 30 - nAxisX) / 3;
        for (int k = 0; k < 3; k++)
        {
            const int x = nAxisX + nStepX * k;
            if (m_bShowTimeAxis)
            {
                // Selected anew on each pass, because the grid branch of the pass before may have
                // left the dotted pen in place.
                pDC->SelectObject(&penAxis);
                pDC->MoveTo(x, bottom - 30);
                pDC->LineTo(x, bottom - 33);
                pDC->TextOut(x, bottom - 29, kDates[k]);
            }
            if (m_bShowVertGrid)
            {
                pDC->SelectObject(&penGrid);
                pDC->MoveTo(x + nStepX, bottom - 33);
                pDC->LineTo(x + nStepX, top + 30);
            }
        }
        // Leaves 30 pixels free above and below. A height of 220 gives a step of 40, with lines at
        // top + 70, + 110 and + 150.
        const int nStepY = (rect.Height() - 60) / 4;
        for (int k = 1; k <= 3; k++)
        {
            const int y = top + 30 + nStepY * k;
            if (m_bShowValueAxis)
            {
                pDC->SelectObject(&penAxis);
                pDC->MoveTo(nAxisX, y);
                pDC->LineTo(nAxisX + 3, y);
                // Ends at the axis, so right-aligned text stands against it, inside the band
                // measured above.
                CRect rectLabel(left, y, nAxisX, y + 30);
                pDC->DrawText(kValues[k - 1], &rectLabel, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            }
            if (m_bShowHorzGrid)
            {
                pDC->SelectObject(&penGrid);
                pDC->MoveTo(nAxisX + 3, y);
                pDC->LineTo(right - 30, y);
            }
        }
        // The axis font is a member that a later edit deletes and creates again, so it must not
        // stay selected.
        if (pOldFont != NULL)
            pDC->SelectObject(pOldFont);
        // Done before the block ends, since both pens are destroyed there.
        pDC->SelectObject(pOldPen);
    }

    // Six indicator lines.
    for (int k = 0; k < 6; k++)
    {
        POINT points[30];
        for (int i = 0; i < 30; i++)
        {
            points[i].x = nAxisX + 8 * i;
            // The lines follow the slope of the bars, 5 pixels apart. The first runs from top +
            // 105 to top + 63 over the rising bars, then from top + 80 to top + 122 over the
            // falling ones.
            points[i].y = top + (i < 15 ? 100 - 3 * i : 3 * i + 30) + 5 * (k + 1);
        }
        CSelectedPen pen(pDC, PS_SOLID, m_crIndicatorLines[k]);
        pDC->Polyline(points, 30);
    }

    if (m_bShowIndicatorParams)
    {
        CFont* pOldFont = m_fontLegend.GetSafeHandle() != NULL ? pDC->SelectObject(&m_fontLegend) : NULL;
        pDC->SetTextColor(m_crIndicatorLines[0]);
        pDC->SetBkMode(TRANSPARENT);
        pDC->TextOut(nAxisX + 10, top + 5, "MACD");
        // Measured while the legend font is still selected, so the dotted underline below is
        // exactly as wide as the text.
        const CSize size = pDC->GetTextExtent("MACD");
        if (pOldFont != NULL)
            pDC->SelectObject(pOldFont);
        CSelectedPen pen(pDC, PS_DOT, m_crIndicatorLines[0]);
        pDC->MoveTo(nAxisX + 10, top + 5 + size.cy + 2);
        pDC->LineTo(nAxisX + 10 + size.cx, top + 5 + size.cy + 2);
    }

    if (m_bShowIndicatorName)
    {
        CFont* pOldFont = m_fontIndicatorName.GetSafeHandle() != NULL ? pDC->SelectObject(&m_fontIndicatorName) : NULL;
        pDC->SetTextColor(m_crIndicatorName);
        pDC->SetBkMode(TRANSPARENT);
        const CSize size = pDC->GetTextExtent("Ｋ");
        // The two characters stand one above the other in the label band. With a height of 16 the
        // first takes top + 1 to top + 17, and the second starts where it ends.
        CRect rectK(left, top + 1, nAxisX, top + 1 + size.cy);
        pDC->DrawText("Ｋ", &rectK, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        CRect rectLine(left, top + 1 + size.cy, nAxisX, top + 1 + 2 * size.cy);
        pDC->DrawText("线", &rectLine, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        if (pOldFont != NULL)
            pDC->SelectObject(pOldFont);
    }
    // The pens, brushes and fonts were put back by hand above, as they had to be released before
    // this point.
    pDC->RestoreDC(nSaved);
}
