/*
 * Binds the digits 0 to 9 to variety codes and names kept in two ini sections, and lets the user
 * edit them on a page. The page loads all ten rows at start; a double-click copies a row into the
 * edit fields, and OnConfirm writes the fields back to both the list and the ini file.
 * Gf_ExpandVarietyKey works without the page: it reads the sections itself to turn a contract code
 * into a variety name. The digit ties everything together, being ini key and row index at once.
 */
#include "KJJ.h"
#include "ProfileFile.h"

#include "DataExchange.h"
#include "TradeSettings.h"

#include <string.h>

IMPLEMENT_DYNCREATE(CKJJ, CTradePage)

namespace
{
const char SECTION_KEY[] = "Variety key";
const char SECTION_NAME[] = "Variety name";

CString DigitKey(int nDigit)
{
    CString str;
    str.Format("%d", nDigit);
    return str;
}
}

CString Gf_ReadVarietyKey(int nDigit)
{
    return Gf_ReadIniString(SECTION_KEY, DigitKey(nDigit), "");
}

CString Gf_ReadVarietyName(int nDigit)
{
    return Gf_ReadIniString(SECTION_NAME, DigitKey(nDigit), "");
}

// With key 1 = "c" and key 2 = "cu", the contract "CU2405" first matches key 1 with length 1, then
// key 2 with length 2, so the name of key 2 is returned. A null contract counts as empty and
// matches nothing.
void Gf_ExpandVarietyKey(LPCTSTR pszContract, char* pszName)
{
    pszName[0] = 0;
    const CString strContract(pszContract != nullptr ? pszContract : "");
    int nBestKey = -1;
    int nBestLength = 0;
    for (int i = 0; i <= 9; ++i)
    {
        const CString strValue = Gf_ReadVarietyKey(i);
        const int nLength = strValue.GetLength();
        // An empty value would begin every contract, and one longer than the contract cannot begin
        // it. Skipping equal lengths as well keeps the lower key.
        if (nLength == 0 || nLength <= nBestLength || nLength > strContract.GetLength())
            continue;
        if (strContract.Left(nLength).CompareNoCase(strValue) == 0)
        {
            nBestKey = i;
            nBestLength = nLength;
        }
    }
    if (nBestKey < 0)
        return;
    const CString strName = Gf_ReadVarietyName(nBestKey);
    strncpy(pszName, strName, 127);
    // strncpy writes no NUL when the name has 127 characters or more.
    pszName[127] = 0;
}

// clang-format off
BEGIN_MESSAGE_MAP(CKJJ, CTradePage)
    ON_NOTIFY(NM_DBLCLK, IDC_KJJ_LIST, OnListDblClk)
    ON_BN_CLICKED(IDC_KJJ_CONFIRM, OnConfirm)
    ON_WM_SIZE()
END_MESSAGE_MAP()
// clang-format on

CKJJ::CKJJ() : CTradePage(IDD_KJJ_PAGE, "&E快捷键") {}

CKJJ::~CKJJ() {}

void CKJJ::DoDataExchange(CDataExchange* pDX)
{
    CTradePage::DoDataExchange(pDX);
}

BOOL CKJJ::OnInitDialog()
{
    CTradePage::OnInitDialog();
    // If this fails, m_list has no handle, which OnConfirm and PlaceList check for.
    if (m_list.SubclassDlgItem(IDC_KJJ_LIST, this))
    {
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        m_list.InsertColumn(0, "快捷键", LVCFMT_LEFT, 56);
        m_list.InsertColumn(1, "品种方式", LVCFMT_LEFT, 80);
        m_list.InsertColumn(2, "品种名称", LVCFMT_LEFT, 80);
        for (int i = 0; i <= 9; ++i)
        {
            m_list.InsertItem(i, DigitKey(i));
            m_list.SetItemText(i, 1, Gf_ReadVarietyKey(i));
            m_list.SetItemText(i, 2, Gf_ReadVarietyName(i));
        }
    }
    // A size message that came before the list was attached moved nothing, so the list is placed
    // here.
    CRect rc;
    GetClientRect(&rc);
    PlaceList(rc.Width(), rc.Height());
    return TRUE;
}

void CKJJ::OnOK()
{
    // Enter walks the fields; it closes nothing.
    NextDlgCtrl();
}

BOOL CKJJ::OnSetActive()
{
    if (CWnd* pHint = GetHintButton())
        pHint->SetWindowText(KJJ_TEXT_HINT);
    return CTradePage::OnSetActive();
}

void CKJJ::OnListDblClk(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    // A double-click beside the rows reports item -1; the selected row is then taken, and without
    // one the fields stay as they are.
    int nRow = pNotify != nullptr ? ((NMITEMACTIVATE*)pNotify)->iItem : -1;
    if (nRow < 0)
        nRow = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0)
        return;
    SetDlgItemText(IDC_KJJ_DIGIT, m_list.GetItemText(nRow, 0));
    SetDlgItemText(IDC_KJJ_CODE, m_list.GetItemText(nRow, 1));
    SetDlgItemText(IDC_KJJ_NAME, m_list.GetItemText(nRow, 2));
    if (CWnd* pCode = GetDlgItem(IDC_KJJ_CODE))
        pCode->SetFocus();
}

void CKJJ::OnConfirm()
{
    // Every key of this save changes together or not at all.
    CProfileWriteScope scope(g_IniPath);
    CString strDigit, strCode, strName;
    GetDlgItemText(IDC_KJJ_DIGIT, strDigit);
    GetDlgItemText(IDC_KJJ_CODE, strCode);
    GetDlgItemText(IDC_KJJ_NAME, strName);
    // Only a digit the list gave is a row: anything else writes nothing.
    if (strDigit.GetLength() == 1 && strDigit[0] >= '0' && strDigit[0] <= '9')
    {
        // Row and digit agree because OnInitDialog inserted the rows in the order 0 to 9.
        const int nRow = strDigit[0] - '0';
        if (m_list.m_hWnd != nullptr)
        {
            m_list.SetItemText(nRow, 0, strDigit);
            m_list.SetItemText(nRow, 1, strCode);
            m_list.SetItemText(nRow, 2, strName);
        }
        // An empty code is written too; it unbinds the digit, since the lookup skips empty values.
        Gf_WriteIniString(SECTION_KEY, strDigit, strCode);
        Gf_WriteIniString(SECTION_NAME, strDigit, strName);
    }
    // With the digit field empty, confirming again without picking a row writes nothing.
    SetDlgItemText(IDC_KJJ_DIGIT, "");
    SetDlgItemText(IDC_KJJ_CODE, "");
    SetDlgItemText(IDC_KJJ_NAME, "");
}

void CKJJ::OnSize(UINT nType, int cx, int cy)
{
    CTradePage::OnSize(nType, cx, cy);
    PlaceList(cx, cy);
}

// A page of 600 x 400 gives a list of 436 x 388, ending at 596 and 396.
void CKJJ::PlaceList(int cx, int cy)
{
    if (m_list.m_hWnd != nullptr)
        m_list.MoveWindow(160, 8, cx - 4 - 160, cy - 4 - 8);
}
