/*
 * Reads dialog template headers, measures them in pixels and implements the page side of a
 * property sheet. A page notes its template and title at construction; the sheet later has
 * CreatePage copy the template, rewrite its styles for a child window and create it. After that
 * the sheet drives the page through its overridables, whose defaults move data with UpdateData or
 * simply agree. m_pSheet links back to the sheet and is NULL while the page belongs to none.
 */
#include "PropertyPage.h"
#include "PropertySheet.h"
#include "DialogTemplateReader.h"
#include "TextConvert.h"
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The bytes a template of unknown size (cbTemplate 0) is trusted to hold.
const size_t TRUSTED_HEADER_SIZE = 0x10000;

// Zero for everything but WM_INITDIALOG leaves those messages to the dialog manager.
INT_PTR CALLBACK MeasureDlgProc(HWND, UINT nMsg, WPARAM, LPARAM)
{
    return nMsg == WM_INITDIALOG;
}

// A template text is a run of UTF-16 words closed by a zero word, so an empty text is the zero
// word alone.
void AppendWideText(std::vector<WORD>& data, const std::wstring& str)
{
    for (wchar_t ch : str)
        data.push_back((WORD)ch);
    data.push_back(0);
}

} // namespace

// ---- Template headers ---------------------------------------------------------------------

BOOL AFXAPI AfxReadDialogTemplateInfo(LPCDLGTEMPLATE lpTemplate, DWORD cbTemplate, AFX_DIALOG_TEMPLATE_INFO* pInfo)
{
    if (lpTemplate == NULL || pInfo == NULL)
        return FALSE;
    // Defaults come first because a template may lack the font part, and a plain one has no
    // weight, italic or charset at all. After a FALSE return the fields can be a mix of defaults
    // and values already read.
    pInfo->dwStyle = pInfo->dwExStyle = 0;
    pInfo->cx = pInfo->cy = 0;
    pInfo->strCaption.Empty();
    pInfo->bHasFont = FALSE;
    pInfo->wPointSize = 0;
    pInfo->wWeight = FW_NORMAL;
    pInfo->bItalic = 0;
    pInfo->bCharSet = DEFAULT_CHARSET;
    pInfo->strFaceName.Empty();

    CBoundedReader reader = AfxDialogTemplateReader(lpTemplate, cbTemplate, TRUSTED_HEADER_SIZE);
    WORD wVersion = 0, wSignature = 0;
    if (!reader.ReadU16(wVersion) || !reader.ReadU16(wSignature))
        return FALSE;
    // An extended template starts with the words 1 and 0xFFFF. In a plain one the same four bytes
    // are the style, so the reader goes back to 0 and reads them again. The two forms also store
    // style and extended style in opposite order.
    bool bExtended = wVersion == 1 && wSignature == 0xFFFF;
    WORD nItems;
    short x, y;
    if (bExtended)
    {
        DWORD dwHelpId;
        if (!reader.ReadU32(dwHelpId) || !reader.ReadU32(pInfo->dwExStyle) || !reader.ReadU32(pInfo->dwStyle))
            return FALSE;
    }
    else
    {
        reader.Seek(0);
        if (!reader.ReadU32(pInfo->dwStyle) || !reader.ReadU32(pInfo->dwExStyle))
            return FALSE;
    }
    if (!reader.ReadU16(nItems) || !reader.ReadI16(x) || !reader.ReadI16(y) || !reader.ReadI16(pInfo->cx) ||
        !reader.ReadI16(pInfo->cy))
        return FALSE;
    std::wstring strCaption;
    // Menu and class are read just to move past them to the caption.
    if (!AfxReadTextOrOrdinal(reader, nullptr) || !AfxReadTextOrOrdinal(reader, nullptr) ||
        !reader.ReadWideText(&strCaption))
        return FALSE;
    pInfo->strCaption = AfxWideToGbk(strCaption.c_str(), (int)strCaption.size()).c_str();
    if (pInfo->dwStyle & DS_SETFONT)
    {
        if (!reader.ReadU16(pInfo->wPointSize))
            return FALSE;
        // In the plain form the face name follows the point size directly.
        if (bExtended)
        {
            if (!reader.ReadU16(pInfo->wWeight) || !reader.ReadU8(pInfo->bItalic) || !reader.ReadU8(pInfo->bCharSet))
                return FALSE;
        }
        std::wstring strFace;
        if (!reader.ReadWideText(&strFace))
            return FALSE;
        // Set after the last read that can fail, so TRUE means that the whole font part was there.
        pInfo->bHasFont = TRUE;
        pInfo->strFaceName = AfxWideToGbk(strFace.c_str(), (int)strFace.size()).c_str();
    }
    return TRUE;
}

