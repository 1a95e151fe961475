/*
 * Edits the saved news queries, or runs one at once against a news pane. The text of code.dat is
 * loaded when the dialog opens and feeds the category tree and the item list, from which codes are
 * put into the query's expression. m_nMode steers it: 0 is a new query, 1 an existing one, 2 the
 * instant query. OK puts a query into the list in memory and leaves the dialog open; the list is
 * written when the dialog is closed through OnCancel. m_arQueryIndexes links positions in the name
 * box to indexes in g_NewsQueries and must change together with both.
 */
#include "NewsQueryDlg.h"

#include "DataExchange.h"
#include "GoodsMainInfo.h"
#include "GoodsManager.h"
#include "ModalAnswerer.h"
#include "NewsCodeText.h"
#include "NewsDialogs.h"
#include "NewsDirectory.h"
#include "NewsIds.h"
#include "File.h"
#include "NewsManager.h"
#include "NewsPane.h"
#include "NewsText.h"
#include "PaneServices.h"
#include "Query.h"
#include "QuoteIds.h"
#include "ShellIds.h"
#include "Ulvestra.h"
#include "WinApp.h"

#include <ctype.h>
#include <string.h>

namespace
{
// At most nSize - 1 bytes of the text, ending on a whole character.
CString CutText(const CString& str, int nSize)
{
    // nSize counts the terminating zero, so it must be at least 1.
    std::vector<char> buffer((size_t)nSize, 0);
    Gf_CopyNewsText(str, str.GetLength(), buffer.data(), nSize);
    return CString(buffer.data());
}

// The controls that make sense only for an advanced query; the two query modes switch them on and
// off together.
const UINT kExpressionButtons[] = {IDC_NQB_EXPRESSION, IDC_NQB_AND, IDC_NQB_OR, IDC_NQB_NOT, IDC_NQB_IMPORT,
                                   IDC_NQB_INSERT, IDC_NQB_TREE};
// Upper limit for the names offered while initials are typed.
const int MAX_SPELL_GOODS = 20;
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CNewsQueryDlg, CDialog)
    ON_NOTIFY(TVN_SELCHANGEDA, IDC_NQB_TREE, OnSelectCategory)
    ON_NOTIFY(TVN_SELCHANGEDW, IDC_NQB_TREE, OnSelectCategory)
    ON_BN_CLICKED(IDC_NQB_AND, OnAnd)
    ON_BN_CLICKED(IDC_NQB_NOT, OnNot)
    ON_BN_CLICKED(IDC_NQB_OR, OnOr)
    ON_BN_CLICKED(IDC_NQB_INSERT, OnInsertCode)
    ON_LBN_DBLCLK(IDC_NQB_ITEMS, OnInsertCode)
    ON_BN_CLICKED(IDC_NQB_LEVEL_UP, OnLevelUp)
    ON_BN_CLICKED(IDC_NQB_LEVEL_DOWN, OnLevelDown)
    ON_BN_CLICKED(IDC_NQB_IMPORT, OnImportExpr)
    ON_BN_CLICKED(IDC_NQB_RUN_NOW, OnRunNow)
    ON_BN_CLICKED(IDC_NQB_NEW, OnNewQuery)
    ON_BN_CLICKED(IDC_NQB_DELETE, OnDeleteQuery)
    ON_CBN_SELCHANGE(IDC_NQB_NAMES, OnSelectQuery)
    // The goods code box's own edit notifications: initials are looked up while typing.
    ON_CBN_EDITCHANGE(IDC_NQB_CODE, OnCodeEdit)
    ON_BN_CLICKED(IDC_NQB_SIMPLE, OnSimpleQuery)
    ON_BN_CLICKED(IDC_NQB_ADVANCED, OnAdvancedQuery)
END_MESSAGE_MAP()
// clang-format on

CNewsQueryDlg::CNewsQueryDlg(CWnd* pParent)
    : CDialog(IDD_NEWS_QUERY_BUILDER, pParent), m_pPane(NULL), m_nEditIndex(-1), m_strExpr("ALL"), m_bSimple(0),
      m_bAdvanced(0), m_nMode(0), m_nLevel(1), m_nMaxLevel(6), m_nChoice1(0), m_nChoice5(0), m_nChoice6(0),
      m_nChoice7(0), m_pCodeText(NULL), m_nCodeLength(0)
{
    m_szCodeFile[0] = 0;
}

