#pragma once
// CDigitEdit: an edit for an amount. It takes digits, one sign in front,
// one decimal point and at most m_nDecimals digits after the point; every
// other character is dropped before the edit sees it.
#include "Edit.h"
#include "String.h"

class CDigitEdit : public CEdit
{
public:
    CDigitEdit();
    ~CDigitEdit() override;

    // Most digits accepted after the decimal point.
    int m_nDecimals;

    // Whether the character may go into the text with the selection from
    // nStart to nEnd (byte offsets).
    static BOOL IsCharAccepted(UINT nChar, const CString& strText, int nStart, int nEnd, int nDecimals);

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};
