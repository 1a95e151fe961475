#pragma once
// CHtmlCtrl: the framework's web view as an ordinary child control of a
// dialog. It takes the place of a static placeholder of the template, lives
// and dies with the dialog (the dialog owns the object), hands links whose
// address begins with "app:" to OnAppCmd instead of navigating, and passes
// typed characters on to a parent that is not the web notice dialog.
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

protected:
    // The dialog owns the object: nothing is deleted with the window.
    virtual void PostNcDestroy() override;

    afx_msg void OnDestroy();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

    DECLARE_MESSAGE_MAP()
};

// Checks a goods code typed or chosen for the company background window.
// pszCode: a buffer of at least nBufferSize (>= 11) bytes holding the text; a
// goods found by its pinyin initials replaces it with the goods' code. Mode 0
// passes any goods, mode 1 only goods of exchanges 11 to 14, other modes none;
// a refusal shows its message box and gives false.
bool Gf_CheckInfoGoodsCode(char* pszCode, BYTE byMode, int nBufferSize = 11);
