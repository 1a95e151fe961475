/*
 * Builds dialogs from Win32 templates and runs them, modeless through Create and CreateIndirect or
 * modal through DoModal. These paths meet in CreateDlgIndirect, which loads the rich edit
 * libraries a template needs, attaches the object during window creation and names AfxDlgProc as
 * the procedure. That procedure calls OnInitDialog, which fills list and combo boxes and then the
 * fields. A modal dialog is a modeless window whose owner is disabled while RunModalLoop runs;
 * WF_CONTINUEMODAL in m_nFlags tells DoModal whether the dialog was ended early.
 * InitModalIndirect, where used, must come before DoModal.
 */
#include "Dialog.h"
#include "ControlHelpers.h"
#include "DialogTemplateReader.h"
#include "Exception.h"
#include "GdiObject.h"
#include "ModalAnswerer.h"
#include "ResourceChain.h"
#include "TextConvert.h"
#include "WinThread.h"
#include <string>

namespace
{

// ---- Template walking (which control classes a template needs) ----------------------------

// The bytes a template of unknown size (cbTemplate 0) is trusted to hold.
const size_t TRUSTED_TEMPLATE_SIZE = 0x100000;

// The values are bits, so a template with both kinds gives 3 and the caller tests each with &.
enum RichEditKind
{
    richEditNone = 0,
    richEdit1 = 1,
    richEdit2 = 2
};

// The rich edit libraries the template's controls need (their classes are
// registered only when the library is loaded).
int TemplateRichEditKinds(LPCDLGTEMPLATE lpTemplate, DWORD cbTemplate)
{
    CBoundedReader reader = AfxDialogTemplateReader(lpTemplate, cbTemplate, TRUSTED_TEMPLATE_SIZE);
    WORD wVersion = 0, wSignature = 0;
    if (!reader.ReadU16(wVersion) || !reader.ReadU16(wSignature))
        return richEditNone;
    // An extended template begins with the words 1 and 0xFFFF. A plain one begins with its style,
    // so those same four bytes are style data there and the reader goes back to 0 to read them
    // again.
    bool bExtended = wVersion == 1 && wSignature == 0xFFFF;
    DWORD dwStyle = 0;
    WORD nItems = 0;
    if (bExtended)
    {
        DWORD dwHelpId, dwExStyle;
        // The extended header puts the help id and extended style before the style, while the
        // plain one starts with the style. The 8 bytes skipped in both are the position and size,
        // four words.
        if (!reader.ReadU32(dwHelpId) || !reader.ReadU32(dwExStyle) || !reader.ReadU32(dwStyle) ||
            !reader.ReadU16(nItems) || !reader.Skip(8))
            return richEditNone;
    }
    else
    {
        reader.Seek(0);
        DWORD dwExStyle;
        if (!reader.ReadU32(dwStyle) || !reader.ReadU32(dwExStyle) || !reader.ReadU16(nItems) || !reader.Skip(8))
            return richEditNone;
    }
    // Menu, window class and title have variable length, so they must be walked in this order to
    // find where the items begin.
    if (!AfxReadTextOrOrdinal(reader, nullptr) || !AfxReadTextOrOrdinal(reader, nullptr) ||
        !reader.ReadWideText(nullptr))
        return richEditNone;
    // The font block exists only with this style bit. A plain template has just the point size (2
    // bytes) before the face name; an extended one adds weight, italic and character set (6 bytes
    // in all).
    if (dwStyle & DS_SETFONT)
    {
        if (!reader.Skip(bExtended ? 6 : 2) || !reader.ReadWideText(nullptr))
            return richEditNone;
    }
    int nKinds = richEditNone;
    for (WORD i = 0; i < nItems; ++i)
    {
        // Items start on 4-byte boundaries. The fixed part is 18 bytes in a plain template (style,
        // extended style, four words, word id) and 24 in an extended one, which adds a help id and
        // has a 4-byte id. A cut-off item ends the walk but keeps the kinds found so far.
        if (!reader.Align(4) || !reader.Skip(bExtended ? 24 : 18))
            break;
        std::wstring strClass;
        WORD cbExtra = 0;
        if (!AfxReadTextOrOrdinal(reader, &strClass) || !AfxReadTextOrOrdinal(reader, nullptr) ||
            !reader.ReadU16(cbExtra) || !reader.Skip(cbExtra))
            break;
        // The match ignores case and the length picks the library: "RICHEDIT" has 8 characters and
        // gives richEdit1, "RichEdit20W" has 11 and gives richEdit2.
        if (strClass.size() >= 8 && _wcsnicmp(strClass.c_str(), L"RichEdit", 8) == 0)
            nKinds |= strClass.size() == 8 ? richEdit1 : richEdit2;
    }
    return nKinds;
}

// ---- Placement ----------------------------------------------------------------------------

// A dialog that stayed where the template put it, is hidden and is owned by
// a disabled window (modal) or by none is centred over its owner.
void AutoCenterDialog(HWND hWnd, const RECT& rectOld, DWORD dwStyleOld)
{
    if (dwStyleOld & WS_VISIBLE)
        return;
    // The style is read again because OnInitDialog may have shown the window since dwStyleOld was
    // taken.
    DWORD dwStyle = (DWORD)::GetWindowLongW(hWnd, GWL_STYLE);
    if (dwStyle & (WS_VISIBLE | WS_CHILD))
        return;
    if (dwStyle & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN))
        return; // the template chose its own placement
    RECT rect;
    ::GetWindowRect(hWnd, &rect);
    // Only the top left corner is compared, so a dialog that OnInitDialog merely resized is still
    // centred.
    if (rect.left != rectOld.left || rect.top != rectOld.top)
        return;
    HWND hWndOwner = ::GetWindow(hWnd, GW_OWNER);
    // DoModal disables its owner before it creates the dialog, and that is how a modal dialog is
    // recognised here.
    if (hWndOwner != NULL && ::IsWindowEnabled(hWndOwner))
        return;
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    pWnd->CenterWindow();
}

