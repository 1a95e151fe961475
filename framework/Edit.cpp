/*
 * Wraps the Win32 edit control so that callers work in GBK byte offsets while the control itself
 * is driven with UTF-16 messages. Offsets going in pass through AfxGbkToWideOffset, and offsets
 * coming out through AfxWideToGbkOffset, each time against the control's current text. Negative
 * positions skip the conversion because the edit messages give -1 a meaning of its own. Line texts
 * are read as UTF-16 by one helper and converted afterwards; the remaining methods mostly forward
 * a single message. The methods keep no state of their own, so the window must exist before they
 * are called.
 */
#include "Edit.h"
#include "ControlHelpers.h"
#include "TextConvert.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace
{
// Wide character offset of a GBK byte offset of the control's text (-1 kept).
int ToWide(HWND hWnd, int nBytes)
{
    if (nBytes < 0)
        return nBytes;
    // Reads the whole text on every call; methods that convert several positions fetch the text
    // once and convert against that copy instead.
    return AfxGbkToWideOffset(AfxGetWindowTextW(hWnd), nBytes);
}

// The text is passed in so that several offsets can be converted against the same copy. With one
// Chinese character followed by "a", wide offset 1 becomes byte offset 2.
int ToBytes(const std::wstring& strText, int nWide)
{
    return nWide < 0 ? nWide : AfxWideToGbkOffset(strText, nWide);
}

// Line nLine of the control in UTF-16.
std::wstring WideLine(HWND hWnd, int nLine)
{
    // EM_LINELENGTH expects a character index, not a line number, so the line's start has to be
    // found first.
    int nStart = (int)::SendMessageW(hWnd, EM_LINEINDEX, nLine, 0);
    // The control answers -1 for a line past the last one; the result is then an empty string.
    if (nStart < 0)
        return std::wstring();
    int nLength = (int)::SendMessageW(hWnd, EM_LINELENGTH, nStart, 0);
    if (nLength <= 0)
        return std::wstring();
    // EM_GETLINE reads the buffer's capacity in characters from its first WORD, so that must be
    // written before the call and is capped at what a WORD can hold.
    std::vector<wchar_t> buffer(nLength + 2 > 2 ? nLength + 2 : 2, 0);
    *(WORD*)buffer.data() = (WORD)(nLength + 1 > 0xFFFF ? 0xFFFF : nLength + 1);
    int nCopied = (int)::SendMessageW(hWnd, EM_GETLINE, nLine, (LPARAM)buffer.data());
    if (nCopied < 0)
        nCopied = 0;
    // EM_GETLINE does not terminate the text, so the returned count sets the length.
    return std::wstring(buffer.data(), nCopied);
}
}

CEdit::CEdit() {}

CEdit::~CEdit()
{
    // Runs while the object is still a CEdit, before the base class destructor starts.
    DestroyWindow();
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", NULL, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::CanUndo() const
{
    return (BOOL)::SendMessageW(m_hWnd, EM_CANUNDO, 0, 0);
}

int CEdit::GetLineCount() const
{
    return (int)::SendMessageW(m_hWnd, EM_GETLINECOUNT, 0, 0);
}

BOOL CEdit::GetModify() const
{
    return (BOOL)::SendMessageW(m_hWnd, EM_GETMODIFY, 0, 0);
}

void CEdit::SetModify(BOOL bModified)
{
    ::SendMessageW(m_hWnd, EM_SETMODIFY, bModified, 0);
}

void CEdit::GetRect(LPRECT lpRect) const
{
    ::SendMessageW(m_hWnd, EM_GETRECT, 0, (LPARAM)lpRect);
}

DWORD CEdit::GetSel() const
{
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    return MAKELONG(nStart, nEnd);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    // One copy of the text serves both ends, so start and end are converted on the same basis.
    std::wstring strText = AfxGetWindowTextW(m_hWnd);
    nStartChar = ToBytes(strText, (int)dwStart);
    nEndChar = ToBytes(strText, (int)dwEnd);
}

HLOCAL CEdit::GetHandle() const
{
    return (HLOCAL)::SendMessageW(m_hWnd, EM_GETHANDLE, 0, 0);
}

void CEdit::SetHandle(HLOCAL hBuffer)
{
    ::SendMessageW(m_hWnd, EM_SETHANDLE, (WPARAM)hBuffer, 0);
}

void CEdit::SetMargins(UINT nLeft, UINT nRight)
{
    ::SendMessageW(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight));
}

