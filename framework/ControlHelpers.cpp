/*
 * Registers the common control and rich edit classes once per process, and carries texts and
 * notifications between GBK callers and wide controls. A wide notification enters through
 * AfxSendNarrowNotify, which looks up its code in g_notifyPairs, picks the target window and calls
 * the sender listed there. The sender builds the narrow structure on its own stack, sends it
 * synchronously and, for the kinds where a handler supplies text, converts the answer back into
 * the control's buffer. The registration state is shared under one mutex; the list box and combo
 * box functions hold no state and differ only by the message numbers passed to them.
 */
#include "ControlHelpers.h"
#include "TextConvert.h"
#include "Wnd.h"
#include <mutex>
#include <vector>
#include <cstring>

// ---- Registration -------------------------------------------------------------------------

namespace
{
// Guards the three variables below; it is not recursive, so no function may call another that
// locks it while holding it.
std::mutex g_controlsMutex;
DWORD g_dwRegistered = 0;
// Kept for the life of the process: no FreeLibrary matches the loads, since the window classes
// live in the libraries.
HMODULE g_hRichEdit = NULL;
// Set before the loads are tried, so a failed attempt is remembered as well and not repeated.
bool g_bRichEditTried = false;
}

// Asks the system only for the classes not yet registered. With 0x3 registered, a request for 0x6
// passes 0x4 on and leaves 0x7 recorded. A request of 0, or one fully covered, returns TRUE
// without a system call.
BOOL AFXAPI AfxInitCommonControls(DWORD dwICC)
{
    std::lock_guard<std::mutex> lock(g_controlsMutex);
    if ((g_dwRegistered & dwICC) == dwICC)
        return TRUE;
    INITCOMMONCONTROLSEX icc = {sizeof(icc), dwICC & ~g_dwRegistered};
    // On failure nothing is recorded, so a later call tries the same classes again.
    if (!::InitCommonControlsEx(&icc))
        return FALSE;
    g_dwRegistered |= dwICC;
    return TRUE;
}

BOOL AFXAPI AfxInitAllCommonControls()
{
    return AfxInitCommonControls(ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                 ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS | ICC_DATE_CLASSES | ICC_WIN95_CLASSES |
                                 ICC_STANDARD_CLASSES);
}

BOOL AFXAPI AfxInitRichEdit2()
{
    std::lock_guard<std::mutex> lock(g_controlsMutex);
    if (!g_bRichEditTried)
    {
        g_bRichEditTried = true;
        // Both libraries register RichEdit20W; Msftedit adds RICHEDIT50W.
        HMODULE hOld = ::LoadLibraryW(L"Riched20.dll");
        HMODULE hNew = ::LoadLibraryW(L"Msftedit.dll");
        // One handle is enough to remember success: TRUE from this function means that at least
        // one of the two libraries loaded.
        g_hRichEdit = hOld != NULL ? hOld : hNew;
    }
    return g_hRichEdit != NULL;
}

// The static local gives the version 1 library its own one-time, thread-safe load, outside the
// mutex that AfxInitRichEdit2 takes.
BOOL AFXAPI AfxInitRichEdit()
{
    // Version 1 ("RICHEDIT") lives in its own library; the later ones are wanted too.
    static HMODULE s_hRichEdit1 = ::LoadLibraryW(L"Riched32.dll");
    // Called on a line of its own: inside the || below it would be skipped whenever Riched32 had
    // loaded, and the later classes would be missing.
    BOOL bLater = AfxInitRichEdit2();
    return s_hRichEdit1 != NULL || bLater;
}

namespace
{
BOOL s_bControlContainer = FALSE;
}

void AFXAPI AfxEnableControlContainer()
{
    s_bControlContainer = TRUE;
}

BOOL AFXAPI AfxIsControlContainerEnabled()
{
    return s_bControlContainer;
}

// ---- Texts --------------------------------------------------------------------------------

std::wstring AfxGetWindowTextW(HWND hWnd)
{
    int nLength = (int)::GetWindowTextLengthW(hWnd);
    if (nLength <= 0)
        return std::wstring();
    // One unit more than the length, because GetWindowTextW counts the terminator in the size it
    // is given.
    std::wstring strText(nLength + 1, L'\0');
    nLength = ::GetWindowTextW(hWnd, &strText[0], nLength + 1);
    // The reported length can be larger than the text really copied, so the string is cut to the
    // copied count; 0 gives an empty string.
    strText.resize(nLength > 0 ? nLength : 0);
    return strText;
}

