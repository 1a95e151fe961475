/*
 * Shows user accounts for administration and lets a user change a password. CUserListDlg owns the
 * user list, the market table and the key list; CUserEditDlg borrows them through its list dialog
 * and hands back a finished CClientInfo with IDOK. An edit or a deletion is made in the user list
 * object and noted as the one pending operation, which the list dialog's OK passes on for sending.
 * While its window is open, the edit dialog holds counts in GpClientLimit for granted rights and
 * keeps the chosen level in g_byUserEditLevel. The password dialog sends its own request without
 * these lists.
 */
#include "UserAdminDlgs.h"

#include "ClientLimit.h"
#include "Clock.h"
#include "CmdUI.h"
#include "DataExchange.h"
#include "DialogHelpers.h"
#include "MarketTable.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "Profile.h"
#include "ServerKeyList.h"
#include "Time.h"
#include "UserDir.h"
#include "UserList.h"
#include "ZoneTime.h"

#include "AdminIds.h"

#include <string.h>

#include <vector>

// The level chosen in the open edit dialog: set when the dialog fills itself, changed by the level
// combo box and written into the record on OK. Being global, it would be shared by two edit
// dialogs open at once.
BYTE g_byUserEditLevel = USER_LEVEL_ORDINARY;

namespace
{
// The index is the user level and also the line in the level combo box, so the order must follow
// the level values. NameOfLine cuts at a fixed offset, so a new name needs the same byte length as
// these.
const char* const LEVEL_NAMES[] = {"普通用户", "高级用户", "超级用户"};
// The combo box selection goes to ShowCategory unchanged, so the index here must equal the
// category number.
const char* const CATEGORY_NAMES[] = {"交易所权限", "新闻权限", "功能权限"};
const char* const FUNCTION_NAMES[] = {"高级功能", "数据开放", "超级功能"};
const int LEVEL_COUNT = 3;
const int SHOWN_CATEGORIES = 3;
const int FUNCTION_RIGHTS = 3;
const int FIX_FORM_FIRST = 1;
const int FIX_FORM_LAST = 112;
// Fixed form n is bit n of the 14-byte set: 112 has no bit of its own.
const int FIX_FORM_STORED_LAST = 111;
const int NAME_CHARS = 30;
const int PASSWORD_CHARS = 20;
// A line's user name starts after the level name (8 bytes) and " -- ".
const int LINE_NAME_OFFSET = 12;
const char SUPER_USER_NAME[] = "admin";

const BYTE REQUEST_KIND_INFO = 'i';
const BYTE PASSWORD_SUB_KIND = 20;

// The option, choice and date controls are not listed because OnInitDialog disables them as a
// range of ids.
const int EDIT_DISABLED_WHEN_READ_ONLY[] = {
    IDC_USER_LEVEL, IDC_USER_AVAILABLE, IDC_USER_GRANT, IDC_USER_GRANT_ALL, IDC_USER_REVOKE, IDC_USER_REVOKE_ALL, IDOK};

// Translates a rights category into the kind number GpClientLimit works with. A category without a
// case of its own is counted as fixed forms.
int LimitKind(int nCategory)
{
    switch (nCategory)
    {
    case USER_RIGHTS_EXCHANGES:
        return CLIENT_LIMIT_EXCHANGE;
    case USER_RIGHTS_NEWS_SOURCES:
        return CLIENT_LIMIT_NEWS_SOURCE;
    case USER_RIGHTS_FUNCTIONS:
        return CLIENT_LIMIT_FUNCTION;
    default:
        return CLIENT_LIMIT_FIX_FORM;
    }
}

// An id the dialog does not have is passed over, so callers need not check for the control.
void EnableControl(CWnd* pDialog, int nID, BOOL bEnable)
{
    if (CWnd* pControl = pDialog->GetDlgItem(nID))
        pControl->EnableWindow(bEnable);
}


// Today in Beijing time.
void Today(int& nYear, int& nMonth, int& nDay)
{
    FILETIME ft;
    AfxGetClockUtcTime(&ft);
    ULARGE_INTEGER value;
    value.LowPart = ft.dwLowDateTime;
    value.HighPart = ft.dwHighDateTime;
    // A FILETIME counts 100 ns steps from 1601: dividing by 10,000,000 gives seconds, and
    // 11,644,473,600 seconds lie between 1601 and 1970. A clock value of 116444736000000000
    // therefore gives 0.
    const long long nSeconds = (long long)(value.QuadPart / 10000000ULL) - 11644473600LL;
    // The time is passed on in 32 bits, so later seconds are held at 0x7FFFFFFF instead of
    // wrapping round to a negative time.
    CZoneTime now(INT32(nSeconds > 0x7FFFFFFF ? 0x7FFFFFFF : nSeconds));
    // A time that CZoneTime rejects gives 1 January 1970, so the caller gets a real calendar day
    // in any case.
    nYear = now.IsValid() ? now.GetYear() : 1970;
    nMonth = now.IsValid() ? now.GetMonth() : 1;
    nDay = now.IsValid() ? now.GetDay() : 1;
}

// A name that fills its record field has no closing zero. strnlen stops at the width, so the copy
// does not run into the next field.
CString CopyName(const char* pszField, int nWidth)
{
    return CString(pszField, int(strnlen(pszField, size_t(nWidth))));
}
} // namespace

// A level outside 0 to 2 gets the first name, so a record with level 7 is listed as an ordinary
// user.
LPCTSTR Gf_GetUserLevelName(int nLevel)
{
    return nLevel >= 0 && nLevel < LEVEL_COUNT ? LEVEL_NAMES[nLevel] : LEVEL_NAMES[0];
}

CString Gf_GetUserIniFile()
{
    return Gf_GetUserFilePath("Data\\Quovex.ini");
}

// ---- CUserListDlg ---------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CUserListDlg, CDialog)
    ON_BN_CLICKED(IDC_USER_ADD, OnAdd)
    ON_BN_CLICKED(IDC_USER_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_USER_CHANGE, OnChange)
    ON_BN_CLICKED(IDC_USER_VIEW, OnView)
    ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

CUserListDlg::CUserListDlg(BYTE byLoginLevel, CWnd* pParent)
    : CDialog(IDD_USER_LIST, pParent), m_byLoginLevel(byLoginLevel), m_pUserList(NULL), m_pMarketTable(NULL),
      m_pKeyList(NULL), m_nPendingKind(0), m_bPending(FALSE)
{
    memset(m_szPendingName, 0, sizeof(m_szPendingName));
}

