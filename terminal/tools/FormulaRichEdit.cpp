/*
 * Keeps a typed formula coloured. Before a change, WindowProc or OnProtected notes its kind and
 * range; after it, OnChange uses that note to recolour the affected lines, or the whole text when
 * the kind tells too little. Colorize is the scanner behind all of this: it reads a range, splits
 * it into tokens and styles each one. While it works, m_bBusy is set, so that the notifications
 * caused by its own formatting are not taken for edits. The settings and word lists affect only
 * later colourings, so they belong before the text is set, and InitFormat needs an existing
 * window.
 */
#include "FormulaRichEdit.h"

#include "FormulaIds.h"
#include "Menu.h"

#include <cstring>

namespace
{
// Text outside the tokens is given this colour explicitly, so that a word that is no longer a
// token loses its old style.
const COLORREF TEXT_COLOR = RGB(0, 0, 0);

// A lead byte at the very end of the text has no second byte and counts as a character of its own;
// a scan therefore does not step past nLength.
inline bool IsLeadByte(const char* p, int i, int nLength)
{
    return BYTE(p[i]) >= 0x81 && BYTE(p[i]) <= 0xFE && i + 1 < nLength;
}

// The bytes of the character at p[i]: a double-byte character and a CR LF
// pair are one character each.
inline int CharBytes(const char* p, int i, int nLength)
{
    if (IsLeadByte(p, i, nLength))
        return 2;
    if (p[i] == '\r' && i + 1 < nLength && p[i + 1] == '\n')
        return 2;
    return 1;
}

// The underscore counts as a letter, so it may start a word; a digit may only continue one.
inline bool IsAsciiLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_';
}

inline bool IsAsciiDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

inline bool IsLineEnd(char ch)
{
    return ch == '\r' || ch == '\n';
}

// ASCII letters only, so that the bytes of Chinese words keep their places.
CString LowerAscii(const CString& str)
{
    // The copy keeps the length of the original, so an offset found in it is also an offset in the
    // original. FindWord depends on this.
    CString strLower = str;
    for (int i = 0; i < strLower.GetLength(); i++)
    {
        char ch = strLower[i];
        if (ch >= 'A' && ch <= 'Z')
            strLower.SetAt(i, char(ch - 'A' + 'a'));
    }
    return strLower;
}

bool IsKeyHeld(int nKey)
{
    // The high bit tells whether the key is down; the low bit holds only the toggle state.
    return (::GetKeyState(nKey) & 0x8000) != 0;
}

// Keys that only move, select or do nothing to the text.
bool KeyLeavesTextAlone(UINT nKey)
{
    switch (nKey)
    {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_ESCAPE:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        // VK_F1 to VK_F24 are consecutive codes, so one range test covers them.
        return nKey >= VK_F1 && nKey <= VK_F24;
    }
}

// The kind of change a message that changes text announces.
FormulaEditKind KindOfTrigger(UINT message, WPARAM wParam)
{
    switch (message)
    {
    case WM_CHAR:
    case EM_REPLACESEL:
    case WM_IME_CHAR:
        return FORMULA_EDIT_TYPING;
    case WM_KEYDOWN:
        if (wParam == VK_BACK)
            return FORMULA_EDIT_BACKSPACE;
        if (wParam == VK_DELETE)
            return FORMULA_EDIT_DELETE;
        // For a key that types a character this is provisional: the WM_CHAR that follows records
        // typing over it. For the rest it stands, unless a protected notification replaces it, and
        // the whole text is recoloured.
        return FORMULA_EDIT_OTHER;
    case WM_CUT:
        return FORMULA_EDIT_CUT;
    case WM_PASTE:
        return FORMULA_EDIT_PASTE;
    default:
        return FORMULA_EDIT_OTHER;
    }
}
} // namespace

// The reflected entries are notifications the control sends to its parent and gets back here. The
// two commands arrive here because OnRButtonUp names this window as the owner of its menu.
BEGIN_MESSAGE_MAP(CFormulaRichEdit, CRichEditCtrl)
    ON_NOTIFY_REFLECT(EN_PROTECTED, OnProtected)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
    ON_NOTIFY_REFLECT(EN_SELCHANGE, OnSelChange)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_WM_GETDLGCODE()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_RBUTTONUP()
    ON_COMMAND(ID_FORMULA_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_FORMULA_EDIT_PASTE, OnEditPaste)
END_MESSAGE_MAP()

