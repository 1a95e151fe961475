/*
 * Runs the wide system font dialog while the settings stay in the narrow m_cf with GBK texts.
 * DoModal first offers the question to the modal seam; without an answer there it fills a local
 * CHOOSEFONTW from m_cf, shows the dialog and copies the choices back only after OK. The chosen
 * font is kept where m_cf.lpLogFont points, either the caller's structure or m_lf.
 */
#include "FontDialog.h"
#include "Dc.h"
#include "TextConvert.h"
#include <cstring>
#include <string>

void AFXAPI AfxLogFontToWide(const LOGFONTA& lf, LOGFONTW* plfW)
{
    // Both structures have the same layout up to lfFaceName, so one copy moves every numeric field
    // and only the face name needs converting.
    memcpy(plfW, &lf, offsetof(LOGFONTA, lfFaceName));
    // The bounded length keeps a face name that fills all its bytes without a closing zero from
    // being read past its end.
    std::wstring strFace = AfxGbkToWide(lf.lfFaceName, (int)strnlen(lf.lfFaceName, LF_FACESIZE));
    wcsncpy(plfW->lfFaceName, strFace.c_str(), LF_FACESIZE - 1);
    plfW->lfFaceName[LF_FACESIZE - 1] = L'\0';
}

void AFXAPI AfxLogFontFromWide(const LOGFONTW& lfW, LOGFONTA* plf)
{
    memcpy(plf, &lfW, offsetof(LOGFONTW, lfFaceName));
    AfxCopyGbkText(plf->lfFaceName, LF_FACESIZE, lfW.lfFaceName, (int)wcsnlen(lfW.lfFaceName, LF_FACESIZE));
}

IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
{
    memset(&m_cf, 0, sizeof(m_cf));
    memset(&m_lf, 0, sizeof(m_lf));
    m_szStyleName[0] = '\0';
    m_cf.lStructSize = sizeof(m_cf);
    m_cf.lpszStyle = m_szStyleName;
    m_cf.Flags = dwFlags | CF_ENABLEHOOK;
    if (lplfInitial != NULL)
    {
        // The caller's structure is used directly and receives the result, so it must live as long
        // as this object uses it. m_lf only gets a copy of the starting values.
        m_cf.lpLogFont = lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
        m_lf = *lplfInitial;
    }
    else
    {
        m_cf.lpLogFont = &m_lf;
    }
    if (pdcPrinter != NULL)
    {
        m_cf.hDC = pdcPrinter->m_hAttribDC;
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

CFontDialog::~CFontDialog() {}

INT_PTR CFontDialog::DoModal()
{
    LPCTSTR lpszTemplate = (m_cf.Flags & CF_ENABLETEMPLATE) ? m_cf.lpTemplateName : NULL;
    INT_PTR nAnswer = IDCANCEL;
    if (AnswerBySeam(lpszTemplate, &nAnswer))
    {
        // An answerer that sets iPointSize itself keeps its value; the size is derived only from a
        // height with no size given.
        if (nAnswer == IDOK && m_cf.iPointSize == 0 && m_cf.lpLogFont->lfHeight != 0)
        {
            // As the dialog reports it: tenths of a point at the screen's resolution.
            HDC hDC = ::GetDC(NULL);
            int nDpi = ::GetDeviceCaps(hDC, LOGPIXELSY);
            ::ReleaseDC(NULL, hDC);
            LONG nHeight = m_cf.lpLogFont->lfHeight < 0 ? -m_cf.lpLogFont->lfHeight : m_cf.lpLogFont->lfHeight;
            // 720 is 72 points per inch times ten: a height of -16 at 96 dpi gives 16 * 720 / 96 =
            // 120, which is 12 points.
            m_cf.iPointSize = ::MulDiv((int)nHeight, 720, nDpi > 0 ? nDpi : 96);
        }
        return nAnswer;
    }

    LOGFONTW lfW;
    AfxLogFontToWide(*m_cf.lpLogFont, &lfW);
    wchar_t szStyle[64] = {};
    if (m_cf.lpszStyle != NULL)
    {
        std::wstring strStyle = AfxGbkToWide(m_cf.lpszStyle);
        wcsncpy(szStyle, strStyle.c_str(), 63);
    }
    // Declared outside the branch because cf.lpTemplateName points into it until ChooseFontW
    // returns.
    std::wstring strTemplate;
    CHOOSEFONTW cf;
    memset(&cf, 0, sizeof(cf));
    cf.lStructSize = sizeof(cf);
    cf.hDC = m_cf.hDC;
    cf.lpLogFont = &lfW;
    cf.iPointSize = m_cf.iPointSize;
    cf.Flags = m_cf.Flags;
    cf.rgbColors = m_cf.rgbColors;
    cf.lCustData = m_cf.lCustData;
    cf.lpfnHook = (m_cf.Flags & CF_ENABLEHOOK) ? reinterpret_cast<LPCFHOOKPROC>(&CCommonDialog::HookProc) : NULL;
    if (lpszTemplate != NULL)
    {
        cf.hInstance = m_cf.hInstance != NULL ? m_cf.hInstance : TemplateInstance(lpszTemplate);
        // A resource id is a small number packed into the pointer and must not be read as text.
        if (IS_INTRESOURCE(lpszTemplate))
        {
            cf.lpTemplateName = MAKEINTRESOURCEW(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplate)));
        }
        else
        {
            strTemplate = AfxGbkToWide(lpszTemplate);
            cf.lpTemplateName = strTemplate.c_str();
        }
    }
    cf.lpszStyle = m_cf.lpszStyle != NULL ? szStyle : NULL;
    cf.nFontType = m_cf.nFontType;
    cf.nSizeMin = m_cf.nSizeMin;
    cf.nSizeMax = m_cf.nSizeMax;

    cf.hwndOwner = BeginSystemDialog();
    BOOL bResult = ::ChooseFontW(&cf);
    // Comes before the result is tested, so that it also runs after a cancel.
    EndSystemDialog();
    if (!bResult)
        return IDCANCEL;
    AfxLogFontFromWide(lfW, m_cf.lpLogFont);
    m_cf.iPointSize = cf.iPointSize;
    m_cf.rgbColors = cf.rgbColors;
    m_cf.nFontType = cf.nFontType;
    // The size is that of m_szStyleName, so a buffer put into lpszStyle by the caller must be at
    // least as large.
    if (m_cf.lpszStyle != NULL)
        AfxCopyGbkText(m_cf.lpszStyle, sizeof(m_szStyleName), szStyle);
    return IDOK;
}

void CFontDialog::GetCurrentFont(LPLOGFONT lplf)
{
    if (lplf == NULL)
        return;
    // While the dialog is open, the font is asked from its window, because m_cf.lpLogFont changes
    // only after OK.
    if (m_hWnd != NULL)
    {
        LOGFONTW lfW;
        memset(&lfW, 0, sizeof(lfW));
        ::SendMessageW(m_hWnd, WM_CHOOSEFONT_GETLOGFONT, 0, (LPARAM)&lfW);
        AfxLogFontFromWide(lfW, lplf);
        return;
    }
    *lplf = *m_cf.lpLogFont;
}

CString CFontDialog::GetFaceName() const
{
    return CString(m_cf.lpLogFont->lfFaceName);
}

CString CFontDialog::GetStyleName() const
{
    return m_cf.lpszStyle != NULL ? CString(m_cf.lpszStyle) : CString();
}
