/*
 * Lets the user remove, reorder and add the entries of one tab's popup menu. Each action is
 * applied at once to the tab record's parallel arrays, to its menu and, when pages are removed or
 * added, to the .pag files, so Cancel takes nothing back. The list box leaves out separators and
 * maintenance items; m_positions translates a list line into an array position, and the handlers
 * rebuild it with MapEntries before they use it. The number of entries goes back to the caller
 * through a pointer.
 */
#include "MyPageDlg.h"

#include "BCGFolvix.h"
#include "DataExchange.h"
#include "FileDialog.h"
#include "FolvixIds.h"
#include "SafeFile.h"
#include "TabBar.h"

#include <algorithm>

namespace
{
// Ignores case and surrounding blanks, so " *maintenance* " counts as well.
BOOL IsMaintenancePage(const CString& strPage)
{
    CString strText = strPage;
    strText.Trim();
    return strText.CompareNoCase("*MAINTENANCE*") == 0;
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CMyPageDlg, CDialog)
    ON_BN_CLICKED(IDC_MYPAGE_REMOVEALL, CMyPageDlg::OnRemoveAll)
    ON_BN_CLICKED(IDC_MYPAGE_REMOVE, CMyPageDlg::OnRemoveSelected)
    ON_BN_CLICKED(IDC_MYPAGE_MOVEUP, CMyPageDlg::OnMoveUp)
    ON_BN_CLICKED(IDC_MYPAGE_MOVEDOWN, CMyPageDlg::OnMoveDown)
    ON_BN_CLICKED(IDC_MYPAGE_ADD, CMyPageDlg::OnAddPage)
    ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

CMyPageDlg::CMyPageDlg(CBCGTabInfo* pMyPageTab, int* pnEntryCount, UINT* pnLastMenuId, CWnd* pParent)
    : CDialog(IDD_MYPAGE_DLG, pParent), m_pMyPageTab(pMyPageTab), m_pnEntryCount(pnEntryCount),
      m_pnLastMenuId(pnLastMenuId)
{
}

void CMyPageDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MYPAGE_LIST, m_lstPages);
}

// Checks the handle as well as the pointer, since a menu object can outlive its menu. Without a
// menu the handlers still edit the arrays.
BOOL CMyPageDlg::HasMenu() const
{
    return m_pMyPageTab != NULL && m_pMyPageTab->m_pMenu != NULL && ::IsMenu(m_pMyPageTab->m_pMenu->GetSafeHmenu());
}

void CMyPageDlg::MapEntries()
{
    m_positions.clear();
    if (m_pMyPageTab == NULL)
        return;
    // Every position but the last (the maintenance item), separators and any
    // other maintenance item left out.
    int nSize = (int)m_pMyPageTab->m_arMenuText.GetSize();
    for (int p = 0; p + 1 < nSize; ++p)
    {
        if (m_pMyPageTab->m_arMenuText.GetAt(p) == "*")
            continue;
        if (p < m_pMyPageTab->m_arMenuPage.GetSize() && IsMaintenancePage(m_pMyPageTab->m_arMenuPage.GetAt(p)))
            continue;
        m_positions.push_back(p);
    }
}

BOOL CMyPageDlg::OnInitDialog()
{
    // The base call comes first because its data exchange attaches m_lstPages to the control that
    // is filled below.
    CDialog::OnInitDialog();
    MapEntries();
    for (size_t i = 0; i < m_positions.size(); ++i)
        m_lstPages.AddString(m_pMyPageTab->m_arMenuText.GetAt(m_positions[i]));
    return TRUE;
}

void CMyPageDlg::ReportCount()
{
    if (m_pnEntryCount != NULL && m_lstPages.GetSafeHwnd() != NULL)
        *m_pnEntryCount = m_lstPages.GetCount();
}

void CMyPageDlg::OnOK()
{
    ReportCount();
    CDialog::OnOK();
}

// The count is reported here too, because the edits are already in the tab record when the dialog
// is cancelled.
void CMyPageDlg::OnCancel()
{
    ReportCount();
    CDialog::OnCancel();
}

void CMyPageDlg::OnDestroy()
{
    ReportCount();
    CDialog::OnDestroy();
}

void CMyPageDlg::DeletePageFile(const CString& strName)
{
    // Only a plain name: an entry read from the file must not reach outside
    // the Data directory.
    if (!Gf_IsPlainFileName(strName))
        return;
    Gf_RemoveFile(Gf_GetBarDataDir() + "\\" + strName + ".pag");
}

