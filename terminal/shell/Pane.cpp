/*
 * Supplies the behaviour that the panes share: popup menus, a reply buffer for network requests,
 * scroll bars made as child windows, and the hand-over of typed codes to one entry popup. Menus
 * are counted per pane type and borrow popups from the frame service, which have to be detached
 * before a menu is destroyed. Replies arrive as window messages and end in the buffer through
 * OnRequestResult. Resizing and scroll messages run through common bar helpers that keep the
 * corner box and the layout in step. Creating or destroying a pane moves a generation counter, by
 * which cached pane lists are known to be out of date.
 */
#include "Pane.h"

#include "DialogHelpers.h"
#include "Dc.h"
#include "Document.h"
#include "ExSplitterWnd.h"
#include "FrameWnd.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "PaneServices.h"
#include "ResourceChain.h"
#include "ScrollBar.h"
#include "TimerManager.h"
#include "WinApp.h"
#include "WinThread.h"
#include "KelvoraDefs.h"
#include <climits>
#include <cstring>

namespace
{
// Compared for change only: one creation moves it by 2, so it is no count of panes.
LONG s_nPaneGeneration = 0;
}

LONG CPane::GetGeneration()
{
    return s_nPaneGeneration;
}

IMPLEMENT_SERIAL(CPane, CFormView, 0)

namespace
{
// One menu per pane type and the number of panes holding it. hMenu may be NULL while nCount is
// above zero, since a type without a menu is counted as well.
struct SharedMenu
{
    HMENU hMenu;
    int nCount;
};
SharedMenu s_menus[PANE_TYPE_COUNT] = {};

// Indexed by PaneType, so the order must follow its values; 0 means that the type has no menu.
const UINT kTypeMenuIds[PANE_TYPE_COUNT] = {134, 166, 118, 226, 3048, 0};

HMENU LoadMenuResource(UINT nMenuId)
{
    if (nMenuId == 0)
        return NULL;
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nMenuId), RT_MENU);
    return hInst != NULL ? ::LoadMenu(hInst, MAKEINTRESOURCE(nMenuId)) : NULL;
}

// TRUE when the menu holds an item that is no separator.
BOOL HasRealItem(HMENU hMenu)
{
    // A NULL menu gives 0 and a failed count gives -1; both skip the loop and answer FALSE.
    int nCount = hMenu != NULL ? ::GetMenuItemCount(hMenu) : 0;
    for (int i = 0; i < nCount; i++)
    {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE;
        if (::GetMenuItemInfoA(hMenu, i, TRUE, &info) && !(info.fType & MFT_SEPARATOR))
            return TRUE;
    }
    return FALSE;
}

// Recognises by handle the popups that pane menus only borrow from the frame service. Without a
// service nothing counts as borrowed.
BOOL IsFramePopup(HMENU hMenu)
{
    // A plain item has a NULL submenu and the service may return NULL for a popup it lacks;
    // without this check the two would match.
    if (hMenu == NULL || GpPaneFrameService == NULL)
        return FALSE;
    CString strText;
    return hMenu == GpPaneFrameService->GetDynamicQuoteMenu() ||
           hMenu == GpPaneFrameService->GetNewsSourceMenu(strText) ||
           hMenu == GpPaneFrameService->GetNewsQueryMenu(strText) || hMenu == GpPaneFrameService->GetOutsideInfoMenu();
}

const char kOutsideInfoText[] = "Salmerik资讯";

// The news menu: item 0 the news sources, item 2 the news queries, and the
// outside information at 3 when it holds anything.
void PatchNewsMenu(HMENU hMenu)
{
    // The popup shown to the user is the first submenu of the loaded menu, so positions count
    // within that.
    HMENU hSub = ::GetSubMenu(hMenu, 0);
    if (hSub == NULL || GpPaneFrameService == NULL)
        return;
    CString strSource, strQuery;
    HMENU hSource = GpPaneFrameService->GetNewsSourceMenu(strSource);
    HMENU hQuery = GpPaneFrameService->GetNewsQueryMenu(strQuery);
    HMENU hOutside = GpPaneFrameService->GetOutsideInfoMenu();
    // Replacing keeps the number of items, so positions 0 and 2 stay right. The insertion at 3
    // comes last and shifts only the items behind it.
    if (hSource != NULL)
        Gf_ReplaceMenuItemWithPopup(hSub, 0, hSource, strSource);
    if (hQuery != NULL)
        Gf_ReplaceMenuItemWithPopup(hSub, 2, hQuery, strQuery);
    if (HasRealItem(hOutside))
        ::InsertMenuA(hSub, 3, MF_BYPOSITION | MF_POPUP | MF_STRING, (UINT_PTR)hOutside, kOutsideInfoText);
}

// Hangs the frame's quote popup on the first item. The NULL text makes the replacement keep the
// item's present wording.
void PatchQuoteItem(HMENU hMenu)
{
    HMENU hSub = ::GetSubMenu(hMenu, 0);
    HMENU hQuote = GpPaneFrameService != NULL ? GpPaneFrameService->GetDynamicQuoteMenu() : NULL;
    if (hSub != NULL && hQuote != NULL)
        Gf_ReplaceMenuItemWithPopup(hSub, 0, hQuote, NULL);
}

void DestroyPaneMenu(HMENU hMenu)
{
    if (hMenu == NULL)
        return;
    // DestroyMenu takes submenus along, so the borrowed popups must come out first; otherwise the
    // frame would be left with dead handles.
    Gf_DetachFramePopups(hMenu);
    ::DestroyMenu(hMenu);
}

