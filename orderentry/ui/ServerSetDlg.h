#pragma once
// The server setup dialog: one site's name, its three trading servers and
// its identity authentication (plug-in and server). Writes one
// [ServerGroup<n>] section and [Login] ServerCount and ServerSelect on OK.
#include "CantrelIds.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "IdentityPlugin.h"
#include "String.h"

#include <vector>

class CServerSetDlg : public CDialog
{
public:
    enum
    {
        IDD = IDD_SERVER_SET
    };
    enum
    {
        MODE_ADD = 0,
        MODE_MODIFY = 1
    };

    explicit CServerSetDlg(CWnd* pParent = NULL);

    // The plug-ins of the program's folder (FindPlugins) and one's listing.
    void FindPlugins();
    BOOL QueryPlugin(LPCTSTR pszFileName, PluginInfo& info);

    int m_nMode;                  // set by the caller; 0 with no site yet
    CString m_strName;            // 1222
    CString m_strAddress[3];      // 1233, 1231, 1240
    CString m_strPort[3];         // 1206, 1236, 1242
    CString m_strValidateAddress; // 1234
    CString m_strValidatePort;    // 1235
    std::vector<PluginInfo> m_plugins;
    // The site written on OK.
    int m_nWrittenSite;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnUseValidate();
    afx_msg void OnPluginChanged();
    afx_msg void OnUseServer(UINT nID);

private:
    // The selected plug-in, NULL when none.
    const PluginInfo* SelectedPlugin();
    void EnableValidateFields(BOOL bTicked);
    void EnableServerFields(int nServer);
    BOOL Refuse(LPCTSTR pszText);

    int m_nCount;
    int m_nSelected;
    CComboBox m_cbPlugin;

    DECLARE_MESSAGE_MAP()
};

#define SERVERSET_TEXT_NO_PLUGIN "没有身份认证动态连接库！"
