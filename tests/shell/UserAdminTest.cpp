// The user administration against the information simulator: the market
// table ('i'/14), the user list and edit dialogs (levels, one operation per
// opening, the super user, rights and their counters, the account dates, the
// change as the server receives it), the own rights and the password dialog
// ('i'/20). Dialogs are worked through the modal seam.
#include "ClientLimit.h"
#include "Clock.h"
#include "CmdUI.h"
#include "DialogHelpers.h"
#include "GuardPage.h"
#include "MarketTable.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "Profile.h"
#include "ResourceChain.h"
#include "ServerKeyList.h"
#include "SimRequests.h"
#include "TempFolder.h"
#include "TextConvert.h"
#include "UserAdminDlgs.h"
#include "UserList.h"
#include "ZoneTime.h"

#include "AdminIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace outsidetest;

namespace
{
std::string Answer(const std::string& strAnswer)
{
    // Data comes after "OK ", and whatever else the simulator says is put in angle brackets, so it
    // cannot pass for data in a comparison. A bare "OK" has no data and would become "<OK>"; such
    // commands are compared without this function.
    return strAnswer.compare(0, 3, "OK ") == 0 ? strAnswer.substr(3) : std::string("<") + strAnswer + ">";
}

std::vector<BYTE> MarketReply(const std::vector<CExchangeItem>& items, size_t nTrailer = 2)
{
    // A head of 10 bytes, 22 for each record and the trailer: three records make 10 + 66 + 2 = 78.
    // The length at byte 4 counts all of it. The copy takes the records as they lie in memory, so
    // CExchangeItem must be exactly 22 bytes.
    std::vector<BYTE> reply(10 + items.size() * 22 + nTrailer, 0);
    reply[0] = 'i';
    reply[1] = 14;
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (!items.empty())
        memcpy(&reply[10], items.data(), items.size() * 22);
    const DWORD dwLength = DWORD(reply.size());
    memcpy(&reply[4], &dwLength, 4);
    return reply;
}

CExchangeItem Market(BYTE byCode, const char* pszName, BYTE byFlag)
{
    CExchangeItem item;
    item.m_byCode = byCode;
    strncpy(item.m_szName, pszName, sizeof(item.m_szName) - 1);
    item.m_byFutures = byFlag;
    // The code is part of the opening time, so the times tell the markets apart: code 7 opens at
    // 907.
    item.m_wOpen1 = WORD(900 + byCode);
    item.m_wClose1 = 1130;
    item.m_wOpen2 = 1330;
    item.m_wClose2 = 1500;
    return item;
}

std::vector<std::string> BoxTexts(const CModalRecorder& recorder)
{
    std::vector<std::string> texts;
    for (const CModalRecorder::Box& box : recorder.m_boxes)
        texts.push_back(std::string(box.m_strText));
    return texts;
}

// Works each modal dialog with the next handler of a queue; a dialog for
// which no handler is left is cancelled.
struct DialogScript
{
    // Taken in the order in which dialogs open, nested ones included: the list's handler comes
    // first, then those of the edit dialogs it opens.
    std::vector<std::function<void(CWnd*)>> m_handlers;
    // One entry for each dialog that was opened, in order, also for those without a handler. A
    // template given by name is noted as 0.
    std::vector<UINT> m_templates;
};

// What a worked dialog ended itself with (its own OK or Cancel).
class CModalPeek : public CDialog
{
public:
    static bool Ended(CWnd* pDialog, INT_PTR* pnResult)
    {
        // No CModalPeek is ever created; the cast only gives access to the protected modal members
        // of CWnd. MFC keeps WF_CONTINUEMODAL set until the dialog ends itself, so while it is set
        // there is no result to take.
        CModalPeek* pPeek = static_cast<CModalPeek*>(pDialog);
        if (pPeek->m_nFlags & WF_CONTINUEMODAL)
            return false;
        *pnResult = pPeek->m_nModalResult;
        return true;
    }
};

BOOL RunScript(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
{
    DialogScript* pScript = static_cast<DialogScript*>(pContext);
    pScript->m_templates.push_back(IS_INTRESOURCE(lpszTemplate) ? UINT(ULONG_PTR(lpszTemplate)) : 0);
    *pnResult = IDCANCEL;
    if (pScript->m_handlers.empty())
        return TRUE;
    // The handler is copied and taken off the queue before it runs, because it may click a button
    // that opens another dialog. That dialog enters this function again and must find the next
    // handler in front.
    std::function<void(CWnd*)> handler = pScript->m_handlers.front();
    pScript->m_handlers.erase(pScript->m_handlers.begin());
    handler(pDialog);
    CModalPeek::Ended(pDialog, pnResult);
    return TRUE;
}

void Click(CWnd* pDialog, int nID)
{
    CWnd* pControl = pDialog->GetDlgItem(nID);
    ASSERT_NE(nullptr, pControl) << nID;
    // The message is sent, not posted, so Click returns after the command is done, including a
    // dialog opened by it. It reaches the dialog even if the button is disabled, and it does not
    // change the mark of a check box.
    pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), LPARAM(pControl->GetSafeHwnd()));
}

void ChooseCombo(CWnd* pDialog, CComboBox& combo, int nIndex)
{
    // SetCurSel does not notify the parent, so the dialog would keep showing the old category or
    // level without the message that follows.
    combo.SetCurSel(nIndex);
    pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_SELCHANGE), LPARAM(combo.GetSafeHwnd()));
}

bool Enabled(CWnd* pDialog, int nID)
{
    CWnd* pControl = pDialog->GetDlgItem(nID);
    // A control that does not exist counts as disabled, so a wrong id fails where an enabled
    // control is expected.
    return pControl != NULL && pControl->IsWindowEnabled();
}

std::string Text(CWnd* pDialog, int nID)
{
    CString str;
    pDialog->GetDlgItemText(nID, str);
    return std::string(str);
}

std::vector<std::string> Lines(CListBox& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); i++)
    {
        CString str;
        list.GetText(i, str);
        lines.push_back(std::string(str));
    }
    return lines;
}