const char kPacketLost[] = "数据包丢失,请重试!";
} // namespace

void Gf_DetachFramePopups(HMENU hMenu)
{
    HMENU hSub = hMenu != NULL ? ::GetSubMenu(hMenu, 0) : NULL;
    if (hSub == NULL)
        return;
    // Counting down keeps the positions still to be visited valid: with frame popups at 0, 2 and
    // 3, removing 3 leaves 0 and 2 where they were.
    for (int i = ::GetMenuItemCount(hSub) - 1; i >= 0; i--)
    {
        if (IsFramePopup(::GetSubMenu(hSub, i)))
            ::RemoveMenu(hSub, i, MF_BYPOSITION);
    }
}

// Replaces an item by a popup at the same position. The popup stays the property of whoever passed
// it in, and a NULL text keeps the old wording.
void Gf_ReplaceMenuItemWithPopup(HMENU hSubMenu, int nPos, HMENU hPopup, LPCTSTR lpszText)
{
    // Only an existing item can be replaced: in a menu of 3 items, position 3 changes nothing.
    if (hSubMenu == NULL || hPopup == NULL || nPos >= ::GetMenuItemCount(hSubMenu))
        return;
    CString strText;
    if (lpszText != NULL)
        strText = lpszText;
    else
    {
        // Read before the item is removed below, since its text goes with it; at most 255 bytes
        // are kept.
        char szText[256] = "";
        ::GetMenuStringA(hSubMenu, nPos, szText, sizeof(szText), MF_BYPOSITION);
        strText = szText;
    }
    // A popup that is not ours is removed, not destroyed; our own item goes.
    if (IsFramePopup(::GetSubMenu(hSubMenu, nPos)) || ::GetSubMenu(hSubMenu, nPos) == hPopup)
        ::RemoveMenu(hSubMenu, nPos, MF_BYPOSITION);
    else
        ::DeleteMenu(hSubMenu, nPos, MF_BYPOSITION);
    ::InsertMenuA(hSubMenu, nPos, MF_BYPOSITION | MF_POPUP | MF_STRING, (UINT_PTR)hPopup, strText);
}

// clang-format off
BEGIN_MESSAGE_MAP(CPane, CFormView)
    ON_WM_CTLCOLOR()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_TIMER()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_CHAR()
    ON_MESSAGE(WM_NETREQ_RESULT, OnNetRequestResult)
    ON_MESSAGE(WM_NETREQ_PROGRESS, OnNetRequestProgress)
    ON_MESSAGE(WM_NETREQ_STATUS, OnNetRequestStatus)
END_MESSAGE_MAP()
// clang-format on

CPane::CPane() : CFormView(PANE_DEFAULT_TEMPLATE)
{
    CommonConstruct();
}

CPane::CPane(UINT nIDTemplate) : CFormView(nIDTemplate)
{
    CommonConstruct();
}

// Makes a pane with a menu of its own, held in both handles. If the menu can't be loaded, the
// shared base menu taken by CommonConstruct stays in use.
CPane::CPane(int /*nIgnored*/, UINT nMenuId, int nBarWidth) : CFormView(PANE_DEFAULT_TEMPLATE)
{
    CommonConstruct();
    // A width of 0 or less keeps the system's scroll bar width set by CommonConstruct.
    if (nBarWidth > 0)
        m_nBarWidth = nBarWidth;
    HMENU hMenu = LoadMenuResource(nMenuId);
    if (hMenu != NULL)
    {
        m_hClickMenu = hMenu;
        m_hContextMenu = hMenu;
    }
}

// Brings the members to a known state for each constructor. A failed buffer allocation doesn't
// fail the construction.
void CPane::CommonConstruct()
{
    m_nReplyCapacity = PANE_REPLY_BUFFER_SIZE;
    m_pReplyBuffer = (char*)NetMemAlloc(m_nReplyCapacity, 1);
    // Capacity 0 makes OnRequestResult try the allocation again when a reply with a length is
    // announced.
    if (m_pReplyBuffer == NULL)
        m_nReplyCapacity = 0;
    m_nReplyLength = 0;
    m_nTransferMode = 0;
    m_bLinked = TRUE;
    m_hContextMenu = NULL;
    m_hHorzBar = m_hVertBar = m_hSizeBox = NULL;
    m_nPaneType = PANE_TYPE_BASE;
    m_nBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    m_bLayoutGuard = FALSE;
    m_bScrolling = FALSE;
    m_hClickMenu = NULL;
    m_nMenuType = PANE_TYPE_BASE;
    // Must be FALSE before LoadPaneMenu, which first gives back what the pane holds and would
    // otherwise lower a count that this pane never raised.
    m_bHoldsMenu = FALSE;
    LoadPaneMenu(PANE_TYPE_BASE);
}

CPane::~CPane()
{
    // Counted here as well as in OnDestroy, because pointers to the object become invalid only
    // now.
    s_nPaneGeneration++;
    // A view is deleted after its window is gone: the units went with WM_DESTROY.
    if (GpTimerManager != NULL && m_hWnd != NULL)
        GpTimerManager->DeleteUnit(this);
    // The click menu goes first, while the shared entry that m_hContextMenu may fall back to is
    // still held.
    ReleaseClickMenu();
    ReleasePaneMenu();
    NetMemFree(m_pReplyBuffer);
    m_pReplyBuffer = NULL;
}

// ---- Shared menus ---------------------------------------------------------------------------

