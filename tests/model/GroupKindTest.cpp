// The group-kind helper of the user group dialogs: its label and manager per
// kind, and editing, deleting, copying and renaming groups with the questions
// asked first, the refusal of an existing name and the "板块" menu entries of
// board groups kept in step.
#include "GroupKind.h"
#include "GroupManager.h"
#include "GroupTestSupport.h"
#include "ModalAnswerer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace historytest;
using namespace grouptest;

namespace
{
// Fixture with one title manager and one user goods manager over small known lists. Both are
// published through GpTitleGroups and GpUserGoodsGroups, because a CGroupKind takes its m_pManager
// from there; a helper built before SetUp has set them would not see these lists.
class GroupKindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pScope.reset(new ModelScope);
        m_pModal.reset(new CModalAnswerScope(&m_modal));
        // The title file has to exist before its manager is built. A missing one counts as a
        // failed load and puts up a message box, which would then head the list returned by
        // Boxes(). These bytes are a valid empty list. The user goods file needs no such seed, as
        // its manager creates a missing one without asking.
        ASSERT_TRUE(WriteWholeFile(
            m_pScope->WidePathOf(L"Data\\System\\TitleGrp.dat"),
            std::vector<BYTE>{0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00, 'C', 'O', 'b', 'L', 'i', 's', 't', 0x00, 0x00}));
        m_pTitles.reset(new CGroupManager(GROUP_KIND_TITLE));
        m_pGoods.reset(new CGroupManager(GROUP_KIND_USER_GOODS));
        GpTitleGroups = m_pTitles.get();
        GpUserGoodsGroups = m_pGoods.get();

        CTitleGroupItem* pTitles = new CTitleGroupItem;
        pTitles->m_strName = "Cols";
        SetIds(pTitles->m_aIds, {1, 2});
        m_pTitles->AddGroup(pTitles);
        // The three goods groups differ in key: a plain user group (0), a board group and a listed
        // group. The tests use this to show that only the board group causes menu calls, and that
        // copies carry the key over.
        m_pGoods->AddGroup(MakeGoods("Mine", {7, 9}, 0));
        m_pGoods->AddGroup(MakeGoods("板块一", {8}, GROUP_KEY_BOARD));
        m_pGoods->AddGroup(MakeGoods("Listed", {9}, GROUP_KEY_LISTED));
    }
    void TearDown() override
    {
        // The globals are cleared first so that they don't point at destroyed managers. The
        // managers go before m_pScope because their destructors write the group files into the
        // directory it provides.
        GpTitleGroups = NULL;
        GpUserGoodsGroups = NULL;
        m_pGoods.reset();
        m_pTitles.reset();
        m_pModal.reset();
        m_pScope.reset();
    }

    // Returns a new group for AddGroup; the tests do not delete it after handing it over.
    static CGoodsGroupItem* MakeGoods(const char* pszName, const std::vector<WORD>& ids, BYTE byKey)
    {
        CWordArray aIds;
        SetIds(aIds, ids);
        CGoodsGroupItem* pGroup = new CGoodsGroupItem(pszName, aIds);
        pGroup->m_byKey = byKey;
        // The constructor leaves this flag at 1, so 0 is a value that a copy can only have by
        // taking it from its source.
        pGroup->m_bAllStocks = 0;
        return pGroup;
    }
    // Turns each recorded box into "text|type", with the type in decimal, so that one vector
    // comparison checks wording, buttons, icon and order together.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        for (const CModalRecorder::Box& box : m_modal.m_boxes)
            boxes.push_back(std::string((LPCTSTR)box.m_strText) + "|" + std::to_string(box.m_nType));
        return boxes;
    }

    std::unique_ptr<ModelScope> m_pScope;
    CModalRecorder m_modal;
    std::unique_ptr<CModalAnswerScope> m_pModal;
    GlobalManagersScope m_globals;
    std::unique_ptr<CGroupManager> m_pTitles;
    std::unique_ptr<CGroupManager> m_pGoods;
    RecordingServices m_services;
};

// MB_YESNO is 0x04 and MB_ICONQUESTION 0x20, so this is the text "36" and a recorded question ends
// in "|36".
const std::string YES_NO = std::to_string(MB_YESNO | MB_ICONQUESTION);

