/*
 * Wraps a rich edit window: the methods turn their arguments into messages sent directly to
 * m_hWnd, so the window must exist before they are called. The control works in UTF-16 while
 * callers use GBK, so text, face names and search strings are converted on the way in and out.
 * Character positions and ranges pass through unconverted: they count the control's characters,
 * not GBK bytes, and must not be used as offsets into a returned string. Character formats go
 * through a few templates that serve both the short and the extended structure.
 */
#include "RichEditCtrl.h"
#include "ControlHelpers.h"
#include "TextConvert.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

namespace
{
// Character formats with the face name in UTF-16: the narrow and wide
// structures are the same up to the face name and after it.
template <class T>
size_t FaceOffset(const T& format)
{
    return (size_t)((const BYTE*)&format.szFaceName - (const BYTE*)&format);
}

// Copies in three parts, since the wide face name is twice as long in bytes: the fields before it,
// the converted name, and the fields after it. The name starts at byte 26 in both, so the tail
// starts at 26 + 32 = 58 in the narrow structure and at 26 + 64 = 90 in the wide one.
template <class TNarrow, class TWide>
void CharFormatToWide(const TNarrow& narrow, TWide& wide)
{
    memset(&wide, 0, sizeof(wide));
    memcpy(&wide, &narrow, FaceOffset(narrow));
    // The copy above brought over the narrow size; the control recognises the structure version by
    // cbSize, so it has to be the wide one.
    wide.cbSize = sizeof(TWide);
    // strnlen bounds the read in case the name fills the array without a zero.
    std::wstring strFace = AfxGbkToWide(narrow.szFaceName, (int)strnlen(narrow.szFaceName, LF_FACESIZE));
    // At most 31 characters are copied; the memset above supplies the terminating zero.
    size_t nCopy = strFace.size() < LF_FACESIZE - 1 ? strFace.size() : LF_FACESIZE - 1;
    memcpy(wide.szFaceName, strFace.data(), nCopy * sizeof(wchar_t));
    const size_t nTailNarrow = FaceOffset(narrow) + sizeof(narrow.szFaceName);
    const size_t nTailWide = FaceOffset(wide) + sizeof(wide.szFaceName);
    if (sizeof(TNarrow) > nTailNarrow)
        memcpy((BYTE*)&wide + nTailWide, (const BYTE*)&narrow + nTailNarrow, sizeof(TNarrow) - nTailNarrow);
}

template <class TNarrow, class TWide>
void CharFormatFromWide(const TWide& wide, TNarrow& narrow)
{
    // Saved because the copy of the leading fields overwrites it with the size of the wide
    // structure.
    UINT cbSize = narrow.cbSize;
    memcpy(&narrow, &wide, FaceOffset(wide));
    narrow.cbSize = cbSize;
    memset(narrow.szFaceName, 0, sizeof(narrow.szFaceName));
    AfxCopyWideToGbk(wide.szFaceName, narrow.szFaceName, LF_FACESIZE);
    const size_t nTailNarrow = FaceOffset(narrow) + sizeof(narrow.szFaceName);
    const size_t nTailWide = FaceOffset(wide) + sizeof(wide.szFaceName);
    if (sizeof(TNarrow) > nTailNarrow)
        memcpy((BYTE*)&narrow + nTailNarrow, (const BYTE*)&wide + nTailWide, sizeof(TNarrow) - nTailNarrow);
}

// A char format (of the default or the selection, nFlags SCF_) through the wide messages.
template <class TWide, class TNarrow>
DWORD GetCharFormatOf(HWND hWnd, WPARAM nFlags, TNarrow& cf)
{
    TWide wide = {};
    wide.cbSize = sizeof(wide);
    wide.dwMask = cf.dwMask;
    DWORD dwMask = (DWORD)::SendMessageW(hWnd, EM_GETCHARFORMAT, nFlags, (LPARAM)&wide);
    // Must be set before the conversion, which keeps the cbSize it finds in cf. The caller
    // therefore need not fill it in.
    cf.cbSize = sizeof(cf);
    CharFormatFromWide(wide, cf);
    return dwMask;
}

// The dwMask in cf selects which attributes the control changes; the others keep their values.
template <class TWide, class TNarrow>
BOOL SetCharFormatOf(HWND hWnd, WPARAM nFlags, const TNarrow& cf)
{
    TWide wide;
    CharFormatToWide(cf, wide);
    return (BOOL)::SendMessageW(hWnd, EM_SETCHARFORMAT, nFlags, (LPARAM)&wide);
}

// Plain text streams are GBK whatever the system's code page.
int StreamFormat(int nFormat)
{
    // A caller that already chose Unicode or a code page is left alone, as are RTF streams.
    // Otherwise the code page goes into the high word of the format, where the control expects it
    // with SF_USECODEPAGE.
    if ((nFormat & SF_TEXT) != 0 && (nFormat & (SF_UNICODE | SF_USECODEPAGE)) == 0)
        return nFormat | SF_USECODEPAGE | (CP_GBK << 16);
    return nFormat;
}
}