UINT CPane::MenuIdOfType(PaneType nType)
{
    return nType >= 0 && nType < PANE_TYPE_COUNT ? kTypeMenuIds[nType] : 0;
}

HMENU CPane::GetSharedMenu(PaneType nType)
{
    // The handle is shared and lasts only while some pane counts in this type; callers must not
    // destroy it.
    return nType >= 0 && nType < PANE_TYPE_COUNT ? s_menus[nType].hMenu : NULL;
}

int CPane::GetSharedMenuCount(PaneType nType)
{
    return nType >= 0 && nType < PANE_TYPE_COUNT ? s_menus[nType].nCount : 0;
}

// Switches the pane to the shared menu of a type and counts it there. A type out of range leaves
// the pane's current menu in place.
void CPane::LoadPaneMenu(PaneType nType)
{
    if (nType < 0 || nType >= PANE_TYPE_COUNT)
        return;
    SharedMenu& entry = s_menus[nType];
    // The first pane of a type loads the menu. News and quote menus are patched then, while the
    // base menu gets the quote popup each time it is taken while already loaded. Repeating that is
    // harmless to the popup, as the replacement detaches a frame popup without destroying it.
    if (entry.hMenu == NULL)
    {
        entry.hMenu = LoadMenuResource(kTypeMenuIds[nType]);
        if (nType == PANE_TYPE_NEWS)
            PatchNewsMenu(entry.hMenu);
        else if (nType == PANE_TYPE_QUOTE)
            PatchQuoteItem(entry.hMenu);
    }
    else if (nType == PANE_TYPE_BASE)
        PatchQuoteItem(entry.hMenu);
    // The pane counts in one type at a time.
    ReleasePaneMenu();
    m_hContextMenu = entry.hMenu;
    // Raised even when the load failed, to match the decrement in ReleasePaneMenu.
    entry.nCount++;
    m_nMenuType = nType;
    m_bHoldsMenu = TRUE;
}

void CPane::ReleasePaneMenu()
{
    // Makes a second release do nothing, so one pane can't lower the count twice.
    if (!m_bHoldsMenu)
        return;
    m_bHoldsMenu = FALSE;
    SharedMenu& entry = s_menus[m_nMenuType];
    // The last holder destroys the menu, and the NULL handle makes the next LoadPaneMenu load it
    // afresh. With two news panes, the first release leaves the count at 1 and the menu standing.
    if (--entry.nCount <= 0)
    {
        entry.nCount = 0;
        DestroyPaneMenu(entry.hMenu);
        entry.hMenu = NULL;
    }
}

void CPane::ReleaseClickMenu()
{
    if (m_hClickMenu == NULL)
        return;
    // Both members may name the same menu, so the context handle moves to the shared menu, or to
    // NULL, before that menu is destroyed.
    if (m_hContextMenu == m_hClickMenu)
        m_hContextMenu = m_bHoldsMenu ? s_menus[m_nMenuType].hMenu : NULL;
    DestroyPaneMenu(m_hClickMenu);
    m_hClickMenu = NULL;
}

BOOL CPane::IsClassNamed(LPCSTR lpszClassName) const
{
    // Climbs from the object's actual class to the root, so a class derived from CNewsPane also
    // answers to "CNewsPane".
    for (CRuntimeClass* pClass = GetRuntimeClass(); pClass != NULL; pClass = pClass->GetBaseClass())
    {
        if (strcmp(pClass->m_lpszClassName, lpszClassName) == 0)
            return TRUE;
    }
    return FALSE;
}

// Chooses by class, not by m_nPaneType. The result 0 makes ShowContextMenu do nothing.
UINT CPane::MenuIdOfClass() const
{
    if (IsClassNamed("CQuotePane"))
        return 166;
    if (IsClassNamed("CNewsPane"))
        return 118;
    if (IsClassNamed("CGraphPane"))
        return 226;
    if (IsClassNamed("CEmptyPane"))
        return 134;
    return 0;
}

// Panes outside these three classes report progress with an empty label.
CString CPane::ProgressLabelOfClass() const
{
    if (IsClassNamed("CQuotePane"))
        return CString("报价取数");
    if (IsClassNamed("CNewsPane"))
        return CString("新闻取数");
    if (IsClassNamed("CGraphPane"))
        return CString("图表取数");
    return CString();
}

// Loads a fresh menu for each click, so it carries the frame's popups as they are now. The menu
// stays in m_hClickMenu until the next click or the destructor, not just while it is on screen.
void CPane::ShowContextMenu(CPoint point)
{
    UINT nMenuId = MenuIdOfClass();
    if (nMenuId == 0)
        return;
    HMENU hMenu = LoadMenuResource(nMenuId);
    if (hMenu == NULL)
        return;
    // Done only after the new menu has loaded, so a failed load leaves the previous one intact.
    ReleaseClickMenu();
    m_hClickMenu = hMenu;
    m_hContextMenu = hMenu;
    if (nMenuId == 118)
        PatchNewsMenu(hMenu);
    else if (nMenuId == 166 || nMenuId == 134)
        PatchQuoteItem(hMenu);
    HMENU hSub = ::GetSubMenu(hMenu, 0);
    if (hSub == NULL)
        return;
    ClientToScreen(&point);
    // Derived panes adjust the popup after patching, when the item positions are settled.
    OnPrepareContextMenu(hSub);
    CWnd* pMain = AfxGetMainWnd();
    Gf_TrackPaneMenu(hSub, TPM_LEFTBUTTON, point.x, point.y, pMain != NULL ? pMain->m_hWnd : m_hWnd);
}

