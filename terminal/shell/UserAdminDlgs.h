#pragma once
// The user administration: the list of the site's users (add, change, delete,
// view, one change sent per opening), the user edit dialog with the rights,
// level, options and account dates of one user, the own-rights view and the
// password change ('i'/20).
//
// What the main window's commands call:
//   user administration (50016)  Gf_OpenUserAdministration, its update
//                                handler Gf_UpdateUserAdministration
//   own rights (33488)           Gf_ShowOwnRights
//   password change (33723)      Gf_OpenChangePassword
// The level is the logged-in user's (the low byte of the client record's
// user level); the user settings file is the login's (g_szUserDir followed by
// "Data\Quovex.ini" unless given).
#include "ByteArray.h"
#include "ClientInfo.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "ListBox.h"

class CCmdUI;
class CMarketTable;
class CServerKeyList;
class CUserList;
class CUserNode;

// The level names, four double-byte characters each.
LPCTSTR Gf_GetUserLevelName(int nLevel);

// ---- The user list dialog (3023) -----------------------------------------------------------

class CUserListDlg : public CDialog
{
public:
    explicit CUserListDlg(BYTE byLoginLevel, CWnd* pParent = NULL);
    virtual ~CUserListDlg();

    // Creates and loads the user list ('i'/16), the market table ('i'/14) and
    // the news-source list ('i'/15); a failed load leaves that list empty.
    // Also used without the dialog (own rights).
    void CreateLists();
    void DeleteLists();

    // The user edit dialog tells the list which operation OK is to send.
    void SetPendingOperation(int nKind, const char* pszName);
    BOOL IsOperationPending() const { return m_bPending; }
    int GetPendingKind() const { return m_nPendingKind; }
    const char* GetPendingName() const { return m_szPendingName; }

    CUserList* GetUserList() const { return m_pUserList; }
    CMarketTable* GetMarketTable() const { return m_pMarketTable; }
    CServerKeyList* GetKeyList() const { return m_pKeyList; }
    BYTE GetLoginLevel() const { return m_byLoginLevel; }

    // A line of the list box for a user, and the user name a line carries
    // (the text from its 13th byte on).
    static CString MakeLine(const CClientInfo& info);
    static CString NameOfLine(const CString& strLine);

    CListBox m_lbUsers;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnChange();
    afx_msg void OnView();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // The user of the selected line (the first line when none is selected, or
    // only the selected one when bSelectedOnly); NULL when none.
    CUserNode* SelectedUser(int* pnLine, BOOL bSelectedOnly);
    BOOL RefuseSecondOperation();

    BYTE m_byLoginLevel;
    CUserList* m_pUserList;
    CMarketTable* m_pMarketTable;
    CServerKeyList* m_pKeyList;
    int m_nPendingKind;           // 0 none, 1 add or change, 2 delete
    char m_szPendingName[31 + 1]; // a name may fill its 31-byte field
    BOOL m_bPending;
};

// ---- The user edit dialog (3029) -----------------------------------------------------------

// Right categories of the edit dialog.
enum UserRightCategory
{
    USER_RIGHTS_EXCHANGES = 0,
    USER_RIGHTS_NEWS_SOURCES = 1,
    USER_RIGHTS_FUNCTIONS = 2,
    USER_RIGHTS_FIX_FORMS = 3,
    USER_RIGHT_CATEGORIES = 4,
};

// Modes of the edit dialog.
const int USER_EDIT_NEW = 1;
const int USER_EDIT_EXISTING = 2;

class CUserEditDlg : public CDialog
{
public:
    // pNode NULL: a new user. The list dialog gives the lists and takes the
    // pending operation; bReadOnly shows without changing anything.
    CUserEditDlg(CUserListDlg* pListDlg, CUserNode* pNode, BOOL bReadOnly, CWnd* pParent = NULL);
    virtual ~CUserEditDlg();

    // The record OK made (a new user's, or a copy of the edited one).
    const CClientInfo& GetResult() const { return m_Result; }

