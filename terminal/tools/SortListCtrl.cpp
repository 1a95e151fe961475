/*
 * Draws a sortable report list and its header, and keeps the sort state in the header object. A
 * click on a column head goes through OnColumnClick to SortColumn, which stores column and
 * direction in the header, whose DrawItem paints the arrow, and then sorts the rows through
 * CompareItems. With full-row selection on, the list is owner-drawn and its DrawItem paints each
 * row from colours and a state image width copied out of the messages that set them. Rows may own
 * objects through their item data; these are deleted with the row or the window.
 */
#include "SortListCtrl.h"

#include "Dc.h"
#include "GdiObject.h"
#include "ImageList.h"

#include <string.h>

namespace
{
// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a text
// from turning into an underline.
const UINT TEXT_FLAGS = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS;

// Twice the width of " " in the device context: the inset of every text.
int TextInset(CDC* pDC)
{
    return pDC->GetTextExtent(" ", 1).cx * 2;
}
} // namespace

// ---- CSortHeaderCtrl ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSortHeaderCtrl, CHeaderCtrl)
END_MESSAGE_MAP()

CSortHeaderCtrl::CSortHeaderCtrl() : m_nSortColumn(-1), m_bSortAscending(TRUE) {}

CSortHeaderCtrl::~CSortHeaderCtrl() {}

// Stores the sort column and direction and returns the previous column. The values are kept even
// without a header window, so GetSortColumn and IsSortAscending still answer; a negative column
// means that none is sorted.
int CSortHeaderCtrl::SetSortImage(int nColumn, BOOL bAscending)
{
    const int nPrevious = m_nSortColumn;
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending;
    if (m_hWnd == NULL)
        return nPrevious;
    if (nColumn >= 0)
    {
        HDITEM item = {};
        item.mask = HDI_FORMAT;
        if (GetItem(nColumn, &item))
        {
            // Without the owner-draw format the header would paint the item itself and DrawItem
            // would not be called. The flag is not taken back from a former sort column, which
            // DrawItem then goes on drawing without an arrow.
            item.fmt |= HDF_OWNERDRAW;
            SetItem(nColumn, &item);
        }
    }
    Invalidate(TRUE);
    return nPrevious;
}

// Paints one owner-drawn head: face, text, then the arrow if it is the sort column. Every distance
// is a multiple of the inset o, so the arrow grows with the font; a blank 4 pixels wide gives o =
// 8.
void CSortHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect rcItem(lpDrawItemStruct->rcItem);
    const int o = TextInset(pDC);

    CBrush brushFace(::GetSysColor(COLOR_BTNFACE));
    pDC->FillRect(&rcItem, &brushFace);

    char szText[256] = {};
    HDITEM item = {};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = szText;
    // One less than the buffer, which starts zeroed, so the text stays terminated; if GetItem
    // fails, an empty left-aligned text is drawn.
    item.cchTextMax = 255;
    GetItem((int)lpDrawItemStruct->itemID, &item);

    UINT nFormat = TEXT_FLAGS;
    if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
        nFormat |= DT_CENTER;
    else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
        nFormat |= DT_RIGHT;
    else
        nFormat |= DT_LEFT;

    CRect rcText = rcItem;
    if (lpDrawItemStruct->itemState == ODS_SELECTED)
    {
        // A pressed head shows its text shifted one pixel right. As the text is centred
        // vertically, moving only the top by 2 lowers it by about one pixel.
        rcText.left += 1;
        rcText.top += 2;
        rcText.right += 1;
    }
    const BOOL bSortColumn = (int)lpDrawItemStruct->itemID == m_nSortColumn;
    // Keeps the text off the arrow. With o = 8 the text gives up 24 pixels here and 8 more below,
    // while the arrow spans r - 22 to r - 12.
    if (bSortColumn)
        rcText.right -= 3 * o;
    rcText.left += o;
    rcText.right -= o;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(szText, -1, &rcText, nFormat);
    pDC->SetBkMode(nOldMode);

    if (!bSortColumn)
        return;
    const int r = rcItem.right;
    const int b = rcItem.bottom;
    CPen penHighlight(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen penShadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* pOldPen = pDC->SelectObject(&penHighlight);
    if (m_bSortAscending)
    {
        // Ascending points up: with o = 8 the tip is at r - 16 near the top and the base runs from
        // r - 12 to r - 22 at b - 8. The left edge is then drawn in the shadow colour.
        pDC->MoveTo(r - 2 * o, o - 1);
        pDC->LineTo(r - 3 * o / 2, b - o);
        pDC->LineTo(r - 5 * o / 2 - 2, b - o);
        pDC->SelectObject(&penShadow);
        pDC->MoveTo(r - 5 * o / 2 - 1, b - o - 1);
        pDC->LineTo(r - 2 * o, o - 2);
    }
    else
    {
        pDC->MoveTo(r - 3 * o / 2, o - 1);
        pDC->LineTo(r - 2 * o - 1, b - o + 1);
        pDC->SelectObject(&penShadow);
        pDC->MoveTo(r - 2 * o - 1, b - o);
        pDC->LineTo(r - 5 * o / 2 - 1, o - 1);
        pDC->LineTo(r - 3 * o / 2, o - 1);
    }
    // The old pen must be back in the device context before the two local pens are destroyed,
    // because GDI does not delete a selected object properly.
    pDC->SelectObject(pOldPen);
}

