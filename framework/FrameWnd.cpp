/*
 * Runs a frame window from creation to deletion: its client view, menu, accelerators, caption,
 * docked bars and status text. LoadFrame gathers the resources and calls Create; the creation
 * context travels through the window's create parameters to OnCreate, which makes the view and
 * lays out the bars. InitialUpdateFrame then picks the active view, and m_pViewActive decides from
 * there on where commands, focus and activation go and which document names the caption. Delayed
 * work is collected as bits in m_nIdleFlags and done by OnIdleUpdateCmdUI. The object deletes
 * itself after its window, so callers must not use it after a failed creation or a close.
 */
#include "FrameWnd.h"
#include "CmdUI.h"
#include "CommandLineInfo.h"
#include "ControlBar.h"
#include "DocManager.h"
#include "Document.h"
#include "FrameworkStrings.h"
#include "Menu.h"
#include "ResourceChain.h"
#include "StatusBar.h"
#include "TextConvert.h"
#include "View.h"
#include "WinApp.h"
#include <string>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_KANA, OnUpdateKeyIndicator)
    ON_NOTIFY_EX_RANGE(TTN_GETDISPINFOW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd()
    : m_bAutoMenuEnable(TRUE), m_hMenuDefault(NULL), m_nIDTracking(0), m_nIDLastMessage(0), m_rectBorder(0, 0, 0, 0),
      m_nIdleFlags(0), m_hAccelTable(NULL), m_pViewActive(NULL), m_dwDockStyle(0), m_bInRecalcLayout(FALSE),
      m_nIDHelp(0)
{
}

CFrameWnd::~CFrameWnd() {}

void CFrameWnd::PostNcDestroy()
{
    // Nothing may touch a member after this, in derived overrides or in callers further up.
    delete this;
}

// ---- Creation -----------------------------------------------------------------------------

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class given by the caller is kept; without one the standard frame class is used, and
    // creation fails if that is NULL too.
    if (cs.lpszClass == NULL)
        cs.lpszClass = AfxGetStandardWndClass(afxFrameOrViewClass);
    // A document name goes in front of the title.
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return cs.lpszClass != NULL;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = NULL;
    if (lpszMenuName != NULL)
    {
        CMenu menu;
        if (!menu.LoadMenu(lpszMenuName))
        {
            // No frame without its menu (the object goes the way a failed window's does).
            PostNcDestroy();
            return FALSE;
        }
        // Detached so that the handle outlives the local CMenu; until the window takes it over,
        // this method has to free it.
        hMenu = menu.Detach();
    }
    m_strTitle = lpszWindowName;

    int x = rect.left, y = rect.top;
    int cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    // The left edge alone decides. rectDefault has CW_USEDEFAULT on the left and 0 on the right,
    // so the difference is no usable width and all four values go to the system.
    if (rect.left == CW_USEDEFAULT)
        x = y = cx = cy = CW_USEDEFAULT;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy, pParentWnd->GetSafeHwnd(), hMenu,
                  static_cast<LPVOID>(pContext)))
    {
        // The object may be gone: only the local menu is ours to free.
        if (hMenu != NULL)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

// Returns NULL whenever no special class is needed or possible; PreCreateWindow then picks the
// standard class during the real creation.
LPCTSTR CFrameWnd::GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource)
{
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_GROUP_ICON);
    HICON hIcon = ::LoadIconW(hInst, MAKEINTRESOURCEW(nIDResource));
    if (hIcon == NULL)
        return NULL;
    // A trial run of PreCreateWindow on an empty structure tells which class the frame would get,
    // including the choice of a derived override. That override therefore runs before there is a
    // window.
    CREATESTRUCT cs = {};
    cs.style = (LONG)dwDefaultStyle;
    PreCreateWindow(cs);
    // A class given as an atom has no name text to convert for the lookup below.
    if (cs.lpszClass == NULL || IS_INTRESOURCE(cs.lpszClass))
        return NULL;
    // The class the frame would get, with the resource's icon.
    WNDCLASSW wndcls = {};
    std::wstring strClass = AfxGbkToWide(cs.lpszClass);
    // A class that already carries this icon needs no second registration.
    if (!::GetClassInfoW(AfxGetInstanceHandle(), strClass.c_str(), &wndcls) || wndcls.hIcon == hIcon)
        return NULL;
    return AfxRegisterWndClass(wndcls.style, wndcls.hCursor, wndcls.hbrBackground, hIcon);
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    // A table is loaded once: a second call returns FALSE and keeps the first one.
    if (m_hAccelTable != NULL)
        return FALSE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR);
    if (IS_INTRESOURCE(lpszResourceName))
        m_hAccelTable = ::LoadAcceleratorsW(hInst, reinterpret_cast<LPCWSTR>(lpszResourceName));
    else
        m_hAccelTable = ::LoadAcceleratorsW(hInst, AfxGbkToWide(lpszResourceName).c_str());
    return m_hAccelTable != NULL;
}

