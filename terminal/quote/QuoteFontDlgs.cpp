/*
 * Lets the user choose fonts, text alignments and grid sizes for a quote pane. The two font
 * dialogs put their own templates on the system font dialog, and their defaults buttons drive its
 * lists by sending the notifications a user's choice would cause. The size dialog copies heights
 * and column widths from the pane, edits one column at a time and stores the shown width before it
 * moves on. The pane itself is read but not changed here; callers take the results from the
 * dialogs' members after OK.
 */
#include "QuoteFontDlgs.h"

#include "DataManagers.h"
#include "DialogHelpers.h"
#include "FormatHelpers.h"
#include "QuoteFontIds.h"
#include "QuotePane.h"
#include "QuoteSelectDlgs.h"
#include "TextConvert.h"
#include "TitleManager.h"

#include <commctrl.h>
#include <stdlib.h>

#include <string>

namespace
{
// The position in this table is the alignment value itself, so the order must stay left, centre,
// right.
const char* const ALIGNMENT_TEXTS[3] = {"左对齐", "居中", "右对齐"};

// Weight 400 without italic, as the style list keeps it in each entry's data.
const LONG REGULAR_STYLE_DATA = MAKELONG(FW_NORMAL, 0);

// With nothing selected the list answers CB_ERR, which is -1; that and anything above 2 becomes 0,
// left.
int ListSelection(CWnd* pDialog, int nID)
{
    int nIndex = (int)pDialog->SendDlgItemMessage(nID, CB_GETCURSEL, 0, 0);
    return nIndex >= 0 && nIndex <= 2 ? nIndex : 0;
}

CString FormatSize(double fValue)
{
    return CString(Gf_DoubleToStr(fValue, 2));
}
} // namespace

// Empties the list first, so a repeated call does not double the entries. The texts are converted
// and sent through the wide message functions, and an alignment outside 0 to 2 selects the first
// entry.
void Gf_FillAlignmentList(CWnd* pDialog, int nID, int nAlignment)
{
    HWND hList = ::GetDlgItem(pDialog->m_hWnd, nID);
    if (hList == NULL)
        return;
    ::SendMessageW(hList, CB_RESETCONTENT, 0, 0);
    for (const char* pszText : ALIGNMENT_TEXTS)
        ::SendMessageW(hList, CB_ADDSTRING, 0, (LPARAM)AfxGbkToWide(pszText).c_str());
    ::SendMessageW(hList, CB_SETCURSEL, nAlignment >= 0 && nAlignment <= 2 ? nAlignment : 0, 0);
}

// ---- The two font dialogs ----------------------------------------------------------------------

CQuoteFontDlgBase::CQuoteFontDlgBase(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CQuotePane* pPane,
                                     UINT nTemplate)
    : CFontDialog(lplfInitial, dwFlags, pdcPrinter, pPane), m_rcSample(0, 0, 0, 0), m_pPane(pPane)
{
    // This flag makes the system dialog use the template named in the next field instead of its
    // own.
    m_cf.Flags |= CF_ENABLETEMPLATE;
    m_cf.lpTemplateName = MAKEINTRESOURCE(nTemplate);
    m_cf.hInstance = NULL; // the resource chain's module that holds the template
}

BOOL CQuoteFontDlgBase::OnInitDialog()
{
    CFontDialog::OnInitDialog();
    CWnd* pSample = GetDlgItem(IDC_FONTDLG_SAMPLE);
    if (pSample != NULL)
    {
        // The rectangle arrives in screen coordinates and is converted, because RepaintSample
        // passes it to InvalidateRect, which expects client coordinates.
        pSample->GetWindowRect(&m_rcSample);
        ScreenToClient(&m_rcSample);
    }
    // Buttons the options leave out are not shown.
    if ((m_cf.Flags & CF_APPLY) == 0 && GetDlgItem(IDC_FONTDLG_APPLY) != NULL)
        GetDlgItem(IDC_FONTDLG_APPLY)->ShowWindow(SW_HIDE);
    if ((m_cf.Flags & CF_SHOWHELP) == 0 && GetDlgItem(IDC_FONTDLG_HELP) != NULL)
        GetDlgItem(IDC_FONTDLG_HELP)->ShowWindow(SW_HIDE);
    return TRUE;
}

