#pragma once
// What the control classes share: registering the common control classes and
// the rich edit library, and the GBK <-> UTF-16 work around the wide control
// messages.
//
// The controls are Unicode windows and every text message goes out in its
// wide form with an explicit code page 936 conversion, so the GBK texts of
// the programs show right whatever the system's code page. Positions inside
// a text (selections, character indexes) are GBK byte offsets, as the
// programs count them in their CString texts.
//
// A common control whose parent is a Unicode window sends the wide forms of
// its text notifications (LVN_GETDISPINFOW, TVN_SELCHANGEDW, HDN_ITEMCLICKW,
// TTN_GETDISPINFOW ...), while the programs' maps name the narrow codes. The
// control classes take such a notification when the parent hands it back to
// them (reflection) and send the parent its narrow twin, with the texts in
// GBK, so ON_NOTIFY, ON_NOTIFY_REFLECT and the callbacks see the narrow
// structures they expect; texts a handler returns go back in UTF-16.
#include "FrameworkDefs.h"
#include "Object.h"
#include "String.h"
#include <commctrl.h>
#include <cstring>
#include <string>
#include <vector>

class CWnd;

// Registers the common control classes named by dwICC (ICC_ flags) once per
// process; the control classes call it before they create a window. A
// dialog template with common controls needs it before the dialog is made.
FWAPI BOOL AFXAPI AfxInitCommonControls(DWORD dwICC);
// All the common control classes the framework wraps.
FWAPI BOOL AFXAPI AfxInitAllCommonControls();
// Loads the rich edit libraries (Riched20.dll and Msftedit.dll: the classes
// RichEdit20W/A and RICHEDIT50W) once; needed before a dialog template with a
// rich edit control is made. AfxInitRichEdit adds version 1 ("RICHEDIT").
FWAPI BOOL AFXAPI AfxInitRichEdit2();
FWAPI BOOL AFXAPI AfxInitRichEdit();
// Lets dialogs hold ActiveX controls. The framework's dialogs hold none: the
// call only records that the program asked (AfxIsControlContainerEnabled).
FWAPI void AFXAPI AfxEnableControlContainer();
FWAPI BOOL AFXAPI AfxIsControlContainerEnabled();

// ---- Text helpers (framework internal) ----------------------------------------------------

// The window text in UTF-16.
FWAPI std::wstring AfxGetWindowTextW(HWND hWnd);
// GBK bytes of the first nWide characters of the text (the whole text when
// nWide is beyond it).
FWAPI int AfxWideToGbkOffset(const std::wstring& strText, int nWide);
// The character offset of a GBK byte offset of the text. A byte offset inside
// a double-byte character counts that character as passed (bRoundUp, the end
// of a range) or not yet reached (the start of a range).
FWAPI int AfxGbkToWideOffset(const std::wstring& strText, int nBytes, BOOL bRoundUp = TRUE);
// Converts to GBK into a caller's buffer of nMaxBytes bytes (terminator
// included), never splitting a double-byte character; the bytes copied.
FWAPI int AfxCopyWideToGbk(const wchar_t* pszText, LPTSTR pszDest, int nMaxBytes);

// A narrow text argument as the wide one: NULL stays NULL, the text
// callback marker stays the marker, anything else is converted.
class FWAPI CControlText
{
public:
    explicit CControlText(LPCTSTR pszText);
    explicit CControlText(LPCTSTR pszText, int nLength);
    LPWSTR Get() { return m_bSpecial ? (LPWSTR)m_pszSpecial : &m_strText[0]; }
    operator LPWSTR() { return Get(); }
    operator LPARAM() { return (LPARAM)Get(); }
    int Length() const { return m_bSpecial ? 0 : (int)m_strText.size() - 1; }

private:
    std::wstring m_strText; // with its terminating zero
    bool m_bSpecial;
    LPCWSTR m_pszSpecial;
};

// ---- Item structures of the common controls (framework internal) -------------------------

// A narrow item structure (LVITEM, LVCOLUMN, TVITEM, HDITEM) as its wide
// twin for a set or insert message: the text converted when the mask has
// nTextFlag.
template <class TWide, class TNarrow>
struct CWideItem
{
    TWide m_item;
    CControlText m_text;