void TypeDates(CWnd* pDialog, int y1, int m1, int d1, int y2, int m2, int d2)
{
    // The numbers go in as they are, without a check of the calendar, so that a test can type an
    // impossible day such as April 31.
    pDialog->SetDlgItemInt(IDC_USER_START_YEAR, UINT(y1));
    pDialog->SetDlgItemInt(IDC_USER_START_MONTH, UINT(m1));
    pDialog->SetDlgItemInt(IDC_USER_START_DAY, UINT(d1));
    pDialog->SetDlgItemInt(IDC_USER_END_YEAR, UINT(y2));
    pDialog->SetDlgItemInt(IDC_USER_END_MONTH, UINT(m2));
    pDialog->SetDlgItemInt(IDC_USER_END_DAY, UINT(d2));
}

// A command update that remembers what it was told.
class CRecordingCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        // MFC disables a menu item whose update handler left this flag unset, so the override sets
        // it just as the base class does.
        m_bEnableChanged = TRUE;
    }
    // -1 means that Enable was not called. It differs from FALSE, so a handler that leaves level 0
    // or 3 alone fails the test.
    BOOL m_bEnabled = -1;
};

class UserAdminTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each user is name, password, exchanges and level: admin is the super user (2), alice an
        // ordinary user (0) with exchanges 1 and 2, bob an advanced user (1). Their order is also
        // the order of the list's lines.
        shelltest::StartSimRequests(m_sim, m_requests,
                                    "--user admin:root:all:2 --user alice:pa:1,2:0 --user bob:pb:all:1",
                                    "C:\\Quovex\\CFG\\admin\\");
        // The dialog templates of the language library.
        char szPath[MAX_PATH] = {0};
        ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
        // The library is looked for beside the test program, so the result does not depend on the
        // current directory.
        std::string strDir(szPath);
        strDir = strDir.substr(0, strDir.find_last_of('\\') + 1);
        m_hLanguage = ::LoadLibraryA((strDir + "QuovexChinese.dll").c_str());
        ASSERT_NE(nullptr, m_hLanguage);
        m_hOldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_hLanguage);
        // From here on each modal dialog goes to RunScript with the queue of this fixture as its
        // context.
        m_boxes.m_pfnDialog = &RunScript;
        m_boxes.m_pDialogContext = &m_script;
        m_strIni = AfxWideToGbk(m_folder.File(L"Quovex.ini").c_str());
        // The own rights and the password dialog take the logged-in name from this key; the tests
        // of both rely on alice.
        AfxWriteProfileStringToFile(m_strIni.c_str(), "Login", "UsrName", "alice");
        // The counters belong to the fixture, so each test starts with full ones. TearDown takes
        // the global pointer away before m_limits is destroyed.
        GpClientLimit = &m_limits;
    }
    void TearDown() override
    {
        GpClientLimit = NULL;
        shelltest::StopSimRequests();
        if (m_hLanguage != nullptr)
        {
            // The old handle returns before the library is freed, so that no resource is looked up
            // in an unloaded module. If the library did not load, the handle was not changed and
            // there is nothing to put back.
            AfxSetResourceHandle(m_hOldResource);
            ::FreeLibrary(m_hLanguage);
        }
    }
    // The request's kind and sub-kind are given in decimal ("105 17" is 'i' and 17), and the last
    // such request comes back as hex digits, starting with those same bytes: 6911.
    std::string Last(const char* pszKindSub) { return Answer(m_sim.Control(std::string("last ") + pszKindSub)); }
    long Count(const char* pszKindSub)
    {
        return atol(Answer(m_sim.Control(std::string("count ") + pszKindSub)).c_str());
    }
    std::vector<BYTE> Record(const char* pszUser)
    {
        return FromHex(Answer(m_sim.Control(std::string("login user-record ") + pszUser)));
    }
    // Call this before the dialog is opened: the opening functions return only when the dialog has
    // been worked.
    void Then(std::function<void(CWnd*)> handler) { m_script.m_handlers.push_back(handler); }

    InfoSimulator m_sim;
    CNetRequestManager m_requests;
    CModalRecorder m_boxes;
    // Holds the address of m_boxes, so it has to stay declared after it.
    CModalAnswerScope m_scope{&m_boxes};
    DialogScript m_script;
    CClientLimit m_limits;
    tempfolder::TempFolder m_folder{L"UserAdminTest"};
    std::string m_strIni;
    HMODULE m_hLanguage = nullptr;
    HINSTANCE m_hOldResource = nullptr;
};

CUserListDlg* ListDlg(CWnd* pWnd)
{
    // The cast is not checked. A handler must stand at the right place in the queue, or it would
    // treat an edit dialog as the list.
    return static_cast<CUserListDlg*>(pWnd);
}
CUserEditDlg* EditDlg(CWnd* pWnd)
{
    return static_cast<CUserEditDlg*>(pWnd);
}

// The user list dialog's line of a name, selected.
void SelectUser(CWnd* pWnd, const char* pszName)
{
    CListBox& list = ListDlg(pWnd)->m_lbUsers;
    for (int i = 0; i < list.GetCount(); i++)
    {
        CString str;
        list.GetText(i, str);
        // The name is compared without the level in front of it, so a caller need not know the
        // user's level. If there is no such line, the selection stays as it was and the test
        // fails.
        if (CUserListDlg::NameOfLine(str) == pszName)
        {
            list.SetCurSel(i);
            return;
        }
    }
    ADD_FAILURE() << "no line for " << pszName;
}
} // namespace

// ---- The market table -------------------------------------------------------------------------

