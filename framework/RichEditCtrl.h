#pragma once
// CRichEditCtrl: a rich edit control (version 2 or later) with GBK texts.
//
// Unlike the plain edit control, positions here are character positions, as
// the rich edit control counts them in every code page (a Chinese character
// counts 1). Plain text streamed in or out (SF_TEXT) is GBK; SF_UNICODE
// streams UTF-16 and RTF streams as it is.
#include "FrameworkDefs.h"
#include "Wnd.h"
#include <richedit.h>
#include <commdlg.h> // FR_ flags of FindText

class FWAPI CRichEditCtrl : public CWnd
{
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    CRichEditCtrl();
    virtual ~CRichEditCtrl();

    // dwStyle: WS_ and ES_ styles. Loads the rich edit library when needed.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // ---- Attributes ----
    BOOL CanUndo() const;
    BOOL CanRedo() const;
    BOOL CanPaste(UINT nFormat = 0) const;
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    void GetRect(LPRECT lpRect) const;
    void SetRect(LPCRECT lpRect);
    CPoint GetCharPos(long lChar) const;
    // nOp: ECOOP_SET, ECOOP_OR, ECOOP_AND or ECOOP_XOR; dwFlags: ECO_ options.
    void SetOptions(WORD wOp, DWORD dwFlags);
    UINT GetOptions() const;
    // Copies line nIndex into the buffer (its first WORD holds the buffer's size
    // in bytes) or a buffer of nMaxLength bytes; the bytes copied.
    int GetLine(int nIndex, LPTSTR lpszBuffer) const;
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
    BOOL CanPasteSpecial() const;
    long GetLimitText() const;
    void LimitText(long nChars = 0);
    long LineFromChar(long nIndex) const;
    int LineIndex(int nLine = -1) const;
    int LineLength(int nLine = -1) const;
    void LineScroll(int nLines, int nChars = 0);
    int GetFirstVisibleLine() const;
    long GetEventMask() const;
    DWORD SetEventMask(DWORD dwEventMask);
    // Length of the text in GBK bytes.
    long GetTextLength() const;
    // Length by GETTEXTLENGTHEX flags (GTL_) in a code page (1200 for UTF-16 units).
    long GetTextLengthEx(DWORD dwFlags, UINT uCodePage = 1200) const;
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);

    // ---- Selection (character positions) ----
    void GetSel(CHARRANGE& cr) const;
    void GetSel(long& nStartChar, long& nEndChar) const;
    void SetSel(CHARRANGE& cr);
    // nStartChar 0 and nEndChar -1 select everything; nStartChar -1 removes the selection.
    void SetSel(long nStartChar, long nEndChar);
    CString GetSelText() const;
    WORD GetSelectionType() const;
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void HideSelection(BOOL bHide, BOOL bPerm);
    // The text of [nFirst, nLast); the bytes it holds.
    int GetTextRange(int nFirst, int nLast, CString& refString) const;

    // ---- Formatting (face names GBK) ----
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr);
    DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
    DWORD GetDefaultCharFormat(CHARFORMAT2& cf) const;
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    DWORD GetSelectionCharFormat(CHARFORMAT2& cf) const;
    BOOL SetDefaultCharFormat(CHARFORMAT& cf);
    BOOL SetDefaultCharFormat(CHARFORMAT2& cf);
    BOOL SetSelectionCharFormat(CHARFORMAT& cf);
    BOOL SetSelectionCharFormat(CHARFORMAT2& cf);
    BOOL SetWordCharFormat(CHARFORMAT& cf);
    BOOL SetWordCharFormat(CHARFORMAT2& cf);
    DWORD GetParaFormat(PARAFORMAT& pf) const;
    BOOL SetParaFormat(PARAFORMAT& pf);
    BOOL SetTargetDevice(HDC hDC, long lLineWidth);

    // ---- Operations ----
    void EmptyUndoBuffer();
    BOOL Undo();
    BOOL Redo();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    void PasteSpecial(UINT nClipFormat, DWORD dvAspect = 0, HMETAFILE hMF = 0);
    // The text of pFindText is GBK; the position found or -1.
    long FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const;
    long FormatRange(FORMATRANGE* pfr, BOOL bDisplay = TRUE);
    BOOL DisplayBand(LPRECT pDisplayRect);
    void RequestResize();
    // nFormat: SF_TEXT (GBK bytes), SF_TEXT | SF_UNICODE, SF_RTF, with SFF_SELECTION
    // to replace or stream only the selection; the characters streamed.
    long StreamIn(int nFormat, EDITSTREAM& es);
    long StreamOut(int nFormat, EDITSTREAM& es);
};
