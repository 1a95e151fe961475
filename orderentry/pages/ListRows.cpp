#include "ListRows.h"

#include "ControlHelpers.h"
#include "TradePage.h"

#include <algorithm>
#include <cstring>
#include <numeric>

CListRows::CListRows() : m_pList(nullptr) {}

CListRows::~CListRows() = default;

BOOL CListRows::CreateFromDlgItem(CWnd* pParent, int nId, CListCtrl& list)
{
    if (pParent == nullptr || pParent->m_hWnd == nullptr)
        return FALSE;
    HWND hOld = ::GetDlgItem(pParent->m_hWnd, nId);
    if (hOld == nullptr)
        return FALSE;
    const DWORD dwStyle = (DWORD)::GetWindowLongW(hOld, GWL_STYLE);
    if ((dwStyle & LVS_OWNERDATA) == 0)
    {
        // The style cannot be turned on in a made list: a new list takes the
        // template's place, its tab position and its font.
        const DWORD dwExStyle = (DWORD)::GetWindowLongW(hOld, GWL_EXSTYLE);
        RECT rc;
        ::GetWindowRect(hOld, &rc);
        ::MapWindowPoints(nullptr, pParent->m_hWnd, (POINT*)&rc, 2);
        const HFONT hFont = (HFONT)::SendMessageW(hOld, WM_GETFONT, 0, 0);
        HWND hPrevious = ::GetWindow(hOld, GW_HWNDPREV);
        ::DestroyWindow(hOld);
        AfxInitCommonControls(ICC_LISTVIEW_CLASSES);
        HWND hNew = ::CreateWindowExW(dwExStyle, WC_LISTVIEWW, L"", dwStyle | LVS_OWNERDATA, rc.left, rc.top,
                                      rc.right - rc.left, rc.bottom - rc.top, pParent->m_hWnd, (HMENU)(INT_PTR)nId,
                                      (HINSTANCE)::GetWindowLongPtrW(pParent->m_hWnd, GWLP_HINSTANCE), nullptr);
        if (hNew == nullptr)
            return FALSE;
        ::SetWindowPos(hNew, hPrevious != nullptr ? hPrevious : HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (hFont != nullptr)
            ::SendMessageW(hNew, WM_SETFONT, (WPARAM)hFont, FALSE);
    }
    if (list.m_hWnd == nullptr && !list.SubclassDlgItem(nId, pParent))
        return FALSE;
    // A new list shows no rows until it is filled.
    m_pList = &list;
    m_rows.clear();
    m_snapshots.clear();
    SetListCount(0, LVSICF_NOSCROLL);
    return TRUE;
}

const void* CListRows::GetRecord(int nRow) const
{
    return nRow >= 0 && nRow < (int)m_rows.size() ? m_rows[(size_t)nRow].m_pRecord : nullptr;
}

int CListRows::GetKind(int nRow) const
{
    return nRow >= 0 && nRow < (int)m_rows.size() ? m_rows[(size_t)nRow].m_nKind : -1;
}

const void* CListRows::GetSnapshot(int nRow) const
{
    return nRow >= 0 && nRow < (int)m_rows.size() ? m_snapshots.data() + m_rows[(size_t)nRow].m_dwSnapshot : nullptr;
}

CString CListRows::GetText(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= (int)m_rows.size())
        return CString();
    const Row& row = m_rows[(size_t)nRow];
    if (row.m_pTexts != nullptr)
        for (const auto& text : *row.m_pTexts)
            if (text.first == nColumn)
                return text.second;
    return SnapshotText(m_snapshots.data() + row.m_dwSnapshot, row.m_nKind, nColumn);
}

void CListRows::SetText(int nRow, int nColumn, LPCTSTR pszText)
{
    if (nRow < 0 || nRow >= (int)m_rows.size())
        return;
    Row& row = m_rows[(size_t)nRow];
    const CString strText = pszText != nullptr ? pszText : "";
    if (row.m_pTexts == nullptr)
        row.m_pTexts.reset(new std::vector<std::pair<int, CString>>);
    std::vector<std::pair<int, CString>>& texts = *row.m_pTexts;
    auto it = std::find_if(texts.begin(), texts.end(),
                           [nColumn](const std::pair<int, CString>& text) { return text.first == nColumn; });
    if (it != texts.end())
        it->second = strText;
    else
        texts.emplace_back(nColumn, strText);
    if (m_pList != nullptr && m_pList->m_hWnd != nullptr)
        m_pList->RedrawItems(nRow, nRow);
}

