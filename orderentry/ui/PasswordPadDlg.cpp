/*
 * Runs the on-screen keypad: each key press appends a digit to the typed text and writes the whole
 * text into a field of the login dialog. Opening the pad fills the shared table g_PadKeys, in
 * shuffled order when g_RandomKey is set; the buttons draw from that table and AppendKey types
 * from it, so picture and digit agree. The pad frees the table's bitmaps when its window is
 * destroyed. OK leaves the text in the login field, Cancel takes it back.
 */
#include "PasswordPadDlg.h"

#include "CantrelGlobals.h"
#include "ResourceChain.h"
#include "ResourceHandle.h"
#include "TradeUtil.h"

#include <bcrypt.h>

// One table for the whole program, refilled by each pad that opens, so it serves one open pad at a
// time.
PadKey g_PadKeys[10] = {};

namespace
{
PFN_PAD_RANDOM s_pfnPadRandom = nullptr;

// The first and last key button.
const UINT PAD_FIRST_KEY = 1163;
// The message map repeats both numbers as literals, and 1172 - 1163 + 1 = 10 is the size of
// g_PadKeys and m_keys: change them together.
const UINT PAD_LAST_KEY = 1172;
}

void Gf_SetPadRandomSource(PFN_PAD_RANDOM pfnRandom)
{
    s_pfnPadRandom = pfnRandom;
}

unsigned int Gf_PadRandom()
{
    if (s_pfnPadRandom != nullptr)
        return s_pfnPadRandom();
    // The layout must not be guessable: never a time-seeded generator.
    unsigned int nValue = 0;
    // The flag for the system's preferred generator requires the null algorithm handle; 0 means
    // success.
    if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&nValue), sizeof(nValue), BCRYPT_USE_SYSTEM_PREFERRED_RNG) !=
        0)
    {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        nValue = (unsigned int)(counter.QuadPart ^ (counter.QuadPart >> 32));
    }
    return nValue;
}

UINT Gf_PadDigitBitmap(int nDigit)
{
    static const UINT s_ids[10] = {IDB_DIGIT_0, IDB_DIGIT_1, IDB_DIGIT_2, IDB_DIGIT_3, IDB_DIGIT_4,
                                   IDB_DIGIT_5, IDB_DIGIT_6, IDB_DIGIT_7, IDB_DIGIT_8, IDB_DIGIT_9};
    return nDigit >= 0 && nDigit <= 9 ? s_ids[nDigit] : 0;
}

// The caller owns the returned bitmap and has to delete it; NULL when neither module has it.
HBITMAP Gf_LoadPadBitmap(UINT nID)
{
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nID), RT_BITMAP);
    HBITMAP hBitmap = hInst != nullptr ? LoadBitmapW(hInst, MAKEINTRESOURCEW(nID)) : nullptr;
    if (hBitmap == nullptr)
        hBitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nID));
    return hBitmap;
}

// ---- CPadButton -----------------------------------------------------------------------------------

CPadButton::CPadButton() : m_hKeypad(nullptr) {}

// Frees just the button's own keypad picture; the digit bitmaps belong to g_PadKeys and are freed
// by the dialog.
CPadButton::~CPadButton()
{
    if (m_hKeypad != nullptr)
        DeleteObject(m_hKeypad);
}

void CPadButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    HDC hDC = lpDrawItemStruct->hDC;
    RECT rect = lpDrawItemStruct->rcItem;
    UINT nState = DFCS_BUTTONPUSH;
    if (lpDrawItemStruct->itemState & ODS_SELECTED)
        nState |= DFCS_PUSHED;
    DrawFrameControl(hDC, &rect, DFC_BUTTON, nState);

    HBITMAP hBitmap = nullptr;
    POINT source = {0, 0};
    SIZE size = {32, 24};
    const UINT nID = lpDrawItemStruct->CtlID;
    if (nID >= PAD_FIRST_KEY && nID <= PAD_LAST_KEY)
    {
        // Button 1165 shows entry 1165 - 1163 = 2.
        hBitmap = g_PadKeys[nID - PAD_FIRST_KEY].m_hBitmap;
    }
    else if (nID == IDC_LOGIN_PASSWORD_PAD || nID == IDC_LOGIN_IDENTITY_PAD)
    {
        // Loaded at the first drawing and kept until the button goes.
        if (m_hKeypad == nullptr)
            m_hKeypad = Gf_LoadPadBitmap(IDB_KEYPAD);
        hBitmap = m_hKeypad;
        // The middle of the 32 by 24 picture: 8 + 16 + 8 = 32 across and 6 + 12 + 6 = 24 down.
        source = {8, 6};
        size = {16, 12};
    }
    // Without a bitmap the button keeps its plain frame.
    if (hBitmap == nullptr)
        return;
    HDC hMemDC = CreateCompatibleDC(hDC);
    if (hMemDC == nullptr)
        return;
    HGDIOBJ hOld = SelectObject(hMemDC, hBitmap);
    const int nOldMode = SetStretchBltMode(hDC, COLORONCOLOR);
    // Leaves a margin of 2 pixels on each side, so a 36 by 28 button shows the 32 by 24 digit
    // unscaled. SRCAND lets the button face show through the white parts of the bitmap.
    StretchBlt(hDC, rect.left + 2, rect.top + 2, (rect.right - rect.left) - 4, (rect.bottom - rect.top) - 4, hMemDC,
               source.x, source.y, size.cx, size.cy, SRCAND);
    SetStretchBltMode(hDC, nOldMode);
    // The bitmap must leave the DC before it can be deleted elsewhere.
    SelectObject(hMemDC, hOld);
    DeleteDC(hMemDC);
}

