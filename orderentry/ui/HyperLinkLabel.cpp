/*
 * Makes a static control act as a link. PreSubclassWindow prepares the fonts, size, cursor and
 * tool tip once the control has a window, so an address meant for the tip has to be set before
 * that. A mouse move turns m_bOver on and starts a timer, and the timer turns it off once the
 * pointer has left; CtlColor picks the text colour from that state. A click sends the address
 * through OpenAddress, whose result either marks the link visited or becomes an error message.
 */
#include "HyperLinkLabel.h"

#include "Dc.h"
#include "Launcher.h"
#include "ModalAnswerer.h"

#include <string.h>

// clang-format off
BEGIN_MESSAGE_MAP(CHyperLinkLabel, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
// clang-format on

CHyperLinkLabel::CHyperLinkLabel()
    : m_crLink(RGB(0, 0, 238)), m_crVisited(RGB(85, 26, 139)), m_crHover(RGB(255, 0, 0)), m_bOver(FALSE),
      m_bVisited(FALSE), m_nUnderline(-1), m_bFitToText(TRUE), m_hLinkCursor(nullptr)
{
}

CHyperLinkLabel::~CHyperLinkLabel() {}

namespace
{
// A value of HKEY_CLASSES_ROOT\<key> (its default), at most nMax bytes.
BOOL ReadClassValue(const CString& strKey, CString& strValue, DWORD nMax)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, strKey, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return FALSE;
    // The extra byte leaves room for the NUL set at buffer[nMax] below, since registry strings may
    // be stored without one.
    std::vector<char> buffer(nMax + 1, 0);
    DWORD nSize = nMax;
    DWORD dwType = 0;
    const LONG nResult = ::RegQueryValueExA(hKey, nullptr, nullptr, &dwType, (BYTE*)buffer.data(), &nSize);
    ::RegCloseKey(hKey);
    // A value longer than nMax bytes ends here too: the query then returns ERROR_MORE_DATA.
    if (nResult != ERROR_SUCCESS || (dwType != REG_SZ && dwType != REG_EXPAND_SZ))
        return FALSE;
    buffer[nMax] = 0;
    strValue = buffer.data();
    return TRUE;
}
}

INT_PTR CHyperLinkLabel::OpenAddress(LPCTSTR pszAddress, int nShowCmd)
{
    // The shell reports success as a value above 32. The code is kept because it is the one
    // returned when the association lookup below finds nothing.
    const INT_PTR nShell = (INT_PTR)AfxShellExecute(nullptr, "open", pszAddress, nullptr, nullptr, nShowCmd);
    if (nShell > 32)
        return nShell;
    CString strClass, strCommand;
    // Two steps: the default value of .htm names a class, for example htmlfile, and
    // htmlfile\shell\open\command holds that class's command line.
    if (!ReadClassValue(".htm", strClass, 260) || !ReadClassValue(strClass + "\\shell\\open\\command", strCommand, 260))
        return nShell;
    // The quoted placeholder is tried first so that its opening quote is cut off with it. For
    // example, "C:\b.exe" -u "%1" is cut to "C:\b.exe" -u and then gets the quoted address.
    // Whatever follows the placeholder is dropped.
    int nCut = strCommand.Find("\"%1\"");
    if (nCut < 0)
        nCut = strCommand.Find("%1");
    if (nCut >= 0)
        strCommand = strCommand.Left(nCut);
    // The address goes in quotes: blanks or quotes in it stay one argument.
    CString strAddress(pszAddress != nullptr ? pszAddress : "");
    strAddress.Remove('"');
    strCommand.TrimRight();
    strCommand += " \"" + strAddress + "\"";
    return (INT_PTR)AfxWinExec(strCommand, nShowCmd);
}

CString CHyperLinkLabel::OpenErrorText(int nError)
{
    static const struct
    {
        int nCode;
        const char* pszText;
    } texts[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
    };
    CString strText;
    for (const auto& entry : texts)
        if (entry.nCode == nError)
            strText = entry.pszText;
    // A code outside the table keeps its number in the text: 7 gives "Unknown Error (7) occurred."
    if (strText.IsEmpty())
        strText.Format("Unknown Error (%d) occurred.", nError);
    return HYPERLINK_TEXT_PREFIX + strText;
}

