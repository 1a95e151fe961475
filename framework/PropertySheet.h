#pragma once
// CPropertySheet: a dialog of pages behind a tab strip (or a wizard).
//
// Our own sheet, not the system's PropertySheet function: the sheet is a
// real dialog window made from a template built in memory, holding a real
// tab control, the standard buttons and the pages as child dialogs of the
// sheet (PropertyPage.h) placed over the tab's display area. Owning the
// window this way gives the programs the same object all the way down (the
// sheet's and the pages' message maps see every message, the sheet can be
// laid out and resized by its owner) and gives the tests a sheet they can
// drive and answer like any modal dialog.
//
// Window: the caption and the template font of the first page; every page
// area is as large as the largest page template. Controls: the tab control
// (id AFX_IDC_TAB_CONTROL, multi-line tabs), IDOK "确定", IDCANCEL "取消",
// ID_APPLY_NOW "应用(&A)" (not with PSH_NOAPPLYNOW; enabled while a page is
// modified), IDHELP "帮助" (only with PSH_HASHELP). Wizard mode shows no
// tabs and the buttons ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH and IDCANCEL.
//
// Modal: DoModal (through the modal seam like every dialog) returns IDOK,
// IDCANCEL, or ID_WIZFINISH in wizard mode. Modeless: Create; OK or Cancel
// destroy the window after the pages agreed. A modeless sheet hides the
// standard buttons and shrinks to its tabs in OnInitDialog unless
// m_bModeless is cleared around the base OnInitDialog.
//
// Page changes: clicking a tab, Ctrl+Tab / Ctrl+Shift+Tab, Ctrl+PageDown /
// Ctrl+PageUp, or SetActivePage. The active page's OnKillActive may refuse;
// then nothing changes. The new page is created on its first activation
// (OnInitDialog), then gets OnSetActive, is shown, and the old one hidden.
// The texts (caption, tab texts) are GBK and shown through the wide API.
#include "FrameworkDefs.h"
#include "Dialog.h"
#include "PropertyPage.h"
#include "PtrArray.h"
#include "String.h"
#include "TabCtrl.h"
#include <prsht.h>
#include <vector>

// Ids of the sheet's own controls.
#define AFX_IDC_TAB_CONTROL 0x3020
#ifndef ID_APPLY_NOW
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK   0x3023
#define ID_WIZNEXT   0x3024
#define ID_WIZFINISH 0x3025
#endif

class FWAPI CPropertySheet : public CDialog
{
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    void Construct(UINT nIDCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    virtual ~CPropertySheet();

    // The header: dwFlags (PSH_NOAPPLYNOW, PSH_HASHELP, PSH_USEHICON with
    // hIcon, PSH_WIZARD, PSH_PROPTITLE), nStartPage. pszCaption is GBK.
    PROPSHEETHEADERA m_psh;

    // ---- Creation ----------------------------------------------------------------------------
    // Modeless. dwStyle -1: popup, caption, system menu, modal frame, visible.
    // pParentWnd NULL: the sheet has no owner. FALSE without pages or window.
    virtual BOOL Create(CWnd* pParentWnd = NULL, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
    // -1 without pages or when the window could not be made.
    virtual INT_PTR DoModal() override;

    // ---- Pages -------------------------------------------------------------------------------
    // The sheet does not own the pages; they must outlive its window.
    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const;
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage);
    // Before the window exists: the start page.
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // FALSE when the active page refused to be left or the page could not be made.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);

    // ---- Attributes --------------------------------------------------------------------------
    // nStyle PSH_PROPTITLE: the caption becomes "<text> 属性".
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    void SetTitle(UINT nIDText, UINT nStyle = 0);
    CTabCtrl* GetTabControl() const;
    BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    // Wizard mode (before the window is made).
    void SetWizardMode();
    // PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH, PSWIZB_DISABLEDFINISH.
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCTSTR lpszText);
    // As if the button was pressed: PSBTN_OK, PSBTN_CANCEL, PSBTN_APPLYNOW,
    // PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH.
    void PressButton(int nButton);
    // Ends a modal sheet (destroys a modeless one) with nEndID.
    void EndDialog(int nEndID);

    // The rectangle, in the sheet's client coordinates, that the pages fill.
    void GetPageRect(LPRECT lpRect) const;
    // Moves every page that has a window over the page rectangle (after the
    // owner moved or resized the tab control).
    void RepositionPages();

    // ---- Overridables ------------------------------------------------------------------------
    // The base activates the start page and, for a modeless sheet, hides the
    // standard buttons and shrinks the window to the tabs.
    virtual BOOL OnInitDialog() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    // Called by the pages.
    void PageChanged(CPropertyPage* pPage, BOOL bChanged);
    void DoCancelToClose();

protected:
    CPtrArray m_pages; // CPropertyPage*
    CString m_strCaption;
    CTabCtrl m_tabCtrl;
    BOOL m_bModeless;  // Create (as opposed to DoModal)
    int m_nActivePage; // -1 before the window
    DWORD m_dwWizardButtons;
    CString m_strFinishText;
    DWORD m_dwSheetStyleAdd; // added to the window style (a resizable sheet: WS_THICKFRAME)
    BOOL m_bCancelToClose;
    BOOL m_bEnding; // confirmation in progress

    // Builds the template of the sheet's window.
    BOOL BuildTemplate(DWORD dwStyle, DWORD dwExStyle);
    // The tab control and buttons, sized around the largest page.
    BOOL BuildSheet();
    void LayoutButtons();
    BOOL ActivatePage(int nPage, BOOL bKillCurrent);
    BOOL CreatePageWindow(CPropertyPage* pPage);
    // Runs the confirmation of the pages; FALSE when one refused.
    BOOL ApplyPages();
    BOOL QueryCancelAndReset();
    void UpdateApplyButton();
    void UpdateWizardButtons();
    void FinishSheet(int nResult);
    int WizardTarget(LRESULT lResult, int nDefault) const;
    CString GetCaptionText() const;

    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSheetOK();
    afx_msg void OnSheetCancel();
    afx_msg void OnApplyNow();
    afx_msg void OnSheetHelp();
    afx_msg void OnWizardBackButton();
    afx_msg void OnWizardNextButton();
    afx_msg void OnWizardFinishButton();
    afx_msg void OnTabSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTabSelChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDestroy();
    afx_msg LRESULT HandleSetCurSel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT HandleGetCurrentPageHwnd(WPARAM wParam, LPARAM lParam);

private:
    std::vector<WORD> m_template;

    DECLARE_MESSAGE_MAP()
};
