#pragma once
// COtherPage: the options page of the main sheet (dialog 134, "&D其它"):
// password changes (trade, fund, communication), which notices pop up and
// how long they stay, and the main window kept on top. The session reads
// the notice settings whenever something arrives; the sheet saves them at
// close.
#include "CantrelIds.h"
#include "TradePage.h"


#define OTHER_TEXT_HOTKEY_HELP   "按 %s 隐藏，再按一次显示"
#define OTHER_TEXT_PAGE_HINT     "本页可以修改密码"
#define OTHER_TEXT_MISMATCH      "两次输入的密码不一致"
#define OTHER_TEXT_TRADE_CHANGED "交易密码修改成功"
#define OTHER_TEXT_FUND_CHANGED  "资金密码修改成功"

class COtherPage : public CTradePage
{
    DECLARE_DYNCREATE(COtherPage)
public:
    COtherPage();

    // Members, in the page's order.
    BOOL m_bTopmostBox;
    CString m_strOldPassword;
    CString m_strNewPassword;
    CString m_strConfirm;
    BOOL m_bManual;
    BOOL m_bPopup;
    BOOL m_bSystem;
    int m_nStaySeconds;
    int m_nPasswordKind; // 0 trade, 1 fund, 2 communication
    BOOL m_bTopmost;
    BOOL m_bError;

    // Reads the settings of [Config] into the members (initialisation step 2).
    void ReadSettings();
    // Takes the control values into the members (when the window exists);
    // FALSE when the validation refused a value.
    BOOL TakeValues();
    // The password change of button 1010.
    void ChangePassword();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    void EnableNoticeControls();
    void SetSheetStatus(LPCTSTR pszText);
    // The main window above the others or not, where it is.
    void ApplyTopmost();

    afx_msg void OnPopupClicked();
    afx_msg void OnTakeValues();
    afx_msg void OnTopmostClicked();
    afx_msg void OnChangeClicked();
    DECLARE_MESSAGE_MAP()
};
