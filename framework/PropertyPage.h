#pragma once
// CPropertyPage: one page of a property sheet (PropertySheet.h), made from a
// dialog template of the resource chain as a child dialog of the sheet.
//
// The sheet creates a page's window the first time the page is activated
// and keeps it until the sheet's window goes. What the sheet calls:
//   - OnSetActive when the page becomes the active one (the first time
//     right after OnInitDialog; afterwards it reloads the controls with
//     UpdateData(FALSE));
//   - OnKillActive before another page is activated or the sheet is
//     confirmed: the default reads and checks the controls (UpdateData(TRUE))
//     and a failed check refuses the change, the focus staying on the field;
//   - OnApply (default: OnOK) for every page with a window when the sheet is
//     confirmed (OK, Apply); FALSE activates that page and stops;
//   - OnQueryCancel (default TRUE) of the active page before Cancel, then
//     OnReset (default: OnCancel) of every page with a window.
// OnOK and OnCancel do nothing by default; a button with the id IDOK on a
// page reaches the page's OnOK.
//
// Keyboard: a page leaves Tab, Enter and Escape to its sheet, so Enter and
// Escape become the sheet's IDOK and IDCANCEL wherever the focus is.
#include "FrameworkDefs.h"
#include "Dialog.h"
#include "String.h"
#include <prsht.h>

class CPropertySheet;

// What a dialog template says about itself, read from its header.
struct AFX_DIALOG_TEMPLATE_INFO
{
    DWORD dwStyle;
    DWORD dwExStyle;
    short cx, cy;       // dialog units of the template's font
    CString strCaption; // GBK
    BOOL bHasFont;      // DS_SETFONT
    WORD wPointSize;
    WORD wWeight;
    BYTE bItalic;
    BYTE bCharSet;
    CString strFaceName; // GBK
};

// Reads the header of a template (cbTemplate 0: trusted, size unknown).
// FALSE when it is damaged.
FWAPI BOOL AFXAPI AfxReadDialogTemplateInfo(LPCDLGTEMPLATE lpTemplate, DWORD cbTemplate,
                                            AFX_DIALOG_TEMPLATE_INFO* pInfo);
// The template's size in pixels, as the dialog manager converts it with the
// template's font. (0, 0) when the template cannot be read.
FWAPI SIZE AFXAPI AfxDialogTemplatePixelSize(const AFX_DIALOG_TEMPLATE_INFO& info);

class FWAPI CPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    // nIDCaption: string of the tab's text; 0: the template's caption.
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
    void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
    virtual ~CPropertyPage();

    // The page's header: pszTemplate, dwFlags (PSP_USETITLE with pszTitle
    // gives the tab's text), lParam. Texts are GBK.
    PROPSHEETPAGEA m_psp;

    // ---- Operations --------------------------------------------------------------------------
    // The sheet the page was added to (NULL before).
    CPropertySheet* GetParentSheet() const { return m_pSheet; }
    // The tab's text: m_psp's title, the caption string, else the template's caption.
    CString GetPageTitle() const;
    // Marks the page changed (the sheet's Apply button follows).
    void SetModified(BOOL bChanged = TRUE);
    BOOL IsModified() const { return m_bChanged; }
    // The sheet's OK becomes "关闭" and Cancel is disabled: changes can no longer be undone.
    void CancelToClose();
    // Sends PSM_QUERYSIBLINGS's question to every other page with a window;
    // the first non-zero answer (a page's ON_MESSAGE(PSM_QUERYSIBLINGS)).
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

    // ---- Overridables ------------------------------------------------------------------------
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual void OnOK() override;
    virtual void OnCancel() override;
    virtual BOOL OnQueryCancel();
    // Wizard mode: 0 goes to the next (previous) page, -1 stays, else the
    // template id of the page to go to.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // FALSE keeps the wizard open.
    virtual BOOL OnWizardFinish();

    // Keyboard navigation belongs to the sheet.
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    CPropertySheet* m_pSheet;
    BOOL m_bFirstSetActive; // the next OnSetActive follows OnInitDialog
    BOOL m_bChanged;
    UINT m_nIDCaption;
    CString m_strTitle;        // keeps m_psp.pszTitle's text alive
    CString m_strPageTemplate; // keeps a named template alive

    // Makes the page's window as a hidden child of the sheet from a copy of
    // the template whose styles make a page (popup, caption, frame,
    // disabled and visible dropped; child, control and tab stop added).
    BOOL CreatePage(CWnd* pParentWnd);

    friend class CPropertySheet;
};
