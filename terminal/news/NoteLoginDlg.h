#pragma once
// CNoteLoginDlg (template 327): one web page, whose address comes from the
// user's settings, in an HTML control over placeholder 1884, run modally by
// the main frame's notice command.
//
// Where no page view can be made, the placeholder stays and says so with the
// address, and a button opens an http: or https: address in the system's
// browser (an empty address leaves the area empty).
#include "Dialog.h"
#include "HtmlCtrl.h"

class CNoteLoginDlg : public CDialog
{
    DECLARE_DYNCREATE(CNoteLoginDlg)
public:
    explicit CNoteLoginDlg(CWnd* pParent = NULL);
    // Frees the icon, then the HTML control's window.
    virtual ~CNoteLoginDlg();

    void SetUrl(LPCTSTR lpszUrl) { m_strUrl = lpszUrl != NULL ? lpszUrl : ""; }
    // Shows the window and the page at the stored address. TRUE.
    BOOL ShowPage();

    virtual BOOL OnInitDialog() override;

    CString m_strUrl;
    HICON m_hIcon;
    CHtmlCtrl m_wndHtml;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnOpenInBrowser();

    DECLARE_MESSAGE_MAP()
};

// Whether an address may be handed to the system's browser: http: or https: only.
bool Gf_IsWebAddress(LPCTSTR lpszUrl);

// The frame's notice command: the dialog with the address, modal.
void Gf_RunNoteLoginDialog(LPCTSTR lpszUrl);