    // The rights of a category on each side (right numbers: exchange codes,
    // news-source keys, function rights 0-2, fixed forms 1-112).
    const CByteArray& Available(int nCategory) const { return m_aAvailable[nCategory]; }
    const CByteArray& Granted(int nCategory) const { return m_aGranted[nCategory]; }
    int GetCategory() const { return m_nCategory; }
    BOOL GetNewsRight() const { return m_bNewsRight; }
    // The date fields' values the dialog starts with (today and a year later).
    int m_nStartYear, m_nStartMonth, m_nStartDay;
    int m_nEndYear, m_nEndMonth, m_nEndDay;

    // The line texts of a right.
    CString RightName(int nCategory, BYTE byRight) const;
    // Moves a line of the available list to the granted side; FALSE when
    // refused (no line, or the right's remaining count is 0).
    BOOL GrantLine(int nLine);
    BOOL RevokeLine(int nLine);

    CListBox m_lbAvailable;
    CListBox m_lbGranted;
    CComboBox m_cbCategory;
    CComboBox m_cbLevel;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    afx_msg void OnCategoryChange();
    afx_msg void OnLevelChange();
    afx_msg void OnNewsRight();
    afx_msg void OnGrant();
    afx_msg void OnGrantAll();
    afx_msg void OnRevoke();
    afx_msg void OnRevokeAll();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void BuildRights();
    void ShowCategory(int nCategory);
    void FillLists();
    void EnableRightControls();
    void RevokeAllNewsSources();
    void ReleaseHeldRights();
    // Reads and checks the six date fields (ranges, a day the month has, a
    // day the 32-bit time can hold); FALSE with the warning and the focus on
    // the field.
    BOOL ReadDates();

    CUserListDlg* m_pListDlg;
    CUserNode* m_pNode;
    int m_nMode;
    BOOL m_bReadOnly;
    BOOL m_bNewsRight;
    int m_nCategory;
    BYTE m_byLoginLevel;
    CByteArray m_aAvailable[USER_RIGHT_CATEGORIES];
    CByteArray m_aGranted[USER_RIGHT_CATEGORIES];
    // Whether this opening took one from a right's remaining count.
    BOOL m_bHeld[USER_RIGHT_CATEGORIES][256];
    CClientInfo m_Result;
};

// The level chosen last in an edit dialog's level box; OK stores it.
extern BYTE g_byUserEditLevel;

// ---- The password dialog (333) ----------------------------------------------------------------

class CChangePasswordDlg : public CDialog
{
public:
    // lpszUserIniFile NULL: the login's user settings file.
    explicit CChangePasswordDlg(LPCTSTR lpszUserIniFile = NULL, CWnd* pParent = NULL);
    virtual ~CChangePasswordDlg();

    // The 'i'/20 request of the three texts: their lengths plus 12 bytes.
    static int BuildRequest(const CString& strUser, const CString& strOld, const CString& strNew, char* pBuffer,
                            int nCapacity);

    CString m_strUser;
    CString m_strOldPassword;
    CString m_strNewPassword;
    CString m_strConfirm;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnOK() override;
    DECLARE_MESSAGE_MAP()

    CString m_strUserIniFile;
};

// ---- Entry points of the main window's commands ----------------------------------------------

// Update handler of 50016: enabled for levels 1 and 2.
void Gf_UpdateUserAdministration(CCmdUI* pCmdUI, BYTE byLoginLevel);
// 50016: level 0 is told "普通用户无此权限!"; otherwise the list dialog runs.
INT_PTR Gf_OpenUserAdministration(CWnd* pParent, BYTE byLoginLevel);
// 33488: the logged-in user's own rights, read-only.
INT_PTR Gf_ShowOwnRights(CWnd* pParent, BYTE byLoginLevel, LPCTSTR lpszUserIniFile = NULL);
// 33723: the password dialog.
INT_PTR Gf_OpenChangePassword(CWnd* pParent, LPCTSTR lpszUserIniFile = NULL);
// The login's user settings file.
CString Gf_GetUserIniFile();
