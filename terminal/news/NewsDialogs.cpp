/*
 * Handles four small modal dialogs for choosing a saved query, a date range, a line spacing and
 * two row colours. The date and spacing dialogs pass their values through DoDataExchange, so input
 * that UpdateData refuses keeps them open. The query dialog records a pair of query index and list
 * position for each name it lists, and OnOK searches those pairs for the selected position. The
 * colour dialog writes each picked colour straight into its members and repaints the preview from
 * them.
 */
#include "NewsDialogs.h"

#include "ColorDialog.h"
#include "DataExchange.h"
#include "Edit.h"
#include "ModalAnswerer.h"
#include "Dc.h"
#include "GdiObject.h"
#include "ListBox.h"
#include "NewsIds.h"
#include "Query.h"
#include "Time.h"

#include <algorithm>

// ---- Query selection ----------------------------------------------------------------------------

namespace
{
// The first three saved queries are the menus' custom queries: never listed.
const int FIRST_LISTED_QUERY = 3;
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CNewsQuerySelDlg, CDialog)
    ON_LBN_DBLCLK(IDC_NEWS_QUERY_LIST, OnDblclkList)
END_MESSAGE_MAP()
// clang-format on

CNewsQuerySelDlg::CNewsQuerySelDlg(CWnd* pParent) : CDialog(IDD_NEWS_QUERY_SELECT, pParent), m_nChosen(-1) {}

CNewsQuerySelDlg::~CNewsQuerySelDlg() {}

// Lists the named queries and notes the position LB_ADDSTRING returned for each. OnOK matches by
// that position, so an entry must keep the place it got here.
BOOL CNewsQuerySelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const int nCount = (int)g_NewsQueries.GetSize();
    // The lower bound of 0 keeps a short query list from turning into a huge size_t: 5 queries
    // give 2 pairs, 2 queries give none.
    m_pairs.assign((size_t)std::max(0, nCount - FIRST_LISTED_QUERY), std::make_pair(-1, -1));
    CListBox* pList = static_cast<CListBox*>(GetDlgItem(IDC_NEWS_QUERY_LIST));
    if (pList != NULL)
    {
        // Redrawing is off while the names go in, so the list is painted once at the end.
        pList->SetRedraw(FALSE);
        size_t nPair = 0;
        for (int i = FIRST_LISTED_QUERY; i < nCount; i++)
        {
            CQuery* pQuery = Gf_GetNewsQuery(i);
            // nPair advances for listed names alone, so the filled pairs stand together at the
            // front even when queries in between are skipped.
            if (pQuery == NULL || pQuery->m_szName[0] == 0 || nPair >= m_pairs.size())
                continue;
            const int nPosition = (int)::SendMessageA(pList->GetSafeHwnd(), LB_ADDSTRING, 0, (LPARAM)pQuery->m_szName);
            m_pairs[nPair++] = std::make_pair(i, nPosition);
        }
        // A single-selection list: its first entry starts selected, so OK takes it.
        ::SendMessageA(pList->GetSafeHwnd(), LB_SETCURSEL, 0, 0);
        pList->SetRedraw(TRUE);
    }
    SetWindowText("选择新闻查询");
    SetDlgItemText(IDC_NEWS_QUERY_LABEL, "选择查询:");
    SetDlgItemText(IDOK, "确认");
    if (pList != NULL)
        pList->SetFocus();
    m_nChosen = -1;
    // FALSE because the focus was set by hand; with TRUE the dialog manager would move it to the
    // first control.
    return FALSE;
}

// Closes with IDOK even when nothing is selected, so a caller has to test m_nChosen for -1 as well
// as the dialog's result.
void CNewsQuerySelDlg::OnOK()
{
    m_nChosen = -1;
    CWnd* pList = GetDlgItem(IDC_NEWS_QUERY_LIST);
    const int nSelected = pList != NULL ? (int)::SendMessageA(pList->GetSafeHwnd(), LB_GETCURSEL, 0, 0) : LB_ERR;
    // LB_ERR is -1, which is also the mark of an unfilled pair, so the search runs for a real
    // selection only.
    if (nSelected != LB_ERR)
    {
        for (const auto& pair : m_pairs)
            if (pair.second == nSelected)
            {
                m_nChosen = pair.first;
                break;
            }
    }
    EndDialog(IDOK);
}

void CNewsQuerySelDlg::OnCancel()
{
    m_nChosen = -1;
    CDialog::OnCancel();
}

// The first click of the double click has already selected the entry, so OnOK finds it as the
// current selection.
void CNewsQuerySelDlg::OnDblclkList()
{
    OnOK();
}

