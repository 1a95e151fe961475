/*
 * Filters typed characters by class and, in the integer and decimal modes, checks the typed number
 * against a maximum and steps it on spin messages. A character is classed by GetCharClass before
 * the edit control gets it, and the resulting text is read back through GetValue, so the window
 * text is the one store of the number. Refusals from typing and from stepping both end in
 * OnRefuse, which asks the parent and then may beep through a function shared by all controls. The
 * mode must be set before SetRange, which does nothing in a mode without a number bit.
 */
#include "NumEdit.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

// clang-format off
BEGIN_MESSAGE_MAP(CNumEdit, CEdit)
    ON_WM_CHAR()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()
// clang-format on

namespace
{
void StandardBeep()
{
    ::MessageBeep(MB_OK);
}

PFN_NUMEDIT_BEEP g_pfnNumEditBeep = StandardBeep;

// Characters of the text examined for the point and the decimals.
const int EXAMINED_CHARS = 44;
// Characters converted into the value.
const int VALUE_CHARS = 38;

// The text of a value with nDecimals digits after the point, without a
// leading zero before the point when the value is below 1.
CString FormatDecimal(double fValue, int nDecimals)
{
    // The sign is taken off before the zero is looked for, so 0.5 with two decimals becomes ".50"
    // and -0.5 becomes "-.50"; a plain "0" has no point behind it and stays.
    char szText[64];
    snprintf(szText, sizeof(szText), "%.*f", nDecimals < 0 ? 0 : nDecimals, fValue);
    CString str(szText);
    const BOOL bNegative = str.GetLength() > 0 && str[0] == '-';
    CString strDigits = bNegative ? str.Mid(1) : str;
    if (strDigits.GetLength() > 1 && strDigits[0] == '0' && strDigits[1] == '.')
        strDigits = strDigits.Mid(1);
    return bNegative ? CString("-") + strDigits : strDigits;
}
} // namespace

PFN_NUMEDIT_BEEP Gf_SetNumEditBeep(PFN_NUMEDIT_BEEP pfnBeep)
{
    PFN_NUMEDIT_BEEP pfnOld = g_pfnNumEditBeep;
    g_pfnNumEditBeep = pfnBeep != NULL ? pfnBeep : StandardBeep;
    return pfnOld;
}

CNumEdit::CNumEdit() : m_wMode(0), m_fMin(0.0), m_fMax(0.0), m_nDecimals(0) {}

BOOL CNumEdit::SubclassDlgItem(UINT nID, CWnd* pParent, WORD wMode)
{
    m_wMode = wMode;
    return CWnd::SubclassDlgItem(nID, pParent);
}

BOOL CNumEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Edit styles share the low word with the mode, so that word is masked off: 0x50010011 gives
    // mode 0x0011 and window style 0x50010000.
    m_wMode = LOWORD(dwStyle);
    return CEdit::Create(dwStyle & 0xFFFF0000, rect, pParentWnd, nID);
}

void CNumEdit::SetRange(double fMin, double fMax, int nDecimals)
{
    if ((m_wMode & 0x0011) == 0)
        return;
    m_fMin = fMin;
    m_fMax = fMax;
    m_nDecimals = nDecimals;
}

void CNumEdit::GetRange(double& fMin, double& fMax) const
{
    fMin = m_fMin;
    fMax = m_fMax;
}

double CNumEdit::GetValue(BOOL& bValid) const
{
    bValid = FALSE;
    if (!IsNumberMode() || m_hWnd == NULL)
        return 0.0;
    CString strText;
    GetWindowText(strText);
    if (strText.IsEmpty())
        return 0.0;
    strText = strText.Left(VALUE_CHARS);
    // Any text that is not empty counts as valid, so a lone "-" yields 0 with bValid set.
    bValid = TRUE;
    if (m_wMode == NUMEDIT_INTEGER)
        return double(atoi(strText));
    return atof(strText);
}

