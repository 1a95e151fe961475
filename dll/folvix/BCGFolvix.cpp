/*
 * Runs a strip of tabs in a child window: it keeps the tab records, hit-tests clicks and tells a
 * tab's target window which page to open. m_tabs owns heap records, m_nTabCount mirrors its size,
 * and m_nActive and m_nMyPage are indexes into it, -1 for none, so adding or removing a record
 * must update them together. A click on a tab body or a menu choice puts a page name into the
 * record's m_szPage and posts that buffer's address as WM_TABBAR_OPENPAGE. Add the tabs before
 * GetDefaultSetting, which looks up the saved tab among them; OnDestroy writes it back.
 */
#include "BCGFolvix.h"
#include "ProfileFile.h"

#include "Archive.h"
#include "Dc.h"
#include "File.h"
#include "FileException.h"
#include "MyPageDlg.h"
#include "Profile.h"
#include "ResourceChain.h"
#include "SafeFile.h"
#include "TabBar.h"

#include <string.h>

namespace
{
const char* const MYPAGE_KIND = "MYPAGE";
// A menu entry whose page has this name opens the My Page dialog in OnTabMenuItemSel instead of
// posting a page to the target.
const char* const MAINTENANCE_PAGE = "*MAINTENANCE*";
const char* const MYPAGE_DEFAULT_CAPTION = "我的页面";

// One pointer shared by all strips in the process, not a setting of a single window. While it is
// NULL, ReadKeyState asks the system.
CBCGFolvix::PFN_KEYSTATE g_pfnKeyState = NULL;

SHORT ReadKeyState(int nVirtKey)
{
    if (g_pfnKeyState != NULL)
        return g_pfnKeyState(nVirtKey);
    return ::GetAsyncKeyState(nVirtKey);
}

// The pointer over a marker: cursor 106 of the system's help program, loaded
// once. NULL when the file or the cursor is missing (the pointer then stays).
HCURSOR GetHandCursor()
{
    // Set before the attempt, so a failed load is not repeated: OnMouseMove calls this for each
    // move over a marker.
    static BOOL s_bTried = FALSE;
    static HCURSOR s_hCursor = NULL;
    if (s_bTried)
        return s_hCursor;
    s_bTried = TRUE;
    char szPath[MAX_PATH + 32];
    UINT n = ::GetWindowsDirectoryA(szPath, MAX_PATH);
    // A result of MAX_PATH or more is the size the call would have needed, and then the buffer
    // holds no path. Below that, the path has at most 259 characters and the 13 appended ones
    // still fit the 32 spare bytes.
    if (n == 0 || n >= MAX_PATH)
        return NULL;
    strcat(szPath, "\\winhlp32.exe");
    // Mapped as data: the program's resources can be read without running any of its code.
    HMODULE hModule = ::LoadLibraryExA(szPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (hModule == NULL)
        return NULL;
    HCURSOR hCursor = ::LoadCursorA(hModule, MAKEINTRESOURCEA(106));
    // The loaded cursor belongs to the module, which is freed next. The copy stays valid
    // afterwards and is kept for the life of the process.
    if (hCursor != NULL)
        s_hCursor = (HCURSOR)::CopyImage(hCursor, IMAGE_CURSOR, 0, 0, 0);
    ::FreeLibrary(hModule);
    return s_hCursor;
}

BOOL IsMyPageKind(const CString& strKind)
{
    return strKind.CompareNoCase(MYPAGE_KIND) == 0;
}
} // namespace

// Fills a page buffer, which must have FOLVIX_PAGE_SIZE bytes, with as much of the text as fits in
// whole GBK characters. NULL gives an empty page. The buffer is cleared before the text is read,
// so lpszText must not point into it.
void Gf_CopyPageString(char* pszPage, LPCTSTR lpszText)
{
    memset(pszPage, 0, FOLVIX_PAGE_SIZE);
    if (lpszText == NULL)
        return;
    int nLength = 0;
    for (;;)
    {
        // Stops at the end of the text or at the first character that would take the terminator's
        // place. With one byte left and a two-byte character next, that byte stays zero rather
        // than holding half a character.
        int nChar = AfxGbkCharLength(lpszText + nLength);
        if (nChar == 0 || nLength + nChar > FOLVIX_PAGE_SIZE - 1)
            break;
        nLength += nChar;
    }
    memcpy(pszPage, lpszText, nLength);
}

// ---------------------------------------------------------------------------
// CBCGTabInfo

IMPLEMENT_DYNAMIC(CBCGTabInfo, CObject)

CBCGTabInfo::CBCGTabInfo()
    : m_nImage((UINT)-1), m_rcTab(0, 0, 0, 0), m_pTarget(NULL), m_pMenu(NULL), m_nNeedWidth(0), m_nMessage(-1)
{
    memset(m_szPage, 0, sizeof(m_szPage));
}

// Delegates first, so the message number, menu and page buffer have their defaults before the four
// given members are set. The caption and the shown text start equal.
CBCGTabInfo::CBCGTabInfo(LPCTSTR lpszCaption, UINT nImage, CWnd* pTarget) : CBCGTabInfo()
{
    m_strCaption = lpszCaption;
    m_strShown = lpszCaption;
    m_nImage = nImage;
    m_pTarget = pTarget;
}

// Frees neither the menu nor the target window. The menu is released by DeleteTabRecord, so a
// record with a menu should be deleted through that.
CBCGTabInfo::~CBCGTabInfo() {}

// ---------------------------------------------------------------------------
// CTabLook

CTabLook::CTabLook()
{
    m_crTabText = ::GetSysColor(COLOR_BTNFACE);
    m_crActiveTabText = ::GetSysColor(COLOR_WINDOW);
    m_crTab = RGB(0, 0, 0);
    m_crOutline = ::GetSysColor(COLOR_3DDKSHADOW);
    m_crTrigon = ::GetSysColor(COLOR_BTNFACE);
    // Until a style file or the host sets it: yellow, which stands out on the
    // black strip and differs from the inactive markers.
    m_crActiveTrigon = RGB(255, 255, 0);

    // Only height and character set are taken from the system's GUI font. If it can't be read,
    // both stay zero and the font mapper chooses its defaults.
    memset(&m_lfNormal, 0, sizeof(m_lfNormal));
    LOGFONTA lfGui;
    memset(&lfGui, 0, sizeof(lfGui));
    if (::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lfGui), &lfGui) != 0)
    {
        m_lfNormal.lfHeight = lfGui.lfHeight;
        m_lfNormal.lfCharSet = lfGui.lfCharSet;
    }
    strcpy(m_lfNormal.lfFaceName, "Arial");
    // Copied after the face name is set, so the two fonts differ in weight alone.
    m_lfBold = m_lfNormal;
    m_lfBold.lfWeight = FW_BOLD;
}