// Covers an object whose window was never made, for which OnDestroy does not run.
CUserListDlg::~CUserListDlg()
{
    DeleteLists();
}

// Deleting the old lists first makes a second call a reload instead of a leak. Node pointers taken
// from the previous user list must not be used afterwards.
void CUserListDlg::CreateLists()
{
    DeleteLists();
    m_pUserList = new CUserList;
    m_pUserList->LoadUsers();
    m_pMarketTable = new CMarketTable;
    m_pMarketTable->Load();
    m_pKeyList = new CServerKeyList;
    m_pKeyList->Load();
}

// The pointers go back to NULL so that OnDestroy, the destructor and Gf_ShowOwnRights can all call
// this on the same object.
void CUserListDlg::DeleteLists()
{
    delete m_pUserList;
    m_pUserList = NULL;
    delete m_pMarketTable;
    m_pMarketTable = NULL;
    delete m_pKeyList;
    m_pKeyList = NULL;
}

// Notes the operation that OnOK will send; kind 0 clears it. The buffer is zeroed before the copy,
// so a short name leaves nothing of a longer earlier one behind it.
void CUserListDlg::SetPendingOperation(int nKind, const char* pszName)
{
    m_nPendingKind = nKind;
    memset(m_szPendingName, 0, sizeof(m_szPendingName));
    if (pszName != NULL)
        memcpy(m_szPendingName, pszName, strnlen(pszName, USER_NAME_WIDTH));
    m_bPending = nKind != 0;
}

CString CUserListDlg::MakeLine(const CClientInfo& info)
{
    CString strLine = Gf_GetUserLevelName(info.GetUserLevel());
    strLine += " -- ";
    strLine += CopyName(info.m_szUserName, USER_NAME_WIDTH);
    return strLine;
}

// Undoes MakeLine by position. With the name "bob" the line has 15 bytes and the last three come
// back; a line of 12 bytes or fewer holds no name and gives an empty string.
CString CUserListDlg::NameOfLine(const CString& strLine)
{
    return strLine.GetLength() > LINE_NAME_OFFSET ? strLine.Mid(LINE_NAME_OFFSET) : CString();
}

void CUserListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_USER_LIST, m_lbUsers);
}

BOOL CUserListDlg::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_lbUsers, so lines can be added only
    // after it.
    CDialog::OnInitDialog();
    CreateLists();
    for (CUserNode* pNode = m_pUserList->GetHead(); pNode != NULL; pNode = pNode->m_pNext)
        m_lbUsers.AddString(MakeLine(pNode->m_ClientInfo));
    // An advanced login may only look: it gets View, and loses OK and the three buttons that
    // change the list. For other levels it is the other way round.
    const BOOL bViewOnly = m_byLoginLevel == USER_LEVEL_ADVANCED;
    EnableControl(this, IDC_USER_ADD, !bViewOnly);
    EnableControl(this, IDC_USER_DELETE, !bViewOnly);
    EnableControl(this, IDC_USER_CHANGE, !bViewOnly);
    EnableControl(this, IDOK, !bViewOnly);
    EnableControl(this, IDC_USER_VIEW, bViewOnly);
    return TRUE;
}

void CUserListDlg::OnDestroy()
{
    CDialog::OnDestroy();
    DeleteLists();
}

// There is room for one kind and one name, so a second change would overwrite the first before it
// was sent. The handlers that add, change or delete call this first; viewing needs no such check.
BOOL CUserListDlg::RefuseSecondOperation()
{
    if (!m_bPending)
        return FALSE;
    AfxMessageBox("只能进行一次操作！");
    return TRUE;
}

// Finds the user by the name in the line's text, not by position, so the box and the user list may
// differ in order. Without a selection the first line is taken, unless bSelectedOnly is set.
// pnLine is written only when a line was found, and NULL comes back for an empty box.
CUserNode* CUserListDlg::SelectedUser(int* pnLine, BOOL bSelectedOnly)
{
    if (m_pUserList == NULL || m_lbUsers.GetSafeHwnd() == NULL)
        return NULL;
    int nLine = m_lbUsers.GetCurSel();
    if (nLine < 0)
    {
        if (bSelectedOnly || m_lbUsers.GetCount() == 0)
            return NULL;
        nLine = 0;
    }
    CString strLine;
    m_lbUsers.GetText(nLine, strLine);
    if (pnLine != NULL)
        *pnLine = nLine;
    return m_pUserList->FindUser(NameOfLine(strLine));
}