// ---- Date range ---------------------------------------------------------------------------------

CNewsDateRangeDlg::CNewsDateRangeDlg(CWnd* pParent)
    : CDialog(IDD_NEWS_DATE_RANGE, pParent), m_nFromDay(0), m_nFromMonth(0), m_nFromYear(0), m_nToDay(0),
      m_nToMonth(0), m_nToYear(0), m_nToDate(0), m_nFromDate(0)
{
}

// Each range check directly follows the exchange of its field, because a failed check puts the
// focus back on the control exchanged last. A failure while saving makes UpdateData return FALSE.
void CNewsDateRangeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEWS_FROM_DAY, m_nFromDay);
    DDV_MinMaxUInt(pDX, m_nFromDay, 1, 31);
    DDX_Text(pDX, IDC_NEWS_FROM_MONTH, m_nFromMonth);
    DDV_MinMaxUInt(pDX, m_nFromMonth, 1, 12);
    DDX_Text(pDX, IDC_NEWS_FROM_YEAR, m_nFromYear);
    DDV_MinMaxUInt(pDX, m_nFromYear, 1990, 2030);
    DDX_Text(pDX, IDC_NEWS_TO_DAY, m_nToDay);
    DDV_MinMaxUInt(pDX, m_nToDay, 1, 31);
    DDX_Text(pDX, IDC_NEWS_TO_MONTH, m_nToMonth);
    DDV_MinMaxUInt(pDX, m_nToMonth, 1, 12);
    DDX_Text(pDX, IDC_NEWS_TO_YEAR, m_nToYear);
    DDV_MinMaxUInt(pDX, m_nToYear, 1990, 2030);
}

// The members are set before the base call, because that call runs UpdateData(FALSE) and copies
// them into the controls. Set afterwards, they would not be shown.
BOOL CNewsDateRangeDlg::OnInitDialog()
{
    const CTime now = CTime::GetCurrentTime();
    m_nToDay = (UINT)now.GetDay();
    m_nToMonth = (UINT)now.GetMonth();
    m_nToYear = (UINT)now.GetYear();
    // Three days (259200 seconds) before now, in local time.
    const CTime from(now.GetTime() - 259200);
    // Taken from a CTime rather than by subtracting from the day number, so month and year borders
    // come out right: from 2 January the range starts on 30 December.
    m_nFromDay = (UINT)from.GetDay();
    m_nFromMonth = (UINT)from.GetMonth();
    m_nFromYear = (UINT)from.GetYear();
    return CDialog::OnInitDialog();
}

void CNewsDateRangeDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Year, month and day become one number that sorts by date: 2024, 3 and 5 give 20240000 + 300
    // + 5 = 20240305.
    m_nFromDate = (int)(m_nFromYear * 10000 + m_nFromMonth * 100 + m_nFromDay);
    m_nToDate = (int)(m_nToYear * 10000 + m_nToMonth * 100 + m_nToDay);
    EndDialog(IDOK);
}

// ---- Line spacing -------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CNewsLineSpaceDlg, CDialog)
    ON_BN_CLICKED(IDC_NEWS_LINE_SPACE_OK, OnSpaceOK)
    ON_BN_CLICKED(IDC_NEWS_LINE_SPACE_CANCEL, OnSpaceCancel)
END_MESSAGE_MAP()
// clang-format on

CNewsLineSpaceDlg::CNewsLineSpaceDlg(CWnd* pParent)
    : CDialog(IDD_NEWS_LINE_SPACE, pParent), m_nLineSpace(0), m_strCaption("设置新闻标题行间距")
{
}

// Only the conversion to a number happens here; the range is checked in OnSpaceOK, which has its
// own message.
void CNewsLineSpaceDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEWS_LINE_SPACE, m_nLineSpace);
}

BOOL CNewsLineSpaceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    return TRUE;
}

void CNewsLineSpaceDlg::OnOK()
{
    // Enter: the same as the dialog's own OK button.
    OnSpaceOK();
}

// The dialog stays open until the number is within 0 to 100. A refused number is already in
// m_nLineSpace by then, so the member counts only after IDOK.
void CNewsLineSpaceDlg::OnSpaceOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_nLineSpace < 0 || m_nLineSpace > 100)
    {
        AfxMessageBox("请输入0--100之间的整数");
        if (CEdit* pEdit = static_cast<CEdit*>(GetDlgItem(IDC_NEWS_LINE_SPACE)))
        {
            // Focus and a full selection let the next typing replace the refused number.
            pEdit->SetFocus();
            ::SendMessageA(pEdit->GetSafeHwnd(), EM_SETSEL, 0, -1);
        }
        return;
    }
    EndDialog(IDOK);
}

