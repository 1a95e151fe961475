#include "NameEdit.h"

// clang-format off
BEGIN_MESSAGE_MAP(CNameEdit, CNumEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()
// clang-format on

CNameEdit::CNameEdit() : m_nMaxLength(-1), m_bLetterFirst(0), m_bInNumberFilter(FALSE) {}

CNameEdit::~CNameEdit() {}

BOOL CNameEdit::IsAllowed(UINT nChar, const CString& strText, int nSelStart, int nSelEnd) const
{
    const BOOL bSelection = nSelStart != nSelEnd;
    BOOL bAllowed = nChar != '.';
    if (m_nMaxLength >= 0 && strText.GetLength() >= m_nMaxLength)
    {
        // A full field takes nothing, Backspace included, unless it replaces
        // or removes a selection.
        if (!bSelection)
            return FALSE;
        bAllowed = TRUE;
    }
    const BOOL bAtStart = nSelStart == 0;
    if (m_bLetterFirst && bAtStart && !((nChar >= 'A' && nChar <= 'Z') || (nChar >= 'a' && nChar <= 'z')))
        bAllowed = FALSE;
    if (!strText.IsEmpty() && nChar == '-')
        bAllowed = FALSE;
    // At the start of a number field a sign (or any character the mode
    // takes) may go before the digits; the length limit above still holds.
    if (!m_bLetterFirst && bAtStart)
        bAllowed = TRUE;
    return bAllowed;
}

void CNameEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_bInNumberFilter)
    {
        CNumEdit::OnChar(nChar, nRepCnt, nFlags);
        return;
    }
    CString strText;
    GetWindowText(strText);
    int nStart = 0;
    int nEnd = 0;
    GetSel(nStart, nEnd);
    if (!IsAllowed(nChar, strText, nStart, nEnd))
    {
        OnRefuse();
        return;
    }
    m_bInNumberFilter = TRUE;
    CNumEdit::OnChar(nChar, nRepCnt, nFlags);
    m_bInNumberFilter = FALSE;
}