// MapDialogRect needs a live dialog, so a template without controls is built in memory, created
// without WS_VISIBLE, asked to convert (0, 0, cx, cy) and destroyed again. The size is (0, 0) when
// that dialog cannot be created.
SIZE AFXAPI AfxDialogTemplatePixelSize(const AFX_DIALOG_TEMPLATE_INFO& info)
{
    // An empty dialog with the same font: the dialog manager's own conversion.
    std::vector<WORD> data;
    data.reserve(64);
    DWORD dwStyle = WS_POPUP | (info.bHasFont ? DS_SETFONT : 0);
    data.push_back(1);
    data.push_back(0xFFFF);
    data.push_back(0); // help id
    data.push_back(0);
    data.push_back(0); // extended style
    data.push_back(0);
    data.push_back(LOWORD(dwStyle));
    data.push_back(HIWORD(dwStyle));
    data.push_back(0); // no controls
    data.push_back(0); // x, y
    data.push_back(0);
    data.push_back((WORD)info.cx);
    data.push_back((WORD)info.cy);
    data.push_back(0); // menu
    data.push_back(0); // class
    data.push_back(0); // caption
    if (info.bHasFont)
    {
        data.push_back(info.wPointSize);
        data.push_back(info.wWeight);
        // Two bytes share a word, italic low and charset high: italic 1 with charset 134 gives
        // 0x8601.
        data.push_back((WORD)(info.bItalic | (info.bCharSet << 8)));
        AppendWideText(data, AfxGbkToWide(info.strFaceName));
    }
    SIZE size = {0, 0};
    HWND hWnd = ::CreateDialogIndirectParamW(::GetModuleHandleW(NULL), reinterpret_cast<LPCDLGTEMPLATEW>(data.data()),
                                             NULL, MeasureDlgProc, 0);
    if (hWnd == NULL)
        return size;
    RECT rect = {0, 0, info.cx, info.cy};
    ::MapDialogRect(hWnd, &rect);
    ::DestroyWindow(hWnd);
    size.cx = rect.right - rect.left;
    size.cy = rect.bottom - rect.top;
    return size;
}

// ---- CPropertyPage ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() : m_pSheet(NULL), m_bFirstSetActive(TRUE), m_bChanged(FALSE), m_nIDCaption(0)
{
    memset(&m_psp, 0, sizeof(m_psp));
    m_psp.dwSize = sizeof(m_psp);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage()
{
    Construct(nIDTemplate, nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CPropertyPage()
{
    Construct(lpszTemplateName, nIDCaption);
}

// The number travels inside the pointer; the other overload recognises it with IS_INTRESOURCE.
void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption)
{
    Construct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
}

void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption)
{
    // A name is copied, since the caller's buffer may be gone when the sheet creates the page. An
    // id has no text to keep and also becomes the help id.
    if (lpszTemplateName != NULL && !IS_INTRESOURCE(lpszTemplateName))
    {
        m_strPageTemplate = lpszTemplateName;
        m_lpszTemplateName = m_strPageTemplate;
    }
    else
    {
        m_lpszTemplateName = lpszTemplateName;
        if (lpszTemplateName != NULL)
            m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    }
    m_psp.pszTemplate = m_lpszTemplateName;
    m_nIDCaption = nIDCaption;
    // With id 0, or a string that does not load, PSP_USETITLE is not set here and GetPageTitle can
    // fall back to the template's caption.
    if (nIDCaption != 0 && m_strTitle.LoadString(nIDCaption))
    {
        m_psp.pszTitle = m_strTitle;
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

CPropertyPage::~CPropertyPage()
{
    // The sheet holds a plain pointer to this page, which would dangle if the page went without
    // leaving the list.
    if (m_pSheet != NULL)
        m_pSheet->RemovePage(this);
}

CString CPropertyPage::GetPageTitle() const
{
    if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle != NULL)
    {
        // pszTitle may hold a string id instead of a text; it must then be loaded, not read as a
        // pointer.
        if (IS_INTRESOURCE(m_psp.pszTitle))
        {
            CString str;
            str.LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(m_psp.pszTitle)));
            return str;
        }
        return CString(m_psp.pszTitle);
    }
    LPCDLGTEMPLATE lpTemplate = NULL;
    DWORD cbTemplate = 0;
    AFX_DIALOG_TEMPLATE_INFO info;
    if (AfxFindDialogTemplate(m_lpszTemplateName, &lpTemplate, &cbTemplate) != NULL &&
        AfxReadDialogTemplateInfo(lpTemplate, cbTemplate, &info))
        return info.strCaption;
    return CString();
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    // Kept even without a sheet. The sheet clears it after the page's OnApply has succeeded.
    m_bChanged = bChanged;
    if (m_pSheet != NULL)
        m_pSheet->PageChanged(this, bChanged);
}