// A missing menu fails the load through Create, while a missing title string or accelerator table
// does not.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    LPCTSTR lpszClass = GetIconWndClass(dwDefaultStyle, nIDResource);
    // The title is the first field of the resource's string.
    CString strFullString;
    // With the string "Editor\nDoc" the title becomes "Editor". Without a string, a title set
    // earlier through SetTitle stays.
    if (AfxLoadChainString(nIDResource, strFullString))
        AfxExtractSubString(m_strTitle, strFullString, 0, '\n');
    // A copy, because Create assigns the text it receives to m_strTitle and must not read from the
    // member it is overwriting.
    CString strTitle = m_strTitle;
    if (!Create(lpszClass, strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0L,
                pContext))
        return FALSE;
    // Remembered so that OnUpdateFrameMenu(NULL) and OnDestroy can return to it after another menu
    // was shown.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    LoadAccelTable(MAKEINTRESOURCE(nIDResource));
    // Without a context nobody else sends the views their first update.
    if (pContext == NULL)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    CCreateContext* pContext = lpcs != NULL ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : NULL;
    return OnCreateHelper(lpcs, pContext);
}

// Returning -1 makes the system abandon the window, so CreateEx fails. The client is made before
// RecalcLayout, which needs the pane to exist to give it the space the bars leave.
int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    // The idle message shows once the frame runs.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

// A frame without a context or view class is valid and simply has no view; only a view that was
// asked for and failed stops the creation.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext != NULL && pContext->m_pNewViewClass != NULL)
    {
        if (CreateView(pContext, AFX_IDW_PANE_FIRST) == NULL)
            return FALSE;
    }
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (pContext == NULL || pContext->m_pNewViewClass == NULL)
        return NULL;
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    // The runtime class may name any CObject; one that is no window is deleted here, and a NULL
    // result passes through the delete harmlessly.
    if (pObject == NULL || !pObject->IsKindOf(RUNTIME_CLASS(CWnd)))
    {
        delete pObject;
        return NULL;
    }
    CWnd* pView = static_cast<CWnd*>(pObject);
    // A view that fails has deleted itself (its PostNcDestroy); another window has not.
    BOOL bSelfDeleting = pView->IsKindOf(RUNTIME_CLASS(CView));
    // Made with an empty rectangle, because the layout places the pane later. Whether the view
    // deletes itself had to be asked before this call, as the object may be gone after it.
    if (!pView->Create(NULL, NULL, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext))
    {
        if (!bSelfDeleting)
            delete pView;
        return NULL;
    }
    return pView;
}