CRichEditCtrl::CRichEditCtrl() {}

CRichEditCtrl::~CRichEditCtrl()
{
    // Done here, while the object is still a CRichEditCtrl; once the base destructor runs, its
    // overrides no longer apply.
    DestroyWindow();
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CRichEditCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The window class is registered by the rich edit library, so creation cannot succeed until
    // that is loaded.
    if (!AfxInitRichEdit2())
        return FALSE;
    return CWnd::CreateEx(dwExStyle, "RichEdit20W", NULL, dwStyle, rect, pParentWnd, nID);
}

BOOL CRichEditCtrl::CanUndo() const
{
    return (BOOL)::SendMessageW(m_hWnd, EM_CANUNDO, 0, 0);
}

BOOL CRichEditCtrl::CanRedo() const
{
    return (BOOL)::SendMessageW(m_hWnd, EM_CANREDO, 0, 0);
}

BOOL CRichEditCtrl::CanPaste(UINT nFormat) const
{
    return (BOOL)::SendMessageW(m_hWnd, EM_CANPASTE, nFormat, 0);
}

int CRichEditCtrl::GetLineCount() const
{
    return (int)::SendMessageW(m_hWnd, EM_GETLINECOUNT, 0, 0);
}

BOOL CRichEditCtrl::GetModify() const
{
    return (BOOL)::SendMessageW(m_hWnd, EM_GETMODIFY, 0, 0);
}

void CRichEditCtrl::SetModify(BOOL bModified)
{
    ::SendMessageW(m_hWnd, EM_SETMODIFY, bModified, 0);
}

void CRichEditCtrl::GetRect(LPRECT lpRect) const
{
    ::SendMessageW(m_hWnd, EM_GETRECT, 0, (LPARAM)lpRect);
}

void CRichEditCtrl::SetRect(LPCRECT lpRect)
{
    ::SendMessageW(m_hWnd, EM_SETRECT, 0, (LPARAM)lpRect);
}

CPoint CRichEditCtrl::GetCharPos(long lChar) const
{
    // In this form of the message the control writes the point through wParam; it starts as (0, 0)
    // in case nothing is written.
    POINTL pt = {};
    ::SendMessageW(m_hWnd, EM_POSFROMCHAR, (WPARAM)&pt, lChar);
    return CPoint(pt.x, pt.y);
}

void CRichEditCtrl::SetOptions(WORD wOp, DWORD dwFlags)
{
    ::SendMessageW(m_hWnd, EM_SETOPTIONS, wOp, dwFlags);
}

UINT CRichEditCtrl::GetOptions() const
{
    return (UINT)::SendMessageW(m_hWnd, EM_GETOPTIONS, 0, 0);
}

int CRichEditCtrl::GetLine(int nIndex, LPTSTR lpszBuffer) const
{
    if (lpszBuffer == NULL)
        return 0;
    // Follows the convention of EM_GETLINE: the caller puts the buffer's size into its first word,
    // which is read here before the text overwrites it.
    return GetLine(nIndex, lpszBuffer, *(const WORD*)lpszBuffer);
}

