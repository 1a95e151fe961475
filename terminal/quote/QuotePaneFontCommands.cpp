// The quote pane's font and size commands: the cell font and header font
// dialogs, the row and column sizes dialog and the row height dialog, each
// applied to the format record, its file and the grid.
#include "QuotePane.h"

#include "ModalAnswerer.h"
#include "QuoteFontDlgs.h"

#include <string.h>

namespace
{
// The font height a dialog starts with: the whole points at the pane's
// vertical resolution, negative (a character height).
LONG FontHeight(CWnd* pWnd, float fPoints)
{
    HDC hDC = ::GetDC(pWnd->GetSafeHwnd());
    // Without a device context the usual 96 dots per inch are assumed.
    int nDpi = hDC != NULL ? ::GetDeviceCaps(hDC, LOGPIXELSY) : 96;
    if (hDC != NULL)
        ::ReleaseDC(pWnd->GetSafeHwnd(), hDC);
    // A point is 1/72 inch: 12 points at 96 dots give -16. The fraction is cut first, so 10.5
    // points count as 10 and give -13.
    return -::MulDiv((int)fPoints, nDpi, 72);
}

// A face name into a field of N bytes: at most N - 1 characters, the rest zero.
template <size_t N>
void CopyFace(char (&szFace)[N], const char* pszFrom)
{
    // Filling the field with zeros first guarantees the closing zero, since the copy below never
    // reaches the last byte.
    memset(szFace, 0, N);
    memcpy(szFace, pszFrom, strnlen(pszFrom, N - 1));
}

// Writes the field only when the chosen name differs from it.
template <size_t N>
void SetFace(char (&szFace)[N], const char* pszChosen)
{
    if (strncmp(szFace, pszChosen, N) == 0)
        return;
    CopyFace(szFace, pszChosen);
}
} // namespace

void CQuotePane::OnHeaderFontCommand()
{
    if (m_pFormat == NULL)
        return;
    LOGFONT lf;
    // The system font supplies the fields not set below, such as the character set.
    memset(&lf, 0, sizeof(lf));
    ::GetObjectA(::GetStockObject(SYSTEM_FONT), sizeof(lf), &lf);
    CopyFace(lf.lfFaceName, m_pFormat->m_szHeaderFace);
    lf.lfHeight = FontHeight(this, m_pFormat->m_fHeaderSize);
    lf.lfWidth = 0;
    // The style is a sum of bits: 1 bold, 2 italic, 4 struck out, 8 underlined. Bold and
    // underlined is 9. The same bits are put together again after the dialog.
    int nStyle = m_pFormat->m_nHeaderStyle;
    lf.lfWeight = (nStyle & 1) != 0 ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (nStyle & 2) != 0;
    lf.lfStrikeOut = (nStyle & 4) != 0;
    lf.lfUnderline = (nStyle & 8) != 0;
    CHeaderFontDlg dlg(&lf, CF_SCREENFONTS | CF_EFFECTS, NULL, this);
    if (dlg.DoModal() != IDOK)
        return;
    SetFace(m_pFormat->m_szHeaderFace, lf.lfFaceName);
    // GetSize counts in tenths of a point, so 105 is stored as 10.5.
    m_pFormat->m_fHeaderSize = (float)dlg.GetSize() / 10.0f;
    m_pFormat->m_nHeaderStyle =
        (lf.lfWeight == FW_BOLD ? 1 : 0) | (lf.lfItalic ? 2 : 0) | (lf.lfStrikeOut ? 4 : 0) | (lf.lfUnderline ? 8 : 0);
    m_pFormat->m_byHeaderAlign = (BYTE)dlg.m_nHeaderAlign;
    SaveQuoteColors();
    ApplyHeaderFont(-1);
    // The row is the font size plus 2, cut to a whole number: size 10.5 gives 12.
    m_pFormat->m_nHeaderHeight = (int)(m_pFormat->m_fHeaderSize + 2);
    // A hidden header has height 0 and stays hidden. It takes the new height from the format
    // record when it is shown again.
    if (m_nHeaderHeight != 0)
        m_nHeaderHeight = m_pFormat->m_nHeaderHeight;
    // The header height was worked out after the first save, so the record is saved once more.
    SaveQuoteColors();
    ApplyHeaderHeight();
    EndGridUpdate();
}

