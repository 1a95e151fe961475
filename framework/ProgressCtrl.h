/*
 * Declares a thin CWnd wrapper whose state lives in the system control, so a caller creates the
 * window first and sets range, step and position afterwards.
 */
#pragma once
// CProgressCtrl: a progress bar.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include <commctrl.h>

class FWAPI CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl();
    virtual ~CProgressCtrl();

    // dwStyle: WS_ and PBS_ styles.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetRange(short nLower, short nUpper);
    // Takes full int limits, where SetRange is held to -32768 to 32767.
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper);
    int GetPos();
    // Each returns the previous position.
    int SetPos(int nPos);
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int GetStep() const;
    int StepIt();
    COLORREF SetBarColor(COLORREF clrBar);
    COLORREF SetBkColor(COLORREF clrNew);
    BOOL SetMarquee(BOOL fMarqueeMode, int nInterval);
};