// Fetches the line as UTF-16 into a buffer of its own, then converts it and copies what fits.
// Returns the bytes copied; a zero is appended only when there is room, so a result equal to
// nMaxLength is not terminated.
int CRichEditCtrl::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
    if (lpszBuffer == NULL || nMaxLength <= 0)
        return 0;
    // EM_LINELENGTH wants a character position inside the line and not a line number, so the
    // line's first character is looked up first. It is negative when the line does not exist.
    int nStart = (int)::SendMessageW(m_hWnd, EM_LINEINDEX, nIndex, 0);
    if (nStart < 0)
        return 0;
    int nLength = (int)::SendMessageW(m_hWnd, EM_LINELENGTH, nStart, 0);
    // EM_GETLINE reads the capacity from the first word of the buffer, so there must be room for
    // it even when the line is empty. The word holds at most 0xFFFF.
    std::vector<wchar_t> buffer(nLength + 2 > 2 ? nLength + 2 : 2, 0);
    *(WORD*)buffer.data() = (WORD)(buffer.size() > 0xFFFF ? 0xFFFF : buffer.size());
    int nCopied = (int)::SendMessageW(m_hWnd, EM_GETLINE, nIndex, (LPARAM)buffer.data());
    if (nCopied <= 0)
        return 0;
    std::string strLine = AfxWideToGbk(buffer.data(), nCopied);
    int nCopy = (int)strLine.size();
    if (nCopy > nMaxLength)
    {
        // Counts whole characters from the start, because a cut at an arbitrary byte could split a
        // pair. With nMaxLength 5 and three two-byte characters, 4 bytes are copied.
        nCopy = 0;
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

BOOL CRichEditCtrl::CanPasteSpecial() const
{
    // Format 0 asks whether anything on the clipboard can be pasted, in whatever format the
    // control prefers.
    return CanPaste(0);
}

long CRichEditCtrl::GetLimitText() const
{
    return (long)::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0);
}

void CRichEditCtrl::LimitText(long nChars)
{
    ::SendMessageW(m_hWnd, EM_EXLIMITTEXT, 0, nChars);
}

long CRichEditCtrl::LineFromChar(long nIndex) const
{
    return (long)::SendMessageW(m_hWnd, EM_EXLINEFROMCHAR, 0, nIndex);
}

int CRichEditCtrl::LineIndex(int nLine) const
{
    return (int)::SendMessageW(m_hWnd, EM_LINEINDEX, nLine, 0);
}

int CRichEditCtrl::LineLength(int nLine) const
{
    return (int)::SendMessageW(m_hWnd, EM_LINELENGTH, nLine, 0);
}

void CRichEditCtrl::LineScroll(int nLines, int nChars)
{
    ::SendMessageW(m_hWnd, EM_LINESCROLL, nChars, nLines);
}

int CRichEditCtrl::GetFirstVisibleLine() const
{
    return (int)::SendMessageW(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0);
}

long CRichEditCtrl::GetEventMask() const
{
    return (long)::SendMessageW(m_hWnd, EM_GETEVENTMASK, 0, 0);
}

DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask)
{
    return (DWORD)::SendMessageW(m_hWnd, EM_SETEVENTMASK, 0, dwEventMask);
}

long CRichEditCtrl::GetTextLength() const
{
    // Converts a position beyond the end of the text to a GBK offset, so the length counts GBK
    // bytes, unlike the positions used for selections.
    return (long)AfxWideToGbkOffset(AfxGetWindowTextW(m_hWnd), 0x7FFFFFFF);
}

long CRichEditCtrl::GetTextLengthEx(DWORD dwFlags, UINT uCodePage) const
{
    GETTEXTLENGTHEX textLength = {dwFlags, uCodePage};
    // Here the flags choose the unit and the precision of the count, and the control itself does
    // the counting.
    return (long)::SendMessageW(m_hWnd, EM_GETTEXTLENGTHEX, (WPARAM)&textLength, 0);
}

BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly)
{
    return (BOOL)::SendMessageW(m_hWnd, EM_SETREADONLY, bReadOnly, 0);
}