CFormulaRichEdit::CFormulaRichEdit()
    : m_bCaseSensitive(0), m_bKeepListCase(1), m_strStringDelimiters("\""), m_comment{RGB(0, 128, 0), FALSE},
      m_number{RGB(255, 0, 255), FALSE}, m_string{RGB(255, 0, 255), FALSE}, m_keyword{RGB(0, 0, 255), FALSE},
      m_name{RGB(0, 0, 0), TRUE}, m_bBusy(FALSE), m_nPendingKind(FORMULA_EDIT_NONE), m_nPendingStart(0),
      m_nPendingEnd(0), m_nMessageDepth(0)
{
    // Until SetCommentChars is called, a comment starts at a 0x01 character. The 0 in second place
    // means that the mark is a single character.
    m_chComment[0] = 0x01;
    m_chComment[1] = 0;
}

CFormulaRichEdit::~CFormulaRichEdit()
{
}

// ---------------------------------------------------------------------------
// Settings

void CFormulaRichEdit::SetCaseSensitive(int bCaseSensitive)
{
    // To be set before the lists are filled: AddKeywords and AddNames make their search copies by
    // the value at that time, and nothing rebuilds them here.
    m_bCaseSensitive = bCaseSensitive;
}

void CFormulaRichEdit::SetKeepListCase(int bKeepListCase)
{
    m_bKeepListCase = bKeepListCase;
}

void CFormulaRichEdit::SetCommentChars(char chFirst, char chSecond)
{
    m_chComment[0] = chFirst;
    m_chComment[1] = chSecond;
}

void CFormulaRichEdit::SetCommentKeyword(LPCTSTR lpszKeyword)
{
    // Empty turns the comment word off. Otherwise it must also be in the keyword list, since
    // Colorize compares only words it found there.
    m_strCommentKeyword = lpszKeyword != NULL ? lpszKeyword : "";
}

void CFormulaRichEdit::SetStringDelimiters(LPCTSTR lpszDelimiters)
{
    // Each character of the string is a delimiter by itself, and a literal is closed by the same
    // character that opened it.
    m_strStringDelimiters = lpszDelimiters != NULL ? lpszDelimiters : "";
}

void CFormulaRichEdit::SetKeywordColor(COLORREF cr, BOOL bBold)
{
    m_keyword = {cr, bBold};
}

void CFormulaRichEdit::SetNameColor(COLORREF cr, BOOL bBold)
{
    m_name = {cr, bBold};
}

void CFormulaRichEdit::SetCommentColor(COLORREF cr, BOOL bBold)
{
    m_comment = {cr, bBold};
}

void CFormulaRichEdit::SetNumberColor(COLORREF cr, BOOL bBold)
{
    m_number = {cr, bBold};
}

void CFormulaRichEdit::SetStringColor(COLORREF cr, BOOL bBold)
{
    m_string = {cr, bBold};
}

// ---------------------------------------------------------------------------
// Lists

CString CFormulaRichEdit::ListCopy(const CString& strList) const
{
    return m_bCaseSensitive ? strList : LowerAscii(strList);
}

void CFormulaRichEdit::AddKeywords(LPCTSTR lpszKeywords)
{
    // The new words are joined to the old ones and the search copy is rebuilt from the whole list,
    // so both keep the same length. The blanks at the ends keep neighbours apart: " MA " and " REF
    // " make " MA  REF ", in which both words are still found.
    m_strKeywords += lpszKeywords != NULL ? lpszKeywords : "";
    m_strKeywordsCopy = ListCopy(m_strKeywords);
}

void CFormulaRichEdit::AddNames(LPCTSTR lpszNames)
{
    m_strNames += lpszNames != NULL ? lpszNames : "";
    m_strNamesCopy = ListCopy(m_strNames);
}

void CFormulaRichEdit::ClearKeywords()
{
    m_strKeywords.Empty();
    m_strKeywordsCopy.Empty();
}

void CFormulaRichEdit::ClearNames()
{
    m_strNames.Empty();
    m_strNamesCopy.Empty();
}

CString CFormulaRichEdit::FindWord(const CString& strWord, const CString& strList, const CString& strCopy) const
{
    // The blanks around the word allow whole words only. With the list " MA REF " and the word
    // "ref", " ref " is found at 3 in the lower-case copy, and 3 bytes from offset 4 of the list
    // give "REF".
    CString strKey = " " + (m_bCaseSensitive ? strWord : LowerAscii(strWord)) + " ";
    int nFound = strCopy.Find(strKey);
    if (nFound < 0)
        return CString();
    return strList.Mid(nFound + 1, strWord.GetLength());
}