// ---- CSortListCtrl -----------------------------------------------------------------------

char CSortListCtrl::s_szRowText[260];

// The two reflected notifications are handled here and do not reach the parent's own handlers. The
// image list and colour messages are caught only to copy their values for DrawItem; Default still
// passes them to the control.
BEGIN_MESSAGE_MAP(CSortListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteItem)
    ON_MESSAGE(LVM_SETIMAGELIST, OnSetImageList)
    ON_MESSAGE(LVM_SETTEXTCOLOR, OnSetTextColor)
    ON_MESSAGE(LVM_SETTEXTBKCOLOR, OnSetTextBkColor)
    ON_MESSAGE(LVM_SETBKCOLOR, OnSetBkColor)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSortListCtrl::CSortListCtrl(BOOL bHeaderSort, BOOL bDeleteItemData)
    : m_nStateImageWidth(0), m_crText(::GetSysColor(COLOR_WINDOWTEXT)), m_crTextBk(::GetSysColor(COLOR_WINDOW)),
      m_crBk(::GetSysColor(COLOR_WINDOW)), m_bHeaderSort(bHeaderSort), m_bFullRowSelect(FALSE),
      m_bDeleteItemData(bDeleteItemData)
{
}

// Waiting for the base destructor would be too late: by then the message map of this class is no
// longer in force and its OnDestroy would not run.
CSortListCtrl::~CSortListCtrl()
{
    // Destroyed here, while the list is still itself, its rows' objects are deleted.
    if (m_hWnd != NULL)
        DestroyWindow();
}

void CSortListCtrl::AttachHeader()
{
    // May be called repeatedly: a header already attached is left alone, since subclassing it a
    // second time is not allowed.
    if (!m_bHeaderSort || m_ctlHeader.m_hWnd != NULL || m_hWnd == NULL)
        return;
    // The list's header is its child with id 0.
    HWND hHeader = ::GetDlgItem(m_hWnd, 0);
    if (hHeader != NULL)
        m_ctlHeader.SubclassWindow(hHeader);
}

void CSortListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    AttachHeader();
}

int CSortListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // A list made by Create has no header yet when it is subclassed.
    const int nResult = CListCtrl::OnCreate(lpCreateStruct);
    AttachHeader();
    return nResult;
}