// ---------------------------------------------------------------------------
// CBCGFolvix

IMPLEMENT_DYNCREATE(CBCGFolvix, CWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CBCGFolvix, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_CANCELMODE()
    ON_WM_SETCURSOR()
    ON_WM_HSCROLL()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SETTINGCHANGE()
    ON_COMMAND_RANGE(FOLVIX_FIRST_MENU_ID, FOLVIX_LAST_MENU_ID, OnTabMenuItemSel)
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
END_MESSAGE_MAP()
// clang-format on

CBCGFolvix::CBCGFolvix()
    : m_pLook(new CTabLook), m_bFlatLook(TRUE), m_bOneScrollBar(FALSE), m_nPlace(TAB_BOTTOM), m_nTabCount(0),
      m_nActive(-1), m_nSharedRight(0), m_rcTabBand(0, 0, 0, 0), m_rcPageArea(0, 0, 0, 0), m_nTabHeight(0),
      m_hIconList(NULL), m_sizeIcon(0, 0), m_nScrollX(0), m_nScrollXMax(0), m_nStripWidth(0), m_nSharedBarWidth(0),
      m_rcSplitter(0, 0, 0, 0), m_bDragSplitter(FALSE), m_nMenuTab(-1), m_nMyPage(-1), m_nLastMenuId(0)
{
}

CBCGFolvix::~CBCGFolvix()
{
    // Destroyed here, while the object is still a CBCGFolvix, so that OnDestroy runs, saves the
    // settings and empties m_tabs. The loop below then matters for a strip whose window was never
    // created.
    if (GetSafeHwnd() != NULL)
        DestroyWindow();
    for (int i = 0; i < m_tabs.GetSize(); ++i)
        DeleteTabRecord((CBCGTabInfo*)m_tabs.GetAt(i));
    m_tabs.RemoveAll();
    delete m_pLook;
}

void CBCGFolvix::SetKeyStateFunction(PFN_KEYSTATE pfn)
{
    g_pfnKeyState = pfn;
}

// Frees a record together with its menu; the target window is not owned and is left alone. The
// caller must also take the pointer out of m_tabs, since nothing here does.
void CBCGFolvix::DeleteTabRecord(CBCGTabInfo* pTab)
{
    if (pTab == NULL)
        return;
    if (pTab->m_pMenu != NULL)
    {
        pTab->m_pMenu->DestroyMenu();
        delete pTab->m_pMenu;
        pTab->m_pMenu = NULL;
    }
    delete pTab;
}

BOOL CBCGFolvix::Create(Style style, const RECT& rect, CWnd* pParentWnd, UINT nID, Location location)
{
    // The style must be stored before CWnd::Create, because OnCreate runs inside that call and
    // picks the child controls from these flags. The flat styles ignore the location given and sit
    // at the bottom.
    m_bFlatLook = (style == TAB_STYLE_FLAT || style == TAB_STYLE_FLAT_SHARED_SCROLL);
    m_bOneScrollBar = (style == TAB_STYLE_FLAT_SHARED_SCROLL);
    m_nPlace = m_bFlatLook ? TAB_BOTTOM : location;
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and OnLButtonDblClk would have
    // nothing to pass on.
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW));
    return CWnd::Create(lpszClass, "", WS_CHILD | WS_VISIBLE, rect, pParentWnd, nID);
}

int CBCGFolvix::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect rcEmpty(0, 0, 0, 0);
    // The flat look gets scroll bars and the marker brush, the other look gets tooltips. Later
    // code therefore tests m_bFlatLook or the tooltip handle before it touches either set.
    if (m_bFlatLook)
    {
        m_sbTabs.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, rcEmpty, this, (UINT)-1);
        if (m_bOneScrollBar)
            m_sbShared.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, rcEmpty, this, (UINT)-1);
        m_brActiveTrigon.DeleteObject();
        m_brActiveTrigon.CreateSolidBrush(m_pLook->m_crActiveTrigon);
    }
    else
    {
        m_tips.Create(this, TTS_ALWAYSTIP);
        m_tips.Activate(TRUE);
        if (m_tips.GetSafeHwnd() != NULL)
            m_tips.SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    SetTabsHeight();
    return 0;
}

