/*
 * Draws and measures the rows of an owner-drawn list whose items carry only a news key. Both paths
 * ask the owner's cache for the record and use the same prefix, font, line gap and wrapping
 * routine, so that a row's height fits what is drawn in it; drawing goes through a one-record memo
 * that all lists share. The owner can bracket its insertions with BeginFill and EndFill to fix the
 * width and get the heights summed. Scroll keys and the wheel go to the owner window as
 * WM_VSCROLL, and typed characters go on to the code entry.
 */
#include "NewsTitleList.h"

#include "NewsCache.h"
#include "NewsText.h"
#include "WrappedText.h"

#include "CodeInputAccess.h"
#include "PaneServices.h"

#include "Clock.h"
#include "ComboBox.h"
#include "Dc.h"

#include <stdio.h>
#include <string.h>

BOOL g_bTitleMeasureOn = TRUE;

int Gf_GetNewsTitleRightMargin()
{
    // Multiplying before dividing keeps the integer result useful: a 17-pixel scroll bar gives 34
    // / 3 = 11.
    static const int s_nMargin = ::GetSystemMetrics(SM_CXVSCROLL) * 2 / 3;
    return s_nMargin;
}

NewsTitleDrawMemo& Gf_GetNewsTitleDrawMemo()
{
    // The NULL cache marks the memo as empty: LookUpForDrawing turns a NULL cache away before it
    // compares, so this state can never pass for a hit.
    static NewsTitleDrawMemo s_memo = {0xFFFFFFFF, NULL, 0, {}, ""};
    return s_memo;
}

