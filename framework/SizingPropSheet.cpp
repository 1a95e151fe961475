/*
 * Connects the window messages of a resizable property page and sheet to the layout manager that
 * both inherit. The manager starts once the base class has set the window up, size changes go to
 * the base and then to the manager, and destruction ends the manager before the base handler runs.
 * The sheet also registers its tab control and buttons, and moves its pages after its own layout.
 */
#include "SizingPropSheet.h"

// ---- cdxCSizingPropPage -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(cdxCSizingPropPage, CPropertyPage)

BEGIN_MESSAGE_MAP(cdxCSizingPropPage, CPropertyPage)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

cdxCSizingPropPage::cdxCSizingPropPage() {}

cdxCSizingPropPage::cdxCSizingPropPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption) {}

cdxCSizingPropPage::cdxCSizingPropPage(LPCTSTR lpszTemplateName, UINT nIDCaption)
    : CPropertyPage(lpszTemplateName, nIDCaption)
{
}

cdxCSizingPropPage::~cdxCSizingPropPage() {}

BOOL cdxCSizingPropPage::OnInitDialog()
{
    BOOL bResult = CPropertyPage::OnInitDialog();
    if (m_hWnd != NULL)
        DoInitWindow(*this, false);
    return bResult;
}

void cdxCSizingPropPage::OnSize(UINT nType, int cx, int cy)
{
    CPropertyPage::OnSize(nType, cx, cy);
    DoOnSize(nType, cx, cy);
}

void cdxCSizingPropPage::OnDestroy()
{
    // During WM_DESTROY the child windows still exist, so the manager ends while its controls are
    // there.
    DoDestroyWindow();
    CPropertyPage::OnDestroy();
}

// ---- cdxCSizingPropSheet ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(cdxCSizingPropSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(cdxCSizingPropSheet, CPropertySheet)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

cdxCSizingPropSheet::cdxCSizingPropSheet()
{
    // Set before the sheet's window exists, as a sizing border is part of the window's style.
    m_dwSheetStyleAdd = WS_THICKFRAME;
}

cdxCSizingPropSheet::cdxCSizingPropSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
    m_dwSheetStyleAdd = WS_THICKFRAME;
}

cdxCSizingPropSheet::cdxCSizingPropSheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
    m_dwSheetStyleAdd = WS_THICKFRAME;
}

cdxCSizingPropSheet::~cdxCSizingPropSheet() {}

BOOL cdxCSizingPropSheet::OnInitDialog()
{
    BOOL bResult = CPropertySheet::OnInitDialog();
    if (m_hWnd == NULL)
        return bResult;
    // Must come before the AddSzControl calls, which hand controls to the manager started here.
    DoInitWindow(*this, true);
    CTabCtrl* pTab = GetTabControl();
    if (pTab != NULL)
        AddSzControl(*pTab, mdResize, mdResize, false);
    // One list serves both layouts: Apply belongs to a tabbed sheet, Back, Next and Finish to a
    // wizard.
    static const UINT kButtons[] = {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP, ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH};
    for (UINT nID : kButtons)
        AddSzControl(nID, mdRepos, mdRepos, false);
    return bResult;
}

void cdxCSizingPropSheet::OnSize(UINT nType, int cx, int cy)
{
    CPropertySheet::OnSize(nType, cx, cy);
    DoOnSize(nType, cx, cy);
    // A minimized sheet has no page area to fill, so the pages keep their last place.
    if (nType != SIZE_MINIMIZED)
        RepositionPages();
}

void cdxCSizingPropSheet::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CPropertySheet::OnGetMinMaxInfo(lpMMI);
    DoOnGetMinMaxInfo(lpMMI);
}

void cdxCSizingPropSheet::OnDestroy()
{
    DoDestroyWindow();
    CPropertySheet::OnDestroy();
}
