#pragma once
// COverlayGoodsDlg: the choice of one goods, by its group or by typing a code
// or the initials of a name, and for an overlay how the chosen goods combines
// with the chart's own (mode and ratio). The caller's group name, goods list
// and list position come back as the pane's goods-list members.
#include "CenteredDlg.h"
#include "ComboBox.h"
#include "String.h"
#include "WordArray.h"

struct CGoodsMainInfo;

// Overlay modes.
const BYTE OVERLAY_MODE_DIRECT = 0;
const BYTE OVERLAY_MODE_SUBTRACT = 1;
const BYTE OVERLAY_MODE_ADD = 2;
const BYTE OVERLAY_MODE_MULTIPLY = 3;
const BYTE OVERLAY_MODE_DIVIDE = 4;

class COverlayGoodsDlg : public CCenteredDlg
{
public:
    explicit COverlayGoodsDlg(CWnd* pParent);

    CString* m_pstrGroup;     // in: the group to show first; out: the chosen group
    CWordArray* m_pGoodsIds;  // out: the chosen group's goods ids
    int m_nGoodsIndex;        // in: the goods row to select first; out: position in *m_pGoodsIds
    CString m_strCode;        // the code box's text
    WORD m_wGoodsId;          // the chosen goods, 0xFFFF none
    BYTE m_byMode;            // OVERLAY_MODE_*
    int m_bHideMode;          // non-zero: no mode box
    CComboBox m_cbCode;
    float m_fRatio;
    CComboBox m_cbMode;

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnSelchangeGroupList();
    void OnSelchangeGoodsList();
    void OnSelchangeMode();
    void OnEditchangeCode();
    void OnDblclkGoodsList();

    // "%s\t(%s)" of the goods' name and code; empty for an unknown goods.
    static CString GoodsRowText(WORD wGoodsId);
    // Every character a letter (and at least one).
    static BOOL IsAllLetters(const CString& strText);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    // Selects the goods' group (when listed and bSelectGroup), refills the goods
    // list, selects the goods' row and takes the goods. FALSE when its group is not listed.
    BOOL ShowGoodsInGroup(const CGoodsMainInfo* pInfo, BOOL bSelectGroup);
    // The code box's edit text with the caret at its end.
    void SetCodeText(const CString& strText);

    DECLARE_MESSAGE_MAP()
};