void CNewsLineSpaceDlg::OnSpaceCancel()
{
    EndDialog(IDCANCEL);
}

// ---- Row colours --------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CNewsColorDlg, CDialog)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_NEWS_COLOR_EVEN, OnEvenRowColor)
    ON_BN_CLICKED(IDC_NEWS_COLOR_ODD, OnOddRowColor)
    ON_BN_CLICKED(IDC_NEWS_COLOR_OK, OnColorOK)
    ON_BN_CLICKED(IDC_NEWS_COLOR_CANCEL, OnColorCancel)
END_MESSAGE_MAP()
// clang-format on

CNewsColorDlg::CNewsColorDlg(CWnd* pParent)
    : CDialog(IDD_NEWS_ROW_COLORS, pParent), m_crEvenRow(0), m_crOddRow(0), m_crText(0)
{
}

// Draws with whatever font the caller has selected into pDC; the text colour is left changed on
// return.
void CNewsColorDlg::DrawPreview(CDC* pDC, const CRect& rcClient)
{
    static const char kSample[] = "Pelmar财讯竭诚为您服务!";
    pDC->SetTextColor(m_crText);
    CRect rcArea = rcClient;
    rcArea.left += 2;
    rcArea.top += 2;
    rcArea.right -= 2;
    // Whole pixels per row: a client height of 122 gives (122 - 2) / 6 = 20, and a font 16 high
    // then starts (20 - 16) / 2 = 2 below the row's top. Any remainder stays unpainted at the
    // bottom.
    const int nRow = (rcClient.Height() - 2) / 6;
    TEXTMETRIC tm;
    memset(&tm, 0, sizeof(tm));
    pDC->GetTextMetrics(&tm);
    const int nOffset = (nRow - tm.tmHeight) / 2;
    for (int i = 0; i < 6; i++)
    {
        const COLORREF cr = (i % 2) == 0 ? m_crEvenRow : m_crOddRow;
        CRect rcRow(rcArea.left, rcArea.top + i * nRow, rcArea.right, rcArea.top + (i + 1) * nRow);
        CBrush brush;
        brush.CreateSolidBrush(cr);
        pDC->FillRect(&rcRow, &brush);
        // The text is drawn with an opaque background by default, so the background takes the
        // row's colour to avoid boxes of another colour behind the letters.
        const COLORREF crOld = pDC->SetBkColor(cr);
        pDC->TextOut(rcRow.left, rcRow.top + nOffset, kSample, (int)strlen(kSample));
        pDC->SetBkColor(crOld);
    }
}

void CNewsColorDlg::OnPaint()
{
    // Made before the preview is looked up: its constructor validates the dialog's update region,
    // without which WM_PAINT would keep coming.
    CPaintDC dcDialog(this);
    CWnd* pPreview = GetDlgItem(IDC_NEWS_COLOR_PREVIEW);
    if (pPreview == NULL)
        return;
    // The control does its own pending painting first; done later, it would cover the sample rows.
    pPreview->UpdateWindow();
    // The preview's own device context, with the dialog's font.
    CClientDC dc(pPreview);
    CFont* pOld = NULL;
    if (CFont* pFont = GetFont())
        pOld = dc.SelectObject(pFont);
    CRect rc;
    pPreview->GetClientRect(&rc);
    DrawPreview(&dc, rc);
    // The font belongs to the dialog, so it is only taken out of the device context again, not
    // deleted.
    if (pOld != NULL)
        dc.SelectObject(pOld);
}

// Works on the member itself through the reference; a cancelled colour dialog leaves it as it was.
void CNewsColorDlg::ChooseRowColor(COLORREF& crRow)
{
    CColorDialog dlg(crRow, 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    crRow = dlg.GetColor();
    // RDW_UPDATENOW brings OnPaint in at once, so the preview shows the new colour before this
    // returns.
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CNewsColorDlg::OnEvenRowColor()
{
    ChooseRowColor(m_crEvenRow);
}

void CNewsColorDlg::OnOddRowColor()
{
    ChooseRowColor(m_crOddRow);
}

void CNewsColorDlg::OnColorOK()
{
    EndDialog(IDOK);
}

// Colours already picked stay in the members; IDCANCEL is what tells the caller to drop them.
void CNewsColorDlg::OnColorCancel()
{
    EndDialog(IDCANCEL);
}