TEST_F(GroupKindTest, LabelAndManagerByKind)
{
    struct Case
    {
        int nKind;
        const char* pszLabel;
        bool bTitles;
    } cases[] = {{1, "抬头", true}, {2, "商品", false}, {0, "商品", false}, {3, "抬头", true}};
    // Kinds 1 and 3 select the titles, 0 and 2 the goods: in these four cases the lowest bit
    // decides.
    for (const Case& c : cases)
    {
        CGroupKind kind(c.nKind);
        EXPECT_EQ(c.nKind, kind.m_nKind);
        EXPECT_EQ(CString(c.pszLabel), kind.m_strLabel);
        EXPECT_EQ(c.bTitles ? m_pTitles.get() : m_pGoods.get(), kind.m_pManager);
    }
    CGroupKind goods(2);
    // The lookup ignores case and stays within the helper's own manager: "Cols" exists, but among
    // the titles. An empty or NULL name is simply not found.
    EXPECT_TRUE(goods.IsGroupExist("mine"));
    EXPECT_FALSE(goods.IsGroupExist(""));
    EXPECT_FALSE(goods.IsGroupExist(NULL));
    EXPECT_FALSE(goods.IsGroupExist("Cols"));
}

TEST_F(GroupKindTest, DeleteAsksFirst)
{
    CGroupKind goods(2);
    // The answers are used up in order, one per box: the no leaves "Mine" in place, the first yes
    // deletes it and the second deletes the board group.
    m_modal.m_boxAnswers = {IDNO, IDYES, IDYES};
    EXPECT_FALSE(goods.DeleteGroup("Mine"));
    EXPECT_TRUE(m_pGoods->IsGroupExist("Mine"));
    EXPECT_TRUE(goods.DeleteGroup("mine"));
    EXPECT_FALSE(m_pGoods->IsGroupExist("Mine"));
    EXPECT_TRUE(goods.DeleteGroup("板块一"));
    // An unknown name fails before any question is put; four calls leave three boxes below.
    EXPECT_FALSE(goods.DeleteGroup("unknown"));
    // The question quotes the stored spelling: the second call passed "mine" but the text says
    // "Mine".
    EXPECT_EQ(
        (std::vector<std::string>{"确实要删除商品组合\"Mine\"吗?|" + YES_NO, "确实要删除商品组合\"Mine\"吗?|" + YES_NO,
                                  "确实要删除商品组合\"板块一\"吗?|" + YES_NO}),
        Boxes());
    // Deleting "Mine", whose key is 0, makes no menu call; only a board group has an entry to
    // remove.
    EXPECT_EQ((std::vector<std::string>{"menu remove 板块一"}), m_services.m_calls);

    CGroupKind titles(1);
    m_modal.m_boxAnswers = {IDYES};
    EXPECT_TRUE(titles.DeleteGroup("COLS"));
    EXPECT_FALSE(m_pTitles->IsGroupExist("Cols"));
    // The boxes of the goods part are still recorded, so only the last one belongs to this
    // deletion.
    EXPECT_EQ("确实要删除抬头组合\"Cols\"吗?|" + YES_NO, Boxes().back());
}

