#include "CaptionFontDialog.h"

#include <string.h>

CCaptionFontDialog::CCaptionFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CFontDialog(lplfInitial, dwFlags, pdcPrinter, pParentWnd)
{
    // An empty title until SetCaption: the dialog never shows stray bytes.
    m_szCaption[0] = '\0';
}

CCaptionFontDialog::~CCaptionFontDialog() {}

void CCaptionFontDialog::SetCaption(LPCSTR lpszCaption)
{
    if (lpszCaption == NULL)
    {
        m_szCaption[0] = '\0';
        return;
    }
    // At most 79 bytes, ending on a whole GBK character.
    size_t nLength = 0;
    for (;;)
    {
        const int nChar = AfxGbkCharLength(lpszCaption + nLength);
        if (nChar == 0 || nLength + nChar > sizeof(m_szCaption) - 1)
            break;
        nLength += nChar;
    }
    memcpy(m_szCaption, lpszCaption, nLength);
    m_szCaption[nLength] = '\0';
}

BOOL CCaptionFontDialog::OnInitDialog()
{
    CFontDialog::OnInitDialog();
    SetWindowText(m_szCaption);
    // Over the window that asked, not where the template's origin puts it.
    CenterWindow();
    return TRUE;
}
