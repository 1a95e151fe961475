/*
 * Runs a property sheet or wizard as a dialog whose template is built in memory. DoModal or Create
 * builds that template; WM_INITDIALOG then makes the tab control and buttons, and OnInitDialog
 * shows the start page. Pages are shown through ActivatePage, which creates their windows on
 * demand and keeps m_nActivePage and the selected tab in step. The buttons ask the pages first and
 * end in FinishSheet. The sheet stores plain pointers to its pages and does not delete them.
 */
#include "PropertySheet.h"
#include "ResourceHandle.h"
#include "FrameworkIds.h"
#include "TextConvert.h"
#include <cstring>

namespace
{

// Dialog units of the sheet's layout.
const int kMarginDlu = 7;
const int kButtonWidthDlu = 50;
const int kButtonHeightDlu = 14;
const int kButtonGapDlu = 4;

const DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;

struct SheetButton
{
    UINT nID;
    LPCTSTR lpszText; // GBK
};

// BuildSheet creates the buttons in this order, which also sets their Tab order, and skips those
// that the mode or the flags leave out.
const SheetButton kSheetButtons[] = {
    {IDOK, "确定"},         {IDCANCEL, "取消"},           {ID_APPLY_NOW, "应用(&A)"},
    {IDHELP, "帮助"},       {ID_WIZBACK, "< 上一步(&B)"}, {ID_WIZNEXT, "下一步(&N) >"},
    {ID_WIZFINISH, "完成"},
};

// The closing zero word is written for an empty text too; without it the template fields behind it
// would shift.
void AppendWide(std::vector<WORD>& data, const std::wstring& str)
{
    for (wchar_t ch : str)
        data.push_back((WORD)ch);
    data.push_back(0);
}

// True for the page window itself as well as for a control inside it; a NULL handle on either side
// gives false.
bool IsWindowOrChildOf(HWND hWnd, HWND hWndParent)
{
    return hWnd != NULL && hWndParent != NULL && (hWnd == hWndParent || ::IsChild(hWndParent, hWnd));
}

} // namespace

IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnSheetOK)
    ON_COMMAND(IDCANCEL, OnSheetCancel)
    ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
    ON_COMMAND(IDHELP, OnSheetHelp)
    ON_COMMAND(ID_WIZBACK, OnWizardBackButton)
    ON_COMMAND(ID_WIZNEXT, OnWizardNextButton)
    ON_COMMAND(ID_WIZFINISH, OnWizardFinishButton)
    ON_NOTIFY(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, OnTabSelChanging)
    ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, OnTabSelChange)
    ON_WM_DESTROY()
    ON_MESSAGE(PSM_SETCURSEL, HandleSetCurSel)
    ON_MESSAGE(PSM_GETCURRENTPAGEHWND, HandleGetCurrentPageHwnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet()
    : m_bModeless(FALSE), m_nActivePage(-1), m_dwWizardButtons(PSWIZB_BACK | PSWIZB_NEXT), m_dwSheetStyleAdd(0),
      m_bCancelToClose(FALSE), m_bEnding(FALSE)
{
    // Zero flags mean a property sheet, not a wizard, that starts at page 0.
    memset(&m_psh, 0, sizeof(m_psh));
    m_psh.dwSize = sizeof(m_psh);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    Construct(pszCaption, pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CString strCaption;
    strCaption.LoadString(nIDCaption);
    Construct(strCaption, pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_strCaption = pszCaption != NULL ? pszCaption : "";
    // Points into m_strCaption, so it has to be set again whenever that string changes, as
    // SetTitle does.
    m_psh.pszCaption = m_strCaption;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
}

CPropertySheet::~CPropertySheet()
{
    // The window goes while the page list and this class's handlers still exist. The pages are
    // then cut loose, so that a page destroyed later does not call RemovePage on a sheet that is
    // gone.
    if (m_hWnd != NULL)
        DestroyWindow();
    for (int i = 0; i < m_pages.GetSize(); ++i)
        static_cast<CPropertyPage*>(m_pages[i])->m_pSheet = NULL;
}

// ---- Pages --------------------------------------------------------------------------------

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    // A page can be in the list once; adding it again, or adding NULL, does nothing.
    if (pPage == NULL || GetPageIndex(pPage) >= 0)
        return;
    m_pages.Add(pPage);
    pPage->m_pSheet = this;
    // With the sheet already open the page just gets a tab. Its window waits for the first
    // activation, and the page area keeps the size that BuildSheet gave it.
    if (m_tabCtrl.m_hWnd != NULL)
    {
        CString strTitle = pPage->GetPageTitle();
        m_tabCtrl.InsertItem(m_pages.GetSize() - 1, strTitle);
    }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage)
{
    int nPage = GetPageIndex(pPage);
    if (nPage >= 0)
        RemovePage(nPage);
}

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= m_pages.GetSize())
        return;
    CPropertyPage* pPage = GetPage(nPage);
    // The left neighbour takes over, or page 1 when page 0 goes: removing page 2 activates page 1.
    // The page that goes is not asked, so it cannot stop its own removal. The last remaining page
    // has no successor.
    if (m_hWnd != NULL && nPage == m_nActivePage)
    {
        // Another page takes over before this one goes.
        int nOther = nPage > 0 ? nPage - 1 : (m_pages.GetSize() > 1 ? 1 : -1);
        if (nOther >= 0)
            ActivatePage(nOther, FALSE);
    }
    if (pPage->m_hWnd != NULL)
        pPage->DestroyWindow();
    // With this cleared, the page's destructor does not come back here.
    pPage->m_pSheet = NULL;
    m_pages.RemoveAt(nPage);
    if (m_tabCtrl.m_hWnd != NULL)
        m_tabCtrl.DeleteItem(nPage);
    // Indexes behind the gap move down: with page 1 active and page 0 removed, m_nActivePage
    // becomes 0. If it still equals nPage here, no other page took over and none is active.
    if (m_nActivePage == nPage)
        m_nActivePage = -1;
    else if (m_nActivePage > nPage)
        --m_nActivePage;
    if (m_tabCtrl.m_hWnd != NULL && m_nActivePage >= 0)
        m_tabCtrl.SetCurSel(m_nActivePage);
    // Before the window exists the start index follows its page in the same way. If the start page
    // itself is removed, the index stays and names the page behind it; OnInitDialog uses page 0
    // when it lies past the end.
    if (m_hWnd == NULL && (int)m_psh.nStartPage > nPage)
        --m_psh.nStartPage;
}