TEST_F(GroupKindTest, CopyAsksAndReplaces)
{
    CGroupKind goods(2);
    m_modal.m_boxAnswers = {IDNO};
    EXPECT_FALSE(goods.CopyGroup("Mine", "Copy"));
    EXPECT_FALSE(m_pGoods->IsGroupExist("Copy"));

    m_modal.m_boxAnswers = {IDYES};
    EXPECT_TRUE(goods.CopyGroup("mine", "Copy"));
    // FindGroupByName returns the base type CTitleGroupItem, which has the name, ids and key. The
    // cast is needed for goods fields such as m_bAllStocks, and is valid only for groups of a
    // goods manager.
    CGoodsGroupItem* pCopy = static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("Copy"));
    ASSERT_NE(nullptr, pCopy);
    EXPECT_EQ(CString("Copy"), pCopy->m_strName);
    EXPECT_EQ((std::vector<WORD>{7, 9}), IdsOf(pCopy->m_aIds));
    EXPECT_EQ(0, pCopy->m_bAllStocks);
    EXPECT_EQ(0, pCopy->m_byKey);
    EXPECT_EQ((std::vector<std::string>{"Mine", "板块一", "Listed", "Copy"}), NamesOf(*m_pGoods));

    // Onto an existing name: asked again before the old group goes.
    m_modal.m_boxes.clear();
    // Copying onto an existing name takes two answers: the first confirms the copy, the second the
    // replacement. A no to the second must leave the old group with its goods 7 and 9.
    m_modal.m_boxAnswers = {IDYES, IDNO};
    EXPECT_FALSE(goods.CopyGroup("Listed", "copy"));
    EXPECT_EQ((std::vector<WORD>{7, 9}), IdsOf(m_pGoods->FindGroupByName("Copy")->m_aIds));
    m_modal.m_boxAnswers = {IDYES, IDYES};
    EXPECT_TRUE(goods.CopyGroup("Listed", "copy"));
    EXPECT_EQ((std::vector<WORD>{9}), IdsOf(m_pGoods->FindGroupByName("Copy")->m_aIds));
    // The replaced "Copy" is gone and the new group stands at the end under the spelling given by
    // the caller, "copy". Names are compared without case, so both may not stay side by side.
    EXPECT_EQ((std::vector<std::string>{"Mine", "板块一", "Listed", "copy"}), NamesOf(*m_pGoods));
    EXPECT_EQ(GROUP_KEY_LISTED, m_pGoods->FindGroupByName("copy")->m_byKey);
    EXPECT_EQ((std::vector<std::string>{"确实要将商品组合\"Listed\"复制为\"copy\"吗?|" + YES_NO,
                                        "商品组合\"Copy\"已经存在, 要用新的\"copy\"替换它吗?|" + YES_NO,
                                        "确实要将商品组合\"Listed\"复制为\"copy\"吗?|" + YES_NO,
                                        "商品组合\"Copy\"已经存在, 要用新的\"copy\"替换它吗?|" + YES_NO}),
              Boxes());

    // A board group's copy is listed in "板块" too; a group is not copied over itself.
    m_modal.m_boxAnswers = {IDYES};
    EXPECT_TRUE(goods.CopyGroup("板块一", "板块二"));
    EXPECT_EQ(GROUP_KEY_BOARD, m_pGoods->FindGroupByName("板块二")->m_byKey);
    // Both possible questions are answered with yes, so the refusal can't come from an answer.
    // Replacing "Mine" by its own copy would remove the source group.
    m_modal.m_boxAnswers = {IDYES, IDYES};
    EXPECT_FALSE(goods.CopyGroup("Mine", "MINE"));
    EXPECT_TRUE(m_pGoods->IsGroupExist("Mine"));
    EXPECT_FALSE(goods.CopyGroup("unknown", "x"));
    EXPECT_FALSE(goods.CopyGroup("Mine", ""));
    // One entry for the whole test so far: copying "Mine" and "Listed" left the menu alone.
    EXPECT_EQ((std::vector<std::string>{"menu add 板块二"}), m_services.m_calls);

    CGroupKind titles(1);
    m_modal.m_boxAnswers = {IDYES};
    EXPECT_TRUE(titles.CopyGroup("Cols", "Cols2"));
    CTitleGroupItem* pTitleCopy = m_pTitles->FindGroupByName("Cols2");
    ASSERT_NE(nullptr, pTitleCopy);
    EXPECT_EQ(RUNTIME_CLASS(CTitleGroupItem), pTitleCopy->GetRuntimeClass());
    EXPECT_EQ((std::vector<WORD>{1, 2}), IdsOf(pTitleCopy->m_aIds));
}