void CQuotePane::OnCellFontCommand()
{
    if (m_pFormat == NULL)
        return;
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    CopyFace(lf.lfFaceName, m_pFormat->m_szCellFace);
    lf.lfHeight = FontHeight(this, m_pFormat->m_fCellSize);
    lf.lfWeight = (m_pFormat->m_nCellStyle & 1) != 0 ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (m_pFormat->m_nCellStyle & 2) != 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    CCellFontDlg dlg(&lf, CF_SCREENFONTS, NULL, this);
    if (dlg.DoModal() != IDOK)
        return;
    // Pairs with EndBusy at the end. An early return added in between would leave the pane busy.
    StartBusy();
    SetFace(m_pFormat->m_szCellFace, lf.lfFaceName);
    float fSize = (float)dlg.GetSize() / 10.0f;
    if (fSize != m_pFormat->m_fCellSize)
    {
        // Sizes up to 10 are raised to 11, while 10.5 stays as it is. The row height is one more,
        // cut to a whole number.
        if (fSize <= 10.0f)
            fSize = 11.0f;
        m_pFormat->m_fCellSize = fSize;
        m_pFormat->m_nRowHeight = (int)(fSize + 1);
        SaveQuoteColors();
        SetFontSize(fSize);
    }
    // Only the bold and italic bits are replaced. This dialog offers no effects, so the other bits
    // are carried over: 5 becomes 4 when bold is taken off.
    m_pFormat->m_nCellStyle = (m_pFormat->m_nCellStyle & ~3) | (lf.lfWeight == FW_BOLD ? 1 : 0) | (lf.lfItalic ? 2 : 0);
    SaveQuoteColors();
    ApplyCellFont(-1, -1);
    if (dlg.m_nTextAlign != m_pFormat->m_byTextAlign || dlg.m_nNumberAlign != m_pFormat->m_byNumberAlign)
    {
        m_pFormat->m_byTextAlign = (BYTE)dlg.m_nTextAlign;
        m_pFormat->m_byNumberAlign = (BYTE)dlg.m_nNumberAlign;
        SaveQuoteColors();
        ApplyCellAlignment(TRUE, -1, -1);
    }
    EndGridUpdate();
    EndBusy();
}

void CQuotePane::OnSizesCommand()
{
    if (m_pFormat == NULL || m_pTitles == NULL)
        return;
    // The widths the user dragged are the ones the dialog starts from.
    for (INT_PTR i = 0; i < m_pTitles->GetSize() && i + 1 < m_grid.GetColumnCount(); i++)
        ((CTitleInfo*)m_pTitles->GetAt(i))->m_nWidth = m_grid.GetColWidth((int)i + 1);
    CRowColSizeDlg dlg(this, m_grid.GetLastCellCol(), this);
    if (dlg.DoModal() != IDOK)
        return;
    // Drawing stays off until all sizes are in place, so the grid is redrawn once.
    SetGridRedraw(FALSE);
    int nHeaderHeight = (int)dlg.m_fHeaderHeight;
    // Each height is saved and applied only if it differs from the record.
    if (nHeaderHeight != m_pFormat->m_nHeaderHeight)
    {
        m_pFormat->m_nHeaderHeight = nHeaderHeight;
        SaveQuoteColors();
        ApplyHeaderHeight();
    }
    int nRowHeight = (int)dlg.m_fRowHeight;
    if (nRowHeight != m_pFormat->m_nRowHeight)
    {
        m_pFormat->m_nRowHeight = nRowHeight;
        SaveQuoteColors();
        ApplyRowHeight(-1, m_nRows);
    }
    // A computed width is one pixel wider than the value.
    for (int nColumn = 1; nColumn < m_grid.GetColumnCount() && nColumn <= dlg.m_nColumns; nColumn++)
        ApplyColumnWidths(nColumn - 1, (int)dlg.m_pfWidths[nColumn - 1] + 1);
    m_grid.Invalidate();
    // Other row heights or widths can change how many rows fit, so the rows are counted before the
    // visible goods are registered.
    CountVisibleRows();
    if (m_nMode == 1)
        RegisterVisibleGoods();
    SetGridRedraw(TRUE);
}

void CQuotePane::OnRowHeightCommand()
{
    if (m_pFormat == NULL)
        return;
    CRowHeightDlg dlg(this);
    dlg.m_nRowHeight = m_pFormat->m_nRowHeight;
    // The dialog comes back after a refused value until a height is accepted or the user cancels.
    // The dialog object lives outside the loop.
    for (;;)
    {
        if (dlg.DoModal() != IDOK)
            return;
        int nHeight = dlg.m_nRowHeight;
        if (nHeight <= 10)
        {
            AfxMessageBox("您设置的行高太小，请重设!");
            continue;
        }
        // A row too low for the font shrinks the font and not the other way round. With font size
        // 14 a height of 12 is below 15, so the font becomes 11 and the row 12.
        if ((float)nHeight < m_pFormat->m_fCellSize + 1)
        {
            m_pFormat->m_fCellSize = (float)(nHeight - 1);
            m_pFormat->m_nRowHeight = nHeight;
            SaveQuoteColors();
            SetFontSize(m_pFormat->m_fCellSize);
            ApplyCellFont(-1, -1);
            ApplyRowHeight(-1, m_nRows);
            break;
        }
        if (nHeight > 120)
        {
            AfxMessageBox("您设置的行高太大，请重设!");
            continue;
        }
        // The row has room for the font and is at most 120 high, so only the height changes.
        m_pFormat->m_nRowHeight = nHeight;
        SaveQuoteColors();
        ApplyRowHeight(-1, m_nRows);
        break;
    }
    m_grid.Invalidate();
}