// ---- CPasswordPadDlg ------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CPasswordPadDlg, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, 1163, 1172, OnKey)
    // A key pressed twice quickly: the second press comes as a double click.
    ON_CONTROL_RANGE(BN_DOUBLECLICKED, 1163, 1172, OnKey)
    ON_BN_CLICKED(IDC_PAD_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_PAD_BACK, OnBack)
    ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

CPasswordPadDlg::CPasswordPadDlg(WORD nMode, CWnd* pParent) : CDialog(IDD, pParent), m_nMode(nMode) {}

CPasswordPadDlg::~CPasswordPadDlg()
{
    Forget();
}

CWnd* CPasswordPadDlg::Target() const
{
    if (m_pParentWnd == nullptr || m_pParentWnd->GetSafeHwnd() == nullptr)
        return nullptr;
    return m_pParentWnd->GetDlgItem(m_nMode == 0 ? IDC_LOGIN_PASSWORD : IDC_LOGIN_IDENTITY);
}

void CPasswordPadDlg::ShowTyped()
{
    if (CWnd* pTarget = Target())
        pTarget->SetWindowText(m_strTyped);
}

// Opening, clearing, OK, Cancel and the destructor all drop the typed text through here.
void CPasswordPadDlg::Forget()
{
    Gf_ForgetSecret(m_strTyped);
}

BOOL CPasswordPadDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // 1. and 2.
    Forget();
    // Bitmaps left in the table are freed before the entries are overwritten, or their handles
    // would be lost.
    for (PadKey& key : g_PadKeys)
    {
        if (key.m_hBitmap != nullptr)
            DeleteObject(key.m_hBitmap);
        key = PadKey{};
    }
    ShowTyped();
    // 3. Beside the login dialog, keeping the size.
    if (m_pParentWnd != nullptr && m_pParentWnd->GetSafeHwnd() != nullptr)
    {
        CRect parent, own;
        m_pParentWnd->GetWindowRect(&parent);
        GetWindowRect(&own);
        // The offset depends on the field served: with the login dialog at (300, 100) the pad
        // opens at (500, 230) for mode 0 and at (500, 260) otherwise.
        SetWindowPos(nullptr, parent.left + 200, parent.top + (m_nMode == 0 ? 130 : 160), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // 4. Entry k shows digit k unless the keys are shuffled.
    int anDigits[10];
    for (int k = 0; k < 10; k++)
        anDigits[k] = k;
    if (g_RandomKey != 0)
    {
        // Draws without putting back, so each digit lands on exactly one key. If r is 3 twice at
        // the start, entry 0 gets digit 3, the pool closes to 0, 1, 2, 4 to 9, and entry 1 gets
        // digit 4. nPool runs from 10 down to 1, so the remainder never divides by zero.
        int anPool[10];
        int nPool = 10;
        for (int k = 0; k < 10; k++)
            anPool[k] = k;
        for (int k = 0; k < 10; k++)
        {
            const int r = (int)(Gf_PadRandom() % (unsigned int)nPool);
            anDigits[k] = anPool[r];
            for (int j = r; j < nPool - 1; j++)
                anPool[j] = anPool[j + 1];
            nPool--;
        }
    }
    for (int k = 0; k < 10; k++)
    {
        // Text and bitmap must come from the same digit, or a key would type something other than
        // it shows.
        g_PadKeys[k].m_szText[0] = (char)('0' + anDigits[k]);
        g_PadKeys[k].m_szText[1] = '\0';
        g_PadKeys[k].m_hBitmap = Gf_LoadPadBitmap(Gf_PadDigitBitmap(anDigits[k]));
    }
    // 5.
    for (int k = 0; k < 10; k++)
    {
        if (m_keys[k].GetSafeHwnd() == nullptr)
            m_keys[k].SubclassDlgItem(PAD_FIRST_KEY + k, this);
        // Owner drawing is what makes Windows call DrawItem; it is switched on after the table is
        // filled, as the redraw reads the bitmaps.
        m_keys[k].SetButtonStyle(BS_OWNERDRAW, TRUE);
    }
    return TRUE;
}

void CPasswordPadDlg::AppendKey(int nEntry)
{
    // A tenth character is still taken at length 9; at length 10 further keys are ignored.
    if (nEntry < 0 || nEntry > 9 || m_strTyped.GetLength() > MAX_TEXT - 1)
        return;
    m_strTyped += g_PadKeys[nEntry].m_szText;
    ShowTyped();
}

void CPasswordPadDlg::OnKey(UINT nID)
{
    AppendKey((int)(nID - PAD_FIRST_KEY));
}

void CPasswordPadDlg::OnClear()
{
    if (m_strTyped.IsEmpty())
        return;
    Forget();
    ShowTyped();
}

void CPasswordPadDlg::OnBack()
{
    if (m_strTyped.IsEmpty())
        return;
    // A key adds exactly one character, so cutting one undoes one press.
    m_strTyped = m_strTyped.Left(m_strTyped.GetLength() - 1);
    ShowTyped();
}

void CPasswordPadDlg::OnOK()
{
    // The target field keeps the typed text.
    Forget();
    EndDialog(IDOK);
}

void CPasswordPadDlg::OnCancel()
{
    // Forgotten first and shown after, so the login field loses the cancelled entry too; OnOK
    // leaves out the second step.
    Forget();
    ShowTyped();
    EndDialog(IDCANCEL);
}

void CPasswordPadDlg::OnDestroy()
{
    for (PadKey& key : g_PadKeys)
    {
        if (key.m_hBitmap != nullptr)
            DeleteObject(key.m_hBitmap);
        // Cleared so that the next pad's OnInitDialog does not delete the same handle again.
        key.m_hBitmap = nullptr;
    }
    CDialog::OnDestroy();
}