void CListRows::SetListCount(int nCount, DWORD dwFlags)
{
    if (m_pList != nullptr && m_pList->m_hWnd != nullptr)
        ::SendMessageW(m_pList->m_hWnd, LVM_SETITEMCOUNT, (WPARAM)nCount, (LPARAM)dwFlags);
}

void CListRows::Clear()
{
    // The blocks are kept: the rows are made again at once.
    m_rows.clear();
    m_snapshots.clear();
}

void CListRows::RemoveAll()
{
    m_rows.clear();
    m_snapshots.clear();
    if (m_pList != nullptr && m_pList->m_hWnd != nullptr)
        m_pList->DeleteAllItems();
}

void CListRows::Reserve(int nRows, size_t nBytes)
{
    if (nRows <= 0)
        return;
    // With room for the answers of the day to come: growing means copying
    // every row into fresh memory. Room not yet used is not yet touched.
    m_rows.reserve((size_t)nRows + (size_t)nRows / 8 + 64);
    m_snapshots.reserve(nBytes + nBytes / 8 + nBytes / (size_t)nRows * 64);
}

int CListRows::Add(const void* pRecord, int nKind, int nSize)
{
    Row row;
    row.m_pRecord = pRecord;
    row.m_nKind = nKind;
    row.m_dwSnapshot = (DWORD)m_snapshots.size();
    // Answers add rows one at a time: the blocks grow by a quarter, not twice
    // (a day's orders are thousands of bytes each a row).
    if (m_rows.size() == m_rows.capacity())
        m_rows.reserve(m_rows.size() + m_rows.size() / 4 + 16);
    if (nSize > 0 && m_snapshots.size() + (size_t)nSize > m_snapshots.capacity())
        m_snapshots.reserve(m_snapshots.size() + m_snapshots.size() / 4 + (size_t)nSize * 16);
    if (pRecord != nullptr && nSize > 0)
        m_snapshots.insert(m_snapshots.end(), (const char*)pRecord, (const char*)pRecord + nSize);
    m_rows.push_back(std::move(row));
    return (int)m_rows.size() - 1;
}

namespace
{
// What a shown scroll bar looks like: its place, its arrows' and thumb's
// places and their states. The same for both bars: the frame needs no paint.
struct ScrollBarLook
{
    SCROLLBARINFO info[2];
};

ScrollBarLook GetScrollBarLook(HWND hWnd)
{
    ScrollBarLook look;
    memset(&look, 0, sizeof(look));
    const LONG nObjects[2] = {OBJID_VSCROLL, OBJID_HSCROLL};
    for (int i = 0; i < 2; ++i)
    {
        look.info[i].cbSize = sizeof(SCROLLBARINFO);
        if (!::GetScrollBarInfo(hWnd, nObjects[i], &look.info[i]))
        {
            memset(&look.info[i], 0, sizeof(SCROLLBARINFO));
            look.info[i].cbSize = sizeof(SCROLLBARINFO);
        }
    }
    return look;
}

// The part of a window that waits to be painted (nullptr when none).
HRGN TakeUpdateRegion(HWND hWnd)
{
    if (hWnd == nullptr)
        return nullptr;
    HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetUpdateRgn(hWnd, hRegion, FALSE) <= NULLREGION)
    {
        ::DeleteObject(hRegion);
        return nullptr;
    }
    return hRegion;
}

// The rows' area of a report list: its client area below a shown header.
RECT RowsArea(HWND hList)
{
    RECT rcRows;
    ::GetClientRect(hList, &rcRows);
    if (HWND hHeader = (HWND)::SendMessageW(hList, LVM_GETHEADER, 0, 0))
    {
        RECT rcHeader;
        if ((::GetWindowLongW(hHeader, GWL_STYLE) & WS_VISIBLE) != 0 && ::GetWindowRect(hHeader, &rcHeader))
            rcRows.top += rcHeader.bottom - rcHeader.top;
    }
    return rcRows;
}