void CBCGFolvix::OnDestroy()
{
    // Saving comes before the records are deleted, as the default tab is stored by the caption in
    // the active record. With no ini path nothing is saved.
    if (g_szBarUserIni[0] != 0)
    {
        CProfileWriteScope scope(g_szBarUserIni);
        CString strValue;
        strValue.Format("%d", m_nScrollX);
        AfxWriteProfileStringToFile(g_szBarUserIni, "TabBar", "DefaultHOffset", strValue);
        strValue.Format("%d", m_nScrollXMax);
        AfxWriteProfileStringToFile(g_szBarUserIni, "TabBar", "DefaultHOffsetMax", strValue);
        // Without an active tab the saved default stays as it was.
        if (m_nTabCount > 0 && m_nActive >= 0)
            AfxWriteProfileStringToFile(g_szBarUserIni, "TabBar", "DefaultTab", GetTab(m_nActive)->m_strCaption);
    }
    for (int i = 0; i < m_tabs.GetSize(); ++i)
        DeleteTabRecord((CBCGTabInfo*)m_tabs.GetAt(i));
    m_tabs.RemoveAll();
    m_nTabCount = 0;
    m_nActive = -1;
    m_nMyPage = -1;
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------------------
// Tabs

void CBCGFolvix::AddTab(CWnd* pTarget, LPCTSTR lpszCaption, UINT nImage)
{
    // The flat look shows no icons, so the image number is replaced by -1, the value for none.
    if (m_bFlatLook)
        nImage = (UINT)-1;
    CBCGTabInfo* pTab = new CBCGTabInfo(lpszCaption != NULL ? lpszCaption : "", nImage, pTarget);
    m_tabs.Add(pTab);
    m_nTabCount = (int)m_tabs.GetSize();
    if (!m_bFlatLook && m_tips.GetSafeHwnd() != NULL)
    {
        CRect rcEmpty(0, 0, 0, 0);
        // The tool id is the new count, so it is the tab's index plus one: the first tab gets tool
        // 1. RemoveAllTabs counts down over the same numbers.
        m_tips.AddTool(this, pTab->m_strCaption, &rcEmpty, m_nTabCount);
    }
    RecalcLayout();
}

void CBCGFolvix::AddTab(CWnd* pTarget, UINT nCaptionId, UINT nImage)
{
    char szCaption[256];
    if (AfxLoadStringFromChain(nCaptionId, szCaption, sizeof(szCaption)) <= 0)
        szCaption[0] = 0;
    AddTab(pTarget, szCaption, nImage);
}

// Takes over a ready-made record, which must come from new because DeleteTabRecord deletes it
// later. NULL or an object of another class is ignored and stays with the caller.
void CBCGFolvix::AddTab(CObject* pObject)
{
    if (pObject == NULL || !pObject->IsKindOf(RUNTIME_CLASS(CBCGTabInfo)))
        return;
    CBCGTabInfo* pTab = (CBCGTabInfo*)pObject;
    if (m_bFlatLook)
        pTab->m_nImage = (UINT)-1;
    pTab->m_strShown.Trim();
    int nIndex = (int)m_tabs.Add(pTab);
    // The kind, not the caption, marks the My Page tab, since that caption changes with the page
    // picked. If several records have this kind, the last one added counts.
    if (IsMyPageKind(pTab->m_strKind))
        m_nMyPage = nIndex;
    m_nTabCount = (int)m_tabs.GetSize();
    RecalcLayout();
}

BOOL CBCGFolvix::RemoveTab(int nTab)
{
    if (nTab < 0 || nTab >= m_nTabCount)
        return FALSE;
    if (m_nTabCount == 1)
    {
        RemoveAllTabs();
        return TRUE;
    }
    DeleteTabRecord((CBCGTabInfo*)m_tabs.GetAt(nTab));
    m_tabs.RemoveAt(nTab);
    m_nTabCount = (int)m_tabs.GetSize();
    // The My Page index follows its tab.
    if (m_nMyPage == nTab)
        m_nMyPage = -1;
    else if (m_nMyPage > nTab)
        --m_nMyPage;
    int nNewActive = -1;
    // Active 3 with tab 1 removed gives 2, which is the same tab at its new place. Active 2 with
    // tab 2 removed gives 1, its left neighbour, and active 0 with tab 0 removed stays 0. A tab
    // removed to the right of the active one changes nothing.
    if (m_nActive >= nTab)
    {
        nNewActive = m_nActive - 1 > 0 ? m_nActive - 1 : 0;
        // Cleared because the new index may equal the old one, and SetActiveTab would then return
        // early without scrolling or repainting. It also keeps RecalcLayout from seeing an index
        // past the end.
        m_nActive = -1;
    }
    RecalcLayout();
    if (nNewActive >= 0)
        SetActiveTab(nNewActive);
    return TRUE;
}

void CBCGFolvix::RemoveAllTabs()
{
    for (int i = 0; i < m_tabs.GetSize(); ++i)
        DeleteTabRecord((CBCGTabInfo*)m_tabs.GetAt(i));
    m_tabs.RemoveAll();
    m_nTabCount = 0;
    m_nActive = -1;
    m_nMyPage = -1;
    if (!m_bFlatLook && m_tips.GetSafeHwnd() != NULL)
    {
        for (int nTool = m_tips.GetToolCount(); nTool > 0; --nTool)
            m_tips.DelTool(this, nTool);
    }
    RecalcLayout();
}

// Makes a tab active and brings it into view, but posts no page; callers that want the target to
// open one do so themselves. Choosing the tab that is already active succeeds without a repaint.
BOOL CBCGFolvix::SetActiveTab(int nTab)
{
    if (nTab < 0 || nTab >= m_nTabCount)
        return FALSE;
    if (nTab == m_nActive)
        return TRUE;
    // Set before the calls below, which work on the tab that is now active.
    m_nActive = nTab;
    HideActiveWindowHorzScrollBar();
    EnsureVisible(m_nActive);
    if (m_bFlatLook)
        SynchronizeScrollBar();
    if (GetSafeHwnd() != NULL)
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
    return TRUE;
}

// Gives NULL for an index out of range, including -1. Callers can thus pass m_nActive, m_nMyPage
// or m_nMenuTab unchecked and test the result.
CBCGTabInfo* CBCGFolvix::GetTab(int nTab) const
{
    if (nTab < 0 || nTab >= m_nTabCount)
        return NULL;
    return (CBCGTabInfo*)m_tabs.GetAt(nTab);
}

// On a bad index the caller's rectangle is left as it was.
BOOL CBCGFolvix::GetTabRect(int nTab, CRect& rect) const
{
    CBCGTabInfo* pTab = GetTab(nTab);
    if (pTab == NULL)
        return FALSE;
    rect = pTab->m_rcTab;
    return TRUE;
}

UINT CBCGFolvix::GetTabIcon(int nTab) const
{
    CBCGTabInfo* pTab = GetTab(nTab);
    return pTab != NULL ? pTab->m_nImage : (UINT)-1;
}

CString CBCGFolvix::GetTabString(int nTab) const
{
    CBCGTabInfo* pTab = GetTab(nTab);
    return pTab != NULL ? pTab->m_strCaption : CString();
}

CWnd* CBCGFolvix::GetFolvix(int nTab) const
{
    CBCGTabInfo* pTab = GetTab(nTab);
    return pTab != NULL ? pTab->m_pTarget : NULL;
}

CWnd* CBCGFolvix::GetActiveWnd() const
{
    return GetFolvix(m_nActive);
}

int CBCGFolvix::GetActiveTabMessage() const
{
    CBCGTabInfo* pTab = GetTab(m_nActive);
    return pTab != NULL ? pTab->m_nMessage : -1;
}

// The strip's width plus room for two scroll bar arrows.
int CBCGFolvix::GetAllTabsWidth() const
{
    return m_nStripWidth + 2 * ::GetSystemMetrics(SM_CXHSCROLL);
}

CScrollBar* CBCGFolvix::GetScrollBar()
{
    return m_bOneScrollBar ? &m_sbShared : NULL;
}

BOOL CBCGFolvix::SetImageList(UINT nBitmapId, int cx, COLORREF crTransparent)
{
    if (m_bFlatLook)
        return FALSE;
    // The old list goes first, so a failed load leaves the strip without one, while m_sizeIcon
    // keeps its former value.
    m_icons.DeleteImageList();
    if (!m_icons.Create(nBitmapId, cx, 0, crTransparent))
        return FALSE;
    IMAGEINFO info;
    if (m_icons.GetImageInfo(0, &info))
        m_sizeIcon = CSize(info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top);
    SetTabsHeight();
    return TRUE;
}

BOOL CBCGFolvix::SetImageList(HIMAGELIST hImageList)
{
    if (m_bFlatLook || hImageList == NULL)
        return FALSE;
    IMAGEINFO info;
    if (ImageList_GetImageInfo(hImageList, 0, &info))
        m_sizeIcon = CSize(info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top);
    // The handle is stored without copying the list, so the list must live as long as the strip
    // uses it.
    m_hIconList = hImageList;
    SetTabsHeight();
    return TRUE;
}

// Call this after the My Page texts have changed: a new caption can alter the tab's width, so the
// layout is worked out again before the repaint.
void CBCGFolvix::RefreshMyPageCaption()
{
    SetTabsHeight();
    RecalcLayout();
    if (GetSafeHwnd() != NULL)
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

// Finds a tab by its caption or by a page in its menu, ignoring case, and gives -1 for none. Tabs
// are tried in order, so a menu page of tab 0 wins over the caption of tab 1. This is more than a
// lookup: a menu match in the My Page tab also renames that tab.
int CBCGFolvix::GetTabByString(LPCTSTR lpszText)
{
    if (lpszText == NULL)
        return -1;
    for (int i = 0; i < m_nTabCount; ++i)
    {
        CBCGTabInfo* pTab = GetTab(i);
        if (pTab->m_strCaption.CompareNoCase(lpszText) == 0)
            return i;
        // Texts and pages are parallel arrays; the shorter one sets the limit, so that no index
        // runs past either.
        int nItems = (int)pTab->m_arMenuText.GetSize();
        if (nItems > (int)pTab->m_arMenuPage.GetSize())
            nItems = (int)pTab->m_arMenuPage.GetSize();
        for (int j = 0; j < nItems; ++j)
        {
            if (pTab->m_arMenuPage.GetAt(j).CompareNoCase(lpszText) != 0)
                continue;
            if (i == m_nMyPage)
            {
                pTab->m_strCaption = lpszText;
                pTab->m_strShown = lpszText;
                RefreshMyPageCaption();
            }
            return i;
        }
    }
    return -1;
}

// Restores the scroll offsets and the active tab saved by OnDestroy. When the ini names no page
// file, the active tab's page is opened as well, as if it had been clicked.
void CBCGFolvix::GetDefaultSetting()
{
    CString strDefaultTab = AfxGetProfileStringFromFile(g_szBarUserIni, "TabBar", "DefaultTab", "");
    CString strPageFile = AfxGetProfileStringFromFile(g_szBarUserIni, "login", "PageFile", "");
    m_nScrollX = (int)AfxGetProfileIntFromFile(g_szBarUserIni, "TabBar", "DefaultHOffset", 0);
    m_nScrollXMax = (int)AfxGetProfileIntFromFile(g_szBarUserIni, "TabBar", "DefaultHOffsetMax", 0);
    // The saved names are short texts: the page file fits 259 bytes, the tab 99.
    char szCut[FOLVIX_PAGE_SIZE];
    Gf_CopyPageString(szCut, strDefaultTab);
    if (strlen(szCut) > 99)
    {
        int nLength = 0;
        while (szCut[nLength] != 0)
        {
            // Walks in whole GBK characters, so the cut never splits one: if 98 bytes are taken
            // and the next character has two, the text ends at 98.
            int nChar = AfxGbkCharLength(szCut + nLength);
            if (nLength + nChar > 99)
                break;
            nLength += nChar;
        }
        szCut[nLength] = 0;
    }
    strDefaultTab = szCut;

    // Tab 0 is the fallback when the saved caption matches none. With no tabs at all SetActiveTab
    // refuses it and the record fetched below is NULL.
    int nDefault = 0;
    for (int i = 0; i < m_nTabCount; ++i)
    {
        if (GetTab(i)->m_strCaption.CompareNoCase(strDefaultTab) == 0)
        {
            nDefault = i;
            break;
        }
    }
    SetActiveTab(nDefault);
    CBCGTabInfo* pTab = GetTab(m_nActive);
    if (strPageFile.IsEmpty() && pTab != NULL)
    {
        Gf_CopyPageString(pTab->m_szPage, pTab->m_strShown);
        if (pTab->m_pTarget != NULL && pTab->m_pTarget->GetSafeHwnd() != NULL)
            pTab->m_pTarget->PostMessage(WM_TABBAR_OPENPAGE, (WPARAM)pTab->m_szPage, 0);
    }
}

// Puts a page at the top of the My Page menu and makes it the tab's caption. The name is stored in
// upper case, and a page already listed is not added again. The text, page and line arrays must
// grow together, because OnTabMenuItemSel uses one index for texts and pages.
void CBCGFolvix::AddSavePageToMyPageTab(LPCTSTR lpszPage)
{
    CBCGTabInfo* pTab = GetTab(m_nMyPage);
    if (pTab == NULL || lpszPage == NULL)
        return;
    CString strPage = lpszPage;
    strPage.MakeUpper();
    // A name the definition file cannot hold would break the file's grammar.
    if (strPage.IsEmpty() || !Gf_IsWritablePageName(strPage))
        return;
    for (int i = 0; i < pTab->m_arMenuText.GetSize(); ++i)
    {
        if (pTab->m_arMenuText.GetAt(i).CompareNoCase(strPage) == 0)
            return;
    }
    pTab->m_strCaption = strPage;
    pTab->m_strShown = strPage;
    Gf_CopyPageString(pTab->m_szPage, strPage);
    RefreshMyPageCaption();

    BOOL bMenu = pTab->m_pMenu != NULL && ::IsMenu(pTab->m_pMenu->GetSafeHmenu());
    // A single entry means no page has been put above it yet, so a separator goes in first. A menu
    // of M alone becomes *, M here and P, *, M once page P is inserted; the next page Q gives Q,
    // P, *, M with no second separator.
    if (bMenu ? pTab->m_pMenu->GetMenuItemCount() == 1 : pTab->m_arMenuText.GetSize() == 1)
    {
        pTab->m_arMenuText.InsertAt(0, CString("*"));
        pTab->m_arMenuPage.InsertAt(0, CString("*"));
        pTab->m_arMenuLine.InsertAt(0, CString("[1]*;"));
        if (bMenu)
            pTab->m_pMenu->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
    }
    pTab->m_arMenuText.InsertAt(0, strPage);
    pTab->m_arMenuPage.InsertAt(0, strPage);
    pTab->m_arMenuLine.InsertAt(0, "[1]" + strPage + "(E:-1);" + strPage);
    if (bMenu)
    {
        // Raised before use, so the new item does not share the last id handed out. The id must
        // lie in the range of the message map's ON_COMMAND_RANGE, or the choice won't reach
        // OnTabMenuItemSel.
        ++m_nLastMenuId;
        pTab->m_pMenu->InsertMenu(0, MF_BYPOSITION | MF_STRING, m_nLastMenuId, strPage);
    }
}

// ---------------------------------------------------------------------------
// Colours

void CBCGFolvix::SetColorInure()
{
    // The brush keeps the colour it was made with, so it has to be rebuilt after m_crActiveTrigon
    // changes; a repaint alone would still use the old one.
    m_brActiveTrigon.DeleteObject();
    m_brActiveTrigon.CreateSolidBrush(m_pLook->m_crActiveTrigon);
    if (GetSafeHwnd() != NULL)
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CBCGFolvix::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // Layout 2: this number and five colours, in the order the reading branch expects. A new
        // colour belongs at the end under a higher number, so that older files can still be read.
        ar << (LONG)2;
        ar << (DWORD)m_pLook->m_crActiveTabText << (DWORD)m_pLook->m_crTab << (DWORD)m_pLook->m_crTabText
           << (DWORD)m_pLook->m_crTrigon << (DWORD)m_pLook->m_crActiveTrigon;
        return;
    }
    // Each colour is kept as soon as it is read: a cut file keeps what it gave.
    LONG nVersion = 0;
    DWORD dwColor = 0;
    ar >> nVersion;
    ar >> dwColor;
    m_pLook->m_crActiveTabText = dwColor;
    ar >> dwColor;
    m_pLook->m_crTab = dwColor;
    ar >> dwColor;
    m_pLook->m_crTabText = dwColor;
    // Files of layout 1 end after three colours; the two marker colours then keep their present
    // values.
    if (nVersion > 1)
    {
        ar >> dwColor;
        m_pLook->m_crTrigon = dwColor;
        ar >> dwColor;
        m_pLook->m_crActiveTrigon = dwColor;
    }
}

// Reads or writes the tab colours. A file that can't be opened changes nothing, and loading does
// not rebuild the marker brush, which is the work of SetColorInure.
void CBCGFolvix::LoadOrSaveTabColor(BOOL bLoad, LPCTSTR lpszPath)
{
    if (lpszPath == NULL || lpszPath[0] == 0)
        return;
    if (bLoad)
    {
        CFile file;
        // Opened for writing too, so a read-only file is refused even though it is only read here.
        if (!file.Open(lpszPath, CFile::modeReadWrite | CFile::shareExclusive))
            return;
        try
        {
            CArchive ar(&file, CArchive::load, 4096);
            Serialize(ar);
            ar.Close();
        }
        catch (CException* e)
        {
            e->Delete();
        }
        file.Abort();
        return;
    }
    // Saved beside the file in use and moved over it once complete.
    CString strWork = Gf_WorkFilePath(lpszPath);
    CFile file;
    if (!file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return;
    BOOL bWritten = FALSE;
    try
    {
        CArchive ar(&file, CArchive::store, 4096);
        Serialize(ar);
        ar.Close();
        file.Flush();
        file.Close();
        // Reached only if writing, flushing and closing all went through without an exception.
        // Otherwise the work file is removed and the file in use stays as it was.
        bWritten = TRUE;
    }
    catch (CException* e)
    {
        e->Delete();
    }
    if (!bWritten)
    {
        file.Abort();
        Gf_RemoveFile(strWork);
        return;
    }
    Gf_ReplaceWithWorkFile(strWork, lpszPath);
}

// ---------------------------------------------------------------------------
// Clicks

void CBCGFolvix::MakeBodyRegion(const CBCGTabInfo* pTab, CRgn& rgn) const
{
    const CRect& r = pTab->m_rcTab;
    int h = m_nTabHeight;
    POINT pts[4] = {{r.left, r.top},
                    {r.left + h / 2 + h / 4, r.bottom},
                    {r.right - h - h / 4, r.bottom},
                    {r.right - h / 2 - h / 4, r.top}};
    rgn.CreatePolygonRgn(pts, 4, ALTERNATE);
}

// The triangle left of the body's slanted edge, which opens the tab's menu. With the same tab it
// is (0,0), (0,16), (12,16), so the line from (0,0) to (12,16) borders both regions.
void CBCGFolvix::MakeMarkerRegion(const CBCGTabInfo* pTab, CRgn& rgn) const
{
    const CRect& r = pTab->m_rcTab;
    int h = m_nTabHeight;
    POINT pts[3] = {{r.left, r.top}, {r.left, r.bottom}, {r.left + h / 2 + h / 4, r.bottom}};
    rgn.CreatePolygonRgn(pts, 3, ALTERNATE);
}

// Hands the parent a click that lies below the tab height and outside the rectangles of the tabs,
// so the parent can treat it as one of its own. The point is converted to the parent's client
// coordinates first.
void CBCGFolvix::PassClickToParent(UINT message, UINT nFlags, CPoint point)
{
    if (point.y < m_nTabHeight)
        return;
    for (int i = 0; i < m_nTabCount; ++i)
    {
        if (GetTab(i)->m_rcTab.PtInRect(point))
            return;
    }
    CWnd* pParent = GetParent();
    if (pParent == NULL)
        return;
    ClientToScreen(&point);
    pParent->ScreenToClient(&point);
    pParent->SendMessage(message, nFlags, MAKELPARAM(point.x, point.y));
}

void CBCGFolvix::OnTabClick(int nTab, CPoint point)
{
    CBCGTabInfo* pTab = GetTab(nTab);
    if (pTab == NULL)
        return;
    memset(pTab->m_szPage, 0, sizeof(pTab->m_szPage));
    // Part of a scrolled tab can lie outside the visible band; a click there selects nothing.
    if (!m_rcTabBand.PtInRect(point))
        return;
    SetActiveTab(nTab);
    Gf_CopyPageString(pTab->m_szPage, pTab->m_strShown);
    BOOL bMyPage = (nTab == m_nMyPage);
    // Posted, not sent: the target reads the name after this method has returned, straight from
    // the record's buffer. The record must still exist then. The last argument is 1 for the My
    // Page tab.
    if (pTab->m_pTarget != NULL && pTab->m_pTarget->GetSafeHwnd() != NULL)
        pTab->m_pTarget->PostMessage(WM_TABBAR_OPENPAGE, (WPARAM)pTab->m_szPage, bMyPage ? 1 : 0);
    if (bMyPage)
    {
        // Taken from the buffer rather than from the old caption, so the tab shows the name
        // exactly as it was posted, including any cut.
        pTab->m_strCaption = pTab->m_szPage;
        pTab->m_strShown = pTab->m_szPage;
    }
}

void CBCGFolvix::OnMarkerClick(int nTab, CPoint point)
{
    CBCGTabInfo* pTab = GetTab(nTab);
    if (pTab == NULL)
        return;
    // The chosen command arrives as a message of its own and carries just the item id, so the tab
    // is remembered here for OnTabMenuItemSel.
    m_nMenuTab = nTab;
    ClientToScreen(&point);
    SetCapture();
    if (pTab->m_pMenu != NULL && ::IsMenu(pTab->m_pMenu->GetSafeHmenu()))
        pTab->m_pMenu->TrackPopupMenu(0, point.x, point.y + 5, this);
    ::ReleaseCapture();
}

void CBCGFolvix::OnLButtonDown(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonDown(nFlags, point);
    // Tested before the tabs, so that a press on the splitter starts a drag even where a tab's
    // region reaches under it.
    if (!m_rcSplitter.IsRectEmpty() && m_rcSplitter.PtInRect(point))
    {
        m_bDragSplitter = TRUE;
        SetCapture();
        return;
    }
    // Each tab is tried body first, then marker, and the first hit ends the search; where
    // neighbouring tabs overlap, the lower index wins.
    for (int i = 0; i < m_nTabCount; ++i)
    {
        CBCGTabInfo* pTab = GetTab(i);
        CRgn rgnBody;
        MakeBodyRegion(pTab, rgnBody);
        if (rgnBody.PtInRegion(point))
        {
            OnTabClick(i, point);
            return;
        }
        CRgn rgnMarker;
        MakeMarkerRegion(pTab, rgnMarker);
        if (rgnMarker.PtInRegion(point))
        {
            OnMarkerClick(i, point);
            return;
        }
    }
    PassClickToParent(WM_LBUTTONDOWN, nFlags, point);
}

void CBCGFolvix::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonDblClk(nFlags, point);
    PassClickToParent(WM_LBUTTONDBLCLK, nFlags, point);
}

void CBCGFolvix::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The flag is cleared before the capture is released, so whatever the release sets off already
    // finds the drag ended.
    if (m_bDragSplitter)
    {
        m_bDragSplitter = FALSE;
        ::ReleaseCapture();
    }
    CWnd::OnLButtonUp(nFlags, point);
}

