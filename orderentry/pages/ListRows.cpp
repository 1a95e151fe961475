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
    return nRow >= 0 && nRow < (int)m_rows.size() ? m_rows[(size_t)nRow].m_snapshot.data() : nullptr;
}

CString CListRows::GetText(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= (int)m_rows.size())
        return CString();
    const Row& row = m_rows[(size_t)nRow];
    for (const auto& text : row.m_texts)
        if (text.first == nColumn)
            return text.second;
    return SnapshotText(row.m_snapshot.data(), row.m_nKind, nColumn);
}

void CListRows::SetText(int nRow, int nColumn, LPCTSTR pszText)
{
    if (nRow < 0 || nRow >= (int)m_rows.size())
        return;
    Row& row = m_rows[(size_t)nRow];
    const CString strText = pszText != nullptr ? pszText : "";
    auto it = std::find_if(row.m_texts.begin(), row.m_texts.end(),
                           [nColumn](const std::pair<int, CString>& text) { return text.first == nColumn; });
    if (it != row.m_texts.end())
        it->second = strText;
    else
        row.m_texts.emplace_back(nColumn, strText);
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
    m_rows.clear();
}

void CListRows::RemoveAll()
{
    m_rows.clear();
    if (m_pList != nullptr && m_pList->m_hWnd != nullptr)
        m_pList->DeleteAllItems();
}

int CListRows::Add(const void* pRecord, int nKind, int nSize)
{
    Row row;
    row.m_pRecord = pRecord;
    row.m_nKind = nKind;
    if (pRecord != nullptr && nSize > 0)
        row.m_snapshot.assign((const char*)pRecord, (size_t)nSize);
    m_rows.push_back(std::move(row));
    return (int)m_rows.size() - 1;
}

void CListRows::Show(BOOL bSelectLast)
{
    if (m_pList == nullptr || m_pList->m_hWnd == nullptr)
        return;
    // One redraw and one scroll for the whole list.
    m_pList->SetRedraw(FALSE);
    m_pList->DeleteAllItems();
    SetListCount((int)m_rows.size(), LVSICF_NOSCROLL);
    if (bSelectLast && !m_rows.empty())
        m_pList->SetItemState((int)m_rows.size() - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_pList->SetRedraw(TRUE);
    if (!m_rows.empty())
        m_pList->EnsureVisible((int)m_rows.size() - 1, FALSE);
    m_pList->Invalidate();
}

void CListRows::ShowAppended()
{
    if (m_pList == nullptr || m_pList->m_hWnd == nullptr)
        return;
    // The count and the scroll change the scroll bars, and each change of a
    // shown scroll bar is drawn at once: with the window's visible bit off
    // (the window manager's redraw switch, not the list's, which would
    // repaint every row) they are only computed; then the rows on screen
    // move by the rows scrolled and one paint draws the scroll bars and the
    // rows uncovered together.
    const HWND hList = m_pList->m_hWnd;
    const BOOL bShown = ::IsWindowVisible(hList);
    const int nTopBefore = bShown ? m_pList->GetTopIndex() : 0;
    if (bShown)
        ::DefWindowProcW(hList, WM_SETREDRAW, FALSE, 0);
    SetListCount((int)m_rows.size(), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    if (!m_rows.empty())
        m_pList->EnsureVisible((int)m_rows.size() - 1, FALSE);
    if (!bShown)
        return;
    ::DefWindowProcW(hList, WM_SETREDRAW, TRUE, 0);
    RECT rcRows;
    ::GetClientRect(hList, &rcRows);
    if (HWND hHeader = (HWND)::SendMessageW(hList, LVM_GETHEADER, 0, 0))
    {
        RECT rcHeader;
        if (::IsWindowVisible(hHeader) && ::GetWindowRect(hHeader, &rcHeader))
            rcRows.top += rcHeader.bottom - rcHeader.top;
    }
    const int nScrolled = m_pList->GetTopIndex() - nTopBefore;
    RECT rcItem = {LVIR_BOUNDS, 0, 0, 0};
    const int nRowHeight = m_pList->GetItemRect(0, &rcItem, LVIR_BOUNDS) ? rcItem.bottom - rcItem.top : 0;
    if (nScrolled > 0 && nRowHeight > 0 && nScrolled * nRowHeight < rcRows.bottom - rcRows.top)
        ::ScrollWindowEx(hList, 0, -nScrolled * nRowHeight, &rcRows, &rcRows, nullptr, nullptr, SW_INVALIDATE);
    else if (nScrolled != 0)
        ::InvalidateRect(hList, &rcRows, TRUE);
    // The new last row (the count left it out while the window was hidden)
    // and the scroll bars.
    const int nLast = (int)m_rows.size() - 1;
    m_pList->RedrawItems(nLast, nLast);
    // The frame only: the window's rectangle less the client area, in
    // client coordinates.
    RECT rcWindow, rcClient;
    ::GetWindowRect(hList, &rcWindow);
    ::MapWindowPoints(nullptr, hList, (POINT*)&rcWindow, 2);
    ::GetClientRect(hList, &rcClient);
    HRGN hFrame = ::CreateRectRgnIndirect(&rcWindow);
    HRGN hClient = ::CreateRectRgnIndirect(&rcClient);
    ::CombineRgn(hFrame, hFrame, hClient, RGN_DIFF);
    ::RedrawWindow(hList, nullptr, hFrame, RDW_INVALIDATE | RDW_FRAME);
    ::DeleteObject(hClient);
    ::DeleteObject(hFrame);
}

void CListRows::Delete(int nRow)
{
    if (nRow < 0 || nRow >= (int)m_rows.size())
        return;
    m_rows.erase(m_rows.begin() + nRow);
    if (m_pList != nullptr && m_pList->m_hWnd != nullptr)
        m_pList->DeleteItem(nRow);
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
