#pragma once
// A progress bar that paints itself as a red-to-blue colour ramp with a
// centred label and percentage.
#include "PortvaleDefs.h"
#include "ProgressCtrl.h"
#include "String.h"

// Sets the bar's position to lParam (wParam unused).
#define WM_TEXTPROGRESS_SETPOS (WM_USER + 701)

class PORTVALE_API CTextProgressCtrl : public CProgressCtrl
{
public:
    CTextProgressCtrl();
    virtual ~CTextProgressCtrl();

    void SetRange(int nLower, int nUpper);
    int SetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
    void SetBackColor(COLORREF crBack) { m_crBack = crBack; }
    void SetTextColor(COLORREF crText) { m_crText = crText; }
    // Back to position 0; a label that differs (case-blind) is painted at once.
    void SetText(LPCTSTR lpszText);

    int m_nLower;
    int m_nUpper;
    int m_nStep;
    int m_nPos;
    COLORREF m_crStart;
    COLORREF m_crEnd;
    COLORREF m_crBack;
    COLORREF m_crText;
    BOOL m_bShowText;
    CString m_strText;

protected:
    void DrawRamp(CDC* pDC, const CRect& rc, int nBarEnd);
    void DrawLabel(CDC* pDC, const CRect& rc, const CString& strText);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg LRESULT OnSetPosMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
