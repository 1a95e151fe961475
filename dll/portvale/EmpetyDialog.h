#pragma once
// The splash and progress window: a picture without caption with an optional
// text progress bar along its bottom edge. g_EmpetyDlg is the progress window
// of the login and of the terminal's start.
#include "Dialog.h"
#include "PortvaleDefs.h"
#include "TextProgressCtrl.h"

class PORTVALE_API CEmpetydialog : public CDialog
{
public:
    explicit CEmpetydialog(CWnd* pParent = NULL);
    CEmpetydialog(const char* lpszBitmapFile, int bShowProgress, CWnd* pParent = NULL);
    virtual ~CEmpetydialog();

    void SetProgressBarText(const char* lpszText);

    CTextProgressCtrl m_progress;
    BOOL m_bDibValid;
    HGLOBAL m_hDib;
    LPSTR m_pDib;
    CString m_strBitmapFile;
    BOOL m_bShowProgress;
    int m_nBarHeight;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    void FreeDib();

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnRecvGuage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// Made at library load without a window; its window is made and destroyed
// several times in a run.
extern PORTVALE_API CEmpetydialog g_EmpetyDlg;
