/*
 * Draws a progress bar as a colour ramp with a centred label, in place of the native drawing. The
 * object keeps its own range, step and position, and OnPaint reads only these. The setters change
 * them first and then, if the window exists, send the matching message to the native control;
 * values set earlier stay in the object alone. WM_TEXTPROGRESS_SETPOS ends in the same SetPos.
 */
#include "TextProgressCtrl.h"

#include "BufferDC.h"
#include "Dc.h"
#include "GdiObject.h"

#include <cstdlib>

// clang-format off
BEGIN_MESSAGE_MAP(CTextProgressCtrl, CProgressCtrl)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_MESSAGE(WM_TEXTPROGRESS_SETPOS, CTextProgressCtrl::OnSetPosMessage)
END_MESSAGE_MAP()
// clang-format on

CTextProgressCtrl::CTextProgressCtrl()
    : m_nLower(0), m_nUpper(100), m_nStep(1), m_nPos(0), m_crStart(RGB(255, 0, 0)), m_crEnd(RGB(0, 0, 255)),
      m_crBack(::GetSysColor(COLOR_BTNFACE)), m_crText(RGB(255, 255, 255)), m_bShowText(TRUE)
{
}

CTextProgressCtrl::~CTextProgressCtrl() {}

// Also puts the position back to the lower bound. The message packs each bound into 16 bits, while
// the object keeps the full values.
void CTextProgressCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_nPos = nLower;
    if (GetSafeHwnd() != NULL)
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
}

int CTextProgressCtrl::SetPos(int nPos)
{
    int nOld = m_nPos;
    m_nPos = nPos;
    if (GetSafeHwnd() != NULL)
        SendMessage(PBM_SETPOS, (WPARAM)nPos, 0);
    return nOld;
}

int CTextProgressCtrl::SetStep(int nStep)
{
    int nOld = m_nStep;
    m_nStep = nStep;
    if (GetSafeHwnd() != NULL)
        SendMessage(PBM_SETSTEP, (WPARAM)nStep, 0);
    return nOld;
}

int CTextProgressCtrl::StepIt()
{
    int nOld = m_nPos;
    // The object's position is neither clamped nor wrapped: with an upper bound of 100, a step of
    // 10 from 95 gives 105, which OnPaint shows as plain background.
    m_nPos += m_nStep;
    if (GetSafeHwnd() != NULL)
        SendMessage(PBM_STEPIT, 0, 0);
    return nOld;
}

void CTextProgressCtrl::SetText(LPCTSTR lpszText)
{
    // The position restarts even when the text turns out to be the same. Case is ignored in the
    // comparison, so "Copy" after "COPY" changes nothing else. A new text is drawn at once,
    // without waiting for a paint message.
    m_nPos = 0;
    CString strText(lpszText != NULL ? lpszText : "");
    // CompareNoCase goes through the multi-byte aware comparison.
    if (strText.CompareNoCase(m_strText) == 0)
        return;
    m_strText = strText;
    if (GetSafeHwnd() == NULL)
        return;
    CClientDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, m_crBack);
    DrawLabel(&dc, rc, m_strText);
}

void CTextProgressCtrl::DrawLabel(CDC* pDC, const CRect& rc, const CString& strText)
{
    CFont* pOldFont = NULL;
    CFont* pFont = GetFont();
    if (pFont != NULL)
        pOldFont = pDC->SelectObject(pFont);
    // Transparent mode lets the ramp show between the letters. The old mode, colour and font are
    // put back because the DC belongs to the caller.
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF crOld = pDC->SetTextColor(m_crText);
    CRect rcText = rc;
    pDC->DrawText(strText, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
    if (pOldFont != NULL)
        pDC->SelectObject(pOldFont);
}

void CTextProgressCtrl::DrawRamp(CDC* pDC, const CRect& rc, int nBarEnd)
{
    int nR0 = GetRValue(m_crStart), nG0 = GetGValue(m_crStart), nB0 = GetBValue(m_crStart);
    int dR = GetRValue(m_crEnd) - nR0;
    int dG = GetGValue(m_crEnd) - nG0;
    int dB = GetBValue(m_crEnd) - nB0;
    // The largest colour difference sets the number of bands, so neighbouring bands differ by at
    // most about one level per component. Red to blue gives 255 bands.
    int n = std::abs(dR);
    if (std::abs(dG) > n)
        n = std::abs(dG);
    if (std::abs(dB) > n)
        n = std::abs(dB);
    if (n == 0)
        n = 1; // equal ends: one band
    float fWidth = (float)rc.right / (float)n;
    float fStepR = (float)dR / n, fStepG = (float)dG / n, fStepB = (float)dB / n;
    for (int i = 0; i < n; ++i)
    {
        CRect band((int)(i * fWidth), 0, (int)((i + 1) * fWidth), rc.bottom + 1);
        COLORREF cr = RGB((int)(nR0 + i * fStepR) & 255, (int)(nG0 + i * fStepG) & 255, (int)(nB0 + i * fStepB) & 255);
        CBrush brush(cr);
        pDC->FillRect(&band, &brush);
        // The bar ends on the edge of a band, not exactly at nBarEnd. With a width of 510 and 255
        // bands, each band is 2 wide; for nBarEnd 255 the last one ends at 256, and the rest is
        // filled with background.
        if (band.right > nBarEnd)
        {
            pDC->FillSolidRect(band.right, 0, rc.right - band.right, rc.bottom, m_crBack);
            break;
        }
    }
}

BOOL CTextProgressCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, which keeps Windows from clearing it before each paint and
    // causing flicker.
    return TRUE;
}

void CTextProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // A range whose upper bound is 0, or whose bounds meet, never shows a bar:
    // the first case needs m_nLower < m_nPos <= m_nUpper, and m_nUpper != 0 as divisor.
    if (m_nLower < m_nPos && m_nPos <= m_nUpper && m_nUpper != 0)
    {
        // Bar and percentage are measured from 0, not from m_nLower: in a range of 20 to 100 the
        // position 60 gives 60%, and 180 of a width of 300.
        int nBarEnd = (int)((float)m_nPos / (float)m_nUpper * (float)rc.right);
        {
            CBufferDC bufferDC(&dc);
            DrawRamp(&bufferDC, rc, nBarEnd);
            if (m_bShowText)
            {
                float fPercent = (float)m_nPos * 100.0f / (float)m_nUpper;
                CString strLabel;
                if (m_strText.IsEmpty())
                    strLabel.Format("%.0f%%", fPercent);
                else
                    strLabel.Format("%s  %.0f%%", (LPCTSTR)m_strText, fPercent);
                DrawLabel(&bufferDC, rc, strLabel);
            }
        }
    }
    else if (m_nPos == m_nLower && m_bShowText && !m_strText.IsEmpty())
    {
        DrawLabel(&dc, rc, m_strText);
    }
    // Painted last, over whatever was drawn above: a position that reaches the upper bound clears
    // the bar, so 99 of 100 shows a ramp and 100 an empty field.
    if (m_nPos < m_nLower || m_nPos >= m_nUpper)
        dc.FillSolidRect(&rc, m_crBack);
}

LRESULT CTextProgressCtrl::OnSetPosMessage(WPARAM, LPARAM lParam)
{
    SetPos((int)lParam);
    return 0;
}