// ---------------------------------------------------------------------------
// Formatting

void CFormulaRichEdit::InitFormat()
{
    long nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    // A paragraph format applies to the selection, so the whole text is selected for it and the
    // user's selection is put back afterwards.
    SetSel(0, -1);
    PARAFORMAT pf;
    memset(&pf, 0, sizeof(pf));
    pf.cbSize = sizeof(pf);
    pf.dwMask = PFM_TABSTOPS;
    pf.cTabCount = 32;
    for (int i = 0; i < pf.cTabCount; i++)
        pf.rgxTabs[i] = (i + 1) * 288; // a fifth of an inch each
    SetParaFormat(pf);
    SetSel(nStart, nEnd);

    CHARFORMAT cf;
    memset(&cf, 0, sizeof(cf));
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_BOLD | CFM_PROTECTED;
    // Protected text makes the control announce a change with EN_PROTECTED, once the event mask
    // below asks for it.
    cf.dwEffects = CFE_PROTECTED;
    // In twips, 20 to a point: 200 is 10 points.
    cf.yHeight = 200;
    // The GB 2312 character set: with character set 238 (Central European)
    // Wine's rich edit draws no Chinese text at all in this face.
    cf.bCharSet = GB2312_CHARSET;
    strcpy(cf.szFaceName, "Courier New");
    SetDefaultCharFormat(cf);

    // Added to the existing mask, so events asked for elsewhere stay on. Without ENM_CHANGE,
    // OnChange would not be called and edits would keep their old colours.
    SetEventMask(GetEventMask() | ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED);
}

void CFormulaRichEdit::ApplyStyle(long nStart, long nEnd, COLORREF cr, BOOL bBold)
{
    if (nStart >= nEnd)
        return;
    SetSel(nStart, nEnd);
    CHARFORMAT cf;
    memset(&cf, 0, sizeof(cf));
    cf.cbSize = sizeof(cf);
    GetSelectionCharFormat(cf);
    // The control sets a mask bit only when the attribute is the same throughout the selection, so
    // mixed text does not pass as equal. With the automatic colour, crTextColor does not say what
    // is shown, so that case is formatted too.
    bool bSame = (cf.dwMask & CFM_COLOR) && (cf.dwMask & CFM_BOLD) && !(cf.dwEffects & CFE_AUTOCOLOR) &&
                 cf.crTextColor == cr && ((cf.dwEffects & CFE_BOLD) != 0) == (bBold != FALSE);
    if (bSame)
        return;
    memset(&cf, 0, sizeof(cf));
    cf.cbSize = sizeof(cf);
    // Only colour and weight are in the mask; the face, the size and the protection of the text
    // stay as they are.
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.dwEffects = bBold ? CFE_BOLD : 0;
    cf.crTextColor = cr;
    SetSelectionCharFormat(cf);
}

// Stops at the terminating NUL at the latest, so p must be NUL-terminated. "1.5e+3" gives 6. In
// "2e" no digit follows the e, so the result is 1 and the e is scanned next as a word.
int CFormulaRichEdit::NumberLength(const char* p)
{
    int n = 0;
    while (IsAsciiDigit(p[n]))
        n++;
    if (p[n] == '.')
    {
        n++;
        while (IsAsciiDigit(p[n]))
            n++;
    }
    if (p[n] == 'e' || p[n] == 'E')
    {
        int nExponent = n + 1;
        if (p[nExponent] == '+' || p[nExponent] == '-')
            nExponent++;
        if (IsAsciiDigit(p[nExponent]))
        {
            n = nExponent;
            while (IsAsciiDigit(p[n]))
                n++;
        }
    }
    return n;
}