// Has the plain function form that AfxRunDataExchange takes. The cast holds because UpdateData
// passes a CDialog as the window.
void CallDoDataExchange(CWnd* pWnd, CDataExchange* pDX)
{
    static_cast<CDialog*>(pWnd)->DoDataExchange(pDX);
}

// A command id (menus, toolbars) as opposed to a control id.
bool IsCommandId(UINT nID)
{
    // Both ends belong to the range: 0x8000 and 0xDFFF are command ids, IDOK (1) and 0xE000 are
    // not.
    return nID >= 0x8000 && nID <= 0xDFFF;
}

} // namespace

// ---- Template look-up ---------------------------------------------------------------------

HINSTANCE AFXAPI AfxFindDialogTemplate(LPCTSTR lpszTemplateName, LPCDLGTEMPLATE* ppTemplate, DWORD* pcbTemplate)
{
    *ppTemplate = NULL;
    *pcbTemplate = 0;
    // The outputs are cleared first, so every failure return leaves a null template and size 0.
    if (lpszTemplateName == NULL)
        return NULL;
    HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
    std::wstring strName;
    LPCWSTR lpszName;
    if (IS_INTRESOURCE(lpszTemplateName))
    {
        lpszName = MAKEINTRESOURCEW(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName)));
    }
    else
    {
        // lpszName points into strName, which is why strName is declared outside this block and
        // lives until the look-up is done.
        strName = AfxGbkToWide(lpszTemplateName);
        lpszName = strName.c_str();
    }
    HRSRC hResource = ::FindResourceW(hInst, lpszName, MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (hResource == NULL)
        return NULL;
    HGLOBAL hTemplate = ::LoadResource(hInst, hResource);
    const void* pTemplate = hTemplate != NULL ? ::LockResource(hTemplate) : NULL;
    DWORD cbTemplate = ::SizeofResource(hInst, hResource);
    // A resource shorter than the fixed template header is refused. The locked data belongs to the
    // loaded module, so callers must not free it.
    if (pTemplate == NULL || cbTemplate < sizeof(DLGTEMPLATE))
        return NULL;
    *ppTemplate = static_cast<LPCDLGTEMPLATE>(pTemplate);
    *pcbTemplate = cbTemplate;
    return hInst;
}