// ---- Pane operations ------------------------------------------------------------------------

int CPane::GetGoodsIds(CWordArray&)
{
    return 0;
}

void CPane::SetColorStyle(int nStyle)
{
    // The three names are function pointers that may be unset; an unset one is passed over and the
    // others still run.
    if (Gf_SetQuoteColorStyle != NULL)
        Gf_SetQuoteColorStyle(nStyle);
    if (ApplyNewsStylePreset != NULL)
        ApplyNewsStylePreset(nStyle);
    if (Gf_SetGraphSysStyle != NULL)
        Gf_SetGraphSysStyle(nStyle);
}

PaneType CPane::GetPaneType()
{
    return m_nPaneType;
}

void CPane::DrawActiveFrame(BOOL bActive)
{
    CWnd* pParent = GetParent();
    // During teardown the parent may already be gone, and a pane may sit in another kind of
    // window. The class check also makes the cast below valid.
    if (pParent == NULL || !::IsWindow(pParent->m_hWnd) || !pParent->IsKindOf(RUNTIME_CLASS(CExSplitterWnd)))
        return;
    ((CExSplitterWnd*)pParent)->DrawActiveFrame(this, bActive);
}

void CPane::OnReceive(BYTE, void*) {}

void CPane::OnQuotePacket(BOOL) {}

void CPane::OnKeyboardInput(LPCTSTR) {}
void CPane::OnPrepareContextMenu(HMENU) {}
void CPane::Refresh() {}

// Fetches a finished reply into m_pReplyBuffer. The result is 1 only when m_nReplyLength bytes
// were read there; a status other than 1 leaves the buffer and the length untouched.
int CPane::OnRequestResult(int nStatus, int nLength)
{
    if (nStatus != 1)
        return 0;
    // The buffer only grows: at capacity 1000, a reply of 1500 brings a new block of 1500, which a
    // later reply of 200 reuses. The old bytes needn't be copied. Testing nLength first keeps a
    // negative length from turning into a huge unsigned one.
    if (nLength > 0 && m_nReplyCapacity < (UINT)nLength)
    {
        // A failed allocation keeps the old buffer.
        char* pNew = (char*)NetMemAlloc((unsigned long)nLength, 1);
        if (pNew == NULL)
            return 0;
        NetMemFree(m_pReplyBuffer);
        m_pReplyBuffer = pNew;
        m_nReplyCapacity = (UINT)nLength;
    }
    // The buffer can still be missing here when the constructor's allocation failed and the
    // announced length is 0 or less.
    if (m_pReplyBuffer == NULL || GpKelvora == NULL)
    {
        m_nReplyLength = 0;
        return 0;
    }
    // Clears the whole capacity, so nothing of a longer earlier reply remains behind a shorter
    // one.
    memset(m_pReplyBuffer, 0, m_nReplyCapacity);
    int nResult = GpKelvora->GetResult(this, m_pReplyBuffer, m_nReplyCapacity, 2);
    if (nResult == KELVORA_LOST)
    {
        // Cleared before the message box opens, because its message loop can run other code of
        // this pane meanwhile.
        m_nReplyLength = 0;
        AfxMessageBox(kPacketLost, MB_OK);
        return 0;
    }
    if (nResult < 0)
    {
        // Nothing waiting, or a result longer than announced: nothing read.
        m_nReplyLength = 0;
        return 0;
    }
    m_nReplyLength = nResult;
    return 1;
}

// ---- Framework overrides --------------------------------------------------------------------

BOOL CPane::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, CCreateContext* pContext)
{
    dwStyle = (dwStyle & ~WS_BORDER) | WS_CLIPSIBLINGS;
    // Counted on both sides of the base call: a pane list built from within the creation is out of
    // date again once it ends, whether or not it succeeded.
    s_nPaneGeneration++;
    const BOOL bMade = CFormView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
    s_nPaneGeneration++;
    if (!bMade)
        return FALSE;
    // The view's own bars stay off: the pane has bars of its own.
    ShowScrollBar(SB_BOTH, FALSE);
    // While this flag is set, the scroll view's own bar update returns at once, so it doesn't
    // bring its bars back.
    m_bInsideUpdate = TRUE;
    return TRUE;
}

BOOL CPane::PreTranslateMessage(MSG* pMsg)
{
    return CFormView::PreTranslateMessage(pMsg);
}

// Offers the message to the nearest frame and then to the one around it; TRUE means that one of
// them has consumed it.
BOOL CPane::PreTranslateToFrames(MSG* pMsg)
{
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame == NULL)
        return FALSE;
    if (pFrame->PreTranslateMessage(pMsg))
        return TRUE;
    CFrameWnd* pOuter = pFrame->GetParentFrame();
    return pOuter != NULL && pOuter->PreTranslateMessage(pMsg);
}

void CPane::OnActivateView(BOOL bActivate, CView*, CView*)
{
    DrawActiveFrame(bActivate);
    // Leads to OnSetFocus, which passes the focus on to the pane's first child.
    if (bActivate)
        SetFocus();
}

void CPane::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
}

void CPane::Serialize(CArchive&) {}

void CPane::OnDraw(CDC*) {}

// The direct parent is the split window and the page is one level above; NULL when either is
// missing.
CWnd* CPane::GetPage() const
{
    CWnd* pParent = GetParent();
    return pParent != NULL ? pParent->GetParent() : NULL;
}

