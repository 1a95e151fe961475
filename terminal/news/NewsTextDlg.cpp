/*
 * Shows one news text in a modeless window, either framed with toolbar, title and date or as a
 * full view of the text alone. ShowText fills the controls from the title and text members and
 * RecalcLayout places them; both follow m_bFullView. Steps to another title and the closing are
 * passed as messages to the pane, which must therefore be a live window for them to work. A drag
 * is handed to the main frame, and the window moves afterwards, at the next mouse message that
 * finds m_bMovePending set. OnDestroy saves the position that OnInitDialog restores.
 */
#include "NewsTextDlg.h"

#include "CaptionFontDialog.h"
#include "CmdUI.h"
#include "Dc.h"
#include "GlobalObjects.h"
#include "Menu.h"
#include "ModalAnswerer.h"
#include "PaneOperations.h"
#include "PaneServices.h"
#include "Profile.h"
#include "ResourceChain.h"
#include "ShellSettings.h"
#include "TextConvert.h"
#include "ToolBar.h"
#include "WinApp.h"

#include <shellapi.h>
#include <string.h>

namespace
{
// The header strip: the toolbar row, then the title and date fields.
const int HEADER_FIELDS_TOP = 28;
const int HEADER_FIELDS_HEIGHT = 25;
// The sum of HEADER_FIELDS_TOP and HEADER_FIELDS_HEIGHT, 28 + 25 = 53: the text box starts where
// the fields end, so a change to either must be made here too.
const int HEADER_HEIGHT = 53;
const int DATE_FIELD_WIDTH = 110;
const int LOGO_WIDTH = 54;
const int LOGO_TOP = 6;
// The program's own icon.
const UINT MAIN_ICON_ID = 139;

// Position of the first "年" of a GBK text read character by character; -1 when none.
int FindYear(const CString& str)
{
    // The literal has to compile to the character's two GBK bytes, since just the first two bytes
    // are compared.
    static const char szYear[] = "年";
    const BYTE* p = reinterpret_cast<const BYTE*>((LPCTSTR)str);
    const int n = str.GetLength();
    for (int i = 0; i < n;)
    {
        if (i + 1 < n && p[i] == (BYTE)szYear[0] && p[i + 1] == (BYTE)szYear[1])
            return i;
        // Stepping over both bytes of a double-byte character keeps the second byte of one and the
        // first byte of the next from being taken for a match. A lead byte at the very end counts
        // as one, so the index never passes n.
        i += (AfxIsGbkLeadByte(p[i]) && i + 1 < n) ? 2 : 1;
    }
    return -1;
}

// Tries the module that the resource search finds, then the program file. LoadIcon gives shared
// icons that must not be destroyed, so m_bOwnIcon stays FALSE for them.
HICON LoadMainIcon()
{
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(MAIN_ICON_ID), RT_GROUP_ICON);
    HICON hIcon = hInst != NULL ? ::LoadIconW(hInst, MAKEINTRESOURCEW(MAIN_ICON_ID)) : NULL;
    if (hIcon == NULL)
        hIcon = ::LoadIconW(::GetModuleHandleW(NULL), MAKEINTRESOURCEW(MAIN_ICON_ID));
    return hIcon;
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CNewsTextDlg, CDialog)
    ON_COMMAND(ID_NEWSTEXT_FULL_VIEW_MENU, OnFullView)
    ON_COMMAND(ID_NEWSTEXT_FULL_VIEW, OnFullView)
    ON_COMMAND(ID_NEWSTEXT_NORMAL_VIEW, OnNormalView)
    ON_COMMAND(ID_NEWSTEXT_FULL_VIEW_OPTION, OnToggleFullViewOption)
    ON_COMMAND(ID_NEWSTEXT_PREV_TITLE, OnPrevTitle)
    ON_COMMAND(ID_NEWSTEXT_NEXT_TITLE, OnNextTitle)
    ON_COMMAND(ID_NEWSTEXT_CLOSE, OnClose)
    ON_COMMAND(ID_NEWSTEXT_MENU_BUTTON, OnMenuButton)
    ON_COMMAND(ID_NEWSTEXT_TEXT_FONT, OnTextFont)
    ON_COMMAND_RANGE(ID_NEWSTEXT_FONT_LARGER, ID_NEWSTEXT_FONT_SMALLER, OnFontSize)
    ON_COMMAND(ID_NEWSTEXT_SCROLL_BAR, OnToggleScrollBar)
    ON_COMMAND(ID_NEWSTEXT_CIRCLE_SETTINGS, OnCircleSettings)
    ON_COMMAND(ID_NEWSTEXT_CIRCLE_CANCEL, OnCancelCircle)
    ON_COMMAND(ID_NEWSTEXT_PRINT, OnPrint)
    ON_COMMAND(ID_NEWSTEXT_PRINT_DIALOG, OnPrintDialog)
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_NCMOUSEMOVE()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_MESSAGE(WM_NETREQ_PROGRESS, OnNetProgress)
    ON_EN_SETFOCUS(IDC_NEWSTEXT_TEXT, OnTextBoxFocus)
    ON_NOTIFY_EX_RANGE(TTN_GETDISPINFOW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()
// clang-format on

CNewsTextDlg::CNewsTextDlg(CWnd* pPane)
    : CDialog(IDD_NEWSTEXT, pPane), m_bCircle(0), m_nCircleTime(15), m_bDownDirect(1), m_bTopToBottom(1),
      m_bLineScroll(0), m_nLineScrollTime(2), m_bCircleAll(1), m_nCircleNewsNum(200), m_bVScroll(1), m_bDragging(0),
      m_bFullViewOption(0), m_bDocked(0), m_bMovePending(0), m_ptGrab(0, 0), m_bFullView(0), m_bRedrawPending(0),
      m_bShowLogo(1), m_pToolBar(NULL), m_hIcon(NULL), m_crBack(RGB(0, 0, 0)), m_crText(RGB(255, 255, 255)),
      m_nNewsNumber(0), m_pPane(pPane), m_bPrinting(0), m_nRunningTimer(0), m_dwRunningPeriod(0), m_bOwnIcon(FALSE),
      m_sizeLaidOut(0, 0)
{
    // The first icon of [TitleBar] IconPath, else the program's own.
    const CString strIconPath = Gf_ReadUserString("TitleBar", "IconPath", "");
    if (!strIconPath.IsEmpty())
    {
        // The path is GBK text; converted for the wide call, it does not depend on the system's
        // code page. An icon from ExtractIcon belongs to the caller, and m_bOwnIcon makes the
        // destructor free it.
        const std::wstring strWide = AfxGbkToWide(strIconPath);
        HICON hIcon = ::ExtractIconW(::GetModuleHandleW(NULL), strWide.c_str(), 0);
        // 1 means the file is no icon file.
        if (hIcon != NULL && hIcon != (HICON)1)
        {
            m_hIcon = hIcon;
            m_bOwnIcon = TRUE;
        }
    }
    if (m_hIcon == NULL)
        m_hIcon = LoadMainIcon();
}

// The window has to go in this body, while virtual calls still reach this class: WM_DESTROY then
// arrives at OnDestroy, which saves the position. OnClose has already set m_pToolBar to NULL by
// the time OnDestroy deletes it, so nothing is freed twice.
CNewsTextDlg::~CNewsTextDlg()
{
    if (GetSafeHwnd() != NULL)
    {
        OnClose();
        DestroyWindow();
    }
    delete m_pToolBar;
    m_pToolBar = NULL;
    if (m_bOwnIcon && m_hIcon != NULL)
        ::DestroyIcon(m_hIcon);
}

BOOL CNewsTextDlg::Create(CWnd* pPane)
{
    m_pPane = pPane;
    const BOOL bCreated = CDialog::Create(IDD_NEWSTEXT, pPane);
    // OnInitDialog runs inside the call above, and its OnFullView may have made the toolbar
    // already; the test prevents a second one.
    if (bCreated && m_pToolBar == NULL)
        CreateToolBar();
    return bCreated;
}

void CNewsTextDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEWSTEXT_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_NEWSTEXT_DATE, m_strDate);
}