// Call it after the frame and its views exist. With bMakeVisible FALSE the view is still chosen
// and the caption written, but the first update and the showing are left out.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* pView = NULL;
    // pView stays NULL when a view was active already, so the activation calls further down go
    // only to a view chosen here.
    if (GetActiveView() == NULL)
    {
        CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pWnd != NULL && pWnd->IsKindOf(RUNTIME_CLASS(CView)))
        {
            pView = static_cast<CView*>(pWnd);
            // No notification yet: OnActivateView follows below, once the view had its first
            // update and the frame is shown.
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible)
    {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (pView != NULL)
            pView->OnActivateFrame(WA_INACTIVE, this);
        // The main window shows as the program was started (once).
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        if (pApp != NULL && pApp->m_pMainWnd == this)
        {
            nCmdShow = pApp->m_nCmdShow;
            pApp->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (pView != NULL)
            pView->OnActivateView(TRUE, pView, pView);
    }
    if (pDoc != NULL)
        pDoc->UpdateFrameCounts();
    // Comes last because the caption takes its document from the active view set above.
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // For -1 a hidden frame is shown normally and a minimized one restored. A visible, unminimized
    // frame keeps -1, which skips ShowWindow but still brings it to the top.
    if (nCmdShow == -1)
    {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    // The states that hide, minimize or show without activating must not raise the frame, and a
    // child frame is not raised here either.
    if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_SHOWNA &&
        nCmdShow != SW_SHOWNOACTIVATE && GetParent() == NULL)
        ::BringWindowToTop(m_hWnd);
}

// ---- Active view and document -------------------------------------------------------------

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // Cleared before the old view is told, so that a nested SetActiveView from its handler can be
    // recognised by a non-NULL value. The nested choice then wins over pViewNew.
    m_pViewActive = NULL;
    if (bNotify && pViewOld != NULL)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    // The old view's handler may have activated another one.
    if (m_pViewActive != NULL)
        return;
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew != NULL)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* pView = GetActiveView();
    return pView != NULL ? pView->GetDocument() : NULL;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

// ---- Title --------------------------------------------------------------------------------

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Frames without this style keep the caption they were given.
    if ((GetStyle() & FWS_ADDTOTITLE) == 0)
        return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument != NULL)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(NULL);
}

// With the title "Editor" and the document "Notes" the caption is "Notes - Editor" under
// FWS_PREFIXTITLE, else "Editor - Notes". A NULL name gives just "Editor".
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
    CString strText;
    if (GetStyle() & FWS_PREFIXTITLE)
    {
        if (lpszDocName != NULL)
        {
            strText = lpszDocName;
            strText += " - ";
        }
        strText += m_strTitle;
    }
    else
    {
        strText = m_strTitle;
        if (lpszDocName != NULL)
        {
            strText += " - ";
            strText += lpszDocName;
        }
    }
    // Only a change is written (no flicker of the caption).
    CString strOld;
    GetWindowText(strOld);
    if (strOld != strText)
        SetWindowText(strText);
}

// ---- Menus and accelerators ---------------------------------------------------------------

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    return m_hAccelTable;
}

// NULL stands for the frame's own menu. SetMenu does not destroy the menu it replaces, so an
// alternative menu remains its owner's to free.
void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    if (hMenuAlt == NULL)
        hMenuAlt = m_hMenuDefault;
    if (hMenuAlt != NULL && ::GetMenu(m_hWnd) != hMenuAlt)
        ::SetMenu(m_hWnd, hMenuAlt);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Other messages skip the table. TRUE tells the message loop that the key became a command and
    // must not be dispatched again.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
    {
        HACCEL hAccel = GetDefaultAccelerator();
        return hAccel != NULL && ::TranslateAcceleratorW(m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // The items of the system menu belong to the system and have no command handlers to ask.
    if (bSysMenu || pPopupMenu == NULL)
        return;
    AfxUpdateMenuCmdUI(pPopupMenu, this, m_bAutoMenuEnable);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    // Windows reports a closed menu with this pair of values, not with an item id.
    if (nFlags == 0xFFFF && hSysMenu == NULL)
    {
        // The menu closed: back to the idle message.
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
        SendMessage(WM_SETMESSAGESTRING, (WPARAM)m_nIDTracking);
        return;
    }
    // Separators, popups and id 0 clear the text. System command ids drop their low four bits,
    // which Windows uses itself: SC_CLOSE, 0xF060, becomes 0xEF00 + 6 = 0xEF06.
    if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP)))
        m_nIDTracking = 0;
    else if (nItemID >= 0xF000 && nItemID < 0xF1F0)
        m_nIDTracking = 0xEF00 + ((nItemID - 0xF000) >> 4); // the prompts of system commands
    else
        m_nIDTracking = nItemID;
    // Moving within the same item would otherwise write the same prompt again.
    if (m_nIDTracking != m_nIDLastMessage)
        SendMessage(WM_SETMESSAGESTRING, (WPARAM)m_nIDTracking);
}

