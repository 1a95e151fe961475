#pragma once
// CQSettlePage: page "&C查询帐单" of the main sheet. It fetches the
// settlement statement of a chosen customer, shows it, prints it, shows its
// print preview, or copies it to a text file. The server's archive arrives
// as ./settle/<customer>.rar (the reply dispatcher writes it during the
// query) and is unpacked into ./settle/<customer>.txt, which lives only
// during one command.
#include "CantrelIds.h"
#include "ComboBox.h"
#include "DynamicControlsManager.h"
#include "String.h"
#include "Time.h"
#include "TradePage.h"

class CFrameWnd;
class CSingleDocTemplate;
class CViewPrintPreview;

#define SETTLE_TEXT_NOT_OURS      "客户：%s, 不是本交易员所带的客户！"
#define SETTLE_TEXT_HINT          "本页可以查询帐单"
#define SETTLE_TEXT_RECEIVED      "接收结帐单成功"
#define SETTLE_TEXT_LOG_QUERIED   "查询结帐单成功"
#define SETTLE_TEXT_NO_FILE       "您的对账单文件不存在"
#define SETTLE_TEXT_ERROR         "错误"
#define SETTLE_TEXT_INFORMATION   "信息"
#define SETTLE_TEXT_EXPORTED      "输出到文件 %s 成功"
#define SETTLE_TEXT_EXPORT_FAILED "输出到文件失败"
#define SETTLE_TEXT_PRINT_TITLE   "打印预览"
#define SETTLE_TEXT_FILTER        "文本文件 (*.txt)|*.txt|全部文件 (*.*)|*.*||"

// A sizing page: the statement box follows the page.
class CQSettlePage : public CTradePage, public cdxCDynamicControlsManager
{
    DECLARE_DYNCREATE(CQSettlePage)

public:
    enum
    {
        IDD = IDD_QSETTLE_PAGE
    };

    CQSettlePage();
    ~CQSettlePage() override;

    CComboBox m_cbCustomer;
    CString m_strStatement;
    CString m_strFontSize;
    CTime m_timeDate;
    // The text file of the current command.
    CString m_strTextPath;
    CSingleDocTemplate* m_pPrintTemplate;
    CFrameWnd* m_pPrintFrame;
    CViewPrintPreview* m_pPrintView;
    HICON m_hIcon;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnOK() override;
    afx_msg void OnPreview();
    afx_msg void OnPrint();
    afx_msg void OnExport();

    // Fetches the statement and unpacks it: 1 the text was read, 0 the
    // query failed, -1 the query succeeded but no text came out of it.
    int LoadStatement();
    // The print frame and its view with the statement; FALSE when the text
    // file cannot be read (after the message).
    BOOL PrepareView();

    // The main sheet (the page's parent): the print frame may be the main window meanwhile.
    CWnd* GetSheet() const;
    // The sheet's page hint (button 137).
    void SetPageHint(LPCTSTR pszText);
    // The customer of the combo, when it is one of g_CustomerList and a plain
    // file name (else after the message); the text path is set.
    BOOL CheckCustomer(CString& strCustomer);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DeleteTextFile();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    BOOL TextFileExists() const;
    // The customer checked and the statement fetched for print, preview or
    // export; FALSE (after the message) when there is no text to use.
    BOOL FetchStatementText(CString& strCustomer);
    DECLARE_MESSAGE_MAP()
};