int CPropertySheet::GetPageCount() const
{
    return m_pages.GetSize();
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    // Callers pass m_nActivePage without a check and count on NULL for its value -1.
    if (nPage < 0 || nPage >= m_pages.GetSize())
        return NULL;
    return static_cast<CPropertyPage*>(m_pages[nPage]);
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage)
{
    for (int i = 0; i < m_pages.GetSize(); ++i)
    {
        if (m_pages[i] == pPage)
            return i;
    }
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

int CPropertySheet::GetActiveIndex() const
{
    // Without a window, or before a page has been activated, the start page counts as the active
    // one.
    if (m_hWnd != NULL && m_nActivePage >= 0)
        return m_nActivePage;
    return (int)m_psh.nStartPage;
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= m_pages.GetSize())
        return FALSE;
    // Without a window there is no page to ask, so the choice is just noted for OnInitDialog.
    if (m_hWnd == NULL)
    {
        m_psh.nStartPage = nPage;
        return TRUE;
    }
    return ActivatePage(nPage, TRUE);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
    // A page that is not in the list gives index -1, which the other overload refuses.
    return SetActivePage(GetPageIndex(pPage));
}

// ---- Attributes ---------------------------------------------------------------------------

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText != NULL ? lpszText : "";
    // The flag follows nStyle both ways, so a call without PSH_PROPTITLE also takes the suffix off
    // again.
    if (nStyle & PSH_PROPTITLE)
        m_psh.dwFlags |= PSH_PROPTITLE;
    else
        m_psh.dwFlags &= ~PSH_PROPTITLE;
    m_psh.pszCaption = m_strCaption;
    if (m_hWnd != NULL)
        SetWindowText(GetCaptionText());
}

void CPropertySheet::SetTitle(UINT nIDText, UINT nStyle)
{
    CString str;
    str.LoadString(nIDText);
    SetTitle(str, nStyle);
}

CString CPropertySheet::GetCaptionText() const
{
    CString str = m_psh.pszCaption != NULL ? CString(m_psh.pszCaption) : m_strCaption;
    if (m_psh.dwFlags & PSH_PROPTITLE)
        str += " 属性";
    return str;
}

CTabCtrl* CPropertySheet::GetTabControl() const
{
    // The tab control exists from BuildSheet on; before that the caller gets NULL.
    return m_tabCtrl.m_hWnd != NULL ? const_cast<CTabCtrl*>(&m_tabCtrl) : NULL;
}

void CPropertySheet::SetWizardMode()
{
    // Has to be set before the window is made, because BuildSheet chooses the buttons and hides
    // the tab control by this flag.
    m_psh.dwFlags |= PSH_WIZARD;
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    // Kept without a window as well; OnInitDialog applies it later.
    m_dwWizardButtons = dwFlags;
    UpdateWizardButtons();
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText)
{
    m_strFinishText = lpszText != NULL ? lpszText : "";
    // Asking for a finish text also switches the wizard to its Finish button in place of Next.
    // Without a window, BuildSheet picks up the text when it makes the button.
    m_dwWizardButtons |= PSWIZB_FINISH;
    if (m_hWnd != NULL)
    {
        CWnd* pFinish = GetDlgItem(ID_WIZFINISH);
        if (pFinish != NULL)
            pFinish->SetWindowText(m_strFinishText);
        UpdateWizardButtons();
    }
}