    CWideItem(const TNarrow* pItem, UINT nTextFlag) : m_text((pItem->mask & nTextFlag) != 0 ? pItem->pszText : NULL)
    {
        static_assert(sizeof(TWide) == sizeof(TNarrow), "the twins share one layout");
        memcpy(&m_item, pItem, sizeof(m_item));
        if ((pItem->mask & nTextFlag) != 0)
        {
            m_item.pszText = m_text.Get();
            m_item.cchTextMax = m_text.Length();
        }
    }
};

// Reads a narrow item structure through the control's wide get message
// (LVM_GETITEMW, LVM_GETCOLUMNW, TVM_GETITEMW, HDM_GETITEMW with wParam):
// everything as the control answers, the text in GBK in the caller's buffer
// (cut on a character boundary). FALSE when the control refused.
template <class TWide, class TNarrow>
BOOL AfxGetWideItem(HWND hWnd, UINT nMessage, WPARAM wParam, UINT nTextFlag, TNarrow* pItem)
{
    static_assert(sizeof(TWide) == sizeof(TNarrow), "the twins share one layout");
    if (pItem == NULL)
        return FALSE;
    TWide item;
    memcpy(&item, pItem, sizeof(item));
    std::vector<wchar_t> buffer;
    const bool bText = (pItem->mask & nTextFlag) != 0 && pItem->pszText != NULL && pItem->cchTextMax > 0;
    if (bText)
    {
        buffer.assign(pItem->cchTextMax + 1, 0);
        item.pszText = buffer.data();
        item.cchTextMax = pItem->cchTextMax;
    }
    if (!::SendMessageW(hWnd, nMessage, wParam, (LPARAM)&item))
        return FALSE;
    LPSTR pszText = pItem->pszText;
    int cchTextMax = pItem->cchTextMax;
    memcpy(pItem, &item, sizeof(item));
    pItem->pszText = pszText;
    pItem->cchTextMax = cchTextMax;
    // The control may point at its own copy of the text instead of filling the buffer.
    if (bText)
        AfxCopyWideToGbk(item.pszText == NULL || item.pszText == LPSTR_TEXTCALLBACKW ? L"" : item.pszText, pszText,
                         cchTextMax);
    return TRUE;
}

// ---- String items of list boxes and combo boxes (framework internal) ----------------------

// An item text message (add, insert, find, select, dir): the text goes in
// UTF-16 (NULL as an empty text) when the box keeps strings; an owner-drawn
// box without strings gets the pointer itself as the item's data.
FWAPI LRESULT AFXAPI AfxSendItemString(HWND hWnd, UINT message, WPARAM wParam, LPCTSTR lpszString, BOOL bHasStrings);

// The messages that read a box's items.
struct AFX_ITEM_TEXT_MESSAGES
{
    UINT nGetTextLen;  // LB_GETTEXTLEN, CB_GETLBTEXTLEN
    UINT nGetText;     // LB_GETTEXT, CB_GETLBTEXT
    UINT nGetItemData; // LB_GETITEMDATA, CB_GETITEMDATA
};
// Item nIndex's text in GBK; a box without strings gives the bytes of the
// item's data (the pointer it was given).
FWAPI void AFXAPI AfxGetItemString(HWND hWnd, const AFX_ITEM_TEXT_MESSAGES& messages, BOOL bHasStrings, int nIndex,
                                   CString& rString);
// The same into a caller's buffer (NULL: only the length); the length in
// bytes, LB_ERR (CB_ERR) for a bad index.
FWAPI int AFXAPI AfxCopyItemString(HWND hWnd, const AFX_ITEM_TEXT_MESSAGES& messages, BOOL bHasStrings, int nIndex,
                                   LPTSTR lpszBuffer);
// The text's length in GBK bytes (the data's size without strings), LB_ERR for a bad index.
FWAPI int AFXAPI AfxGetItemStringLength(HWND hWnd, const AFX_ITEM_TEXT_MESSAGES& messages, BOOL bHasStrings,
                                        int nIndex);

// Hands a wide text notification of the control hWndControl back to the
// window that got it as its narrow twin (texts in GBK) and copies the
// handler's answers back. FALSE when the code has no narrow twin (the
// notification goes on as it is).
FWAPI BOOL AFXAPI AfxSendNarrowNotify(HWND hWndControl, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
// The narrow twin of a wide text notification code, 0 when it has none.
FWAPI UINT AFXAPI AfxGetNarrowNotifyCode(UINT nWideCode);