WORD CNumEdit::GetCharClass(UINT nChar) const
{
    // All bits set match whichever nonzero mode is in force, so Backspace gets through to the edit
    // control.
    if (nChar < 0x20)
        return 0xFFFF;
    if ((nChar >= '0' && nChar <= '9') || nChar == '-' || nChar == '.')
    {
        CString strText;
        if (m_hWnd != NULL)
            GetWindowText(strText);
        strText = strText.Left(EXAMINED_CHARS);
        const int nPoint = strText.Find('.');
        if (nPoint >= 0)
        {
            if (nChar == '.')
                return NUMEDIT_OTHER;
            // The difference counts the point itself: with two decimals "1.2" gives 2 and takes
            // another digit, while "1.25" gives 3 and does not.
            if (strText.GetLength() - nPoint > m_nDecimals)
                return NUMEDIT_OTHER;
            if (nChar == '-')
                return NUMEDIT_OTHER;
            return NUMEDIT_NUMBER;
        }
        if (nChar == '.' && m_wMode == NUMEDIT_INTEGER)
            return NUMEDIT_OTHER;
        return NUMEDIT_NUMBER;
    }
    if ((nChar >= 'A' && nChar <= 'Z') || (nChar >= 'a' && nChar <= 'z'))
        return NUMEDIT_LETTER;
    if (nChar == ' ')
        return NUMEDIT_SPACE;
    return NUMEDIT_OTHER;
}

void CNumEdit::OnRefuse()
{
    CWnd* pParent = GetParent();
    // Without a parent the answer stays 0, so the refusal beeps.
    LRESULT lAnswer = 0;
    if (pParent != NULL)
        lAnswer = pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), NUMEDIT_REFUSED), LPARAM(m_hWnd));
    if (lAnswer != -1)
        g_pfnNumEditBeep();
}

void CNumEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    (void)nRepCnt;
    (void)nFlags;
    int nStart = 0;
    int nEnd = 0;
    GetSel(nStart, nEnd);
    if ((GetCharClass(nChar) & m_wMode) == 0 && nStart == nEnd)
    {
        OnRefuse();
        return;
    }
    Default();
    if (IsNumberMode() && nChar != VK_BACK)
    {
        BOOL bValid = FALSE;
        const double fValue = GetValue(bValid);
        if (bValid && fValue > m_fMax)
        {
            // The maximum can be judged only on the finished text, so the character is let in and
            // then taken back with a Backspace. That message enters OnChar again, where the
            // VK_BACK test skips this check and so ends the recursion.
            SendMessage(WM_CHAR, VK_BACK, 0);
            OnRefuse();
        }
    }
}

void CNumEdit::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    (void)nPos;
    (void)pScrollBar;
    if (nSBCode == SB_LINEUP)
        Step(1);
    else if (nSBCode == SB_LINEDOWN)
        Step(-1);
}

void CNumEdit::Step(int nStep)
{
    if (!IsNumberMode())
        return;
    SetFocus();
    BOOL bValid = FALSE;
    const double fValue = GetValue(bValid);
    if (!bValid)
    {
        OnRefuse();
        SetSel(0, -1);
        return;
    }
    // A value outside the range may still move towards it: with a range of 10 to 20, stepping 3 up
    // to 4 passes, while stepping 3 down to 2 is refused.
    auto accepted = [&](double fNew)
    { return (fNew >= m_fMin && fNew <= m_fMax) || (nStep > 0 && fNew < m_fMin) || (nStep < 0 && fNew > m_fMax); };
    if (m_wMode == NUMEDIT_INTEGER)
    {
        const int nNew = int(fValue) + nStep;
        if (!accepted(double(nNew)))
        {
            OnRefuse();
            SetSel(0, -1);
            return;
        }
        CString strText;
        strText.Format("%d", nNew);
        SetWindowText(strText);
        SetSel(0, -1);
        return;
    }
    int nStart = 0;
    int nEnd = 0;
    GetSel(nStart, nEnd);
    CString strText;
    GetWindowText(strText);
    const int nPoint = strText.Find('.');
    const double fScale = pow(10.0, m_nDecimals);
    // The caret chooses the digit to step: with two decimals "1.25" goes up to 1.26 when the caret
    // is behind the point and to 2.25 when it is before it.
    const double fDelta = nPoint >= 0 && nStart > nPoint ? nStep / fScale : double(nStep);
    // Rounded to the decimals, so that repeated steps do not drift.
    const double fNew = floor((fValue + fDelta) * fScale + 0.5) / fScale;
    if (!accepted(fNew))
    {
        OnRefuse();
        SetSel(0, -1);
        return;
    }
    SetWindowText(FormatDecimal(fNew, m_nDecimals));
    // Putting the caret back at its old index lets the next step change the same part of the
    // number.
    SetSel(nStart, nStart);
}
