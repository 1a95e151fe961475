/*
 * Lets the user choose a function by class, or type its name, and yields the text to insert: the
 * name with an empty argument list. Control runs through the list notifications: selecting a class
 * refills the function list, and selecting a function puts its name in the text field, which OnOK
 * reads. The classes, functions and argument counts come from the formula store in m_pStore.
 * GetResult is meant for after the dialog has closed, and is empty after a cancel.
 */
#include "FunctionSelectDlg.h"

#include "ControlHelpers.h"
#include "DataExchange.h"
#include "ImageList.h"
#include "ResourceChain.h"
#include "SelfFormulaMgr.h"

namespace
{
// These are positions in the image list and must match the order in which OnInitDialog adds the
// icons.
const int IMAGE_FUNCTION = 0; // icon 270
const int IMAGE_CLASS = 1;    // icon 272

// The list reports each state change, including the loss of selection by the old row. Only the row
// that goes from unselected to selected passes, so a change of selection is handled once.
bool BecameSelected(const NMHDR* pNMHDR)
{
    const NMLISTVIEW* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    return pItem->iItem >= 0 && (pItem->uChanged & LVIF_STATE) && (pItem->uNewState & LVIS_SELECTED) &&
           !(pItem->uOldState & LVIS_SELECTED);
}

void PrepareList(CListCtrl& list, CImageList* pImageList, LPCTSTR lpszHeading)
{
    list.SetImageList(pImageList, LVSIL_SMALL);
    // With track select, resting the pointer on a row selects it, so the handlers below also run
    // without a click.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_TRACKSELECT);
    list.InsertColumn(0, lpszHeading, LVCFMT_LEFT, 210);
}

HICON LoadLibraryIcon(UINT nId)
{
    // The icon is looked up in the module that holds the resource. It is not loaded as shared, so
    // the caller destroys it.
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nId), RT_GROUP_ICON);
    return (HICON)::LoadImageW(hInst, MAKEINTRESOURCEW(nId), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
}
} // namespace

BEGIN_MESSAGE_MAP(CFunctionSelectDlg, CDialog)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_FUNCTION_CLASS_LIST, OnClassItemChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_FUNCTION_LIST, OnFunctionItemChanged)
END_MESSAGE_MAP()

CFunctionSelectDlg::CFunctionSelectDlg(CWnd* pParent, CSelfFormulaMgr* pStore)
    : CDialog(IDD, pParent), m_pImageList(NULL), m_pStore(pStore)
{
    // Must come before the dialog is created: a template with a rich edit control fails if its
    // window class is not registered.
    AfxInitRichEdit2();
}

CFunctionSelectDlg::~CFunctionSelectDlg()
{
    DeleteImageList();
}

void CFunctionSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FUNCTION_LIST, m_listFunctions);
    DDX_Control(pDX, IDC_FUNCTION_CLASS_LIST, m_listClasses);
    DDX_Control(pDX, IDC_FUNCTION_TEXT, m_editFunction);
}

BOOL CFunctionSelectDlg::OnInitDialog()
{
    // Resolved when the dialog opens and not in the constructor. With no store at all the lists
    // stay empty, and a typed name is returned without arguments.
    if (m_pStore == NULL)
        m_pStore = GpSelfFormulaMgr;
    CDialog::OnInitDialog();

    m_pImageList = new CImageList;
    m_pImageList->Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    for (UINT nIcon : {IDI_FUNCTION_ITEM, IDI_FUNCTION_CLASS})
    {
        HICON hIcon = LoadLibraryIcon(nIcon);
        // The image list keeps its own copy, so the icon can be destroyed right after.
        m_pImageList->Add(hIcon);
        if (hIcon != NULL)
            ::DestroyIcon(hIcon);
    }

    PrepareList(m_listClasses, m_pImageList, "函数类型:");
    // The function list is headed by what it lists, apart from the classes beside it.
    PrepareList(m_listFunctions, m_pImageList, "函数:");
    FillClasses();
    return TRUE;
}