CNewsQueryDlg::~CNewsQueryDlg()
{
    FreeCodeText();
}

// May be called repeatedly. Pointer and length are reset together because CNewsCodeText objects
// are built from the pair.
void CNewsQueryDlg::FreeCodeText()
{
    delete[] m_pCodeText;
    m_pCodeText = NULL;
    m_nCodeLength = 0;
}

// A box without a selection gives -1, which is answered with -1 like any position past the end.
int CNewsQueryDlg::GetQueryIndexOfPosition(int nPosition) const
{
    if (nPosition < 0 || nPosition >= (int)m_arQueryIndexes.size())
        return -1;
    return m_arQueryIndexes[(size_t)nPosition];
}

void CNewsQueryDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NQB_TREE, m_Tree);
    DDX_Control(pDX, IDC_NQB_ITEMS, m_ItemList);
    DDX_Control(pDX, IDC_NQB_CODE, m_CodeBox);
    DDX_Control(pDX, IDC_NQB_NAMES, m_NameBox);
    DDX_Text(pDX, IDC_NQB_KEYWORD, m_strKeyword);
    DDV_MaxChars(pDX, m_strKeyword, 80);
    DDX_Text(pDX, IDC_NQB_EXPRESSION, m_strExpr);
    DDV_MaxChars(pDX, m_strExpr, 80);
    DDX_Check(pDX, IDC_NQB_SIMPLE, m_bSimple);
    DDX_Check(pDX, IDC_NQB_ADVANCED, m_bAdvanced);
}

void CNewsQueryDlg::EnableControl(UINT nID, BOOL bEnable)
{
    if (CWnd* pWnd = GetDlgItem(nID))
        pWnd->EnableWindow(bEnable);
}

void CNewsQueryDlg::ShowControl(UINT nID, BOOL bShow)
{
    if (CWnd* pWnd = GetDlgItem(nID))
        pWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// The paths differ in what they leave: the instant query lists no saved names, an empty list of
// queries starts a new one, and otherwise the first query is selected.
BOOL CNewsQueryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    char szDirectory[NEWS_DIRECTORY_SIZE];
    GetNewsDirectory(szDirectory);
    CString strPath = szDirectory;
    strPath += "\\Config\\code.dat";
    Gf_CopyNewsText(strPath, strPath.GetLength(), m_szCodeFile, sizeof(m_szCodeFile));
    m_ExprEdit.SubclassDlgItem(IDC_NQB_EXPRESSION, this, NUMEDIT_LETTER | NUMEDIT_SPACE);
    m_nLevel = 1;
    CheckDlgButton(IDC_NQB_SIMPLE, BST_CHECKED);
    // m_bSimple is still 0 here, so the call really switches the controls to the simple state.
    ResetToSimpleQuery();
    CenterWindow();

    LoadCodeFile();

    // The mode has to be set before the dialog runs. The name box shows a fixed title and the
    // controls for saving are hidden.
    if (m_nMode == 2)
    {
        SetWindowText("即时查询");
        m_NameBox.SetWindowText("即时查询");
        m_NameBox.EnableWindow(FALSE);
        ShowControl(IDC_NQB_NEW, FALSE);
        ShowControl(IDC_NQB_DELETE, FALSE);
        ShowControl(IDOK, FALSE);
        return TRUE;
    }
    m_arQueryIndexes.clear();
    for (int i = 0; i < g_NewsQueries.GetSize(); i++)
    {
        CQuery* pQuery = Gf_GetNewsQuery(i);
        // Nameless entries are left out, so a position in the box is not the query's index. If
        // query 1 of three has no name, positions 0 and 1 stand for indexes 0 and 2. This needs
        // the box to keep the order in which names are added.
        if (pQuery == NULL || pQuery->m_szName[0] == 0)
            continue;
        m_NameBox.AddString(pQuery->m_szName);
        m_arQueryIndexes.push_back(i);
    }
    if (m_arQueryIndexes.empty())
    {
        OnNewQuery();
        return TRUE;
    }
    m_NameBox.SetFocus();
    SelectName(0);
    // FALSE tells Windows that the focus has been set here, so it does not move it to the first
    // control.
    return FALSE;
}