BOOL CNewsTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The object can outlive its window, so the size remembered from an earlier one is dropped and
    // the first OnSize counts as a new size.
    m_sizeLaidOut = CSize(0, 0);
    // Texts far longer than the box's typing limit are shown whole.
    if (CWnd* pText = TextBox())
        pText->SendMessage(EM_SETLIMITTEXT, 0, 0);
    // The view is chosen before the window is placed, because both view changes move the window
    // themselves; the docking place or the saved rectangle then has the last word.
    if (m_bFullViewOption && m_bDocked)
    {
        OnFullView();
        MoveToDockingRect();
    }
    else
    {
        if (m_bFullViewOption)
            OnFullView();
        else
            SendMessage(WM_COMMAND, ID_NEWSTEXT_NORMAL_VIEW);
        RECT rc;
        // A saved rectangle is used if it reaches the area right of and below the origin and does
        // not start past the limits. Left -50 with right 400 is accepted, left -500 with right
        // -100 is not; then, or with nothing saved, a 700 by 200 window is centred.
        if (g_szUserIniFile[0] != 0 &&
            AfxGetProfileStructFromFile(g_szUserIniFile, "NewsResult", "rect", &rc, sizeof(rc)) && rc.right >= 0 &&
            rc.bottom >= 0 && rc.left <= NEWSTEXT_MAX_LEFT && rc.top <= NEWSTEXT_MAX_TOP)
            MoveWindow(&rc);
        else
        {
            MoveWindow(200, 200, 700, 200);
            CenterWindow(CWnd::GetDesktopWindow());
        }
    }
    LoadCircleSettings();
    ShowText();
    if (m_fontText.GetSafeHandle() != NULL && TextBox() != NULL)
        TextBox()->SetFont(&m_fontText);
    // OnDestroy stops the timers but leaves m_bCircle alone, so a running circle has to be started
    // again for each new window.
    if (m_bCircle == 1)
        StartCircleTimer(m_bLineScroll);
    m_bPrinting = 0;
    SetIcon(m_hIcon, TRUE);
    SetWindowText(m_strCaption);
    return TRUE;
}