TEST_F(UserAdminTest, TheMarketTableFromTheServerAndItsLookups)
{
    CMarketTable table;
    ASSERT_TRUE(table.Load());
    // 'i' is 69 and 14 is 0E in hex: Load has really asked the server.
    EXPECT_EQ("690E00", Last("105 14").substr(0, 6));
    const WORD wCount = table.GetCount();
    ASSERT_GT(wCount, 1);
    // The records as the login hands out the exchanges.
    const std::vector<BYTE> exchanges = FromHex(Answer(m_sim.Control("login table exchanges")));
    ASSERT_EQ(size_t(wCount) * 22, exchanges.size());
    std::vector<CExchangeItem> all(wCount);
    EXPECT_EQ(int(wCount), table.CopyAll(all.data(), wCount));
    // The whole records are compared as bytes, which also proves that they lie in memory as they
    // were received.
    EXPECT_EQ(0, memcmp(all.data(), exchanges.data(), exchanges.size()));

    // Three records and their lookups.
    const std::vector<CExchangeItem> three = {Market(3, "上期所", 'F'), Market(7, "上证", 'S'), Market(9, "外汇", 'X')};
    const std::vector<BYTE> reply = MarketReply(three);
    ASSERT_EQ(size_t(12 + 3 * 22), reply.size());
    ASSERT_TRUE(table.ReadMarketReply(reinterpret_cast<const char*>(reply.data()), (unsigned long)reply.size()));
    EXPECT_EQ(3, table.GetCount());
    CExchangeItem two[2];
    // The caller's room limits the copy: two of the three records, and the return value says how
    // many.
    EXPECT_EQ(2, table.CopyAll(two, 2));
    EXPECT_EQ(7, two[1].m_byCode);
    // Filled with values no record of the table has. Code 8 lies between two known codes and must
    // fail without touching them.
    CExchangeItem record = Market(60, "untouched", 'Q');
    const CExchangeItem before = record;
    EXPECT_FALSE(table.GetRecord(8, &record));
    EXPECT_EQ(0, memcmp(&before, &record, sizeof(record)));
    ASSERT_TRUE(table.GetRecord(9, &record));
    EXPECT_STREQ("外汇", record.m_szName);
    WORD w[4] = {};
    ASSERT_TRUE(table.GetSessionTimes(7, w[0], w[1], w[2], w[3]));
    EXPECT_EQ((std::vector<WORD>{907, 1130, 1330, 1500}), std::vector<WORD>(w, w + 4));
    BYTE byCode = 0;
    ASSERT_TRUE(table.FindCodeByName(byCode, "上证"));
    EXPECT_EQ(7, byCode);
    // A part of a name is not enough, although "上" begins two of the three names.
    EXPECT_FALSE(table.FindCodeByName(byCode, "上"));
    // Futures and stock markets by the flag; others 2.
    struct KindCase
    {
        BYTE m_byCode;
        int m_nFlag;
        BYTE m_byKind;
    };
    // 'F' and 'S' markets behave alike: flag 1 gives kind 0, and 0 or 2 gives kind 1. The 'X'
    // market gives 2 whatever the flag.
    for (const KindCase& c : {KindCase{3, 1, 0}, KindCase{3, 0, 1}, KindCase{7, 1, 0}, KindCase{7, 2, 1},
                              KindCase{9, 1, 2}, KindCase{9, 0, 2}})
    {
        BYTE byKind = 77;
        ASSERT_TRUE(table.GetMarketKind(byKind, c.m_nFlag, c.m_byCode));
        EXPECT_EQ(c.m_byKind, byKind) << int(c.m_byCode) << "/" << c.m_nFlag;
    }
    // 77 is no valid kind, so finding it afterwards shows that the failed lookup did not write to
    // the output.
    BYTE byKind = 77;
    EXPECT_FALSE(table.GetMarketKind(byKind, 1, 8));
    EXPECT_EQ(77, byKind);
}

TEST_F(UserAdminTest, MalformedMarketRepliesKeepTheOldTable)
{
    CMarketTable table;
    const std::vector<BYTE> good = MarketReply({Market(1, "甲", 'F'), Market(2, "乙", 'S')});
    ASSERT_TRUE(table.ReadMarketReply(reinterpret_cast<const char*>(good.data()), (unsigned long)good.size()));
    std::vector<std::vector<BYTE>> bad;
    bad.push_back(good);
    bad.back()[0] = 'e'; // another kind
    bad.push_back(good);
    bad.back()[1] = 15;                                                // another sub-kind
    // The head still claims the full 56 bytes, 10 + 2 x 22 + 2, of which 11 are there.
    bad.push_back(std::vector<BYTE>(good.begin(), good.begin() + 11)); // 11 bytes
    bad.push_back(good);
    {
        const DWORD dwHuge = 0xFFFFFFF0u; // beyond the bytes received
        memcpy(&bad.back()[4], &dwHuge, 4);
    }
    bad.push_back(good);
    {
        const DWORD dwSmall = 11; // below the head
        memcpy(&bad.back()[4], &dwSmall, 4);
    }
    for (size_t i = 0; i < bad.size(); i++)
    {
        // Each reply ends at a guard page: nothing is read past it.
        CGuardedBuffer guard(4096);
        const BYTE* pPlaced = guard.Place(bad[i].data(), bad[i].size());
        ASSERT_NE(nullptr, pPlaced);
        EXPECT_FALSE(table.ReadMarketReply(reinterpret_cast<const char*>(pPlaced), (unsigned long)bad[i].size())) << i;
        // The old two records must still be there, so a reply has to be checked in full before the
        // table is emptied.
        EXPECT_EQ(2, table.GetCount()) << i;
    }
    // A cut record is not taken; no records at all is an empty table.
    std::vector<BYTE> cut = MarketReply({Market(1, "甲", 'F')}, 2 + 21);
    ASSERT_TRUE(table.ReadMarketReply(reinterpret_cast<const char*>(cut.data()), (unsigned long)cut.size()));
    EXPECT_EQ(1, table.GetCount());
    // 12 bytes, the head and the trailer, are the shortest reply accepted; the same call with 11
    // bytes was refused above.
    const std::vector<BYTE> empty = MarketReply({});
    ASSERT_TRUE(table.ReadMarketReply(reinterpret_cast<const char*>(empty.data()), (unsigned long)empty.size()));
    EXPECT_EQ(0, table.GetCount());
}

// ---- Levels -------------------------------------------------------------------------------------