void CFormulaRichEdit::Colorize(long nStart, long nEnd)
{
    if (nStart >= nEnd || m_hWnd == NULL)
        return;
    // From here to the end, the selection changes, formats and replacements are the control's own;
    // RecordEdit, OnProtected and OnChange return early while this is set.
    m_bBusy = TRUE;
    long nSelStart = 0, nSelEnd = 0;
    GetSel(nSelStart, nSelEnd);
    // Only one window at a time can be locked, so the call may fail; the result is kept so that
    // only a lock taken here is released.
    BOOL bLocked = LockWindowUpdate();
    HideSelection(TRUE, FALSE);

    CString strText;
    GetTextRange(nStart, nEnd, strText);
    const char* p = strText;
    const int nLength = strText.GetLength();

    // Everything before nMark is already styled. Plain text gathers between nMark and the next
    // token and is styled in one piece.
    long nMark = nStart;
    int i = 0;          // byte in the work buffer
    long nChar = nStart; // its character position
    // Moves over one character, keeping the byte offset and the character position in step: a
    // double-byte character adds 2 to i and 1 to nChar.
    auto step = [&]() {
        i += CharBytes(p, i, nLength);
        nChar++;
    };
    auto toLineEnd = [&]() {
        while (i < nLength && !IsLineEnd(p[i]))
            step();
    };
    while (i < nLength)
    {
        const char ch = p[i];
        const long nTokenStart = nChar;
        const TokenStyle* pStyle = NULL;
        // Comments are tested first, so a comment mark wins over a delimiter, digit or letter that
        // is the same character.
        if (ch == m_chComment[0] && (m_chComment[1] == 0 || (i + 1 < nLength && p[i + 1] == m_chComment[1])))
        {
            toLineEnd();
            // The line end is left outside the token, so a comment does not run into the next
            // line.
            pStyle = &m_comment;
        }
        else if (ch != 0 && BYTE(ch) < 0x80 && strchr(m_strStringDelimiters, ch) != NULL)
        {
            // The opening delimiter is passed first, or the loop would stop at it. A literal
            // without a closing delimiter ends at the end of its line.
            step();
            while (i < nLength && !IsLineEnd(p[i]) && p[i] != ch)
                step();
            if (i < nLength && p[i] == ch)
                step();
            pStyle = &m_string;
        }
        else if (IsAsciiDigit(ch))
        {
            int n = NumberLength(p + i);
            i += n;
            // A number has only single-byte characters, so bytes and positions advance by the same
            // amount.
            nChar += n;
            pStyle = &m_number;
        }
        else if (IsAsciiLetter(ch))
        {
            const int nWordStart = i;
            while (i < nLength && (IsAsciiLetter(p[i]) || IsAsciiDigit(p[i])))
                step();
            // Digits belong to the word they follow, so "MA5" is looked up whole and its 5 is not
            // coloured as a number.
            CString strWord(p + nWordStart, i - nWordStart);
            bool bKeyword = true;
            CString strListWord = FindWord(strWord, m_strKeywords, m_strKeywordsCopy);
            if (strListWord.IsEmpty())
            {
                bKeyword = false;
                strListWord = FindWord(strWord, m_strNames, m_strNamesCopy);
            }
            if (strListWord.IsEmpty())
                continue; // no token: the scan goes on behind the word
            // The list's spelling differs from the typed one only in case and has the same length,
            // so the positions already counted stay right. The replacement is kept out of the undo
            // list.
            if (m_bKeepListCase && !m_bCaseSensitive && strListWord != strWord)
            {
                SetSel(nTokenStart, nChar);
                ReplaceSel(strListWord, FALSE);
            }
            // The comment word takes the rest of its line into the token, as a comment mark does.
            if (bKeyword && !m_strCommentKeyword.IsEmpty() && strWord.CompareNoCase(m_strCommentKeyword) == 0)
            {
                toLineEnd();
                pStyle = &m_comment;
            }
            else
                pStyle = bKeyword ? &m_keyword : &m_name;
        }
        else
        {
            step();
            continue;
        }
        // In "MA(C,5)" with only MA listed, MA is styled as 0 to 2. At the 5, the plain text 2 to
        // 5 is styled, then the number 5 to 6; the closing bracket is left to the call after the
        // loop.
        ApplyStyle(nMark, nTokenStart, TEXT_COLOR, FALSE);
        ApplyStyle(nTokenStart, nChar, pStyle->m_cr, pStyle->m_bBold);
        nMark = nChar;
    }
    ApplyStyle(nMark, nChar, TEXT_COLOR, FALSE);

    SetSel(nSelStart, nSelEnd);
    HideSelection(FALSE, FALSE);
    if (bLocked)
        UnlockWindowUpdate();
    m_bBusy = FALSE;
}

void CFormulaRichEdit::ColorizeLines(long a, long b)
{
    if (m_hWnd == NULL)
        return;
    // The order can be reversed, for example when text is pasted ahead of the place it was cut
    // from.
    if (a > b)
        std::swap(a, b);
    // Whole lines are recoloured because a comment mark or a delimiter changes the meaning of what
    // follows it on its line, but not beyond.
    long nFirst = LineIndex(LineFromChar(a));
    long nLastLine = LineIndex(LineFromChar(b));
    Colorize(nFirst, nLastLine + LineLength(nLastLine));
}

