/*
 * Filters typed characters so that the edit holds a signed decimal number. OnChar fetches text and
 * selection and passes a character on only when IsCharAccepted, which touches no window, agrees.
 */
#include "DigitEdit.h"

#include <cstring>

// clang-format off
BEGIN_MESSAGE_MAP(CDigitEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()
// clang-format on

CDigitEdit::CDigitEdit() : m_nDecimals(2) {}

CDigitEdit::~CDigitEdit() {}

BOOL CDigitEdit::IsCharAccepted(UINT nChar, const CString& strText, int nStart, int nEnd, int nDecimals)
{
    if (nChar == 8)
        return TRUE;
    // strchr would also find the terminating NUL, so 0 is refused separately.
    if (nChar > 0xFF || nChar == 0 || strchr("+-.0123456789", (int)nChar) == nullptr)
        return FALSE;
    const int nLength = strText.GetLength();
    // Nothing goes in front of a leading minus.
    if (nStart == 0 && nEnd == 0 && nLength > 0 && strText[0] == '-')
        return FALSE;
    // What stays of the text outside the selection.
    BOOL bSign = FALSE, bPoint = FALSE;
    // Selected characters are about to be replaced, so a sign or point among them does not count.
    for (int i = 0; i < nLength; ++i)
    {
        if (i >= nStart && i < nEnd)
            continue;
        if (strText[i] == '+' || strText[i] == '-')
            bSign = TRUE;
        else if (strText[i] == '.')
            bPoint = TRUE;
    }
    if ((nChar == '+' || nChar == '-') && (bSign || nStart != 0))
        return FALSE;
    if (nChar == '.' && bPoint)
        return FALSE;
    const int nPoint = strText.Find('.');
    // With 2 decimals, "1.25" gives 4 - 1 > 2 and refuses another digit behind the point, while
    // "1.2" takes one. Replacing two or more selected characters passes, as the text does not
    // grow.
    if (nPoint >= 0 && nStart > nPoint && nEnd - nStart < 2 && nLength - nPoint > nDecimals)
        return FALSE;
    return TRUE;
}

void CDigitEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CString strText;
    GetWindowText(strText);
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    if (!IsCharAccepted(nChar, strText, nStart, nEnd, m_nDecimals))
        return;
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}
