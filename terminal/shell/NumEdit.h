#pragma once
// CNumEdit: an edit control that accepts only the character classes of its
// mode; in integer mode (exactly NUMEDIT_INTEGER) and decimal mode (exactly
// NUMEDIT_DECIMAL) it keeps the number at or below its maximum while the user
// types, and steps it up and down on WM_VSCROLL (a spin button's line up and
// line down). Refused input sends the parent WM_COMMAND with the notification
// NUMEDIT_REFUSED and beeps unless the parent answers -1.
#include "Edit.h"

// Character classes of a typed character; control characters are in every class.
const WORD NUMEDIT_NUMBER = 0x0001; // digits, '-' and '.'
const WORD NUMEDIT_LETTER = 0x0002; // A-Z, a-z
const WORD NUMEDIT_OTHER = 0x0004;  // every other printable character, double-byte ones too
const WORD NUMEDIT_SPACE = 0x0008;
// The two modes with a maximum and a spin.
const WORD NUMEDIT_INTEGER = 0x0001;
const WORD NUMEDIT_DECIMAL = 0x0011;
// The notification code of a refusal.
const WORD NUMEDIT_REFUSED = 0x8000;

// The standard beep of a refusal goes through one function, which a test
// replaces (NULL puts the standard beep back); the previous one comes back.
typedef void (*PFN_NUMEDIT_BEEP)();
PFN_NUMEDIT_BEEP Gf_SetNumEditBeep(PFN_NUMEDIT_BEEP pfnBeep);

class CNumEdit : public CEdit
{
public:
    CNumEdit();

    BOOL SubclassDlgItem(UINT nID, CWnd* pParent, WORD wMode);
    // The window style is the high word of dwStyle, the mode its low word.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void SetMode(WORD wMode) { m_wMode = wMode; }
    WORD GetMode() const { return m_wMode; }
    // Stored only when the mode has bit 0x01 or 0x10.
    void SetRange(double fMin, double fMax, int nDecimals);
    void GetRange(double& fMin, double& fMax) const;
    int GetDecimals() const { return m_nDecimals; }
    // The number of the text in integer or decimal mode; bValid 0 otherwise
    // or for an empty text.
    double GetValue(BOOL& bValid) const;

    // The class of a character typed into the current text.
    WORD GetCharClass(UINT nChar) const;

    virtual void OnRefuse();

protected:
    WORD m_wMode;
    double m_fMin;
    double m_fMax;
    int m_nDecimals;

    BOOL IsNumberMode() const { return m_wMode == NUMEDIT_INTEGER || m_wMode == NUMEDIT_DECIMAL; }
    void Step(int nStep);

    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()
};