TEST_F(UserAdminTest, TheLevelDecidesWhatTheListAllows)
{
    // The update handler: levels 1 and 2 only.
    for (int nLevel = 0; nLevel <= 3; nLevel++)
    {
        CRecordingCmdUI cmdUI;
        Gf_UpdateUserAdministration(&cmdUI, BYTE(nLevel));
        EXPECT_EQ(nLevel == 1 || nLevel == 2, cmdUI.m_bEnabled != FALSE) << nLevel;
    }
    // An ordinary user is told and gets no dialog.
    EXPECT_EQ(IDCANCEL, Gf_OpenUserAdministration(NULL, 0));
    EXPECT_EQ((std::vector<std::string>{"普通用户无此权限!"}), BoxTexts(m_boxes));
    // The refusal comes before the dialog is made, so no template was asked for.
    EXPECT_TRUE(m_script.m_templates.empty());

    struct Seen
    {
        std::vector<std::string> m_lines;
        bool m_bAdd, m_bDelete, m_bChange, m_bView, m_bOk;
    };
    auto open = [&](BYTE byLevel)
    {
        Seen seen{};
        Then(
            [&](CWnd* p)
            {
                seen.m_lines = Lines(ListDlg(p)->m_lbUsers);
                seen.m_bAdd = Enabled(p, IDC_USER_ADD);
                seen.m_bDelete = Enabled(p, IDC_USER_DELETE);
                seen.m_bChange = Enabled(p, IDC_USER_CHANGE);
                seen.m_bView = Enabled(p, IDC_USER_VIEW);
                seen.m_bOk = Enabled(p, IDOK);
            });
        Gf_OpenUserAdministration(NULL, byLevel);
        return seen;
    };
    const Seen advanced = open(1);
    EXPECT_EQ((std::vector<std::string>{"超级用户 -- admin", "普通用户 -- alice", "高级用户 -- bob"}),
              advanced.m_lines);
    // An advanced user can look at the users and nothing more; the super user below has the
    // opposite set of buttons.
    EXPECT_FALSE(advanced.m_bAdd || advanced.m_bDelete || advanced.m_bChange || advanced.m_bOk);
    EXPECT_TRUE(advanced.m_bView);
    const Seen super = open(2);
    EXPECT_TRUE(super.m_bAdd && super.m_bDelete && super.m_bChange && super.m_bOk);
    EXPECT_FALSE(super.m_bView);
    EXPECT_EQ((std::vector<UINT>{IDD_USER_LIST, IDD_USER_LIST}), m_script.m_templates);
    // The line's name is the text from its 13th byte.
    EXPECT_STREQ("alice", CUserListDlg::NameOfLine("普通用户 -- alice"));
}

// ---- Adding a user ------------------------------------------------------------------------------

TEST_F(UserAdminTest, ANewUserHasEveryRightMustTypeItsDatesAndReachesTheServer)
{
    ASSERT_EQ("OK", m_sim.Control("login news-clear"));
    // The sources have keys 0 and 3, not 0 and 1, so the mask below shows whether the key or the
    // position in the list sets the bit.
    ASSERT_EQ("OK", m_sim.Control("login news-source 0 要闻"));
    ASSERT_EQ("OK", m_sim.Control("login news-source 3 公告"));
    CFixedClockSource clock;
    // February 29 is chosen because the default end is one year later and 2029 has no such day: it
    // has to fall on February 28.
    clock.SetUnixTime(CZoneTime(2028, 2, 29, 10, 0, 0).GetTime());
    AfxSetClockSource(&clock);
    std::vector<std::string> granted[3];
    std::string strCaption;
    int nDefaults[6] = {};
    std::vector<std::string> boxesAfterEmptyDates;
    Then(
        [&](CWnd* p)
        {
            // The edit dialog and its handler run inside this click. When it returns, one
            // operation is pending, and both clicks that follow must be refused with a message.
            Click(p, IDC_USER_ADD);
            // A second operation is refused.
            Click(p, IDC_USER_ADD);
            Click(p, IDC_USER_DELETE);
            // The server hears of the new user only with this OK; until then the operation is kept
            // in the list dialog.
            Click(p, IDOK);
        });
    Then(
        [&](CWnd* p)
        {
            CUserEditDlg* pEdit = EditDlg(p);
            CString str;
            p->GetWindowText(str);
            strCaption = std::string(str);
            for (int c = 0; c < 3; c++)
            {
                ChooseCombo(p, pEdit->m_cbCategory, c);
                granted[c] = Lines(pEdit->m_lbGranted);
                // Nothing is left to grant in the three categories, so a new user starts with
                // every right and the administrator takes away.
                EXPECT_EQ(0, pEdit->m_lbAvailable.GetCount()) << c;
            }
            EXPECT_EQ(0, pEdit->m_cbLevel.GetCurSel());
            EXPECT_EQ("", Text(p, IDC_USER_START_YEAR));
            EXPECT_EQ("", Text(p, IDC_USER_END_DAY));
            // The dates have defaults in the members although the controls are blank. They are
            // read before the first OK, which moves the contents of the controls to the members.
            const int values[6] = {pEdit->m_nStartYear, pEdit->m_nStartMonth, pEdit->m_nStartDay,
                                   pEdit->m_nEndYear,   pEdit->m_nEndMonth,   pEdit->m_nEndDay};
            memcpy(nDefaults, values, sizeof(values));
            p->SetDlgItemText(IDC_USER_NAME, "dave");
            p->SetDlgItemText(IDC_USER_PASSWORD, "pd");
            p->SetDlgItemText(IDC_USER_CONFIRM, "pd");
            ChooseCombo(p, pEdit->m_cbLevel, 1);
            p->CheckDlgButton(IDC_USER_OPTION_B, BST_CHECKED);
            p->CheckRadioButton(IDC_USER_CHOICE_0, IDC_USER_CHOICE_2, IDC_USER_CHOICE_2);
            // Empty dates: the dialog stays.
            Click(p, IDOK);
            // Taken at once, to show that the message came from the first OK and not from the
            // second.
            boxesAfterEmptyDates = BoxTexts(m_boxes);
            TypeDates(p, 2028, 2, 29, 2029, 2, 28);
            Click(p, IDOK);
        });
    EXPECT_EQ(IDOK, Gf_OpenUserAdministration(NULL, 2));
    // The clock is a local of this test and must be taken out before it is destroyed. This is done
    // ahead of the ASSERT below, which could leave the test early.
    AfxSetClockSource(nullptr);
    EXPECT_EQ("新增用户", strCaption);
    EXPECT_EQ((std::vector<int>{2028, 2, 29, 2029, 2, 28}), std::vector<int>(nDefaults, nDefaults + 6));
    EXPECT_EQ(granted[2], (std::vector<std::string>{"高级功能", "数据开放", "超级功能"}));
    EXPECT_EQ(granted[1], (std::vector<std::string>{"要闻", "公告"}));
    EXPECT_FALSE(granted[0].empty());
    EXPECT_EQ((std::vector<std::string>{"请输入一个整数。"}), boxesAfterEmptyDates);
    EXPECT_EQ((std::vector<std::string>{"请输入一个整数。", "只能进行一次操作！", "只能进行一次操作！",
                                        "用户权限修改成功！"}),
              BoxTexts(m_boxes));
    EXPECT_EQ((std::vector<UINT>{IDD_USER_LIST, IDD_USER_EDIT}), m_script.m_templates);

    // What the server holds now.
    const std::vector<BYTE> record = Record("dave");
    ASSERT_EQ(size_t(CLIENT_INFO_SIZE), record.size());
    CClientInfo info;
    // The record is taken byte for byte as the server holds it; the size was checked above, as
    // memcpy would otherwise read past its end.
    memcpy(static_cast<void*>(&info), record.data(), CLIENT_INFO_SIZE);
    EXPECT_STREQ("dave", info.m_szUserName);
    EXPECT_STREQ("pd", info.m_szPassword);
    EXPECT_EQ(1u, info.m_dwUserLevel);
    EXPECT_EQ(1, info.m_nNewsRight);
    EXPECT_EQ(0x09, info.m_NewsSourceRight[0]) << "keys 0 and 3";
    // Three functions, bits 0 to 2.
    EXPECT_EQ(0x07, info.m_FunctionRight);
    // Fixed forms 1 to 111: bit 0 is no form, form 112 has no bit.
    EXPECT_EQ(0xFE, info.m_FixFormRight[0]);
    for (int i = 1; i < 14; i++)
        EXPECT_EQ(0xFF, info.m_FixFormRight[i]) << i;
    const std::vector<BYTE> exchanges = FromHex(Answer(m_sim.Control("login table exchanges")));
    // The first byte of each 22-byte record is the market's code, and that code is the number of
    // its bit.
    for (size_t i = 0; i < exchanges.size(); i += 22)
        EXPECT_TRUE(Gf_TestBit(info.m_ExchangeRight, exchanges[i])) << int(exchanges[i]);
    EXPECT_EQ(0, info.m_nOptionA);
    EXPECT_EQ(1, info.m_byOptionB);
    EXPECT_EQ(2, info.m_byOptionChoice);
    // Midnight in Beijing of the typed days.
    EXPECT_EQ(1835366400, info.m_nStartTime) << "2028-02-29 00:00 +08:00";
    EXPECT_EQ(CZoneTime(2029, 2, 28, 0, 0, 0).GetTime(), info.m_nEndTime);
    // Every right given back when the dialog closed.
    EXPECT_EQ(255, m_limits.GetRemaining(CLIENT_LIMIT_FUNCTION, 2));
    EXPECT_EQ(255, m_limits.GetRemaining(CLIENT_LIMIT_FIX_FORM, 112));
}