// Removes one position from the three arrays and the menu together, which keeps their indexes
// aligned. Later positions move down by one, so callers that remove several start with the
// highest.
void CMyPageDlg::RemoveEntryAt(int nPosition)
{
    CBCGTabInfo* pTab = m_pMyPageTab;
    // The last position is the maintenance item: it always stays.
    if (nPosition < 0 || nPosition + 1 >= pTab->m_arMenuText.GetSize())
        return;
    pTab->m_arMenuText.RemoveAt(nPosition);
    // The line and page arrays may be shorter than the text array, so each is checked on its own.
    if (nPosition < pTab->m_arMenuLine.GetSize())
        pTab->m_arMenuLine.RemoveAt(nPosition);
    if (nPosition < pTab->m_arMenuPage.GetSize())
        pTab->m_arMenuPage.RemoveAt(nPosition);
    if (HasMenu() && (UINT)nPosition < pTab->m_pMenu->GetMenuItemCount())
        pTab->m_pMenu->DeleteMenu(nPosition, MF_BYPOSITION);
}

// OnAddPage puts a separator below the first entry it adds to an empty list; once the last entry
// is gone, that separator would head the menu.
void CMyPageDlg::RemoveLoneSeparator()
{
    if (m_lstPages.GetCount() == 0 && m_pMyPageTab->m_arMenuText.GetSize() > 1 &&
        m_pMyPageTab->m_arMenuText.GetAt(0) == "*")
        RemoveEntryAt(0);
}

// Returns the selected lines in ascending order, which the remove and move loops depend on. A
// failed query yields an empty vector.
std::vector<int> CMyPageDlg::SelectedLines()
{
    std::vector<int> lines;
    int nCount = m_lstPages.GetSelCount();
    if (nCount <= 0)
        return lines;
    lines.resize(nCount);
    nCount = m_lstPages.GetSelItems(nCount, lines.data());
    lines.resize(nCount > 0 ? nCount : 0);
    std::sort(lines.begin(), lines.end());
    return lines;
}

void CMyPageDlg::OnRemoveAll()
{
    if (m_pMyPageTab == NULL)
        return;
    MapEntries();
    // Runs backwards so that the positions still to be handled stay valid after each removal.
    for (int i = (int)m_positions.size() - 1; i >= 0; --i)
    {
        int p = m_positions[i];
        if (p < m_pMyPageTab->m_arMenuPage.GetSize())
            DeletePageFile(m_pMyPageTab->m_arMenuPage.GetAt(p));
        RemoveEntryAt(p);
    }
    m_lstPages.ResetContent();
    RemoveLoneSeparator();
    m_positions.clear();
    if (m_pnEntryCount != NULL)
        *m_pnEntryCount = 0;
}

void CMyPageDlg::OnRemoveSelected()
{
    if (m_pMyPageTab == NULL)
        return;
    std::vector<int> lines = SelectedLines();
    if (lines.empty())
        return;
    MapEntries();
    // From the highest line down, a removal leaves the lower lines and their mapped positions
    // untouched. The mapping is rebuilt after the loop for the entries behind them.
    for (int i = (int)lines.size() - 1; i >= 0; --i)
    {
        int nLine = lines[i];
        if (nLine < 0 || nLine >= (int)m_positions.size())
            continue;
        CString strName;
        m_lstPages.GetText(nLine, strName);
        DeletePageFile(strName);
        RemoveEntryAt(m_positions[nLine]);
        m_lstPages.DeleteString(nLine);
        m_positions.erase(m_positions.begin() + nLine);
    }
    RemoveLoneSeparator();
    MapEntries();
    ReportCount();
}

// Exchanges two entries in the arrays, the menu and the list. Both lines must be valid in
// m_positions. Separators between the two stay where they are, so m_positions remains correct
// afterwards.
void CMyPageDlg::SwapEntries(int nLine, int nOtherLine)
{
    CBCGTabInfo* pTab = m_pMyPageTab;
    int i = m_positions[nLine];
    int j = m_positions[nOtherLine];
    CString strText = pTab->m_arMenuText.GetAt(i);
    pTab->m_arMenuText.SetAt(i, pTab->m_arMenuText.GetAt(j));
    pTab->m_arMenuText.SetAt(j, strText);
    if (i < pTab->m_arMenuLine.GetSize() && j < pTab->m_arMenuLine.GetSize())
    {
        CString strLine = pTab->m_arMenuLine.GetAt(i);
        pTab->m_arMenuLine.SetAt(i, pTab->m_arMenuLine.GetAt(j));
        pTab->m_arMenuLine.SetAt(j, strLine);
    }
    if (i < pTab->m_arMenuPage.GetSize() && j < pTab->m_arMenuPage.GetSize())
    {
        CString strPage = pTab->m_arMenuPage.GetAt(i);
        pTab->m_arMenuPage.SetAt(i, pTab->m_arMenuPage.GetAt(j));
        pTab->m_arMenuPage.SetAt(j, strPage);
    }
    // Follows the array swap because the menu texts are read from the arrays.
    if (HasMenu())
    {
        UINT nCount = pTab->m_pMenu->GetMenuItemCount();
        if ((UINT)i < nCount && (UINT)j < nCount)
        {
            // Each position keeps its command id and takes the other's text.
            UINT nIdI = pTab->m_pMenu->GetMenuItemID(i);
            UINT nIdJ = pTab->m_pMenu->GetMenuItemID(j);
            pTab->m_pMenu->ModifyMenu(i, MF_BYPOSITION | MF_STRING, nIdI, pTab->m_arMenuText.GetAt(i));
            pTab->m_pMenu->ModifyMenu(j, MF_BYPOSITION | MF_STRING, nIdJ, pTab->m_arMenuText.GetAt(j));
        }
    }
    CString strLineI;
    CString strLineJ;
    m_lstPages.GetText(nLine, strLineI);
    m_lstPages.GetText(nOtherLine, strLineJ);
    // Each line is deleted and inserted again at the same index, so the other index does not
    // shift. The selection then follows the moved entry, and a repeated click moves it further.
    m_lstPages.DeleteString(nLine);
    m_lstPages.InsertString(nLine, strLineJ);
    m_lstPages.DeleteString(nOtherLine);
    m_lstPages.InsertString(nOtherLine, strLineI);
    m_lstPages.SetSel(nOtherLine, TRUE);
    m_lstPages.SetSel(nLine, FALSE);
}

