#pragma once
// CDateTimeCtrl: a date and time picker. The display format is GBK.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include "Time.h"
#include <commctrl.h>

class CFont;

class FWAPI CDateTimeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    CDateTimeCtrl();
    virtual ~CDateTimeCtrl();

    // dwStyle: WS_ and DTS_ styles.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // iColor: the MCSC_ part of the drop-down calendar.
    COLORREF GetMonthCalColor(int iColor) const;
    COLORREF SetMonthCalColor(int iColor, COLORREF ref);
    CFont* GetMonthCalFont() const;
    void SetMonthCalFont(HFONT hFont, BOOL bRedraw = TRUE);
    // The window of the open calendar, NULL while closed.
    CWnd* GetMonthCalCtrl() const;
    // A format string such as "yyyy'年'MM'月'dd'日'"; NULL goes back to the style's default.
    BOOL SetFormat(LPCTSTR pstrFormat);

    // Each limit may be NULL (no limit on that side); GDTR_MIN / GDTR_MAX bits
    // tell which limits are set.
    BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
    BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
    DWORD GetRange(CTime* pMinRange, CTime* pMaxRange) const;
    DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;

    // NULL sets "no date" (needs DTS_SHOWNONE).
    BOOL SetTime(const CTime* pTimeNew);
    BOOL SetTime(const CTime& timeNew);
    BOOL SetTime(LPSYSTEMTIME pTimeNew = NULL);
    // GDT_VALID, or GDT_NONE when the control shows no date (timeDest unchanged).
    DWORD GetTime(CTime& timeDest) const;
    DWORD GetTime(LPSYSTEMTIME pTimeDest) const;
};