// ---- Deleting and changing ------------------------------------------------------------------------

TEST_F(UserAdminTest, TheSuperUserInAnyCaseAndLoggedInUsersStay)
{
    // Makes bob a user who can be neither deleted nor changed.
    ASSERT_EQ("OK", m_sim.Control("login logged-in bob 1"));
    const std::vector<BYTE> admin = Record("admin");
    // A list whose "admin" is written otherwise: the same super user.
    for (const char* pszName : {"admin", "Admin", "ADMIN"})
    {
        SCOPED_TRACE(pszName);
        // The recorder keeps its boxes for the whole test, so they are emptied for the comparison
        // in each round.
        m_boxes.m_boxes.clear();
        Then(
            [&](CWnd* p)
            {
                // The dialog's own list is changed in place, then its lines are built again from
                // it, since the list box holds copies of the texts. The record is found as "admin"
                // twice because it still has that name until the assignment.
                CUserList* pList = ListDlg(p)->GetUserList();
                CClientInfo renamed = pList->FindUser("admin")->m_ClientInfo;
                memset(renamed.m_szUserName, 0, sizeof(renamed.m_szUserName));
                strcpy(renamed.m_szUserName, pszName);
                pList->FindUser("admin")->m_ClientInfo = renamed;
                ListDlg(p)->m_lbUsers.ResetContent();
                for (CUserNode* pNode = pList->GetHead(); pNode != NULL; pNode = pNode->m_pNext)
                    ListDlg(p)->m_lbUsers.AddString(CUserListDlg::MakeLine(pNode->m_ClientInfo));
                SelectUser(p, pszName);
                Click(p, IDC_USER_DELETE);
                SelectUser(p, "bob");
                Click(p, IDC_USER_DELETE);
                Click(p, IDC_USER_CHANGE); // bob is selected: logged in
                EXPECT_EQ(3, ListDlg(p)->m_lbUsers.GetCount());
                EXPECT_FALSE(ListDlg(p)->IsOperationPending());
                // OK with nothing pending: the dialog closes without a request, as the count after
                // the loop shows.
                Click(p, IDOK);
            });
        Gf_OpenUserAdministration(NULL, 2);
        EXPECT_EQ((std::vector<std::string>{"不能删除超级用户！", "该用户已经登录！", "该用户已经登录！"}),
                  BoxTexts(m_boxes));
    }
    EXPECT_EQ(0, Count("105 17"));
    EXPECT_EQ("3 admin,alice,bob", Answer(m_sim.Control("login users")));

    // An ordinary user goes: the name and its zero.
    Then(
        [&](CWnd* p)
        {
            Click(p, IDC_USER_DELETE); // no line selected: nothing
            EXPECT_FALSE(ListDlg(p)->IsOperationPending());
            SelectUser(p, "alice");
            Click(p, IDC_USER_DELETE);
            // The line goes at once, but the server keeps alice until OK is clicked.
            EXPECT_EQ((std::vector<std::string>{"超级用户 -- admin", "高级用户 -- bob"}), Lines(ListDlg(p)->m_lbUsers));
            Click(p, IDOK);
        });
    Gf_OpenUserAdministration(NULL, 2);
    // 'i', 17 (11 in hex), then "alice" as 61 6C 69 63 65 and a zero. The request holds no other
    // fields.
    EXPECT_EQ("6911616C69636500", Last("105 17"));
    EXPECT_EQ("2 admin,bob", Answer(m_sim.Control("login users")));
}

TEST_F(UserAdminTest, ANameThatFillsItsFieldIsDeletedByItsWholeName)
{
    // 31 letters and no terminating zero in the record.
    const std::string strFull(31, 'n');
    static_assert(sizeof(CClientInfo::m_szUserName) == 31, "the name fills the field");
    Then(
        [&](CWnd* p)
        {
            CUserList* pList = ListDlg(p)->GetUserList();
            CClientInfo renamed = pList->FindUser("alice")->m_ClientInfo;
            // All 31 bytes are overwritten and no zero is left. Code that reads this field as an
            // ordinary C string would run on into what follows it, so the name has to be taken
            // with the length of the field.
            memcpy(renamed.m_szUserName, strFull.data(), strFull.size());
            pList->FindUser("alice")->m_ClientInfo = renamed;
            ListDlg(p)->m_lbUsers.ResetContent();
            for (CUserNode* pNode = pList->GetHead(); pNode != NULL; pNode = pNode->m_pNext)
                ListDlg(p)->m_lbUsers.AddString(CUserListDlg::MakeLine(pNode->m_ClientInfo));
            SelectUser(p, strFull.c_str());
            Click(p, IDC_USER_DELETE);
            // The pending operation keeps its own copy of the name, because the line is already
            // gone when OK sends it.
            EXPECT_EQ(strFull, std::string(ListDlg(p)->GetPendingName()));
            Click(p, IDOK);
        });
    Gf_OpenUserAdministration(NULL, 2);
    // The request: the name ('n' is 6E) and its zero.
    std::string strExpected = "6911";
    for (size_t i = 0; i < strFull.size(); i++)
        strExpected += "6E";
    EXPECT_EQ(strExpected + "00", Last("105 17"));
}

