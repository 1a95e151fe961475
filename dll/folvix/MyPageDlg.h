#pragma once
// The My Page organiser: removes, moves and adds the pages of the My Page tab.
// Its template (6001) comes from the host's language library. It changes the
// tab record's arrays and popup menu at once; page files are copied into and
// deleted from the Data directory at once.
#include "Dialog.h"
#include "FolvixDefs.h"
#include "ListBox.h"

#include <vector>

class CBCGTabInfo;

class FOLVIX_API CMyPageDlg : public CDialog
{
public:
    CMyPageDlg(CBCGTabInfo* pMyPageTab, int* pnEntryCount, UINT* pnLastMenuId, CWnd* pParent = NULL);

    CListBox m_lstPages;
    CBCGTabInfo* m_pMyPageTab;
    int* m_pnEntryCount;
    UINT* m_pnLastMenuId;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;

    afx_msg void OnRemoveAll();
    afx_msg void OnRemoveSelected();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnAddPage();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    BOOL HasMenu() const;
    // Position in the tab's arrays (and menu) of each list line.
    void MapEntries();
    void RemoveEntryAt(int nPosition);
    void RemoveLoneSeparator();
    void SwapEntries(int nLine, int nOtherLine);
    void ReportCount();
    // Deletes Data\<name>.pag when the name is a plain file name.
    void DeletePageFile(const CString& strName);
    std::vector<int> SelectedLines();

    std::vector<int> m_positions;
};
