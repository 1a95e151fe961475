#pragma once
// The test-server dialog: lists the enabled servers of the site in
// g_ConnectSettings and tries a plain connection to the chosen one (or to
// the proxy in use). It changes no setting.
#include "CantrelIds.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "String.h"

class CTestServerDlg : public CDialog
{
public:
    enum
    {
        IDD = IDD_TEST_SERVER
    };

    CTestServerDlg();

    WORD m_nPorts[3];    // the listed servers' ports, in list order
    CString m_strPort;   // 1029
    CString m_strResult; // 1221

    // The attempt of 测试 with the chosen server; the result text.
    CString TestServer(LPCTSTR pszAddress, UINT nPort);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // 测试.
    void OnOK() override;
    afx_msg void OnServerChanged();

private:
    CComboBox m_cbAddress;

    DECLARE_MESSAGE_MAP()
};

#define TESTSERVER_TEXT_SUCCESS "成功, 请关闭后再次运行"
#define TESTSERVER_TEXT_FAILED  "失败：%s"