// The system can break off a drag, for instance when a dialog opens. Without this the splitter
// would go on following the pointer with no button held.
void CBCGFolvix::OnCancelMode()
{
    CWnd::OnCancelMode();
    if (m_bDragSplitter)
    {
        m_bDragSplitter = FALSE;
        ::ReleaseCapture();
    }
}

void CBCGFolvix::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragSplitter && m_bOneScrollBar)
    {
        int nOldLeft = m_rcSplitter.left;
        int nMin = 2 * ::GetSystemMetrics(SM_CXHSCROLL);
        int nWidth = m_nSharedRight - point.x;
        // With the right end at 400 and the band starting at 40, the width may be 355 at most: x =
        // 300 gives 100, and x = 20 gives 380, cut to 355. The minimum of two arrow widths is
        // applied last, so it wins when there is room for neither.
        if (nWidth > m_nSharedRight - m_rcTabBand.left - 5)
            nWidth = m_nSharedRight - m_rcTabBand.left - 5;
        if (nWidth < nMin)
            nWidth = nMin;
        m_nSharedBarWidth = nWidth;
        AdjustWndScroll();
        // Moving right uncovers the place where the splitter stood, so that stretch is repainted
        // too, with 20 pixels to spare on its left.
        if (m_rcSplitter.left > nOldLeft)
        {
            CRect rcOld(nOldLeft - 20, m_rcSplitter.top, m_rcSplitter.left, m_rcSplitter.bottom);
            InvalidateRect(&rcOld, TRUE);
        }
        InvalidateRect(&m_rcSplitter, TRUE);
        UpdateWindow();
        AdjustTabsScroll();
    }
    if (m_bFlatLook)
    {
        for (int i = 0; i < m_nTabCount; ++i)
        {
            CRgn rgnMarker;
            MakeMarkerRegion(GetTab(i), rgnMarker);
            if (rgnMarker.PtInRegion(point))
            {
                // The system sends WM_SETCURSOR ahead of the mouse move, so the hand set here
                // replaces the arrow chosen there.
                HCURSOR hHand = GetHandCursor();
                if (hHand != NULL)
                    ::SetCursor(hHand);
                break;
            }
        }
    }
    CWnd::OnMouseMove(nFlags, point);
}