// ---- Dialog procedure ---------------------------------------------------------------------

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM)
{
    // Every other message went through the message map already.
    if (nMsg != WM_INITDIALOG)
        return FALSE;
    // The object is found by window handle, which works only because CreateDlgIndirect hooks the
    // creation. With no CDialog attached, TRUE lets the system set the default focus.
    CDialog* pDialog = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
    if (pDialog == NULL)
        return TRUE;
    // Position and style must be taken before OnInitDialog, since AutoCenterDialog compares
    // against them to see what the handler changed.
    RECT rectOld;
    ::GetWindowRect(hWnd, &rectOld);
    DWORD dwStyleOld = (DWORD)::GetWindowLongW(hWnd, GWL_STYLE);
    BOOL bResult = FALSE;
    // Nothing may unwind through the system's dialog code.
    try
    {
        bResult = pDialog->OnInitDialog();
    }
    catch (CException* e)
    {
        e->Delete();
        // For a modal dialog this stops DoModal from entering its loop, and -1 becomes its result.
        pDialog->EndDialog(-1);
        return FALSE;
    }
    catch (...)
    {
        pDialog->EndDialog(-1);
        return FALSE;
    }
    // OnInitDialog may have destroyed the window, so the handle is checked before it is used
    // again.
    if (::IsWindow(hWnd))
        AutoCenterDialog(hWnd, rectOld, dwStyleOld);
    // TRUE asks the system to focus the first control; FALSE says the handler has set the focus
    // itself.
    return bResult;
}

// ---- CDialog ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_SETFONT, HandleSetFont)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_nIDHelp(0), m_lpszTemplateName(NULL), m_hDialogTemplate(NULL), m_lpDialogTemplate(NULL), m_lpDialogInit(NULL),
      m_pParentWnd(NULL), m_hWndTop(NULL)
{
}

// The default constructor runs first and clears the other members. A numeric template id also
// becomes the help id (100 gives 100); a text name leaves it 0.
CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
    SetTemplateName(lpszTemplateName);
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
    m_nIDHelp = nIDTemplate;
}

CDialog::~CDialog()
{
    // A window left over is destroyed by CWnd (only CWnd's handlers run then).
}

// Text names are copied, so the caller's buffer may go away afterwards. Numeric ids and NULL are
// not text and are stored as the pointer value itself.
void CDialog::SetTemplateName(LPCTSTR lpszTemplateName)
{
    if (lpszTemplateName == NULL || IS_INTRESOURCE(lpszTemplateName))
    {
        m_lpszTemplateName = lpszTemplateName;
        return;
    }
    // The name may already be the member's own buffer, which then needs no copy. The pointer is
    // fetched after the assignment because that can move the buffer.
    if (lpszTemplateName != (LPCTSTR)m_strTemplateName)
        m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName;
}