// ---- Showing ------------------------------------------------------------------------------------

void CNewsTextDlg::ShowText()
{
    if (GetSafeHwnd() == NULL)
        return;
    DrawHeader();
    // The shown text is rebuilt from the members at each call, so after a change of title or text
    // it is enough to call this again. The full view hides the title field and therefore carries
    // the title inside the text.
    CString strShow;
    if (m_bFullView)
        strShow = "\r\n标题:  " + m_strTitle + "\r\n\r\n";
    strShow += m_strText + "\r\n\r\n";
    // A header line "  <date>" of 4 to 23 characters before the first line feed.
    const int a = m_strText.GetLength() > 2 ? m_strText.Find('\n', 2) : -1;
    if (a >= 6 && a <= 25)
    {
        // The normal view has a date field, so the header line is cut from the text. The index a
        // belongs to m_strText and fits strShow just because nothing was put in front in this
        // view; the full view keeps the line.
        if (!m_bFullView)
            strShow = strShow.Mid(a);
        // For "  2008年05月06日 10:30\r\n" the line feed is at 23, so 21 bytes are taken and trimmed
        // of the carriage return. The year sign is at 4, and what follows its two bytes, "05月06日
        // 10:30", becomes the date.
        CString strDate = m_strText.Mid(2, a - 2);
        strDate.TrimLeft();
        strDate.TrimRight();
        const int nYear = FindYear(strDate);
        if (nYear >= 0)
            strDate = strDate.Mid(nYear + 2);
        m_strDate = strDate;
    }
    SetDlgItemText(IDC_NEWSTEXT_TEXT, strShow);
    // Writes m_strTitle and m_strDate to their fields through DoDataExchange, so it must come
    // after the date has been worked out. Where no header line was found, m_strDate goes out
    // unchanged.
    UpdateData(FALSE);
    if (CWnd* pText = TextBox())
        pText->ShowScrollBar(SB_VERT, m_bVScroll != 0);
}

