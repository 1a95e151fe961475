// The batch-group page in the real sheet against the trading simulator:
// member edits and their refusals, moves at the edges, deletion by typed
// priority, the unsaved-change questions, and the save sequence of a group
// deletion with a refused save that stops it.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "CantrelGlobals.h"
#include "OrderListIds.h"
#include "PLSZDlg.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cantreltest;

namespace
{
class BatchGroupPageTest : public SheetFixture
{
protected:
    void TearDown() override
    {
        EndStart();
        g_BatchGroupList.RemoveAll();
        SheetFixture::TearDown();
    }
    void Start(const std::string& strSim = std::string())
    {
        ASSERT_NO_FATAL_FAILURE(StartSheet("--customers 120 " + strSim, "Client Mode=0\r\n"));
        Sheet()->SetActivePage(7);
        ASSERT_NE(nullptr, Page().GetMemberList().m_hWnd);
        // The customers and the (empty) group answers of the login's and the page's queries.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return g_CustomerList.GetCount() == 120; }));
        ASSERT_EQ(2u, m_sim.WaitForLines("SENT type=214 ", 2).size());
        testsupport::PumpFor(100);
        m_recorder.m_boxes.clear();
    }
    CPLSZDlg& Page() const { return Sheet()->m_batchPage; }
    CListCtrl& Members() const { return Page().GetMemberList(); }
    void Edits(const char* pszCustomer, const char* pszPriority, const char* pszLots)
    {
        Page().SetDlgItemText(IDC_PLSZ_CUSTOMER, pszCustomer);
        Page().SetDlgItemText(IDC_PLSZ_PRIORITY, pszPriority);
        Page().SetDlgItemText(IDC_PLSZ_LOTS, pszLots);
    }
    // Column texts of the members: "priority/customer/lots".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < Members().GetItemCount(); ++i)
            rows.push_back(std::string(Members().GetItemText(i, 0)) + "/" + (LPCTSTR)Members().GetItemText(i, 2) + "/" +
                           (LPCTSTR)Members().GetItemText(i, 3));
        return rows;
    }
    void Select(int nRow)
    {
        for (int i = 0; i < Members().GetItemCount(); ++i)
            Members().SetItemState(i, i == nRow ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
        Members().SetSelectionMark(nRow);
        NMHDR nm = {Members().m_hWnd, IDC_PLSZ_MEMBERS, (UINT)NM_KILLFOCUS};
        Page().SendMessage(WM_NOTIFY, IDC_PLSZ_MEMBERS, (LPARAM)&nm);
    }
    std::string LastBox() const
    {
        return m_recorder.m_boxes.empty() ? std::string() : (LPCTSTR)m_recorder.m_boxes.back().m_strText;
    }
    // A group of members saved through the page, answered and shown again.
    void SaveNewGroup(const std::vector<std::string>& customers)
    {
        const size_t nSaves = m_sim.Lines("BATCHSAVE ").size();
        Page().OnAddGroup();
        for (const std::string& strCustomer : customers)
        {
            Edits(strCustomer.c_str(), "1", "1");
            Page().OnAddMember();
        }
        ASSERT_EQ(customers.size(), (size_t)Members().GetItemCount());
        const int nGroup = Page().m_nCurGroup;
        Page().OnSave();
        m_sim.WaitForLines("BATCHSAVE ", nSaves + 1);
        // The group as the server's answer shows it.
        ASSERT_TRUE(testsupport::PumpUntil(
            [&]
            {
                CBatchGroup* pGroup = g_BatchGroupList.GetGroup(nGroup);
                return pGroup != nullptr && pGroup->GetCount() == (int)customers.size() &&
                       Members().GetItemCount() == (int)customers.size();
            }));
    }

};

TEST_F(BatchGroupPageTest, MemberEditsAndRefusals)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Page().OnAddGroup();
    const struct
    {
        const char* pszCustomer;
        const char* pszPriority;
        const char* pszLots;
        const char* pszBox; // nullptr: accepted
        std::vector<std::string> rows;
    } cases[] = {
        {"800001", "1", "5", nullptr, {"1/800001/5"}},
        // A priority already taken: the next free one.
        {"800002", "1", "3", nullptr, {"1/800001/5", "2/800002/3"}},
        {"800001", "5", "1", "客户已经存在！", {"1/800001/5", "2/800002/3"}},
        {"999999", "3", "1", "客户不存在", {"1/800001/5", "2/800002/3"}},
        {"800003", "3", "0", "数量不合法！", {"1/800001/5", "2/800002/3"}},
        {"800003", "3", "10001", "数量不合法！", {"1/800001/5", "2/800002/3"}},
        {"800003", "1001", "1", "优先级不合法！", {"1/800001/5", "2/800002/3"}},
        {"800003", "3", "10000", nullptr, {"1/800001/5", "2/800002/3", "3/800003/10000"}},
    };
    for (const auto& c : cases)
    {
        m_recorder.m_boxes.clear();
        Edits(c.pszCustomer, c.pszPriority, c.pszLots);
        Page().OnAddMember();
        EXPECT_EQ(c.pszBox != nullptr ? c.pszBox : "", LastBox()) << c.pszCustomer;
        EXPECT_EQ(c.rows, Rows()) << c.pszCustomer;
    }
    EXPECT_TRUE(Page().m_bModified);