// Moves the pixels of rcMoving by nDy within rcRows and has what they uncover
// painted (all of rcRows when they could not be moved). The pixels move in the
// window's device context: scrolling the window itself would also repaint its
// frame (the scroll bars).
void MoveRowPixels(HWND hList, int nDy, const RECT& rcMoving, const RECT& rcRows)
{
    HDC hDC = ::GetDC(hList);
    HRGN hUncovered = ::CreateRectRgn(0, 0, 0, 0);
    if (hDC == nullptr || !::ScrollDC(hDC, 0, nDy, &rcMoving, &rcRows, hUncovered, nullptr))
        ::InvalidateRect(hList, &rcRows, TRUE);
    else
        ::InvalidateRgn(hList, hUncovered, TRUE);
    if (hDC != nullptr)
        ::ReleaseDC(hList, hDC);
    ::DeleteObject(hUncovered);
}
} // namespace

// A change of a shown list made with its window's visible bit off (the
// window manager's redraw switch, not the list's own, which repaints every
// row and the header when switched on again): count, scroll and selection
// changes are only computed, where a shown list would draw each change of its
// scroll bars at once. Finish then names what to paint: the rows, the frame
// only when the scroll bars look different, and whatever waited to be painted
// before (switching the bit off drops it).
class CListRows::CQuietChange
{
public:
    explicit CQuietChange(HWND hList)
        : m_hList(hList), m_hHeader((HWND)::SendMessageW(hList, LVM_GETHEADER, 0, 0)),
          m_bShown(::IsWindowVisible(hList)), m_hListWaiting(nullptr), m_hHeaderWaiting(nullptr),
          m_bDropFramePaint(FALSE)
    {
        memset(&m_look, 0, sizeof(m_look));
        memset(&m_rcClient, 0, sizeof(m_rcClient));
        if (!m_bShown)
            return;
        m_look = GetScrollBarLook(m_hList);
        ::GetClientRect(m_hList, &m_rcClient);
        m_hListWaiting = TakeUpdateRegion(m_hList);
        m_hHeaderWaiting = TakeUpdateRegion(m_hHeader);
        ::DefWindowProcW(m_hList, WM_SETREDRAW, FALSE, 0);
    }
    ~CQuietChange()
    {
        if (m_bDropFramePaint)
        {
            // Switching the bit on leaves the frame to be painted with the
            // rows invalidated after it. Nothing waited to be painted before
            // (a frame to paint comes with rows to paint) and the scroll bars
            // look as they did: the frame's paint is dropped, the rows' kept.
            const RECT rcNothing = {0, 0, 0, 0};
            ::RedrawWindow(m_hList, &rcNothing, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
        }
        if (m_hListWaiting != nullptr)
            ::DeleteObject(m_hListWaiting);
        if (m_hHeaderWaiting != nullptr)
            ::DeleteObject(m_hHeaderWaiting);
    }
    BOOL IsShown() const { return m_bShown; }
    // Part of the list waited to be painted when the change began.
    BOOL HadWaitingPaint() const { return m_hListWaiting != nullptr; }
    // The window shown again. bAllRows: every row is to be painted. Otherwise
    // what waited in rcRows (the rows' area) is painted where it was and
    // nScrolledPixels higher (the caller moves the rows' pixels up by as
    // much and names the rows that changed, before the change ends).
    void Finish(BOOL bAllRows, const RECT& rcRows, int nScrolledPixels)
    {
        if (!m_bShown)
            return;
        ::DefWindowProcW(m_hList, WM_SETREDRAW, TRUE, 0);
        RECT rcClient;
        ::GetClientRect(m_hList, &rcClient);
        const BOOL bResized = !::EqualRect(&rcClient, &m_rcClient);
        const ScrollBarLook look = GetScrollBarLook(m_hList);
        if (bResized || memcmp(&look, &m_look, sizeof(look)) != 0)
            InvalidateFrame();
        else
            m_bDropFramePaint = m_hListWaiting == nullptr;
        if (bAllRows || bResized)
            ::InvalidateRect(m_hList, nullptr, TRUE);
        else if (m_hListWaiting != nullptr)
        {
            ::InvalidateRgn(m_hList, m_hListWaiting, TRUE);
            if (nScrolledPixels != 0)
            {
                ::OffsetRgn(m_hListWaiting, 0, -nScrolledPixels);
                HRGN hRows = ::CreateRectRgnIndirect(&rcRows);
                ::CombineRgn(m_hListWaiting, m_hListWaiting, hRows, RGN_AND);
                ::InvalidateRgn(m_hList, m_hListWaiting, TRUE);
                ::DeleteObject(hRows);
            }
        }
        if (m_hHeaderWaiting != nullptr)
            ::InvalidateRgn(m_hHeader, m_hHeaderWaiting, TRUE);
    }

private:
    HWND m_hList;
    HWND m_hHeader;
    BOOL m_bShown;
    ScrollBarLook m_look;
    RECT m_rcClient;
    HRGN m_hListWaiting;
    HRGN m_hHeaderWaiting;
    BOOL m_bDropFramePaint; // on leaving: the frame's paint is not needed

    // The frame only (the scroll bars): the window's rectangle less the
    // client area, in client coordinates.
    void InvalidateFrame()
    {
        RECT rcWindow, rcClient;
        ::GetWindowRect(m_hList, &rcWindow);
        ::MapWindowPoints(nullptr, m_hList, (POINT*)&rcWindow, 2);
        ::GetClientRect(m_hList, &rcClient);
        HRGN hFrame = ::CreateRectRgnIndirect(&rcWindow);
        HRGN hClient = ::CreateRectRgnIndirect(&rcClient);
        ::CombineRgn(hFrame, hFrame, hClient, RGN_DIFF);
        ::RedrawWindow(m_hList, nullptr, hFrame, RDW_INVALIDATE | RDW_FRAME);
        ::DeleteObject(hClient);
        ::DeleteObject(hFrame);
    }
};

void CListRows::Show(BOOL bSelectLast)
{
    if (m_pList == nullptr || m_pList->m_hWnd == nullptr)
        return;
    // One count and one scroll for the whole list, one paint of its rows.
    CQuietChange change(m_pList->m_hWnd);
    m_pList->DeleteAllItems();
    SetListCount((int)m_rows.size(), LVSICF_NOSCROLL);
    if (bSelectLast && !m_rows.empty())
        m_pList->SetItemState((int)m_rows.size() - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (!m_rows.empty())
        m_pList->EnsureVisible((int)m_rows.size() - 1, FALSE);
    const RECT rcNone = {0, 0, 0, 0};
    change.Finish(TRUE, rcNone, 0);
}

void CListRows::ShowAppended(BOOL bSelectLast)
{
    if (m_pList == nullptr || m_pList->m_hWnd == nullptr)
        return;
    const HWND hList = m_pList->m_hWnd;
    const int nLast = (int)m_rows.size() - 1;
    // The rows on screen before, and those of them whose selection or focus
    // may change.
    const BOOL bShown = ::IsWindowVisible(hList);
    const int nTopBefore = bShown ? m_pList->GetTopIndex() : 0;
    std::vector<int> changing;
    if (bShown && bSelectLast)
    {
        const int nOnScreen = m_pList->GetCountPerPage() + 1;
        for (int i = nTopBefore; i < nTopBefore + nOnScreen && i < nLast; ++i)
            if (m_pList->GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED) != 0)
                changing.push_back(i);
    }
    CQuietChange change(hList);
    SetListCount((int)m_rows.size(), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    if (bSelectLast && nLast >= 0)
    {
        // A single-selection list drops the other selected rows itself, but
        // looks through every row to find them: the ones on screen are known.
        if ((m_pList->GetStyle() & LVS_SINGLESEL) != 0)
            for (int nRow : changing)
                if (m_pList->GetItemState(nRow, LVIS_SELECTED) != 0)
                    m_pList->SetItemState(nRow, 0, LVIS_SELECTED);
        m_pList->SetItemState(nLast, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    if (nLast >= 0)
        m_pList->EnsureVisible(nLast, FALSE);
    if (!change.IsShown())
        return;
    // The rows on screen move by the rows scrolled; the rows uncovered, the
    // new one and those whose selection changed are painted.
    const RECT rcRows = RowsArea(hList);
    const int nScrolled = m_pList->GetTopIndex() - nTopBefore;
    RECT rcItem = {LVIR_BOUNDS, 0, 0, 0};
    const int nRowHeight = m_pList->GetItemRect(0, &rcItem, LVIR_BOUNDS) ? rcItem.bottom - rcItem.top : 0;
    const BOOL bMoved = nScrolled > 0 && nRowHeight > 0 && nScrolled * nRowHeight < rcRows.bottom - rcRows.top;
    change.Finish(nScrolled != 0 && !bMoved, rcRows, bMoved ? nScrolled * nRowHeight : 0);
    if (bMoved)
        MoveRowPixels(hList, -nScrolled * nRowHeight, rcRows, rcRows);
    changing.push_back(nLast);
    for (int nRow : changing)
    {
        // The row's part of the rows' area (a row is wider than the window
        // when its columns are).
        RECT rcRow = {LVIR_BOUNDS, 0, 0, 0};
        if (nRow >= 0 && m_pList->GetItemRect(nRow, &rcRow, LVIR_BOUNDS) && ::IntersectRect(&rcRow, &rcRow, &rcRows))
            ::InvalidateRect(hList, &rcRow, TRUE);
    }
}

void CListRows::Delete(int nRow)
{
    if (nRow < 0 || nRow >= (int)m_rows.size())
        return;
    m_rows.erase(m_rows.begin() + nRow);
    if (m_pList == nullptr || m_pList->m_hWnd == nullptr)
        return;
    const HWND hList = m_pList->m_hWnd;
    // The rows on screen before and their selection and focus.
    const BOOL bShown = ::IsWindowVisible(hList);
    const int nTopBefore = bShown ? m_pList->GetTopIndex() : 0;
    const int nOnScreen = bShown ? m_pList->GetCountPerPage() + 1 : 0;
    std::vector<UINT> statesBefore;
    for (int i = nTopBefore; i < nTopBefore + nOnScreen && i <= (int)m_rows.size(); ++i)
        statesBefore.push_back(m_pList->GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED));
    // A shown list would scroll the rows below and draw its scroll bars at
    // once, which takes long with thousands of rows: the rows' pixels are
    // moved instead and only what they uncover and the rows whose state
    // changed are painted, later, with the other paints.
    CQuietChange change(hList);
    m_pList->DeleteItem(nRow);
    if (!change.IsShown())
        return;
    const RECT rcRows = RowsArea(hList);
    RECT rcItem = {LVIR_BOUNDS, 0, 0, 0};
    const int nRowHeight = m_pList->GetItemRect(0, &rcItem, LVIR_BOUNDS) ? rcItem.bottom - rcItem.top : 0;
    // Rows above the removed one move down by the rows the list scrolled
    // back, those below it move up by one less.
    const int nScrolledBack = nTopBefore - m_pList->GetTopIndex();
    const BOOL bMoved = nRowHeight > 0 && (nScrolledBack == 0 || nScrolledBack == 1) && !change.HadWaitingPaint();
    const RECT rcNone = {0, 0, 0, 0};
    change.Finish(!bMoved, rcNone, 0);
    if (!bMoved)
        return;
    const int nRemovedTop = rcRows.top + (nRow - nTopBefore) * nRowHeight;
    RECT rcMoving = rcRows;
    if (nScrolledBack == 0)
        rcMoving.top = std::max((int)rcRows.top, nRemovedTop + nRowHeight);
    else
        rcMoving.bottom = std::min((int)rcRows.bottom, nRemovedTop);
    if (rcMoving.bottom > rcMoving.top)
        MoveRowPixels(hList, nScrolledBack == 0 ? -nRowHeight : nRowHeight, rcMoving, rcRows);
    // The rows whose selection or focus is not what moved with them, and
    // the row that now stands where the removed one was.
    std::vector<int> changed;
    for (size_t k = 0; k < statesBefore.size(); ++k)
    {
        const int nOld = nTopBefore + (int)k;
        if (nOld == nRow)
            continue;
        const int nNew = nOld < nRow ? nOld : nOld - 1;
        if (nNew < (int)m_rows.size() && m_pList->GetItemState(nNew, LVIS_SELECTED | LVIS_FOCUSED) != statesBefore[k])
            changed.push_back(nNew);
    }
    changed.push_back(nScrolledBack == 0 ? nRow : nRow - 1);
    for (int nChanged : changed)
    {
        RECT rcRow = {LVIR_BOUNDS, 0, 0, 0};
        if (nChanged >= 0 && nChanged < (int)m_rows.size() && m_pList->GetItemRect(nChanged, &rcRow, LVIR_BOUNDS) &&
            ::IntersectRect(&rcRow, &rcRow, &rcRows))
            ::InvalidateRect(hList, &rcRow, TRUE);
    }
    // Below the last row: the space a row leaves at the end.
    const int nLast = (int)m_rows.size() - 1;
    RECT rcLast = {LVIR_BOUNDS, 0, 0, 0};
    if (nLast < 0 || !m_pList->GetItemRect(nLast, &rcLast, LVIR_BOUNDS))
        ::InvalidateRect(hList, &rcRows, TRUE);
    else if (rcLast.bottom < rcRows.bottom)
    {
        RECT rcBelow = rcRows;
        rcBelow.top = std::max((int)rcRows.top, (int)rcLast.bottom);
        ::InvalidateRect(hList, &rcBelow, TRUE);
    }
}

void CListRows::Sort(PFNLVCOMPARE pfnCompare, LPARAM lParamSort)
{
    if (pfnCompare == nullptr || m_rows.size() < 2)
        return;
    // The selection and the focus by row, before.
    std::vector<char> selected(m_rows.size(), 0);
    int nFocused = -1;
    const BOOL bList = m_pList != nullptr && m_pList->m_hWnd != nullptr;
    if (bList)
    {
        for (int i = m_pList->GetNextItem(-1, LVNI_SELECTED); i >= 0 && i < (int)m_rows.size();
             i = m_pList->GetNextItem(i, LVNI_SELECTED))
            selected[(size_t)i] = 1;
        nFocused = m_pList->GetNextItem(-1, LVNI_FOCUSED);
    }
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b)
                     {
                         return pfnCompare((LPARAM)m_rows[a].m_pRecord, (LPARAM)m_rows[b].m_pRecord, lParamSort) <
                                0;
                     });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i : order)
        sorted.push_back(std::move(m_rows[i]));
    m_rows.swap(sorted);
    if (!bList)
        return;
    m_pList->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (size_t i = 0; i < order.size(); ++i)
    {
        UINT nState = selected[order[i]] ? LVIS_SELECTED : 0;
        if ((int)order[i] == nFocused)
            nState |= LVIS_FOCUSED;
        if (nState != 0)
            m_pList->SetItemState((int)i, nState, nState);
    }
    m_pList->Invalidate();
}