void CNewsTextDlg::RecalcLayout()
{
    if (GetSafeHwnd() == NULL)
        return;
    CWnd* pText = TextBox();
    CWnd* pTitle = GetDlgItem(IDC_NEWSTEXT_TITLE);
    CWnd* pDate = GetDlgItem(IDC_NEWSTEXT_DATE);
    // Set by OnMove. For a window that moved without changing size, the children keep their places
    // and are just repainted. A caller that needs a real layout has to clear the flag first, as
    // OnSize and OnNormalView do.
    if (m_bRedrawPending)
    {
        if (pText != NULL)
        {
            pText->SetRedraw(TRUE);
            pText->Invalidate();
        }
        if (pTitle != NULL)
            pTitle->Invalidate();
        if (pDate != NULL)
            pDate->Invalidate();
        m_bRedrawPending = 0;
        // Nothing moves; the scroll bar still follows its setting.
        if (pText != NULL)
            pText->ShowScrollBar(SB_VERT, m_bVScroll != 0);
        return;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    const int w = rcClient.Width();
    const int h = rcClient.Height();
    // OnSize compares the new size with this one to tell a resize from a plain move.
    m_sizeLaidOut = CSize(w, h);
    if (pText != NULL)
    {
        // In a normal client area of 700 by 300, the text gets 700 by 247 from y 53, the title 590
        // pixels from the left edge, and the date starts at x 590.
        if (m_bFullView)
            pText->MoveWindow(0, 0, w, h);
        else
            pText->MoveWindow(0, HEADER_HEIGHT, w, h - HEADER_HEIGHT);
    }
    if (pTitle != NULL)
        pTitle->MoveWindow(0, HEADER_FIELDS_TOP, w - DATE_FIELD_WIDTH, HEADER_FIELDS_HEIGHT);
    // As wide as the window: the window's edge clips it.
    if (pDate != NULL)
        pDate->MoveWindow(w - DATE_FIELD_WIDTH, HEADER_FIELDS_TOP, w, HEADER_FIELDS_HEIGHT);
    if (GetDlgItem(IDC_NEWSTEXT_LOGO) != NULL)
        DrawHeader();
    if (pText != NULL)
        pText->ShowScrollBar(SB_VERT, m_bVScroll != 0);
}

void CNewsTextDlg::DrawHeader()
{
    CWnd* pLogo = GetDlgItem(IDC_NEWSTEXT_LOGO);
    if (pLogo == NULL)
        return;
    if (!m_bShowLogo)
    {
        pLogo->ShowWindow(SW_HIDE);
        return;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    // SWP_NOSIZE makes the two zeros for the size ignored; in a client area 700 wide the logo
    // lands at x 646. Invalidating the control leads to OnDrawItem, which paints the bitmap.
    pLogo->SetWindowPos(NULL, rcClient.Width() - LOGO_WIDTH, LOGO_TOP, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    pLogo->Invalidate();
}

void CNewsTextDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (nIDCtl != IDC_NEWSTEXT_LOGO)
    {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    // Bitmap 347 at 0,0, 54 pixels wide, its own height.
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(IDB_NEWSTEXT_LOGO))
        return;
    BITMAP bm;
    if (bitmap.GetBitmap(&bm) == 0)
        return;
    HDC hMem = ::CreateCompatibleDC(lpDrawItemStruct->hDC);
    // The former bitmap has to be selected back before the end, because a bitmap still selected
    // into a device context cannot be deleted when the CBitmap goes.
    HGDIOBJ hOld = ::SelectObject(hMem, bitmap.GetSafeHandle());
    ::SetStretchBltMode(lpDrawItemStruct->hDC, COLORONCOLOR);
    ::StretchBlt(lpDrawItemStruct->hDC, 0, 0, LOGO_WIDTH, bm.bmHeight, hMem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
}

// ---- Views --------------------------------------------------------------------------------------

void CNewsTextDlg::OnFullView()
{
    // Set before anything moves: MoveWindow below sends WM_SIZE, and the RecalcLayout it leads to
    // must already lay out the full view.
    m_bFullView = 1;
    CWnd* pText = TextBox();
    if (pText != NULL)
    {
        for (UINT nID : {IDC_NEWSTEXT_TITLE, IDC_NEWSTEXT_DATE, IDC_NEWSTEXT_LOGO})
            if (CWnd* p = GetDlgItem(nID))
                p->ShowWindow(SW_HIDE);
        m_bShowLogo = 0;
        if (m_pToolBar == NULL)
            CreateToolBar();
        if (m_pToolBar != NULL)
            m_pToolBar->ShowWindow(SW_HIDE);
        // The client area is taken in screen coordinates before the caption is removed, so the
        // text stays about where it was on the screen when the frame around it goes.
        CRect rcFormer;
        GetClientRect(&rcFormer);
        ClientToScreen(&rcFormer);
        ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
        rcFormer.InflateRect(3, 3);
        MoveWindow(&rcFormer);
        CRect rcNew;
        GetClientRect(&rcNew);
        // The text box is made 3 pixels larger than the client area on each side, so its edge is
        // clipped. This comes after the window's move, whose own layout would otherwise set the
        // box back to the plain client size.
        rcNew.InflateRect(3, 3);
        pText->MoveWindow(&rcNew);
    }
    ShowText();
}

void CNewsTextDlg::OnNormalView()
{
    m_bFullView = 0;
    if (TextBox() != NULL)
    {
        // Measured before the caption comes back, as the window is built outward from the old
        // client area. From 400 by 300 the steps below give 436 by 361: 18 pixels on each side and
        // 25 more at the top.
        CRect rcFormer;
        GetClientRect(&rcFormer);
        ClientToScreen(&rcFormer);
        ModifyStyle(0, WS_CAPTION, SWP_FRAMECHANGED);
        SetIcon(m_hIcon, TRUE);
        SetWindowText(m_strCaption);
        // The client area 3 pixels larger on each side, the caption (25) and the frame (30 in all) around it.
        rcFormer.InflateRect(3, 3);
        rcFormer.InflateRect(15, 15);
        rcFormer.top -= 25;
        // A full view at the screen's edge (docked over a pane at the left) puts
        // the frame outside it: the window keeps its size on the screen.
        Gf_KeepRectOnScreen(rcFormer);
        MoveWindow(&rcFormer);
        for (UINT nID : {IDC_NEWSTEXT_TITLE, IDC_NEWSTEXT_DATE, IDC_NEWSTEXT_LOGO})
            if (CWnd* p = GetDlgItem(nID))
                p->ShowWindow(SW_SHOW);
        if (m_pToolBar != NULL)
            m_pToolBar->ShowWindow(SW_SHOW);
        PressOptionButton();
        // The MoveWindow above may have set the flag through OnMove; left set, RecalcLayout would
        // just repaint and leave the controls where the full view had them.
        m_bRedrawPending = 0;
        RecalcLayout();
    }
    ShowText();
}

void CNewsTextDlg::OnToggleFullViewOption()
{
    m_bFullViewOption = !m_bFullViewOption;
    // Switching the option on enters the full view at once; switching it off leaves the present
    // view and affects later openings and docking.
    if (m_bFullViewOption)
        OnFullView();
    PressOptionButton();
}

void CNewsTextDlg::PressOptionButton()
{
    // Makes the button show m_bFullViewOption. Without a toolbar nothing is done, which is why
    // CreateToolBar calls this again at its end.
    if (m_pToolBar != NULL && m_pToolBar->GetSafeHwnd() != NULL)
        m_pToolBar->SendMessage(TB_PRESSBUTTON, ID_NEWSTEXT_FULL_VIEW_OPTION, MAKELONG(m_bFullViewOption ? 1 : 0, 0));
}

BOOL CNewsTextDlg::GetSelectedTitleRect(CRect& rect)
{
    // With no pane the result is TRUE and an empty rectangle, so callers must test for emptiness
    // as well.
    rect.SetRectEmpty();
    if (m_pPane == NULL || m_pPane->GetSafeHwnd() == NULL)
        return TRUE;
    m_pPane->GetClientRect(&rect);
    m_pPane->ClientToScreen(&rect);
    // Picks the part of the pane away from the selected title. In a pane 400 high the limit is
    // (400 - 60) / 2 = 170: a selection at 100 gives the lower 180 pixels, one at 250 the upper
    // 180. A pane without the interface counts as height 0 and gets the lower part.
    const int nHeight = rect.Height();
    IFloatingWindowOperations* pFloating = dynamic_cast<IFloatingWindowOperations*>(m_pPane);
    const int h = pFloating != NULL ? pFloating->GetHeightToSelection() : 0;
    if (h < (nHeight - 60) / 2)
        rect.top += nHeight * 11 / 20;
    else
        rect.bottom -= nHeight * 11 / 20;
    return TRUE;
}

void CNewsTextDlg::MoveToDockingRect()
{
    CRect rect;
    if (GetSelectedTitleRect(rect) && !rect.IsRectEmpty())
    {
        Gf_KeepRectOnScreen(rect);
        MoveWindow(&rect);
    }
}

// ---- Titles -------------------------------------------------------------------------------------

void CNewsTextDlg::OnPrevTitle()
{
    // Sent, not posted: the pane has handled the step before the docking place is computed from
    // its selection. The window's own handle is tested after the call, since the pane's handler
    // runs in between.
    if (m_pPane != NULL && m_pPane->GetSafeHwnd() != NULL)
        m_pPane->SendMessage(WM_NEWS_PREVTITLE, 0, 0);
    if (m_bFullViewOption && m_bDocked && GetSafeHwnd() != NULL)
        MoveToDockingRect();
}

void CNewsTextDlg::OnNextTitle()
{
    if (m_pPane != NULL && m_pPane->GetSafeHwnd() != NULL)
        m_pPane->SendMessage(WM_NEWS_NEXTTITLE, 0, 0);
    if (m_bFullViewOption && m_bDocked && GetSafeHwnd() != NULL)
        MoveToDockingRect();
}

// ---- Keys and mouse -----------------------------------------------------------------------------

BOOL CNewsTextDlg::PreTranslateMessage(MSG* pMsg)
{
    // Keys are taken here because the focus is usually in a child control, whose key messages
    // would not reach the dialog's own handlers.
    const BOOL bOurs = pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd);
    if (bOurs && pMsg->message == WM_KEYDOWN)
    {
        switch (pMsg->wParam)
        {
        case VK_CONTROL:
            // Once per press: a held key repeats.
            if ((pMsg->lParam & 0x40000000) == 0)
            {
                if (!m_bCircle)
                    OnCircleSettings();
                else if (AfxMessageBox("您要取消新闻的循环播报吗?", MB_YESNO | MB_ICONQUESTION) == IDYES)
                {
                    StopCircleTimers();
                    m_bCircle = 0;
                }
            }
            return TRUE;
        case VK_DOWN:
            OnNextTitle();
            // Unlike the cases that return TRUE, the arrow keys also go on to the normal handling
            // after the title has changed.
            break;
        case VK_UP:
            OnPrevTitle();
            break;
        case VK_RETURN:
        case VK_ESCAPE:
            // In the full view Enter or Esc first goes back to the normal view; a second press
            // closes.
            if (m_bFullView)
                OnNormalView();
            else
                OnClose();
            return TRUE;
        default:
            break;
        }
    }
    if (bOurs && pMsg->hwnd != m_hWnd && TextBox() != NULL && pMsg->hwnd == TextBox()->m_hWnd && TakeTextBoxMouse(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// Mouse messages go to the text box that covers the window, so they are taken from it here and
// given to the dialog's handlers. TRUE means the box never sees the message. In the normal view
// just the right button is taken, which leaves selecting text with the left one to the box.
BOOL CNewsTextDlg::TakeTextBoxMouse(MSG* pMsg)
{
    CPoint ptScreen;
    ::GetCursorPos(&ptScreen);
    if (pMsg->message == WM_RBUTTONDOWN)
    {
        // The halves are read as signed values, since coordinates can be negative; an unsigned
        // read would turn -5 into 65531.
        CPoint pt((short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam));
        TextBox()->ClientToScreen(&pt);
        TrackWindowMenu(pt.x, pt.y, TRUE);
        return TRUE;
    }
    if (!m_bFullView)
        return FALSE;
    // Relative to the window's top-left corner, 65 pixels up.
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CPoint pt(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top - 65);
    switch (pMsg->message)
    {
    case WM_LBUTTONDOWN:
        ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
        OnLButtonDown((UINT)pMsg->wParam, pt);
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove((UINT)pMsg->wParam, pt);
        return TRUE;
    case WM_LBUTTONUP:
        ::ReleaseCapture();
        OnLButtonUp((UINT)pMsg->wParam, pt);
        return TRUE;
    case WM_LBUTTONDBLCLK:
        EndDialog(IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

void CNewsTextDlg::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ADD || nChar == VK_OEM_PLUS)
        OnNextTitle();
    else if (nChar == VK_SUBTRACT || nChar == VK_OEM_MINUS)
        OnPrevTitle();
    else
        CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CNewsTextDlg::OnRButtonDown(UINT, CPoint point)
{
    ClientToScreen(&point);
    TrackWindowMenu(point.x, point.y, TRUE);
}

// Shows the second popup of the menu resource at a screen point. The right button passes TRUE and
// gets the view, title and close items as well; the toolbar button passes FALSE. The choice comes
// back to this window as WM_COMMAND and goes through the message map.
void CNewsTextDlg::TrackWindowMenu(int x, int y, BOOL bAppend)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_NEWSTEXT_MENU))
        return;
    CMenu* pSub = menu.GetSubMenu(1);
    if (pSub == NULL)
        return;
    pSub->EnableMenuItem(ID_NEWSTEXT_CIRCLE_SETTINGS, MF_BYCOMMAND | (m_bCircle ? MF_GRAYED : MF_ENABLED));
    pSub->EnableMenuItem(ID_NEWSTEXT_CIRCLE_CANCEL, MF_BYCOMMAND | (m_bCircle ? MF_ENABLED : MF_GRAYED));
    pSub->CheckMenuItem(ID_NEWSTEXT_SCROLL_BAR, MF_BYCOMMAND | (m_bVScroll ? MF_CHECKED : MF_UNCHECKED));
    if (bAppend)
    {
        // One appended entry: command and text resource. Command 0 stands for a separator.
        struct Item
        {
            UINT nID;
            UINT nString;
        };
        const Item aItems[] = {{0, 0},
                               {ID_NEWSTEXT_FULL_VIEW, IDS_NEWSTEXT_FULL_VIEW},
                               {ID_NEWSTEXT_NORMAL_VIEW, IDS_NEWSTEXT_NORMAL_VIEW},
                               {0, 0},
                               {ID_NEWSTEXT_PREV_TITLE, IDS_NEWSTEXT_PREV_TITLE},
                               {ID_NEWSTEXT_NEXT_TITLE, IDS_NEWSTEXT_NEXT_TITLE},
                               {ID_NEWSTEXT_CLOSE, IDS_NEWSTEXT_CLOSE}};
        for (const Item& item : aItems)
        {
            if (item.nID == 0)
            {
                pSub->AppendMenu(MF_SEPARATOR);
                continue;
            }
            CString strText;
            strText.LoadString(item.nString);
            pSub->AppendMenu(MF_STRING, item.nID, strText);
        }
        // Done after the loop, because the items must exist before they can be greyed. Just the
        // view not being shown can be chosen.
        pSub->EnableMenuItem(ID_NEWSTEXT_NORMAL_VIEW, MF_BYCOMMAND | (m_bFullView ? MF_ENABLED : MF_GRAYED));
        pSub->EnableMenuItem(ID_NEWSTEXT_FULL_VIEW, MF_BYCOMMAND | (m_bFullView ? MF_GRAYED : MF_ENABLED));
    }
    pSub->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, this);
}

void CNewsTextDlg::OnMenuButton()
{
    if (m_pToolBar == NULL || m_pToolBar->GetSafeHwnd() == NULL)
        return;
    const int nIndex = m_pToolBar->CommandToIndex(ID_NEWSTEXT_MENU_BUTTON);
    if (nIndex < 0)
        return;
    CRect rect;
    m_pToolBar->GetItemRect(nIndex, &rect);
    // The button's rectangle is relative to the toolbar, while the menu needs screen coordinates;
    // it opens at the button's lower left corner.
    m_pToolBar->ClientToScreen(&rect);
    TrackWindowMenu(rect.left, rect.bottom, FALSE);
}

// Starts a drag without moving the window. The grab point is kept on the screen, and
// m_bMovePending stays set until FollowPendingMove uses it up.
void CNewsTextDlg::OnLButtonDown(UINT, CPoint point)
{
    m_bDragging = 1;
    m_bMovePending = 1;
    ::GetCursorPos(&m_ptGrab);
    // The frame's tracker drags the outline: the press goes on to it in its own coordinates.
    CWnd* pFrame = AfxGetMainWnd();
    // The frame must not be this window itself, or the posted press would come back here and be
    // posted again.
    if (pFrame != NULL && pFrame->GetSafeHwnd() != NULL && pFrame != this)
    {
        CPoint pt = point;
        ClientToScreen(&pt);
        pFrame->ScreenToClient(&pt);
        m_bDragPressPosted = 1;
        pFrame->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    }
}

void CNewsTextDlg::OnLButtonUp(UINT, CPoint)
{
    m_bDragging = 0;
    m_bDragPressPosted = 0; // a press the frame never took drags nothing later
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
}

void CNewsTextDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CDialog::OnLButtonDblClk(nFlags, point);
}

// Moves the window once to where the drag ended. The flag is cleared first, so that mouse or
// cursor messages caused by the move do not start it again.
void CNewsTextDlg::FollowPendingMove()
{
    m_bMovePending = 0;
    // Dropped where the frame's tracker docked the outline: over its half of the pane.
    if (m_bFullView && m_bFullViewOption && m_bDocked)
    {
        MoveToDockingRect();
        return;
    }
    CPoint pt;
    ::GetCursorPos(&pt);
    CRect rect;
    GetWindowRect(&rect);
    // Shifted by the way the cursor went since the press: grabbed at (500, 300) and now at (540,
    // 320), the window moves 40 right and 20 down.
    rect.OffsetRect(pt - m_ptGrab);
    Gf_KeepRectOnScreen(rect);
    MoveWindow(&rect);
}

void CNewsTextDlg::OnMouseMove(UINT, CPoint)
{
    if (!m_bDragging)
        return;
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    if (m_bMovePending)
        FollowPendingMove();
}

BOOL CNewsTextDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // These two handlers do not ask for m_bDragging, so a waiting move is still carried out when
    // the button is already up.
    if (m_bMovePending && nHitTest == HTCLIENT)
        FollowPendingMove();
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CNewsTextDlg::OnNcMouseMove(UINT nHitTest, CPoint point)
{
    if (m_bMovePending)
        FollowPendingMove();
    CDialog::OnNcMouseMove(nHitTest, point);
}

// ---- Font, colours, scroll bar ------------------------------------------------------------------

void CNewsTextDlg::SetTextFont(const LOGFONT& lf)
{
    // The old font is deleted because a CFont must be empty before it is created again. The
    // control holds just the handle and no copy, so m_fontText has to live as long as the text box
    // uses it, and each new font must be set again.
    m_fontText.DeleteObject();
    m_fontText.CreateFontIndirect(&lf);
    ApplyTextFont();
}

void CNewsTextDlg::GetTextFont(LOGFONT& lf) const
{
    memset(&lf, 0, sizeof(lf));
    if (m_fontText.GetSafeHandle() != NULL)
        ::GetObjectA(m_fontText.GetSafeHandle(), sizeof(lf), &lf);
}

void CNewsTextDlg::ApplyTextFont()
{
    if (GetSafeHwnd() == NULL || TextBox() == NULL || m_fontText.GetSafeHandle() == NULL)
        return;
    TextBox()->SetFont(&m_fontText);
    TextBox()->Invalidate();
}

void CNewsTextDlg::OnTextFont()
{
    LOGFONT lf;
    GetTextFont(lf);
    // The text is Chinese: the dialog offers the Chinese script and sample
    // for a font described without one.
    if (lf.lfCharSet == ANSI_CHARSET || lf.lfCharSet == DEFAULT_CHARSET)
        lf.lfCharSet = GB2312_CHARSET;
    // The dialog works on lf itself, so after OK it holds the choice; on cancel the font in use
    // stays untouched.
    CCaptionFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, NULL, this);
    dlg.m_cf.Flags |= CF_ENABLETEMPLATE;
    dlg.m_cf.hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(IDD_NEWS_FONT), RT_DIALOG);
    dlg.m_cf.lpTemplateName = MAKEINTRESOURCE(IDD_NEWS_FONT);
    if (dlg.m_cf.hInstance == NULL)
        dlg.m_cf.Flags &= ~CF_ENABLETEMPLATE; // the system's own layout while the template is missing
    dlg.SetCaption("设置新闻详文字体");
    if (dlg.DoModal() != IDOK)
        return;
    SetTextFont(lf);
}