namespace
{
// Today's local date as yyyymmdd, from the program's clock.
int TodayDate()
{
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    // The digits line up with a record's daydate, so the two compare as plain integers: year 2001,
    // month 2, day 3 gives 20010203.
    return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

// The record of a key in the memo: from the memo when it still holds that
// key of that cache as it stands, else from the cache (the memo then takes
// it); NULL when the cache does not hold the key (the memo keeps what it had).
const NewsTitleDrawMemo* LookUpForDrawing(CNewsCache* pCache, DWORD dwKey)
{
    NewsTitleDrawMemo& memo = Gf_GetNewsTitleDrawMemo();
    if (pCache == NULL)
        return NULL;
    // The change count must match too, or a title altered in the cache under the same key would
    // still be drawn with its old text.
    if (memo.dwKey == dwKey && memo.pCache == pCache && memo.dwCacheChange == pCache->GetChangeCount())
        return &memo;
    // The title is read into a local buffer first, so a failed lookup leaves the memo's fields
    // consistent with each other.
    char szTitle[NEWS_TITLE_DRAW_CHARS + 1];
    const NewsTitleRecord* pRecord = pCache->GetTitle(dwKey, szTitle, sizeof(szTitle));
    if (pRecord == NULL)
        return NULL;
    memo.dwKey = dwKey;
    memo.pCache = pCache;
    memo.dwCacheChange = pCache->GetChangeCount();
    memcpy(&memo.head, pRecord, sizeof(memo.head));
    memcpy(memo.szTitle, szTitle, sizeof(memo.szTitle));
    return &memo;
}

// Selects the title font, when there is one, for the life of the object.
class CTitleFontScope
{
public:
    // A font without a handle leaves the DC's current font in use and m_hOld NULL, which tells the
    // destructor to do nothing.
    CTitleFontScope(CDC& dc, CFont& font) : m_dc(dc), m_hOld(NULL)
    {
        if (font.GetSafeHandle() != NULL)
            m_hOld = ::SelectObject(dc.GetSafeHdc(), font.GetSafeHandle());
    }
    ~CTitleFontScope()
    {
        if (m_hOld != NULL)
            ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
    }

private:
    CDC& m_dc;
    HGDIOBJ m_hOld;
};
}

IMPLEMENT_DYNAMIC(CNewsTitleList, CListBox)

BEGIN_MESSAGE_MAP(CNewsTitleList, CListBox)
    ON_WM_KEYDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_CHAR()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CNewsTitleList::CNewsTitleList()
    : m_bPageDownAllowed(1), m_bShowDate(0), m_bShowTime(0), m_crText(0), m_crImportantToday(0), m_crImportantOlder(0),
      m_crBack(0), m_nLineSpace(0), m_crEvenRow(0), m_crOddRow(0), m_pListOwner(NULL), m_bFilling(FALSE),
      m_nFillWidth(0), m_nFillHeight(0), m_hFillFont(NULL)
{
}

CNewsTitleList::~CNewsTitleList() {}

BOOL CNewsTitleList::PreCreateWindow(CREATESTRUCT& cs)
{
    // With variable heights the list box asks for the height of each item as it is inserted; that
    // request is what MeasureItem answers.
    cs.style |= WS_CLIPSIBLINGS | LBS_OWNERDRAWVARIABLE;
    return CListBox::PreCreateWindow(cs);
}

CNewsCache* CNewsTitleList::Cache() const
{
    return m_pListOwner != NULL ? m_pListOwner->GetNewsCache() : NULL;
}

// Day 20010203 is cut to 203 by % 10000, then to month 2 and day 3, giving " 2/03  "; time 93005
// gives hour 9 and minute 30, so "09:30  ".
void CNewsTitleList::FormatTitleTime(int nDay, int nTime, LPTSTR lpszBuffer, int nSize) const
{
    if (lpszBuffer == NULL || nSize < 1)
        return;
    lpszBuffer[0] = '\0';
    int nUsed = 0;
    if (m_bShowDate)
    {
        const int n = snprintf(lpszBuffer, nSize, "%2d/%02d  ", nDay % 10000 / 100, nDay % 100);
        // snprintf returns the length it wanted, not the length it wrote. Clamping to nSize - 1
        // keeps the second write inside the buffer with at least one byte left for the zero.
        nUsed = n < 0 ? 0 : (n < nSize ? n : nSize - 1);
    }
    if (m_bShowTime)
        snprintf(lpszBuffer + nUsed, nSize - nUsed, "%02d:%02d  ", nTime / 10000, nTime % 10000 / 100);
}

void CNewsTitleList::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // An empty list box sends item -1 when only the focus is to be shown; there is no key to look
    // up.
    if (lpDIS->itemID == (UINT)-1)
        return;
    CDC dc;
    // The DC belongs to the list box, so each way out of this method detaches it; otherwise the
    // CDC destructor would delete it.
    dc.Attach(lpDIS->hDC);
    dc.SetBkColor(m_crBack);
    const CRect rcItem(lpDIS->rcItem);
    // A change of the focus alone only turns the focus rectangle.
    if (lpDIS->itemAction == ODA_FOCUS)
    {
        dc.DrawFocusRect(&rcItem);
        dc.Detach();
        return;
    }

    const DWORD dwKey = (DWORD)lpDIS->itemData;
    const NewsTitleDrawMemo* pMemo = LookUpForDrawing(Cache(), dwKey);
    if (pMemo == NULL)
    {
        dc.Detach();
        DeleteString(lpDIS->itemID);
        return;
    }
    char szPrefix[32];
    FormatTitleTime(pMemo->head.daydate, pMemo->head.daytime, szPrefix, sizeof(szPrefix));
    CRect rcText = rcItem;
    rcText.right -= Gf_GetNewsTitleRightMargin();

    COLORREF crText = m_crText;
    // Bit 0 of the key marks an important title. Only an exact match with today's date takes the
    // today colour; any other day takes the older one.
    if (dwKey & 1)
        crText = pMemo->head.daydate == TodayDate() ? m_crImportantToday : m_crImportantOlder;
    const COLORREF crOldText = dc.SetTextColor(crText);
    const COLORREF crRow = (lpDIS->itemID % 2) != 0 ? m_crOddRow : m_crEvenRow;