// ---- Modeless -----------------------------------------------------------------------------

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    SetTemplateName(lpszTemplateName);
    // A help id set earlier is kept: a dialog constructed with 100 and created with 200 still has
    // help id 100.
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    if (pParentWnd == NULL)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    // Clears data left by an earlier CreateIndirect, so that OnInitDialog looks for the initial
    // strings under the template name.
    m_lpDialogInit = NULL;

    LPCDLGTEMPLATE lpTemplate = NULL;
    DWORD cbTemplate = 0;
    HINSTANCE hInst = AfxFindDialogTemplate(m_lpszTemplateName, &lpTemplate, &cbTemplate);
    if (hInst == NULL)
        return FALSE;
    return CreateDlgIndirect(lpTemplate, cbTemplate, pParentWnd, hInst);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit)
{
    if (lpDialogTemplate == NULL)
        return FALSE;
    if (pParentWnd == NULL)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    m_lpDialogInit = lpDialogInit;
    // The size is unknown here, and 0 makes the template walk use its fixed upper bound.
    return CreateDlgIndirect(lpDialogTemplate, 0, pParentWnd, AfxGetResourceHandle());
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd)
{
    if (hDialogTemplate == NULL)
        return FALSE;
    // The handle is only locked, not freed, so the memory remains the caller's.
    LPCDLGTEMPLATE lpTemplate = static_cast<LPCDLGTEMPLATE>(::LockResource(hDialogTemplate));
    return CreateIndirect(lpTemplate, pParentWnd, NULL);
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, DWORD cbTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    // One object holds one window, so a second creation is refused. This is also why a failed
    // creation below detaches a dead handle: left in place, it would block later attempts.
    if (lpDialogTemplate == NULL || m_hWnd != NULL)
        return FALSE;
    // A template may hold any common control; their classes must exist first.
    AfxInitAllCommonControls();
    // This must come before creation, because a control whose class is not registered normally
    // makes the whole dialog fail.
    int nRichEdit = TemplateRichEditKinds(lpDialogTemplate, cbTemplate);
    if (nRichEdit & richEdit1)
        AfxInitRichEdit();
    if (nRichEdit & richEdit2)
        AfxInitRichEdit2();

    HWND hWndParent = pParentWnd->GetSafeHwnd();
    // The hook covers just this one creation call. WM_INITDIALOG arrives inside that call, so the
    // object has to be attached before the call returns.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamW(hInst, lpDialogTemplate, hWndParent, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    if (hWnd == NULL)
    {
        // The dialog may have been made and destroyed again (a control that
        // could not be made, or OnInitDialog destroyed it).
        if (m_hWnd != NULL && !::IsWindow(m_hWnd))
            Detach();
        return FALSE;
    }
    return TRUE;
}

// ---- Modal --------------------------------------------------------------------------------

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit)
{
    // The pointer is kept without a copy, so the template must stay valid until DoModal has used
    // it. The name and handle are cleared because DoModal prefers them to the pointer.
    m_lpDialogTemplate = lpDialogTemplate;
    m_hDialogTemplate = NULL;
    m_lpszTemplateName = NULL;
    m_lpDialogInit = lpDialogInit;
    m_pParentWnd = pParentWnd;
    return lpDialogTemplate != NULL;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd)
{
    m_hDialogTemplate = hDialogTemplate;
    m_lpDialogTemplate = NULL;
    m_lpszTemplateName = NULL;
    // With neither init data nor a template name, OnInitDialog finds no initial strings to add and
    // carries on.
    m_lpDialogInit = NULL;
    m_pParentWnd = pParentWnd;
    return hDialogTemplate != NULL;
}

// Finds the owner and disables the top-level window above it. The owner itself is left to DoModal,
// hence the test that the two differ.
HWND CDialog::PreModal()
{
    HWND hWndTop = NULL;
    CWnd* pOwner = CWnd::GetSafeOwner(m_pParentWnd, &hWndTop);
    HWND hWndOwner = pOwner->GetSafeHwnd();
    // The top-level window above a popup owner is disabled too.
    m_hWndTop = NULL;
    if (hWndTop != NULL && hWndTop != hWndOwner && ::IsWindowEnabled(hWndTop))
    {
        ::EnableWindow(hWndTop, FALSE);
        // Remembered only when it was enabled before, so PostModal does not enable a window that
        // someone else had disabled.
        m_hWndTop = hWndTop;
    }
    return hWndOwner;
}

void CDialog::PostModal()
{
    // The window may have been destroyed while the dialog ran. Clearing the member makes a second
    // call do nothing.
    if (m_hWndTop != NULL && ::IsWindow(m_hWndTop))
        ::EnableWindow(m_hWndTop, TRUE);
    m_hWndTop = NULL;
}