// ---- Status bar messages ------------------------------------------------------------------

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // The text must be sent, not posted: the pointer only has to stay valid until SendMessage
    // returns.
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SendMessage(WM_SETMESSAGESTRING, (WPARAM)nID);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    rMessage.Empty();
    if (nID == 0)
        return;
    // The result stays empty if the string has no text.
    CString strFull = AfxLoadFrameworkString(nID);
    // Only the prompt: the tip after '\n' is for tooltips.
    AfxExtractSubString(rMessage, strFull, 0, '\n');
}

CWnd* CFrameWnd::GetMessageBar()
{
    return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
}

// A text in lParam wins over the id in wParam, and both zero clear the pane. The id is recorded
// even without a status bar, so the return value and the test in OnMenuSelect stay consistent.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT nIDLast = m_nIDLastMessage;
    CWnd* pMessageBar = GetMessageBar();
    if (pMessageBar != NULL)
    {
        CString strMessage;
        if (lParam != 0)
            strMessage = reinterpret_cast<LPCTSTR>(lParam);
        else if (wParam != 0)
            GetMessageString((UINT)wParam, strMessage);
        if (pMessageBar->IsKindOf(RUNTIME_CLASS(CStatusBar)))
        {
            CStatusBar* pStatusBar = static_cast<CStatusBar*>(pMessageBar);
            // The text goes into the separator pane wherever it stands; a bar without one uses
            // pane 0.
            int nIndex = pStatusBar->CommandToIndex(ID_SEPARATOR);
            pStatusBar->SetPaneText(nIndex >= 0 ? nIndex : 0, strMessage);
        }
        else
            pMessageBar->SetWindowText(strMessage);
    }
    m_nIDLastMessage = (UINT)wParam;
    m_nIDTracking = (UINT)wParam;
    return (LRESULT)nIDLast;
}

// The lowest bit of GetKeyState is the toggle state, not whether the key is held down. Ids outside
// the four are passed on to other handlers.
void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    UINT nVK;
    switch (pCmdUI->m_nID)
    {
    case ID_INDICATOR_CAPS:
        nVK = VK_CAPITAL;
        break;
    case ID_INDICATOR_NUM:
        nVK = VK_NUMLOCK;
        break;
    case ID_INDICATOR_SCRL:
        nVK = VK_SCROLL;
        break;
    case ID_INDICATOR_KANA:
        nVK = VK_KANA;
        break;
    default:
        pCmdUI->ContinueRouting();
        return;
    }
    // The pane shows its name while the key is on.
    pCmdUI->Enable(::GetKeyState((int)nVK) & 1);
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    NMTTDISPINFOW* pInfo = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    UINT_PTR nID = pNMHDR->idFrom;
    // With this flag idFrom holds the tool's window handle, so the command id is read from that
    // window.
    if (pInfo->uFlags & TTF_IDISHWND)
        nID = (UINT_PTR)::GetDlgCtrlID(reinterpret_cast<HWND>(nID));
    if (nID == 0)
        return FALSE;
    // The tip is the part of the command's string after '\n'.
    CString strFull = AfxLoadFrameworkString((UINT)nID);
    CString strTip;
    // A string without a second part has no tip; FALSE leaves the request to other handlers.
    if (!AfxExtractSubString(strTip, strFull, 1, '\n'))
        return FALSE;
    std::wstring strWide = AfxGbkToWide(strTip);
    // One place is kept for the terminator. szText holds 80 characters, so a tip of 100 is cut to
    // 79 before wcscpy, which checks no length.
    size_t nMax = sizeof(pInfo->szText) / sizeof(pInfo->szText[0]) - 1;
    if (strWide.size() > nMax)
        strWide.resize(nMax);
    wcscpy(pInfo->szText, strWide.c_str());
    pInfo->lpszText = pInfo->szText;
    *pResult = 0;
    // The tip window sits above the bars.
    ::SetWindowPos(pNMHDR->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
    return TRUE;
}