DWORD CEdit::GetMargins() const
{
    return (DWORD)::SendMessageW(m_hWnd, EM_GETMARGINS, 0, 0);
}

void CEdit::SetLimitText(UINT nMax)
{
    ::SendMessageW(m_hWnd, EM_SETLIMITTEXT, nMax, 0);
}

UINT CEdit::GetLimitText() const
{
    return (UINT)::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0);
}

CPoint CEdit::PosFromChar(UINT nChar) const
{
    int nWide = ToWide(m_hWnd, (int)nChar);
    LRESULT lResult = ::SendMessageW(m_hWnd, EM_POSFROMCHAR, nWide, 0);
    // The casts to short keep the sign: a character scrolled out of view can have negative
    // coordinates.
    return CPoint((short)LOWORD(lResult), (short)HIWORD(lResult));
}

int CEdit::CharFromPos(CPoint pt) const
{
    LRESULT lResult = ::SendMessageW(m_hWnd, EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y));
    // Only the low word is a character index and needs converting; the high word is the line
    // number and goes back unchanged.
    int nBytes = AfxWideToGbkOffset(AfxGetWindowTextW(m_hWnd), LOWORD(lResult));
    return (int)MAKELONG(nBytes, HIWORD(lResult));
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer) const
{
    if (lpszBuffer == NULL)
        return 0;
    // The size is read from the buffer before the copy overwrites it.
    return GetLine(nIndex, lpszBuffer, *(const WORD*)lpszBuffer);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
    if (lpszBuffer == NULL || nMaxLength <= 0)
        return 0;
    std::string strLine = AfxWideToGbk(WideLine(m_hWnd, nIndex).c_str());
    int nCopy = (int)strLine.size();
    if (nCopy > nMaxLength)
    {
        // Never half a character.
        nCopy = 0;
        // Characters are walked from the start because a trail byte can look like a lead byte.
        // With two Chinese characters (4 bytes) and nMaxLength 3, the first takes 2 bytes, the
        // second would reach 4, so 2 bytes are copied and a zero follows.
        while (nCopy < (int)strLine.size())
        {
            int nChar = ::IsDBCSLeadByteEx(CP_GBK, (BYTE)strLine[nCopy]) ? 2 : 1;
            if (nCopy + nChar > nMaxLength)
                break;
            nCopy += nChar;
        }
    }
    memcpy(lpszBuffer, strLine.data(), nCopy);
    if (nCopy < nMaxLength)
        lpszBuffer[nCopy] = 0;
    return nCopy;
}

CString CEdit::GetLine(int nIndex) const
{
    std::wstring strLine = WideLine(m_hWnd, nIndex);
    return CString(strLine.c_str(), (int)strLine.size());
}

void CEdit::EmptyUndoBuffer()
{
    ::SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
}

BOOL CEdit::FmtLines(BOOL bAddEOL)
{
    return (BOOL)::SendMessageW(m_hWnd, EM_FMTLINES, bAddEOL, 0);
}

void CEdit::LimitText(int nChars)
{
    ::SendMessageW(m_hWnd, EM_LIMITTEXT, nChars, 0);
}

int CEdit::LineFromChar(int nIndex) const
{
    return (int)::SendMessageW(m_hWnd, EM_LINEFROMCHAR, ToWide(m_hWnd, nIndex), 0);
}

int CEdit::LineIndex(int nLine) const
{
    int nWide = (int)::SendMessageW(m_hWnd, EM_LINEINDEX, nLine, 0);
    return ToBytes(AfxGetWindowTextW(m_hWnd), nWide);
}