// Selecting the first row sends the same notification as a user's choice, so OnClassItemChanged
// fills the function list and no separate call is needed.
void CFunctionSelectDlg::FillClasses()
{
    if (m_pStore == NULL)
        return;
    BYTE byCount = 0;
    FunctionClassRecord* pClasses = m_pStore->GetFunctionClasses(&byCount);
    for (int i = 0; pClasses != NULL && i < byCount; i++)
    {
        // The extra zero byte ends the name even when it fills its field completely.
        char szName[sizeof(pClasses[i].m_szName) + 1] = {0};
        memcpy(szName, pClasses[i].m_szName, sizeof(pClasses[i].m_szName));
        m_listClasses.InsertItem(i, szName, IMAGE_CLASS);
    }
    // The first class is selected from the start.
    if (byCount > 0)
        m_listClasses.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Adds rows without clearing the old ones; OnClassItemChanged empties the list before the call.
void CFunctionSelectDlg::FillFunctions()
{
    int nRow = m_listClasses.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0 || m_pStore == NULL)
        return;
    // The class is looked up by the row's text, since the row carries no id.
    FunctionClassRecord* pClass = m_pStore->FindFunctionClass(m_listClasses.GetItemText(nRow, 0));
    if (pClass == NULL)
        return;
    WORD wCount = 0;
    FunctionRecord* pFunctions = m_pStore->GetFunctionsOfClass(pClass->m_byClassId, &wCount);
    for (int i = 0; pFunctions != NULL && i < wCount; i++)
    {
        char szTitle[sizeof(pFunctions[i].m_szTitle) + 1] = {0};
        memcpy(szTitle, pFunctions[i].m_szTitle, sizeof(pFunctions[i].m_szTitle));
        m_listFunctions.InsertItem(i, szTitle, IMAGE_FUNCTION);
    }
}

void CFunctionSelectDlg::OnClassItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!BecameSelected(pNMHDR))
        return;
    m_listFunctions.DeleteAllItems();
    FillFunctions();
    // Drops the name chosen from the previous class. OnOK trims the blank away, so OK at this
    // point ends as Cancel does.
    m_editFunction.SetWindowText(" ");
}

void CFunctionSelectDlg::OnFunctionItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!BecameSelected(pNMHDR) || m_pStore == NULL)
        return;
    const NMLISTVIEW* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // The list shows titles, while the field receives the function's name, the text that goes into
    // the formula.
    FunctionRecord* pFunction = m_pStore->FindFunctionByTitle(m_listFunctions.GetItemText(pItem->iItem, 0));
    if (pFunction == NULL)
        return;
    char szName[sizeof(pFunction->m_szName) + 1] = {0};
    memcpy(szName, pFunction->m_szName, sizeof(pFunction->m_szName));
    m_editFunction.SetWindowText(szName);
}

CString CFunctionSelectDlg::AppendArgumentList(const CString& strName, int nArguments)
{
    CString strResult = strName;
    if (nArguments > 0)
    {
        strResult += "(";
        // One comma fewer than arguments: 3 give "( , ,)", 1 gives "()", and 0 leaves the bare
        // name without brackets.
        for (int i = 1; i < nArguments; i++)
            strResult += " ,";
        strResult += ")";
    }
    return strResult;
}

void CFunctionSelectDlg::OnOK()
{
    CString strText;
    m_editFunction.GetWindowText(strText);
    strText.Trim();
    if (strText.IsEmpty())
    {
        // Nothing to insert: ends as Cancel does.
        OnCancel();
        return;
    }
    // The selected function's argument list; with none selected, that of
    // the typed name.
    CString strFunction = strText;
    int nRow = m_listFunctions.GetNextItem(-1, LVNI_SELECTED);
    if (nRow >= 0 && m_pStore != NULL)
    {
        FunctionRecord* pFunction = m_pStore->FindFunctionByTitle(m_listFunctions.GetItemText(nRow, 0));
        if (pFunction != NULL)
        {
            char szName[sizeof(pFunction->m_szName) + 1] = {0};
            memcpy(szName, pFunction->m_szName, sizeof(pFunction->m_szName));
            strFunction = szName;
        }
    }
    int nArguments = m_pStore != NULL ? m_pStore->GetFunParamNum(strFunction) : 0;
    // The text comes from the field, so an edited name is kept, while the number of arguments may
    // be that of the selected function.
    m_strResult = AppendArgumentList(strText, nArguments);
    CDialog::OnOK();
    DeleteImageList();
}

void CFunctionSelectDlg::OnCancel()
{
    DeleteImageList();
    // Clears the result of an earlier OK, so the caller gets an empty text.
    m_strResult.Empty();
    CDialog::OnCancel();
}

void CFunctionSelectDlg::DeleteImageList()
{
    delete m_pImageList;
    // OnOK, OnCancel and the destructor all come here; with the pointer cleared, a second call
    // does nothing.
    m_pImageList = NULL;
}

CString CFunctionSelectDlg::GetResult() const
{
    return m_strResult;
}
