#pragma once
// The options dialogs of the main frame's menu, each writing what it sets into
// the per-user settings file (the application's profile):
//   CExchangeSystemDlg (345)  the trading program; the frame writes
//                             "ExchangSystem"/"FileName" from m_strFileName after OK
//   CTransferModeDlg (32008)  "TransferModel" SYNC/ASYNC of five kinds of data,
//                             "login"/"AutoLogin"
//   CProxySetDlg (358)        "Proxy"/"ProxyServer" and "Use"
//   CTabColorDlg (335)        the five colours of the page tab bar, set and read by the frame
#include "Dialog.h"

class CExchangeSystemDlg : public CDialog
{
public:
    explicit CExchangeSystemDlg(CWnd* pParent = NULL);
    virtual ~CExchangeSystemDlg();

    CString m_strFileName;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};

const int TRANSFER_KINDS = 5;
const int TRANSFER_KEY_SIZE = 20;

class CTransferModeDlg : public CDialog
{
public:
    explicit CTransferModeDlg(CWnd* pParent = NULL);
    virtual ~CTransferModeDlg();

    // "Quote", "Graph", "NewsTitle", "NewsContext", "BkInfo".
    char m_szKeys[TRANSFER_KINDS][TRANSFER_KEY_SIZE];

protected:
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    DECLARE_MESSAGE_MAP()
};

class CProxySetDlg : public CDialog
{
public:
    explicit CProxySetDlg(CWnd* pParent = NULL);
    virtual ~CProxySetDlg();

    BOOL m_bUseProxy;
    CString m_strProxyServer;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    DECLARE_MESSAGE_MAP()
};

class CTabColorDlg : public CDialog
{
public:
    explicit CTabColorDlg(CWnd* pParent = NULL);
    virtual ~CTabColorDlg();

    void SetActiveTabTextColor(COLORREF cr) { m_crActiveTabText = cr; }
    void SetTabTextColor(COLORREF cr) { m_crTabText = cr; }
    void SetTabColor(COLORREF cr) { m_crTab = cr; }
    void SetTrigonColor(COLORREF cr) { m_crTrigon = cr; }
    void SetActiveTrigonColor(COLORREF cr) { m_crActiveTrigon = cr; }
    COLORREF GetActiveTabTextColor() const { return m_crActiveTabText; }
    COLORREF GetTabTextColor() const { return m_crTabText; }
    COLORREF GetTabColor() const { return m_crTab; }
    COLORREF GetTrigonColor() const { return m_crTrigon; }
    COLORREF GetActiveTrigonColor() const { return m_crActiveTrigon; }

protected:
    COLORREF m_crActiveTabText;
    COLORREF m_crTabText;
    COLORREF m_crTab;
    COLORREF m_crTrigon;
    COLORREF m_crActiveTrigon;

    // The system's colour dialog starting at cr; TRUE and cr changed after OK.
    BOOL PickColor(COLORREF& cr);
    afx_msg void OnActiveTabText();
    afx_msg void OnTabText();
    afx_msg void OnTab();
    afx_msg void OnTrigon();
    afx_msg void OnActiveTrigon();
    DECLARE_MESSAGE_MAP()
};
