#pragma once
// The on-screen password keypad of the login dialog, its shared key table
// and the owner-drawn button that shows a key's digit bitmap (also used for
// the login dialog's two keypad buttons).
#include "Button.h"
#include "CantrelIds.h"
#include "Dialog.h"
#include "String.h"

// One key of the keypad: the bitmap of its digit and the digit's text.
struct PadKey
{
    HBITMAP m_hBitmap;
    char m_szText[2];
};
// The ten keys; entry k is shown on button 1163 + k.
extern PadKey g_PadKeys[10];

// The random source of the shuffle: by default the system's cryptographic
// generator. A test may set a function of its own (NULL: the system's).
typedef unsigned int (*PFN_PAD_RANDOM)();
void Gf_SetPadRandomSource(PFN_PAD_RANDOM pfnRandom);
unsigned int Gf_PadRandom();
// The bitmap resource of a digit ('0' 180, '1' 170, '9' 172, '2' to '8' 173 to 179).
UINT Gf_PadDigitBitmap(int nDigit);
// Loads a bitmap of the client's resources (the resource module, then the program).
HBITMAP Gf_LoadPadBitmap(UINT nID);

class CPadButton : public CButton
{
public:
    CPadButton();
    ~CPadButton() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

private:
    HBITMAP m_hKeypad; // bitmap 181 of the login dialog's keypad buttons
};

class CPasswordPadDlg : public CDialog
{
public:
    enum
    {
        IDD = IDD_PASSWORD_PAD
    };
    static const int MAX_TEXT = 10;

    // nMode 0 types into the login dialog's 1022, 1 into its 1216; pParent
    // is the login dialog.
    CPasswordPadDlg(WORD nMode, CWnd* pParent);
    ~CPasswordPadDlg() override;

    void AppendKey(int nEntry);
    const CString& GetTypedText() const { return m_strTyped; }

    WORD m_nMode;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnKey(UINT nID);
    afx_msg void OnClear();
    afx_msg void OnBack();
    afx_msg void OnDestroy();

private:
    void ShowTyped();
    void Forget();
    CWnd* Target() const;

    CString m_strTyped;
    CPadButton m_keys[10];

    DECLARE_MESSAGE_MAP()
};
