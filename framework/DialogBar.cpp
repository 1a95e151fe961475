/*
 * Builds a child window from a dialog template, remembers its pixel size for the frame's layout,
 * and passes what its controls send on to the owner or parent window. Create measures the window
 * before the layout moves it, and CalcFixedLayout answers from that stored size. Commands and
 * notifications take the same path: dropped during a data exchange on the bar, then offered to the
 * sending control, then sent to the target window.
 */
#include "DialogBar.h"
#include "ChildDialog.h"
#include "DataExchange.h"
#include "FrameWnd.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CDialogBar::CDialogBar() : m_sizeDefault(0, 0)
{
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

CDialogBar::~CDialogBar()
{
    // The object is already being destroyed, so tearing down its window must not delete it a
    // second time.
    m_bAutoDelete = FALSE;
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    // The mask keeps just the bar bits; WS_VISIBLE in nStyle is read separately below, when the
    // window is placed.
    SetBarStyle(nStyle & CBRS_ALL);
    if (!AfxCreateChildDialog(this, lpszTemplateName, pParentWnd))
        return FALSE;
    SetDlgCtrlID((int)nID);
    CRect rect;
    GetWindowRect(&rect);
    // Taken while the window still has its template size; later layouts resize the window but not
    // this value.
    m_sizeDefault = rect.Size();
    ModifyStyle(0, WS_CLIPSIBLINGS);
    // The layout gives the bar its place.
    ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0,
                   SWP_NOZORDER | SWP_NOACTIVATE | ((nStyle & WS_VISIBLE) ? SWP_SHOWWINDOW : 0));
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (!bStretch)
        return m_sizeDefault;
    // 32767 means as long as the frame allows. A 300 x 40 template gives 32767 x 40 when
    // horizontal and 300 x 32767 when vertical.
    return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

CWnd* CDialogBar::GetCommandTarget() const
{
    // A child window has no owner, so a docked bar takes the GetParent branch.
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hWndOwner == NULL)
        hWndOwner = ::GetParent(m_hWnd);
    return CWnd::FromHandle(hWndOwner);
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Zero for menu and accelerator commands, which skip both control checks and go straight to
    // the target.
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl != NULL && AfxGetLockoutNotifyWindow() == m_hWnd)
        return TRUE; // UpdateData is filling the bar's controls
    // A control that handles its own notification keeps it.
    if (hWndCtrl != NULL && ReflectLastMsg(hWndCtrl))
        return TRUE;
    CWnd* pTarget = GetCommandTarget();
    if (pTarget == NULL || pTarget->GetSafeHwnd() == NULL)
        return FALSE;
    ::SendMessageW(pTarget->m_hWnd, WM_COMMAND, wParam, lParam);
    // Reported as handled whatever the target did with it; FALSE is returned just when there is no
    // target window.
    return TRUE;
}

BOOL CDialogBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (AfxGetLockoutNotifyWindow() == m_hWnd)
        return TRUE;
    if (pNMHDR != NULL && pNMHDR->hwndFrom != NULL && ReflectLastMsg(pNMHDR->hwndFrom, pResult))
        return TRUE;
    CWnd* pTarget = GetCommandTarget();
    if (pTarget == NULL || pTarget->GetSafeHwnd() == NULL)
        return FALSE;
    *pResult = ::SendMessageW(pTarget->m_hWnd, WM_NOTIFY, wParam, lParam);
    return TRUE;
}
