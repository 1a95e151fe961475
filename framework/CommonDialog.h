#pragma once
// CCommonDialog: the base of the system's common dialogs (file, colour,
// font, print, page setup).
//
// Each dialog keeps the system's narrow structure as its public member
// (m_ofn, m_cc, m_cf, m_pd, m_psd) with GBK texts, and DoModal hands the
// system a wide copy (code page 936) and converts the answer back, so the
// texts come out right whatever the system's code page. The print and page
// setup dialogs, whose only texts are printer and template names, use the
// system's narrow functions.
//
// Modal seam: DoModal first offers the dialog to the installed answerer
// (ModalAnswerer.h) before any window exists (m_hWnd is NULL; the template
// name given is the extension template, or NULL). The answerer fills the
// structure as the user would have (a path into m_ofn's buffer, a colour
// into m_cc.rgbResult, a font into *m_cf.lpLogFont, a DC into m_pd.hDC ...)
// and answers IDOK, or IDCANCEL; DoModal then completes what the system
// would have derived (file name offsets, point size). Without an answerer
// the real dialog runs.
//
// The real dialogs run with a hook that attaches this object to the
// dialog's window (for a file dialog, the child dialog that carries the
// template extension), so OnInitDialog, the message map, DoDataExchange and
// the controls of a template extension work as in any dialog.
#include "FrameworkDefs.h"
#include "Dialog.h"

class FWAPI CCommonDialog : public CDialog
{
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);
    virtual ~CCommonDialog();

protected:
    // Reads the controls (template extensions) and lets the system dialog take OK.
    virtual void OnOK() override;
    virtual void OnCancel() override;

    // TRUE when the installed answerer answered (*pnResult).
    BOOL AnswerBySeam(LPCTSTR lpszTemplateName, INT_PTR* pnResult);
    // The owner for the system dialog (disables the top-level window above it
    // as DoModal does); EndSystemDialog enables it again.
    HWND BeginSystemDialog();
    void EndSystemDialog();

    // The hook of every system dialog: attaches the dialog starting on this
    // thread to the window in WM_INITDIALOG and runs its OnInitDialog.
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    // Called by HookProc for the attached dialog's other messages; non-zero
    // tells the system dialog the message was handled.
    virtual UINT_PTR HookMessage(UINT nMsg, WPARAM wParam, LPARAM lParam);

    // The module that holds a template name (the resource chain), else the program.
    static HINSTANCE TemplateInstance(LPCTSTR lpszTemplateName);
};

// Conversions shared by the common dialogs. A GBK text of at most nMaxBytes
// bytes (zero included) cut on a character boundary.
FWAPI void AFXAPI AfxCopyGbkText(LPSTR lpszDest, int nMaxBytes, const wchar_t* pszSource, int nLength = -1);