BOOL CSortListCtrl::IsReportView() const
{
    return (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
}

// Receives the item data of two rows, not their indexes, and calls them equal. A comparison that
// depends on the column must ask GetSortColumn and IsSortAscending, as neither is passed in.
int CSortListCtrl::CompareItems(LPARAM, LPARAM)
{
    return 0;
}

int CALLBACK CSortListCtrl::CompareFunction(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    return reinterpret_cast<CSortListCtrl*>(lParamSort)->CompareItems(lParam1, lParam2);
}

// Does nothing when header sorting is off. In report view the header gets the new column and
// direction before SortItems runs, because comparisons may read them from there; in the other
// views they stay as they were.
void CSortListCtrl::SortColumn(int nColumn, BOOL bAscending)
{
    if (!m_bHeaderSort)
        return;
    AttachHeader();
    if (IsReportView())
        m_ctlHeader.SetSortImage(nColumn, bAscending);
    SortItems(CompareFunction, reinterpret_cast<DWORD_PTR>(this));
}

// Repeats the last sort, for example after rows were added; nothing happens while the sort column
// is still -1.
void CSortListCtrl::Resort()
{
    if (GetSortColumn() >= 0)
        SortColumn(GetSortColumn(), IsSortAscending());
}

int CSortListCtrl::GetSortColumn() const
{
    return m_ctlHeader.GetSortColumn();
}

BOOL CSortListCtrl::IsSortAscending() const
{
    return m_ctlHeader.IsSortAscending();
}

BOOL CSortListCtrl::SetFullRowSelect(BOOL bFullRowSelect)
{
    // Only one window can be locked at a time, so the call fails while another one is; the unlock
    // below must then be left out, or it would release a lock that is not ours.
    const BOOL bLocked = LockWindowUpdate();
    m_bFullRowSelect = bFullRowSelect;
    // The owner-draw style is what makes the control call DrawItem. ModifyStyle returns zero when
    // the style was already as asked, and then nothing is repainted.
    const BOOL bChanged =
        bFullRowSelect ? ModifyStyle(0, LVS_OWNERDRAWFIXED) : ModifyStyle(LVS_OWNERDRAWFIXED, 0);
    if (bChanged && IsReportView())
        Invalidate();
    if (bLocked)
        UnlockWindowUpdate();
    return bChanged;
}

void CSortListCtrl::RepaintSelectedItems()
{
    CRect rcBounds, rcLabel;
    const int nFocused = GetNextItem(-1, LVNI_FOCUSED);
    if (nFocused != -1 && GetItemRect(nFocused, rcBounds, LVIR_BOUNDS) && GetItemRect(nFocused, rcLabel, LVIR_LABEL))
    {
        rcBounds.left = rcLabel.left;
        InvalidateRect(rcBounds, FALSE);
    }
    // Without LVS_SHOWSELALWAYS the highlight appears only while the list has the focus, so all
    // selected rows change their look. With that style only the focus rectangle changes, and the
    // focused row above is enough.
    if ((GetStyle() & LVS_SHOWSELALWAYS) == 0)
    {
        for (int nItem = GetNextItem(-1, LVNI_SELECTED); nItem != -1; nItem = GetNextItem(nItem, LVNI_SELECTED))
        {
            if (GetItemRect(nItem, rcBounds, LVIR_BOUNDS) && GetItemRect(nItem, rcLabel, LVIR_LABEL))
            {
                rcBounds.left = rcLabel.left;
                InvalidateRect(rcBounds, FALSE);
            }
        }
    }
    UpdateWindow();
}

void CSortListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const int nItem = (int)lpDrawItemStruct->itemID;
    const CRect rcItem(lpDrawItemStruct->rcItem);
    const int o = TextInset(pDC);

    // 1. The row.
    LVITEM row = {};
    row.mask = LVIF_IMAGE | LVIF_STATE;
    row.iItem = nItem;
    // GetItem returns only the state bits asked for; the selection, cut, overlay and state image
    // bits are all needed below.
    row.stateMask = 0xFFFF;
    GetItem(&row);
    GetItemText(nItem, 0, s_szRowText, (int)sizeof(s_szRowText));
    const BOOL bFocus = ::GetFocus() == m_hWnd;
    const DWORD dwStyle = GetStyle();
    const BOOL bSelected = ((row.state & LVIS_SELECTED) != 0 && (bFocus || (dwStyle & LVS_SHOWSELALWAYS) != 0)) ||
                           (row.state & LVIS_DROPHILITED) != 0;

    // 2. The row area.
    CRect rcBounds, rcLabel, rcIcon;
    GetItemRect(nItem, rcBounds, LVIR_BOUNDS);
    GetItemRect(nItem, rcLabel, LVIR_LABEL);
    GetItemRect(nItem, rcIcon, LVIR_ICON);
    CRect rcAllLabels = rcBounds;
    // From the first label to the end of the row, so the highlight and focus rectangle leave out
    // the images.
    rcAllLabels.left = rcLabel.left;

    // 3. Colours and the fill.
    const COLORREF crHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF crOldText = pDC->SetTextColor(bSelected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : m_crText);
    const COLORREF crOldBk = pDC->SetBkColor(bSelected ? crHighlight : m_crTextBk);
    CBrush brushFill(bSelected ? crHighlight : m_crTextBk);
    pDC->FillRect(&rcAllLabels, &brushFill);

    // 4. Image colours.
    UINT nImageStyle = ILD_NORMAL;
    COLORREF crBlend = CLR_DEFAULT;
    // A cut row is blended with the background even when it is also selected.
    if (row.state & LVIS_CUT)
    {
        crBlend = m_crBk;
        nImageStyle |= ILD_BLEND50;
    }
    else if (bSelected)
    {
        crBlend = crHighlight;
        nImageStyle |= ILD_BLEND50;
    }

    // 5. The state image at the row's top-left corner.
    const UINT nStateBits = row.state & LVIS_STATEIMAGEMASK;
    if (nStateBits != 0)
    {
        // The state bits hold a one-based image number from bit 12 up: 0x2000 gives 2, hence image
        // 1 of the list. Zero means no state image.
        CImageList* pStateImages = GetImageList(LVSIL_STATE);
        if (pStateImages != NULL)
            pStateImages->Draw(pDC, (int)(nStateBits >> 12) - 1, CPoint(rcItem.left, rcItem.top), ILD_TRANSPARENT);
    }

    // 6. The small image.
    CImageList* pSmallImages = GetImageList(LVSIL_SMALL);
    if (pSmallImages != NULL && rcItem.left < rcItem.right - 1)
        ::ImageList_DrawEx(pSmallImages->GetSafeHandle(), row.iImage, pDC->GetSafeHdc(), rcIcon.left, rcIcon.top, 16, 16,
                           m_crBk, crBlend, nImageStyle | (row.state & LVIS_OVERLAYMASK));

    // 7. The first column.
    CRect rcColumn = rcLabel;
    // Each later column starts where the previous one ended, so this subtraction shifts them all.
    // A label ending at 100 with a state image width of 16 ends at 84, and a next column of width
    // 50 covers 84 to 134.
    rcColumn.right -= m_nStateImageWidth;
    CRect rcText = rcColumn;
    rcText.left += o;
    rcText.right -= o;
    pDC->DrawText(s_szRowText, -1, &rcText, DT_LEFT | TEXT_FLAGS);

    // 8. The further columns.
    LVCOLUMN column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH;
    for (int nColumn = 1; GetColumn(nColumn, &column); nColumn++)
    {
        rcColumn.left = rcColumn.right;
        rcColumn.right += column.cx;
        // The rectangle has already moved on, so skipping an empty cell leaves the following
        // columns in place.
        if (GetItemText(nItem, nColumn, s_szRowText, (int)sizeof(s_szRowText)) == 0)
            continue;
        UINT nJustify = DT_LEFT;
        if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
            nJustify = DT_RIGHT;
        else if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
            nJustify = DT_CENTER;
        rcText = rcColumn;
        rcText.left += o;
        rcText.right -= o;
        pDC->DrawText(s_szRowText, -1, &rcText, nJustify | TEXT_FLAGS);
    }

    // 9. The focus.
    if ((row.state & LVIS_FOCUSED) != 0 && bFocus)
        pDC->DrawFocusRect(&rcAllLabels);

    // 10.
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBk);
}

void CSortListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const int nColumn = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    // Clicking the same head again reverses the direction, while another column starts ascending.
    if (nColumn == GetSortColumn())
        SortColumn(nColumn, !IsSortAscending());
    else
        SortColumn(nColumn, TRUE);
    *pResult = 0;
}

// The item data must be a CObject allocated with new that belongs to this row alone; its virtual
// destructor frees the derived object. Zero is allowed and means no object.
void CSortListCtrl::DeleteOwnedItemData(LPARAM lParam)
{
    if (m_bDeleteItemData && lParam != 0)
        delete reinterpret_cast<CObject*>(lParam);
}

void CSortListCtrl::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    DeleteOwnedItemData(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->lParam);
    *pResult = 0;
}

void CSortListCtrl::OnDestroy()
{
    // The rows' objects go with the window whether or not the list reports
    // each row's deletion on the way; a cleared row is not deleted twice.
    if (m_bDeleteItemData)
    {
        const int nCount = GetItemCount();
        for (int nItem = 0; nItem < nCount; nItem++)
        {
            const LPARAM lParam = (LPARAM)GetItemData(nItem);
            if (lParam == 0)
                continue;
            SetItemData(nItem, 0);
            DeleteOwnedItemData(lParam);
        }
    }
    // The default handling comes last, because the loop above still needs the rows and their item
    // data.
    CListCtrl::OnDestroy();
}

LRESULT CSortListCtrl::OnSetImageList(WPARAM wParam, LPARAM lParam)
{
    if (wParam == LVSIL_STATE)
    {
        int cx = 0, cy = 0;
        // Removing the list or failing to read its size resets the width to 0, so DrawItem shifts
        // no columns.
        if (lParam == 0 || !::ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(lParam), &cx, &cy))
            cx = 0;
        m_nStateImageWidth = cx;
    }
    return Default();
}

LRESULT CSortListCtrl::OnSetTextColor(WPARAM, LPARAM lParam)
{
    m_crText = (COLORREF)lParam;
    return Default();
}

LRESULT CSortListCtrl::OnSetTextBkColor(WPARAM, LPARAM lParam)
{
    m_crTextBk = (COLORREF)lParam;
    return Default();
}

LRESULT CSortListCtrl::OnSetBkColor(WPARAM, LPARAM lParam)
{
    m_crBk = (COLORREF)lParam;
    return Default();
}

void CSortListCtrl::RepaintAfterFocusChange(CWnd* pOtherWnd)
{
    // The list's own label editor taking or giving back the focus changes nothing.
    if (pOtherWnd != NULL && pOtherWnd->m_hWnd != NULL && ::GetParent(pOtherWnd->m_hWnd) == m_hWnd)
        return;
    // Only the full-row drawing depends on the focus through this class's DrawItem; otherwise the
    // control repaints its own selection.
    if (m_bFullRowSelect && IsReportView())
        RepaintSelectedItems();
}

void CSortListCtrl::OnSetFocus(CWnd* pOldWnd)
{
    CListCtrl::OnSetFocus(pOldWnd);
    RepaintAfterFocusChange(pOldWnd);
}

void CSortListCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CListCtrl::OnKillFocus(pNewWnd);
    RepaintAfterFocusChange(pNewWnd);
}