// Measures without converting: a NULL output buffer makes WideCharToMultiByte return the size
// needed. For the text "A中B", nWide 2 gives 1 + 2 = 3 bytes.
int AfxWideToGbkOffset(const std::wstring& strText, int nWide)
{
    // Negative values have to stop here: -1 would tell WideCharToMultiByte to read up to the
    // terminator and count that too.
    if (nWide <= 0)
        return 0;
    if (nWide > (int)strText.size())
        nWide = (int)strText.size();
    return ::WideCharToMultiByte(CP_GBK, 0, strText.data(), nWide, NULL, 0, NULL, NULL);
}

// Walks the text one character at a time, adding up GBK sizes until nBytes is reached. In "A中B"
// (1, 2 and 1 bytes) the offset 2 falls inside the second character: rounding up gives 2, rounding
// down gives 1. Offset 3 gives 2 either way, and an offset past the end gives the length of the
// text.
int AfxGbkToWideOffset(const std::wstring& strText, int nBytes, BOOL bRoundUp)
{
    if (nBytes <= 0)
        return 0;
    int nBytesSoFar = 0;
    int nChar = 0;
    const int nLength = (int)strText.size();
    while (nChar < nLength && nBytesSoFar < nBytes)
    {
        // A surrogate pair is one character of two units.
        int nUnits = (IS_HIGH_SURROGATE(strText[nChar]) && nChar + 1 < nLength) ? 2 : 1;
        // Both units of a pair are measured in one call, so the returned offset cannot fall
        // between them.
        int nCharBytes = ::WideCharToMultiByte(CP_GBK, 0, strText.data() + nChar, nUnits, NULL, 0, NULL, NULL);
        // Leaves before the character that would pass nBytes is counted; when rounding up, the
        // loop condition ends the walk after it.
        if (!bRoundUp && nBytesSoFar + nCharBytes > nBytes)
            break;
        nBytesSoFar += nCharBytes;
        nChar += nUnits;
    }
    return nChar;
}

int AfxCopyWideToGbk(const wchar_t* pszText, LPTSTR pszDest, int nMaxBytes)
{
    return AfxCopyGbk(AfxWideToGbk(pszText), pszDest, nMaxBytes);
}

CControlText::CControlText(LPCTSTR pszText) : m_bSpecial(false), m_pszSpecial(NULL)
{
    // The callback marker is a pointer value, not the address of a text, so it has to be
    // recognized before anything reads through it.
    if (pszText == NULL || pszText == LPSTR_TEXTCALLBACKA)
    {
        m_bSpecial = true;
        m_pszSpecial = pszText == NULL ? NULL : LPSTR_TEXTCALLBACKW;
        return;
    }
    m_strText = AfxGbkToWide(pszText);
    // The zero is stored as a real element, which Length() subtracts again: "ab" has size 3 and
    // length 2, and an empty text still has one element for Get() to point at.
    m_strText.push_back(L'\0');
}

CControlText::CControlText(LPCTSTR pszText, int nLength) : m_bSpecial(false), m_pszSpecial(NULL)
{
    if (pszText == NULL || pszText == LPSTR_TEXTCALLBACKA)
    {
        m_bSpecial = true;
        m_pszSpecial = pszText == NULL ? NULL : LPSTR_TEXTCALLBACKW;
        return;
    }
    // Every negative length is passed on as -1.
    m_strText = AfxGbkToWide(pszText, nLength < 0 ? -1 : nLength);
    m_strText.push_back(L'\0');
}

// ---- String items of list boxes and combo boxes -------------------------------------------

LRESULT AFXAPI AfxSendItemString(HWND hWnd, UINT message, WPARAM wParam, LPCTSTR lpszString, BOOL bHasStrings)
{
    if (!bHasStrings)
        return ::SendMessageW(hWnd, message, wParam, (LPARAM)lpszString);
    // NULL is replaced by "" here because CControlText would otherwise keep it as NULL. The
    // converted text lives until SendMessageW has returned.
    CControlText text(lpszString == NULL ? "" : lpszString);
    return ::SendMessageW(hWnd, message, wParam, text);
}

