#pragma once
// The group editing dialogs: the title group dialog (the columns of a title
// group), the goods group dialog (the goods of a goods group, candidates
// filtered by exchange, kind and category, goods typed by code) and the custom
// index dialog (up to five goods of the index ticker, kept in [IndexCode] of
// the user settings). They share one two-list editing scheme: the candidates
// on one side, the chosen items in order on the other. The title and goods
// dialogs only collect the result; whoever opened them writes it into the group.
#include "ByteArray.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "ListBox.h"
#include "NumEdit.h"
#include "String.h"
#include "WordArray.h"

#include <vector>

class CTitleGroupItem;
class CGoodsGroupItem;
class CGroupManager;
struct CGoodsMainInfo;

// Fixed texts of the dialogs.
extern const char GROUP_KIND_WORD_TITLE[]; // "抬头"
extern const char GROUP_KIND_WORD_GOODS[]; // "商品"
extern const char GOODS_NOT_FOUND_TEXT[];  // "无法找到指定商品!"

// The beep of a refused move or typed goods goes through one function, which a
// test replaces (NULL puts the standard beep back); the previous one comes back.
typedef void (*PFN_GROUP_DIALOG_BEEP)();
PFN_GROUP_DIALOG_BEEP Gf_SetGroupDialogBeep(PFN_GROUP_DIALOG_BEEP pfnBeep);
void Gf_GroupDialogBeep();

// A goods as the lists show it: code left-aligned in 10 characters, then the
// name ("%-10s%s"); an id without a record as an empty name in 12 characters.
CString Gf_GoodsListText(WORD wGoodsId);
CString Gf_GoodsListText(const CGoodsMainInfo* pInfo);

// ---- The title group dialog -------------------------------------------------------------------

class CTitleGroupDlg : public CDialog
{
public:
    // pGroup NULL: a new group. nIDTemplate 1646 for title groups.
    CTitleGroupDlg(CTitleGroupItem* pGroup, UINT nIDTemplate, CWnd* pParent = NULL);
    virtual ~CTitleGroupDlg();
    // OK takes what the dialog holds and closes.
    virtual void OnOK() override;

    void GetResult(CString& strName, CWordArray& aIds) const;
    // The manager whose names a new group must not take (default: the
    // program's manager of the dialog's kind).
    void SetManager(CGroupManager* pManager) { m_pManager = pManager; }
    // The name a new group starts with.
    void SetName(LPCTSTR lpszName) { m_strName = lpszName; }

    // Members, in order.
    CListBox m_lbChosen;
    CListBox m_lbSource;
    CString m_strName;
    int m_bModify;
    CNumEdit m_edName;
    CWordArray m_aSourceIds;
    CTitleGroupItem* m_pGroup;
    CWordArray m_aChosenIds;

    // ---- The two-list editing ----
    // The first selected chosen item, or the end of the list.
    int GetInsertionPoint() const;
    // Inserts a text and its id at a position unless the text is already
    // chosen; TRUE when inserted.
    BOOL InsertChosen(int nIndex, const CString& strText, WORD wId);
    // The indexes of the selected items of a list, in order.
    static std::vector<int> GetSelection(const CListBox& list);
    void AddSelected();
    void AddAll();
    void RemoveSelected();
    void ClearChosen();
    void MoveUp();
    void MoveDown();

protected:
    CGroupManager* m_pManager;

    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    // The kind word of the dialog's messages.
    virtual LPCTSTR GetKindWord() const { return GROUP_KIND_WORD_TITLE; }
    virtual CGroupManager* GetManager() const;
    // The name checks of a new group; FALSE (with the message shown) when refused.
    BOOL CheckNewName();
    // Caption, name label and name controls for a new or an edited group.
    void ShowNameControls(LPCTSTR lpszEditCaption, LPCTSTR lpszNewCaption, UINT nLabelId);
    // Redrawing of both lists off and on around a change.
    void SetListsRedraw(BOOL bRedraw);
    void MoveChosenItem(int nFrom, int nTo);

    afx_msg void OnAdd();
    afx_msg void OnAddAll();
    afx_msg void OnRemove();
    afx_msg void OnClear();
    afx_msg void OnUp();
    afx_msg void OnDown();
    DECLARE_MESSAGE_MAP()
};

// ---- The goods group dialog -------------------------------------------------------------------