void CNewsQueryDlg::SelectName(int nPosition)
{
    // Selecting by code sends no change notification, so the handler is called directly.
    m_NameBox.SetCurSel(nPosition);
    OnSelectQuery();
}

// ---- code.dat -----------------------------------------------------------------------------------

void CNewsQueryDlg::LoadCodeFile()
{
    // The item list in the system's fixed-pitch font, so that the codes line up at the right.
    if (m_ItemList.GetSafeHwnd() != NULL)
        ::SendMessageA(m_ItemList.GetSafeHwnd(), WM_SETFONT, (WPARAM)::GetStockObject(SYSTEM_FIXED_FONT), FALSE);
    FreeCodeText();
    CFile file;
    BOOL bRead = FALSE;
    if (file.Open(m_szCodeFile, CFile::modeRead | CFile::shareDenyWrite))
    {
        try
        {
            const ULONGLONG nLength = file.GetLength();
            // A file above the limit is not read at all and ends in the same message as one that
            // cannot be opened.
            if (nLength <= (ULONGLONG)NEWS_CODE_TEXT_MAX)
            {
                // One byte more than the file, for the zero set after reading.
                m_pCodeText = new char[(size_t)nLength + 1];
                m_nCodeLength = (int)file.Read(m_pCodeText, (UINT)nLength);
                m_pCodeText[m_nCodeLength] = 0;
                // A short read counts as a failure, so that no half of the code text is used.
                bRead = m_nCodeLength == (int)nLength;
            }
        }
        catch (CException* e)
        {
            e->Delete();
        }
        // Closes the file without throwing, which matters here because this call stands outside
        // the try block.
        file.Abort();
    }
    if (!bRead)
    {
        // Drops a partly read text. The tree stays empty, but the dialog goes on.
        FreeCodeText();
        CString strMessage;
        AfxFormatString1(strMessage, IDS_PAGE_READ_FAILED, m_szCodeFile);
        AfxMessageBox(strMessage);
        return;
    }
    const CNewsCodeText text(m_pCodeText, m_nCodeLength);
    m_nMaxLevel = text.MaxLevel();

    // The item data tells OnSelectCategory what to list: 0 for the root, the category number for a
    // category, 10 * n + m for a subcategory and 9 for the sources. Subcategory 3 of category 6 is
    // 63.
    HTREEITEM hCategories = m_Tree.InsertItem("新闻类别");
    m_Tree.SetItemData(hCategories, 0);
    for (int n = 1; n <= m_nMaxLevel; n++)
    {
        const int nHeader = text.CategoryHeader(n);
        if (nHeader < 0)
            return; // building stops at the first missing category
        HTREEITEM hCategory = m_Tree.InsertItem(text.RestOfLine(nHeader, 2), hCategories);
        m_Tree.SetItemData(hCategory, (DWORD_PTR)n);
        // Only categories from 6 on have a second level in the tree.
        if (n < 6)
            continue;
        for (int m = 1; m <= 9; m++)
        {
            const int nSub = text.SubCategoryHeader(n, m);
            if (nSub < 0)
                break;
            HTREEITEM hSub = m_Tree.InsertItem(text.RestOfLine(nSub, 3), hCategory);
            m_Tree.SetItemData(hSub, (DWORD_PTR)(10 * n + m));
        }
    }
    m_Tree.Expand(hCategories, TVE_EXPAND);
    if (GpNewsMgr != NULL && GpNewsMgr->IsSourcesPending())
        GpNewsMgr->LoadNewsSources(this);
    HTREEITEM hSources = m_Tree.InsertItem("新闻来源");
    m_Tree.SetItemData(hSources, 9);
}

void CNewsQueryDlg::FillList(const std::vector<CString>& lines)
{
    for (const CString& str : lines)
        m_ItemList.AddString(str);
}

// Adds to what the list already holds; a caller that wants the sources alone clears it first. They
// are loaded here if that is still pending.
void CNewsQueryDlg::AppendSources()
{
    if (GpNewsMgr == NULL)
        return;
    if (GpNewsMgr->IsSourcesPending())
        GpNewsMgr->LoadNewsSources(this);
    if (CStringArray* pTexts = GpNewsMgr->m_pSourceTexts)
    {
        for (int i = 0; i < pTexts->GetSize(); i++)
            m_ItemList.AddString(pTexts->GetAt(i));
    }
}

