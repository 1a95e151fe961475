#pragma once
// CNewsTextDlg: the modeless window that shows the text of a news title of a
// news pane. The pane keeps one object for its whole life and creates the
// window for each title it opens. A header strip (title, date, logo) over the
// text box in the normal view, the text box alone in the full view (which can
// be docked over half of the pane); previous/next title, playback of the
// pane's titles in cycle, printing.
#include "Button.h"
#include "Dialog.h"
#include "GdiObject.h"
#include "KelvoraDefs.h"
#include "NewsIds.h"
#include "SpinButtonCtrl.h"
#include "String.h"

class CCmdUI;
class CToolBar;
class CDC;

// Messages to the pane.
#define WM_NEWSTEXT_CLOSED (WM_USER + 30)
#define WM_NEWS_PREVTITLE  (WM_USER + 31)
#define WM_NEWS_NEXTTITLE  (WM_USER + 32)

// The playback timers: the next title, the next line.
const UINT NEWSTEXT_TITLE_TIMER = 1008;
const UINT NEWSTEXT_LINE_TIMER = 1017;
// The toolbar's control id.
const UINT NEWSTEXT_TOOLBAR_ID = 0xE800;
// The stored rectangle is used up to these left and top values.
const int NEWSTEXT_MAX_LEFT = 970;
const int NEWSTEXT_MAX_TOP = 768;

// The waiting text while a news text is fetched.
#define NEWSTEXT_WAITING_TEXT "正在从网络中传输数据，请稍候！"

class CNewsTextDlg : public CDialog
{
public:
    explicit CNewsTextDlg(CWnd* pPane);
    virtual ~CNewsTextDlg();

    BOOL Create(CWnd* pPane);
    void ShowText();
    void RecalcLayout();
    void DrawHeader();
    BOOL GetSelectedTitleRect(CRect& rect);
    // m_fontText made anew from a description (the pane's display settings).
    void SetTextFont(const LOGFONT& lf);
    void GetTextFont(LOGFONT& lf) const;

    // Playback (NewsPlayback.cpp).
    void LoadCircleSettings();
    void SaveCircleSettings();
    // Stops both timers.
    void StopCircleTimers();
    // Starts the line timer (bLine) or the title timer, the other stopped.
    void StartCircleTimer(BOOL bLine);
    // The timer running now (1008, 1017), 0 for none.
    UINT GetRunningTimer() const { return m_nRunningTimer; }
    // Its period as the window asked for it (ms).
    DWORD GetRunningPeriod() const { return m_nRunningTimer != 0 ? m_dwRunningPeriod : 0; }
    // Asks the pane for the next title of the playback.
    void StepCircle();

    // The window's commands stay in the window (never on to the pane or the frame).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Printing (NewsPrint.cpp): the whole job into a printer DC.
    void PrintText(HDC hPrinterDC, int nCopies);

    // ---- Members, in order ----
    int m_bCircle;
    int m_nCircleTime;
    int m_bDownDirect;
    int m_bTopToBottom;
    int m_bLineScroll;
    int m_nLineScrollTime;
    int m_bCircleAll;
    int m_nCircleNewsNum;
    int m_bVScroll;
    int m_bDragging;
    BYTE m_bFullViewOption;
    BYTE m_bDocked;
    BYTE m_bMovePending;
    CPoint m_ptGrab;
    // 1 from a press passed on to the frame until the frame takes it.
    BYTE m_bDragPressPosted = 0;
    int m_bFullView;
    int m_bRedrawPending;
    int m_bShowLogo;
    CToolBar* m_pToolBar;
    HICON m_hIcon;
    CString m_strCaption;
    COLORREF m_crBack;
    COLORREF m_crText;
    int m_nNewsNumber;
    CString m_strTitle;
    CString m_strDate;
    CString m_strText;
    CWnd* m_pPane;
    CFont m_fontText;
    CBrush m_brushBack;
    int m_bPrinting;

protected:
    UINT m_nRunningTimer;
    DWORD m_dwRunningPeriod;
    // The icon was loaded from a file (destroyed with the object).
    BOOL m_bOwnIcon;
    // The client size of the last layout.
    CSize m_sizeLaidOut;

    CWnd* TextBox() const { return GetDlgItem(IDC_NEWSTEXT_TEXT); }
    void CreateToolBar();
    // Loads toolbar 346 into the bar.
    virtual BOOL LoadToolBarResource(CToolBar& bar);
    void PressOptionButton();
    // The window menu's submenu 1 with its states set; bAppend adds the view, title and close items.
    void TrackWindowMenu(int x, int y, BOOL bAppend);
    void MoveToDockingRect();
    // The window follows the cursor's displacement from the grab point.
    void FollowPendingMove();
    void ApplyTextFont();
    // A relayed mouse message of the text box in full view; TRUE when taken.
    BOOL TakeTextBoxMouse(MSG* pMsg);

    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void OnOK() override;
    virtual void OnCancel() override;

public:
    afx_msg void OnFullView();
    afx_msg void OnNormalView();
    afx_msg void OnToggleFullViewOption();
    afx_msg void OnPrevTitle();
    afx_msg void OnNextTitle();
    afx_msg void OnClose();
    afx_msg void OnMenuButton();
    afx_msg void OnTextFont();
    afx_msg void OnFontSize(UINT nID);
    afx_msg void OnToggleScrollBar();
    afx_msg void OnCircleSettings();
    afx_msg void OnCancelCircle();
    afx_msg void OnPrint();
    afx_msg void OnPrintDialog();
    afx_msg void OnTimer(UINT_PTR nIDEvent);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnDestroy();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg LRESULT OnNetProgress(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTextBoxFocus();
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// The playback settings dialog.
class CNewsCircleDlg : public CDialog
{
public:
    CNewsCircleDlg(int bDownDirect, int bTopToBottom, int nCircleTime, int bLineScroll, int nLineScrollTime,
                   int bCircleAll, int nCircleNewsNum, CWnd* pParent = NULL);

    CSpinButtonCtrl m_spinTime; // 1506
    CSpinButtonCtrl m_spinLine; // 1520
    CSpinButtonCtrl m_spinNum;  // 1516
    CButton m_btnUpStop;        // 1511
    CButton m_btnDown;          // 1507
    int m_nCircleTime;
    int m_nLineScrollTime;
    int m_nCircleNewsNum;
    int m_bTopToBottom;
    int m_bDownDirect;
    int m_bLineScroll;
    int m_bCircleAll;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    afx_msg void OnRadio(UINT nID);
    DECLARE_MESSAGE_MAP()
};

// Font heights in screen units to printer units (truncating).
int Gf_ScaleToPrinter(int nValue, CDC* pScreenDC, CDC* pPrinterDC);
int Gf_ScaleToPrinter(int nValue, int nScreenPixelsPerInch, int nPrinterPixelsPerInch);
