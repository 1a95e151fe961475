#pragma once
// CFormulaRichEdit: the rich edit control in which a formula is typed. It
// colours comments, strings, numbers, keywords (the analysis library's
// function names) and names (the indicator formulas) as the user types,
// recolouring only the lines an edit touched, and rewrites matched words with
// the letter case of their list.
//
// Positions are character positions of the control (a Chinese character and
// a line break count 1 each); the texts it reads are GBK. CharFromByteOffset
// and ByteOffsetFromChar convert between the two for a text read with
// GetWindowText (line breaks CR LF) or GetTextRange (line breaks CR).
//
// The control records each coming change itself, in its handlers of the
// messages that change text, because not every rich edit control sends the
// protected notification; OnProtected writes the same record when it comes.
#include "RichEditCtrl.h"

// What the pending change is, recorded before it happens.
enum FormulaEditKind
{
    FORMULA_EDIT_NONE = 0,
    FORMULA_EDIT_OTHER = 1,      // recolours everything
    FORMULA_EDIT_TYPING = 2,     // a character typed or the selection replaced
    FORMULA_EDIT_DELETE = 3,     // Delete key
    FORMULA_EDIT_BACKSPACE = 4,  // Backspace key
    FORMULA_EDIT_CUT = 5,
    FORMULA_EDIT_PASTE = 6,
    FORMULA_EDIT_PASTE_CUT = 7,  // a paste after a cut: the text moved
};

class CFormulaRichEdit : public CRichEditCtrl
{
public:
    CFormulaRichEdit();
    virtual ~CFormulaRichEdit();

    // ---- Settings ----
    void SetCaseSensitive(int bCaseSensitive);
    void SetKeepListCase(int bKeepListCase);
    // A comment starts with chFirst, or with the pair when chSecond is not 0.
    void SetCommentChars(char chFirst, char chSecond);
    void SetCommentKeyword(LPCTSTR lpszKeyword);
    void SetStringDelimiters(LPCTSTR lpszDelimiters);
    void SetKeywordColor(COLORREF cr, BOOL bBold);
    void SetNameColor(COLORREF cr, BOOL bBold);
    void SetCommentColor(COLORREF cr, BOOL bBold);
    void SetNumberColor(COLORREF cr, BOOL bBold);
    void SetStringColor(COLORREF cr, BOOL bBold);

    // ---- Lists: words separated by single blanks, with a blank at each end ----
    void AddKeywords(LPCTSTR lpszKeywords);
    void AddNames(LPCTSTR lpszNames);
    void ClearKeywords();
    void ClearNames();

    // ---- Colouring ----
    // Once, after the window exists: tab stops, the default format (protected)
    // and the event mask.
    void InitFormat();
    // Colours the characters [nStart, nEnd).
    void Colorize(long nStart, long nEnd);
    // Colours from the start of a's line to the end of b's line.
    void ColorizeLines(long a, long b);
    void ColorizeAll();

    // ---- Positions ----
    // The character position of byte offset nByte of the GBK text strText:
    // a double-byte character and a CR LF pair count 1 each (an offset inside
    // one gives the character's position).
    static long CharFromByteOffset(const CString& strText, int nByte);
    // The byte offset in strText of character position nChar.
    static int ByteOffsetFromChar(const CString& strText, long nChar);
    // The same for the control's own text as GetWindowText gives it.
    long CharFromByteOffset(int nByte) const;

    FormulaEditKind GetPendingKind() const { return m_nPendingKind; }

protected:
    struct TokenStyle
    {
        COLORREF m_cr;
        BOOL m_bBold;
    };

    int m_bCaseSensitive;
    int m_bKeepListCase;
    char m_chComment[2];
    CString m_strCommentKeyword;
    CString m_strStringDelimiters;
    CString m_strKeywords;
    CString m_strKeywordsCopy;
    CString m_strNames;
    CString m_strNamesCopy;
    TokenStyle m_comment;
    TokenStyle m_number;
    TokenStyle m_string;
    TokenStyle m_keyword;
    TokenStyle m_name;
    BOOL m_bBusy;
    FormulaEditKind m_nPendingKind;
    long m_nPendingStart;
    long m_nPendingEnd;
    int m_nMessageDepth; // messages of the control being handled

    // Records the coming change: its kind, and the selection as its range
    // (a paste after a cut keeps the cut's range). Nothing while colouring.
    void RecordEdit(FormulaEditKind nKind);
    CString ListCopy(const CString& strList) const;
    // Looks " word " up in a list copy: the word in its list's case, or empty.
    CString FindWord(const CString& strWord, const CString& strList, const CString& strCopy) const;
    void ApplyStyle(long nStart, long nEnd, COLORREF cr, BOOL bBold);
    // The length of a number at p (what a decimal conversion accepts).
    static int NumberLength(const char* p);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnProtected(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnChange();
    afx_msg void OnSelChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();

    DECLARE_MESSAGE_MAP()
};