void CPropertyPage::CancelToClose()
{
    if (m_pSheet != NULL)
        m_pSheet->DoCancelToClose();
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
    if (m_pSheet == NULL)
        return 0;
    for (int i = 0; i < m_pSheet->GetPageCount(); ++i)
    {
        CPropertyPage* pPage = m_pSheet->GetPage(i);
        if (pPage == this || pPage->GetSafeHwnd() == NULL)
            continue;
        LRESULT lResult = pPage->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam);
        if (lResult != 0)
            return lResult;
    }
    return 0;
}

BOOL CPropertyPage::CreatePage(CWnd* pParentWnd)
{
    // The page must not have a window yet, and the parent must already have one.
    if (m_hWnd != NULL || pParentWnd->GetSafeHwnd() == NULL)
        return FALSE;
    LPCDLGTEMPLATE lpTemplate = NULL;
    DWORD cbTemplate = 0;
    HINSTANCE hInst = AfxFindDialogTemplate(m_lpszTemplateName, &lpTemplate, &cbTemplate);
    if (hInst == NULL || lpTemplate == NULL || cbTemplate < sizeof(DLGTEMPLATE))
        return FALSE;
    // The styles are changed in a copy, because the template found in the resources is not ours to
    // write to.
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(lpTemplate),
                           reinterpret_cast<const BYTE*>(lpTemplate) + cbTemplate);
    // The extended form keeps the styles at bytes 12 (style) and 8, the plain form at 0 and 4.
    bool bExtended = cbTemplate >= 26 && copy[0] == 1 && copy[1] == 0 && copy[2] == 0xFF && copy[3] == 0xFF;
    size_t nStyleOffset = bExtended ? 12 : 0;
    size_t nExStyleOffset = bExtended ? 8 : 4;
    DWORD dwStyle, dwExStyle;
    memcpy(&dwStyle, &copy[nStyleOffset], sizeof(DWORD));
    memcpy(&dwExStyle, &copy[nExStyleOffset], sizeof(DWORD));
    // Without WS_VISIBLE the new page stays hidden until the sheet has placed it and OnSetActive
    // has agreed.
    dwStyle &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE |
                 WS_DISABLED | DS_MODALFRAME | DS_SYSMODAL | DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN);
    dwStyle |= WS_CHILD | WS_TABSTOP | DS_CONTROL;
    dwExStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE);
    // Lets Tab in the sheet's dialog go into the page's controls.
    dwExStyle |= WS_EX_CONTROLPARENT;
    memcpy(&copy[nStyleOffset], &dwStyle, sizeof(DWORD));
    memcpy(&copy[nExStyleOffset], &dwExStyle, sizeof(DWORD));
    // A new window means that OnInitDialog fills the controls again, so the next OnSetActive has
    // to skip its reload.
    m_bFirstSetActive = TRUE;
    return CreateDlgIndirect(reinterpret_cast<LPCDLGTEMPLATE>(copy.data()), cbTemplate, pParentWnd, hInst);
}

BOOL CPropertyPage::OnSetActive()
{
    // OnInitDialog has just filled the controls the first time.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    // OnOK has no result, so a page that may refuse has to override OnApply.
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}

LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
    return TRUE;
}

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg)
{
    // Tool tips and the like only; the sheet runs the dialog keyboard.
    return CWnd::PreTranslateMessage(pMsg);
}