void CNewsQueryDlg::OnSelectCategory(NMHDR*, LRESULT* pResult)
{
    if (pResult != NULL)
        *pResult = 0;
    m_ItemList.ResetContent();
    HTREEITEM hItem = m_Tree.GetSelectedItem();
    if (hItem == NULL)
        return;
    // Reads the scheme set in LoadCodeFile: 63 splits into category 6 and subcategory 3. A
    // category from 6 to 8 matches no branch, so selecting it just leaves the list empty.
    const int d = (int)m_Tree.GetItemData(hItem);
    const CNewsCodeText text(m_pCodeText, m_nCodeLength);
    if (d >= 0 && d <= 5)
        FillList(text.CategoryItems(d));
    else if (d == 9)
        AppendSources();
    else if (d >= 61 && d <= 89)
        FillList(text.SubCategoryItems(d / 10, d % 10));
}

// ---- Drill-down ---------------------------------------------------------------------------------

int CNewsQueryDlg::LevelHeader(int nLevel) const
{
    const CNewsCodeText text(m_pCodeText, m_nCodeLength);
    return text.LevelHeader(nLevel, m_nChoice1, m_nChoice5, m_nChoice6, m_nChoice7);
}

// Moves the item list one level deeper. The next level depends on the chosen item only at levels
// 1, 5, 6 and 7, so only there a selection is demanded and remembered. m_nLevel changes last,
// after the new section was found.
void CNewsQueryDlg::OnLevelDown()
{
    if (m_nLevel >= 8)
        return;
    const int nNew = m_nLevel + 1;
    if (m_nLevel == 1 || m_nLevel == 5 || m_nLevel == 6 || m_nLevel == 7)
    {
        const int nSelected = m_ItemList.GetCurSel();
        if (nSelected == LB_ERR)
        {
            AfxMessageBox("先选中当前类!");
            return;
        }
        int& nChoice = m_nLevel == 1 ? m_nChoice1 : m_nLevel == 5 ? m_nChoice5 : m_nLevel == 6 ? m_nChoice6 : m_nChoice7;
        // Choices count from 1, list positions from 0.
        nChoice = nSelected + 1;
    }
    const int nHeader = LevelHeader(nNew);
    // There is nothing deeper: level and list stay as they are and only the button goes off, until
    // OnLevelUp enables it again.
    if (nHeader < 0)
    {
        EnableControl(IDC_NQB_LEVEL_DOWN, FALSE);
        return;
    }
    m_ItemList.ResetContent();
    FillList(CNewsCodeText(m_pCodeText, m_nCodeLength).Section(nHeader));
    m_nLevel = (BYTE)nNew;
    if (m_nLevel == 2)
        EnableControl(IDC_NQB_LEVEL_UP, TRUE);
}

// Goes back one level. The remembered choices are not cleared, so LevelHeader finds the section
// the user came from.
void CNewsQueryDlg::OnLevelUp()
{
    if (m_nLevel <= 1)
        return;
    m_nLevel--;
    m_ItemList.ResetContent();
    FillList(CNewsCodeText(m_pCodeText, m_nCodeLength).Section(LevelHeader(m_nLevel)));
    if (m_nLevel == 1)
    {
        EnableControl(IDC_NQB_LEVEL_UP, FALSE);
        // The top level shows the news sources after the section's own items.
        AppendSources();
    }
    EnableControl(IDC_NQB_LEVEL_DOWN, TRUE);
}

// ---- Expression ---------------------------------------------------------------------------------

void CNewsQueryDlg::InsertText(LPCTSTR lpszText)
{
    m_ExprEdit.SetFocus();
    int s = 0, e = 0;
    m_ExprEdit.GetSel(s, e);
    const int nLength = m_strExpr.GetLength();
    // The selection comes from the edit control but is applied to m_strExpr, so both ends are held
    // to that string's length and kept in order. With "ALL" and the caret at 3, inserting " AND "
    // gives "ALL AND ".
    s = s < 0 ? 0 : (s > nLength ? nLength : s);
    e = e < s ? s : (e > nLength ? nLength : e);
    m_strExpr = m_strExpr.Left(s) + lpszText + m_strExpr.Mid(e);
    // The same change is made in the control, so the string and the visible text go on together
    // and the caret ends up behind the inserted text.
    m_ExprEdit.ReplaceSel(lpszText);
    OnUpdateQuery();
}