void CNewsTextDlg::OnFontSize(UINT nID)
{
    LOGFONT lf;
    GetTextFont(lf);
    // A negative lfHeight gives the character height and a positive one the cell height, so the
    // step of 2 follows the sign: -14 becomes -16 when larger and -12 when smaller, 16 becomes 18
    // or 14.
    const BOOL bLarger = nID == ID_NEWSTEXT_FONT_LARGER;
    if (bLarger)
        lf.lfHeight = lf.lfHeight <= 0 ? lf.lfHeight - 2 : lf.lfHeight + 2;
    else
        lf.lfHeight = lf.lfHeight <= 0 ? lf.lfHeight + 2 : lf.lfHeight - 2;
    SetTextFont(lf);
}

HBRUSH CNewsTextDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The controls are told apart by id and not by nCtlColor, because a read-only edit box asks
    // for its colours as a static control.
    const int nID = pWnd != NULL ? ::GetDlgCtrlID(pWnd->GetSafeHwnd()) : 0;
    if (nID == IDC_NEWSTEXT_TEXT || nID == IDC_NEWSTEXT_TITLE || nID == IDC_NEWSTEXT_DATE)
    {
        // Made anew at each request, so a changed m_crBack shows at the next painting. The brush
        // is a member because the system paints with it after this returns.
        m_brushBack.DeleteObject();
        m_brushBack.CreateSolidBrush(m_crBack);
        pDC->SetBkColor(m_crBack);
        pDC->SetTextColor(m_crText);
        return (HBRUSH)m_brushBack.GetSafeHandle();
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CNewsTextDlg::OnToggleScrollBar()
{
    m_bVScroll = !m_bVScroll;
    CString strValue;
    strValue.Format("%d", m_bVScroll);
    Gf_WriteUserString("NewsCircle", "VSScroll", strValue);
    RecalcLayout();
}

// ---- Size, move, progress -----------------------------------------------------------------------

void CNewsTextDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // A new size is laid out even when a move came with it.
    if (CSize(cx, cy) != m_sizeLaidOut)
        m_bRedrawPending = 0;
    if (m_pToolBar != NULL && m_pToolBar->GetSafeHwnd() != NULL)
        AfxRepositionBars(this, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    RecalcLayout();
}

void CNewsTextDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    // The next RecalcLayout uses this up. If that comes from OnSize with a size not yet laid out,
    // OnSize clears it first, so a move with a resize is laid out in full.
    m_bRedrawPending = 1;
}

