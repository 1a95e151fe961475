#include "ControlHelpers.h"
#include "TextConvert.h"
#include "Wnd.h"
#include <mutex>
#include <vector>
#include <cstring>

// ---- Registration -------------------------------------------------------------------------

namespace
{
std::mutex g_controlsMutex;
DWORD g_dwRegistered = 0;
HMODULE g_hRichEdit = NULL;
bool g_bRichEditTried = false;
}

BOOL AFXAPI AfxInitCommonControls(DWORD dwICC)
{
    std::lock_guard<std::mutex> lock(g_controlsMutex);
    if ((g_dwRegistered & dwICC) == dwICC)
        return TRUE;
    INITCOMMONCONTROLSEX icc = { sizeof(icc), dwICC & ~g_dwRegistered };
    if (!::InitCommonControlsEx(&icc))
        return FALSE;
    g_dwRegistered |= dwICC;
    return TRUE;
}

BOOL AFXAPI AfxInitAllCommonControls()
{
    return AfxInitCommonControls(ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES |
                                 ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS |
                                 ICC_DATE_CLASSES | ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES);
}

BOOL AFXAPI AfxInitRichEdit2()
{
    std::lock_guard<std::mutex> lock(g_controlsMutex);
    if (!g_bRichEditTried) {
        g_bRichEditTried = true;
        // Both libraries register RichEdit20W; Msftedit adds RICHEDIT50W.
        HMODULE hOld = ::LoadLibraryW(L"Riched20.dll");
        HMODULE hNew = ::LoadLibraryW(L"Msftedit.dll");
        g_hRichEdit = hOld != NULL ? hOld : hNew;
    }
    return g_hRichEdit != NULL;
}

BOOL AFXAPI AfxInitRichEdit()
{
    // Version 1 ("RICHEDIT") lives in its own library; the later ones are wanted too.
    static HMODULE s_hRichEdit1 = ::LoadLibraryW(L"Riched32.dll");
    BOOL bLater = AfxInitRichEdit2();
    return s_hRichEdit1 != NULL || bLater;
}

// ---- Texts --------------------------------------------------------------------------------

std::wstring AfxGetWindowTextW(HWND hWnd)
{
    int nLength = (int)::GetWindowTextLengthW(hWnd);
    if (nLength <= 0)
        return std::wstring();
    std::wstring strText(nLength + 1, L'\0');
    nLength = ::GetWindowTextW(hWnd, &strText[0], nLength + 1);
    strText.resize(nLength > 0 ? nLength : 0);
    return strText;
}

int AfxWideToGbkOffset(const std::wstring& strText, int nWide)
{
    if (nWide <= 0)
        return 0;
    if (nWide > (int)strText.size())
        nWide = (int)strText.size();
    return ::WideCharToMultiByte(CP_GBK, 0, strText.data(), nWide, NULL, 0, NULL, NULL);
}

int AfxGbkToWideOffset(const std::wstring& strText, int nBytes, BOOL bRoundUp)
{
    if (nBytes <= 0)
        return 0;
    int nBytesSoFar = 0;
    int nChar = 0;
    const int nLength = (int)strText.size();
    while (nChar < nLength && nBytesSoFar < nBytes) {
        // A surrogate pair is one character of two units.
        int nUnits = (IS_HIGH_SURROGATE(strText[nChar]) && nChar + 1 < nLength) ? 2 : 1;
        int nCharBytes = ::WideCharToMultiByte(CP_GBK, 0, strText.data() + nChar, nUnits, NULL, 0, NULL, NULL);
        if (!bRoundUp && nBytesSoFar + nCharBytes > nBytes)
            break;
        nBytesSoFar += nCharBytes;
        nChar += nUnits;
    }
    return nChar;
}

int AfxCopyWideToGbk(const wchar_t* pszText, LPTSTR pszDest, int nMaxBytes)
{
    if (pszDest == NULL || nMaxBytes <= 0)
        return 0;
    std::string strText = AfxWideToGbk(pszText);
    int nCopy = (int)strText.size();
    if (nCopy > nMaxBytes - 1) {
        // Cut before the character that does not fit whole.
        nCopy = 0;
        const char* p = strText.c_str();
        while (*p != 0) {
            int nChar = ::IsDBCSLeadByteEx(CP_GBK, (BYTE)*p) && p[1] != 0 ? 2 : 1;
            if (nCopy + nChar > nMaxBytes - 1)
                break;
            nCopy += nChar;
            p += nChar;
        }
    }
    memcpy(pszDest, strText.data(), nCopy);
    pszDest[nCopy] = 0;
    return nCopy;
}

