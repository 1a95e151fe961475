#pragma once
// CBatchGroupSelectDlg: dialog 152 "选择批量设置组", the picker with which a
// user chooses a batch group when an order names none. One line per group of
// g_BatchGroupList: its number and the sum of its members' lots.
#include "Dialog.h"
#include "OrderPageIds.h"

class CBatchGroupSelectDlg : public CDialog
{
public:
    explicit CBatchGroupSelectDlg(CWnd* pParent = nullptr);

    // The chosen line (0-based group index) after IDOK; -1 until then or
    // when no line was selected.
    int m_nSelected;

    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The line of one group: "%d      %d" with the group number and its lots.
CString Gf_BatchGroupLine(int nGroup);