void CMyPageDlg::OnMoveUp()
{
    if (m_pMyPageTab == NULL)
        return;
    std::vector<int> lines = SelectedLines();
    if (lines.empty())
        return;
    MapEntries();
    for (size_t k = 0; k < lines.size(); ++k)
    {
        int nLine = lines[k];
        if (nLine <= 0 || nLine >= (int)m_positions.size())
            continue;
        SwapEntries(nLine, nLine - 1);
    }
}

void CMyPageDlg::OnMoveDown()
{
    if (m_pMyPageTab == NULL)
        return;
    std::vector<int> lines = SelectedLines();
    if (lines.empty())
        return;
    MapEntries();
    // Descending for the same reason as the ascending loop in OnMoveUp: the lowest entry of a
    // block has to make room first.
    for (int k = (int)lines.size() - 1; k >= 0; --k)
    {
        int nLine = lines[k];
        if (nLine < 0 || nLine + 1 >= (int)m_positions.size())
            continue;
        SwapEntries(nLine, nLine + 1);
    }
}

void CMyPageDlg::OnAddPage()
{
    if (m_pMyPageTab == NULL)
        return;
    CString strDataDir = Gf_GetBarDataDir();
    CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Page files(*.pag)|*.pag|All files(*.*)|*.*||", this);
    dlg.m_ofn.lpstrInitialDir = strDataDir;
    if (dlg.DoModal() != IDOK)
        return;
    CString strPath = dlg.GetPathName();
    CString strFile = dlg.GetFileName();
    // The name ends at the first dot, so "my.page.pag" becomes the entry "MY".
    int nDot = strFile.Find('.');
    CString strName = nDot >= 0 ? strFile.Left(nDot) : strFile;
    strName.Trim();
    strName.MakeUpper();
    if (strName.IsEmpty())
        return;
    CBCGTabInfo* pTab = m_pMyPageTab;
    // A name already in the menu ends the action before any file is copied.
    for (int i = 0; i < pTab->m_arMenuText.GetSize(); ++i)
    {
        if (pTab->m_arMenuText.GetAt(i).CompareNoCase(strName) == 0)
            return;
    }
    // A file picked from the Data directory itself is not copied onto itself.
    CString strTarget = strDataDir + "\\" + strFile;
    if (strPath.CompareNoCase(strTarget) != 0 && Gf_IsPlainFileName(strFile))
        Gf_CopyFileOver(strPath, strTarget);
    // The definition file could not hold this name: copied, but no entry.
    if (!Gf_IsWritablePageName(strName))
        return;

    BOOL bMenu = HasMenu();
    // The first entry brings its own separator: a menu holding just the maintenance item becomes
    // "*" and that item, and the insertions below then put the new name on top.
    if (m_lstPages.GetCount() == 0)
    {
        pTab->m_arMenuText.InsertAt(0, CString("*"));
        pTab->m_arMenuPage.InsertAt(0, CString("*"));
        pTab->m_arMenuLine.InsertAt(0, CString("[1]*;"));
        if (bMenu)
            pTab->m_pMenu->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
    }
    m_lstPages.InsertString(0, strName);
    pTab->m_arMenuText.InsertAt(0, strName);
    pTab->m_arMenuPage.InsertAt(0, strName);
    pTab->m_arMenuLine.InsertAt(0, "[1]" + strName + "(E:-1);" + strName);
    if (bMenu && m_pnLastMenuId != NULL)
    {
        // The counter is raised before use and belongs to the caller, so the next item added gets
        // a different command id.
        ++*m_pnLastMenuId;
        pTab->m_pMenu->InsertMenu(0, MF_BYPOSITION | MF_STRING, *m_pnLastMenuId, strName);
    }
    // The insertion at the top has shifted the positions of the older entries.
    MapEntries();
}