// Despite its name, nLine is a byte offset into the text, as EM_LINELENGTH takes a character
// index.
int CEdit::LineLength(int nLine) const
{
    std::wstring strText = AfxGetWindowTextW(m_hWnd);
    if (nLine >= 0)
    {
        int nWide = AfxGbkToWideOffset(strText, nLine);
        int nStart = (int)::SendMessageW(m_hWnd, EM_LINEINDEX, ::SendMessageW(m_hWnd, EM_LINEFROMCHAR, nWide, 0), 0);
        int nLength = (int)::SendMessageW(m_hWnd, EM_LINELENGTH, nWide, 0);
        if (nStart < 0 || nLength <= 0)
            return 0;
        // The byte length is the difference of two converted offsets, since the control's length
        // counts a Chinese character as 1. A line of one Chinese character and "a" has wide length
        // 2 and gives 3.
        return AfxWideToGbkOffset(strText, nStart + nLength) - AfxWideToGbkOffset(strText, nStart);
    }
    // The unselected parts of the lines the selection touches.
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    int nFirstLine = (int)::SendMessageW(m_hWnd, EM_LINEFROMCHAR, dwStart, 0);
    int nLastLine = (int)::SendMessageW(m_hWnd, EM_LINEFROMCHAR, dwEnd, 0);
    int nFirstStart = (int)::SendMessageW(m_hWnd, EM_LINEINDEX, nFirstLine, 0);
    int nLastStart = (int)::SendMessageW(m_hWnd, EM_LINEINDEX, nLastLine, 0);
    int nLastEnd = nLastStart + (int)::SendMessageW(m_hWnd, EM_LINELENGTH, nLastStart, 0);
    // Adds what lies before the selection on its first line to what lies after it on its last
    // line. For the single line "abcdef" with 2 to 4 selected this is (2 - 0) + (6 - 4) = 4.
    return (AfxWideToGbkOffset(strText, dwStart) - AfxWideToGbkOffset(strText, nFirstStart)) +
           (AfxWideToGbkOffset(strText, nLastEnd) - AfxWideToGbkOffset(strText, dwEnd));
}

void CEdit::LineScroll(int nLines, int nChars)
{
    ::SendMessageW(m_hWnd, EM_LINESCROLL, nChars, nLines);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    std::wstring strText = AfxGbkToWide(lpszNewText == NULL ? "" : lpszNewText);
    ::SendMessageW(m_hWnd, EM_REPLACESEL, bCanUndo, (LPARAM)strText.c_str());
}

// The cast to BYTE keeps a character above 0x7F from being sign-extended into a different code.
void CEdit::SetPasswordChar(TCHAR ch)
{
    ::SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, (BYTE)ch, 0);
}

void CEdit::SetRect(LPCRECT lpRect)
{
    ::SendMessageW(m_hWnd, EM_SETRECT, 0, (LPARAM)lpRect);
}

void CEdit::SetRectNP(LPCRECT lpRect)
{
    ::SendMessageW(m_hWnd, EM_SETRECTNP, 0, (LPARAM)lpRect);
}

void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll)
{
    // Going through short turns a word of 0xFFFF back into -1, so MAKELONG(0, -1) still selects
    // the whole text.
    SetSel((int)(short)LOWORD(dwSelection), (int)(short)HIWORD(dwSelection), bNoScroll);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    std::wstring strText = AfxGetWindowTextW(m_hWnd);
    int nStart = nStartChar < 0 ? nStartChar : AfxGbkToWideOffset(strText, nStartChar, FALSE);
    int nEnd = nEndChar < 0 ? nEndChar : AfxGbkToWideOffset(strText, nEndChar);
    ::SendMessageW(m_hWnd, EM_SETSEL, nStart, nEnd);
    // EM_SETSEL does not scroll by itself, so the caret is brought into view separately.
    if (!bNoScroll)
        ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
}

BOOL CEdit::SetTabStops(int nTabStops, LPINT rgTabStops)
{
    return (BOOL)::SendMessageW(m_hWnd, EM_SETTABSTOPS, nTabStops, (LPARAM)rgTabStops);
}

void CEdit::SetTabStops()
{
    ::SendMessageW(m_hWnd, EM_SETTABSTOPS, 0, 0);
}

BOOL CEdit::SetTabStops(const int& cxEachStop)
{
    // With a count of 1 the control repeats this one distance for all its tab stops.
    return (BOOL)::SendMessageW(m_hWnd, EM_SETTABSTOPS, 1, (LPARAM)&cxEachStop);
}

BOOL CEdit::Undo()
{
    return (BOOL)::SendMessageW(m_hWnd, EM_UNDO, 0, 0);
}

void CEdit::Clear()
{
    ::SendMessageW(m_hWnd, WM_CLEAR, 0, 0);
}

void CEdit::Copy()
{
    ::SendMessageW(m_hWnd, WM_COPY, 0, 0);
}

void CEdit::Cut()
{
    ::SendMessageW(m_hWnd, WM_CUT, 0, 0);
}

void CEdit::Paste()
{
    ::SendMessageW(m_hWnd, WM_PASTE, 0, 0);
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    return (BOOL)::SendMessageW(m_hWnd, EM_SETREADONLY, bReadOnly, 0);
}

int CEdit::GetFirstVisibleLine() const
{
    return (int)::SendMessageW(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0);
}

TCHAR CEdit::GetPasswordChar() const
{
    return (TCHAR)::SendMessageW(m_hWnd, EM_GETPASSWORDCHAR, 0, 0);
}