TEST_F(UserAdminTest, AChangeKeepsTheRecordAndSendsTheEditedOne)
{
    std::vector<std::string> shown;
    CUserListDlg* pList = nullptr;
    Then(
        [&](CWnd* p)
        {
            // Kept for the edit dialog's handler. The list dialog is still open then, since the
            // edit dialog runs inside the click on Change.
            pList = ListDlg(p);
            SelectUser(p, "alice");
            Click(p, IDC_USER_CHANGE);
            // Before the change bob had the last line; an accepted change puts the user's line at
            // the end.
            EXPECT_EQ("普通用户 -- alice", Lines(ListDlg(p)->m_lbUsers).back());
            Click(p, IDOK);
        });
    Then(
        [&](CWnd* p)
        {
            CUserEditDlg* pEdit = EditDlg(p);
            CString str;
            p->GetWindowText(str);
            shown.push_back(std::string(str));
            shown.push_back(Text(p, IDC_USER_NAME));
            shown.push_back(Enabled(p, IDC_USER_NAME) ? "name enabled" : "name disabled");
            shown.push_back(Text(p, IDC_USER_PASSWORD) + "/" + Text(p, IDC_USER_CONFIRM));
            // alice has exchanges 1 and 2 of the market list.
            const std::vector<std::string> granted = Lines(pEdit->m_lbGranted);
            shown.push_back(std::to_string(granted.size()));
            EXPECT_EQ((std::vector<std::string>{"上海期货", "大连商品"}), granted);
            EXPECT_EQ(2u, pEdit->Granted(USER_RIGHTS_EXCHANGES).GetSize());
            // Opening the dialog on alice takes one grant for each right she has, from 255 to 254.
            // Revoking gives it back and granting takes it again.
            EXPECT_EQ(255 - 1, m_limits.GetRemaining(CLIENT_LIMIT_EXCHANGE, 1));
            // Revoke one and grant it again: the count is where it was.
            pEdit->RevokeLine(0);
            EXPECT_EQ(255, m_limits.GetRemaining(CLIENT_LIMIT_EXCHANGE, 1));
            // A revoked right is added at the end of the available lines, so the last line is the
            // one just revoked.
            pEdit->GrantLine(pEdit->m_lbAvailable.GetCount() - 1);
            EXPECT_EQ(255 - 1, m_limits.GetRemaining(CLIENT_LIMIT_EXCHANGE, 1));
            // The password twice, exactly.
            p->SetDlgItemText(IDC_USER_PASSWORD, "Pw");
            p->SetDlgItemText(IDC_USER_CONFIRM, "pw");
            Click(p, IDOK);
            // An impossible day: refused, the focus on the day.
            p->SetDlgItemText(IDC_USER_CONFIRM, "Pw");
            // April has 30 days. The whole numbers are valid, so it is the check of the calendar
            // that refuses them.
            TypeDates(p, 2026, 4, 31, 2027, 4, 30);
            Click(p, IDOK);
            EXPECT_EQ(p->GetDlgItem(IDC_USER_START_DAY)->GetSafeHwnd(), ::GetFocus());
            // Neither refused OK may leave an operation behind, or the valid one that follows
            // would be the second.
            EXPECT_FALSE(pList->IsOperationPending());
            TypeDates(p, 2026, 4, 30, 2027, 4, 30);
            Click(p, IDOK);
        });
    ASSERT_EQ(IDOK, Gf_OpenUserAdministration(NULL, 2));
    EXPECT_EQ((std::vector<std::string>{"修改用户权限", "alice", "name disabled", "pa/pa", "2"}), shown);
    EXPECT_EQ((std::vector<std::string>{"用户口令与确认口令不一致!", "日期无效，请重新输入!", "用户权限修改成功！"}),
              BoxTexts(m_boxes));
    const std::vector<BYTE> record = Record("alice");
    ASSERT_EQ(size_t(CLIENT_INFO_SIZE), record.size());
    CClientInfo info;
    memcpy(static_cast<void*>(&info), record.data(), CLIENT_INFO_SIZE);
    EXPECT_STREQ("Pw", info.m_szPassword);
    EXPECT_EQ(CZoneTime(2026, 4, 30, 0, 0, 0).GetTime(), info.m_nStartTime);
    // The level was not touched in the dialog and comes back as it was.
    EXPECT_EQ(0u, info.m_dwUserLevel);
    EXPECT_EQ(255, m_limits.GetRemaining(CLIENT_LIMIT_EXCHANGE, 1));
}

TEST_F(UserAdminTest, ANameTakenInAnotherCaseIsNotAddedNorSent)
{
    Then(
        [&](CWnd* p)
        {
            Click(p, IDC_USER_ADD);
            // The name is refused while the edit dialog is open; back in the list, nothing is
            // pending and no line was added, so the OK below sends nothing.
            EXPECT_FALSE(ListDlg(p)->IsOperationPending());
            EXPECT_EQ(3, ListDlg(p)->m_lbUsers.GetCount());
            Click(p, IDOK);
        });
    Then(
        [&](CWnd* p)
        {
            p->SetDlgItemText(IDC_USER_NAME, "ALICE");
            // Both passwords are left empty and so agree, and the dates are valid: the name is the
            // only thing to complain about.
            TypeDates(p, 2026, 1, 1, 2027, 1, 1);
            Click(p, IDOK);
        });
    Gf_OpenUserAdministration(NULL, 2);
    EXPECT_EQ((std::vector<std::string>{"该用户已存在！"}), BoxTexts(m_boxes));
    EXPECT_EQ(0, Count("105 17"));
}