void CPropertySheet::UpdateWizardButtons()
{
    if (m_hWnd == NULL || !IsWizard())
        return;
    CWnd* pBack = GetDlgItem(ID_WIZBACK);
    CWnd* pNext = GetDlgItem(ID_WIZNEXT);
    CWnd* pFinish = GetDlgItem(ID_WIZFINISH);
    if (pBack == NULL || pNext == NULL || pFinish == NULL)
        return;
    // Finish takes Next's place whether it is enabled or not. For example, PSWIZB_BACK |
    // PSWIZB_DISABLEDFINISH gives an enabled Back, a greyed Finish and a hidden Next.
    BOOL bFinish = (m_dwWizardButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    pBack->EnableWindow((m_dwWizardButtons & PSWIZB_BACK) != 0);
    pNext->EnableWindow((m_dwWizardButtons & PSWIZB_NEXT) != 0);
    pNext->ShowWindow(bFinish ? SW_HIDE : SW_SHOW);
    pFinish->ShowWindow(bFinish ? SW_SHOW : SW_HIDE);
    pFinish->EnableWindow((m_dwWizardButtons & PSWIZB_FINISH) != 0);
    // The default button must be the visible one of the two, or Enter would go to a hidden button.
    SetDefID(bFinish ? ID_WIZFINISH : ID_WIZNEXT);
}

void CPropertySheet::PressButton(int nButton)
{
    if (m_hWnd == NULL)
        return;
    // Indexed by the PSBTN_ value, so the order has to match PSBTN_BACK (0) to PSBTN_HELP (6).
    static const UINT kIds[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
    if (nButton < PSBTN_BACK || nButton > PSBTN_HELP)
        return;
    // Sent as a click, so the button's own handler runs even when the button is hidden, disabled
    // or was not made. The wizard handlers therefore check their flags themselves.
    SendMessage(WM_COMMAND, MAKEWPARAM(kIds[nButton], BN_CLICKED), 0);
}

void CPropertySheet::EndDialog(int nEndID)
{
    FinishSheet(nEndID);
}

void CPropertySheet::FinishSheet(int nResult)
{
    if (m_hWnd == NULL)
        return;
    // A modeless sheet has no modal loop to end, so its window is destroyed instead. The result is
    // stored first, so that it is in place while the window goes.
    if (m_bModeless)
    {
        m_nModalResult = nResult;
        DestroyWindow();
    }
    else
    {
        CDialog::EndDialog(nResult);
    }
}

// ---- Creation -----------------------------------------------------------------------------

BOOL CPropertySheet::BuildTemplate(DWORD dwStyle, DWORD dwExStyle)
{
    // The sheet speaks with the font of its first page that has one.
    WORD wPointSize = 9, wWeight = FW_NORMAL;
    BYTE bItalic = 0, bCharSet = GB2312_CHARSET;
    CString strFace = "宋体";
    for (int i = 0; i < m_pages.GetSize(); ++i)
    {
        LPCDLGTEMPLATE lpTemplate = NULL;
        DWORD cbTemplate = 0;
        AFX_DIALOG_TEMPLATE_INFO info;
        // A page whose template is not found, is damaged or has no font is passed over; if that
        // holds for each of them, the defaults above stay.
        if (AfxFindDialogTemplate(GetPage(i)->m_lpszTemplateName, &lpTemplate, &cbTemplate) != NULL &&
            AfxReadDialogTemplateInfo(lpTemplate, cbTemplate, &info) && info.bHasFont)
        {
            wPointSize = info.wPointSize;
            wWeight = info.wWeight;
            bItalic = info.bItalic;
            bCharSet = info.bCharSet;
            strFace = info.strFaceName;
            break;
        }
    }
    // DS_SETFONT is forced because the font fields are written below in any case. The mask comes
    // last, so neither the caller's style nor m_dwSheetStyleAdd can turn the sheet into a child
    // window.
    dwStyle = (dwStyle | DS_SETFONT | m_dwSheetStyleAdd) & ~(DS_CONTROL | WS_CHILD);
    dwExStyle |= WS_EX_CONTROLPARENT;
    // A member and not a local, because DoModal hands over a pointer into it and the dialog is
    // made from it later.
    m_template.clear();
    m_template.push_back(1);
    m_template.push_back(0xFFFF);
    m_template.push_back(0); // help id
    m_template.push_back(0);
    // In the extended form this comes before the style, and each goes in as low word, then high
    // word.
    m_template.push_back(LOWORD(dwExStyle));
    m_template.push_back(HIWORD(dwExStyle));
    m_template.push_back(LOWORD(dwStyle));
    m_template.push_back(HIWORD(dwStyle));
    m_template.push_back(0); // the controls are made in WM_INITDIALOG
    m_template.push_back(0); // x, y, cx, cy: laid out later
    m_template.push_back(0);
    m_template.push_back(100);
    m_template.push_back(50);
    m_template.push_back(0); // menu
    m_template.push_back(0); // class
    AppendWide(m_template, AfxGbkToWide(GetCaptionText()));
    m_template.push_back(wPointSize);
    m_template.push_back(wWeight);
    // Italic is the low byte and the charset the high byte: 0 with GB2312_CHARSET (134) gives
    // 0x8600.
    m_template.push_back((WORD)(bItalic | (bCharSet << 8)));
    AppendWide(m_template, AfxGbkToWide(strFace));
    return TRUE;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    if (m_hWnd != NULL || m_pages.GetSize() == 0)
        return FALSE;
    // -1 stands for no style given. WS_VISIBLE is added because a modeless dialog is not shown
    // without it.
    if (dwStyle == (DWORD)-1)
        dwStyle = kModalStyle | WS_VISIBLE;
    m_bModeless = TRUE;
    m_bEnding = FALSE;
    m_bCancelToClose = FALSE;
    m_nActivePage = -1;
    m_pParentWnd = pParentWnd;
    BuildTemplate(dwStyle, dwExStyle);
    return CreateDlgIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), 0, pParentWnd,
                             AfxGetResourceHandle());
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd != NULL || m_pages.GetSize() == 0)
        return -1;
    m_bModeless = FALSE;
    // State of an earlier run is cleared, so the same sheet object can be shown again.
    m_bEnding = FALSE;
    m_bCancelToClose = FALSE;
    m_nActivePage = -1;
    BuildTemplate(kModalStyle, 0);
    InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), m_pParentWnd);
    return CDialog::DoModal();
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM)
{
    // Has to come before Default: OnInitDialog activates a page, which needs the tab control for
    // its place and the buttons for their state.
    BuildSheet();
    // The dialog procedure runs OnInitDialog.
    return Default();
}