// Setting a selection or a text by message does not make the list notify its dialog, so each
// branch sends the matching WM_COMMAND itself. Without it the system dialog would go on with its
// former choice and the sample would not follow.
void CQuoteFontDlgBase::ChooseListEntry(int nID, LPCTSTR lpszText)
{
    HWND hList = ::GetDlgItem(m_hWnd, nID);
    if (hList == NULL)
        return;
    std::wstring strText = AfxGbkToWide(lpszText);
    // The search starts at -1, before the first entry, and needs the whole text to match: "14"
    // does not stop at an entry such as "140".
    LRESULT nIndex = ::SendMessageW(hList, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)strText.c_str());
    if (nIndex != CB_ERR)
    {
        ::SendMessageW(hList, CB_SETCURSEL, (WPARAM)nIndex, 0);
        ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), (LPARAM)hList);
        return;
    }
    // A size the list does not offer is typed into its edit field.
    ::SetWindowTextW(hList, strText.c_str());
    ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(nID, CBN_EDITCHANGE), (LPARAM)hList);
}

void CQuoteFontDlgBase::ChooseRegularStyle()
{
    HWND hList = ::GetDlgItem(m_hWnd, IDC_FONTDLG_STYLE);
    if (hList == NULL)
        return;
    std::wstring strText = AfxGbkToWide("正常体");
    LRESULT nIndex = ::SendMessageW(hList, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)strText.c_str());
    int nCount = (int)::SendMessageW(hList, CB_GETCOUNT, 0, 0);
    // The loop is entered only when the text search failed, and it ends at the first match. The
    // data compared is the weight in the low word and the italic mark in the high word, so 400
    // upright is the plain number 400.
    for (int i = 0; nIndex == CB_ERR && i < nCount; i++)
        if ((LONG)::SendMessageW(hList, CB_GETITEMDATA, i, 0) == REGULAR_STYLE_DATA)
            nIndex = i;
    // Last resort for a face that has no regular style: its first style is taken, and an empty
    // list leaves the choice alone.
    if (nIndex == CB_ERR && nCount > 0)
        nIndex = 0;
    if (nIndex == CB_ERR)
        return;
    ::SendMessageW(hList, CB_SETCURSEL, (WPARAM)nIndex, 0);
    ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_FONTDLG_STYLE, CBN_SELCHANGE), (LPARAM)hList);
}

// Erases and redraws just the sample area, and UpdateWindow has it painted at once instead of when
// the message queue runs dry.
void CQuoteFontDlgBase::RepaintSample()
{
    InvalidateRect(&m_rcSample, TRUE);
    UpdateWindow();
}

// clang-format off
BEGIN_MESSAGE_MAP(CCellFontDlg, CFontDialog)
    ON_BN_CLICKED(IDC_FONT_DEFAULTS, OnDefaults)
END_MESSAGE_MAP()
// clang-format on

CCellFontDlg::CCellFontDlg(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CQuotePane* pPane)
    : CQuoteFontDlgBase(lplfInitial, dwFlags, pdcPrinter, pPane, IDD_CELL_FONT), m_nTextAlign(0), m_nNumberAlign(0)
{
    // Every size is offered: the range is kept without the size-limit option.
    m_cf.nSizeMin = 11;
    m_cf.nSizeMax = 48;
    // Without a pane or a format both alignments stay 0, left.
    if (pPane != NULL && pPane->m_pFormat != NULL)
    {
        m_nTextAlign = pPane->m_pFormat->m_byTextAlign;
        m_nNumberAlign = pPane->m_pFormat->m_byNumberAlign;
    }
}

BOOL CCellFontDlg::OnInitDialog()
{
    CQuoteFontDlgBase::OnInitDialog();
    Gf_CenterWindowOnScreen(this);
    Gf_FillAlignmentList(this, IDC_CELLFONT_TEXTALIGN, m_nTextAlign);
    Gf_FillAlignmentList(this, IDC_CELLFONT_NUMALIGN, m_nNumberAlign);
    return TRUE;
}