void CNewsTextDlg::OnTextBoxFocus()
{
    // A text to read, not to edit: no caret.
    if (CWnd* pText = TextBox())
        pText->HideCaret();
}

LRESULT CNewsTextDlg::OnNetProgress(WPARAM, LPARAM lParam)
{
    Gf_ShowProgress((int)lParam, "正在取新闻内容");
    return 0;
}

// ---- Toolbar ------------------------------------------------------------------------------------

BOOL CNewsTextDlg::LoadToolBarResource(CToolBar& bar)
{
    return bar.LoadToolBar(IDR_NEWSTEXT_TOOLBAR);
}

void CNewsTextDlg::CreateToolBar()
{
    // The window is created before the resource is loaded, since the buttons are added to it. On
    // failure m_pToolBar goes back to NULL, which the other methods test for, and the window works
    // on without a toolbar.
    m_pToolBar = new CToolBar;
    if (!m_pToolBar->CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_FLYBY | CBRS_TOOLTIPS,
                              CRect(0, 0, 0, 0), NEWSTEXT_TOOLBAR_ID) ||
        !LoadToolBarResource(*m_pToolBar))
    {
        AfxMessageBox("ToolBar Error!!");
        if (m_pToolBar->GetSafeHwnd() != NULL)
            m_pToolBar->DestroyWindow();
        delete m_pToolBar;
        m_pToolBar = NULL;
        return;
    }
    AfxRepositionBars(this, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    m_pToolBar->ModifyStyle(0, TBSTYLE_FLAT);
    PressOptionButton();
}

