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
#include <string>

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
    std::wstring m_strText;     // with its terminating zero
    bool m_bSpecial;
    LPCWSTR m_pszSpecial;
};

// Hands a wide text notification of the control hWndControl back to the
// window that got it as its narrow twin (texts in GBK) and copies the
// handler's answers back. FALSE when the code has no narrow twin (the
// notification goes on as it is).
FWAPI BOOL AFXAPI AfxSendNarrowNotify(HWND hWndControl, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