// The face goes first because the system dialog refills its style and size lists for a newly
// chosen face; a style or size chosen earlier could be lost. Alignment 2 is right.
void CCellFontDlg::OnDefaults()
{
    ChooseListEntry(IDC_FONTDLG_FACE, "Courier New");
    ChooseRegularStyle();
    ChooseListEntry(IDC_FONTDLG_SIZE, "14");
    SendDlgItemMessage(IDC_CELLFONT_TEXTALIGN, CB_SETCURSEL, 2, 0);
    SendDlgItemMessage(IDC_CELLFONT_NUMALIGN, CB_SETCURSEL, 2, 0);
    RepaintSample();
}

void CCellFontDlg::OnOK()
{
    // The lists are read before the base handler closes the dialog, and the members then carry the
    // choice to the caller.
    m_nTextAlign = ListSelection(this, IDC_CELLFONT_TEXTALIGN);
    m_nNumberAlign = ListSelection(this, IDC_CELLFONT_NUMALIGN);
    CFontDialog::OnOK();
}

// clang-format off
BEGIN_MESSAGE_MAP(CHeaderFontDlg, CFontDialog)
    ON_BN_CLICKED(IDC_FONT_DEFAULTS, OnDefaults)
END_MESSAGE_MAP()
// clang-format on

CHeaderFontDlg::CHeaderFontDlg(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CQuotePane* pPane)
    : CQuoteFontDlgBase(lplfInitial, dwFlags, pdcPrinter, pPane, IDD_HEADER_FONT), m_nHeaderAlign(1)
{
    // Unlike in the cell font dialog, CF_LIMITSIZE makes the system dialog enforce the range of 11
    // to 48 set below.
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE;
    // Clearing these two options is also what makes the base class's OnInitDialog hide the Help
    // and Apply buttons.
    m_cf.Flags &= ~(DWORD)(CF_SHOWHELP | CF_APPLY);
    m_cf.nSizeMin = 11;
    m_cf.nSizeMax = 48;
    if (pPane != NULL && pPane->m_pFormat != NULL)
        m_nHeaderAlign = pPane->m_pFormat->m_byHeaderAlign;
}

BOOL CHeaderFontDlg::OnInitDialog()
{
    CQuoteFontDlgBase::OnInitDialog();
    // Where the cell font dialog opens too, not at the corner the template gives.
    Gf_CenterWindowOnScreen(this);
    Gf_FillAlignmentList(this, IDC_HEADERFONT_ALIGN, m_nHeaderAlign);
    return TRUE;
}

void CHeaderFontDlg::OnDefaults()
{
    ChooseListEntry(IDC_FONTDLG_FACE, "Times New Roman");
    ChooseRegularStyle();
    ChooseListEntry(IDC_FONTDLG_SIZE, "16");
    SendDlgItemMessage(IDC_HEADERFONT_ALIGN, CB_SETCURSEL, 1, 0);
    // CheckDlgButton changes the box without a click notification, so BN_CLICKED is sent by hand
    // to make the system dialog drop the effect from its sample.
    for (int nID : {IDC_FONTDLG_STRIKEOUT, IDC_FONTDLG_UNDERLINE})
    {
        CheckDlgButton(nID, BST_UNCHECKED);
        HWND hBox = ::GetDlgItem(m_hWnd, nID);
        if (hBox != NULL)
            ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)hBox);
    }
    RepaintSample();
    UpdateData(TRUE);
}

void CHeaderFontDlg::OnOK()
{
    m_nHeaderAlign = ListSelection(this, IDC_HEADERFONT_ALIGN);
    CFontDialog::OnOK();
}

// ---- Row and column sizes ----------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CRowColSizeDlg, CDialog)
    ON_BN_CLICKED(IDC_SIZE_PREVIOUS, OnPrevious)
    ON_BN_CLICKED(IDC_SIZE_NEXT, OnNext)
    ON_BN_CLICKED(IDC_FONT_DEFAULTS, OnDefaults)
    ON_NOTIFY_RANGE(UDN_DELTAPOS, IDC_SIZE_HEADER_SPIN, IDC_SIZE_WIDTH_SPIN, OnSpin)
END_MESSAGE_MAP()
// clang-format on

