/*
 * Builds a scrolling view whose window comes from a dialog template, and runs its data exchange,
 * keyboard input and focus. Create finds the template, lends the creation context to OnCreate
 * through a member, then takes the window's first size as the scroll range before moving it to the
 * wanted place. The focus handlers share m_hWndFocus: activation changes store the focused control
 * there, and OnSetFocus gives the focus back to it.
 */
#include "FormView.h"
#include "ChildDialog.h"
#include "Dialog.h"
#include "FrameWnd.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace
{
// A plain function, so that UpdateData can pass its address; the cast holds because UpdateData
// passes this.
void CallDoDataExchange(CWnd* pWnd, CDataExchange* pDX)
{
    static_cast<CFormView*>(pWnd)->DoDataExchange(pDX);
}
} // namespace

CFormView::CFormView(LPCTSTR lpszTemplateName)
    : m_lpszTemplateName(lpszTemplateName), m_pCreateContext(NULL), m_hWndFocus(NULL)
{
    // A name is copied, so the caller's buffer may go away; an id is no pointer and stays as it
    // is.
    if (lpszTemplateName != NULL && !IS_INTRESOURCE(lpszTemplateName))
    {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    }
}

CFormView::CFormView(UINT nIDTemplate)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pCreateContext(NULL), m_hWndFocus(NULL)
{
}

CFormView::~CFormView() {}

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
    LPCDLGTEMPLATE lpTemplate = NULL;
    DWORD cbTemplate = 0;
    if (AfxFindDialogTemplate(m_lpszTemplateName, &lpTemplate, &cbTemplate) == NULL)
    {
        // No window was made: the view goes the way a failed window's does.
        PostNcDestroy();
        return FALSE;
    }
    // OnCreate takes the context from here.
    m_pCreateContext = pContext;
    // On failure no member is touched, since the view may already have deleted itself.
    if (!AfxCreateChildDialog(this, m_lpszTemplateName, pParentWnd))
        return FALSE;
    m_pCreateContext = NULL;

    SetDlgCtrlID((int)nID);
    // The template's size is what there is to scroll over.
    CRect rectTemplate;
    // Measured before SetWindowPos, which would replace the template's size with that of rect.
    GetWindowRect(&rectTemplate);
    SetScrollSizes(MM_TEXT, rectTemplate.Size());
    SetWindowPos(NULL, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpcs)
{
    // Works on a copy, so the system's structure stays unchanged while the base class finds the
    // context in lpCreateParams.
    CREATESTRUCT cs = *lpcs;
    cs.lpCreateParams = m_pCreateContext;
    return CScrollView::OnCreate(&cs);
}

void CFormView::DoDataExchange(CDataExchange*) {}

BOOL CFormView::UpdateData(BOOL bSaveAndValidate)
{
    return AfxRunDataExchange(this, bSaveAndValidate, &CallDoDataExchange);
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*)
{
    // The controls paint themselves.
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    if (CScrollView::PreTranslateMessage(pMsg))
        return TRUE;
    // The dialog keys would eat the frames' accelerators: the frames go first.
    for (CFrameWnd* pFrame = GetParentFrame(); pFrame != NULL; pFrame = pFrame->GetParentFrame())
    {
        if (pFrame->PreTranslateMessage(pMsg))
            return TRUE;
    }
    // Without child controls there is nothing for the dialog keys to move between.
    if (::GetWindow(m_hWnd, GW_CHILD) == NULL)
        return FALSE;
    return PreTranslateInput(pMsg);
}

BOOL CFormView::SaveFocusControl()
{
    HWND hWndFocus = ::GetFocus();
    if (hWndFocus != NULL && ::IsChild(m_hWnd, hWndFocus))
    {
        m_hWndFocus = hWndFocus;
        return TRUE;
    }
    return FALSE;
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // A control of the form has the focus already.
    if (SaveFocusControl())
        return;
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CFormView::OnActivateFrame(UINT nState, CFrameWnd*)
{
    if (nState == WA_INACTIVE)
        SaveFocusControl();
}

void CFormView::OnSetFocus(CWnd* pOldWnd)
{
    // The stored control may have been destroyed since, so the handle is tested before use.
    if (m_hWndFocus != NULL && ::IsWindow(m_hWndFocus) && ::IsChild(m_hWnd, m_hWndFocus))
    {
        ::SetFocus(m_hWndFocus);
        return;
    }
    m_hWndFocus = NULL;
    // With no stored control, the first tab stop gets the focus, or the view itself if there is
    // none.
    HWND hWndFirst = ::GetNextDlgTabItem(m_hWnd, NULL, FALSE);
    if (hWndFirst != NULL && hWndFirst != m_hWnd)
        ::SetFocus(hWndFirst);
    else
        CScrollView::OnSetFocus(pOldWnd);
}