TEST_F(UserAdminTest, TheUserMaximumOfTheServerStopsAdding)
{
    // Three is the number of users the simulator already has, so the maximum is reached, not
    // passed. The check comes before the edit dialog, whose template is not in the list below.
    ASSERT_EQ("OK", m_sim.Control("login max-users 3"));
    Then(
        [&](CWnd* p)
        {
            Click(p, IDC_USER_ADD);
            Click(p, IDOK);
        });
    Gf_OpenUserAdministration(NULL, 2);
    EXPECT_EQ((std::vector<std::string>{"用户数超过服务器允许最大用户数量，无法添加用户！"}), BoxTexts(m_boxes));
    EXPECT_EQ((std::vector<UINT>{IDD_USER_LIST}), m_script.m_templates);
}

// ---- Rights and their counters -------------------------------------------------------------------

TEST_F(UserAdminTest, RepeatedOpeningsNeverRunOutOfARight)
{
    // Every right has two grants left; the edit dialog is opened five times on
    // one user with every category shown and every function granted, then
    // cancelled. A grant not given back would run out at the third opening.
    const int LEFT = 2, OPENINGS = 5;
    const std::pair<int, int> kinds[] = {{CLIENT_LIMIT_EXCHANGE, CLIENT_LIMIT_EXCHANGES},
                                         {CLIENT_LIMIT_FIX_FORM, CLIENT_LIMIT_FIX_FORMS},
                                         {CLIENT_LIMIT_NEWS_SOURCE, CLIENT_LIMIT_NEWS_SOURCES},
                                         {CLIENT_LIMIT_FUNCTION, CLIENT_LIMIT_FUNCTIONS}};
    // Brings each counter from 255 down to 2. The ASSERT ends the test if a counter refuses to go
    // down, since the loop would otherwise not finish.
    for (const auto& kind : kinds)
        for (int n = 0; n < kind.second; n++)
            while (m_limits.GetRemaining(kind.first, n) > LEFT)
                ASSERT_TRUE(m_limits.Decrease(kind.first, n));
    std::vector<int> remaining;
    Then(
        [&](CWnd* p)
        {
            for (int i = 0; i < OPENINGS; i++)
            {
                SelectUser(p, "alice");
                // Each edit dialog is cancelled, so no operation is pending and the next Change is
                // allowed.
                Click(p, IDC_USER_CHANGE);
            }
            Click(p, IDOK);
        });
    for (int i = 0; i < OPENINGS; i++)
    {
        Then(
            [&](CWnd* p)
            {
                CUserEditDlg* pEdit = EditDlg(p);
                // Some categories are shown twice: showing one again must not take its grants a
                // second time. The functions come last, so "grant all" acts on them.
                for (int c : {1, 2, 0, 1, 2})
                    ChooseCombo(p, pEdit->m_cbCategory, c);
                Click(p, IDC_USER_GRANT_ALL);
                remaining.push_back(m_limits.GetRemaining(CLIENT_LIMIT_EXCHANGE, 1));
                remaining.push_back(m_limits.GetRemaining(CLIENT_LIMIT_FUNCTION, 2));
                Click(p, IDCANCEL);
            });
    }
    Gf_OpenUserAdministration(NULL, 2);
    EXPECT_TRUE(m_boxes.m_boxes.empty()) << BoxTexts(m_boxes).front();
    EXPECT_EQ(size_t(OPENINGS + 1), m_script.m_templates.size());
    // Taken once while a dialog is open, given back when it closes.
    EXPECT_EQ(std::vector<int>(2 * OPENINGS, LEFT - 1), remaining);
    EXPECT_EQ(LEFT, m_limits.GetRemaining(CLIENT_LIMIT_EXCHANGE, 1));
    EXPECT_EQ(LEFT, m_limits.GetRemaining(CLIENT_LIMIT_FUNCTION, 2));
    EXPECT_EQ(0, Count("105 17"));
}

TEST_F(UserAdminTest, NoGrantAtZeroAndTheNewsRightRevokesItsSources)
{
    // Function right 1 has no grant left.
    while (m_limits.Decrease(CLIENT_LIMIT_FUNCTION, 1))
    {
    }
    Then(
        [&](CWnd* p)
        {
            SelectUser(p, "alice");
            Click(p, IDC_USER_CHANGE);
            Click(p, IDCANCEL);
        });
    Then(
        [&](CWnd* p)
        {
            CUserEditDlg* pEdit = EditDlg(p);
            ChooseCombo(p, pEdit->m_cbCategory, USER_RIGHTS_FUNCTIONS);
            // alice has the advanced functions only.
            EXPECT_EQ((std::vector<std::string>{"数据开放", "超级功能"}), Lines(pEdit->m_lbAvailable));
            EXPECT_FALSE(pEdit->GrantLine(0));
            EXPECT_TRUE(pEdit->GrantLine(1)); // "超级功能"
            EXPECT_EQ((std::vector<std::string>{"高级功能", "超级功能"}), Lines(pEdit->m_lbGranted));
            pEdit->m_lbAvailable.SetCurSel(-1);
            Click(p, IDC_USER_GRANT); // no line: a beep, nothing moves
            EXPECT_EQ(2, pEdit->m_lbGranted.GetCount());

            // News sources: clearing the right revokes all and locks the lists.
            ChooseCombo(p, pEdit->m_cbCategory, USER_RIGHTS_NEWS_SOURCES);
            EXPECT_TRUE(Enabled(p, IDC_USER_NEWS_RIGHT));
            EXPECT_FALSE(pEdit->Granted(USER_RIGHTS_NEWS_SOURCES).GetSize() == 0);
            // Click sends the notification but does not change the mark, so the mark is taken off
            // first, as a real click would have done.
            p->CheckDlgButton(IDC_USER_NEWS_RIGHT, BST_UNCHECKED);
            Click(p, IDC_USER_NEWS_RIGHT);
            EXPECT_EQ(0, pEdit->m_lbGranted.GetCount());
            EXPECT_EQ(0, pEdit->Granted(USER_RIGHTS_NEWS_SOURCES).GetSize());
            EXPECT_FALSE(Enabled(p, IDC_USER_AVAILABLE));
            EXPECT_FALSE(Enabled(p, IDC_USER_GRANT_ALL));
            // The lock belongs to the news category: in another one the lists work again, and the
            // box for the news right is disabled in turn.
            ChooseCombo(p, pEdit->m_cbCategory, USER_RIGHTS_EXCHANGES);
            EXPECT_FALSE(Enabled(p, IDC_USER_NEWS_RIGHT));
            EXPECT_TRUE(Enabled(p, IDC_USER_AVAILABLE));
            Click(p, IDCANCEL);
        });
    Gf_OpenUserAdministration(NULL, 2);
    EXPECT_EQ((std::vector<std::string>{"数据开放 can only have 255 clients!"}), BoxTexts(m_boxes));
    // Cancelled: nothing pending, nothing sent, the counts back.
    EXPECT_EQ(0, Count("105 17"));
    // One right was granted here, others revoked with the news right. Whatever was done in the
    // dialog, closing it must bring these counters back to 255.
    EXPECT_EQ(255, m_limits.GetRemaining(CLIENT_LIMIT_FUNCTION, 2));
    EXPECT_EQ(255, m_limits.GetRemaining(CLIENT_LIMIT_NEWS_SOURCE, 0));
}