CRowColSizeDlg::CRowColSizeDlg(CQuotePane* pPane, int nColumn, CWnd* pParent)
    : CDialog(IDD_ROWCOL_SIZE, pParent), m_fHeaderHeight(0), m_fRowHeight(0), m_pfWidths(NULL), m_nColumns(0),
      m_nColumn(1), m_pPane(pPane)
{
    if (pPane != NULL && pPane->m_pFormat != NULL)
    {
        m_fHeaderHeight = (float)pPane->m_pFormat->m_nHeaderHeight;
        m_fRowHeight = (float)pPane->m_pFormat->m_nRowHeight;
    }
    if (pPane != NULL && pPane->m_pTitles != NULL)
        m_nColumns = (int)pPane->m_pTitles->GetSize();
    // At least one element is allocated, so the pointer is valid with no columns too. The array
    // belongs to the dialog and is freed in its destructor.
    m_pfWidths = new float[m_nColumns > 0 ? m_nColumns : 1];
    for (int i = 0; i < m_nColumns; i++)
        m_pfWidths[i] = (float)((CTitleInfo*)pPane->m_pTitles->GetAt(i))->m_nWidth;
    // The grid's last cell column may be -1 or the fixed column 0.
    m_nColumn = nColumn >= 1 && nColumn <= m_nColumns ? nColumn : 1;
}

CRowColSizeDlg::~CRowColSizeDlg()
{
    delete[] m_pfWidths;
}

BOOL CRowColSizeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The edits are subclassed before any text is set, so the numbers shown below already go
    // through the numeric fields. A width may be 0, while the heights start at 1.
    m_editHeader.SubclassDlgItem(IDC_SIZE_HEADER, this, NUMEDIT_DECIMAL);
    m_editHeader.SetRange(1, 256, 2);
    m_editRow.SubclassDlgItem(IDC_SIZE_ROW, this, NUMEDIT_DECIMAL);
    m_editRow.SetRange(1, 256, 2);
    m_editWidth.SubclassDlgItem(IDC_SIZE_WIDTH, this, NUMEDIT_DECIMAL);
    m_editWidth.SetRange(0, 1024, 2);
    SendDlgItemMessage(IDC_SIZE_WIDTH, EM_LIMITTEXT, 10, 0);
    const int nSpins[3][2] = {{IDC_SIZE_HEADER_SPIN, IDC_SIZE_HEADER},
                              {IDC_SIZE_ROW_SPIN, IDC_SIZE_ROW},
                              {IDC_SIZE_WIDTH_SPIN, IDC_SIZE_WIDTH}};
    // Each spin button is tied to its edit field, but the buddy link does not do the counting:
    // OnSpin changes the text and rejects the button's own move.
    for (const auto& spin : nSpins)
        SendDlgItemMessage(spin[0], UDM_SETBUDDY, (WPARAM)::GetDlgItem(m_hWnd, spin[1]), 0);
    SetDlgItemText(IDC_SIZE_HEADER, FormatSize(m_fHeaderHeight));
    SetDlgItemText(IDC_SIZE_ROW, FormatSize(m_fRowHeight));
    ShowColumn();
    return TRUE;
}

// The number and title come from the current column, the width from the dialog's own array, so
// widths changed earlier in the walk are shown again. Column 1 is element 0 in both the titles and
// the array.
void CRowColSizeDlg::ShowColumn()
{
    CString strNumber;
    strNumber.Format("%d", m_nColumn);
    SetDlgItemText(IDC_SIZE_COLUMN, strNumber);
    CString strTitle;
    if (m_pPane != NULL && m_pPane->m_pTitles != NULL && m_nColumn >= 1 && m_nColumn <= m_nColumns &&
        GpTitleManager != NULL)
    {
        CTitleItem* pTitle =
            GpTitleManager->GetTitle(((CTitleInfo*)m_pPane->m_pTitles->GetAt(m_nColumn - 1))->m_byTitleId);
        // The length is bounded by the array's size, so a name that fills the array without a
        // closing zero is not read past its end.
        if (pTitle != NULL)
            strTitle = CString(pTitle->m_szName, (int)strnlen(pTitle->m_szName, sizeof(pTitle->m_szName)));
    }
    SetDlgItemText(IDC_SIZE_TITLE, strTitle);
    if (m_nColumn >= 1 && m_nColumn <= m_nColumns)
        SetDlgItemText(IDC_SIZE_WIDTH, FormatSize(m_pfWidths[m_nColumn - 1]));
}