void CNewsQueryDlg::OnAnd()
{
    InsertText(" AND ");
}

void CNewsQueryDlg::OnNot()
{
    InsertText(" NOT ");
}

void CNewsQueryDlg::OnOr()
{
    InsertText(" OR ");
}

// Serves both the button and a double click in the list. A line without a code inserts nothing.
void CNewsQueryDlg::OnInsertCode()
{
    const int nSelected = m_ItemList.GetCurSel();
    if (nSelected == LB_ERR)
        return;
    CString strLine;
    m_ItemList.GetText(nSelected, strLine);
    const CString strCode = Gf_GetNewsItemCode(strLine);
    if (!strCode.IsEmpty())
        InsertText(strCode);
}

// Does its work only when m_bSimple is 0. Callers that need a full reset, as OnNewQuery does,
// therefore clear the flag first. The fields are refreshed in either case.
void CNewsQueryDlg::ResetToSimpleQuery()
{
    if (!m_bSimple)
    {
        m_bSimple = 1;
        m_bAdvanced = 0;
        // The expression that stands for a simple query; OnSelectQuery recognises a saved simple
        // query by it.
        m_strExpr = "ALL";
        for (UINT nID : kExpressionButtons)
            EnableControl(nID, FALSE);
        EnableControl(IDC_NQB_LEVEL_UP, FALSE);
        EnableControl(IDC_NQB_LEVEL_DOWN, FALSE);
        ShowControl(IDC_NQB_ITEMS, FALSE);
        EnableControl(IDOK, TRUE);
    }
    UpdateData(FALSE);
}

void CNewsQueryDlg::OnSimpleQuery()
{
    ResetToSimpleQuery();
}

void CNewsQueryDlg::OnAdvancedQuery()
{
    if (!m_bAdvanced)
    {
        m_bAdvanced = 1;
        m_bSimple = 0;
    }
    ShowControl(IDC_NQB_ITEMS, TRUE);
    for (UINT nID : kExpressionButtons)
        EnableControl(nID, TRUE);
    m_ExprEdit.SetFocus();
    // Emptied even if the dialog was in advanced mode already, so a caller that wants to show an
    // expression must set it after this call.
    m_strExpr.Empty();
    EnableControl(IDC_NQB_LEVEL_UP, m_nLevel != 1);
    EnableControl(IDC_NQB_LEVEL_DOWN, m_nLevel != 6);
    UpdateData(FALSE);
}

// ---- Saved queries ------------------------------------------------------------------------------

void CNewsQueryDlg::OnSelectQuery()
{
    const int nPosition = m_NameBox.GetCurSel();
    // Without a selection the index is -1, no query is found and the fields stay as they are.
    const int nIndex = GetQueryIndexOfPosition(nPosition);
    CQuery* pQuery = Gf_GetNewsQuery(nIndex);
    if (pQuery == NULL)
        return;
    m_nMode = 1;
    m_nEditIndex = nIndex;
    const CString strExpression = pQuery->m_szExpression;
    if (strExpression == "ALL")
    {
        // Cleared to force ResetToSimpleQuery through its switch, whatever the previous query was.
        m_bSimple = 0;
        ResetToSimpleQuery();
    }
    else
        OnAdvancedQuery();
    // Has to come after the switch of modes, since both ways overwrite m_strExpr.
    m_strExpr = strExpression;
    m_strKeyword = pQuery->m_szKeyword;
    UpdateData(FALSE);
    m_CodeBox.SetWindowText(pQuery->m_szCode);
}

// With mode 0 and edit index -1 the next OK adds a query instead of changing one. The deletion of
// the last query ends here too.
void CNewsQueryDlg::OnNewQuery()
{
    m_nMode = 0;
    m_NameBox.SetCurSel(-1);
    m_NameBox.SetWindowText("");
    m_CodeBox.SetWindowText("");
    m_strKeyword.Empty();
    m_bSimple = 0;
    ResetToSimpleQuery();
    m_nEditIndex = -1;
}