void CPane::NotePageChanged()
{
    CFrameWnd* pFrame = GetParentFrame();
    CDocument* pDoc = pFrame != NULL ? pFrame->GetActiveDocument() : NULL;
    if (pDoc != NULL)
        pDoc->SetModifiedFlag(TRUE);
}

HBRUSH CPane::GetBackgroundBrush()
{
    // A stock object is owned by the system, so the brush is never deleted.
    static HBRUSH s_hBrush = (HBRUSH)::GetStockObject(LTGRAY_BRUSH);
    return s_hBrush;
}

// ---- Messages ---------------------------------------------------------------------------------

HBRUSH CPane::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Only the form's own background gets this brush; controls keep the colours of the base class.
    if (nCtlColor == CTLCOLOR_DLG)
        return GetBackgroundBrush();
    return CFormView::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CPane::OnDestroy()
{
    // This and the removal of the timer units come before the base call, while the window handle
    // is still valid.
    s_nPaneGeneration++;
    if (GpTimerManager != NULL)
        GpTimerManager->DeleteUnit(this);
    CFormView::OnDestroy();
}

void CPane::OnSetFocus(CWnd*)
{
    DrawActiveFrame(TRUE);
    HWND hChild = ::GetWindow(m_hWnd, GW_CHILD);
    // This makes the pane lose the focus again at once, to its own child; OnKillFocus recognises
    // that case and leaves the frame drawn.
    if (hChild != NULL)
        ::SetFocus(hChild);
}

// Takes the active frame off unless the focus stays inside this pane. A NULL window, as when
// another program gets the focus, takes it off too.
void CPane::OnKillFocus(CWnd* pNewWnd)
{
    CFormView::OnKillFocus(pNewWnd);
    HWND hWnd = pNewWnd != NULL ? pNewWnd->m_hWnd : NULL;
    // Looks at the new focus window and up to three of its ancestors. For an edit field directly
    // in this pane, level 0 is the field and level 1 the pane, so the frame stays.
    for (int nLevel = 0; nLevel < 4 && hWnd != NULL; nLevel++)
    {
        if (hWnd == m_hWnd)
            return;
        // Finds only windows with a lasting C++ object. Others give NULL and the climb goes on,
        // while another pane ends it.
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd != NULL && pWnd->IsKindOf(RUNTIME_CLASS(CPane)))
            break;
        hWnd = ::GetParent(hWnd);
    }
    DrawActiveFrame(FALSE);
}

void CPane::OnRButtonDown(UINT nFlags, CPoint point)
{
    CFormView::OnRButtonDown(nFlags, point);
}

void CPane::OnRButtonUp(UINT nFlags, CPoint point)
{
    // Copied because the object may be deleted while the menu is open, and its members can't be
    // read after that.
    const HWND hWnd = m_hWnd;
    ShowContextMenu(point);
    // The menu's own message loop may have closed the page (the program ended
    // while the menu was open): the pane and this object are gone then.
    if (!::IsWindow(hWnd) || CWnd::FromHandlePermanent(hWnd) != this)
        return;
    CFormView::OnRButtonUp(nFlags, point);
}

void CPane::OnTimer(UINT_PTR nIDEvent)
{
    CFormView::OnTimer(nIDEvent);
}