    // Modify: the same customer and lots checks as a new member.
    const struct
    {
        const char* pszCustomer;
        const char* pszLots;
        const char* pszBox;
        const char* pszRow1;
    } modifies[] = {
        {"999999", "4", "客户不存在", "2/800002/3"},
        {"800002", "0", "数量不合法！", "2/800002/3"},
        {"800001", "4", "客户已经存在！", "2/800002/3"},
        {"800004", "4", nullptr, "2/800004/4"},
    };
    for (const auto& m : modifies)
    {
        m_recorder.m_boxes.clear();
        Select(1);
        Edits(m.pszCustomer, "2", m.pszLots);
        Page().OnModifyMember();
        EXPECT_EQ(m.pszBox != nullptr ? m.pszBox : "", LastBox()) << m.pszCustomer;
        ASSERT_EQ(3u, Rows().size());
        EXPECT_EQ(m.pszRow1, Rows()[1]) << m.pszCustomer;
    }

    // Moves: the first row up and the last row down change nothing.
    const std::vector<std::string> before = Rows();
    Select(0);
    Page().OnMoveUp();
    Page().OnMoveTop();
    EXPECT_EQ(before, Rows());
    Select(2);
    Page().OnMoveDown();
    Page().OnMoveBottom();
    EXPECT_EQ(before, Rows());
    Page().OnMoveTop();
    EXPECT_EQ((std::vector<std::string>{"1/800003/10000", "2/800001/5", "3/800004/4"}), Rows());
    Select(0);
    Page().OnMoveDown();
    EXPECT_EQ((std::vector<std::string>{"1/800001/5", "2/800003/10000", "3/800004/4"}), Rows());

    // Delete acts on the typed priority, after the question.
    m_recorder.m_boxes.clear();
    Select(0);
    Edits("", "99", "");
    Page().OnDeleteMember();
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_EQ(3u, Rows().size());
    m_recorder.m_boxAnswers = {IDNO, IDYES};
    Edits("", "2", "");
    Page().OnDeleteMember();
    EXPECT_EQ(3u, Rows().size());
    Page().OnDeleteMember();
    EXPECT_EQ("确定要删除吗?", LastBox());
    EXPECT_EQ((std::vector<std::string>{"1/800001/5", "2/800004/4"}), Rows());

    // Up to 111 members; the 112th is refused. 110 of them shown from the group table.
    CBatchGroup* pGroup = g_BatchGroupList.GetGroup(0);
    ASSERT_NE(nullptr, pGroup);
    pGroup->RemoveAll();
    for (int i = 1; i <= 110; ++i)
    {
        BatchGroupMember member = {};
        Gf_SetTradeText(member.m_szTrader, "80001234");
        Gf_SetTradeText(member.m_szCustomer, std::to_string(800000 + i).c_str());
        member.m_wPriority = (WORD)i;
        member.m_wLots = 1;
        pGroup->AddTail(member);
    }
    Page().m_nCurGroup = 0;
    Page().FillGroups();
    ASSERT_EQ(110, Members().GetItemCount());
    Edits("800111", "1", "1");
    Page().OnAddMember();
    EXPECT_EQ(111, Members().GetItemCount());
    m_recorder.m_boxes.clear();
    Edits("800120", "1", "1");
    Page().OnAddMember();
    EXPECT_EQ("超过每组可以设定的最大用户数，无法继续添加", LastBox());
    EXPECT_EQ(111, Members().GetItemCount());