void CUserListDlg::OnAdd()
{
    if (RefuseSecondOperation() || m_pUserList == NULL)
        return;
    // Tested before the dialog opens, so that nobody fills in an account there is no room for.
    // AddUser can still answer with -2 for the same reason.
    if (int(m_pUserList->GetCount()) >= m_pUserList->GetMaxUsers())
    {
        AfxMessageBox("用户数超过服务器允许最大用户数量，无法添加用户！");
        return;
    }
    CUserEditDlg dlg(this, NULL, FALSE, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog's OK has already noted this user as the pending operation, so each result other
    // than 1 has to take that back. A result of 0 is a name already in the list, -2 a full list.
    const int nAdded = m_pUserList->AddUser(dlg.GetResult());
    if (nAdded == 1)
    {
        m_lbUsers.AddString(MakeLine(dlg.GetResult()));
        return;
    }
    // Not added: nothing may be sent for it.
    SetPendingOperation(0, NULL);
    if (nAdded == -2)
        AfxMessageBox("用户数超过服务器允许最大用户数量，无法添加用户！");
    else if (nAdded == 0)
        AfxMessageBox("该用户已存在！");
    else
        AfxMessageBox("内存分配失败!");
}

void CUserListDlg::OnChange()
{
    if (RefuseSecondOperation())
        return;
    int nLine = -1;
    // Without a selection this edits the first user in the box, whereas OnDelete insists on a
    // selected line.
    CUserNode* pNode = SelectedUser(&nLine, FALSE);
    if (pNode == NULL)
        return;
    if (pNode->m_nLoggedIn != 0)
    {
        AfxMessageBox("该用户已经登录！");
        return;
    }
    CUserEditDlg dlg(this, pNode, FALSE, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_pUserList->UpdateUser(dlg.GetResult());
    // The level is part of the line's text, so the line is replaced by a newly made one. nLine is
    // still right because the dialog was modal and nothing above touches the list box.
    m_lbUsers.DeleteString(UINT(nLine));
    m_lbUsers.AddString(MakeLine(dlg.GetResult()));
}

void CUserListDlg::OnView()
{
    CUserNode* pNode = SelectedUser(NULL, FALSE);
    if (pNode == NULL)
        return;
    CUserEditDlg dlg(this, pNode, TRUE, this);
    dlg.DoModal();
}

void CUserListDlg::OnDelete()
{
    if (RefuseSecondOperation())
        return;
    int nLine = -1;
    // TRUE, so that a deletion cannot fall on the first user merely because nothing was selected.
    CUserNode* pNode = SelectedUser(&nLine, TRUE);
    if (pNode == NULL)
        return;
    // One byte longer than the field, so a name of the full USER_NAME_WIDTH bytes still ends in a
    // zero. As a copy it also does not depend on the node that DeleteUser is about to remove.
    char szName[USER_NAME_WIDTH + 1] = {0};
    memcpy(szName, pNode->m_ClientInfo.m_szUserName, USER_NAME_WIDTH);
    // Names are unique without regard to case: "Admin" is the super user too.
    if (CUserList::IsSameName(szName, SUPER_USER_NAME))
    {
        AfxMessageBox("不能删除超级用户！");
        return;
    }
    if (pNode->m_nLoggedIn != 0)
    {
        AfxMessageBox("该用户已经登录！");
        return;
    }
    SetPendingOperation(USER_CHANGE_DELETE, szName);
    m_pUserList->DeleteUser(szName);
    m_lbUsers.DeleteString(UINT(nLine));
}

void CUserListDlg::OnOK()
{
    // Must come before the window goes, because OnDestroy deletes the user list that does the
    // sending. With nothing pending, OK just closes the dialog.
    if (m_bPending && m_pUserList != NULL)
        m_pUserList->SendChange(m_nPendingKind, m_szPendingName);
    EndDialog(IDOK);
}

// ---- CUserEditDlg ---------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CUserEditDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_USER_CATEGORY, OnCategoryChange)
    ON_CBN_SELCHANGE(IDC_USER_LEVEL, OnLevelChange)
    ON_BN_CLICKED(IDC_USER_NEWS_RIGHT, OnNewsRight)
    ON_BN_CLICKED(IDC_USER_GRANT, OnGrant)
    ON_LBN_DBLCLK(IDC_USER_AVAILABLE, OnGrant)
    ON_BN_CLICKED(IDC_USER_GRANT_ALL, OnGrantAll)
    ON_BN_CLICKED(IDC_USER_REVOKE, OnRevoke)
    ON_LBN_DBLCLK(IDC_USER_GRANTED, OnRevoke)
    ON_BN_CLICKED(IDC_USER_REVOKE_ALL, OnRevokeAll)
    ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

CUserEditDlg::CUserEditDlg(CUserListDlg* pListDlg, CUserNode* pNode, BOOL bReadOnly, CWnd* pParent)
    : CDialog(IDD_USER_EDIT, pParent), m_nStartYear(0), m_nStartMonth(0), m_nStartDay(0), m_nEndYear(0), m_nEndMonth(0),
      m_nEndDay(0), m_pListDlg(pListDlg), m_pNode(pNode), m_nMode(pNode != NULL ? USER_EDIT_EXISTING : USER_EDIT_NEW),
      m_bReadOnly(bReadOnly), m_bNewsRight(pNode != NULL ? pNode->m_ClientInfo.m_nNewsRight != 0 : TRUE),
      m_nCategory(-1), m_byLoginLevel(pListDlg != NULL ? pListDlg->GetLoginLevel() : USER_LEVEL_ORDINARY)
{
    // The destructor runs ReleaseHeldRights even when the dialog was never shown, so the counts
    // must start at zero.
    memset(m_bHeld, 0, sizeof(m_bHeld));
}

CUserEditDlg::~CUserEditDlg()
{
    ReleaseHeldRights();
}

void CUserEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_USER_AVAILABLE, m_lbAvailable);
    DDX_Control(pDX, IDC_USER_GRANTED, m_lbGranted);
    DDX_Control(pDX, IDC_USER_CATEGORY, m_cbCategory);
    DDX_Control(pDX, IDC_USER_LEVEL, m_cbLevel);
    if (!pDX->m_bSaveAndValidate)
        return;
    // Read on OK only: a new user's fields start empty and must be typed.
    DDX_Text(pDX, IDC_USER_START_YEAR, m_nStartYear);
    // Each range check has to follow the exchange of its own field directly, since a failed check
    // puts the focus on the control exchanged last. The day is only checked roughly: 31 April
    // passes here and is refused by ReadDates.
    DDV_MinMaxInt(pDX, m_nStartYear, 1970, 3000);
    DDX_Text(pDX, IDC_USER_START_MONTH, m_nStartMonth);
    DDV_MinMaxInt(pDX, m_nStartMonth, 1, 12);
    DDX_Text(pDX, IDC_USER_START_DAY, m_nStartDay);
    DDV_MinMaxInt(pDX, m_nStartDay, 1, 31);
    DDX_Text(pDX, IDC_USER_END_YEAR, m_nEndYear);
    DDV_MinMaxInt(pDX, m_nEndYear, 1970, 3000);
    DDX_Text(pDX, IDC_USER_END_MONTH, m_nEndMonth);
    DDV_MinMaxInt(pDX, m_nEndMonth, 1, 12);
    DDX_Text(pDX, IDC_USER_END_DAY, m_nEndDay);
    DDV_MinMaxInt(pDX, m_nEndDay, 1, 31);
}

