/*
 * Declares a trackbar wrapper with no data members of its own: construct it, call Create, then use
 * the other methods, which read and change the state held by the control.
 */
#pragma once
// CSliderCtrl: a trackbar.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include <commctrl.h>

class FWAPI CSliderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl();
    virtual ~CSliderCtrl();

    // dwStyle: WS_ and TBS_ styles.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetLineSize() const;
    int SetLineSize(int nSize);
    int GetPageSize() const;
    int SetPageSize(int nSize);
    int GetRangeMax() const;
    int GetRangeMin() const;
    void GetRange(int& nMin, int& nMax) const;
    // With bRedraw left FALSE, several settings can be changed before one repaint shows them.
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void GetSelection(int& nMin, int& nMax) const;
    void SetSelection(int nMin, int nMax);
    void ClearSel(BOOL bRedraw = FALSE);
    void GetChannelRect(LPRECT lprc) const;
    void GetThumbRect(LPRECT lprc) const;
    int GetPos() const;
    void SetPos(int nPos);
    UINT GetNumTics() const;
    // Points into the control's memory: don't delete it, and fetch it again after the ticks
    // change.
    DWORD* GetTicArray() const;
    // nTic counts from 0, starting after the tick at the range's minimum.
    int GetTic(int nTic) const;
    int GetTicPos(int nTic) const;
    BOOL SetTic(int nTic);
    void SetTicFreq(int nFreq);
    void ClearTics(BOOL bRedraw = FALSE);
    void VerifyPos();
    CWnd* GetBuddy(BOOL fLocation = TRUE) const;
    CWnd* SetBuddy(CWnd* pWndBuddy, BOOL fLocation = TRUE);
    int SetTipSide(int nLocation);
    int GetThumbLength() const;
    void SetThumbLength(int nLength);
};