void CPane::OnPaint()
{
    // Validates the pane's own update region only: the panes are not
    // clip-children windows, and a plain validation of the client area would
    // take the children's (the quote pane's grid) along, which then never paint.
    ::RedrawWindow(m_hWnd, NULL, NULL, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL CPane::OnEraseBkgnd(CDC*)
{
    // TRUE tells Windows that the background is dealt with, so nothing is filled before the pane's
    // content is drawn.
    return TRUE;
}

void CPane::OnSize(UINT nType, int cx, int cy)
{
    // Calls CView's handler directly and so bypasses the scroll view's, which would manage the
    // built-in bars.
    CView::OnSize(nType, cx, cy);
    // Contents scaled to fit the window need no scrolling, so this mode leaves the pane's bars
    // alone.
    if (GetMapMode() == MM_SCALETOFIT)
        SetScaleToFitSize(GetTotalSize());
    else
        RebuildOwnBars();
}

// ---- Own scroll bars ------------------------------------------------------------------------

HWND CPane::CreateOwnBar(UINT nID)
{
    // The control id identifies each bar, so a second request returns the existing window instead
    // of stacking another on it.
    HWND hExisting = ::GetDlgItem(m_hWnd, nID);
    if (hExisting != NULL)
        return hExisting;
    DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    if (nID == PANE_HSCROLL_ID)
        dwStyle |= SBS_HORZ;
    else if (nID == PANE_VSCROLL_ID)
        dwStyle |= SBS_VERT;
    else
        dwStyle |= SBS_SIZEBOX | WS_DISABLED;
    // Made at 1 x 1 pixel; UpdateScrollBarLayout gives it its real place.
    return ::CreateWindowExA(0, "SCROLLBAR", "", dwStyle, 0, 0, 1, 1, m_hWnd, (HMENU)(UINT_PTR)nID,
                             AfxGetInstanceHandle(), NULL);
}

// Takes the handle by reference so that the pane's member becomes NULL together with the window;
// elsewhere NULL stands for "no bar".
void CPane::DestroyOwnBar(HWND& hBar)
{
    if (hBar != NULL)
    {
        ::DestroyWindow(hBar);
        hBar = NULL;
    }
}

// Keeps the corner box present exactly while both bars are. TRUE means that a box was just made
// and a new layout is due; removing one returns FALSE.
BOOL CPane::SyncSizeBox()
{
    if (m_hHorzBar != NULL && m_hVertBar != NULL)
    {
        if (m_hSizeBox == NULL)
        {
            m_hSizeBox = CreateOwnBar(PANE_SIZE_BOX_ID);
            return m_hSizeBox != NULL;
        }
    }
    else
        DestroyOwnBar(m_hSizeBox);
    return FALSE;
}

// Places the bars along the bottom and right edges, leaving the corner free when both exist. In a
// client area of 200 x 100 with bars 17 wide, the horizontal one is 183 long at y 83, the vertical
// one 83 high at x 183, and the box fills the remaining 17 x 17.
void CPane::UpdateScrollBarLayout()
{
    if (m_hWnd == NULL)
        return;
    CRect rect;
    GetClientRect(&rect);
    int w = m_nBarWidth;
    if (m_hHorzBar != NULL)
    {
        int cx = rect.Width() - (m_hVertBar != NULL ? w : 0);
        ::MoveWindow(m_hHorzBar, rect.left, rect.bottom - w, cx, w, TRUE);
        ::ShowWindow(m_hHorzBar, SW_SHOW);
    }
    if (m_hVertBar != NULL)
    {
        int cy = rect.Height() - (m_hHorzBar != NULL ? w : 0);
        ::MoveWindow(m_hVertBar, rect.right - w, rect.top, w, cy, TRUE);
        ::ShowWindow(m_hVertBar, SW_SHOW);
    }
    if (m_hSizeBox != NULL)
    {
        ::MoveWindow(m_hSizeBox, rect.right - w, rect.bottom - w, w, w, TRUE);
        ::ShowWindow(m_hSizeBox, SW_SHOW);
    }
}

// Makes, resizes or removes the bars to fit the content size against the window. Throughout, a
// bar's position equals the distance its contents are scrolled, so each change of position goes
// with a ScrollWindow of the same amount.
void CPane::RebuildOwnBars()
{
    // Moving windows and scrolling in here can cause further size messages; the guard stops them
    // from starting a nested rebuild.
    if (m_bLayoutGuard || m_hWnd == NULL)
        return;
    m_bLayoutGuard = TRUE;
    CRect rectWnd;
    GetWindowRect(&rectWnd);
    CSize sizeTotal = m_totalDev;
    int nExcessX = sizeTotal.cx - rectWnd.Width();
    int nExcessY = sizeTotal.cy - rectWnd.Height();
    int w = m_nBarWidth;

    // Horizontal.
    if (nExcessX <= 0)
    {
        if (m_hHorzBar != NULL)
        {
            // The contents move back by the whole scrolled distance before the bar goes, since the
            // position is stored only in the bar.
            int nPos = ::GetScrollPos(m_hHorzBar, SB_CTL);
            if (nPos != 0)
                ScrollWindow(nPos, 0);
        }
        DestroyOwnBar(m_hHorzBar);
    }
    else
    {
        // The horizontal bar takes height away, which may call for a vertical one. Content of 500
        // x 300 in a window of 400 x 310 with bars 17 wide has excesses 100 and -10; the second
        // becomes 7, so both bars appear.
        nExcessY += w;
        if (m_hHorzBar != NULL)
        {
            int nMin = 0, nMax = 0;
            ::GetScrollRange(m_hHorzBar, SB_CTL, &nMin, &nMax);
            // The amount by which the range shrinks. From 100 to 60, d is 40: at position 90 the
            // contents move back 40 and the position becomes 50; at position 30 they move back
            // only 30, to 0.
            int d = nMax - nExcessX;
            if (d > 0)
            {
                int nPos = ::GetScrollPos(m_hHorzBar, SB_CTL);
                int nShift = d < nPos ? d : nPos;
                if (nShift > 0)
                    ScrollWindow(nShift, 0);
                ::SetScrollPos(m_hHorzBar, SB_CTL, nPos - d < 0 ? 0 : nPos - d, FALSE);
            }
        }
        else
            m_hHorzBar = CreateOwnBar(PANE_HSCROLL_ID);
        // Set after the position, which by now fits: no old position above nMax - d remains.
        if (m_hHorzBar != NULL)
            ::SetScrollRange(m_hHorzBar, SB_CTL, 0, nExcessX, TRUE);
    }

    // Vertical.
    if (nExcessY <= 0)
    {
        // Same steps as for the horizontal bar, with nExcessY already including the strip that bar
        // covers.
        if (m_hVertBar != NULL)
        {
            int nPos = ::GetScrollPos(m_hVertBar, SB_CTL);
            if (nPos != 0)
                ScrollWindow(0, nPos);
        }
        DestroyOwnBar(m_hVertBar);
    }
    else
    {
        if (m_hVertBar != NULL)
        {
            int nMin = 0, nMax = 0;
            ::GetScrollRange(m_hVertBar, SB_CTL, &nMin, &nMax);
            int d = nMax - nExcessY;
            if (d > 0)
            {
                int nPos = ::GetScrollPos(m_hVertBar, SB_CTL);
                int nShift = d < nPos ? d : nPos;
                if (nShift > 0)
                    ScrollWindow(0, nShift);
                ::SetScrollPos(m_hVertBar, SB_CTL, nPos - d < 0 ? 0 : nPos - d, FALSE);
            }
        }
        else
            m_hVertBar = CreateOwnBar(PANE_VSCROLL_ID);
        if (m_hVertBar != NULL)
            ::SetScrollRange(m_hVertBar, SB_CTL, 0, nExcessY, TRUE);
    }
    // The box is made or removed before the layout, so a new one is placed in the same pass.
    SyncSizeBox();
    UpdateScrollBarLayout();
    m_bLayoutGuard = FALSE;
}

// Moves the thumb only, making the bar first if needed; scrolling the contents is up to
// ScrollContents. Bar 0 is horizontal and 1 vertical, and other numbers are ignored.
void CPane::SetScrollBarPos(int nBar, int nPos, BOOL bRedraw)
{
    if (m_hWnd == NULL || (nBar != 0 && nBar != 1))
        return;
    // A reference to the stored handle, so a bar made below is kept by the pane.
    HWND& hBar = BarHandle(nBar);
    BOOL bMade = FALSE;
    if (hBar == NULL)
    {
        hBar = CreateOwnBar(nBar == 0 ? PANE_HSCROLL_ID : PANE_VSCROLL_ID);
        bMade = hBar != NULL;
    }
    // The |= form runs SyncSizeBox even when bMade is already TRUE; a short-circuit || would skip
    // it and leave out the corner box.
    bMade |= SyncSizeBox();
    if (bMade)
        UpdateScrollBarLayout();
    if (hBar != NULL)
        ::SetScrollPos(hBar, SB_CTL, nPos, bRedraw);
}

void CPane::SetScrollBarRange(int nBar, int nMin, int nMax, BOOL bRedraw)
{
    if (m_hWnd == NULL || (nBar != 0 && nBar != 1))
        return;
    HWND& hBar = BarHandle(nBar);
    // A range of 0 to 0 removes the bar. The layout runs again because the other bar can now
    // extend into the freed corner.
    if (nMin == 0 && nMax == 0)
    {
        DestroyOwnBar(hBar);
        SyncSizeBox();
        UpdateScrollBarLayout();
        return;
    }
    BOOL bMade = FALSE;
    if (hBar == NULL)
    {
        hBar = CreateOwnBar(nBar == 0 ? PANE_HSCROLL_ID : PANE_VSCROLL_ID);
        bMade = hBar != NULL;
    }
    bMade |= SyncSizeBox();
    if (bMade)
        UpdateScrollBarLayout();
    if (hBar != NULL)
        ::SetScrollRange(hBar, SB_CTL, nMin, nMax, bRedraw);
}

int CPane::GetScrollBarPos(int nBar) const
{
    HWND hBar = GetOwnBar(nBar);
    // A missing bar reads as position 0, that is, not scrolled.
    return hBar != NULL ? ::GetScrollPos(hBar, SB_CTL) : 0;
}

void CPane::GetScrollBarRange(int nBar, int& nMin, int& nMax) const
{
    // Set first, so that a missing bar yields the same 0 to 0 range that removes one in
    // SetScrollBarRange.
    nMin = nMax = 0;
    HWND hBar = GetOwnBar(nBar);
    if (hBar != NULL)
        ::GetScrollRange(hBar, SB_CTL, &nMin, &nMax);
}

void CPane::ScrollContents(int nBar, int nNewPos)
{
    HWND hBar = GetOwnBar(nBar);
    if (hBar == NULL)
        return;
    int nMin = 0, nMax = 0;
    ::GetScrollRange(hBar, SB_CTL, &nMin, &nMax);
    // Callers may ask for positions outside the range: a line up from 5 with a step of 10 asks for
    // -5 and stops at nMin, and the INT_MAX of SB_BOTTOM stops at nMax.
    if (nNewPos < nMin)
        nNewPos = nMin;
    if (nNewPos > nMax)
        nNewPos = nMax;
    int nOld = ::GetScrollPos(hBar, SB_CTL);
    ::ShowWindow(hBar, SW_HIDE);
    // Contents move against the thumb: from position 20 to 50 they shift by -30, to the left.
    if (nBar == 0)
        ScrollWindow(nOld - nNewPos, 0);
    else
        ScrollWindow(0, nOld - nNewPos);
    ::SetScrollPos(hBar, SB_CTL, nNewPos, TRUE);
    ::ShowWindow(hBar, SW_SHOW);
    // Paints the uncovered strip at once rather than when the message queue is empty; without
    // movement there is none.
    if (nOld != nNewPos)
        UpdateWindow();
}

// Works out the wanted position without limiting it, which ScrollContents does. An unknown code
// returns the current position and so moves nothing.
static int NextScrollPos(UINT nSBCode, UINT nPos, int nCurrent, int nLine, int nPage)
{
    switch (nSBCode)
    {
    case SB_LINEUP:
        return nCurrent - nLine;
    case SB_LINEDOWN:
        return nCurrent + nLine;
    case SB_PAGEUP:
        return nCurrent - nPage;
    case SB_PAGEDOWN:
        return nCurrent + nPage;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return (int)nPos;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return INT_MAX;
    default:
        return nCurrent;
    }
}

void CPane::ScrollOwnBar(int nBar, UINT nSBCode, UINT nPos)
{
    // The end of a scroll action carries no movement of its own.
    if (nSBCode == SB_ENDSCROLL)
        return;
    // The active frame is taken off before the contents move and drawn again once the bars are
    // back in place.
    DrawActiveFrame(FALSE);
    m_bScrolling = TRUE;
    const int nLine = nBar == 0 ? m_lineDev.cx : m_lineDev.cy;
    const int nPage = nBar == 0 ? m_pageDev.cx : m_pageDev.cy;
    const int nNew = NextScrollPos(nSBCode, nPos, ::GetScrollPos(GetOwnBar(nBar), SB_CTL), nLine, nPage);
    ScrollContents(nBar, nNew);
    // ScrollWindow shifts child windows along with the contents, the pane's bars among them, so
    // they have to be put back at the edges.
    UpdateScrollBarLayout();
    m_bScrolling = FALSE;
    DrawActiveFrame(TRUE);
}

void CPane::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Only messages from the pane's own bar are handled here; those from another scroll bar, or
    // from none, go to the base class.
    if (pScrollBar == NULL || pScrollBar->m_hWnd != m_hHorzBar)
        CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
    else
        ScrollOwnBar(0, nSBCode, nPos);
}

void CPane::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar == NULL || pScrollBar->m_hWnd != m_hVertBar)
        CFormView::OnVScroll(nSBCode, nPos, pScrollBar);
    else
        ScrollOwnBar(1, nSBCode, nPos);
}