void CListRows::GetDispInfo(NMLVDISPINFO* pInfo) const
{
    if (pInfo == nullptr || (pInfo->item.mask & LVIF_TEXT) == 0 || pInfo->item.pszText == nullptr ||
        pInfo->item.cchTextMax <= 0)
        return;
    const CString strText = GetText(pInfo->item.iItem, pInfo->item.iSubItem);
    // Never more than the buffer holds, never half a character.
    Gf_SetFieldText(pInfo->item.pszText, pInfo->item.cchTextMax - 1, strText);
    pInfo->item.pszText[pInfo->item.cchTextMax - 1] = 0;
}

int CListRows::FindItem(const NMLVFINDITEM* pFind) const
{
    if (pFind == nullptr || (pFind->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || pFind->lvfi.psz == nullptr)
        return -1;
    const int nCount = (int)m_rows.size();
    if (nCount == 0)
        return -1;
    const char* pszWanted = pFind->lvfi.psz;
    const size_t nLength = strlen(pszWanted);
    const BOOL bPartial = (pFind->lvfi.flags & LVFI_PARTIAL) != 0;
    int nStart = pFind->iStart;
    if (nStart < 0 || nStart >= nCount)
        nStart = 0;
    const int nSteps = (pFind->lvfi.flags & LVFI_WRAP) != 0 ? nCount : nCount - nStart;
    for (int n = 0; n < nSteps; ++n)
    {
        const int nRow = (nStart + n) % nCount;
        const CString strText = GetText(nRow, 0);
        const BOOL bMatch = bPartial ? _strnicmp(strText, pszWanted, nLength) == 0 : _stricmp(strText, pszWanted) == 0;
        if (bMatch)
            return nRow;
    }
    return -1;
}