// Fills the granted and the available side of each category from the tables of the list dialog and
// from the fixed ranges of forms and functions. Without a list dialog, or without its tables,
// exchanges and news sources stay empty.
void CUserEditDlg::BuildRights()
{
    for (int c = 0; c < USER_RIGHT_CATEGORIES; c++)
    {
        m_aAvailable[c].RemoveAll();
        m_aGranted[c].RemoveAll();
    }
    const CClientInfo* pInfo = m_pNode != NULL ? &m_pNode->m_ClientInfo : NULL;
    auto place = [&](int nCategory, BYTE byRight, const BYTE* pSet, int nBit)
    {
        // A right that may not be given goes to neither side. OnOK rebuilds the sets from the
        // granted side alone, so the bit of such a right ends up clear in the saved record.
        if (GpClientLimit != NULL && !GpClientLimit->CanGrant(LimitKind(nCategory), byRight))
            return;
        // A new user starts with whatever passed the test above. The NULL test has to stay first,
        // because in that case pSet is NULL as well.
        const BOOL bGranted = pInfo == NULL || Gf_TestBit(pSet, nBit);
        if (!bGranted)
        {
            m_aAvailable[nCategory].Add(byRight);
            return;
        }
        m_aGranted[nCategory].Add(byRight);
        // Counted once per opening of the dialog, given back when it closes.
        if (GpClientLimit != NULL && GpClientLimit->Decrease(LimitKind(nCategory), byRight))
            m_bHeld[nCategory][byRight]++;
    };
    if (CMarketTable* pMarkets = m_pListDlg != NULL ? m_pListDlg->GetMarketTable() : NULL)
    {
        const int nCount = pMarkets->GetCount();
        // At least one element, because data() of an empty vector may be NULL.
        std::vector<CExchangeItem> records(size_t(nCount > 0 ? nCount : 1));
        const int nCopied = pMarkets->CopyAll(records.data(), nCount);
        for (int i = 0; i < nCopied; i++)
        {
            const BYTE byCode = records[size_t(i)].m_byCode;
            // Codes from 64 up are left out of both sides, so OnOK does not set a bit for one. The
            // news keys below have the same limit.
            if (byCode < 64)
                place(USER_RIGHTS_EXCHANGES, byCode, pInfo != NULL ? pInfo->m_ExchangeRight : NULL, byCode);
        }
    }
    for (int nForm = FIX_FORM_FIRST; nForm <= FIX_FORM_LAST; nForm++)
        place(USER_RIGHTS_FIX_FORMS, BYTE(nForm), pInfo != NULL ? pInfo->m_FixFormRight : NULL,
              nForm <= FIX_FORM_STORED_LAST ? nForm : -1);
    if (CServerKeyList* pKeys = m_pListDlg != NULL ? m_pListDlg->GetKeyList() : NULL)
    {
        for (int i = 0; i < pKeys->GetUsedCount(); i++)
        {
            const BYTE byKey = pKeys->GetAt(i)->m_byKey;
            if (byKey < 64)
                place(USER_RIGHTS_NEWS_SOURCES, byKey, pInfo != NULL ? pInfo->m_NewsSourceRight : NULL, byKey);
        }
    }
    // n is both the number of the right and its bit in the single byte m_FunctionRight, which is
    // why the byte's address can serve as a set.
    for (int n = 0; n < FUNCTION_RIGHTS; n++)
        place(USER_RIGHTS_FUNCTIONS, BYTE(n), pInfo != NULL ? &pInfo->m_FunctionRight : NULL, n);
}

// Gives back as many counts as this dialog took, right by right, and runs its own record of them
// down to zero. A second call, from the destructor after OnDestroy, therefore gives nothing back
// twice.
void CUserEditDlg::ReleaseHeldRights()
{
    for (int c = 0; c < USER_RIGHT_CATEGORIES; c++)
    {
        for (int n = 0; n < 256; n++)
        {
            for (; m_bHeld[c][n] > 0; m_bHeld[c][n]--)
            {
                if (GpClientLimit != NULL)
                    GpClientLimit->Increase(LimitKind(c), n);
            }
        }
    }
}

BOOL CUserEditDlg::OnInitDialog()
{
    // The list and combo box members are attached by the exchange in the base call, so filling
    // them has to wait for it.
    CDialog::OnInitDialog();
    // 1. Today, and the same day a year later (28 February for the 29th).
    Today(m_nStartYear, m_nStartMonth, m_nStartDay);
    m_nEndYear = m_nStartYear + 1;
    m_nEndMonth = m_nStartMonth;
    m_nEndDay = m_nStartDay;
    if (m_nEndDay > AfxGetDaysInMonth(m_nEndYear, m_nEndMonth))
        m_nEndDay = AfxGetDaysInMonth(m_nEndYear, m_nEndMonth);

    SendDlgItemMessage(IDC_USER_NAME, EM_LIMITTEXT, NAME_CHARS, 0);
    SendDlgItemMessage(IDC_USER_PASSWORD, EM_LIMITTEXT, PASSWORD_CHARS, 0);
    SendDlgItemMessage(IDC_USER_CONFIRM, EM_LIMITTEXT, PASSWORD_CHARS, 0);

    // 3. The rights of each side.
    BuildRights();

    // 4. The levels.
    for (int n = 0; n < LEVEL_COUNT; n++)
        m_cbLevel.AddString(LEVEL_NAMES[n]);
    if (m_byLoginLevel == USER_LEVEL_ADVANCED)
    {
        EnableControl(this, IDOK, FALSE);
        EnableControl(this, IDC_USER_LEVEL, FALSE);
    }

    // 5. The user.
    if (m_pNode == NULL)
    {
        SetWindowText("新增用户");
        g_byUserEditLevel = USER_LEVEL_ORDINARY;
        m_cbLevel.SetCurSel(0);
    }
    else
    {
        const CClientInfo& info = m_pNode->m_ClientInfo;
        SetWindowText("修改用户权限");
        SetDlgItemText(IDC_USER_NAME, CopyName(info.m_szUserName, USER_NAME_WIDTH));
        EnableControl(this, IDC_USER_NAME, FALSE);
        // Only a super user sees the stored password; for other logins both fields stay empty. The
        // confirmation is filled too, because OnOK compares the two.
        if (m_byLoginLevel == USER_LEVEL_SUPER)
        {
            const CString strPassword = CopyName(info.m_szPassword, PASSWORD_CHARS);
            SetDlgItemText(IDC_USER_PASSWORD, strPassword);
            SetDlgItemText(IDC_USER_CONFIRM, strPassword);
        }
        // A stored level above 2 has no line in the combo box and is shown as ordinary; saving
        // then writes the ordinary level.
        g_byUserEditLevel = info.GetUserLevel() < LEVEL_COUNT ? info.GetUserLevel() : USER_LEVEL_ORDINARY;
        m_cbLevel.SetCurSel(g_byUserEditLevel);
        CheckDlgButton(IDC_USER_OPTION_A, info.m_nOptionA != 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_USER_OPTION_B, info.m_byOptionB != 0 ? BST_CHECKED : BST_UNCHECKED);
        // A stored choice above 2 leaves the buttons as they are. If none is checked at OK, the
        // copied record keeps its old value.
        if (info.m_byOptionChoice <= 2)
            CheckRadioButton(IDC_USER_CHOICE_0, IDC_USER_CHOICE_2, IDC_USER_CHOICE_0 + info.m_byOptionChoice);
        // A zero in either time counts as no period: the six date fields stay empty and must be
        // typed before OK succeeds.
        if (info.m_nStartTime != 0 && info.m_nEndTime != 0)
        {
            const CZoneTime start(info.m_nStartTime);
            const CZoneTime end(info.m_nEndTime);
            if (start.IsValid() && end.IsValid())
            {
                SetDlgItemInt(IDC_USER_START_YEAR, UINT(start.GetYear()));
                SetDlgItemInt(IDC_USER_START_MONTH, UINT(start.GetMonth()));
                SetDlgItemInt(IDC_USER_START_DAY, UINT(start.GetDay()));
                SetDlgItemInt(IDC_USER_END_YEAR, UINT(end.GetYear()));
                SetDlgItemInt(IDC_USER_END_MONTH, UINT(end.GetMonth()));
                SetDlgItemInt(IDC_USER_END_DAY, UINT(end.GetDay()));
            }
        }
    }

    // 6. The categories, the exchanges first.
    for (int n = 0; n < SHOWN_CATEGORIES; n++)
        m_cbCategory.AddString(CATEGORY_NAMES[n]);
    m_cbCategory.SetCurSel(USER_RIGHTS_EXCHANGES);
    // m_nCategory is still -1 from the constructor, so this first call is not dismissed as a
    // repeat.
    ShowCategory(USER_RIGHTS_EXCHANGES);
    EnableControl(this, IDC_USER_NEWS_RIGHT, FALSE);

    // 2. Read-only: nothing can change.
    if (m_bReadOnly)
    {
        for (int nID : EDIT_DISABLED_WHEN_READ_ONLY)
            EnableControl(this, nID, FALSE);
        // Walks the ids as one range, so a control whose id is placed between these two is
        // disabled in read-only mode as well.
        for (int nID = IDC_USER_OPTION_A; nID <= IDC_USER_END_DAY; nID++)
            EnableControl(this, nID, FALSE);
        EnableControl(this, IDC_USER_NAME, FALSE);
        EnableControl(this, IDC_USER_PASSWORD, FALSE);
        EnableControl(this, IDC_USER_CONFIRM, FALSE);
        EnableControl(this, IDC_USER_GRANTED, FALSE);
    }
    return TRUE;
}

void CUserEditDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // Runs after OK as well as after Cancel: the counts only reserve places while the window is
    // open.
    ReleaseHeldRights();
}

// The text shown for a right in either list box. An exchange missing from the market table and a
// function number above 2 give an empty text; a category without a case of its own shows the
// number, padded to three places.
CString CUserEditDlg::RightName(int nCategory, BYTE byRight) const
{
    CString strName;
    switch (nCategory)
    {
    case USER_RIGHTS_EXCHANGES:
    {
        CExchangeItem record;
        CMarketTable* pMarkets = m_pListDlg != NULL ? m_pListDlg->GetMarketTable() : NULL;
        if (pMarkets != NULL && pMarkets->GetRecord(byRight, &record))
            strName = CopyName(record.m_szName, sizeof(record.m_szName));
        break;
    }
    case USER_RIGHTS_NEWS_SOURCES:
    {
        // Zeroed first, so the name is empty if there is no key list to ask.
        char szName[SERVER_KEY_NAME_SIZE] = {0};
        CServerKeyList* pKeys = m_pListDlg != NULL ? m_pListDlg->GetKeyList() : NULL;
        if (pKeys != NULL)
            pKeys->GetName(byRight, szName);
        strName = szName;
        break;
    }
    case USER_RIGHTS_FUNCTIONS:
        strName = byRight < FUNCTION_RIGHTS ? FUNCTION_NAMES[byRight] : "";
        break;
    default:
        strName.Format("%3d", int(byRight));
        break;
    }
    return strName;
}

// Rebuilds both boxes from the arrays of the current category. Line i must stay element i, because
// GrantLine and RevokeLine use one number for both; a box that sorts its lines would break this.
void CUserEditDlg::FillLists()
{
    m_lbAvailable.ResetContent();
    m_lbGranted.ResetContent();
    if (m_nCategory < 0)
        return;
    for (int i = 0; i < m_aGranted[m_nCategory].GetSize(); i++)
        m_lbGranted.AddString(RightName(m_nCategory, m_aGranted[m_nCategory][i]));
    for (int i = 0; i < m_aAvailable[m_nCategory].GetSize(); i++)
        m_lbAvailable.AddString(RightName(m_nCategory, m_aAvailable[m_nCategory][i]));
}

// Only the news category has a check box that governs the whole category; while it is off, the
// lists and the move buttons are locked. Read-only mode returns early, since the loop below would
// otherwise enable again what OnInitDialog disabled.
void CUserEditDlg::EnableRightControls()
{
    if (m_bReadOnly)
    {
        EnableControl(this, IDC_USER_NEWS_RIGHT, FALSE);
        return;
    }
    const BOOL bNews = m_nCategory == USER_RIGHTS_NEWS_SOURCES;
    EnableControl(this, IDC_USER_NEWS_RIGHT, bNews);
    const BOOL bEnable = !bNews || m_bNewsRight;
    const int LIST_CONTROLS[] = {IDC_USER_AVAILABLE, IDC_USER_GRANTED,    IDC_USER_GRANT,
                                 IDC_USER_GRANT_ALL, IDC_USER_REVOKE_ALL, IDC_USER_REVOKE};
    for (int nID : LIST_CONTROLS)
        EnableControl(this, nID, bEnable);
}

// Ignores an empty selection, which arrives as -1, and the category already on view.
void CUserEditDlg::ShowCategory(int nCategory)
{
    if (nCategory < 0 || nCategory >= SHOWN_CATEGORIES || nCategory == m_nCategory)
        return;
    m_nCategory = nCategory;
    // Without the news right no source may stay granted, so they are moved before the boxes are
    // filled. In read-only mode the sides are shown as they were built.
    if (nCategory == USER_RIGHTS_NEWS_SOURCES && !m_bReadOnly)
    {
        CheckDlgButton(IDC_USER_NEWS_RIGHT, m_bNewsRight ? BST_CHECKED : BST_UNCHECKED);
        if (!m_bNewsRight)
            RevokeAllNewsSources();
    }
    FillLists();
    EnableRightControls();
}

