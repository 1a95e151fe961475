#pragma once
// CEdit: an edit control with GBK texts.
//
// Positions (selection, character indexes, line starts and lengths) are GBK
// byte offsets into the text as GetWindowText gives it, so they match the
// programs' CString indexes; a Chinese character counts 2. Limits set with
// LimitText / SetLimitText count characters, as the control does.
#include "FrameworkDefs.h"
#include "Wnd.h"

class FWAPI CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit();
    virtual ~CEdit();

    // dwStyle: WS_ and ES_ styles.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL CanUndo() const;
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    void GetRect(LPRECT lpRect) const;
    // Start in the low word, end in the high word (offsets above 65535 do not fit).
    DWORD GetSel() const;
    void GetSel(int& nStartChar, int& nEndChar) const;
    HLOCAL GetHandle() const;
    void SetHandle(HLOCAL hBuffer);
    void SetMargins(UINT nLeft, UINT nRight);
    DWORD GetMargins() const;
    void SetLimitText(UINT nMax);
    UINT GetLimitText() const;
    CPoint PosFromChar(UINT nChar) const;
    // Character offset in the low word, line in the high word.
    int CharFromPos(CPoint pt) const;

    // Copies line nIndex into the buffer (its first WORD holds the buffer's size
    // in bytes) or into a buffer of nMaxLength bytes; the bytes copied. A zero
    // follows the line when there is room.
    int GetLine(int nIndex, LPTSTR lpszBuffer) const;
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
    // The line as a string.
    CString GetLine(int nIndex) const;

    void EmptyUndoBuffer();
    BOOL FmtLines(BOOL bAddEOL);
    void LimitText(int nChars = 0);
    // The line that holds the offset (-1: the line of the caret).
    int LineFromChar(int nIndex = -1) const;
    // Offset of the start of the line (-1: the line of the caret).
    int LineIndex(int nLine = -1) const;
    // Length in bytes of the line that holds the offset (-1: the caret's lines without the selection).
    int LineLength(int nLine = -1) const;
    void LineScroll(int nLines, int nChars = 0);
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void SetPasswordChar(TCHAR ch);
    void SetRect(LPCRECT lpRect);
    void SetRectNP(LPCRECT lpRect);
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
    // nStartChar -1 removes the selection; nEndChar -1 runs to the end of the text.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    BOOL SetTabStops(int nTabStops, LPINT rgTabStops);
    void SetTabStops();
    BOOL SetTabStops(const int& cxEachStop);

    BOOL Undo();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    int GetFirstVisibleLine() const;
    TCHAR GetPasswordChar() const;
};