CControlText::CControlText(LPCTSTR pszText)
    : m_bSpecial(false), m_pszSpecial(NULL)
{
    if (pszText == NULL || pszText == LPSTR_TEXTCALLBACKA) {
        m_bSpecial = true;
        m_pszSpecial = pszText == NULL ? NULL : LPSTR_TEXTCALLBACKW;
        return;
    }
    m_strText = AfxGbkToWide(pszText);
    m_strText.push_back(L'\0');
}

CControlText::CControlText(LPCTSTR pszText, int nLength)
    : m_bSpecial(false), m_pszSpecial(NULL)
{
    if (pszText == NULL || pszText == LPSTR_TEXTCALLBACKA) {
        m_bSpecial = true;
        m_pszSpecial = pszText == NULL ? NULL : LPSTR_TEXTCALLBACKW;
        return;
    }
    m_strText = AfxGbkToWide(pszText, nLength < 0 ? -1 : nLength);
    m_strText.push_back(L'\0');
}

// ---- Narrow twins of the wide text notifications ------------------------------------------

namespace
{
struct NotifyPair
{
    UINT nWide;
    UINT nNarrow;
    int nKind;
};

enum
{
    kListDispInfo,      // NMLVDISPINFO
    kListFindItem,      // NMLVFINDITEM
    kListInfoTip,       // NMLVGETINFOTIP
    kTreeView,          // NMTREEVIEW
    kTreeDispInfo,      // NMTVDISPINFO
    kTreeInfoTip,       // NMTVGETINFOTIP
    kHeader,            // NMHEADER
    kHeaderDispInfo,    // NMHDDISPINFO
    kToolTipDispInfo,   // NMTTDISPINFO
};

const NotifyPair g_notifyPairs[] =
{
    { (UINT)LVN_GETDISPINFOW, (UINT)LVN_GETDISPINFOA, kListDispInfo },
    { (UINT)LVN_SETDISPINFOW, (UINT)LVN_SETDISPINFOA, kListDispInfo },
    { (UINT)LVN_BEGINLABELEDITW, (UINT)LVN_BEGINLABELEDITA, kListDispInfo },
    { (UINT)LVN_ENDLABELEDITW, (UINT)LVN_ENDLABELEDITA, kListDispInfo },
    { (UINT)LVN_ODFINDITEMW, (UINT)LVN_ODFINDITEMA, kListFindItem },
    { (UINT)LVN_INCREMENTALSEARCHW, (UINT)LVN_INCREMENTALSEARCHA, kListFindItem },
    { (UINT)LVN_GETINFOTIPW, (UINT)LVN_GETINFOTIPA, kListInfoTip },
    { (UINT)TVN_SELCHANGINGW, (UINT)TVN_SELCHANGINGA, kTreeView },
    { (UINT)TVN_SELCHANGEDW, (UINT)TVN_SELCHANGEDA, kTreeView },
    { (UINT)TVN_ITEMEXPANDINGW, (UINT)TVN_ITEMEXPANDINGA, kTreeView },
    { (UINT)TVN_ITEMEXPANDEDW, (UINT)TVN_ITEMEXPANDEDA, kTreeView },
    { (UINT)TVN_BEGINDRAGW, (UINT)TVN_BEGINDRAGA, kTreeView },
    { (UINT)TVN_BEGINRDRAGW, (UINT)TVN_BEGINRDRAGA, kTreeView },
    { (UINT)TVN_DELETEITEMW, (UINT)TVN_DELETEITEMA, kTreeView },
    { (UINT)TVN_GETDISPINFOW, (UINT)TVN_GETDISPINFOA, kTreeDispInfo },
    { (UINT)TVN_SETDISPINFOW, (UINT)TVN_SETDISPINFOA, kTreeDispInfo },
    { (UINT)TVN_BEGINLABELEDITW, (UINT)TVN_BEGINLABELEDITA, kTreeDispInfo },
    { (UINT)TVN_ENDLABELEDITW, (UINT)TVN_ENDLABELEDITA, kTreeDispInfo },
    { (UINT)TVN_GETINFOTIPW, (UINT)TVN_GETINFOTIPA, kTreeInfoTip },
    { (UINT)HDN_ITEMCHANGINGW, (UINT)HDN_ITEMCHANGINGA, kHeader },
    { (UINT)HDN_ITEMCHANGEDW, (UINT)HDN_ITEMCHANGEDA, kHeader },
    { (UINT)HDN_ITEMCLICKW, (UINT)HDN_ITEMCLICKA, kHeader },
    { (UINT)HDN_ITEMDBLCLICKW, (UINT)HDN_ITEMDBLCLICKA, kHeader },
    { (UINT)HDN_DIVIDERDBLCLICKW, (UINT)HDN_DIVIDERDBLCLICKA, kHeader },
    { (UINT)HDN_BEGINTRACKW, (UINT)HDN_BEGINTRACKA, kHeader },
    { (UINT)HDN_ENDTRACKW, (UINT)HDN_ENDTRACKA, kHeader },
    { (UINT)HDN_TRACKW, (UINT)HDN_TRACKA, kHeader },
    { (UINT)HDN_GETDISPINFOW, (UINT)HDN_GETDISPINFOA, kHeaderDispInfo },
    { (UINT)TTN_GETDISPINFOW, (UINT)TTN_GETDISPINFOA, kToolTipDispInfo },
};

// Narrow buffer for a text the handler fills: as many bytes as the wide
// buffer holds characters, twice over (a character is at most 2 GBK bytes).
struct NarrowBuffer
{
    std::vector<char> m_buffer;
    void Init(const wchar_t* pszWide, int cchWide)
    {
        int nSize = cchWide > 0 ? cchWide * 2 : 0;
        m_buffer.assign(nSize + 1, 0);
        if (pszWide != NULL && pszWide != LPSTR_TEXTCALLBACKW && nSize > 0)
            AfxCopyWideToGbk(pszWide, m_buffer.data(), nSize);
    }
    char* Data() { return m_buffer.data(); }
    int Size() const { return (int)m_buffer.size() - 1; }
};

// A narrow text the handler supplies, copied into the control's wide buffer.
void CopyNarrowToWide(const char* pszNarrow, const char* pszOwnBuffer, int nOwnSize,
                      wchar_t* pszWide, int cchWide)
{
    if (pszWide == NULL || cchWide <= 0 || pszWide == LPSTR_TEXTCALLBACKW)
        return;
    if (pszNarrow == NULL || pszNarrow == LPSTR_TEXTCALLBACKA) {
        pszWide[0] = 0;
        return;
    }
    // In the narrow buffer the text is bounded by its size; elsewhere it
    // is the handler's own zero-terminated string.
    int nLength = pszNarrow == pszOwnBuffer ? (int)strnlen(pszNarrow, nOwnSize) : (int)strlen(pszNarrow);
    std::wstring strWide = AfxGbkToWide(pszNarrow, nLength);
    int nCopy = (int)strWide.size();
    if (nCopy > cchWide - 1)
        nCopy = cchWide - 1;
    memcpy(pszWide, strWide.data(), nCopy * sizeof(wchar_t));
    pszWide[nCopy] = 0;
}

// A wide text in (input only) as narrow: NULL and the callback marker kept.
struct NarrowText
{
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

HWND NotifyTarget(HWND hWndControl, LPARAM lParam)
{
    // The window that got the wide form gets the narrow one.
    const MSG* pMsg = CWnd::GetCurrentMessage();
    if (pMsg != NULL && pMsg->message == WM_NOTIFY && pMsg->lParam == lParam && pMsg->hwnd != NULL)
        return pMsg->hwnd;
    return ::GetParent(hWndControl);
}

LRESULT SendNarrow(HWND hWndTarget, WPARAM wParam, NMHDR* pNarrow)
{
    return ::SendMessageW(hWndTarget, WM_NOTIFY, wParam, (LPARAM)pNarrow);
}

void TreeItemToNarrow(const TVITEMW& wide, TVITEMA& narrow, NarrowText& text)
{
    memcpy(&narrow, &wide, sizeof(narrow));
    if ((wide.mask & TVIF_TEXT) != 0)
        narrow.pszText = text.Convert(wide.pszText);
    else
        narrow.pszText = NULL;
}
} // namespace

BOOL AFXAPI AfxSendNarrowNotify(HWND hWndControl, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pHeader = (NMHDR*)lParam;
    if (pHeader == NULL)
        return FALSE;
    const NotifyPair* pPair = NULL;
    for (const NotifyPair& pair : g_notifyPairs) {
        if (pair.nWide == pHeader->code) {
            pPair = &pair;
            break;
        }
    }
    if (pPair == NULL)
        return FALSE;

    HWND hWndTarget = NotifyTarget(hWndControl, lParam);
    if (hWndTarget == NULL)
        return FALSE;
    if (pPair->nKind == kHeader || pPair->nKind == kHeaderDispInfo) {
        // A list view's own header: the list view works on the wide form
        // itself and hands it on to its parent, where it is translated.
        wchar_t szClass[32] = {};
        ::GetClassNameW(hWndTarget, szClass, 32);
        if (_wcsicmp(szClass, WC_LISTVIEWW) == 0)
            return FALSE;
    }
    LRESULT lResult = 0;

    switch (pPair->nKind) {
    case kListDispInfo: {
        NMLVDISPINFOW* pWide = (NMLVDISPINFOW*)lParam;
        NMLVDISPINFOA narrow;
        memcpy(&narrow, pWide, sizeof(narrow));
        narrow.hdr.code = pPair->nNarrow;
        NarrowBuffer buffer;
        NarrowText text;
        const bool bGet = pPair->nWide == (UINT)LVN_GETDISPINFOW;
        if (bGet) {
            if ((pWide->item.mask & LVIF_TEXT) != 0 && pWide->item.pszText != NULL) {
                buffer.Init(NULL, pWide->item.cchTextMax);
                narrow.item.pszText = buffer.Data();
                narrow.item.cchTextMax = buffer.Size();
            }
        } else {
            narrow.item.pszText = text.Convert(pWide->item.pszText);
            narrow.item.cchTextMax = narrow.item.pszText == NULL || narrow.item.pszText == LPSTR_TEXTCALLBACKA
                                         ? 0 : (int)text.m_strText.size() + 1;
        }
        lResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
        if (bGet) {
            // Everything but the text buffer comes back as the handler left it.
            LPWSTR pszWide = pWide->item.pszText;
            int cchWide = pWide->item.cchTextMax;
            LPSTR pszNarrow = narrow.item.pszText;
            memcpy(&pWide->item, &narrow.item, sizeof(pWide->item));
            pWide->item.pszText = pszWide;
            pWide->item.cchTextMax = cchWide;
            if ((narrow.item.mask & LVIF_TEXT) != 0 && pszWide != NULL)
                CopyNarrowToWide(pszNarrow, buffer.Data(), buffer.Size(), pszWide, cchWide);
        }
        break;
    }
    case kListFindItem: {
        NMLVFINDITEMW* pWide = (NMLVFINDITEMW*)lParam;
        NMLVFINDITEMA narrow;
        memcpy(&narrow, pWide, sizeof(narrow));
        narrow.hdr.code = pPair->nNarrow;
        NarrowText text;
        narrow.lvfi.psz = text.Convert(pWide->lvfi.psz);
        lResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
        break;
    }
    case kListInfoTip: {
        NMLVGETINFOTIPW* pWide = (NMLVGETINFOTIPW*)lParam;
        NMLVGETINFOTIPA narrow;
        memcpy(&narrow, pWide, sizeof(narrow));
        narrow.hdr.code = pPair->nNarrow;
        NarrowBuffer buffer;
        buffer.Init(pWide->pszText, pWide->cchTextMax);
        narrow.pszText = buffer.Data();
        narrow.cchTextMax = buffer.Size();
        lResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
        CopyNarrowToWide(narrow.pszText, buffer.Data(), buffer.Size(), pWide->pszText, pWide->cchTextMax);
        break;
    }
    case kTreeView: {
        NMTREEVIEWW* pWide = (NMTREEVIEWW*)lParam;
        NMTREEVIEWA narrow;
        memcpy(&narrow, pWide, sizeof(narrow));
        narrow.hdr.code = pPair->nNarrow;
        NarrowText textOld, textNew;
        TreeItemToNarrow(pWide->itemOld, narrow.itemOld, textOld);
        TreeItemToNarrow(pWide->itemNew, narrow.itemNew, textNew);
        lResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
        break;
    }
    case kTreeDispInfo: {
        NMTVDISPINFOW* pWide = (NMTVDISPINFOW*)lParam;
        NMTVDISPINFOA narrow;
        memcpy(&narrow, pWide, sizeof(narrow));
        narrow.hdr.code = pPair->nNarrow;
        NarrowBuffer buffer;
        NarrowText text;
        const bool bGet = pPair->nWide == (UINT)TVN_GETDISPINFOW;
        if (bGet) {
            if ((pWide->item.mask & TVIF_TEXT) != 0 && pWide->item.pszText != NULL) {
                buffer.Init(NULL, pWide->item.cchTextMax);
                narrow.item.pszText = buffer.Data();
                narrow.item.cchTextMax = buffer.Size();
            }
        } else {
            narrow.item.pszText = text.Convert(pWide->item.pszText);
            narrow.item.cchTextMax = narrow.item.pszText == NULL || narrow.item.pszText == LPSTR_TEXTCALLBACKA
                                         ? 0 : (int)text.m_strText.size() + 1;
        }
        lResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
        if (bGet) {
            LPWSTR pszWide = pWide->item.pszText;
            int cchWide = pWide->item.cchTextMax;
            LPSTR pszNarrow = narrow.item.pszText;
            memcpy(&pWide->item, &narrow.item, sizeof(pWide->item));
            pWide->item.pszText = pszWide;
            pWide->item.cchTextMax = cchWide;
            if ((narrow.item.mask & TVIF_TEXT) != 0 && pszWide != NULL)
                CopyNarrowToWide(pszNarrow, buffer.Data(), buffer.Size(), pszWide, cchWide);
        }
        break;
    }
    case kTreeInfoTip: {
        NMTVGETINFOTIPW* pWide = (NMTVGETINFOTIPW*)lParam;
        NMTVGETINFOTIPA narrow;
        memcpy(&narrow, pWide, sizeof(narrow));
        narrow.hdr.code = pPair->nNarrow;
        NarrowBuffer buffer;
        buffer.Init(pWide->pszText, pWide->cchTextMax);
        narrow.pszText = buffer.Data();
        narrow.cchTextMax = buffer.Size();
        lResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
        CopyNarrowToWide(narrow.pszText, buffer.Data(), buffer.Size(), pWide->pszText, pWide->cchTextMax);
        break;
    }
    case kHeader: {
        NMHEADERW* pWide = (NMHEADERW*)lParam;
        NMHEADERA narrow;
        memcpy(&narrow, pWide, sizeof(narrow));
        narrow.hdr.code = pPair->nNarrow;
        HDITEMA item;
        NarrowText text;
        if (pWide->pitem != NULL) {
            memcpy(&item, pWide->pitem, sizeof(item));
            if ((item.mask & HDI_TEXT) != 0) {
                item.pszText = text.Convert(pWide->pitem->pszText);
                item.cchTextMax = item.pszText == NULL || item.pszText == LPSTR_TEXTCALLBACKA
                                      ? 0 : (int)text.m_strText.size() + 1;
            }
            narrow.pitem = &item;
        }
        lResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
        break;
    }
    case kHeaderDispInfo: {
        NMHDDISPINFOW* pWide = (NMHDDISPINFOW*)lParam;
        NMHDDISPINFOA narrow;
        memcpy(&narrow, pWide, sizeof(narrow));
        narrow.hdr.code = pPair->nNarrow;
        NarrowBuffer buffer;
        if ((pWide->mask & HDI_TEXT) != 0 && pWide->pszText != NULL) {
            buffer.Init(NULL, pWide->cchTextMax);
            narrow.pszText = buffer.Data();
            narrow.cchTextMax = buffer.Size();
        }
        lResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
        LPWSTR pszWide = pWide->pszText;
        int cchWide = pWide->cchTextMax;
        pWide->mask = narrow.mask;
        pWide->iImage = narrow.iImage;
        pWide->lParam = narrow.lParam;
        if ((narrow.mask & HDI_TEXT) != 0 && pszWide != NULL)
            CopyNarrowToWide(narrow.pszText, buffer.Data(), buffer.Size(), pszWide, cchWide);
        break;
    }
    case kToolTipDispInfo: {
        NMTTDISPINFOW* pWide = (NMTTDISPINFOW*)lParam;
        NMTTDISPINFOA narrow;
        memset(&narrow, 0, sizeof(narrow));
        narrow.hdr = pWide->hdr;
        narrow.hdr.code = pPair->nNarrow;
        narrow.lpszText = narrow.szText;
        narrow.hinst = pWide->hinst;
        narrow.uFlags = pWide->uFlags;
        narrow.lParam = pWide->lParam;
        lResult = SendNarrow(hWndTarget, wParam, &narrow.hdr);
        pWide->hinst = narrow.hinst;
        pWide->uFlags = narrow.uFlags;
        if (narrow.lpszText != NULL && IS_INTRESOURCE(narrow.lpszText) && narrow.hinst != NULL) {
            // A string resource: the control loads it itself.
            pWide->lpszText = (LPWSTR)narrow.lpszText;
        } else if (narrow.lpszText == narrow.szText) {
            CopyNarrowToWide(narrow.szText, narrow.szText, sizeof(narrow.szText),
                             pWide->szText, sizeof(pWide->szText) / sizeof(wchar_t));
            pWide->lpszText = pWide->szText;
        } else if (narrow.lpszText != NULL && !IS_INTRESOURCE(narrow.lpszText)) {
            // A longer text of the handler's own: kept per thread until the next one.
            static thread_local std::wstring strLongText;
            strLongText = AfxGbkToWide(narrow.lpszText);
            pWide->lpszText = &strLongText[0];
        } else {
            pWide->szText[0] = 0;
            pWide->lpszText = pWide->szText;
        }
        break;
    }
    default:
        return FALSE;
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}
