#pragma once
// CHtmlCtrl: the framework's web view as an ordinary child control of a
// dialog. It takes the place of a static placeholder of the template, lives
// and dies with the dialog (the dialog owns the object), hands links whose
// address begins with "app:" to OnAppCmd instead of navigating, and passes
// typed characters on to a parent that is not the web notice dialog.
//
// The pages come from the server: they run without scripts, ActiveX controls
// or Java (the download-control flags the view gives its browser), and
// navigation stays with the page the program opened: its own address, files
// of its folder (a local page) or addresses of its site (a web page), and
// "app:" links. Anything else is cancelled.
//
// Gf_CheckInfoGoodsCode: the goods code check of the company background window.
#include "HtmlView.h"

class CHtmlCtrl : public CHtmlView
{
    DECLARE_DYNAMIC(CHtmlCtrl)
public:
    CHtmlCtrl() {}
    virtual ~CHtmlCtrl() {}

    // Makes the view in the place of the parent's child nId (same rectangle,
    // parent and id). The placeholder is destroyed only once the view exists:
    // when no view can be made it stays and the result is FALSE. FALSE as well
    // when the parent has no such child.
    BOOL CreateFromStatic(UINT nId, CWnd* pParent);
    // Navigates with no flags, target frame, headers or post data.
    void Navigate(LPCTSTR lpszUrl);
    // The text after "app:" of a link the user followed; nothing here.
    virtual void OnAppCmd(LPCTSTR lpszCommand);

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void OnBeforeNavigate2(LPCTSTR lpszUrl, DWORD nFlags, LPCTSTR lpszTargetFrameName,
                                   CByteArray& baPostedData, LPCTSTR lpszHeaders, BOOL* pbCancel) override;
    virtual DWORD GetDownloadControlFlags() const override;
    // TRUE when the address belongs to the page last opened with Navigate.
    BOOL IsPageAddress(LPCTSTR lpszUrl) const;

protected:
    // The dialog owns the object: nothing is deleted with the window.
    virtual void PostNcDestroy() override;

    afx_msg void OnDestroy();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

    DECLARE_MESSAGE_MAP()

private:
    CString m_strPage; // the address the program opened
};

// Where a page address leads, for the navigation check: a local file as a
// lower-case path with backslashes (from a path or a file: address), a web
// address as its lower-case "scheme://host[:port]"; FALSE for anything else
// (other schemes, "..", user names in the address).
BOOL Gf_PageAddressPlace(const char* pszUrl, CString& strLocalPath, CString& strSite);

// Checks a goods code typed or chosen for the company background window.
// pszCode: a buffer of at least nBufferSize (>= 11) bytes holding the text; a
// goods found by its pinyin initials replaces it with the goods' code. Mode 0
// passes any goods, mode 1 only goods of exchanges 11 to 14, other modes none;
// a refusal shows its message box and gives false.
bool Gf_CheckInfoGoodsCode(char* pszCode, BYTE byMode, int nBufferSize = 11);