void CUserEditDlg::OnCategoryChange()
{
    ShowCategory(m_cbCategory.GetCurSel());
}

void CUserEditDlg::OnLevelChange()
{
    const int nLevel = m_cbLevel.GetCurSel();
    // The level is only noted here; OnOK puts it into the record. With nothing selected the
    // previous level stands.
    if (nLevel >= 0 && nLevel < LEVEL_COUNT)
        g_byUserEditLevel = BYTE(nLevel);
}

// Moves the sources in the arrays only, so the callers fill the boxes afterwards. The first
// element is taken until none is left, and a count this dialog holds for a source goes back to
// GpClientLimit on the way.
void CUserEditDlg::RevokeAllNewsSources()
{
    CByteArray& granted = m_aGranted[USER_RIGHTS_NEWS_SOURCES];
    while (granted.GetSize() > 0)
    {
        const BYTE byKey = granted[0];
        if (m_bHeld[USER_RIGHTS_NEWS_SOURCES][byKey] > 0)
        {
            m_bHeld[USER_RIGHTS_NEWS_SOURCES][byKey]--;
            if (GpClientLimit != NULL)
                GpClientLimit->Increase(CLIENT_LIMIT_NEWS_SOURCE, byKey);
        }
        m_aAvailable[USER_RIGHTS_NEWS_SOURCES].Add(byKey);
        granted.RemoveAt(0);
    }
}

void CUserEditDlg::OnNewsRight()
{
    // Ticking the box again does not bring back the sources moved out before; they stay available
    // until granted one by one or all together.
    m_bNewsRight = IsDlgButtonChecked(IDC_USER_NEWS_RIGHT) == BST_CHECKED;
    if (!m_bNewsRight)
        RevokeAllNewsSources();
    if (m_nCategory == USER_RIGHTS_NEWS_SOURCES)
        FillLists();
    EnableRightControls();
}

// Moves one line of the current category to the granted side, in the array and in the box
// together. A number outside the array, such as the -1 of an empty selection, only beeps. FALSE
// means that nothing was moved.
BOOL CUserEditDlg::GrantLine(int nLine)
{
    if (m_nCategory < 0 || nLine < 0 || nLine >= m_aAvailable[m_nCategory].GetSize())
    {
        ::MessageBeep(MB_OK);
        return FALSE;
    }
    CString strLine;
    m_lbAvailable.GetText(nLine, strLine);
    const BYTE byRight = m_aAvailable[m_nCategory][nLine];
    const int nKind = LimitKind(m_nCategory);
    if (GpClientLimit != NULL)
    {
        // No place is left for this right, so it stays available. With a maximum of 5 the message
        // says that it can only have 5 clients.
        if (GpClientLimit->GetRemaining(nKind, byRight) == 0)
        {
            CString strText;
            strText.Format("%s can only have %d clients!", (LPCTSTR)strLine, GpClientLimit->GetMax(nKind, byRight));
            AfxMessageBox(strText);
            return FALSE;
        }
        // Noted as held only if the count was really taken; otherwise closing the dialog would
        // give back more than it took.
        if (GpClientLimit->Decrease(nKind, byRight))
            m_bHeld[m_nCategory][byRight]++;
    }
    m_aAvailable[m_nCategory].RemoveAt(nLine);
    m_aGranted[m_nCategory].Add(byRight);
    m_lbAvailable.DeleteString(UINT(nLine));
    m_lbGranted.AddString(strLine);
    return TRUE;
}

// The reverse of GrantLine, with the same numbering of lines and elements. There is no limit to
// check, as revoking can only free a place.
BOOL CUserEditDlg::RevokeLine(int nLine)
{
    if (m_nCategory < 0 || nLine < 0 || nLine >= m_aGranted[m_nCategory].GetSize())
    {
        ::MessageBeep(MB_OK);
        return FALSE;
    }
    CString strLine;
    m_lbGranted.GetText(nLine, strLine);
    const BYTE byRight = m_aGranted[m_nCategory][nLine];
    // Not every granted right has a count behind it, since Decrease may have refused when the
    // rights were built. Only a count noted here goes back.
    if (m_bHeld[m_nCategory][byRight] > 0)
    {
        m_bHeld[m_nCategory][byRight]--;
        if (GpClientLimit != NULL)
            GpClientLimit->Increase(LimitKind(m_nCategory), byRight);
    }
    m_aGranted[m_nCategory].RemoveAt(nLine);
    m_aAvailable[m_nCategory].Add(byRight);
    m_lbGranted.DeleteString(UINT(nLine));
    m_lbAvailable.AddString(strLine);
    return TRUE;
}

void CUserEditDlg::OnGrant()
{
    GrantLine(m_lbAvailable.GetCurSel());
}

void CUserEditDlg::OnGrantAll()
{
    // A granted line leaves the box and the next one moves up to nLine, so the number advances
    // only past a refused line. With A, B, C and B used up, A goes at 0, B is refused at 0, C goes
    // at 1, and B remains.
    int nLine = 0;
    while (nLine < m_lbAvailable.GetCount())
    {
        if (!GrantLine(nLine))
            nLine++;
    }
}

void CUserEditDlg::OnRevoke()
{
    RevokeLine(m_lbGranted.GetCurSel());
}

void CUserEditDlg::OnRevokeAll()
{
    while (m_lbGranted.GetCount() > 0 && RevokeLine(0))
    {
    }
}