// ---- Code entry -------------------------------------------------------------------------------

static BOOL IsCodeCharacter(UINT nChar)
{
    // Plain ranges instead of a locale-dependent test, so bytes of Chinese characters don't start
    // a code entry.
    return (nChar >= '0' && nChar <= '9') || (nChar >= 'A' && nChar <= 'Z') || (nChar >= 'a' && nChar <= 'z') ||
           nChar == '#' || nChar == '+' || nChar == '-' || nChar == '.';
}

void CPane::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!IsCodeCharacter(nChar))
    {
        CFormView::OnChar(nChar, nRepCnt, nFlags);
        return;
    }
    OnCodeCharacter(nChar);
}

// Passes a typed character to the code entry popup. A single popup, kept in GpCodeInputDlg, serves
// all panes and is made at the first character.
void CPane::OnCodeCharacter(UINT nChar)
{
    CWnd* pMain = AfxGetMainWnd();
    if (GpCodeInputDlg == NULL)
    {
        if (GpCodeInputService == NULL || pMain == NULL)
            return;
        CWnd* pPopup = GpCodeInputService->CreatePopup(pMain);
        if (pPopup == NULL || pPopup->m_hWnd == NULL)
            return;
        // Stored only once its window exists, so after a failure the next character tries again.
        GpCodeInputDlg = pPopup;
        CWnd* pEntry = GpCodeInputService->GetEntryControl(pPopup);
        if (pEntry != NULL && pEntry->m_hWnd != NULL)
        {
            LOGFONTA lf = {};
            lf.lfHeight = 14;
            lstrcpynA(lf.lfFaceName, "MS Sans Serif 14", LF_FACESIZE);
            // Lives with the popup, to the end of the run.
            HFONT hFont = ::CreateFontIndirectA(&lf);
            ::SendMessage(pEntry->m_hWnd, WM_SETFONT, (WPARAM)hFont, TRUE);
        }
        // In the bottom-right corner of the main window's client area, wholly on the screen.
        CRect rectMain, rectPopup;
        pMain->GetClientRect(&rectMain);
        // The popup is measured and moved in screen coordinates, so the client rectangle is
        // converted to match.
        pMain->ClientToScreen(&rectMain);
        pPopup->GetWindowRect(&rectPopup);
        const RECT rect = Gf_ToolWindowRect(rectMain, rectPopup.Width(), rectPopup.Height(), TOOL_WINDOW_BOTTOM_RIGHT);
        pPopup->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    // The pointer may outlast the popup's window, so the handle is checked on each character.
    if (GpCodeInputService == NULL || GpCodeInputDlg->m_hWnd == NULL)
        return;
    // A popup that was put away starts a new entry: the text of the last one goes.
    const BOOL bWasShown = GpCodeInputDlg->IsWindowVisible();
    // This makes the popup visible, so its former state had to be read beforehand.
    GpCodeInputDlg->ShowWindow(SW_SHOW);
    CWnd* pEntry = GpCodeInputService->GetEntryControl(GpCodeInputDlg);
    if (pEntry != NULL && pEntry->m_hWnd != NULL)
    {
        // Clearing only on reappearance lets a code build up: in a hidden popup, "6" replaces the
        // old text, and a following "0" is added to it.
        if (!bWasShown)
            pEntry->SetWindowText("");
        // Later keys go straight to the entry field. The first one was typed into the pane, so it
        // is posted on and arrives after the clearing.
        pEntry->SetFocus();
        ::PostMessage(pEntry->m_hWnd, WM_CHAR, nChar, 0);
    }
}

// ---- Request messages -----------------------------------------------------------------------

LRESULT CPane::OnNetRequestResult(WPARAM wParam, LPARAM lParam)
{
    // wParam carries the status and lParam the announced length of the reply.
    return OnRequestResult((int)wParam, (int)lParam);
}

LRESULT CPane::OnNetRequestProgress(WPARAM, LPARAM lParam)
{
    Gf_ShowProgress((int)lParam, ProgressLabelOfClass());
    return 0;
}

LRESULT CPane::OnNetRequestStatus(WPARAM wParam, LPARAM)
{
    // wParam carries a pointer to text that isn't copied here, so the sender has to keep it valid
    // until this handler returns.
    const char* pszText = (const char*)wParam;
    // A NULL or empty text leaves the present progress display as it is.
    if (pszText != NULL && pszText[0] != '\0')
        Gf_ShowProgress(0, pszText);
    return 0;
}