// Removes the query from the list in memory at once; closing the dialog writes the result. With
// indexes 0, 2, 3 and query 2 deleted, the map first becomes 0, 3 and then 0, 2, because the later
// query has moved up.
void CNewsQueryDlg::OnDeleteQuery()
{
    if (m_nEditIndex == -1)
        return;
    const int nIndex = m_nEditIndex;
    RemoveNewsQuery(nIndex);
    for (size_t k = 0; k < m_arQueryIndexes.size(); k++)
    {
        if (m_arQueryIndexes[k] != nIndex)
            continue;
        m_NameBox.DeleteString((UINT)k);
        // Name box and map lose the same position, which keeps them parallel.
        m_arQueryIndexes.erase(m_arQueryIndexes.begin() + (long)k);
        break;
    }
    // Later queries moved up by one.
    for (int& n : m_arQueryIndexes)
        if (n > nIndex)
            n--;
    if (!m_arQueryIndexes.empty())
        SelectName(0);
    else
        OnNewQuery();
}

void CNewsQueryDlg::OnImportExpr()
{
    CNewsQuerySelDlg dlg(this);
    if (dlg.DoModal() != IDOK || dlg.m_nChosen < 0)
        return;
    if (CQuery* pQuery = Gf_GetNewsQuery(dlg.m_nChosen))
    {
        // Replaces the whole expression, unlike the buttons that insert at the caret.
        m_strExpr = pQuery->m_szExpression;
        UpdateData(FALSE);
    }
}

// Checks the fields, brings the name box up to date and stores the query. It does not end the
// dialog, so several queries can be edited in a row.
void CNewsQueryDlg::OnOK()
{
    // The instant query saves nothing (its OK button is hidden; Enter still sends IDOK).
    if (m_nMode == 2)
        return;
    if (!UpdateData(TRUE))
        return;
    if (m_strExpr.IsEmpty())
    {
        CString strText;
        strText.LoadString(IDS_NEWS_EMPTY_EXPRESSION);
        AfxMessageBox(strText);
        return;
    }
    CString strName;
    m_NameBox.GetWindowText(strName);
    // The fields of a saved query: name 19, expression and keyword 79, code 9 bytes.
    m_strName = CutText(strName, CQuery::NAME_SIZE);
    if (m_strName.IsEmpty())
    {
        AfxMessageBox("请输入查询名称");
        return;
    }
    for (int i = 0; i < g_NewsQueries.GetSize(); i++)
    {
        CQuery* pQuery = Gf_GetNewsQuery(i);
        // The query being edited may keep its own name. A new one has edit index -1 and is
        // compared with all of them. The shortened name is compared, so names that differ only
        // beyond the limit count as equal.
        if (i != m_nEditIndex && pQuery != NULL && m_strName == pQuery->m_szName)
        {
            AfxMessageBox("查询名称已经存在，请换另外一个名称!");
            m_NameBox.SetFocus();
            return;
        }
    }
    if (m_nMode == 0)
    {
        m_NameBox.AddString(m_strName);
        // The size before the query is added is the index it will get, so this must stay ahead of
        // SetNewsQuery.
        m_arQueryIndexes.push_back((int)g_NewsQueries.GetSize());
    }
    else
    {
        for (size_t k = 0; k < m_arQueryIndexes.size(); k++)
        {
            if (m_arQueryIndexes[k] != m_nEditIndex)
                continue;
            // A combo box cannot change an item's text in place, so the item is replaced at the
            // same position and selected again.
            m_NameBox.DeleteString((UINT)k);
            m_NameBox.InsertString((int)k, m_strName);
            m_NameBox.SetCurSel((int)k);
            break;
        }
    }
    m_CodeBox.GetWindowText(m_strCode);
    if (!m_strCode.IsEmpty())
        ResolveGoodsCode(m_strCode);
    // Index -1 asks for a new entry; any other replaces the query at that index.
    SetNewsQuery(m_strName, CutText(m_strExpr, CQuery::EXPRESSION_SIZE), CutText(m_strKeyword, CQuery::KEYWORD_SIZE),
                 CutText(m_strCode, CQuery::CODE_SIZE), m_nMode == 0 ? -1 : m_nEditIndex);
    m_strCode.Empty();
}