namespace
{
// Reads the value stored with an item; the caller's table decides whether the list box or the
// combo box message is used.
DWORD_PTR ItemData(HWND hWnd, const AFX_ITEM_TEXT_MESSAGES& messages, int nIndex)
{
    return (DWORD_PTR)::SendMessageW(hWnd, messages.nGetItemData, nIndex, 0);
}
} // namespace

void AFXAPI AfxGetItemString(HWND hWnd, const AFX_ITEM_TEXT_MESSAGES& messages, BOOL bHasStrings, int nIndex,
                             CString& rString)
{
    rString.Empty();
    if (!bHasStrings)
    {
        // The item data is the "text".
        DWORD_PTR dwData = ItemData(hWnd, messages, nIndex);
        // The bytes may contain zeros, so the length is given explicitly: 4 bytes in a 32-bit
        // build, 8 in a 64-bit one.
        rString = CString((LPCTSTR)&dwData, (int)sizeof(dwData));
        return;
    }
    int nLength = (int)::SendMessageW(hWnd, messages.nGetTextLen, nIndex, 0);
    // CB_ERR has the same value as LB_ERR (-1), so one test serves both kinds of box. A bad index
    // and an empty item both leave rString empty.
    if (nLength == LB_ERR || nLength <= 0)
        return;
    std::vector<wchar_t> buffer(nLength + 1, 0);
    int nCopied = (int)::SendMessageW(hWnd, messages.nGetText, nIndex, (LPARAM)buffer.data());
    // The count is held to nLength, so the read stays inside the buffer; an error answer is
    // negative and leaves rString empty.
    if (nCopied > 0)
        rString = CString(buffer.data(), nCopied > nLength ? nLength : nCopied);
}

int AFXAPI AfxCopyItemString(HWND hWnd, const AFX_ITEM_TEXT_MESSAGES& messages, BOOL bHasStrings, int nIndex,
                             LPTSTR lpszBuffer)
{
    // Checked before the data is read, since for a bad index the item data message answers -1 too,
    // which could equally be a stored value.
    if ((int)::SendMessageW(hWnd, messages.nGetTextLen, nIndex, 0) == LB_ERR)
        return LB_ERR;
    if (!bHasStrings)
    {
        DWORD_PTR dwData = ItemData(hWnd, messages, nIndex);
        // Without strings the buffer must hold sizeof(DWORD_PTR) bytes, and no terminator is
        // added.
        if (lpszBuffer != NULL)
            memcpy(lpszBuffer, &dwData, sizeof(dwData));
        return (int)sizeof(dwData);
    }
    CString strText;
    AfxGetItemString(hWnd, messages, TRUE, nIndex, strText);
    // The terminator is copied but not counted in the result: "A中" writes 4 bytes and returns 3. A
    // caller therefore needs one byte more than the length a NULL call reports.
    if (lpszBuffer != NULL)
        memcpy(lpszBuffer, (LPCTSTR)strText, strText.GetLength() + 1);
    return strText.GetLength();
}

// The box counts UTF-16 units, so its answer serves only for errors and for boxes without strings.
// Otherwise the text is fetched and converted: "A中" is 2 units but 3 bytes.
int AFXAPI AfxGetItemStringLength(HWND hWnd, const AFX_ITEM_TEXT_MESSAGES& messages, BOOL bHasStrings, int nIndex)
{
    int nLength = (int)::SendMessageW(hWnd, messages.nGetTextLen, nIndex, 0);
    if (nLength == LB_ERR || !bHasStrings)
        return nLength;
    CString strText;
    AfxGetItemString(hWnd, messages, TRUE, nIndex, strText);
    return strText.GetLength();
}

// ---- Narrow twins of the wide text notifications ------------------------------------------

