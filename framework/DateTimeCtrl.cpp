/*
 * Wraps the common-controls date picker window; each accessor turns its arguments into one window
 * message to m_hWnd. Ranges and times come in two forms: the CTime overloads convert and then call
 * the SYSTEMTIME overloads, which talk to the control. The window must exist before the accessors
 * are used, so Create comes first. The wide messages are sent explicitly, and format strings are
 * converted on the way.
 */
#include "DateTimeCtrl.h"
#include "ControlHelpers.h"
#include "GdiObject.h"

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

CDateTimeCtrl::CDateTimeCtrl() {}

CDateTimeCtrl::~CDateTimeCtrl()
{
    // Destroys the window while this object is still a complete CDateTimeCtrl, before the base
    // destructor runs.
    DestroyWindow();
}

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The control's window class has to be registered before CWnd::Create can find it by name.
    AfxInitCommonControls(ICC_DATE_CLASSES);
    return CWnd::Create("SysDateTimePick32", NULL, dwStyle, rect, pParentWnd, nID);
}

COLORREF CDateTimeCtrl::GetMonthCalColor(int iColor) const
{
    return (COLORREF)::SendMessageW(m_hWnd, DTM_GETMCCOLOR, iColor, 0);
}

COLORREF CDateTimeCtrl::SetMonthCalColor(int iColor, COLORREF ref)
{
    return (COLORREF)::SendMessageW(m_hWnd, DTM_SETMCCOLOR, iColor, ref);
}

CFont* CDateTimeCtrl::GetMonthCalFont() const
{
    return CFont::FromHandle((HFONT)::SendMessageW(m_hWnd, DTM_GETMCFONT, 0, 0));
}

void CDateTimeCtrl::SetMonthCalFont(HFONT hFont, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, DTM_SETMCFONT, (WPARAM)hFont, MAKELPARAM(bRedraw, 0));
}

CWnd* CDateTimeCtrl::GetMonthCalCtrl() const
{
    return CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, DTM_GETMONTHCAL, 0, 0));
}

BOOL CDateTimeCtrl::SetFormat(LPCTSTR pstrFormat)
{
    // A zero lParam is what resets the format, so NULL must not go through the text conversion.
    if (pstrFormat == NULL)
        return (BOOL)::SendMessageW(m_hWnd, DTM_SETFORMATW, 0, 0);
    // The converted text has to live until SendMessageW returns, hence a named local.
    CControlText text(pstrFormat);
    return (BOOL)::SendMessageW(m_hWnd, DTM_SETFORMATW, 0, text);
}

BOOL CDateTimeCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange)
{
    // Both limits are converted before anything is sent, so a failed conversion returns FALSE with
    // the control's range unchanged.
    SYSTEMTIME times[2] = {};
    if (pMinRange != NULL && !pMinRange->GetAsSystemTime(times[0]))
        return FALSE;
    if (pMaxRange != NULL && !pMaxRange->GetAsSystemTime(times[1]))
        return FALSE;
    return SetRange(pMinRange != NULL ? &times[0] : NULL, pMaxRange != NULL ? &times[1] : NULL);
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange)
{
    // The message takes an array of two, minimum first; the flags tell the control which entries
    // count, and an entry without its flag stays zero.
    SYSTEMTIME times[2] = {};
    DWORD dwFlags = 0;
    if (pMinRange != NULL)
    {
        times[0] = *pMinRange;
        dwFlags |= GDTR_MIN;
    }
    if (pMaxRange != NULL)
    {
        times[1] = *pMaxRange;
        dwFlags |= GDTR_MAX;
    }
    return (BOOL)::SendMessageW(m_hWnd, DTM_SETRANGE, dwFlags, (LPARAM)times);
}

DWORD CDateTimeCtrl::GetRange(CTime* pMinRange, CTime* pMaxRange) const
{
    SYSTEMTIME times[2] = {};
    // Asks for both limits whatever the caller wants, because the flags decide what may be
    // converted. An entry without its flag holds no date, so that output keeps its old value.
    DWORD dwFlags = GetRange(&times[0], &times[1]);
    if (pMinRange != NULL && (dwFlags & GDTR_MIN) != 0)
        *pMinRange = CTime(times[0]);
    if (pMaxRange != NULL && (dwFlags & GDTR_MAX) != 0)
        *pMaxRange = CTime(times[1]);
    return dwFlags;
}

DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const
{
    // Unlike the CTime overload, this one writes to each non-NULL output even if the limit is not
    // set; check the returned flags before using the values.
    SYSTEMTIME times[2] = {};
    DWORD dwFlags = (DWORD)::SendMessageW(m_hWnd, DTM_GETRANGE, 0, (LPARAM)times);
    if (pMinRange != NULL)
        *pMinRange = times[0];
    if (pMaxRange != NULL)
        *pMaxRange = times[1];
    return dwFlags;
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew)
{
    // The cast picks the SYSTEMTIME overload, which handles "no date".
    if (pTimeNew == NULL)
        return SetTime((LPSYSTEMTIME)NULL);
    return SetTime(*pTimeNew);
}

BOOL CDateTimeCtrl::SetTime(const CTime& timeNew)
{
    SYSTEMTIME sysTime = {};
    if (!timeNew.GetAsSystemTime(sysTime))
        return FALSE;
    return SetTime(&sysTime);
}

BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew)
{
    if (pTimeNew == NULL)
    {
        // Some versions of the control want a structure even for "no date".
        SYSTEMTIME unused = {};
        ::GetLocalTime(&unused);
        return (BOOL)::SendMessageW(m_hWnd, DTM_SETSYSTEMTIME, GDT_NONE, (LPARAM)&unused);
    }
    // Works on a copy, so the caller's structure keeps its day of the week and milliseconds.
    SYSTEMTIME sysTime = *pTimeNew;
    // The control ignores (or refuses) a day of the week that does not match.
    sysTime.wDayOfWeek = 0;
    sysTime.wMilliseconds = 0;
    return (BOOL)::SendMessageW(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&sysTime);
}

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const
{
    SYSTEMTIME sysTime = {};
    DWORD dwResult = GetTime(&sysTime);
    // With GDT_NONE or GDT_ERROR there is no date to convert, and timeDest is left alone.
    if (dwResult == GDT_VALID)
        timeDest = CTime(sysTime);
    return dwResult;
}

DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const
{
    if (pTimeDest == NULL)
        return GDT_ERROR;
    return (DWORD)::SendMessageW(m_hWnd, DTM_GETSYSTEMTIME, 0, (LPARAM)pTimeDest);
}