TEST_F(GroupKindTest, RenameRefusesAnExistingName)
{
    CGroupKind goods(2);
    // One answer is enough for two boxes, since the second only reports the clash. The
    // confirmation comes first, then the refusal; MB_OK is 0, so its entry ends in "|0". "listed"
    // clashes with "Listed" because case is ignored.
    m_modal.m_boxAnswers = {IDYES};
    EXPECT_FALSE(goods.RenameGroup("Mine", "listed"));
    EXPECT_EQ((std::vector<std::string>{"确实要将商品组合\"Mine\"改名为\"listed\"吗?|" + YES_NO,
                                        "对不起, 该组合文件已经存在!|" + std::to_string(MB_OK)}),
              Boxes());
    EXPECT_TRUE(m_pGoods->IsGroupExist("Mine"));

    m_modal.m_boxAnswers = {IDNO};
    EXPECT_FALSE(goods.RenameGroup("Mine", "Ours"));
    EXPECT_TRUE(m_pGoods->IsGroupExist("Mine"));
    m_modal.m_boxAnswers = {IDYES};
    EXPECT_TRUE(goods.RenameGroup("Mine", "Ours"));
    EXPECT_FALSE(m_pGoods->IsGroupExist("Mine"));
    EXPECT_EQ((std::vector<WORD>{7, 9}), IdsOf(m_pGoods->FindGroupByName("Ours")->m_aIds));

    m_modal.m_boxAnswers = {IDYES};
    EXPECT_TRUE(goods.RenameGroup("板块一", "板块甲"));
    // The earlier rename of "Mine" to "Ours" is absent here, as that group has no menu entry.
    EXPECT_EQ((std::vector<std::string>{"menu rename 板块一 板块甲"}), m_services.m_calls);
    EXPECT_FALSE(goods.RenameGroup("unknown", "x"));
}

TEST_F(GroupKindTest, EditTakesTheDialogResult)
{
    CGroupKind goods(2);
    DialogAnswer answer;
    answer.ids = {1234, 7};
    answer.bAllStocks = 1;
    answer.bBoard = 1;
    // Each dialog takes one queued answer, and a dialog that finds the queue empty counts as
    // cancelled. One answer must therefore be pushed before each edit that is to succeed.
    m_services.m_answers.push_back(answer);
    EXPECT_TRUE(goods.EditGroup("mine"));
    CGoodsGroupItem* pMine = static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("Mine"));
    EXPECT_EQ((std::vector<WORD>{1234, 7}), IdsOf(pMine->m_aIds));
    EXPECT_EQ(1, pMine->m_bAllStocks);
    // The board option turned the key from 0 into the board key, which also adds the group to the
    // menu. Clearing it on the next group does the reverse.
    EXPECT_EQ(GROUP_KEY_BOARD, pMine->m_byKey);

    // The board option cleared on a board group.
    answer.bBoard = 0;
    answer.bAllStocks = 0;
    m_services.m_answers.push_back(answer);
    EXPECT_TRUE(goods.EditGroup("板块一"));
    EXPECT_EQ(0, m_pGoods->FindGroupByName("板块一")->m_byKey);
    // A filter result takes its lists.
    answer.bFilter = 1;
    answer.exchanges = {2};
    answer.kinds = {3, 4};
    answer.nCategory = 5;
    m_services.m_answers.push_back(answer);
    EXPECT_TRUE(goods.EditGroup("Listed"));
    CGoodsGroupItem* pListed = static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("Listed"));
    EXPECT_EQ(1, pListed->m_bFilter);
    EXPECT_EQ(2, pListed->m_aKinds.GetSize());
    EXPECT_EQ(5, pListed->m_nCategory);
    EXPECT_FALSE(goods.EditGroup("Listed")); // cancelled
    // Fails without opening a dialog, so the call list below has no entry for it.
    EXPECT_FALSE(goods.EditGroup("unknown"));

    CGroupKind titles(1);
    answer.ids = {66};
    m_services.m_answers.push_back(answer);
    EXPECT_TRUE(titles.EditGroup("cols"));
    EXPECT_EQ((std::vector<WORD>{66}), IdsOf(m_pTitles->FindGroupByName("Cols")->m_aIds));

    // The dialogs are given the stored names, though "mine" and "cols" were passed. "Listed"
    // stands here twice because the cancelled edit opened its dialog too.
    EXPECT_EQ((std::vector<std::string>{"goods dialog on Mine", "menu add Mine", "goods dialog on 板块一",
                                        "menu remove 板块一", "goods dialog on Listed", "goods dialog on Listed",
                                        "title dialog on Cols"}),
              m_services.m_calls);
}
}