// Takes the shown text into the array. The bounds test also covers a pane without columns, where
// m_nColumn is 1 and m_nColumns is 0. Text that does not start with a number becomes 0.
void CRowColSizeDlg::StoreWidth()
{
    if (m_nColumn < 1 || m_nColumn > m_nColumns)
        return;
    CString strText;
    GetDlgItemText(IDC_SIZE_WIDTH, strText);
    m_pfWidths[m_nColumn - 1] = (float)atof(strText);
}

void CRowColSizeDlg::OnPrevious()
{
    if (m_nColumn <= 1)
    {
        Gf_QuoteDialogBeep();
        return;
    }
    // The width has to be stored before the column changes, or it would go to the neighbour. From
    // column 3 with "12.50" shown, element 2 takes 12.5, then column 2 is shown from element 1.
    StoreWidth();
    m_nColumn--;
    ShowColumn();
}

void CRowColSizeDlg::OnNext()
{
    if (m_nColumn >= m_nColumns)
    {
        Gf_QuoteDialogBeep();
        return;
    }
    StoreWidth();
    m_nColumn++;
    ShowColumn();
}

// Changes just the texts in the fields, and of the widths just the current column's. The width
// reaches the array through StoreWidth, on the next move or on OK. Without a positive default
// width for the title the field gets 8.
void CRowColSizeDlg::OnDefaults()
{
    SetDlgItemText(IDC_SIZE_HEADER, FormatSize(19));
    SetDlgItemText(IDC_SIZE_ROW, FormatSize(15));
    int nChars = 0;
    BOOL bWidth = FALSE;
    if (m_pPane != NULL && m_pPane->m_pTitles != NULL && m_nColumn >= 1 && m_nColumn <= m_nColumns &&
        GpTitleManager != NULL)
        bWidth = GpTitleManager->GetTitleWidth(((CTitleInfo*)m_pPane->m_pTitles->GetAt(m_nColumn - 1))->m_byTitleId,
                                               &nChars) &&
                 nChars > 0;
    SetDlgItemText(IDC_SIZE_WIDTH, bWidth ? FormatSize(nChars) : CString("8"));
}

void CRowColSizeDlg::StepEdit(int nID, int nDelta)
{
    CString strText;
    GetDlgItemText(nID, strText);
    // The step starts from what the field shows, including a number just typed: "15.50" with a
    // step of 1 becomes 16.5.
    SetDlgItemText(nID, FormatSize(atof(strText) + nDelta));
}

void CRowColSizeDlg::OnSpin(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
{
    // Only the sign of iDelta counts, so a button held down keeps stepping by one even when the
    // control speeds up its increments.
    const NMUPDOWN* pUpDown = (const NMUPDOWN*)pNMHDR;
    int nEdit = nID == IDC_SIZE_HEADER_SPIN ? IDC_SIZE_HEADER
                : nID == IDC_SIZE_ROW_SPIN  ? IDC_SIZE_ROW
                                            : IDC_SIZE_WIDTH;
    // The up arrow (a negative change) adds one.
    StepEdit(nEdit, pUpDown->iDelta < 0 ? 1 : -1);
    *pResult = 1; // the edit shows the dialog's number, not the spin button's position
}

void CRowColSizeDlg::OnOK()
{
    CDialog::OnOK();
    // The fields are read after the base handler, which relies on the dialog's window existing
    // until this method returns. The width of the column on show has not been stored by any move,
    // so it is stored here.
    StoreWidth();
    CString strText;
    GetDlgItemText(IDC_SIZE_HEADER, strText);
    m_fHeaderHeight = atof(strText);
    GetDlgItemText(IDC_SIZE_ROW, strText);
    m_fRowHeight = atof(strText);
}

// ---- Row height -------------------------------------------------------------------------------

CRowHeightDlg::CRowHeightDlg(CWnd* pParent) : CDialog(IDD_ROW_HEIGHT, pParent), m_nRowHeight(15) {}

void CRowHeightDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Works in both directions: the member's 15 fills the field at opening, and the typed number
    // comes back when the fields are read.
    DDX_Text(pDX, IDC_ROW_HEIGHT, m_nRowHeight);
}
