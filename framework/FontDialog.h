#pragma once
// CFontDialog: the system's font dialog.
//
// m_cf is the narrow structure; m_cf.lpLogFont points to the LOGFONT given
// to the constructor (else to m_lf), so the chosen font lands in the
// caller's LOGFONT, face name in GBK. CF_EFFECTS adds the colour
// (m_cf.rgbColors) and the underline and strike-out boxes. A custom
// template: CF_ENABLETEMPLATE with m_cf.lpTemplateName (GBK name or id) and
// m_cf.hInstance (NULL: the module of the resource chain that has it); a
// template that cannot be found makes DoModal fail (IDCANCEL). The dialog's
// caption can be set from a derived OnInitDialog (the window exists there).
//
// Modal seam: the answerer writes the font into *m_cf.lpLogFont (and the
// colour into m_cf.rgbColors) and answers IDOK; DoModal derives
// m_cf.iPointSize from the height when the answerer left it 0.
#include "FrameworkDefs.h"
#include "CommonDialog.h"
#include "String.h"
#include <commdlg.h>

class CDC;

class FWAPI CFontDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CFontDialog)
public:
    explicit CFontDialog(LPLOGFONT lplfInitial = NULL, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = NULL, CWnd* pParentWnd = NULL);
    virtual ~CFontDialog();

    CHOOSEFONTA m_cf;
    LOGFONT m_lf;

    virtual INT_PTR DoModal() override;

    // While the dialog runs: the font selected in it; afterwards the chosen one.
    void GetCurrentFont(LPLOGFONT lplf);
    CString GetFaceName() const;
    CString GetStyleName() const;
    // Tenths of a point.
    int GetSize() const { return m_cf.iPointSize; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return (int)m_cf.lpLogFont->lfWeight; }
    BOOL IsStrikeOut() const { return m_cf.lpLogFont->lfStrikeOut != 0; }
    BOOL IsUnderline() const { return m_cf.lpLogFont->lfUnderline != 0; }
    BOOL IsBold() const { return m_cf.lpLogFont->lfWeight == FW_BOLD; }
    BOOL IsItalic() const { return m_cf.lpLogFont->lfItalic != 0; }

protected:
    char m_szStyleName[64];
};

// LOGFONT conversions between the programs' GBK face names and the wide API.
FWAPI void AFXAPI AfxLogFontToWide(const LOGFONTA& lf, LOGFONTW* plfW);
FWAPI void AFXAPI AfxLogFontFromWide(const LOGFONTW& lfW, LOGFONTA* plf);