// Returns the value given to EndDialog, the answerer's answer, or -1 if the template is missing,
// the object already has a window or creation fails.
INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATE lpTemplate = m_lpDialogTemplate;
    DWORD cbTemplate = 0;
    HINSTANCE hInst = AfxGetResourceHandle();
    // A template name wins over a handle, and a handle over a plain pointer.
    if (m_lpszTemplateName != NULL)
    {
        hInst = AfxFindDialogTemplate(m_lpszTemplateName, &lpTemplate, &cbTemplate);
        if (hInst == NULL)
            return -1;
    }
    else if (m_hDialogTemplate != NULL)
    {
        lpTemplate = static_cast<LPCDLGTEMPLATE>(::LockResource(m_hDialogTemplate));
    }
    // Tested before any window is disabled, so this return has nothing to restore.
    if (lpTemplate == NULL || m_hWnd != NULL)
        return -1;

    HWND hWndOwner = PreModal();
    BOOL bEnableOwner = FALSE;
    // An owner that was already disabled, perhaps by another modal dialog, is not enabled again at
    // the end.
    if (hWndOwner != NULL && ::IsWindowEnabled(hWndOwner))
    {
        ::EnableWindow(hWndOwner, FALSE);
        bEnableOwner = TRUE;
    }

    // EndDialog from OnInitDialog clears the flag before any loop runs.
    m_nModalResult = -1;
    // Set before creation because OnInitDialog runs inside CreateDlgIndirect.
    m_nFlags |= WF_CONTINUEMODAL;
    INT_PTR nResult = -1;
    if (CreateDlgIndirect(lpTemplate, cbTemplate, CWnd::FromHandle(hWndOwner), hInst))
    {
        BOOL bAnswered = FALSE;
        IModalAnswerer* pAnswerer = AfxGetModalAnswerer();
        // The answerer is asked after OnInitDialog, so it sees a filled dialog, and only if that
        // handler has not ended it.
        if (pAnswerer != NULL && (m_nFlags & WF_CONTINUEMODAL))
        {
            INT_PTR nAnswer = IDCANCEL;
            if (pAnswerer->OnDoModal(this, m_lpszTemplateName, &nAnswer))
            {
                bAnswered = TRUE;
                // The answerer may have closed the dialog itself, in which case the loop is
                // already ended. Its answer is the result either way.
                if (m_nFlags & WF_CONTINUEMODAL)
                    EndModalLoop((int)nAnswer);
                nResult = nAnswer;
            }
        }
        if (!bAnswered)
        {
            // If OnInitDialog ended the dialog, the loop is skipped and the result stored then is
            // returned.
            if ((m_nFlags & WF_CONTINUEMODAL) && m_hWnd != NULL)
            {
                // The window is shown once the message queue is idle, so a template without
                // WS_VISIBLE still appears. DS_NOIDLEMSG stops the idle messages to the owner.
                DWORD dwFlags = MLF_SHOWONIDLE;
                if (GetStyle() & DS_NOIDLEMSG)
                    dwFlags |= MLF_NOIDLEMSG;
                RunModalLoop(dwFlags);
            }
            nResult = m_nModalResult;
        }
        // Hide before the owner comes back, so the owner is activated, not another window.
        if (m_hWnd != NULL)
            SetWindowPos(NULL, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~WF_CONTINUEMODAL;

    // The owner is enabled before the dialog is destroyed: a disabled window cannot take the
    // activation, which would then pass to some other window.
    if (bEnableOwner)
        ::EnableWindow(hWndOwner, TRUE);
    if (hWndOwner != NULL && m_hWnd != NULL && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hWndOwner);
    if (m_hWnd != NULL)
        DestroyWindow();
    PostModal();
    return nResult;
}

// During OnInitDialog only WF_CONTINUEMODAL is set, during the loop also WF_MODALLOOP; either one
// needs the loop ended. For a modeless dialog just the system call is made. DoModal destroys the
// window afterwards.
void CDialog::EndDialog(int nResult)
{
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    if (m_hWnd != NULL)
        ::EndDialog(m_hWnd, nResult);
}

// ---- Operations ---------------------------------------------------------------------------

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    ::MapDialogRect(m_hWnd, lpRect);
}