// A toolbar button's tip: the part after "\n" of its command's string.
BOOL CNewsTextDlg::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    NMTTDISPINFOW* pInfo = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    UINT_PTR nID = pNMHDR->idFrom;
    // With this flag idFrom is the control's window handle, not its id, so the id is looked up
    // first.
    if (pInfo->uFlags & TTF_IDISHWND)
        nID = (UINT_PTR)::GetDlgCtrlID(reinterpret_cast<HWND>(nID));
    CString strFull, strTip;
    if (nID == 0 || !strFull.LoadString((UINT)nID) || !AfxExtractSubString(strTip, strFull, 1, '\n'))
        return FALSE;
    std::wstring strWide = AfxGbkToWide(strTip);
    // The buffer holds 80 characters, so a tip is cut to 79 to leave room for the zero that wcscpy
    // adds.
    const size_t nMax = sizeof(pInfo->szText) / sizeof(pInfo->szText[0]) - 1;
    if (strWide.size() > nMax)
        strWide.resize(nMax);
    wcscpy(pInfo->szText, strWide.c_str());
    pInfo->lpszText = pInfo->szText;
    *pResult = 0;
    return TRUE;
}

// ---- Closing ------------------------------------------------------------------------------------

BOOL CNewsTextDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The window's menu and toolbar are the window's own: nothing goes on to the pane or the frame.
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CNewsTextDlg::OnOK()
{
    // Enter is taken before the dialog manager sees it.
}