void CRichEditCtrl::GetSel(CHARRANGE& cr) const
{
    ::SendMessageW(m_hWnd, EM_EXGETSEL, 0, (LPARAM)&cr);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const
{
    CHARRANGE cr = {};
    GetSel(cr);
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(CHARRANGE& cr)
{
    ::SendMessageW(m_hWnd, EM_EXSETSEL, 0, (LPARAM)&cr);
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar)
{
    CHARRANGE cr = {nStartChar, nEndChar};
    SetSel(cr);
}

CString CRichEditCtrl::GetSelText() const
{
    CHARRANGE cr = {};
    GetSel(cr);
    if (cr.cpMax <= cr.cpMin)
        return CString();
    // EM_GETSELTEXT is given no buffer size, so the buffer must be sized from the selection
    // beforehand, with room for the terminating zero.
    std::vector<wchar_t> buffer(cr.cpMax - cr.cpMin + 2, 0);
    int nCopied = (int)::SendMessageW(m_hWnd, EM_GETSELTEXT, 0, (LPARAM)buffer.data());
    if (nCopied <= 0)
        return CString();
    return CString(buffer.data(), nCopied);
}

WORD CRichEditCtrl::GetSelectionType() const
{
    return (WORD)::SendMessageW(m_hWnd, EM_SELECTIONTYPE, 0, 0);
}

// Replaces the selection, or inserts at the caret when nothing is selected. NULL is taken as an
// empty text and so deletes the selection.
void CRichEditCtrl::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    std::wstring strText = AfxGbkToWide(lpszNewText == NULL ? "" : lpszNewText);
    ::SendMessageW(m_hWnd, EM_REPLACESEL, bCanUndo, (LPARAM)strText.c_str());
}

void CRichEditCtrl::HideSelection(BOOL bHide, BOOL bPerm)
{
    ::SendMessageW(m_hWnd, EM_HIDESELECTION, bHide, bPerm);
}

int CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const
{
    refString.Empty();
    // A negative nLast stands for the end of the text.
    if (nLast < 0)
        nLast = (int)::GetWindowTextLengthW(m_hWnd);
    if (nLast <= nFirst)
        return 0;
    std::vector<wchar_t> buffer(nLast - nFirst + 2, 0);
    TEXTRANGEW range = {{nFirst, nLast}, buffer.data()};
    int nCopied = (int)::SendMessageW(m_hWnd, EM_GETTEXTRANGE, 0, (LPARAM)&range);
    if (nCopied > 0)
        refString = CString(buffer.data(), nCopied);
    // This is the length of the converted string, which can exceed nLast - nFirst: two Chinese
    // characters give 4.
    return refString.GetLength();
}

COLORREF CRichEditCtrl::SetBackgroundColor(BOOL bSysColor, COLORREF cr)
{
    return (COLORREF)::SendMessageW(m_hWnd, EM_SETBKGNDCOLOR, bSysColor, cr);
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const
{
    return GetCharFormatOf<CHARFORMATW>(m_hWnd, SCF_DEFAULT, cf);
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& cf) const
{
    return GetCharFormatOf<CHARFORMAT2W>(m_hWnd, SCF_DEFAULT, cf);
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const
{
    return GetCharFormatOf<CHARFORMATW>(m_hWnd, SCF_SELECTION, cf);
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& cf) const
{
    return GetCharFormatOf<CHARFORMAT2W>(m_hWnd, SCF_SELECTION, cf);
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf)
{
    return SetCharFormatOf<CHARFORMATW>(m_hWnd, SCF_DEFAULT, cf);
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2& cf)
{
    return SetCharFormatOf<CHARFORMAT2W>(m_hWnd, SCF_DEFAULT, cf);
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf)
{
    return SetCharFormatOf<CHARFORMATW>(m_hWnd, SCF_SELECTION, cf);
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& cf)
{
    return SetCharFormatOf<CHARFORMAT2W>(m_hWnd, SCF_SELECTION, cf);
}

BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf)
{
    // With SCF_WORD the format goes to the whole word around the caret when nothing is selected,
    // and to the selected words otherwise.
    return SetCharFormatOf<CHARFORMATW>(m_hWnd, SCF_SELECTION | SCF_WORD, cf);
}

BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT2& cf)
{
    return SetCharFormatOf<CHARFORMAT2W>(m_hWnd, SCF_SELECTION | SCF_WORD, cf);
}

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& pf) const
{
    // A paragraph format contains no text, so it goes to the control as it is; only the size has
    // to be filled in.
    pf.cbSize = sizeof(pf);
    return (DWORD)::SendMessageW(m_hWnd, EM_GETPARAFORMAT, 0, (LPARAM)&pf);
}

BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf)
{
    // As with character formats, the caller's dwMask decides which attributes are changed.
    pf.cbSize = sizeof(pf);
    return (BOOL)::SendMessageW(m_hWnd, EM_SETPARAFORMAT, 0, (LPARAM)&pf);
}

BOOL CRichEditCtrl::SetTargetDevice(HDC hDC, long lLineWidth)
{
    return (BOOL)::SendMessageW(m_hWnd, EM_SETTARGETDEVICE, (WPARAM)hDC, lLineWidth);
}

void CRichEditCtrl::EmptyUndoBuffer()
{
    ::SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
}

BOOL CRichEditCtrl::Undo()
{
    return (BOOL)::SendMessageW(m_hWnd, EM_UNDO, 0, 0);
}

BOOL CRichEditCtrl::Redo()
{
    return (BOOL)::SendMessageW(m_hWnd, EM_REDO, 0, 0);
}

void CRichEditCtrl::Clear()
{
    ::SendMessageW(m_hWnd, WM_CLEAR, 0, 0);
}

void CRichEditCtrl::Copy()
{
    ::SendMessageW(m_hWnd, WM_COPY, 0, 0);
}

void CRichEditCtrl::Cut()
{
    ::SendMessageW(m_hWnd, WM_CUT, 0, 0);
}

void CRichEditCtrl::Paste()
{
    ::SendMessageW(m_hWnd, WM_PASTE, 0, 0);
}

void CRichEditCtrl::PasteSpecial(UINT nClipFormat, DWORD dvAspect, HMETAFILE hMF)
{
    // The aspect and the metafile handle matter to the control when the clipboard object is pasted
    // as an icon.
    REPASTESPECIAL reps = {dvAspect, (DWORD_PTR)hMF};
    ::SendMessageW(m_hWnd, EM_PASTESPECIAL, nClipFormat, (LPARAM)&reps);
}

// Returns the position of the match or -1. The range to search goes in through chrg, and the range
// found comes back in chrgText; both count the control's characters.
long CRichEditCtrl::FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const
{
    if (pFindText == NULL)
        return -1;
    std::wstring strText = AfxGbkToWide(pFindText->lpstrText == NULL ? "" : pFindText->lpstrText);
    FINDTEXTEXW find;
    find.chrg = pFindText->chrg;
    // Points into strText, which lives until the message has returned.
    find.lpstrText = strText.c_str();
    find.chrgText = pFindText->chrgText;
    long lResult = (long)::SendMessageW(m_hWnd, EM_FINDTEXTEXW, dwFlags, (LPARAM)&find);
    pFindText->chrgText = find.chrgText;
    return lResult;
}

long CRichEditCtrl::FormatRange(FORMATRANGE* pfr, BOOL bDisplay)
{
    // bDisplay FALSE only measures. The control caches data between calls, and a last call with a
    // NULL pfr releases it.
    return (long)::SendMessageW(m_hWnd, EM_FORMATRANGE, bDisplay, (LPARAM)pfr);
}

BOOL CRichEditCtrl::DisplayBand(LPRECT pDisplayRect)
{
    return (BOOL)::SendMessageW(m_hWnd, EM_DISPLAYBAND, 0, (LPARAM)pDisplayRect);
}

void CRichEditCtrl::RequestResize()
{
    ::SendMessageW(m_hWnd, EM_REQUESTRESIZE, 0, 0);
}

// The control calls the callback in es repeatedly before this returns, so whatever dwCookie refers
// to must stay valid for the whole call. An error reported by the callback is left in es.dwError.
long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es)
{
    return (long)::SendMessageW(m_hWnd, EM_STREAMIN, StreamFormat(nFormat), (LPARAM)&es);
}

long CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es)
{
    // Plain text without an explicit encoding leaves as GBK, so it can be read back with StreamIn
    // and the same format.
    return (long)::SendMessageW(m_hWnd, EM_STREAMOUT, StreamFormat(nFormat), (LPARAM)&es);
}