// Reads the six date fields and accepts only days that exist. UpdateData reports its own failures,
// so no further message is given for them; the other refusals put the focus on the field to
// correct.
BOOL CUserEditDlg::ReadDates()
{
    if (!UpdateData(TRUE))
        return FALSE;
    // The month's length depends on the year: 29 February passes for 2024 and is refused for 2025.
    if (m_nStartDay > AfxGetDaysInMonth(m_nStartYear, m_nStartMonth))
    {
        Gf_WarnAndFocus(this, "日期无效，请重新输入!", IDC_USER_START_DAY);
        return FALSE;
    }
    if (m_nEndDay > AfxGetDaysInMonth(m_nEndYear, m_nEndMonth))
    {
        Gf_WarnAndFocus(this, "日期无效，请重新输入!", IDC_USER_END_DAY);
        return FALSE;
    }
    // The day is known to exist by now, so a refusal by CZoneTime is put down to the year, which
    // gets the focus.
    if (!CZoneTime(m_nStartYear, m_nStartMonth, m_nStartDay, 0, 0, 0).IsValid())
    {
        Gf_WarnAndFocus(this, "日期无效，请重新输入!", IDC_USER_START_YEAR);
        return FALSE;
    }
    if (!CZoneTime(m_nEndYear, m_nEndMonth, m_nEndDay, 0, 0, 0).IsValid())
    {
        Gf_WarnAndFocus(this, "日期无效，请重新输入!", IDC_USER_END_YEAR);
        return FALSE;
    }
    return TRUE;
}

void CUserEditDlg::OnOK()
{
    CString strName;
    CString strPassword;
    CString strConfirm;
    GetDlgItemText(IDC_USER_NAME, strName);
    GetDlgItemText(IDC_USER_PASSWORD, strPassword);
    GetDlgItemText(IDC_USER_CONFIRM, strConfirm);
    // 1. The same password twice, exactly.
    if (strPassword != strConfirm)
    {
        AfxMessageBox("用户口令与确认口令不一致!", MB_OK | MB_ICONWARNING);
        return;
    }
    // 2. A name.
    if (strName.IsEmpty())
    {
        Gf_WarnAndFocus(this, "请输入用户名称!", IDC_USER_NAME);
        return;
    }
    // The dates before anything changes: a refusal leaves the dialog as it was.
    if (!ReadDates())
        return;

    // 3. The record, its name and password; the list learns what to send.
    if (m_pNode != NULL)
        memcpy(static_cast<void*>(&m_Result), &m_pNode->m_ClientInfo, sizeof(CClientInfo));
    else
        memset(static_cast<void*>(&m_Result), 0, sizeof(CClientInfo));
    // Zeroed over the whole field, because an existing user's record was copied in and a shorter
    // text would leave the end of the old one behind.
    memset(m_Result.m_szUserName, 0, sizeof(m_Result.m_szUserName));
    strncpy(m_Result.m_szUserName, strName, NAME_CHARS);
    memset(m_Result.m_szPassword, 0, sizeof(m_Result.m_szPassword));
    strncpy(m_Result.m_szPassword, strPassword, PASSWORD_CHARS);
    // Every refusal lies above this point, so a dialog that stays open or is cancelled leaves no
    // pending operation. OnAdd clears it again when the user list does not take the new user.
    if (m_pListDlg != NULL)
        m_pListDlg->SetPendingOperation(USER_CHANGE_EDIT, m_Result.m_szUserName);

    // 4. The rights.
    memset(m_Result.m_ExchangeRight, 0, sizeof(m_Result.m_ExchangeRight));
    memset(m_Result.m_FixFormRight, 0, sizeof(m_Result.m_FixFormRight));
    m_Result.m_FunctionRight = 0;
    memset(m_Result.m_NewsSourceRight, 0, sizeof(m_Result.m_NewsSourceRight));
    memset(m_Result.m_byReserved, 0, sizeof(m_Result.m_byReserved));
    m_Result.m_nNewsRight = m_bNewsRight ? 1 : 0;
    m_Result.m_dwUserLevel = g_byUserEditLevel;
    // The sets were cleared above and are built up from the granted arrays, which hold all
    // categories, not just the one on view.
    for (int i = 0; i < m_aGranted[USER_RIGHTS_EXCHANGES].GetSize(); i++)
        Gf_SetBit(m_Result.m_ExchangeRight, m_aGranted[USER_RIGHTS_EXCHANGES][i]);
    for (int i = 0; i < m_aGranted[USER_RIGHTS_FIX_FORMS].GetSize(); i++)
    {
        const int nForm = m_aGranted[USER_RIGHTS_FIX_FORMS][i];
        if (nForm <= FIX_FORM_STORED_LAST)
            Gf_SetBit(m_Result.m_FixFormRight, nForm);
    }
    for (int i = 0; i < m_aGranted[USER_RIGHTS_FUNCTIONS].GetSize(); i++)
        Gf_SetBit(&m_Result.m_FunctionRight, m_aGranted[USER_RIGHTS_FUNCTIONS][i]);
    for (int i = 0; i < m_aGranted[USER_RIGHTS_NEWS_SOURCES].GetSize(); i++)
        Gf_SetBit(m_Result.m_NewsSourceRight, m_aGranted[USER_RIGHTS_NEWS_SOURCES][i]);

    // 5. The options.
    m_Result.m_nOptionA = IsDlgButtonChecked(IDC_USER_OPTION_A) == BST_CHECKED ? 1 : 0;
    m_Result.m_byOptionB = IsDlgButtonChecked(IDC_USER_OPTION_B) == BST_CHECKED ? 1 : 0;
    // With no button checked the choice stays as it was: the stored value of an existing user, or
    // 0 for a new one.
    for (int n = 0; n <= 2; n++)
    {
        if (IsDlgButtonChecked(IDC_USER_CHOICE_0 + n) == BST_CHECKED)
            m_Result.m_byOptionChoice = BYTE(n);
    }

    // 6. The account, from midnight of its first day to midnight of its last (Beijing time).
    m_Result.m_nStartTime = CZoneTime(m_nStartYear, m_nStartMonth, m_nStartDay, 0, 0, 0).GetTime();
    m_Result.m_nEndTime = CZoneTime(m_nEndYear, m_nEndMonth, m_nEndDay, 0, 0, 0).GetTime();
    EndDialog(IDOK);
}

// ---- CChangePasswordDlg ---------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CChangePasswordDlg, CDialog)
END_MESSAGE_MAP()
// clang-format on

CChangePasswordDlg::CChangePasswordDlg(LPCTSTR lpszUserIniFile, CWnd* pParent)
    : CDialog(IDD_CHANGE_PASSWORD, pParent),
      m_strUserIniFile(lpszUserIniFile != NULL ? CString(lpszUserIniFile) : Gf_GetUserIniFile())
{
}

CChangePasswordDlg::~CChangePasswordDlg() {}

void CChangePasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD_USER, m_strUser);
    DDV_MaxChars(pDX, m_strUser, NAME_CHARS);
    DDX_Text(pDX, IDC_PASSWORD_OLD, m_strOldPassword);
    DDV_MaxChars(pDX, m_strOldPassword, PASSWORD_CHARS);
    DDX_Text(pDX, IDC_USER_PASSWORD, m_strNewPassword);
    DDV_MaxChars(pDX, m_strNewPassword, PASSWORD_CHARS);
    DDX_Text(pDX, IDC_USER_CONFIRM, m_strConfirm);
    DDV_MaxChars(pDX, m_strConfirm, PASSWORD_CHARS);
}

// Lays out the password request: two kind bytes, then for each text a 16-bit length, the
// characters and a zero. If the buffer is NULL or too small, nothing is written; the needed length
// is returned in either case, so a first call can ask for the size.
int CChangePasswordDlg::BuildRequest(const CString& strUser, const CString& strOld, const CString& strNew,
                                     char* pBuffer, int nCapacity)
{
    const CString* TEXTS[] = {&strUser, &strOld, &strNew};
    // Two kind bytes and three times three bytes for length and zero make 11; one zero byte is
    // left at the end. Texts of 2, 3 and 4 characters give 21 bytes: the lengths stand at 2, 7 and
    // 13, and the last byte, 20, is the spare one.
    int nLength = 12;
    for (const CString* pText : TEXTS)
        nLength += pText->GetLength();
    if (pBuffer == NULL || nCapacity < nLength)
        return nLength;
    // The zeros after the texts are not written separately; they come from this, and the loop
    // merely steps over them.
    memset(pBuffer, 0, size_t(nLength));
    pBuffer[0] = char(REQUEST_KIND_INFO);
    pBuffer[1] = char(PASSWORD_SUB_KIND);
    int nAt = 2;
    for (const CString* pText : TEXTS)
    {
        const WORD wLength = WORD(pText->GetLength());
        memcpy(pBuffer + nAt, &wLength, sizeof(wLength));
        nAt += 2;
        memcpy(pBuffer + nAt, (LPCTSTR)*pText, wLength);
        nAt += wLength + 1; // the zero
    }
    return nLength;
}

void CChangePasswordDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Only the user named in the login settings can be changed here. The stored name is cut to the
    // 30 characters the field accepts, and the comparison respects case.
    const CString strLoginName = AfxGetProfileStringFromFile(m_strUserIniFile, "Login", "UsrName", "").Left(NAME_CHARS);
    if (m_strUser != strLoginName)
    {
        AfxMessageBox("用户名称错误!");
        return;
    }
    if (m_strNewPassword != m_strConfirm)
    {
        AfxMessageBox("用户新密码与确认密码不一致!", MB_OK | MB_ICONWARNING);
        return;
    }
    const int nLength = BuildRequest(m_strUser, m_strOldPassword, m_strNewPassword, NULL, 0);
    // Allocated only when there is a request manager, so a request that is not NULL also means
    // GpKelvora can be used below.
    char* pRequest = GpKelvora != NULL ? static_cast<char*>(NetMemAlloc((unsigned long)nLength, 1)) : NULL;
    if (pRequest != NULL)
    {
        BuildRequest(m_strUser, m_strOldPassword, m_strNewPassword, pRequest, nLength);
        char* pReply = NULL;
        unsigned long nReply = 0;
        const int nResult = GpKelvora->SendReq(NULL, pRequest, (unsigned long)nLength, pReply, nReply, 20, 1);
        NetMemFree(pRequest);
        // The reply must repeat the two kind bytes and reach at least 11 bytes, because the result
        // code is read at offset 10.
        if (nResult == 1 && pReply != NULL && nReply > 10 && BYTE(pReply[0]) == REQUEST_KIND_INFO &&
            BYTE(pReply[1]) == PASSWORD_SUB_KIND)
        {
            switch (BYTE(pReply[10]))
            {
            case 0:
                AfxMessageBox("用户口令修改成功！");
                break;
            case 1:
                AfxMessageBox("用户名或原密码有误，请重新输入！");
                break;
            case 2:
                AfxMessageBox("服务器不允许用户自己更改密码！");
                break;
            default:
                break;
            }
        }
    }
    // Closes with IDOK whatever the server answered, so the return value does not tell a caller
    // whether the password was changed.
    EndDialog(IDOK);
}

// ---- Entry points ---------------------------------------------------------------------------

void Gf_UpdateUserAdministration(CCmdUI* pCmdUI, BYTE byLoginLevel)
{
    if (pCmdUI != NULL)
        pCmdUI->Enable(byLoginLevel == USER_LEVEL_ADVANCED || byLoginLevel == USER_LEVEL_SUPER);
}

INT_PTR Gf_OpenUserAdministration(CWnd* pParent, BYTE byLoginLevel)
{
    // The same two levels for which the menu command is enabled, tested again for callers that do
    // not come through the menu.
    if (byLoginLevel != USER_LEVEL_ADVANCED && byLoginLevel != USER_LEVEL_SUPER)
    {
        AfxMessageBox("普通用户无此权限!");
        return IDCANCEL;
    }
    CUserListDlg dlg(byLoginLevel, pParent);
    return dlg.DoModal();
}

INT_PTR Gf_ShowOwnRights(CWnd* pParent, BYTE byLoginLevel, LPCTSTR lpszUserIniFile)
{
    const CString strIni = lpszUserIniFile != NULL ? CString(lpszUserIniFile) : Gf_GetUserIniFile();
    const CString strName = AfxGetProfileStringFromFile(strIni, "Login", "UsrName", "").Left(NAME_CHARS);
    // Never shown: this object only holds the lists, which the edit dialog reaches through its
    // list dialog pointer.
    CUserListDlg lists(byLoginLevel, pParent);
    lists.CreateLists();
    CUserNode* pNode = strName.IsEmpty() ? NULL : lists.GetUserList()->FindUser(strName);
    CUserEditDlg dlg(&lists, pNode, TRUE, pParent);
    const INT_PTR nResult = dlg.DoModal();
    // Only after DoModal has returned, since the edit dialog uses pNode and the tables for as long
    // as it is open.
    lists.DeleteLists();
    return nResult;
}

INT_PTR Gf_OpenChangePassword(CWnd* pParent, LPCTSTR lpszUserIniFile)
{
    CChangePasswordDlg dlg(lpszUserIniFile, pParent);
    return dlg.DoModal();
}
