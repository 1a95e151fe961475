#pragma once
// CZorvanicColorDlg: the library's small dialog for the three prompt colours
// (background, text, light). Each row shows its colour in a swatch and a
// button that opens the framework's colour dialog. Its template is built in
// memory: the resource chain's ids belong to the language libraries.
#include "ZorvanicDefs.h"
#include "Dialog.h"

#include <vector>

class ZORVANIC_API CZorvanicColorDlg : public CDialog
{
public:
    // Control ids: the choose buttons and the swatches of the three colours.
    enum
    {
        IDC_CHOOSE_FIRST = 1001,
        IDC_SWATCH_FIRST = 1101,
        COLOR_COUNT = 3
    };

    CZorvanicColorDlg(COLORREF crBack, COLORREF crText, COLORREF crLight, CWnd* pParent = NULL);
    virtual ~CZorvanicColorDlg() override;

    // Background, text, light: what the dialog shows and, after OK, the choice.
    COLORREF m_crColors[COLOR_COUNT];

protected:
    std::vector<WORD> m_template;
    HBRUSH m_hBrushes[COLOR_COUNT];

    void Choose(int nColor);
    void UpdateBrush(int nColor);
    afx_msg void OnChooseBack() { Choose(0); }
    afx_msg void OnChooseText() { Choose(1); }
    afx_msg void OnChooseLight() { Choose(2); }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};
