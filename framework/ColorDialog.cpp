/*
 * Runs the system colour dialog from the settings in m_cc and stores the chosen colour back there.
 * DoModal first offers the call to AnswerBySeam; otherwise it copies m_cc into a wide-character
 * structure and calls ChooseColorW. HookMessage handles the dialog's registered OK message and
 * lets OnColorOK decide whether it may close. The custom colours are one array shared by the whole
 * process.
 */
#include "ColorDialog.h"
#include "TextConvert.h"
#include <cstring>
#include <string>

namespace
{
COLORREF g_crSavedCustom[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
};

UINT ColorOkMessage()
{
    // Registered once and kept; registration gives 0 on failure, which HookMessage checks for.
    static UINT s_nMessage = ::RegisterWindowMessageW(COLOROKSTRINGW);
    return s_nMessage;
}

UINT SetRgbMessage()
{
    static UINT s_nMessage = ::RegisterWindowMessageW(SETRGBSTRINGW);
    return s_nMessage;
}
} // namespace

IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    memset(&m_cc, 0, sizeof(m_cc));
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags | CC_ENABLEHOOK;
    m_cc.rgbResult = clrInit;
    // Black is RGB(0, 0, 0), that is 0, so it is preselected only if the caller passes CC_RGBINIT
    // in dwFlags.
    if (clrInit != 0)
        m_cc.Flags |= CC_RGBINIT;
}

CColorDialog::~CColorDialog() {}

COLORREF* PASCAL CColorDialog::GetSavedCustomColors()
{
    return g_crSavedCustom;
}

INT_PTR CColorDialog::DoModal()
{
    LPCTSTR lpszTemplate = (m_cc.Flags & CC_ENABLETEMPLATE) ? m_cc.lpTemplateName : NULL;
    INT_PTR nAnswer = IDCANCEL;
    if (AnswerBySeam(lpszTemplate, &nAnswer))
        return nAnswer;

    // Declared out here because cc.lpTemplateName may point into it until ChooseColorW returns.
    std::wstring strTemplate;
    CHOOSECOLORW cc;
    memset(&cc, 0, sizeof(cc));
    cc.lStructSize = sizeof(cc);
    cc.rgbResult = m_cc.rgbResult;
    cc.lpCustColors = m_cc.lpCustColors != NULL ? m_cc.lpCustColors : GetSavedCustomColors();
    cc.Flags = m_cc.Flags;
    cc.lCustData = m_cc.lCustData;
    cc.lpfnHook = (m_cc.Flags & CC_ENABLEHOOK) ? reinterpret_cast<LPCCHOOKPROC>(&CCommonDialog::HookProc) : NULL;
    if (lpszTemplate != NULL)
    {
        // The structure keeps the template's module in a window-handle field.
        cc.hInstance = m_cc.hInstance != NULL ? m_cc.hInstance : reinterpret_cast<HWND>(TemplateInstance(lpszTemplate));
        if (IS_INTRESOURCE(lpszTemplate))
        {
            // A resource id such as 130 is a number in the pointer's low word, not text, so it
            // must not go through AfxGbkToWide.
            cc.lpTemplateName = MAKEINTRESOURCEW(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplate)));
        }
        else
        {
            strTemplate = AfxGbkToWide(lpszTemplate);
            cc.lpTemplateName = strTemplate.c_str();
        }
    }
    cc.hwndOwner = BeginSystemDialog();
    BOOL bResult = ::ChooseColorW(&cc);
    // Comes before the result is tested so that cancelling also ends what BeginSystemDialog began.
    EndSystemDialog();
    if (!bResult)
        return IDCANCEL;
    m_cc.rgbResult = cc.rgbResult;
    return IDOK;
}

void CColorDialog::SetCurrentColor(COLORREF clr)
{
    m_cc.rgbResult = clr;
    if (m_hWnd != NULL)
        ::SendMessageW(m_hWnd, SetRgbMessage(), 0, (LPARAM)clr);
}

BOOL CColorDialog::OnColorOK()
{
    return FALSE;
}

UINT_PTR CColorDialog::HookMessage(UINT nMsg, WPARAM, LPARAM lParam)
{
    if (nMsg == ColorOkMessage() && nMsg != 0)
    {
        // The colour being confirmed.
        const CHOOSECOLORW* pcc = reinterpret_cast<const CHOOSECOLORW*>(lParam);
        // Stored before OnColorOK runs, so an override can read the colour being confirmed through
        // GetColor.
        if (pcc != NULL)
            m_cc.rgbResult = pcc->rgbResult;
        return OnColorOK() ? 1 : 0;
    }
    return 0;
}