// Cancelling goes the same way as the close button, so the pane is told here too.
void CNewsTextDlg::OnCancel()
{
    OnClose();
}

// Drops the toolbar and stops the timers but does not destroy the window; the pane is told
// instead. The message is posted, so the pane acts on it after this handler has returned. While
// m_bPrinting is set the pane is not told. A second call finds the toolbar already NULL.
void CNewsTextDlg::OnClose()
{
    if (m_pToolBar != NULL)
    {
        if (m_pToolBar->GetSafeHwnd() != NULL)
            m_pToolBar->DestroyWindow();
        delete m_pToolBar;
        m_pToolBar = NULL;
    }
    if (m_bCircle == 1)
        StopCircleTimers();
    if (!m_bPrinting && m_pPane != NULL && m_pPane->GetSafeHwnd() != NULL)
        m_pPane->PostMessage(WM_NEWSTEXT_CLOSED, 0, 0);
}

void CNewsTextDlg::OnDestroy()
{
    // The rectangle is read while the window still exists. With no user file set, nothing is saved
    // and the next window opens at the centre.
    CRect rect;
    GetWindowRect(&rect);
    RECT rc = rect;
    if (g_szUserIniFile[0] != 0)
        AfxWriteProfileStructToFile(g_szUserIniFile, "NewsResult", "rect", &rc, sizeof(rc));
    StopCircleTimers();
    // The toolbar's window goes with ours: the next window makes its own.
    delete m_pToolBar;
    m_pToolBar = NULL;
    CDialog::OnDestroy();
}