TEST_F(UserAdminTest, OwnRightsAreShownReadOnly)
{
    std::vector<std::string> seen;
    Then(
        [&](CWnd* p)
        {
            seen.push_back(Text(p, IDC_USER_NAME));
            // Controls of different groups are looked at: the OK button, the level, the lists and
            // their buttons, the options and the dates. The category stays enabled, so the user
            // can still look through the rights.
            for (int nID : {IDOK, IDC_USER_LEVEL, IDC_USER_AVAILABLE, IDC_USER_GRANT, IDC_USER_GRANT_ALL,
                            IDC_USER_REVOKE, IDC_USER_REVOKE_ALL, IDC_USER_NEWS_RIGHT, IDC_USER_OPTION_A,
                            IDC_USER_CHOICE_1, IDC_USER_START_YEAR, IDC_USER_END_DAY})
                EXPECT_FALSE(Enabled(p, nID)) << nID;
            EXPECT_TRUE(Enabled(p, IDC_USER_CATEGORY));
            ChooseCombo(p, EditDlg(p)->m_cbCategory, USER_RIGHTS_NEWS_SOURCES);
            EXPECT_FALSE(Enabled(p, IDC_USER_NEWS_RIGHT));
            EXPECT_FALSE(Enabled(p, IDC_USER_AVAILABLE));
        });
    // The name comes from the settings file, not from the caller. The handler does not close the
    // dialog, so RunScript ends it as cancelled.
    Gf_ShowOwnRights(NULL, 0, m_strIni.c_str());
    EXPECT_EQ((std::vector<std::string>{"alice"}), seen);
    EXPECT_EQ((std::vector<UINT>{IDD_USER_EDIT}), m_script.m_templates);
    EXPECT_EQ(0, Count("105 17"));
}

// ---- The password ---------------------------------------------------------------------------------

TEST_F(UserAdminTest, PasswordChangesAsTheServerReceivesThemAndItsAnswers)
{
    auto change = [&](const char* pszUser, const char* pszOld, const char* pszNew, const char* pszConfirm)
    {
        // Each call starts without boxes, so the comparison after it sees the messages of that one
        // attempt.
        m_boxes.m_boxes.clear();
        bool bOpenAfter = false;
        Then(
            [&](CWnd* p)
            {
                p->SetDlgItemText(IDC_PASSWORD_USER, pszUser);
                p->SetDlgItemText(IDC_PASSWORD_OLD, pszOld);
                p->SetDlgItemText(IDC_USER_PASSWORD, pszNew);
                p->SetDlgItemText(IDC_USER_CONFIRM, pszConfirm);
                Click(p, IDOK);
                bOpenAfter = ::IsWindow(p->GetSafeHwnd()) && p->IsWindowVisible();
            });
        const INT_PTR nResult = Gf_OpenChangePassword(NULL, m_strIni.c_str());
        return std::make_pair(nResult, bOpenAfter);
    };
    // A name other than the logged-in one, exactly.
    EXPECT_EQ(IDCANCEL, change("Alice", "pa", "n1", "n1").first);
    EXPECT_EQ((std::vector<std::string>{"用户名称错误!"}), BoxTexts(m_boxes));
    EXPECT_EQ(IDCANCEL, change("alice", "pa", "n1", "N1").first);
    EXPECT_EQ((std::vector<std::string>{"用户新密码与确认密码不一致!"}), BoxTexts(m_boxes));
    EXPECT_EQ(0, Count("105 20"));

    EXPECT_EQ(IDOK, change("alice", "pa", "n1", "n1").first);
    EXPECT_EQ((std::vector<std::string>{"用户口令修改成功！"}), BoxTexts(m_boxes));
    // 'i', 20, three fields of length, text and zero, and one zero more.
    EXPECT_EQ("6914"
              "0500616C69636500"
              "0200706100"
              "02006E3100"
              "00",
              Last("105 20"));
    // 5, 2 and 2 letters and 12 other bytes: 2 for the kind and sub-kind, 3 x (2 + 1) for the
    // lengths and zeros, and the last zero. That makes 21.
    EXPECT_EQ(5u + 2u + 2u + 12u, FromHex(Last("105 20")).size());

    // The password is n1 since the change above, so "pa" is now wrong. The server's refusal is
    // shown in a box, but the dialog closes with IDOK all the same.
    EXPECT_EQ(IDOK, change("alice", "pa", "n2", "n2").first);
    EXPECT_EQ((std::vector<std::string>{"用户名或原密码有误，请重新输入！"}), BoxTexts(m_boxes));
    ASSERT_EQ("OK", m_sim.Control("login password-refuse 1"));
    EXPECT_EQ(IDOK, change("alice", "n1", "n2", "n2").first);
    EXPECT_EQ((std::vector<std::string>{"服务器不允许用户自己更改密码！"}), BoxTexts(m_boxes));
    // An answer code the dialog has no text for: it closes without a message.
    ASSERT_EQ("OK", m_sim.Control("login password-answer 9"));
    EXPECT_EQ(IDOK, change("alice", "n1", "n2", "n2").first);
    EXPECT_TRUE(m_boxes.m_boxes.empty());

    // A send that fails closes the dialog too.
    CNetRequestManager dead;
    dead.SetServerPara("127.0.0.1", 1, 2);
    // The dialogs send through this global. It must point to the fixture's manager again before
    // dead is destroyed at the end of the test.
    GpKelvora = &dead;
    EXPECT_EQ(IDOK, change("alice", "n1", "n2", "n2").first);
    GpKelvora = &m_requests;
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}