// With a zero last parameter, WM_NEXTDLGCTL moves the focus by tab order: 0 goes forward, 1 goes
// back.
void CDialog::NextDlgCtrl() const
{
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    // The last parameter 1 says that the first one is a window handle. The message also keeps the
    // default button's border right, which a bare SetFocus would not.
    HWND hWndCtrl = pWndCtrl->GetSafeHwnd();
    if (hWndCtrl != NULL)
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hWndCtrl), 1);
}

void CDialog::SetDefID(UINT nID)
{
    ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const
{
    // The low word is the id and the high word is DC_HASDEFID, so callers need LOWORD to get the
    // id; 0 means there is no default button.
    return (DWORD)::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0);
}

// The block is stored under the same name as the dialog template. A missing or empty one counts as
// success.
BOOL CDialog::ExecuteDlgInit(LPCTSTR lpszResourceName)
{
    if (lpszResourceName == NULL)
        return TRUE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_DLGINIT);
    std::wstring strName;
    LPCWSTR lpszName;
    if (IS_INTRESOURCE(lpszResourceName))
    {
        lpszName = MAKEINTRESOURCEW(LOWORD(reinterpret_cast<ULONG_PTR>(lpszResourceName)));
    }
    else
    {
        strName = AfxGbkToWide(lpszResourceName);
        lpszName = strName.c_str();
    }
    HRSRC hResource = ::FindResourceW(hInst, lpszName, MAKEINTRESOURCEW(240));
    if (hResource == NULL)
        return TRUE; // no initial strings for this dialog
    HGLOBAL hData = ::LoadResource(hInst, hResource);
    void* pData = hData != NULL ? ::LockResource(hData) : NULL;
    DWORD cbData = ::SizeofResource(hInst, hResource);
    if (pData == NULL || cbData == 0)
        return TRUE;
    // Passing the real size makes the walk check each entry against the end of the resource.
    return ExecuteDlgInit(pData, cbData);
}

BOOL CDialog::ExecuteDlgInit(LPVOID lpResource, DWORD cbResource)
{
    if (lpResource == NULL)
        return TRUE;
    // Entries: WORD control id, WORD message, DWORD data length, data; a
    // zero id ends the block. The messages are the 16-bit list and combo
    // box "add string" codes; the data is a GBK text.
    const BYTE* p = static_cast<const BYTE*>(lpResource);
    // With size 0 the count starts at the largest value, so only the zero id ends the walk in
    // practice.
    size_t cbLeft = cbResource != 0 ? cbResource : (size_t)-1;
    BOOL bSuccess = TRUE;
    for (;;)
    {
        WORD nIDC;
        if (cbLeft < 2)
            return cbResource == 0 ? FALSE : TRUE; // a sized block may end without its zero
        // Copied bytewise because entries need not be aligned: a first entry with 5 data bytes
        // puts the next one at offset 13.
        memcpy(&nIDC, p, 2);
        if (nIDC == 0)
            break;
        if (cbLeft < 8)
            return FALSE;
        WORD nMsg;
        DWORD cbEntry;
        memcpy(&nMsg, p + 2, 2);
        memcpy(&cbEntry, p + 4, 4);
        p += 8;
        cbLeft -= 8;
        // The header is already taken off cbLeft, so this compares the data alone and no sum can
        // overflow.
        if (cbEntry > cbLeft)
            return FALSE;
        // Other messages become 0 and are not sent, but their data is still stepped over.
        UINT nMsgNow = nMsg == 0x0401 ? LB_ADDSTRING : nMsg == 0x0403 ? CB_ADDSTRING : 0;
        HWND hWndCtrl = ::GetDlgItem(m_hWnd, nIDC);
        if (nMsgNow != 0 && hWndCtrl != NULL)
        {
            size_t nLength = 0;
            // The text ends at its zero or at the entry's end, whichever comes first. Data of "AB"
            // plus a zero has cbEntry 3 and gives nLength 2.
            while (nLength < cbEntry && p[nLength] != 0)
                ++nLength;
            std::wstring strText = AfxGbkToWide(reinterpret_cast<const char*>(p), (int)nLength);
            LRESULT lResult = ::SendMessageW(hWndCtrl, nMsgNow, 0, (LPARAM)strText.c_str());
            // The combo box error codes have the same values, so one test serves both. The
            // remaining entries are still added after a failure.
            if (lResult == LB_ERR || lResult == LB_ERRSPACE)
                bSuccess = FALSE;
        }
        // Steps by the stored length, not by nLength, or the terminating zero would be read as the
        // next entry.
        p += cbEntry;
        cbLeft -= cbEntry;
    }
    return bSuccess;
}