void CHyperLinkLabel::ShowOpenError(int nError)
{
    AfxMessageBox(OpenErrorText(nError), MB_ICONEXCLAMATION);
}

void CHyperLinkLabel::SetAddress(LPCTSTR pszAddress)
{
    m_strAddress = pszAddress != nullptr ? pszAddress : "";
}

// Mode 0 gives FALSE even under the mouse; mode -1 follows m_bOver.
BOOL CHyperLinkLabel::IsUnderlinedNow() const
{
    return m_nUnderline == 1 || (m_nUnderline == -1 && m_bOver);
}

// Hover takes precedence over visited, so a visited link still reacts to the mouse.
COLORREF CHyperLinkLabel::CurrentColour() const
{
    return m_bOver ? m_crHover : (m_bVisited ? m_crVisited : m_crLink);
}

void CHyperLinkLabel::SetUnderline(int nMode)
{
    m_nUnderline = nMode;
    // Before the window exists just the mode is stored; PreSubclassWindow calls this again once
    // the fonts are made. Mode -1 starts with the plain font, and OnMouseMove brings in the
    // underlined one.
    if (m_hWnd != nullptr)
        SetFont(nMode == 1 ? &m_underlineFont : &m_plainFont);
}

void CHyperLinkLabel::PreSubclassWindow()
{
    // Without SS_NOTIFY a static control sends no STN_CLICKED and lets mouse input through to its
    // parent, so neither the click nor the hover would work.
    ModifyStyle(0, SS_NOTIFY);
    CString strText;
    GetWindowText(strText);
    // Text and address stand in for each other: a label without an address opens its own text, and
    // a label without text shows its address.
    if (m_strAddress.IsEmpty())
        m_strAddress = strText;
    if (strText.IsEmpty())
        SetWindowText(m_strAddress);

    HFONT hFont = (HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0);
    // WM_GETFONT returns null for a control that was never given a font, hence the stock fonts as
    // a fallback.
    if (hFont == nullptr)
        hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    if (hFont == nullptr)
        hFont = (HFONT)::GetStockObject(ANSI_VAR_FONT);
    LOGFONTA lf = {};
    ::GetObjectA(hFont, sizeof(lf), &lf);
    // Both fonts come from the same LOGFONT and differ just in the underline, so hovering keeps
    // the typeface and size.
    lf.lfUnderline = FALSE;
    m_plainFont.CreateFontIndirect(&lf);
    lf.lfUnderline = TRUE;
    m_underlineFont.CreateFontIndirect(&lf);

    // Has to follow the font creation, because it measures with m_underlineFont, and precede the
    // tool tip, whose rectangle is the fitted client area.
    FitToText();
    m_hLinkCursor = ::LoadCursor(nullptr, IDC_HAND);
    SetUnderline(m_nUnderline);
    if (m_toolTip.Create(this))
    {
        CRect rc;
        GetClientRect(&rc);
        m_toolTip.AddTool(this, m_strAddress, &rc, 1);
    }
    CStatic::PreSubclassWindow();
}

