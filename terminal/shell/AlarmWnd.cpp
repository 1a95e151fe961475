/*
 * Shows alarm lines in a pop-up list and draws attention to them with sound and a flashing
 * caption. AddAlarm inserts the line, clears the acknowledgement and raises the window; StartFlash
 * records the time and plays the first sound; the one-second timer then repeats sound and flash
 * until the user acknowledges or the time runs out. AddAlarm alone does not restart that time
 * span. The object frees itself when its window is destroyed, so it has to be created with new.
 */
#include "AlarmWnd.h"
#include "ControlBar.h"
#include "Dc.h"
#include "FrameworkIds.h"
#include "ModalAnswerer.h"
#include "ResourceChain.h"
#include "ToolBar.h"

#include "AlarmIds.h"

CAlarmWnd* GpAlarmWnd = NULL;

namespace
{
// Beep returns when its tone has ended, so a call holds up the calling thread for about 320 ms
// (100 + 10 + 100 + 10 + 100).
void PlayBeeps()
{
    ::Beep(200, 100);
    ::Sleep(10);
    ::Beep(100, 100);
    ::Sleep(10);
    ::Beep(200, 100);
}

PFN_ALARM_SOUND g_pfnAlarmSound = PlayBeeps;

const char ALARM_TITLE[] = "Pelmar财讯报警窗口";

// The icon is looked up through the framework's resource search, so it may sit in a module other
// than the program itself.
HICON LoadShellIcon(UINT nID)
{
    HINSTANCE hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(nID), RT_GROUP_ICON);
    return ::LoadIconA(hInstance, MAKEINTRESOURCEA(nID));
}
} // namespace

PFN_ALARM_SOUND Gf_SetAlarmSound(PFN_ALARM_SOUND pfnSound)
{
    PFN_ALARM_SOUND pfnOld = g_pfnAlarmSound;
    // Mapping NULL to the beeps keeps the pointer callable; StartFlash and OnTimer call it without
    // a test.
    g_pfnAlarmSound = pfnSound != NULL ? pfnSound : PlayBeeps;
    return pfnOld;
}

// clang-format off
BEGIN_MESSAGE_MAP(CAlarmWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_CTLCOLOR()
    ON_COMMAND(ID_ALARM_ACKNOWLEDGE, OnAcknowledge)
END_MESSAGE_MAP()
// clang-format on

CAlarmWnd::CAlarmWnd() : m_bAcknowledged(0), m_timeNewest(0), m_pToolBar(NULL), m_bClosing(FALSE) {}

CAlarmWnd::~CAlarmWnd()
{
    delete m_pToolBar;
    if (GpAlarmWnd == this)
        GpAlarmWnd = NULL;
}

BOOL CAlarmWnd::CreateAlarmWindow()
{
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(NULL, IDC_ARROW),
                                            HBRUSH(::GetStockObject(LTGRAY_BRUSH)), LoadShellIcon(IDI_ALARM_IDLE));
    if (!CreateEx(0, lpszClass, ALARM_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 520, 180, NULL, NULL))
        return FALSE;
    // The class outlives a window: a new window starts with the idle icon again.
    ::SetClassLongPtrA(m_hWnd, GCLP_HICON, LONG_PTR(LoadShellIcon(IDI_ALARM_IDLE)));
    return TRUE;
}

// Adds the bar's top in client coordinates, the bottom of its first button and the gap: 0 + 28 + 5
// puts the list at 33. Without a toolbar the gap alone remains.
int CAlarmWnd::ListTop(int nGap) const
{
    if (m_pToolBar == NULL || m_pToolBar->m_hWnd == NULL)
        return nGap;
    CRect rectButton;
    m_pToolBar->GetItemRect(0, &rectButton);
    CRect rectBar;
    m_pToolBar->GetWindowRect(&rectBar);
    ScreenToClient(&rectBar);
    return rectBar.top + rectButton.bottom + nGap;
}

int CAlarmWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pToolBar = new CToolBar;
    if (!m_pToolBar->Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
        !m_pToolBar->LoadToolBar(IDR_ALARM_TOOLBAR))
    {
        // A failing toolbar does not stop the window: the pointer goes back to NULL, which ListTop
        // accepts, and creation carries on with the list.
        AfxMessageBox("ToolBar Error!!");
        if (m_pToolBar->m_hWnd != NULL)
            m_pToolBar->DestroyWindow();
        delete m_pToolBar;
        m_pToolBar = NULL;
    }
    else
    {
        m_pToolBar->ShowWindow(SW_SHOW);
        AfxRepositionBars(this, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    }
    // Measured after AfxRepositionBars, because ListTop reads the bar's actual place.
    const int nTop = ListTop(5);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_GROUP | WS_TABSTOP | LBS_NOTIFY,
                  CRect(0, nTop, lpCreateStruct->cx, lpCreateStruct->cy), this, ALARM_LIST_ID);
    SetTimer(ALARM_TIMER_ID, 1000, NULL);
    return 0;
}