namespace
{
// Narrow buffer for a text the handler fills: as many bytes as the wide
// buffer holds characters, twice over (a character is at most 2 GBK bytes).
struct NarrowBuffer
{
    std::vector<char> m_buffer;
    void Init(const wchar_t* pszWide, int cchWide)
    {
        int nSize = cchWide > 0 ? cchWide * 2 : 0;
        // One zero byte beyond nSize. A cchWide of 10 gives a 21-byte vector and Size() 20, so a
        // handler that fills all 20 bytes still leaves a terminated text. A cchWide of 0 leaves a
        // valid empty string.
        m_buffer.assign(nSize + 1, 0);
        if (pszWide != NULL && pszWide != LPSTR_TEXTCALLBACKW && nSize > 0)
            AfxCopyWideToGbk(pszWide, m_buffer.data(), nSize);
    }
    char* Data() { return m_buffer.data(); }
    // Leaves the spare zero byte out, so handlers are not told of it.
    int Size() const { return (int)m_buffer.size() - 1; }
};

// A narrow text the handler supplies, copied into the control's wide buffer.
void CopyNarrowToWide(const char* pszNarrow, const char* pszOwnBuffer, int nOwnSize, wchar_t* pszWide, int cchWide)
{
    if (pszWide == NULL || cchWide <= 0 || pszWide == LPSTR_TEXTCALLBACKW)
        return;
    // The callback marker cannot be read as a text, so it ends as an empty string, as NULL does.
    if (pszNarrow == NULL || pszNarrow == LPSTR_TEXTCALLBACKA)
    {
        pszWide[0] = 0;
        return;
    }
    // In the narrow buffer the text is bounded by its size; elsewhere it
    // is the handler's own zero-terminated string.
    int nLength = pszNarrow == pszOwnBuffer ? (int)strnlen(pszNarrow, nOwnSize) : (int)strlen(pszNarrow);
    std::wstring strWide = AfxGbkToWide(pszNarrow, nLength);
    int nCopy = (int)strWide.size();
    // Room is kept for the terminator: with cchWide 4, a text of 5 units is cut to 3 and a zero.
    if (nCopy > cchWide - 1)
        nCopy = cchWide - 1;
    memcpy(pszWide, strWide.data(), nCopy * sizeof(wchar_t));
    pszWide[nCopy] = 0;
}

// A wide text in (input only) as narrow: NULL and the callback marker kept.
struct NarrowText
{
    // Owns the bytes Convert points to, so the object has to outlive the send, and a second
    // Convert on it replaces the first text.
    std::string m_strText;
    LPSTR Convert(LPCWSTR pszWide)
    {
        if (pszWide == NULL)
            return NULL;
        if (pszWide == LPSTR_TEXTCALLBACKW)
            return LPSTR_TEXTCALLBACKA;
        m_strText = AfxWideToGbk(pszWide);
        return &m_strText[0];
    }
};

// Prefers the window whose WM_NOTIFY is being handled, because a notification need not have gone
// to the control's parent. Comparing lParam makes sure the current message is this very
// notification. The result is NULL when there is neither a match nor a parent.
HWND NotifyTarget(HWND hWndControl, LPARAM lParam)
{
    // The window that got the wide form gets the narrow one.
    const MSG* pMsg = CWnd::GetCurrentMessage();
    if (pMsg != NULL && pMsg->message == WM_NOTIFY && pMsg->lParam == lParam && pMsg->hwnd != NULL)
        return pMsg->hwnd;
    return ::GetParent(hWndControl);
}

// None of the narrow codes appears in the wide column of g_notifyPairs, so the twin is not
// translated a second time.
LRESULT SendNarrow(HWND hWndTarget, WPARAM wParam, NMHDR* pNarrow)
{
    return ::SendMessageW(hWndTarget, WM_NOTIFY, wParam, (LPARAM)pNarrow);
}

void TreeItemToNarrow(const TVITEMW& wide, TVITEMA& narrow, NarrowText& text)
{
    // The wide and narrow items share one layout and differ just in the type behind pszText, which
    // is why a plain copy is enough and pszText must be replaced afterwards.
    memcpy(&narrow, &wide, sizeof(narrow));
    if ((wide.mask & TVIF_TEXT) != 0)
        narrow.pszText = text.Convert(wide.pszText);
    else
        narrow.pszText = NULL;
}
// Each sender below hands one kind of wide notification (lParam) to
// hWndTarget as its narrow twin (code nNarrow) and copies the handler's
// answers back; FALSE when it does not apply.
typedef BOOL (*PFN_SEND_NARROW)(HWND hWndTarget, WPARAM wParam, LPARAM lParam, UINT nNarrow, LRESULT* pResult);

// NMLVDISPINFO and NMTVDISPINFO: the item's text goes to the handler, or
// (bGet) the handler fills a buffer that comes back as the item's text.
template <class TWide, class TNarrow, UINT nTextFlag, bool bGet>
BOOL SendItemDispInfo(HWND hWndTarget, WPARAM wParam, LPARAM lParam, UINT nNarrow, LRESULT* pResult)
{
    TWide* pWide = (TWide*)lParam;
    TNarrow narrow;
    memcpy(&narrow, pWide, sizeof(narrow));
    narrow.hdr.code = nNarrow;
    NarrowBuffer buffer;
    NarrowText text;
    if (bGet)
    {
        if ((pWide->item.mask & nTextFlag) != 0 && pWide->item.pszText != NULL)
        {
            // Starts empty: the handler is asked for the text and does not see what the control's
            // buffer held.
            buffer.Init(NULL, pWide->item.cchTextMax);
            narrow.item.pszText = buffer.Data();
            narrow.item.cchTextMax = buffer.Size();
        }
    }
    else
    {
        // NULL stays NULL, which is how an end-of-edit handler recognizes a cancelled label edit.
        narrow.item.pszText = text.Convert(pWide->item.pszText);
        // The size in bytes with the terminator: "A中" gives 3 + 1 = 4.
        narrow.item.cchTextMax = narrow.item.pszText == NULL || narrow.item.pszText == LPSTR_TEXTCALLBACKA
                                     ? 0
                                     : (int)text.m_strText.size() + 1;
    }
    *pResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
    if (bGet)
    {
        // Everything but the text buffer comes back as the handler left it.
        LPWSTR pszWide = pWide->item.pszText;
        // Pointer and size are saved because the copy below overwrites the whole item, and the
        // narrow buffer's address must not reach the control.
        int cchWide = pWide->item.cchTextMax;
        LPSTR pszNarrow = narrow.item.pszText;
        memcpy(&pWide->item, &narrow.item, sizeof(pWide->item));
        pWide->item.pszText = pszWide;
        pWide->item.cchTextMax = cchWide;
        // pszNarrow is read after the send, so it is either the buffer the handler filled or a
        // string of its own that it put there.
        if ((narrow.item.mask & nTextFlag) != 0 && pszWide != NULL)
            CopyNarrowToWide(pszNarrow, buffer.Data(), buffer.Size(), pszWide, cchWide);
    }
    return TRUE;
}

// NMLVGETINFOTIP and NMTVGETINFOTIP: the tip text, filled in place.
template <class TWide, class TNarrow>
BOOL SendInfoTip(HWND hWndTarget, WPARAM wParam, LPARAM lParam, UINT nNarrow, LRESULT* pResult)
{
    TWide* pWide = (TWide*)lParam;
    TNarrow narrow;
    memcpy(&narrow, pWide, sizeof(narrow));
    narrow.hdr.code = nNarrow;
    NarrowBuffer buffer;
    // Unlike the display requests, the present tip goes in first, so a handler can extend it, and
    // one that does nothing sends it back.
    buffer.Init(pWide->pszText, pWide->cchTextMax);
    narrow.pszText = buffer.Data();
    narrow.cchTextMax = buffer.Size();
    *pResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
    CopyNarrowToWide(narrow.pszText, buffer.Data(), buffer.Size(), pWide->pszText, pWide->cchTextMax);
    return TRUE;
}

BOOL SendListFindItem(HWND hWndTarget, WPARAM wParam, LPARAM lParam, UINT nNarrow, LRESULT* pResult)
{
    NMLVFINDITEMW* pWide = (NMLVFINDITEMW*)lParam;
    NMLVFINDITEMA narrow;
    memcpy(&narrow, pWide, sizeof(narrow));
    narrow.hdr.code = nNarrow;
    NarrowText text;
    // psz points into the local text object, which stays alive until the send returns.
    narrow.lvfi.psz = text.Convert(pWide->lvfi.psz);
    *pResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
    return TRUE;
}

BOOL SendTreeView(HWND hWndTarget, WPARAM wParam, LPARAM lParam, UINT nNarrow, LRESULT* pResult)
{
    NMTREEVIEWW* pWide = (NMTREEVIEWW*)lParam;
    NMTREEVIEWA narrow;
    memcpy(&narrow, pWide, sizeof(narrow));
    narrow.hdr.code = nNarrow;
    // One object for each item: with a shared one, converting the new text would replace the
    // storage the old item points to.
    NarrowText textOld, textNew;
    TreeItemToNarrow(pWide->itemOld, narrow.itemOld, textOld);
    TreeItemToNarrow(pWide->itemNew, narrow.itemNew, textNew);
    *pResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
    return TRUE;
}

// A list view's own header: the list view works on the wide form itself
// and hands it on to its parent, where it is translated.
bool IsListView(HWND hWnd)
{
    // The class name is compared because subclassing a window does not change it.
    wchar_t szClass[32] = {};
    ::GetClassNameW(hWnd, szClass, 32);
    return _wcsicmp(szClass, WC_LISTVIEWW) == 0;
}

BOOL SendHeader(HWND hWndTarget, WPARAM wParam, LPARAM lParam, UINT nNarrow, LRESULT* pResult)
{
    // FALSE reports the notification as not translated, so the wide form goes on to the list view.
    if (IsListView(hWndTarget))
        return FALSE;
    NMHEADERW* pWide = (NMHEADERW*)lParam;
    NMHEADERA narrow;
    memcpy(&narrow, pWide, sizeof(narrow));
    narrow.hdr.code = nNarrow;
    HDITEMA item;
    NarrowText text;
    if (pWide->pitem != NULL)
    {
        // The item is reached through a pointer, so it needs a copy of its own; changing it
        // through narrow.pitem would put a GBK pointer into the control's item. A NULL pitem
        // simply stays NULL.
        memcpy(&item, pWide->pitem, sizeof(item));
        if ((item.mask & HDI_TEXT) != 0)
        {
            item.pszText = text.Convert(pWide->pitem->pszText);
            item.cchTextMax =
                item.pszText == NULL || item.pszText == LPSTR_TEXTCALLBACKA ? 0 : (int)text.m_strText.size() + 1;
        }
        narrow.pitem = &item;
    }
    *pResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
    return TRUE;
}

BOOL SendHeaderDispInfo(HWND hWndTarget, WPARAM wParam, LPARAM lParam, UINT nNarrow, LRESULT* pResult)
{
    if (IsListView(hWndTarget))
        return FALSE;
    NMHDDISPINFOW* pWide = (NMHDDISPINFOW*)lParam;
    NMHDDISPINFOA narrow;
    memcpy(&narrow, pWide, sizeof(narrow));
    narrow.hdr.code = nNarrow;
    NarrowBuffer buffer;
    if ((pWide->mask & HDI_TEXT) != 0 && pWide->pszText != NULL)
    {
        buffer.Init(NULL, pWide->cchTextMax);
        narrow.pszText = buffer.Data();
        narrow.cchTextMax = buffer.Size();
    }
    *pResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
    // This structure holds its fields directly, without an inner item, so the answers are taken
    // over one by one and the control's pointer and size are left alone.
    LPWSTR pszWide = pWide->pszText;
    int cchWide = pWide->cchTextMax;
    pWide->mask = narrow.mask;
    pWide->iImage = narrow.iImage;
    pWide->lParam = narrow.lParam;
    if ((narrow.mask & HDI_TEXT) != 0 && pszWide != NULL)
        CopyNarrowToWide(narrow.pszText, buffer.Data(), buffer.Size(), pszWide, cchWide);
    return TRUE;
}

BOOL SendToolTipDispInfo(HWND hWndTarget, WPARAM wParam, LPARAM lParam, UINT nNarrow, LRESULT* pResult)
{
    NMTTDISPINFOW* pWide = (NMTTDISPINFOW*)lParam;
    NMTTDISPINFOA narrow;
    // Built field by field, as the twins differ in layout: szText takes 80 bytes here and 160 in
    // the wide form, which shifts what follows it.
    memset(&narrow, 0, sizeof(narrow));
    narrow.hdr = pWide->hdr;
    narrow.hdr.code = nNarrow;
    // A handler may write into szText, point lpszText at its own string, or give a resource id;
    // the branches below tell these apart by the pointer.
    narrow.lpszText = narrow.szText;
    narrow.hinst = pWide->hinst;
    narrow.uFlags = pWide->uFlags;
    narrow.lParam = pWide->lParam;
    *pResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
    pWide->hinst = narrow.hinst;
    pWide->uFlags = narrow.uFlags;
    if (narrow.lpszText != NULL && IS_INTRESOURCE(narrow.lpszText) && narrow.hinst != NULL)
    {
        // A string resource: the control loads it itself.
        pWide->lpszText = (LPWSTR)narrow.lpszText;
    }
    else if (narrow.lpszText == narrow.szText)
    {
        // When szText is full without a terminator, the size passed here stops the read at its
        // end.
        CopyNarrowToWide(narrow.szText, narrow.szText, sizeof(narrow.szText), pWide->szText,
                         sizeof(pWide->szText) / sizeof(wchar_t));
        pWide->lpszText = pWide->szText;
    }
    else if (narrow.lpszText != NULL && !IS_INTRESOURCE(narrow.lpszText))
    {
        // A longer text of the handler's own: kept per thread until the next one.
        static thread_local std::wstring strLongText;
        strLongText = AfxGbkToWide(narrow.lpszText);
        // The tooltip reads this pointer after the function has returned, so a local string would
        // be gone by then.
        pWide->lpszText = &strLongText[0];
    }
    else
    {
        // Reached for NULL, and for a resource id without a module to load it from; an empty text
        // means no tip is shown.
        pWide->szText[0] = 0;
        pWide->lpszText = pWide->szText;
    }
    return TRUE;
}

struct NotifyPair
{
    UINT nWide;
    UINT nNarrow;
    // Casts lParam without a check, so it must be the sender for the structure that nWide carries.
    PFN_SEND_NARROW pfnSend;
};

// For a new row, the last template argument is true when the handler supplies the text and false
// when the text is just shown to it. The label edit codes carry display structures but belong to
// the second kind. The order of rows does not matter, as each wide code occurs once.
const NotifyPair g_notifyPairs[] = {
    {(UINT)LVN_GETDISPINFOW, (UINT)LVN_GETDISPINFOA, &SendItemDispInfo<NMLVDISPINFOW, NMLVDISPINFOA, LVIF_TEXT, true>},
    {(UINT)LVN_SETDISPINFOW, (UINT)LVN_SETDISPINFOA, &SendItemDispInfo<NMLVDISPINFOW, NMLVDISPINFOA, LVIF_TEXT, false>},
    {(UINT)LVN_BEGINLABELEDITW, (UINT)LVN_BEGINLABELEDITA,
     &SendItemDispInfo<NMLVDISPINFOW, NMLVDISPINFOA, LVIF_TEXT, false>},
    {(UINT)LVN_ENDLABELEDITW, (UINT)LVN_ENDLABELEDITA,
     &SendItemDispInfo<NMLVDISPINFOW, NMLVDISPINFOA, LVIF_TEXT, false>},
    {(UINT)LVN_ODFINDITEMW, (UINT)LVN_ODFINDITEMA, &SendListFindItem},
    {(UINT)LVN_INCREMENTALSEARCHW, (UINT)LVN_INCREMENTALSEARCHA, &SendListFindItem},
    {(UINT)LVN_GETINFOTIPW, (UINT)LVN_GETINFOTIPA, &SendInfoTip<NMLVGETINFOTIPW, NMLVGETINFOTIPA>},
    {(UINT)TVN_SELCHANGINGW, (UINT)TVN_SELCHANGINGA, &SendTreeView},
    {(UINT)TVN_SELCHANGEDW, (UINT)TVN_SELCHANGEDA, &SendTreeView},
    {(UINT)TVN_ITEMEXPANDINGW, (UINT)TVN_ITEMEXPANDINGA, &SendTreeView},
    {(UINT)TVN_ITEMEXPANDEDW, (UINT)TVN_ITEMEXPANDEDA, &SendTreeView},
    {(UINT)TVN_BEGINDRAGW, (UINT)TVN_BEGINDRAGA, &SendTreeView},
    {(UINT)TVN_BEGINRDRAGW, (UINT)TVN_BEGINRDRAGA, &SendTreeView},
    {(UINT)TVN_DELETEITEMW, (UINT)TVN_DELETEITEMA, &SendTreeView},
    {(UINT)TVN_GETDISPINFOW, (UINT)TVN_GETDISPINFOA, &SendItemDispInfo<NMTVDISPINFOW, NMTVDISPINFOA, TVIF_TEXT, true>},
    {(UINT)TVN_SETDISPINFOW, (UINT)TVN_SETDISPINFOA, &SendItemDispInfo<NMTVDISPINFOW, NMTVDISPINFOA, TVIF_TEXT, false>},
    {(UINT)TVN_BEGINLABELEDITW, (UINT)TVN_BEGINLABELEDITA,
     &SendItemDispInfo<NMTVDISPINFOW, NMTVDISPINFOA, TVIF_TEXT, false>},
    {(UINT)TVN_ENDLABELEDITW, (UINT)TVN_ENDLABELEDITA,
     &SendItemDispInfo<NMTVDISPINFOW, NMTVDISPINFOA, TVIF_TEXT, false>},
    {(UINT)TVN_GETINFOTIPW, (UINT)TVN_GETINFOTIPA, &SendInfoTip<NMTVGETINFOTIPW, NMTVGETINFOTIPA>},
    {(UINT)HDN_ITEMCHANGINGW, (UINT)HDN_ITEMCHANGINGA, &SendHeader},
    {(UINT)HDN_ITEMCHANGEDW, (UINT)HDN_ITEMCHANGEDA, &SendHeader},
    {(UINT)HDN_ITEMCLICKW, (UINT)HDN_ITEMCLICKA, &SendHeader},
    {(UINT)HDN_ITEMDBLCLICKW, (UINT)HDN_ITEMDBLCLICKA, &SendHeader},
    {(UINT)HDN_DIVIDERDBLCLICKW, (UINT)HDN_DIVIDERDBLCLICKA, &SendHeader},
    {(UINT)HDN_BEGINTRACKW, (UINT)HDN_BEGINTRACKA, &SendHeader},
    {(UINT)HDN_ENDTRACKW, (UINT)HDN_ENDTRACKA, &SendHeader},
    {(UINT)HDN_TRACKW, (UINT)HDN_TRACKA, &SendHeader},
    {(UINT)HDN_GETDISPINFOW, (UINT)HDN_GETDISPINFOA, &SendHeaderDispInfo},
    {(UINT)TTN_GETDISPINFOW, (UINT)TTN_GETDISPINFOA, &SendToolTipDispInfo},
};

const NotifyPair* FindNotifyPair(UINT nWideCode)
{
    for (const NotifyPair& pair : g_notifyPairs)
    {
        if (pair.nWide == nWideCode)
            return &pair;
    }
    return NULL;
}
} // namespace

UINT AFXAPI AfxGetNarrowNotifyCode(UINT nWideCode)
{
    const NotifyPair* pPair = FindNotifyPair(nWideCode);
    return pPair != NULL ? pPair->nNarrow : 0;
}

// Each FALSE return leaves *pResult untouched, so the caller can let the wide notification go on
// as if nothing had been tried.
BOOL AFXAPI AfxSendNarrowNotify(HWND hWndControl, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pHeader = (NMHDR*)lParam;
    if (pHeader == NULL)
        return FALSE;
    const NotifyPair* pPair = FindNotifyPair(pHeader->code);
    if (pPair == NULL)
        return FALSE;
    HWND hWndTarget = NotifyTarget(hWndControl, lParam);
    if (hWndTarget == NULL)
        return FALSE;
    // The answer is collected locally and handed over after the sender has accepted; pResult may
    // be NULL when the caller does not need it.
    LRESULT lResult = 0;
    if (!pPair->pfnSend(hWndTarget, wParam, lParam, pPair->nNarrow, &lResult))
        return FALSE;
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}
