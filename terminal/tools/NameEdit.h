#pragma once
// CNameEdit: the input filter of the formula editor's parameter fields, a
// numeric edit with a maximum length and an optional letter-first rule. In a
// full field only a selection lets a character (Backspace too) through; '.'
// is never typed, '-' only into an empty field or at its start.
#include "NumEdit.h"

class CNameEdit : public CNumEdit
{
public:
    CNameEdit();
    virtual ~CNameEdit();

    // -1: no maximum.
    void SetMaxLength(int nMaxLength) { m_nMaxLength = nMaxLength; }
    int GetMaxLength() const { return m_nMaxLength; }
    void SetLetterFirst(int bLetterFirst) { m_bLetterFirst = bLetterFirst; }
    int GetLetterFirst() const { return m_bLetterFirst; }

    // Whether the character typed into the present text and selection passes
    // this field's own rules (the mode and range of CNumEdit apply after).
    BOOL IsAllowed(UINT nChar, const CString& strText, int nSelStart, int nSelEnd) const;

protected:
    int m_nMaxLength;
    int m_bLetterFirst;
    // Inside CNumEdit::OnChar: the Backspace with which it undoes a value
    // above the maximum must not meet this field's own rules (a full field
    // refuses Backspace).
    BOOL m_bInNumberFilter;

    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};