// Closing is what writes the queries, so it also keeps the changes and deletions made before. The
// menu is rebuilt afterwards from the saved state.
void CNewsQueryDlg::OnCancel()
{
    FreeCodeText();
    SaveNewsQueries();
    if (GpPaneFrameService != NULL)
        GpPaneFrameService->UpdateCustomQueryMenu();
    EndDialog(IDCANCEL);
}

void CNewsQueryDlg::OnRunNow()
{
    if (!UpdateData(TRUE))
        return;
    m_strExpr.TrimLeft();
    // Changed to upper case before parsing; the pane later gets this same text.
    m_strExpr.MakeUpper();
    CUlvestra ulvestra;
    // An expression that does not parse is reported and not run. The dialog stays open, as it does
    // after a query has run.
    if (ulvestra.Parse(m_strExpr, NULL) != 1)
    {
        CString strText;
        strText.LoadString(IDS_NEWS_BAD_INPUT);
        AfxMessageBox(strText, MB_ICONERROR);
        return;
    }
    if (m_pPane == NULL)
        return;
    CString strCaption, strCode;
    m_NameBox.GetWindowText(strCaption);
    m_CodeBox.GetWindowText(strCode);
    m_pPane->SetCaption(strCaption);
    m_pPane->RunDialogQuery(m_strExpr, m_strKeyword, strCode);
}

// ---- Goods code ---------------------------------------------------------------------------------

void CNewsQueryDlg::OnCodeEdit()
{
    CString strText;
    m_CodeBox.GetWindowText(strText);
    if (strText.IsEmpty() || GpGoodsManager == NULL)
        return;
    // Only pure letters can be initials. A digit or a Chinese character ends the lookup and leaves
    // the box alone.
    for (int i = 0; i < strText.GetLength(); i++)
        if (!isalpha((unsigned char)strText[i]))
            return;
    WORD wCount = 0;
    CGoodsMainInfo** ppGoods = GpGoodsManager->FindGoodsBySpell(strText, &wCount);
    m_CodeBox.ResetContent();
    // The number of matches may be far larger than a drop-down list can usefully show.
    const int nCount = wCount < MAX_SPELL_GOODS ? wCount : MAX_SPELL_GOODS;
    for (int i = 0; ppGoods != NULL && i < nCount; i++)
    {
        if (ppGoods[i] == NULL)
            continue;
        // The name may fill its field without a terminating zero, so its length is bounded by the
        // field's size.
        const CString strName(ppGoods[i]->m_szName, (int)strnlen(ppGoods[i]->m_szName, sizeof(ppGoods[i]->m_szName)));
        m_CodeBox.AddString(strName);
    }
    if (m_CodeBox.GetCount() > 0)
        m_CodeBox.ShowDropDown(TRUE);
    // Refilling and opening the list disturbs the edit part, so the typed text is put back with
    // the caret at its end and typing can go on.
    m_CodeBox.SetWindowText(strText);
    m_CodeBox.SetEditSel(strText.GetLength(), strText.GetLength());
}

// Tries the user's code first, then the goods code, then the name, and puts the code of the first
// match into m_strCode.
void CNewsQueryDlg::ResolveGoodsCode(LPCTSTR lpszText)
{
    CGoodsMainInfo* pGoods = NULL;
    if (GpGoodsManager != NULL)
    {
        pGoods = GpGoodsManager->FindGoodsByUserCode(lpszText);
        // The result is taken only when the call reports success; otherwise it is reset so that
        // the search by name follows.
        if (pGoods == NULL && !GpGoodsManager->FindGoodsByCode(lpszText, &pGoods))
            pGoods = NULL;
        if (pGoods == NULL)
            pGoods = GpGoodsManager->FindGoodsByName(lpszText);
    }
    if (pGoods != NULL)
    {
        char szCode[10];
        pGoods->GetCode(szCode);
        // OnOK passes m_strCode itself, so lpszText may point into the string replaced here and
        // must not be used after this line.
        m_strCode = szCode;
        return;
    }
    // Nothing matched: the user is told and m_strCode keeps the typed text, which OnOK then stores
    // cut to its field.
    CString strText;
    strText.LoadString(IDS_QUOTE_NO_GOODS);
    AfxMessageBox(strText, MB_ICONINFORMATION);
}