// ---- Data exchange ------------------------------------------------------------------------

void CDialog::DoDataExchange(CDataExchange*) {}

// TRUE moves the controls' contents into the members and validates them, FALSE fills the controls
// from the members. FALSE as a result means the exchange failed.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    return AfxRunDataExchange(this, bSaveAndValidate, &CallDoDataExchange);
}

// ---- Overridables -------------------------------------------------------------------------

BOOL CDialog::OnInitDialog()
{
    // The strings go in before UpdateData, so the exchange can select entries that already exist.
    BOOL bDlgInit = m_lpDialogInit != NULL ? ExecuteDlgInit(m_lpDialogInit) : ExecuteDlgInit(m_lpszTemplateName);
    if (!bDlgInit)
    {
        EndDialog(-1);
        return FALSE;
    }
    if (!UpdateData(FALSE))
    {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnSetFont(CFont*) {}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return; // the prompt was shown; the focus is on the field
    EndDialog(IDOK);
}

// Closes without UpdateData, so the members keep their old values.
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// OnSetFont is told of the font first; Default then passes the message on to the normal handling.
LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM)
{
    OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
    return Default();
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Escape in a multi-line edit: the edit would take it for itself.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CANCEL) &&
        (::GetWindowLongW(pMsg->hwnd, GWL_STYLE) & ES_MULTILINE) && ::IsChild(m_hWnd, pMsg->hwnd))
    {
        // The ES_MULTILINE bit means something else in other window classes, so the class name
        // must be checked too. A name cut to fit the buffer is too long to equal "Edit".
        wchar_t szClass[16];
        if (::GetClassNameW(pMsg->hwnd, szClass, 16) != 0 && lstrcmpiW(szClass, L"Edit") == 0)
        {
            HWND hWndCancel = ::GetDlgItem(m_hWnd, IDCANCEL);
            // A dialog without a cancel button can still be cancelled. If the button is disabled,
            // the key goes on to the normal input handling.
            if (hWndCancel == NULL || ::IsWindowEnabled(hWndCancel))
            {
                ::SendMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }
        }
    }
    // Tab, arrows, Enter, Escape and mnemonics for this dialog's controls.
    return PreTranslateInput(pMsg);
}

// Offers a command to the dialog's own handlers, then the parent or owner, then the thread, and
// stops at the first that takes it. Command 0x8001 can travel the whole way; IDOK goes no further
// than the dialog.
BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Control notifications, control ids and system commands stay here.
    if ((nCode != CN_COMMAND && nCode != (int)CN_UPDATE_COMMAND_UI) || !IsCommandId(nID))
        return FALSE;
    CWnd* pOwner = GetParent();
    // The comparison with this prevents endless recursion.
    if (pOwner != NULL && pOwner != this && pOwner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinThread* pThread = AfxGetThread();
    return pThread != NULL && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