void CFormulaRichEdit::ColorizeAll()
{
    if (m_hWnd == NULL)
        return;
    // Counted in characters, the unit of Colorize, and not in bytes.
    Colorize(0, GetTextLengthEx(GTL_NUMCHARS));
}

// ---------------------------------------------------------------------------
// Positions

long CFormulaRichEdit::CharFromByteOffset(const CString& strText, int nByte)
{
    const char* p = strText;
    const int nLength = strText.GetLength();
    long nChar = 0;
    for (int i = 0; i < nLength;)
    {
        int n = CharBytes(p, i, nLength);
        // In the bytes 'A', CR, LF, 'B', offset 3 gives position 2, while offset 2, inside the
        // line break, gives 1. An offset past the end gives the number of characters.
        if (i + n > nByte)
            break;
        i += n;
        nChar++;
    }
    return nChar;
}

int CFormulaRichEdit::ByteOffsetFromChar(const CString& strText, long nChar)
{
    const char* p = strText;
    const int nLength = strText.GetLength();
    int i = 0;
    // A position past the end gives the length of the text.
    for (long c = 0; c < nChar && i < nLength; c++)
        i += CharBytes(p, i, nLength);
    return i;
}

long CFormulaRichEdit::CharFromByteOffset(int nByte) const
{
    CString strText;
    GetWindowText(strText);
    return CharFromByteOffset(strText, nByte);
}

// ---------------------------------------------------------------------------
// Edits

void CFormulaRichEdit::RecordEdit(FormulaEditKind nKind)
{
    if (m_bBusy)
        return;
    if (nKind == FORMULA_EDIT_PASTE && m_nPendingKind == FORMULA_EDIT_CUT)
    {
        m_nPendingKind = FORMULA_EDIT_PASTE_CUT; // keeps the range of the cut
        return;
    }
    m_nPendingKind = nKind;
    // Taken before the control acts: the selection still covers the text about to be replaced or
    // removed.
    GetSel(m_nPendingStart, m_nPendingEnd);
}

LRESULT CFormulaRichEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the outermost message records: the control's own handling of a
    // paste or a Tab may send it further messages.
    if (m_nMessageDepth == 0)
    {
        switch (message)
        {
        case WM_CHAR:
            // Control characters other than Tab and Enter come after the
            // key that did the work (Backspace, Ctrl+V...): that key recorded.
            if (wParam >= 0x20 || wParam == '\t' || wParam == '\r' || wParam == '\n')
                RecordEdit(KindOfTrigger(message, wParam));
            break;
        case WM_KEYDOWN:
            // Ctrl+Tab only moves the focus, so it must not replace a pending record.
            if (!KeyLeavesTextAlone(UINT(wParam)) && !(wParam == VK_TAB && IsKeyHeld(VK_CONTROL)))
                RecordEdit(KindOfTrigger(message, wParam));
            break;
        case EM_REPLACESEL:
        case WM_IME_CHAR:
        case WM_CUT:
        case WM_PASTE:
        case WM_UNDO:
        case EM_UNDO:
        case EM_REDO:
        case WM_CLEAR:
        case EM_PASTESPECIAL:
        case EM_STREAMIN:
        case EM_SETTEXTEX:
            RecordEdit(KindOfTrigger(message, wParam));
            break;
        default:
            break;
        }
    }
    m_nMessageDepth++;
    LRESULT lResult = CRichEditCtrl::WindowProc(message, wParam, lParam);
    m_nMessageDepth--;
    return lResult;
}

void CFormulaRichEdit::OnProtected(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0; // every change is allowed
    const ENPROTECTED* pProtected = reinterpret_cast<const ENPROTECTED*>(pNMHDR);
    if (m_bBusy)
        return;
    FormulaEditKind nKind = KindOfTrigger(pProtected->msg, pProtected->wParam);
    if (nKind == FORMULA_EDIT_PASTE && m_nPendingKind == FORMULA_EDIT_CUT)
    {
        m_nPendingKind = FORMULA_EDIT_PASTE_CUT;
        return;
    }
    m_nPendingKind = nKind;
    // A format change moves no text, so the range recorded before remains.
    if (pProtected->msg != EM_SETCHARFORMAT)
    {
        m_nPendingStart = pProtected->chrg.cpMin;
        m_nPendingEnd = pProtected->chrg.cpMax;
    }
}

