#pragma once
// CKJJ: page "&E快捷键" (dialog 196) of the main sheet. The digit keys "0"
// to "9" are bound to futures varieties: a variety code (the letters that
// begin the contract codes of one commodity) and a name, kept in sections
// [Variety key] and [Variety name] of Cantrel.ini.
#include "ListCtrl.h"
#include "CantrelIds.h"
#include "OrderPageIds.h"
#include "TradePage.h"

#define KJJ_TEXT_HINT "设置快捷键"

class CKJJ : public CTradePage
{
    DECLARE_DYNCREATE(CKJJ)
public:
    CKJJ();
    ~CKJJ() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnSetActive() override;

    afx_msg void OnListDblClk(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnConfirm();
    afx_msg void OnSize(UINT nType, int cx, int cy);

    CListCtrl m_list; // 1293

protected:
    // The list from 160 right of the left edge and 8 below the top to 4
    // inside the right and bottom edges.
    void PlaceList(int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

// Values of one digit key (0 .. 9) of the two sections, at most 127
// characters each.
CString Gf_ReadVarietyKey(int nDigit);
CString Gf_ReadVarietyName(int nDigit);

// Among the keys "0" .. "9" of [Variety key] the longest non-empty value
// that begins the contract code (case ignored; the lower key on equal
// length); the value of the same key of [Variety name] goes into the
// 128-byte buffer, empty when no key matches.
void Gf_ExpandVarietyKey(LPCTSTR pszContract, char* pszName);