// ---- Control bars -------------------------------------------------------------------------

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

// The rectangle is not used; a bar's place follows from its edge and its dock order. A bar without
// a window is ignored.
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT)
{
    if (pBar == NULL || pBar->GetSafeHwnd() == NULL)
        return;
    DWORD dwAlign = 0;
    switch (nDockBarID)
    {
    case AFX_IDW_DOCKBAR_TOP:
        dwAlign = CBRS_ALIGN_TOP;
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        dwAlign = CBRS_ALIGN_BOTTOM;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        dwAlign = CBRS_ALIGN_LEFT;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        dwAlign = CBRS_ALIGN_RIGHT;
        break;
    default:
    {
        // The first edge both allow, else the edge the bar has now.
        DWORD dwAllowed = pBar->GetEnabledDocking() & m_dwDockStyle;
        // The order of this array is the preference. If bar and frame share only left and bottom,
        // bottom is chosen because it comes first.
        const DWORD order[] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
        for (DWORD dwEdge : order)
        {
            if (dwAllowed & dwEdge)
            {
                dwAlign = dwEdge;
                break;
            }
        }
        if (dwAlign == 0)
            dwAlign = pBar->GetBarStyle() & CBRS_ALIGN_ANY;
        break;
    }
    }
    // No edge was found in either way, so the bar keeps its style and order.
    if (dwAlign == 0)
        return;
    // The border line faces the view.
    DWORD dwStyle = pBar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
    // Each of these styles combines an alignment with a border, which is why the old bits of both
    // kinds were cleared above.
    switch (dwAlign)
    {
    case CBRS_ALIGN_TOP:
        dwStyle |= CBRS_TOP;
        break;
    case CBRS_ALIGN_BOTTOM:
        dwStyle |= CBRS_BOTTOM;
        break;
    case CBRS_ALIGN_LEFT:
        dwStyle |= CBRS_LEFT;
        break;
    default:
        dwStyle |= CBRS_RIGHT;
        break;
    }
    pBar->SetBarStyle(dwStyle);
    // Inside the bars docked before (a bar docked again moves inwards).
    static UINT s_nNextDockOrder = 0;
    // The counter is shared by all frames; that does no harm, since only the relative order of the
    // bars in one frame matters.
    pBar->m_nDockOrder = ++s_nNextDockOrder;
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (pBar == NULL || pBar->GetSafeHwnd() == NULL)
        return;
    ::SetWindowPos(pBar->m_hWnd, NULL, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // The visibility changes at once; only the layout can wait for idle time, which lets several
    // changes share one pass.
    if (bDelay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

// Looks at direct children only. Ids are compared as 16-bit values, so an nID above 0xFFFF finds
// nothing.
CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    if (m_hWnd == NULL)
        return NULL;
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != NULL; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        if ((UINT)(WORD)::GetDlgCtrlID(hWndChild) != nID)
            continue;
        // The permanent lookup finds windows that have a lasting C++ object and makes no temporary
        // one. Another kind of window with the same id does not end the search.
        CWnd* pWnd = CWnd::FromHandlePermanent(hWndChild);
        if (pWnd != NULL && pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)))
            return static_cast<CControlBar*>(pWnd);
    }
    return NULL;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    // The menu command and the bar share one id, so the command id finds the bar directly.
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (pBar == NULL)
    {
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(pBar->IsVisible());
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    // Without such a bar the command counts as unhandled and goes on to the next handler.
    CControlBar* pBar = GetControlBar(nID);
    if (pBar == NULL)
        return FALSE;
    ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                               LPCRECT lpRectClient, BOOL bStretch)
{
    AfxRepositionBars(this, nIDFirst, nIDLast, nIDLeftOver, nFlags, lpRectParam, lpRectClient, bStretch);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving the children can cause messages that ask for a layout again; the flag stops that
    // recursion. Before the window exists there is nothing to place.
    if (m_hWnd == NULL || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    // The range covers every 16-bit child id. The first pane gets what the bars leave, less the
    // space in m_rectBorder.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify)
{
    // Bits add up until the next idle pass: with bNotify they are 8 | 4 = 12, and repeated
    // requests still cause one layout.
    m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (m_nIdleFlags & idleMenu)
        OnUpdateFrameMenu(NULL);
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (m_nIdleFlags & idleLayout)
        RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    m_nIdleFlags = 0;
    return 0;
}

// ---- Commands -----------------------------------------------------------------------------

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active view first (and through it the document and its template).
    CView* pView = GetActiveView();
    // The first handler that returns TRUE ends the route, so a view can take over a command that
    // the frame or the application handles too.
    if (pView != NULL && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Asked last, so its standard commands act only when nobody before it handled them.
    return AfxGetDocManager()->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- Window messages ----------------------------------------------------------------------

void CFrameWnd::OnClose()
{
    CDocument* pDocument = GetActiveDocument();
    // A refusal here leaves everything open, so it has to come before any step that closes or
    // saves something.
    if (pDocument != NULL && !pDocument->CanCloseFrame(this))
        return;

    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL && pApp->m_pMainWnd == this)
    {
        // Settings are written before the documents close, and a cancelled save prompt stops the
        // close before either happens.
        CDocManager* pManager = AfxGetDocManager();
        // Documents the frame does not show are asked too.
        if (pDocument == NULL && !pManager->SaveAllModified())
            return;
        if (!AfxIsUnregistering())
            pManager->SaveStdProfileSettings();
        // The frame may be deleted during this call. Until the comparison below has passed, only
        // pApp may be read; this serves merely as a pointer value there.
        pManager->CloseAllDocuments(FALSE);
        // Closing the documents took the frame with it (the object is gone too).
        if (pApp->m_pMainWnd != this)
            return;
    }

    if (pDocument != NULL && pDocument->m_bAutoDelete)
    {
        // The document closes its frames (this one included) and itself.
        pDocument->PreCloseFrame(this);
        pDocument->OnCloseDocument();
        return;
    }
    // Reached without a document or with one that outlives its frames. Destroying the window leads
    // to PostNcDestroy, which deletes the object.
    DestroyWindow();
}

// The system destroys the menu attached to a dying window. Putting the default one back has that
// one freed and spares an alternative menu that others still own.
void CFrameWnd::OnDestroy()
{
    // The menu the frame was made with goes with the window.
    if (m_hMenuDefault != NULL && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    CWnd::OnDestroy();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame has no client area worth dividing; the size message on restoring brings
    // the layout back.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
    // The view covers the client and paints itself.
    if (m_pViewActive != NULL)
        return TRUE;
    return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // The frame passes the focus on, so that keys reach the view after a click on the frame or a
    // switch of windows.
    if (m_pViewActive != NULL && m_pViewActive->GetSafeHwnd() != NULL)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    CView* pActiveView = GetActiveView();
    if (pActiveView != NULL)
    {
        // The view hears of every state, including deactivation, where a form view stores its
        // focused control. This must come before OnActivateView, which may move the focus.
        pActiveView->OnActivateFrame(nState, this);
        // A frame activated while minimized has no visible view to activate.
        if (nState != WA_INACTIVE && !bMinimized)
            pActiveView->OnActivateView(TRUE, pActiveView, pActiveView);
    }
}