BOOL CPropertySheet::BuildSheet()
{
    HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    // Left and right are converted with the horizontal units, top and bottom with the vertical
    // ones, so one call gives both margins and the button size. With base units of 8 by 16 pixels,
    // 50 wide becomes 100 and 14 high becomes 28.
    RECT rectUnits = {kMarginDlu, kMarginDlu, kButtonWidthDlu, kButtonHeightDlu};
    MapDialogRect(&rectUnits);
    int nMarginX = rectUnits.left, nMarginY = rectUnits.top;

    // Every page as large as the largest template.
    SIZE sizePage = {0, 0};
    for (int i = 0; i < m_pages.GetSize(); ++i)
    {
        LPCDLGTEMPLATE lpTemplate = NULL;
        DWORD cbTemplate = 0;
        AFX_DIALOG_TEMPLATE_INFO info;
        // A page without a readable template does not count for the size but still gets its tab
        // below.
        if (AfxFindDialogTemplate(GetPage(i)->m_lpszTemplateName, &lpTemplate, &cbTemplate) == NULL ||
            !AfxReadDialogTemplateInfo(lpTemplate, cbTemplate, &info))
            continue;
        SIZE size = AfxDialogTemplatePixelSize(info);
        // Width and height are compared separately: pages of 300 x 200 and 250 x 260 give 300 x
        // 260.
        if (size.cx > sizePage.cx)
            sizePage.cx = size.cx;
        if (size.cy > sizePage.cy)
            sizePage.cy = size.cy;
    }

    DWORD dwTabStyle = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE | TCS_TABS;
    // A wizard gets the tab control too, but hidden: it still marks the page area for GetPageRect
    // and LayoutButtons.
    if (!IsWizard())
        dwTabStyle |= WS_VISIBLE;
    CRect rectTab(nMarginX, nMarginY, nMarginX + sizePage.cx, nMarginY + sizePage.cy);
    if (!m_tabCtrl.Create(dwTabStyle, rectTab, this, AFX_IDC_TAB_CONTROL))
        return FALSE;
    // Set before the tabs are measured, since their height and rows depend on the font.
    m_tabCtrl.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    for (int i = 0; i < m_pages.GetSize(); ++i)
        m_tabCtrl.InsertItem(i, GetPage(i)->GetPageTitle());
    if (!IsWizard())
    {
        // The tab around the page area; twice, since the rows follow the width.
        for (int nPass = 0; nPass < 2; ++nPass)
        {
            // Starts from the page size in each pass; AdjustRect with TRUE then grows it to the
            // window size needed around such an area.
            CRect rect(0, 0, sizePage.cx, sizePage.cy);
            m_tabCtrl.AdjustRect(TRUE, &rect);
            m_tabCtrl.SetWindowPos(NULL, nMarginX, nMarginY, rect.Width(), rect.Height(),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    // The buttons; LayoutButtons places them.
    for (const SheetButton& button : kSheetButtons)
    {
        // A wizard gets Back, Next, Finish and Cancel; a property sheet gets OK, Cancel and,
        // unless PSH_NOAPPLYNOW is set, Apply. Help needs PSH_HASHELP in both.
        BOOL bWizardButton = button.nID == ID_WIZBACK || button.nID == ID_WIZNEXT || button.nID == ID_WIZFINISH;
        if (IsWizard())
        {
            if (button.nID == IDOK || button.nID == ID_APPLY_NOW)
                continue;
        }
        else if (bWizardButton)
        {
            continue;
        }
        if (button.nID == ID_APPLY_NOW && (m_psh.dwFlags & PSH_NOAPPLYNOW))
            continue;
        if (button.nID == IDHELP && !(m_psh.dwFlags & PSH_HASHELP))
            continue;
        LPCTSTR lpszText = button.lpszText;
        if (button.nID == ID_WIZFINISH && !m_strFinishText.IsEmpty())
            lpszText = m_strFinishText;
        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        if (button.nID == IDOK)
            dwStyle |= BS_DEFPUSHBUTTON;
        std::wstring strText = AfxGbkToWide(lpszText);
        HWND hButton =
            ::CreateWindowExW(0, L"BUTTON", strText.c_str(), dwStyle, 0, 0, rectUnits.right, rectUnits.bottom, m_hWnd,
                              reinterpret_cast<HMENU>((UINT_PTR)button.nID), ::GetModuleHandleW(NULL), NULL);
        if (hButton != NULL)
            ::SendMessageW(hButton, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    }
    CWnd* pApply = GetDlgItem(ID_APPLY_NOW);
    // Apply starts disabled and is enabled once a page reports a change.
    if (pApply != NULL)
        pApply->EnableWindow(FALSE);

    LayoutButtons();

    // The window around the tab and the button row.
    CRect rectTabNow;
    // Read back from the window, because the passes above may have changed its size.
    m_tabCtrl.GetWindowRect(&rectTabNow);
    ScreenToClient(&rectTabNow);
    // Below the tab come a margin, the button row and another margin. With the tab ending at 311,
    // 211, margins of 11 and buttons 21 high, the client area is 322 x 254; the frame and caption
    // are then added around it.
    CRect rectClient(0, 0, rectTabNow.right + nMarginX, rectTabNow.bottom + nMarginY + rectUnits.bottom + nMarginY);
    ::AdjustWindowRectEx(&rectClient, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(NULL, 0, 0, rectClient.Width(), rectClient.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    if ((m_psh.dwFlags & PSH_USEHICON) && m_psh.hIcon != NULL)
    {
        SetIcon(m_psh.hIcon, TRUE);
        SetIcon(m_psh.hIcon, FALSE);
    }
    if (IsWizard())
        SetDefID(ID_WIZNEXT);
    return TRUE;
}

void CPropertySheet::LayoutButtons()
{
    if (m_tabCtrl.m_hWnd == NULL)
        return;
    RECT rectUnits = {kMarginDlu, kButtonGapDlu, kButtonWidthDlu, kButtonHeightDlu};
    MapDialogRect(&rectUnits);
    CRect rectTab;
    m_tabCtrl.GetWindowRect(&rectTab);
    ScreenToClient(&rectTab);
    int y = rectTab.bottom + rectUnits.left;
    int x = rectTab.right;
    // Right to left; Back sits against Next (or Finish) without a gap.
    static const UINT kPropertyOrder[] = {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK};
    // Next is missing here because it is placed together with Finish.
    static const UINT kWizardOrder[] = {IDHELP, IDCANCEL, ID_WIZFINISH, ID_WIZBACK};
    const UINT* pOrder = IsWizard() ? kWizardOrder : kPropertyOrder;
    // With the tab's right edge at 400, buttons 75 wide, a gap of 6 and no Help, Apply lands at
    // 325, Cancel at 244 and OK at 163.
    for (int i = 0; i < 4; ++i)
    {
        UINT nID = pOrder[i];
        HWND hButton = ::GetDlgItem(m_hWnd, nID);
        // A button that was not made takes no room, so the next one moves up to the right edge.
        if (hButton == NULL)
            continue;
        x -= rectUnits.right;
        if (nID == ID_WIZFINISH)
        {
            // Next and Finish share a place.
            ::SetWindowPos(hButton, NULL, x, y, rectUnits.right, rectUnits.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
            HWND hNext = ::GetDlgItem(m_hWnd, ID_WIZNEXT);
            if (hNext != NULL)
                ::SetWindowPos(hNext, NULL, x, y, rectUnits.right, rectUnits.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
            continue;
        }
        ::SetWindowPos(hButton, NULL, x, y, rectUnits.right, rectUnits.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        if (nID != ID_WIZBACK)
            x -= rectUnits.top;
    }
}

BOOL CPropertySheet::OnInitDialog()
{
    int nStart = (int)m_psh.nStartPage;
    // A start index outside the list falls back to the first page.
    if (nStart < 0 || nStart >= m_pages.GetSize())
        nStart = 0;
    // When the start page cannot be created or refuses, the first other page that accepts is
    // shown. If none does, the sheet opens without an active page and m_nActivePage stays -1.
    if (!ActivatePage(nStart, FALSE))
    {
        for (int i = 0; i < m_pages.GetSize(); ++i)
        {
            if (i != nStart && ActivatePage(i, FALSE))
                break;
        }
    }
    if (IsWizard())
    {
        UpdateWizardButtons();
    }
    else if (m_bModeless)
    {
        // A modeless sheet has no standard buttons: the window ends below the tabs.
        static const UINT kButtons[] = {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP};
        int nTop = -1;
        for (UINT nID : kButtons)
        {
            CWnd* pButton = GetDlgItem(nID);
            if (pButton == NULL)
                continue;
            CRect rect;
            pButton->GetWindowRect(&rect);
            ScreenToClient(&rect);
            // The buttons stand in one row, so the top of whichever was found last will do.
            nTop = rect.top;
            pButton->ShowWindow(SW_HIDE);
        }
        if (nTop > 0)
        {
            CRect rectClient;
            GetClientRect(&rectClient);
            // The client height below the row's top is taken off the window height, so the frame
            // needs no account. A client height of 254 with buttons at 222 makes the window 32
            // pixels lower.
            int nShrink = rectClient.bottom - nTop;
            CRect rectWindow;
            GetWindowRect(&rectWindow);
            SetWindowPos(NULL, 0, 0, rectWindow.Width(), rectWindow.Height() - nShrink,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return TRUE;
}

// ---- Page activation ----------------------------------------------------------------------

void CPropertySheet::GetPageRect(LPRECT lpRect) const
{
    ::SetRectEmpty(lpRect);
    if (m_tabCtrl.m_hWnd == NULL)
        return;
    ::GetWindowRect(m_tabCtrl.m_hWnd, lpRect);
    ::MapWindowPoints(NULL, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
    // The visible tab control loses its tabs and borders here. In a wizard BuildSheet made it
    // exactly as large as a page, so its whole rectangle is the page area.
    if (!IsWizard())
        const_cast<CTabCtrl&>(m_tabCtrl).AdjustRect(FALSE, lpRect);
}

void CPropertySheet::RepositionPages()
{
    CRect rect;
    GetPageRect(&rect);
    for (int i = 0; i < m_pages.GetSize(); ++i)
    {
        CPropertyPage* pPage = GetPage(i);
        // Hidden pages are moved too; a page without a window gets its place when it is created.
        if (pPage->m_hWnd != NULL)
            pPage->SetWindowPos(NULL, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

BOOL CPropertySheet::CreatePageWindow(CPropertyPage* pPage)
{
    if (!pPage->CreatePage(this))
        return FALSE;
    // Above the tab control, so the page is hit and painted over the tab's area.
    CRect rect;
    GetPageRect(&rect);
    pPage->SetWindowPos(&wndTop, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE);
    return TRUE;
}

// Shows page nPage, creating its window if needed. The old page may refuse first, then the new
// one; m_nActivePage and the visible page change after both have agreed. Each refusal puts the tab
// back to m_nActivePage and returns FALSE. bKillCurrent is FALSE where the old page has already
// been asked or must not be asked.
BOOL CPropertySheet::ActivatePage(int nPage, BOOL bKillCurrent)
{
    CPropertyPage* pNew = GetPage(nPage);
    if (pNew == NULL || m_hWnd == NULL)
        return FALSE;
    // The page is already shown, so its callbacks are not run a second time.
    if (nPage == m_nActivePage && pNew->m_hWnd != NULL)
        return TRUE;
    CPropertyPage* pOld = GetPage(m_nActivePage);
    if (pOld != NULL && pOld->m_hWnd == NULL)
        pOld = NULL;
    if (bKillCurrent && pOld != NULL && !pOld->OnKillActive())
    {
        if (m_tabCtrl.m_hWnd != NULL)
            m_tabCtrl.SetCurSel(m_nActivePage);
        return FALSE;
    }
    // Noted before anything moves, because hiding the old page can take the focus away and lose
    // the answer.
    const BOOL bFocusInOld = pOld != NULL && IsWindowOrChildOf(::GetFocus(), pOld->m_hWnd);
    if (pNew->m_hWnd == NULL && !CreatePageWindow(pNew))
    {
        if (m_tabCtrl.m_hWnd != NULL && m_nActivePage >= 0)
            m_tabCtrl.SetCurSel(m_nActivePage);
        return FALSE;
    }
    CRect rect;
    GetPageRect(&rect);
    // A page created earlier may have an outdated place, so it is fitted again before it is shown.
    pNew->SetWindowPos(NULL, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (!pNew->OnSetActive())
    {
        // The page does not want to be shown: the old one stays.
        if (m_tabCtrl.m_hWnd != NULL && m_nActivePage >= 0)
            m_tabCtrl.SetCurSel(m_nActivePage);
        // The old page was told to leave by OnKillActive above, so it has to be told that it is
        // active again.
        if (pOld != NULL && bKillCurrent)
            pOld->OnSetActive();
        return FALSE;
    }
    m_nActivePage = nPage;
    // Selecting a tab by message sends no TCN_SELCHANGE, so this does not lead back into
    // OnTabSelChange.
    if (m_tabCtrl.m_hWnd != NULL && m_tabCtrl.GetCurSel() != nPage)
        m_tabCtrl.SetCurSel(nPage);
    // Shown on top before the old page is hidden, so the page area is not bare in between.
    pNew->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (pOld != NULL && pOld != pNew)
        pOld->ShowWindow(SW_HIDE);
    // The focus must not stay in a hidden page. Where it is now is asked for
    // again: hiding the old page and the pages' own focus handlers may have
    // moved it, even into another hidden page.
    HWND hWndFocus = ::GetFocus();
    BOOL bFocusInHiddenPage = FALSE;
    for (int i = 0; i < m_pages.GetSize() && !bFocusInHiddenPage; i++)
    {
        CPropertyPage* pPage = GetPage(i);
        bFocusInHiddenPage = pPage != pNew && pPage->m_hWnd != NULL && IsWindowOrChildOf(hWndFocus, pPage->m_hWnd);
    }
    // A focus that sits elsewhere in view is left alone: after a click on a tab it can stay on the
    // tab control.
    if (bFocusInOld || bFocusInHiddenPage || hWndFocus == NULL || hWndFocus == m_hWnd)
    {
        // A page without a tab stop has nothing to take the focus; it then goes to the tab
        // control, if that is visible.
        HWND hWndFirst = ::GetNextDlgTabItem(pNew->m_hWnd, NULL, FALSE);
        if (hWndFirst != NULL && ::IsChild(pNew->m_hWnd, hWndFirst))
            ::SetFocus(hWndFirst);
        else if (m_tabCtrl.m_hWnd != NULL && m_tabCtrl.IsWindowVisible())
            m_tabCtrl.SetFocus();
    }
    if (IsWizard())
        UpdateWizardButtons();
    return TRUE;
}

void CPropertySheet::OnTabSelChanging(NMHDR*, LRESULT* pResult)
{
    // Non-zero keeps the current tab.
    CPropertyPage* pPage = GetPage(m_nActivePage);
    *pResult = (pPage != NULL && pPage->m_hWnd != NULL && !pPage->OnKillActive()) ? TRUE : FALSE;
}

void CPropertySheet::OnTabSelChange(NMHDR*, LRESULT* pResult)
{
    // The old page agreed in TCN_SELCHANGING.
    int nSel = m_tabCtrl.GetCurSel();
    // An unchanged selection is ignored. FALSE keeps OnKillActive from running twice for one
    // click.
    if (nSel >= 0 && nSel != m_nActivePage)
        ActivatePage(nSel, FALSE);
    *pResult = 0;
}

LRESULT CPropertySheet::HandleSetCurSel(WPARAM wParam, LPARAM)
{
    return SetActivePage((int)wParam);
}

LRESULT CPropertySheet::HandleGetCurrentPageHwnd(WPARAM, LPARAM)
{
    CPropertyPage* pPage = GetPage(m_nActivePage);
    return reinterpret_cast<LRESULT>(pPage != NULL ? pPage->m_hWnd : NULL);
}

// ---- Buttons ------------------------------------------------------------------------------

void CPropertySheet::PageChanged(CPropertyPage*, BOOL)
{
    UpdateApplyButton();
}

void CPropertySheet::UpdateApplyButton()
{
    if (m_hWnd == NULL)
        return;
    CWnd* pApply = GetDlgItem(ID_APPLY_NOW);
    if (pApply == NULL)
        return;
    // Worked out from the pages each time, not from the one that reported, so one page clearing
    // its mark does not disable Apply while another is still changed.
    BOOL bChanged = FALSE;
    for (int i = 0; i < m_pages.GetSize(); ++i)
        bChanged = bChanged || GetPage(i)->m_bChanged;
    pApply->EnableWindow(bChanged);
}

void CPropertySheet::DoCancelToClose()
{
    // From now on OnSheetCancel acts like OK. The flag lasts until the next Create or DoModal
    // clears it.
    m_bCancelToClose = TRUE;
    if (m_hWnd == NULL)
        return;
    CWnd* pOK = GetDlgItem(IDOK);
    if (pOK != NULL)
        pOK->SetWindowText("关闭");
    CWnd* pCancel = GetDlgItem(IDCANCEL);
    if (pCancel != NULL)
        pCancel->EnableWindow(FALSE);
}

BOOL CPropertySheet::ApplyPages()
{
    // Only the active page is checked here; a page left by a click on a tab was already asked at
    // that moment.
    CPropertyPage* pActive = GetPage(m_nActivePage);
    if (pActive != NULL && pActive->m_hWnd != NULL && !pActive->OnKillActive())
        return FALSE;
    for (int i = 0; i < m_pages.GetSize(); ++i)
    {
        CPropertyPage* pPage = GetPage(i);
        // A page that was never opened has no controls and nothing to apply.
        if (pPage->m_hWnd == NULL)
            continue;
        // A refusal stops the loop but undoes nothing: if page 1 of three refuses, page 0 stays
        // applied, page 1 comes to the front and page 2 is not asked.
        if (!pPage->OnApply())
        {
            ActivatePage(i, FALSE);
            return FALSE;
        }
        pPage->m_bChanged = FALSE;
    }
    UpdateApplyButton();
    return TRUE;
}

BOOL CPropertySheet::QueryCancelAndReset()
{
    // Only the active page can object, and it is asked before the first OnReset, so a refusal
    // leaves the pages untouched.
    CPropertyPage* pActive = GetPage(m_nActivePage);
    if (pActive != NULL && pActive->m_hWnd != NULL && !pActive->OnQueryCancel())
        return FALSE;
    for (int i = 0; i < m_pages.GetSize(); ++i)
    {
        CPropertyPage* pPage = GetPage(i);
        if (pPage->m_hWnd != NULL)
            pPage->OnReset();
    }
    return TRUE;
}

void CPropertySheet::OnSheetOK()
{
    if (m_bEnding)
        return;
    // A wizard has no OK button, so an IDOK command counts as Finish.
    if (IsWizard())
    {
        OnWizardFinishButton();
        return;
    }
    // A page may show a message box while it checks or applies, and that runs its own message
    // loop. The flag drops a second OK, Cancel or Apply that arrives meanwhile.
    m_bEnding = TRUE;
    BOOL bApplied = ApplyPages();
    // Cleared before FinishSheet, so this handler touches no member once the window may be gone.
    m_bEnding = FALSE;
    if (bApplied)
        FinishSheet(IDOK);
}

void CPropertySheet::OnSheetCancel()
{
    if (m_bEnding)
        return;
    if (m_bCancelToClose)
    {
        // "关闭": the changes stay.
        OnSheetOK();
        return;
    }
    m_bEnding = TRUE;
    BOOL bCancel = QueryCancelAndReset();
    m_bEnding = FALSE;
    if (bCancel)
        FinishSheet(IDCANCEL);
}

void CPropertySheet::OnApplyNow()
{
    if (!m_bEnding)
        ApplyPages();
}

void CPropertySheet::OnSheetHelp()
{
    CPropertyPage* pPage = GetPage(m_nActivePage);
    // Help is the active page's matter and reaches it as an ID_HELP command.
    if (pPage != NULL && pPage->m_hWnd != NULL)
        pPage->SendMessage(WM_COMMAND, ID_HELP, 0);
}

// Turns a page's answer into an index: 0 gives nDefault, -1 stays, and another value is looked up
// as a template id, so 130 finds the page made from template 130. Pages with a named template
// cannot be found this way, and an unknown id also gives -1.
int CPropertySheet::WizardTarget(LRESULT lResult, int nDefault) const
{
    if (lResult == 0)
        return nDefault;
    if (lResult == -1)
        return -1;
    for (int i = 0; i < m_pages.GetSize(); ++i)
    {
        LPCTSTR lpszTemplate = GetPage(i)->m_lpszTemplateName;
        if (IS_INTRESOURCE(lpszTemplate) && LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplate)) == (WORD)lResult)
            return i;
    }
    return -1;
}

void CPropertySheet::OnWizardBackButton()
{
    CPropertyPage* pPage = GetPage(m_nActivePage);
    if (pPage == NULL || !(m_dwWizardButtons & PSWIZB_BACK))
        return;
    // Back does not call OnKillActive, so half-filled fields do not hold the user on the page.
    // From page 0 the default target is -1 and nothing happens.
    int nTarget = WizardTarget(pPage->OnWizardBack(), m_nActivePage - 1);
    if (nTarget >= 0)
        ActivatePage(nTarget, FALSE);
}

void CPropertySheet::OnWizardNextButton()
{
    CPropertyPage* pPage = GetPage(m_nActivePage);
    if (pPage == NULL || !(m_dwWizardButtons & PSWIZB_NEXT))
        return;
    // Comes before OnWizardNext, so that the page decides on data already read from its controls.
    if (!pPage->OnKillActive())
        return;
    int nTarget = WizardTarget(pPage->OnWizardNext(), m_nActivePage + 1);
    // On the last page the default target equals the page count and is dropped here; the wizard
    // stays where it is.
    if (nTarget >= 0 && nTarget < m_pages.GetSize())
        ActivatePage(nTarget, FALSE);
}

void CPropertySheet::OnWizardFinishButton()
{
    CPropertyPage* pPage = GetPage(m_nActivePage);
    if (pPage == NULL || m_bEnding)
        return;
    // Finish asks the active page alone and does not go through ApplyPages, so OnApply is not
    // called in a wizard.
    if (!pPage->OnKillActive() || !pPage->OnWizardFinish())
        return;
    // The caller of DoModal gets ID_WIZFINISH here, not IDOK.
    FinishSheet(ID_WIZFINISH);
}

// ---- Keyboard and end ---------------------------------------------------------------------

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    // Ctrl+Tab and Ctrl+Page Up or Down change pages in a property sheet; a wizard is left out,
    // since its order is up to its pages.
    if (pMsg->message == WM_KEYDOWN && m_hWnd != NULL && !IsWizard() && (::GetKeyState(VK_CONTROL) < 0) &&
        IsWindowOrChildOf(pMsg->hwnd, m_hWnd))
    {
        int nStep = 0;
        if (pMsg->wParam == VK_TAB)
            nStep = ::GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
        else if (pMsg->wParam == VK_NEXT)
            nStep = 1;
        else if (pMsg->wParam == VK_PRIOR)
            nStep = -1;
        int nCount = m_pages.GetSize();
        if (nStep != 0 && nCount > 0)
        {
            // Adding nCount keeps the value from going negative. With four pages, one step back
            // from page 0 gives (0 - 1 + 4) % 4 = 3, and one step on from page 3 gives 0. With no
            // active page it counts from page 0.
            int nPage = ((m_nActivePage < 0 ? 0 : m_nActivePage) + nStep + nCount) % nCount;
            SetActivePage(nPage);
            // The key is used up even when the page refuses to leave; otherwise Tab would also
            // move the focus.
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CPropertySheet::OnDestroy()
{
    // The pages go with the sheet (they are its children).
    m_nActivePage = -1;
    // The page objects stay in the list, so the sheet can be opened again.
    CDialog::OnDestroy();
}