void CHyperLinkLabel::FitToText()
{
    if (!m_bFitToText || m_hWnd == nullptr)
        return;
    CString strText;
    GetWindowText(strText);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CWnd* pParent = GetParent();
    // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
    // client coordinates.
    if (pParent != nullptr)
        pParent->ScreenToClient(&rcWindow);
    CRect rcClient;
    GetClientRect(&rcClient);

    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&m_underlineFont);
    const CSize size = dc.GetTextExtent(strText);
    dc.SelectObject(pOld);

    // The difference between window and client size is the border. Text 80 wide in a window of 104
    // with a client width of 100 needs 84.
    const int nWidth = size.cx + rcWindow.Width() - rcClient.Width();
    const int nHeight = size.cy + rcWindow.Height() - rcClient.Height();
    const DWORD dwStyle = GetStyle();
    CRect rcNew = rcWindow;
    // Keeps the vertical centre: with top 10, height 40 and a needed height of 20, the new top is
    // 20 and the bottom 40.
    if (dwStyle & SS_CENTERIMAGE)
        rcNew.top = rcWindow.top + (rcWindow.Height() - nHeight) / 2;
    rcNew.bottom = rcNew.top + nHeight;
    // The edge or centre the text is aligned to stays in place. Right-aligned with the right edge
    // at 200 and width 84, the left edge becomes 116; other styles keep the left edge.
    const DWORD dwAlign = dwStyle & SS_TYPEMASK;
    if (dwAlign == SS_CENTER)
        rcNew.left = rcWindow.left + (rcWindow.Width() - nWidth) / 2;
    else if (dwAlign == SS_RIGHT)
        rcNew.left = rcWindow.right - nWidth;
    rcNew.right = rcNew.left + nWidth;
    MoveWindow(&rcNew, TRUE);
}

HBRUSH CHyperLinkLabel::CtlColor(CDC* pDC, UINT)
{
    pDC->SetTextColor(CurrentColour());
    pDC->SetBkMode(TRANSPARENT);
    // The hollow brush leaves the background to OnEraseBkgnd, and the text is drawn over it
    // transparently.
    return (HBRUSH)::GetStockObject(HOLLOW_BRUSH);
}

void CHyperLinkLabel::OnMouseMove(UINT nFlags, CPoint point)
{
    // Only the first move onto the label changes the font and starts the timer; later moves would
    // otherwise cause needless repainting.
    if (!m_bOver)
    {
        m_bOver = TRUE;
        if (m_nUnderline == -1)
            SetFont(&m_underlineFont);
        Invalidate();
        // The label gets no further mouse moves once the pointer is outside, so the timer polls
        // for the leaving.
        SetTimer(HYPERLINK_TIMER_ID, HYPERLINK_TIMER_MS);
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CHyperLinkLabel::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != HYPERLINK_TIMER_ID)
    {
        CStatic::OnTimer(nIDEvent);
        return;
    }
    POINT pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect rc;
    GetClientRect(&rc);
    if (!rc.PtInRect(pt))
    {
        m_bOver = FALSE;
        KillTimer(HYPERLINK_TIMER_ID);
        // Mode 1 keeps its underline; the other modes return to the plain font.
        if (m_nUnderline != 1)
            SetFont(&m_plainFont);
        rc.right += 10;
        InvalidateRect(&rc);
    }
}

BOOL CHyperLinkLabel::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hLinkCursor != nullptr)
    {
        ::SetCursor(m_hLinkCursor);
        // TRUE ends the cursor handling; passing the message on would let the default cursor
        // replace the hand.
        return TRUE;
    }
    return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CHyperLinkLabel::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CHyperLinkLabel::OnClicked()
{
    // Ends the hover state so that the repaint after a successful opening shows the visited
    // colour; the next mouse move turns hover on again.
    m_bOver = FALSE;
    const INT_PTR nResult = OpenAddress(m_strAddress, SW_SHOW);
    if (nResult > 32)
    {
        m_bVisited = TRUE;
        Invalidate();
    }
    else
    {
        ::MessageBeep(MB_ICONEXCLAMATION);
        ShowOpenError((int)nResult);
    }
}

BOOL CHyperLinkLabel::DestroyWindow()
{
    // The timer belongs to the window handle, so it is stopped while the handle still exists.
    if (m_hWnd != nullptr)
        KillTimer(HYPERLINK_TIMER_ID);
    return CStatic::DestroyWindow();
}

BOOL CHyperLinkLabel::PreTranslateMessage(MSG* pMsg)
{
    // The tip sees the label's mouse messages only through this relay, and needs them to know when
    // to appear.
    if (m_toolTip.m_hWnd != nullptr)
        m_toolTip.RelayEvent(pMsg);
    return CStatic::PreTranslateMessage(pMsg);
}