    // Leaving with unsaved changes asks; No discards them.
    m_recorder.m_boxes.clear();
    m_recorder.m_boxAnswers = {IDNO};
    Sheet()->SetActivePage(0);
    EXPECT_EQ("批量设置修改后没有保存，是否保存？", LastBox());
    EXPECT_EQ(110, Members().GetItemCount()); // the group as the table holds it
    EXPECT_FALSE(Page().m_bModified);
    EXPECT_TRUE(m_sim.Lines("BATCHSAVE ").empty());
}

TEST_F(BatchGroupPageTest, DeletingAGroupSavesTheRestRenumbered)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(SaveNewGroup({"800001", "800002"}));
    ASSERT_NO_FATAL_FAILURE(SaveNewGroup({"800003"}));
    ASSERT_NO_FATAL_FAILURE(SaveNewGroup({"800004", "800005", "800006"}));
    ASSERT_EQ(3, g_BatchGroupList.GetCount());
    ASSERT_EQ(3u, m_sim.Lines("BATCHSAVE ").size());
    // The second group, chosen in the group list.
    Page().m_groupList.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Page().m_groupList.SetItemState(2, 0, LVIS_SELECTED);
    Page().OnDeleteGroup();
    const std::vector<std::string> saves = m_sim.WaitForLines("BATCHSAVE ", 8);
    ASSERT_EQ(8u, saves.size());
    const char* const expected[][2] = {{"0", "0"}, {"1", "0"}, {"2", "0"}, {"0", "2"}, {"1", "3"}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(expected[i][0], tradetest::Field(saves[3 + i], "group")) << saves[3 + i];
        EXPECT_EQ(expected[i][1], tradetest::Field(saves[3 + i], "members")) << saves[3 + i];
    }
    // The members of the former third group carry their new index.
    const std::string strBody = tradetest::Field(m_sim.Lines("RECV type=37 ").back(), "body");
    EXPECT_EQ("0001", strBody.substr(2 * (28 + 24), 4));
    EXPECT_TRUE(m_recorder.m_boxes.empty()) << ::testing::PrintToString(Boxes());
}

TEST_F(BatchGroupPageTest, RefusedSaveStopsTheDeletion)
{
    // Saves 1 to 3 make the groups; the deletion's second empty save is refused.
    ASSERT_NO_FATAL_FAILURE(Start("--batch-refuse-save 5"));
    ASSERT_NO_FATAL_FAILURE(SaveNewGroup({"800001"}));
    ASSERT_NO_FATAL_FAILURE(SaveNewGroup({"800002"}));
    ASSERT_NO_FATAL_FAILURE(SaveNewGroup({"800003"}));
    Page().m_groupList.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Page().m_groupList.SetItemState(2, 0, LVIS_SELECTED);
    const size_t nQueries = m_sim.Lines("RECV type=86 ").size();
    Page().OnDeleteGroup();
    EXPECT_EQ(1u, m_sim.Lines("BATCHSAVE group=1 refused").size());
    // Nothing after the refused save; the groups are asked for again.
    testsupport::PumpFor(200);
    EXPECT_EQ(5u, m_sim.Lines("BATCHSAVE ").size());
    EXPECT_GT(m_sim.Lines("RECV type=86 ").size(), nQueries);
    std::vector<std::string> boxes = Boxes();
    EXPECT_NE(boxes.end(), std::find(boxes.begin(), boxes.end(), "批量组 2 保存失败，请重新查询后再修改"))
        << ::testing::PrintToString(boxes);
}
} // namespace