CString CAlarmWnd::FormatStamp(const CTime& time)
{
    CString str;
    str.Format("%02d/%02d  %02d:%02d:%02d  ", time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
               time.GetSecond());
    return str;
}

// Walks the text by whole characters; a byte from 0x81 up with a successor counts as two. The
// stamp takes 17 bytes and leaves 283: with 282 used, a double-byte character would need 284, so
// the loop stops and the line has 299 bytes.
CString CAlarmWnd::MakeLine(const CTime& time, LPCTSTR lpszText)
{
    const CString strStamp = FormatStamp(time);
    const CString strText = lpszText != NULL ? lpszText : "";
    const int nRoom = ALARM_MAX_LINE_BYTES - strStamp.GetLength();
    int n = 0;
    while (n < strText.GetLength() && n < nRoom)
    {
        const int nChar = BYTE(strText[n]) >= 0x81 && n + 1 < strText.GetLength() ? 2 : 1;
        if (n + nChar > nRoom)
            break;
        n += nChar;
    }
    return strStamp + strText.Left(n);
}

void CAlarmWnd::AddAlarm(LPCTSTR lpszText)
{
    if (m_hWnd == NULL)
        return;
    // Shown and raised without the activation: a dialog the user is typing in keeps it.
    if (!IsWindowVisible())
        ShowWindow(SW_SHOWNA);
    m_bAcknowledged = 0;
    if (m_list.m_hWnd == NULL)
        return;
    // An empty list means the idle icon is still set, so the first line switches it.
    if (m_list.GetCount() == 0)
        ::SetClassLongPtrA(m_hWnd, GCLP_HICON, LONG_PTR(LoadShellIcon(IDI_ALARM_ACTIVE)));
    const CString strLine = MakeLine(CTime::GetCurrentTime(), lpszText);
    // New lines go in at index 0, so the last one is the oldest. Removing it before the insertion
    // keeps the list within ALARM_MAX_LINES.
    if (m_list.GetCount() >= ALARM_MAX_LINES)
        m_list.DeleteString(m_list.GetCount() - 1);
    m_list.InsertString(0, strLine);
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CAlarmWnd::StartFlash()
{
    m_timeNewest = CTime::GetCurrentTime();
    g_pfnAlarmSound();
}

void CAlarmWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == ALARM_TIMER_ID && m_list.m_hWnd != NULL && m_list.GetCount() > 0 && !m_bAcknowledged)
    {
        const CTimeSpan elapsed = CTime::GetCurrentTime() - m_timeNewest;
        // At 9 elapsed seconds it still sounds, at 10 it is silent. m_timeNewest starts at 0, so
        // without a StartFlash the span is long over.
        if (elapsed.GetTotalSeconds() < ALARM_FLASH_SECONDS)
        {
            g_pfnAlarmSound();
            FlashWindow(TRUE);
        }
    }
    CWnd::OnTimer(nIDEvent);
}

void CAlarmWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Minimised or restored, the window keeps its system menu.
    ModifyStyle(0, WS_SYSMENU);
    if (nType == SIZE_MINIMIZED)
        return;
    AfxRepositionBars(this, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    if (m_list.m_hWnd != NULL)
    {
        const int nTop = ListTop(10);
        // A window lower than the list's top would give a negative height, so 0 is used: height 30
        // with top 38 gives 0. The move does not repaint; the call below does it once.
        m_list.MoveWindow(0, nTop, cx, cy > nTop ? cy - nTop : 0, FALSE);
        m_list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

// Hiding also acknowledges, which silences the timer. Lines and timer stay, and the next AddAlarm
// shows the window again.
void CAlarmWnd::OnClose()
{
    if (m_bClosing)
    {
        CWnd::OnClose();
        return;
    }
    ShowWindow(SW_HIDE);
    m_bAcknowledged = 1;
}

void CAlarmWnd::OnDestroy()
{
    KillTimer(ALARM_TIMER_ID);
    CWnd::OnDestroy();
}

// The framework calls this last, when the window handle is gone. After DestroyWindow the object
// must not be touched.
void CAlarmWnd::PostNcDestroy()
{
    delete this;
}

void CAlarmWnd::OnAcknowledge()
{
    m_bAcknowledged = 1;
}

HBRUSH CAlarmWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_LISTBOX)
    {
        // The text background has to match the brush, or the lines would stand out as strips
        // against the empty part of the list.
        pDC->SetBkColor(RGB(192, 192, 192));
        return HBRUSH(::GetStockObject(LTGRAY_BRUSH));
    }
    return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}
