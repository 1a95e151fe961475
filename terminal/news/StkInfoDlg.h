#pragma once
// CStkInfoDlg (template 251): the company background window. For a stock or a
// futures contract it shows the service's background text (text box 1758) or
// page (the HTML control over static 1836), kept in local files under the
// program directory (BackInfo.h) and asked of the server (request 104/2) only
// when the local copy is not from today. Goods codes typed into edit 1797
// (button 1798 or Enter) show further goods. One window serves the program
// (g_pStkInfoDlg); closing only hides it; the main frame's destructor deletes it.
//
// Where no page view can be made, a page is shown as text in the text box
// (the show mode stays 2).
#include "Dialog.h"
#include "Edit.h"
#include "HtmlCtrl.h"

class CStkInfoDlg : public CDialog
{
    DECLARE_DYNCREATE(CStkInfoDlg)
public:
    explicit CStkInfoDlg(CWnd* pParent = NULL);
    virtual ~CStkInfoDlg();

    // Stores the show mode and path and makes the modeless window without a parent.
    BOOL Create(int nShowMode, LPCTSTR lpszPath);
    // Shows a local file by its extension (.TXT text, .HTM page, else no data).
    BOOL ShowInfoFile(LPCTSTR lpszPath);
    // nMode 1 text, 2 page.
    BOOL ShowFile(int nMode, LPCTSTR lpszPath);
    void ShowNoData();
    // Stores a valid reply 104/2 and sets the path to show; FALSE for an invalid one.
    BOOL StoreBackInfoReply(const char* pReply, unsigned long nLength);

    virtual BOOL OnInitDialog() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_nShowMode;
    CString m_strFilePath;
    CHtmlCtrl m_wndHtml;
    CString m_strText;
    CString m_strCaption;
    CString m_strCode;
    char* m_pReplyBuf;
    unsigned int m_nReplyBufSize;
    CEdit m_editText;
    CEdit m_editCode;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    // The text box shows m_strText.
    void ShowText();
    BOOL HasView() const { return m_wndHtml.GetSafeHwnd() != NULL; }

    afx_msg LRESULT OnRequestResult(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    afx_msg void OnClose();
    afx_msg void OnQueryCode();

    DECLARE_MESSAGE_MAP()
};

extern CStkInfoDlg* g_pStkInfoDlg;

// Opens the window for a goods (the main frame's goods-information message).
void ShowStkInfoDlg(CWnd* pWnd, LPCTSTR lpszCode);
// TRUE with the path of a current local file; FALSE when a request 104/2 was
// sent to pReceiver instead. A code that cannot be a file name sends nothing
// and gives TRUE with an empty path (no data).
BOOL Gf_RequestBackInfo(CWnd* pWnd, LPCTSTR lpszCode, CWnd* pReceiver, CString& strPath);
// Deletes the window object (the frame's destructor).
void Gf_DeleteStkInfoDlg();