BOOL CBCGFolvix::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bFlatLook && !m_rcSplitter.IsRectEmpty())
    {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        // TRUE ends the handling, so the base class does not put the class arrow back while the
        // pointer is over the splitter.
        if (m_rcSplitter.PtInRect(point))
            return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CBCGFolvix::PreTranslateMessage(MSG* pMsg)
{
    // Ctrl+Page Up and Ctrl+Page Down step through the tabs and wrap round: of five tabs, up from
    // 0 goes to 4 and down from 4 goes to 0. The high bit of the key state means the key is down
    // now. The message is not swallowed but goes on to the base class.
    if (pMsg->message == WM_KEYDOWN && m_nActive >= 0 && m_nTabCount > 0 && (ReadKeyState(VK_CONTROL) & 0x8000) != 0 &&
        (pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT))
    {
        int nNew = m_nActive;
        if (pMsg->wParam == VK_PRIOR)
            nNew = m_nActive == 0 ? m_nTabCount - 1 : m_nActive - 1;
        else
            nNew = m_nActive == m_nTabCount - 1 ? 0 : m_nActive + 1;
        SetActiveTab(nNew);
        CWnd* pTarget = GetActiveWnd();
        if (pTarget != NULL && pTarget->GetSafeHwnd() != NULL)
            pTarget->SetFocus();
    }
    if (!m_bFlatLook && m_tips.GetSafeHwnd() != NULL)
    {
        switch (pMsg->message)
        {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONUP:
            m_tips.RelayEvent(pMsg);
            break;
        default:
            break;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CBCGFolvix::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    BOOL bResult = CWnd::OnNotify(wParam, lParam, pResult);
    NMHDR* pHeader = (NMHDR*)lParam;
    // Raises the tooltip above other windows as it is about to show, without moving it or taking
    // the focus.
    if (pHeader != NULL && pHeader->code == TTN_SHOW && m_tips.GetSafeHwnd() != NULL)
        m_tips.SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return bResult;
}

// Carries out a choice from the menu opened by OnMarkerClick. The item is found by its text, not
// its id: text number 2 in m_arMenuText leads to page number 2 in m_arMenuPage. With equal texts
// the first one wins.
void CBCGFolvix::OnTabMenuItemSel(UINT nId)
{
    CBCGTabInfo* pTab = GetTab(m_nMenuTab);
    if (pTab == NULL)
        return;
    memset(pTab->m_szPage, 0, sizeof(pTab->m_szPage));
    CString strItem;
    if (pTab->m_pMenu != NULL && ::IsMenu(pTab->m_pMenu->GetSafeHmenu()))
        pTab->m_pMenu->GetMenuString(nId, strItem, MF_BYCOMMAND);
    int nItems = (int)pTab->m_arMenuText.GetSize();
    for (int j = 0; j < nItems; ++j)
    {
        if (pTab->m_arMenuText.GetAt(j) == strItem)
        {
            if (j < pTab->m_arMenuPage.GetSize())
                Gf_CopyPageString(pTab->m_szPage, pTab->m_arMenuPage.GetAt(j));
            break;
        }
    }
    // Copied because the dialog below runs its own message loop, during which another marker click
    // could change the member.
    int nMenuTab = m_nMenuTab;
    if (pTab->m_pTarget != NULL && pTab->m_pTarget->GetSafeHwnd() != NULL)
    {
        pTab->m_strShown.Trim();
        if (nMenuTab != m_nMyPage)
        {
            pTab->m_pTarget->PostMessage(WM_TABBAR_OPENPAGE, (WPARAM)pTab->m_szPage, 0);
        }
        else
        {
            CString strPage = pTab->m_szPage;
            strPage.Trim();
            strPage.MakeUpper();
            if (strPage.CompareNoCase(MAINTENANCE_PAGE) != 0)
            {
                pTab->m_pTarget->PostMessage(WM_TABBAR_OPENPAGE, (WPARAM)pTab->m_szPage, 1);
                pTab->m_strCaption = pTab->m_szPage;
                pTab->m_strShown = pTab->m_szPage;
            }
            else
            {
                int nCount = 0;
                // The dialog edits the record's menu directly and reports a count through nCount.
                // It also gets the id counter, which AddSavePageToMyPageTab uses as well, so new
                // items continue one numbering.
                CMyPageDlg dlg(pTab, &nCount, &m_nLastMenuId, NULL);
                dlg.DoModal();
                // Nothing is posted on this path. The tab takes the name of the first entry left,
                // or the default caption when the count is zero or the list is empty.
                if (nCount > 0 && pTab->m_arMenuText.GetSize() > 0)
                {
                    pTab->m_strCaption = pTab->m_arMenuText.GetAt(0);
                    pTab->m_strShown = pTab->m_arMenuText.GetAt(0);
                    Gf_CopyPageString(pTab->m_szPage, pTab->m_arMenuText.GetAt(0));
                }
                else
                {
                    pTab->m_strCaption = MYPAGE_DEFAULT_CAPTION;
                    pTab->m_strShown = MYPAGE_DEFAULT_CAPTION;
                }
            }
            RefreshMyPageCaption();
        }
    }
    SetActiveTab(nMenuTab);
}