#pragma pack(push, 1)
// A record of the kind list ('e'/5) and of the category list ('e'/4).
struct GoodsKindRecord
{
    BYTE m_byKind;
    char m_szName[7];
};
struct GoodsCategoryRecord
{
    short m_nCategory;
    char m_szName[12];
};
#pragma pack(pop)
static_assert(sizeof(GoodsKindRecord) == 8, "kind record");
static_assert(sizeof(GoodsCategoryRecord) == 14, "category record");

// Reads the records of an 'e'/5 or 'e'/4 reply (nReceived bytes): FALSE when the
// reply does not repeat the request's kind and sub-kind; the count of whole
// records within both the reply's own length and the bytes received (kinds: at
// most 255).
BOOL Gf_ReadKindReply(const char* pReply, unsigned long nReceived, GoodsKindRecord*& pKinds, BYTE& nKinds);
BOOL Gf_ReadCategoryReply(const char* pReply, unsigned long nReceived, GoodsCategoryRecord*& pCategories,
                          WORD& nCategories);

class CGoodsGroupDlg : public CTitleGroupDlg
{
public:
    // pGroup NULL: a new group (template 1650).
    explicit CGoodsGroupDlg(CGoodsGroupItem* pGroup, CWnd* pParent = NULL);
    virtual ~CGoodsGroupDlg();
    // OK takes what the dialog holds and closes; Cancel frees the lists.
    virtual void OnOK() override;
    virtual void OnCancel() override;
    // Enter in the code box adds the typed goods.
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    void SetPresetGoods(const CWordArray* pIds) { m_pPresetGoods = pIds; }
    void GetResult(CString& strName, int& bFilter, CByteArray& aExchanges, CByteArray& aKinds, short& nFilterValue,
                   CWordArray& aIds) const;
    // 1 when every chosen goods that has a record is a stock goods.
    int IsAllStocks() const;
    // The board option as the edited group had it (key 249); 0 for a new group.
    int IsBoardGroup() const { return m_bBoard; }
    BYTE GetKeyByte() const { return m_nKeyByte; }

    // Members, in order.
    CComboBox m_cbCategory;
    CComboBox m_cbExchange;
    CComboBox m_cbKind;
    CString m_strCode;
    BYTE m_nKeyByte;
    CByteArray m_aExchangeCodes;
    GoodsKindRecord* m_pKinds;
    BYTE m_nKinds;
    GoodsCategoryRecord* m_pCategories;
    WORD m_nCategories;
    int m_bCategoryOn;
    int m_bFilter;
    CByteArray m_aResultExchanges;
    CByteArray m_aResultKinds;
    short m_nFilterValue;
    const CWordArray* m_pPresetGoods;

    // Refills the candidates from the exchange, kind and category chosen.
    void RefillCandidates();
    // Adds the goods typed into 1170.
    void AddTypedGoods();
    // Sorts the chosen goods by code.
    void SortChosen();

protected:
    int m_bBoard;

    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual LPCTSTR GetKindWord() const override { return GROUP_KIND_WORD_GOODS; }
    virtual CGroupManager* GetManager() const override;
    // The two category lists from the server; FALSE when the dialog must close.
    BOOL LoadCategoryLists();
    void FreeRecords();
    void UpdateCategoryFilter();

    afx_msg void OnExchangeChange();
    afx_msg void OnFilterChange();
    afx_msg void OnAddCode();
    afx_msg void OnSort();
    afx_msg void OnFilterCheck();
    DECLARE_MESSAGE_MAP()
};

// ---- The custom index dialog ------------------------------------------------------------------

const int INDEX_CODE_MAX = 5;

class CIndexCodeDlg : public CTitleGroupDlg
{
public:
    explicit CIndexCodeDlg(CWnd* pParent = NULL);
    // OK takes what the dialog holds and closes.
    virtual void OnOK() override;

    CComboBox m_cbExchange;
    CByteArray m_aExchangeCodes;

    // Refills the candidates with the goods of the chosen exchange, sorted.
    void RefillCandidates();

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    // TRUE when nAdding more goods would make more than five.
    BOOL IsOverLimit(int nAdding) const;

    afx_msg void OnExchangeChange();
    afx_msg void OnIndexAdd();
    afx_msg void OnIndexAddAll();
    afx_msg void OnSourceSelChange();
    DECLARE_MESSAGE_MAP()
};

// Fills a combo box with the exchanges sorted by name and their codes.
void Gf_FillExchangeCombo(CComboBox& combo, CByteArray& aCodes);
// The goods of an exchange (and a kind and category, -1 for any) sorted by
// "%-10s%s#%d" into a list, their ids into aIds.
void Gf_FillGoodsCandidates(CListBox& list, CWordArray& aIds, BYTE byExchange, int nKind, int nCategory);
