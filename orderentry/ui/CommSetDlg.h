#pragma once
// The communication settings dialog: the sites of the settings file (add
// and modify through the server setup dialog, delete, preferred server) and
// the proxy server.
#include "Button.h"
#include "CantrelIds.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "String.h"

class CCommSetDlg : public CDialog
{
public:
    enum
    {
        IDD = IDD_COMM_SET
    };
    // At most this many sites can be added.
    static const int MAX_SITES = 20;

    explicit CCommSetDlg(CWnd* pParent = NULL);
    ~CCommSetDlg() override;

    // Members, in the order of the exchange.
    CButton m_chkProxy;
    CComboBox m_cbSite;
    CButton m_chkUsable3;
    CButton m_chkUsable1;
    CButton m_chkUsable2;
    CString m_strProxyAddress;
    CString m_strProxyPort;
    CString m_strPort1;
    CString m_strPort2;
    CString m_strPort3;
    CString m_strAddress1;
    CString m_strAddress2;
    CString m_strAddress3;
    int m_nFirstServer; // 0 to 2
    CString m_strProxyPassword;
    CString m_strProxyUserName;

    // Where the proxy password is stored (protected); a test may replace it.
    static BOOL (*s_pfnWriteProxyPassword)(LPCTSTR pszPassword);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSiteChanged();
    afx_msg void OnAdd();
    afx_msg void OnModify();
    afx_msg void OnDelete();
    afx_msg void OnFirstServer(UINT nID);
    afx_msg void OnProxyInUse();

private:
    // Fills the list from the settings and selects and shows [Login] ServerSelect.
    void FillSites();
    // Shows site n (from 1) in the read-only fields.
    void ShowSite(int nSite);
    void ShowNoSite();
    void EnableProxyFields();
    void ShowFirstServer();

    DECLARE_MESSAGE_MAP()
};

#define COMMSET_TEXT_TOO_MANY         "最多可以设定 %d 个服务器地址"
#define COMMSET_TEXT_DELETE           "服务器名：%s\r\n确认要删除吗？"
#define COMMSET_TEXT_DISABLED         "服务器%d已被禁用"
#define COMMSET_TEXT_NO_PROXY_IP      "代理服务期地址为空"
#define COMMSET_TEXT_NO_PROXY_PORT    "代理服务期端口为空"
#define COMMSET_TEXT_PASSWORD_UNSAVED "代理服务器密码无法加密保存，代理设置没有保存。"
