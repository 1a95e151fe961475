#pragma once
// CCaptionFontDialog: the system font dialog with a title the caller chooses.
// The caller constructs it, adjusts m_cf (custom template, colour) as it
// needs, calls SetCaption and runs DoModal; on IDOK the chosen font is in the
// LOGFONT given to the constructor and the colour in m_cf.rgbColors.
#include "FontDialog.h"
#include "String.h"

class CCaptionFontDialog : public CFontDialog
{
public:
    CCaptionFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd);
    virtual ~CCaptionFontDialog();

    // The window title (at most 79 bytes are kept, cut on a character boundary).
    void SetCaption(LPCSTR lpszCaption);
    LPCSTR GetCaption() const { return m_szCaption; }

    virtual BOOL OnInitDialog() override;

protected:
    char m_szCaption[80];
};
