#pragma once
// CSpinButtonCtrl: an up-down control, usually with a buddy edit that shows
// its position (UDS_SETBUDDYINT).
#include "FrameworkDefs.h"
#include "Wnd.h"
#include <commctrl.h>

class FWAPI CSpinButtonCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl();
    virtual ~CSpinButtonCtrl();

    // dwStyle: WS_ and UDS_ styles.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL SetAccel(int nAccel, UDACCEL* pAccel);
    UINT GetAccel(int nAccel, UDACCEL* pAccel) const;
    // 10 (decimal) or 16 (hexadecimal) in the buddy; the previous base.
    int SetBase(int nBase);
    UINT GetBase() const;
    // The previous buddy.
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
    // 16-bit position: the previous one back.
    int SetPos(int nPos);
    // The 16-bit position in the low word; a non-zero high word when the
    // buddy's text is not a valid position.
    int GetPos() const;
    int SetPos32(int nPos);
    // The position read from the buddy when it has one; *lpbError TRUE when that text is not valid.
    int GetPos32(LPBOOL lpbError = NULL) const;
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    // Lower in the high word, upper in the low word (16 bits each).
    DWORD GetRange() const;
    void GetRange(int& lower, int& upper) const;
    void GetRange32(int& lower, int& upper) const;
};