    CTitleFontScope font(dc, m_fontTitle);
    const BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    // The row is filled first, and the background colour is set to the same shade so that the text
    // cells do not stand out from it. The selected case below does the same with the system
    // highlight colours.
    if (!bSelected && (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0)
    {
        CBrush brush(crRow);
        dc.FillRect(&rcItem, &brush);
        const COLORREF crOldBack = dc.SetBkColor(crRow);
        Gf_DrawWrappedText(&dc, szPrefix, pMemo->szTitle, &rcText, TRUE, m_nLineSpace);
        dc.SetBkColor(crOldBack);
    }
    if (bSelected && (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0)
    {
        const COLORREF crHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
        CBrush brush(crHighlight);
        dc.FillRect(&rcItem, &brush);
        const COLORREF crOldBack = dc.SetBkColor(crHighlight);
        dc.SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
        Gf_DrawWrappedText(&dc, szPrefix, pMemo->szTitle, &rcText, TRUE, m_nLineSpace);
        dc.SetBkColor(crOldBack);
    }
    // The focused item drawn whole keeps its focus rectangle.
    if ((lpDIS->itemAction & ODA_DRAWENTIRE) != 0 && (lpDIS->itemState & ODS_FOCUS) != 0)
        dc.DrawFocusRect(&rcItem);
    dc.SetTextColor(crOldText);
    dc.Detach();
}

void CNewsTitleList::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    lpMIS->itemWidth = rcClient.Width();
    // With measuring off and no fill running, itemHeight stays as the caller set it.
    if (!m_bFilling && !g_bTitleMeasureOn)
        return;
    // A fill's width is already the text width, so the right margin is taken off only in the other
    // case.
    const int nWidth = m_bFilling ? m_nFillWidth : rcClient.Width() - Gf_GetNewsTitleRightMargin();
    const int nHeight = MeasureTitle((DWORD)lpMIS->itemData, nWidth);
    // Height 0 means there was no title to measure: the item keeps the height it came with and
    // adds nothing to the fill's sum.
    if (nHeight > 0)
    {
        lpMIS->itemHeight = (UINT)nHeight;
        if (m_bFilling)
            m_nFillHeight += nHeight;
    }
}

// The caller takes the right margin off nWidth itself. Fills do not nest, since a second call
// restarts the sum at 0. The remembered font is cleared so that the width table is checked again
// once per fill.
void CNewsTitleList::BeginFill(int nWidth)
{
    m_bFilling = TRUE;
    m_nFillWidth = nWidth;
    m_nFillHeight = 0;
    m_hFillFont = NULL;
}

int CNewsTitleList::EndFill()
{
    m_bFilling = FALSE;
    m_hFillFont = NULL;
    return m_nFillHeight;
}

BOOL CNewsTitleList::MeasureOwnItem(LPMEASUREITEMSTRUCT lpMIS)
{
    // The struct names its control only by type and id, so both are compared before it is taken as
    // this list's.
    if (lpMIS == NULL || m_hWnd == NULL || lpMIS->CtlType != ODT_LISTBOX || lpMIS->CtlID != (UINT)GetDlgCtrlID())
        return FALSE;
    MeasureItem(lpMIS);
    return TRUE;
}

int CNewsTitleList::MeasureTitle(DWORD dwKey, int nWidth)
{
    const int nHeight = MeasureTitleHeight(dwKey, nWidth, m_nLineSpace);
    // The cap is applied before MeasureItem adds to the fill's sum, so a title 300 pixels high
    // counts as 255 there as well.
    return nHeight > NEWS_TITLE_MAX_ITEM_HEIGHT ? NEWS_TITLE_MAX_ITEM_HEIGHT : nHeight;
}

int CNewsTitleList::MeasureTitleHeight(DWORD dwKey, int nWidth, int nGap)
{
    CNewsCache* pCache = Cache();
    char szTitle[NEWS_TITLE_DRAW_CHARS + 1];
    // This reads the cache directly and leaves the draw memo alone, so measuring many titles does
    // not push out the record drawn last.
    const NewsTitleRecord* pRecord = pCache != NULL ? pCache->GetTitle(dwKey, szTitle, sizeof(szTitle)) : NULL;
    if (pRecord == NULL)
        return 0;
    char szPrefix[32];
    FormatTitleTime(pRecord->daydate, pRecord->daytime, szPrefix, sizeof(szPrefix));
    // The rectangle starts with no height; the measuring call (FALSE for drawing) reports through
    // its bottom edge, which is returned at the end.
    CRect rc(0, 0, nWidth, 0);
    HFONT hFont = static_cast<HFONT>(m_fontTitle.GetSafeHandle());
    if (hFont == NULL)
    {
        // Without a title font the list's own font measures, on its own DC.
        CClientDC dc(this);
        Gf_DrawWrappedText(&dc, szPrefix, szTitle, &rc, FALSE, nGap);
    }
    else
    {
        // The title font's widths known for every character: summed, no DC.
        int nHeight = 0;
        // (Within a fill the font cannot change: once found the table's, it is
        // not asked again.)
        const BOOL bHeld = (m_bFilling && hFont == m_hFillFont) || m_widths.HoldsFont(hFont);
        if (bHeld && m_bFilling)
            m_hFillFont = hFont;
        // When the table cannot measure this text, control falls through to the DC below, and that
        // call is handed the same table.
        if (bHeld && Gf_MeasureWrappedText(m_widths, szPrefix, szTitle, nWidth, nGap, &nHeight))
            return nHeight;
        // The memory DC is made on first need and then reused. If it cannot be made, the 0
        // returned makes MeasureItem leave the item's height alone.
        if (m_dcMeasure.GetSafeHdc() == NULL && !m_dcMeasure.CreateCompatibleDC(NULL))
            return 0;
        // The DC outlives this call, so the font is selected only for this block and does not stay
        // tied to the DC when m_fontTitle is replaced.
        CTitleFontScope font(m_dcMeasure, m_fontTitle);
        Gf_DrawWrappedText(&m_dcMeasure, szPrefix, szTitle, &rc, FALSE, nGap, &m_widths);
    }
    return rc.bottom > 0 ? rc.bottom : 0;
}

void CNewsTitleList::ScrollOwner(UINT nCode)
{
    CWnd* pOwner = GetOwner();
    // SendMessage returns only after the owner has handled the scroll, so the list's own key or
    // wheel handling runs afterwards.
    if (pOwner != NULL && pOwner->GetSafeHwnd() != NULL)
        pOwner->SendMessage(WM_VSCROLL, MAKEWPARAM(nCode, 0), 0);
}

void CNewsTitleList::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar)
    {
    case VK_PRIOR:
        ScrollOwner(SB_PAGEUP);
        break;
    case VK_NEXT:
        // The flag holds back only the request to the owner; the key still reaches the base class
        // below.
        if (m_bPageDownAllowed)
            ScrollOwner(SB_PAGEDOWN);
        break;
    case VK_END:
        ScrollOwner(SB_BOTTOM);
        break;
    case VK_HOME:
        ScrollOwner(SB_TOP);
        break;
    case VK_UP:
        ScrollOwner(SB_LINEUP);
        break;
    case VK_DOWN:
        ScrollOwner(SB_LINEDOWN);
        break;
    default:
        break;
    }
    CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CNewsTitleList::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Only the sign of zDelta counts: a turn of -240 asks for one line down, just as -120 does.
    ScrollOwner(zDelta < 0 ? SB_LINEDOWN : SB_LINEUP);
    return CListBox::OnMouseWheel(nFlags, zDelta, pt);
}

void CNewsTitleList::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CListBox::OnChar(nChar, nRepCnt, nFlags);
    // Typing over the list feeds the terminal's code entry.
    if (GpCodeInputDlg == NULL || GpCodeInputDlg->GetSafeHwnd() == NULL)
        return;
    CComboBox* pCombo = Gf_GetCodeInputCombo();
    if (pCombo == NULL || pCombo->GetSafeHwnd() == NULL)
        return;
    // The combo's child window is its edit field, where the character has to land; a combo without
    // a child takes the character itself.
    HWND hEdit = ::GetWindow(pCombo->GetSafeHwnd(), GW_CHILD);
    if (hEdit == NULL)
        hEdit = pCombo->GetSafeHwnd();
    ::SetFocus(hEdit);
    ::PostMessage(hEdit, WM_CHAR, nChar, 0);
    GpCodeInputDlg->RedrawWindow();
}

void CNewsTitleList::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The press has already moved the selection, so the owner can ask the list for it here; point
    // serves only the base class.
    if (m_pListOwner != NULL)
        m_pListOwner->OpenSelectedNews();
    CListBox::OnLButtonUp(nFlags, point);
}