void CFormulaRichEdit::OnChange()
{
    if (m_bBusy)
        return;
    long nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    FormulaEditKind nKind = m_nPendingKind;
    // With nothing selected after the paste, the moved text cannot be told from the selection, so
    // the lines between the recorded start and the caret are recoloured.
    if (nKind == FORMULA_EDIT_PASTE_CUT && nStart == nEnd)
        nKind = FORMULA_EDIT_PASTE;
    switch (nKind)
    {
    case FORMULA_EDIT_NONE:
    case FORMULA_EDIT_DELETE:
    case FORMULA_EDIT_BACKSPACE:
    case FORMULA_EDIT_CUT:
        ColorizeLines(nStart, nEnd);
        break;
    case FORMULA_EDIT_TYPING:
    case FORMULA_EDIT_PASTE:
        // The caret now stands behind the new text. A paste at 10 that leaves the caret at 50
        // recolours the lines from the one holding 10 to the one holding 50.
        ColorizeLines(m_nPendingStart, nEnd);
        break;
    case FORMULA_EDIT_PASTE_CUT:
    {
        ColorizeLines(nStart, nEnd);
        // Finds where the cut text stood, in present positions. For a cut of 10 to 15 now selected
        // at 20 to 25, that is 10; if the text went to 2 to 7 instead, it pushed the place back by
        // 5, to 15.
        long nCutAt = m_nPendingStart < nStart ? m_nPendingStart : m_nPendingEnd;
        ColorizeLines(nCutAt, nCutAt);
        break;
    }
    default:
        ColorizeAll();
        break;
    }
    // A cut stays pending, so that a paste after it is known as the moving
    // of text and recolours the line it left.
    m_nPendingKind = m_nPendingKind == FORMULA_EDIT_CUT ? FORMULA_EDIT_CUT : FORMULA_EDIT_NONE;
}

void CFormulaRichEdit::OnSelChange(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    *pResult = 0;
}

LRESULT CFormulaRichEdit::OnSetText(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // The whole text is coloured after it is set: its change notification
    // has nothing to add.
    BOOL bBusy = m_bBusy;
    m_bBusy = TRUE;
    LRESULT lResult = Default();
    m_bBusy = bBusy;
    ColorizeAll();
    return lResult;
}

UINT CFormulaRichEdit::OnGetDlgCode()
{
    // Claims Tab, Enter and the arrows for the text; otherwise the dialog would use them to move
    // the focus or press its default button.
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void CFormulaRichEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == '\t' && !IsKeyHeld(VK_CONTROL))
    {
        // TRUE makes the tab undoable. The message this sends is nested in the WM_CHAR, which
        // WindowProc has already recorded as typing.
        ReplaceSel("\t", TRUE);
        return;
    }
    if (nChar == '\t' && GetParent() != NULL)
        return; // Ctrl+Tab: its key moved the focus
    CRichEditCtrl::OnChar(nChar, nRepCnt, nFlags);
}

void CFormulaRichEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Ctrl+Tab leaves the control, as Tab does in other fields (the control
    // asks the dialog manager for every key).
    CWnd* pParent = GetParent();
    if (nChar == VK_TAB && IsKeyHeld(VK_CONTROL) && pParent != NULL)
    {
        // 1 moves to the previous control and 0 to the next, so Shift reverses the direction.
        pParent->SendMessage(WM_NEXTDLGCTL, IsKeyHeld(VK_SHIFT) ? 1 : 0, 0);
        return;
    }
    CRichEditCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CFormulaRichEdit::OnRButtonUp(UINT /*nFlags*/, CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_FORMULA_EDIT_MENU))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (pPopup == NULL)
        return;
    long nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    // The states are set each time the menu opens: Paste needs a clipboard format the control
    // accepts, Copy a selection that is not empty.
    pPopup->EnableMenuItem(ID_FORMULA_EDIT_PASTE, MF_BYCOMMAND | (CanPaste() ? MF_ENABLED : MF_GRAYED));
    pPopup->EnableMenuItem(ID_FORMULA_EDIT_COPY, MF_BYCOMMAND | (nStart == nEnd ? MF_GRAYED : MF_ENABLED));
    ClientToScreen(&point);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CFormulaRichEdit::OnEditCopy()
{
    Copy();
}

void CFormulaRichEdit::OnEditPaste()
{
    Paste();
}
