#pragma once
// The About box (template 98), its version list (template 332) and a helper
// that shows a web page as a modal HTML dialog.
#include "Dialog.h"
#include "ListCtrl.h"
#include "PictureStatic.h"
#include "String.h"

class CAnalysis;

// The service's web site when [URL] OurWebSite is missing.
extern const char* const DEFAULT_WEB_SITE;

class CAboutBoxDlg : public CDialog
{
public:
    // Reads [URL] OurWebSite of the user settings and writes it straight back.
    explicit CAboutBoxDlg(CWnd* pParent = NULL);
    virtual ~CAboutBoxDlg();

    CString m_strWebSite;
    CPictureStatic m_picture;

    // The computer's memory in bytes: total 0 when the system reports none.
    // Tests put their own here; the default asks the system.
    typedef BOOL (*PFN_MEMORY_STATUS)(ULONGLONG& ullTotal, ULONGLONG& ullAvailable);
    static PFN_MEMORY_STATUS s_pfnMemoryStatus;
    static BOOL SystemMemoryStatus(ULONGLONG& ullTotal, ULONGLONG& ullAvailable);
    // The hand cursor: cursor 106 of winhlp32.exe in the Windows directory, or
    // the system's hand when that program does not have it.
    HCURSOR GetHandCursor() const { return m_hHandCursor; }
    BOOL IsOverLink(CPoint ptScreen);
    void OpenWebSite();

    virtual BOOL OnInitDialog() override;

protected:
    HMODULE m_hHelpModule;
    HCURSOR m_hHandCursor;

    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLinkClicked();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnPictureDoubleClick();
    afx_msg void OnVersionList();
    DECLARE_MESSAGE_MAP()
};

class CVersionListDlg : public CDialog
{
public:
    explicit CVersionListDlg(CWnd* pParent = NULL);

    // The request library's version, the list's first row.
    CString m_strVersion;
    CListCtrl m_list;

    virtual BOOL OnInitDialog() override;
};

// The formula store's indicator object (NULL while there is no formula store):
// the version list's second row asks it for its version.
typedef CAnalysis* (*PFN_FORMULA_INDICATOR)();
extern PFN_FORMULA_INDICATOR Gf_GetFormulaIndicator;

class CHtmlDialogBox
{
public:
    // The text is the page's address; the resource flag is kept for callers
    // that name a page of the program's resources.
    CHtmlDialogBox(LPCTSTR lpszText, BOOL bResource, CWnd* pParent);
    ~CHtmlDialogBox();

    // "dialogWidth: %d; dialogHeight: %d".
    void SetSize(int cx, int cy);
    void SetOptions(LPCTSTR lpszOptions);
    const CString& GetOptions() const { return m_strOptions; }
    // 0, or -1 when the HTML library, its function or the address's moniker is
    // missing or the dialog fails.
    INT_PTR DoModal();

protected:
    HINSTANCE m_hInstMSHTML;
    HWND m_hWndParent;
    CString m_strUrl;
    CString m_strOptions;
};
