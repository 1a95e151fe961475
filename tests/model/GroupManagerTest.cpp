// The goods and title groups: group files byte for byte against images built by
// hand for every item class, the damaged and missing file paths (warning,
// backup, no write at exit), the user-goods-group file healing and refreshing
// its backup, filter groups taking their goods from the current table, names
// and counts at the archive's length limits, lookups, iteration and changes,
// and the operations that open the group dialogs (a recording stand-in here).
#include "GroupManager.h"
#include "GroupTestSupport.h"
#include "ExchangeManager.h"
#include "ModalAnswerer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace historytest;
using namespace grouptest;

namespace
{
// --- Archive images, written from the archive rules ---

void AppendText(std::vector<BYTE>& bytes, const std::string& strText)
{
    // Text length as MFC archives write it: one byte up to 254, then 0xFF and two bytes up to
    // 65533, then 0xFF, 0xFFFF and four bytes. A length of 300 gives FF 2C 01. The two-byte form
    // stops short of 0xFFFE because that value marks Unicode text in these archives.
    const size_t n = strText.size();
    if (n < 255)
        bytes.push_back(BYTE(n));
    else if (n < 0xFFFE)
    {
        bytes.push_back(0xFF);
        AppendU16(bytes, unsigned(n));
    }
    else
    {
        bytes.push_back(0xFF);
        AppendU16(bytes, 0xFFFF);
        AppendU32(bytes, static_cast<unsigned long>(n));
    }
    AppendBytes(bytes, strText);
}

void AppendCount(std::vector<BYTE>& bytes, size_t n)
{
    // Element counts have their own limit: two bytes up to 65534, otherwise 0xFFFF followed by
    // four bytes. Unlike a text length, 0xFFFE is an ordinary count here; 65535 becomes FF FF FF
    // FF 00 00.
    if (n < 0xFFFF)
        AppendU16(bytes, unsigned(n));
    else
    {
        AppendU16(bytes, 0xFFFF);
        AppendU32(bytes, static_cast<unsigned long>(n));
    }
}

void AppendNewClass(std::vector<BYTE>& bytes, const char* pszName)
{
    // The first object of a class is preceded by the new-class tag 0xFFFF, a schema number (0
    // here), the length of the class name in two bytes and the name without a terminating zero.
    // "CObList" gives FF FF 00 00 07 00 and seven letters.
    AppendU16(bytes, 0xFFFF);
    AppendU16(bytes, 0);
    AppendU16(bytes, unsigned(strlen(pszName)));
    AppendBytes(bytes, pszName);
}

std::vector<BYTE> EmptyListImage()
{
    // Fifteen bytes: a six-byte class header, the seven letters of the name and a two-byte count
    // of 0. TitleDamages relies on these offsets when it changes the first letter at index 6 and
    // the count at 13 and 14.
    return {0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00, 'C', 'O', 'b', 'L', 'i', 's', 't', 0x00, 0x00};
}

// Two title groups: "抬头组合1" (1, 2, 6, 13; key 0) and "System" (1, 2, 255; key 1).
std::vector<BYTE> TitleImage()
{
    // Lengths, counts and tags are spelled out as bytes here instead of going through AppendText
    // and AppendCount, so this image does not depend on their rules. The header holds the list
    // class, the count 2 and the start of the item class, whose name has 15 letters.
    std::vector<BYTE> bytes = {0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00, 'C',  'O',  'b',  'L', 'i',
                               's',  't',  0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0F, 0x00};
    AppendBytes(bytes, "CTitleGroupItem");
    // Nine bytes: four characters of two bytes each and the digit. This and the other literal
    // lengths hold only if narrow strings are compiled to a double-byte code page such as GBK; in
    // UTF-8 the same name would take 13.
    bytes.push_back(9);
    AppendBytes(bytes, "抬头组合1");
    // A title group stores its name, the id count, the ids and last the key: count 4, then 1, 2, 6
    // and 13, then key 0. Numbers are little-endian.
    const BYTE first[] = {0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x06, 0x00, 0x0D, 0x00, 0x00};
    bytes.insert(bytes.end(), first, first + sizeof(first));
    // The second object of a known class: class index 3 (list class 1, list 2).
    const BYTE second[] = {0x03, 0x80, 0x06, 'S',  'y',  's',  't',  'e',  'm',
                           0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0xFF, 0x00, 0x01};
    bytes.insert(bytes.end(), second, second + sizeof(second));
    return bytes;
}

// Two user goods groups: "自选商品1" (fixed: 9, 7; all stocks) and "铜" (filter:
// exchange 2, kind 3, category 5; not all stocks).
std::vector<BYTE> UserGoodsImage()
{
    std::vector<BYTE> bytes = {0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00, 'C',  'O',  'b',  'L', 'i',
                               's',  't',  0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0F, 0x00};
    AppendBytes(bytes, "CGoodsGroupItem");
    bytes.push_back(9);
    AppendBytes(bytes, "自选商品1");
    // A goods group has another order than a title group: the key comes right after the name, then
    // two-byte filter and all-stocks flags. Here that is key 0, filter 0, all stocks 1, then the
    // count 2 and the ids 9 and 7.
    const BYTE first[] = {0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x09, 0x00, 0x07, 0x00};
    bytes.insert(bytes.end(), first, first + sizeof(first));
    const BYTE secondHead[] = {0x03, 0x80, 0x02};
    bytes.insert(bytes.end(), secondHead, secondHead + sizeof(secondHead));
    AppendBytes(bytes, "铜");
    // A filter group stores its conditions and no ids: key 0, filter 1, all stocks 0, one exchange
    // (2), one kind (3), category 5. Exchanges and kinds are single bytes behind two-byte counts;
    // the category is a two-byte number.
    const BYTE second[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x01, 0x00, 0x03, 0x05, 0x00};
    bytes.insert(bytes.end(), second, second + sizeof(second));
    return bytes;
}

// A fixed goods group image of the given groups (name, key, ids).
struct FixedGroup
{
    std::string strName;
    BYTE byKey;
    std::vector<WORD> ids;
};

std::vector<BYTE> GoodsImage(const std::vector<FixedGroup>& groups)
{
    // Builds the file a goods manager should write for fixed groups. With no groups it yields the
    // same bytes as EmptyListImage, because the item class is named only when a first item exists.
    std::vector<BYTE> bytes;
    AppendNewClass(bytes, "CObList");
    AppendCount(bytes, groups.size());
    for (size_t i = 0; i < groups.size(); ++i)
    {
        // Only the first item carries the class name. Later ones refer back with 0x8000 plus the
        // class index, which is 3 as long as the list and its class come first.
        if (i == 0)
            AppendNewClass(bytes, "CGoodsGroupItem");
        else
            AppendU16(bytes, 0x8003);
        AppendText(bytes, groups[i].strName);
        bytes.push_back(groups[i].byKey);
        // The filter flag is fixed at 0 and all stocks at 1, so the image matches only groups that
        // have these values.
        AppendU16(bytes, 0);
        AppendU16(bytes, 1);
        AppendCount(bytes, groups[i].ids.size());
        for (WORD w : groups[i].ids)
            AppendU16(bytes, w);
    }
    return bytes;
}

// Fixture that gives each test its own model directory and records two kinds of notice apart:
// m_messages for messages known by a resource id, m_modal for plain message boxes. The damaged and
// the missing title file differ in which of the two they use, so tests check both.
class GroupManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pScope.reset(new ModelScope);
        m_pModal.reset(new CModalAnswerScope(&m_modal));
    }
    void TearDown() override
    {
        // The reverse of SetUp. Managers local to a test body are already destroyed at this point,
        // so their final write still finds the directory.
        m_pModal.reset();
        m_pScope.reset();
    }

    std::wstring SystemPath(const wchar_t* pszName) const
    {
        return m_pScope->WidePathOf(std::wstring(L"Data\\System\\") + pszName);
    }
    void WriteSystemFile(const wchar_t* pszName, const std::vector<BYTE>& bytes)
    {
        // A failing ASSERT leaves only this helper, not the test that called it. Passing no bytes
        // empties the file, which the tests use to show that a later write took place.
        ASSERT_TRUE(WriteWholeFile(SystemPath(pszName), bytes));
    }
    std::vector<BYTE> ReadSystemFile(const wchar_t* pszName, bool* pbExists = nullptr) const
    {
        // A missing and an empty file both may come back as no bytes; pbExists tells them apart.
        return ReadWholeFileBytes(SystemPath(pszName), pbExists);
    }

    // Makes a group for AddGroup; the tests do not delete it after handing it over. The key
    // defaults to 0, the value of the user's own groups.
    static CTitleGroupItem* NewTitleGroup(const char* pszName, const std::vector<WORD>& ids, BYTE byKey = 0)
    {
        CTitleGroupItem* pGroup = new CTitleGroupItem;
        pGroup->m_strName = pszName;
        SetIds(pGroup->m_aIds, ids);
        pGroup->m_byKey = byKey;
        return pGroup;
    }
    // The all-stocks flag stays as the constructor sets it, which is 1. GoodsImage writes 1 as
    // well, so groups made here can be compared with its images.
    static CGoodsGroupItem* NewGoodsGroup(const char* pszName, const std::vector<WORD>& ids, BYTE byKey = 0)
    {
        CWordArray aIds;
        SetIds(aIds, ids);
        CGoodsGroupItem* pGroup = new CGoodsGroupItem(pszName, aIds);
        pGroup->m_byKey = byKey;
        return pGroup;
    }
    // The new group has conditions but no ids. An empty exchange or kind list, or category -1,
    // sets no limit on that point once the goods are looked up.
    static CGoodsGroupItem* NewFilterGroup(const char* pszName, const std::vector<BYTE>& exchanges,
                                           const std::vector<BYTE>& kinds, short nCategory, BYTE byKey = 0)
    {
        CGoodsGroupItem* pGroup = new CGoodsGroupItem;
        pGroup->m_strName = pszName;
        pGroup->m_bFilter = 1;
        for (BYTE by : exchanges)
            pGroup->m_aExchanges.Add(by);
        for (BYTE by : kinds)
            pGroup->m_aKinds.Add(by);
        pGroup->m_nCategory = nCategory;
        pGroup->m_byKey = byKey;
        return pGroup;
    }

    std::unique_ptr<ModelScope> m_pScope;
    CModalRecorder m_modal;
    // Works on m_modal by pointer and so is declared after it: members are destroyed in reverse
    // order, and the recorder must outlive the scope.
    std::unique_ptr<CModalAnswerScope> m_pModal;
    modeltest::MessageRecorder m_messages;
    GlobalManagersScope m_globals;
};

// --- Files ---

TEST_F(GroupManagerTest, TitleFileRoundTripByteForByte)
{
    WriteSystemFile(L"TitleGrp.dat", TitleImage());
    {
        CGroupManager manager(GROUP_KIND_TITLE);
        EXPECT_FALSE(manager.IsLoadFailed());
        EXPECT_EQ((std::vector<std::string>{"抬头组合1", "System"}), NamesOf(manager));
        CTitleGroupItem* pFirst = manager.FindGroupByName("抬头组合1");
        ASSERT_NE(nullptr, pFirst);
        EXPECT_EQ(RUNTIME_CLASS(CTitleGroupItem), pFirst->GetRuntimeClass());
        EXPECT_EQ((std::vector<WORD>{1, 2, 6, 13}), IdsOf(pFirst->m_aIds));
        EXPECT_EQ(0, pFirst->m_byKey);
        CTitleGroupItem* pSystem = manager.FindGroupByName("system");
        ASSERT_NE(nullptr, pSystem);
        EXPECT_EQ((std::vector<WORD>{1, 2, 255}), IdsOf(pSystem->m_aIds));
        EXPECT_EQ(1, pSystem->m_byKey);
        // Written back at exit.
        WriteSystemFile(L"TitleGrp.dat", {});
    }
    // The file was emptied while the manager was still alive, so these bytes can only come from
    // the write in its destructor. They must equal the source image exactly, including the order
    // of the groups.
    EXPECT_EQ(TitleImage(), ReadSystemFile(L"TitleGrp.dat"));
    EXPECT_TRUE(m_messages.Get().empty());
    EXPECT_TRUE(m_modal.m_boxes.empty());

    // Groups made in memory are written the same way.
    WriteSystemFile(L"TitleGrp.dat", EmptyListImage());
    {
        CGroupManager manager(GROUP_KIND_TITLE);
        EXPECT_TRUE(NamesOf(manager).empty());
        manager.AddGroup(NewTitleGroup("抬头组合1", {1, 2, 6, 13}));
        manager.AddGroup(NewTitleGroup("System", {1, 2, 255}, 1));
        EXPECT_TRUE(manager.WriteGroupFile());
        EXPECT_EQ(TitleImage(), ReadSystemFile(L"TitleGrp.dat"));
        // Saving goes through a work file of this name, which must not be left behind after a
        // successful write.
        EXPECT_FALSE(FileExists(SystemPath(L"TitleGrp.dat.tmp")));
    }
}

TEST_F(GroupManagerTest, UserGoodsFileRoundTripAndBackupRefresh)
{
    WriteSystemFile(L"UserGoodsGrp.dat", UserGoodsImage());
    {
        CGroupManager manager(GROUP_KIND_USER_GOODS);
        EXPECT_EQ((std::vector<std::string>{"自选商品1", "铜"}), NamesOf(manager));
        // With FALSE the name decides and the key argument has no effect; with TRUE it is the
        // other way round.
        CGoodsGroupItem* pFixed = manager.FindGoodsGroup("自选商品1", FALSE, 0);
        ASSERT_NE(nullptr, pFixed);
        EXPECT_EQ(0, pFixed->m_bFilter);
        EXPECT_EQ(1, pFixed->m_bAllStocks);
        EXPECT_EQ((std::vector<WORD>{9, 7}), IdsOf(pFixed->m_aIds));
        CGoodsGroupItem* pFilter = manager.FindGoodsGroup("铜", FALSE, 0);
        ASSERT_NE(nullptr, pFilter);
        EXPECT_EQ(1, pFilter->m_bFilter);
        EXPECT_EQ(0, pFilter->m_bAllStocks);
        EXPECT_EQ(5, pFilter->m_nCategory);
        // Exchange 2, kind 3, category 5 of the goods table.
        EXPECT_EQ((std::vector<WORD>{7}), IdsOf(pFilter->m_aIds));
        // A good read refreshes the backup.
        EXPECT_EQ(UserGoodsImage(), ReadSystemFile(L"UserGoodsGrp.bak"));
        WriteSystemFile(L"UserGoodsGrp.dat", {});
    }
    EXPECT_EQ(UserGoodsImage(), ReadSystemFile(L"UserGoodsGrp.dat"));
    EXPECT_TRUE(m_messages.Get().empty());
    EXPECT_TRUE(m_modal.m_boxes.empty());
}

TEST_F(GroupManagerTest, GoodsFileKeepsEveryKey)
{
    // Unlike the user goods file, this one keeps groups whatever their key is, here 1, 249, 250,
    // 251 and 255, and also groups without goods. No filter group is used because GoodsImage can't
    // describe one.
    const std::vector<FixedGroup> groups = {
        {"国内期货", 1, {7, 8}}, {"板块一", 249, {9}}, {"选股结果", 250, {}}, {"其它", 251, {1234}}, {"末", 255, {}}};
    WriteSystemFile(L"GoodsGrp.dat", GoodsImage(groups));
    {
        CGroupManager manager(GROUP_KIND_GOODS);
        EXPECT_EQ((std::vector<std::string>{"国内期货", "板块一", "选股结果", "其它", "末"}), NamesOf(manager));
        WriteSystemFile(L"GoodsGrp.dat", {});
    }
    EXPECT_EQ(GoodsImage(groups), ReadSystemFile(L"GoodsGrp.dat"));
}

TEST_F(GroupManagerTest, UserGoodsFileDropsBuiltInGroups)
{
    WriteSystemFile(L"UserGoodsGrp.dat",
                    GoodsImage({{"A", 0, {7}}, {"板块", 249, {8}}, {"B", 0, {9, 8}}, {"其它", 251, {1}}}));
    {
        // Reading the user goods file keeps only groups with key 0: of the four in the file, those
        // with 249 and 251 are dropped.
        CGroupManager manager(GROUP_KIND_USER_GOODS);
        EXPECT_EQ((std::vector<std::string>{"A", "B"}), NamesOf(manager));
        // Built-in groups added at run time are not written either.
        manager.AddGroup(NewGoodsGroup("国际", {1234}, 5));
        manager.AddGroup(NewGoodsGroup("C", {}, 0));
        EXPECT_EQ(4u, NamesOf(manager).size());
    }
    // Four groups were in memory and three are written. "国际" with key 5 is left out, while "C"
    // stays although it has no goods: the key decides, not the content.
    EXPECT_EQ(GoodsImage({{"A", 0, {7}}, {"B", 0, {9, 8}}, {"C", 0, {}}}), ReadSystemFile(L"UserGoodsGrp.dat"));
}

TEST_F(GroupManagerTest, FilterGroupTakesItsGoodsFromTheCurrentTable)
{
    WriteSystemFile(L"UserGoodsGrp.dat", EmptyListImage());
    {
        CGroupManager manager(GROUP_KIND_USER_GOODS);
        // Exchange 2 with no kinds and category -1 takes in the whole exchange.
        CGoodsGroupItem* pGroup = NewFilterGroup("期货", {2}, {}, -1);
        SetIds(pGroup->m_aIds, {1, 2, 3}); // not stored
        manager.AddGroup(pGroup);
    }
    std::vector<BYTE> expected;
    AppendNewClass(expected, "CObList");
    AppendCount(expected, 1);
    AppendNewClass(expected, "CGoodsGroupItem");
    AppendText(expected, "期货");
    // After the name: key 0, filter 1, all stocks 1, one exchange (2), no kinds, category -1 as FF
    // FF. The ids 1, 2 and 3 set above have no place in these twelve bytes.
    const BYTE tail[] = {0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0xFF, 0xFF};
    expected.insert(expected.end(), tail, tail + sizeof(tail));
    EXPECT_EQ(expected, ReadSystemFile(L"UserGoodsGrp.dat"));

    {
        CGroupManager manager(GROUP_KIND_USER_GOODS);
        // The ids are worked out at load from the goods table, where 7, 8 and 23 belong to
        // exchange 2; the 1, 2 and 3 held before saving are gone.
        EXPECT_EQ((std::vector<WORD>{7, 8, 23}), IdsOf(manager.FindGroupByName("期货")->m_aIds));
    }
    // A goods listed since then belongs to the group at the next read.
    CGoodsMainInfo added = MakeGoods(30, "CU0509", 2, 9);
    // Goods 30 is on exchange 2 with a kind the filter doesn't mention. It joins the group with no
    // change to the file, which is why stored ids would go stale.
    ASSERT_EQ(1, m_pScope->Goods()->AddGoods(&added));
    CGroupManager manager(GROUP_KIND_USER_GOODS);
    EXPECT_EQ((std::vector<WORD>{7, 8, 23, 30}), IdsOf(manager.FindGroupByName("期货")->m_aIds));
}

struct DamageCase
{
    const char* pszWhat;
    std::vector<BYTE> bytes;
};

// The ways a title file can be unreadable, from a cut-off end to a well-formed file of the wrong
// type. Each must end in a failed load with no groups.
std::vector<DamageCase> TitleDamages()
{
    std::vector<BYTE> truncated = TitleImage();
    // The last three bytes are the id 255 and the key of "System". The first group can still be
    // read whole, so the expected empty list shows that groups read before the error are dropped
    // too.
    truncated.resize(truncated.size() - 3);
    std::vector<BYTE> otherList = TitleImage();
    // Index 6 is the first letter of the class name, after the tag, the schema and the name length
    // of two bytes each.
    otherList[6] = 'X'; // "XObList": no such class
    // This archive is sound in itself; only the class of its items does not fit a title manager.
    std::vector<BYTE> goodsInTitles = GoodsImage({{"A", 0, {7}}});
    std::vector<BYTE> hugeCount = EmptyListImage();
    // 0xFFFE is the largest count the two-byte form can hold. 0xFFFF would announce a four-byte
    // count instead and so test another path.
    hugeCount[13] = 0xFE; // 65,534 groups announced, none there
    hugeCount[14] = 0xFF;
    // A zero tag stands for a null object, so the archive reads without error but delivers no
    // list.
    std::vector<BYTE> nullList = {0x00, 0x00};
    return {
        {"truncated", truncated},
        {"unknown list class", otherList},
        {"goods groups in a title file", goodsInTitles},
        {"count beyond the data", hugeCount},
        {"no list", nullList},
        {"empty file", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
    };
}

TEST_F(GroupManagerTest, DamagedTitleFileRestoresTheBackup)
{
    for (const DamageCase& c : TitleDamages())
    {
        m_modal.m_boxes.clear();
        // A new recorder for each case, so that the count of one message below covers this case
        // alone. The boxes of m_modal are cleared for the same reason.
        modeltest::MessageRecorder messages;
        WriteSystemFile(L"TitleGrp.bak", TitleImage());
        WriteSystemFile(L"TitleGrp.dat", c.bytes);
        {
            CGroupManager manager(GROUP_KIND_TITLE);
            EXPECT_TRUE(manager.IsLoadFailed()) << c.pszWhat;
            // The backup is put back on disk, yet the groups are not loaded from it in this run:
            // the manager stays empty until the next start.
            EXPECT_TRUE(NamesOf(manager).empty()) << c.pszWhat;
            ASSERT_EQ(1u, messages.Get().size()) << c.pszWhat;
            EXPECT_EQ(IDS_GROUP_FILE_DAMAGED, messages.Get()[0].first);
            EXPECT_EQ(UINT(MB_OK | MB_ICONWARNING), messages.Get()[0].second);
            EXPECT_EQ(TitleImage(), ReadSystemFile(L"TitleGrp.dat")) << c.pszWhat;
            // Nothing overwrites the restored file in this run.
            manager.AddGroup(NewTitleGroup("New", {3}));
            // After a failed load the manager refuses to save, both on request and in its
            // destructor. Otherwise a list holding just "New" would replace the two restored
            // groups.
            EXPECT_FALSE(manager.WriteGroupFile());
        }
        EXPECT_EQ(TitleImage(), ReadSystemFile(L"TitleGrp.dat")) << c.pszWhat;
        EXPECT_TRUE(m_modal.m_boxes.empty()) << c.pszWhat;
        // The next start reads the restored groups.
        CGroupManager next(GROUP_KIND_TITLE);
        EXPECT_EQ(2u, NamesOf(next).size()) << c.pszWhat;
    }
}

TEST_F(GroupManagerTest, MissingTitleFile)
{
    WriteSystemFile(L"TitleGrp.bak", TitleImage());
    {
        // Only the backup exists at this point. A missing title file is handled like a damaged
        // one, with the backup restored and the list left empty, but it is reported through a
        // message box instead of the resource message.
        CGroupManager manager(GROUP_KIND_TITLE);
        EXPECT_TRUE(manager.IsLoadFailed());
        EXPECT_TRUE(NamesOf(manager).empty());
        ASSERT_EQ(1u, m_modal.m_boxes.size());
        EXPECT_STREQ("组合记录文件不存在,请您关闭该应用程序,然后再试!!", m_modal.m_boxes[0].m_strText);
        // Masking leaves the icon bits only, so the check does not depend on the buttons or other
        // flags of the box.
        EXPECT_EQ(UINT(MB_ICONWARNING), m_modal.m_boxes[0].m_nType & MB_ICONMASK);
        EXPECT_EQ(TitleImage(), ReadSystemFile(L"TitleGrp.dat"));
    }
    EXPECT_EQ(TitleImage(), ReadSystemFile(L"TitleGrp.dat"));
    EXPECT_TRUE(m_messages.Get().empty());

    // Without a backup there is nothing to restore and nothing is written.
    DeleteFileW(SystemPath(L"TitleGrp.dat").c_str());
    DeleteFileW(SystemPath(L"TitleGrp.bak").c_str());
    {
        CGroupManager manager(GROUP_KIND_TITLE);
        EXPECT_TRUE(manager.IsLoadFailed());
    }
    // Even the destructor creates no file after the failed load; an empty list written here would
    // pass for a valid file at the next start.
    EXPECT_FALSE(FileExists(SystemPath(L"TitleGrp.dat")));
    // One box for each of the two managers that found no file.
    EXPECT_EQ(2u, m_modal.m_boxes.size());
}

TEST_F(GroupManagerTest, DamagedUserGoodsFileHealsFromItsBackup)
{
    std::vector<BYTE> damaged = UserGoodsImage();
    // The first 40 bytes end inside the first group's name: 21 bytes of headers and count, 15 of
    // class name, the length byte and three of the nine name bytes.
    damaged.resize(40);
    WriteSystemFile(L"UserGoodsGrp.bak", UserGoodsImage());
    WriteSystemFile(L"UserGoodsGrp.dat", damaged);
    {
        CGroupManager manager(GROUP_KIND_USER_GOODS);
        EXPECT_TRUE(NamesOf(manager).empty());
        EXPECT_TRUE(manager.IsLoadFailed());
        // The backup is already back in place while the manager lives. As with the titles, the
        // list stays empty and later saves are blocked, so "New" does not reach the file.
        EXPECT_EQ(UserGoodsImage(), ReadSystemFile(L"UserGoodsGrp.dat"));
        manager.AddGroup(NewGoodsGroup("New", {7}));
    }
    EXPECT_EQ(UserGoodsImage(), ReadSystemFile(L"UserGoodsGrp.dat"));
    // The backup is refreshed only after a good read. Copying the damaged file over it would have
    // destroyed the one intact copy.
    EXPECT_EQ(UserGoodsImage(), ReadSystemFile(L"UserGoodsGrp.bak"));
    // The user goods file heals silently, with neither a message nor a box, unlike the title file.
    EXPECT_TRUE(m_messages.Get().empty());
    EXPECT_TRUE(m_modal.m_boxes.empty());

    CGroupManager healed(GROUP_KIND_USER_GOODS);
    EXPECT_EQ(2u, NamesOf(healed).size());
}

TEST_F(GroupManagerTest, MissingUserGoodsFileIsCreated)
{
    {
        CGroupManager manager(GROUP_KIND_USER_GOODS);
        // A missing user goods file is a normal first start, not a failure, so saving stays
        // allowed and the destructor turns the new empty file into a valid empty list.
        EXPECT_FALSE(manager.IsLoadFailed());
        EXPECT_TRUE(NamesOf(manager).empty());
        bool bExists = false;
        // At first the file is created with no bytes at all. The separate flag is needed here,
        // since the empty result alone could also mean that there is no file.
        EXPECT_TRUE(ReadSystemFile(L"UserGoodsGrp.dat", &bExists).empty());
        EXPECT_TRUE(bExists);
        // No backup is made from a file that has just been created.
        EXPECT_FALSE(FileExists(SystemPath(L"UserGoodsGrp.bak")));
    }
    EXPECT_EQ(EmptyListImage(), ReadSystemFile(L"UserGoodsGrp.dat"));
    EXPECT_TRUE(m_modal.m_boxes.empty());
}

TEST_F(GroupManagerTest, UnreadableUserGoodsFileIsNotOverwritten)
{
    WriteSystemFile(L"UserGoodsGrp.dat", UserGoodsImage());
    // Share mode 0 makes other attempts to open the file fail while this handle is open, so the
    // manager finds a file that exists but can't be read.
    HANDLE hOther = CreateFileW(SystemPath(L"UserGoodsGrp.dat").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hOther);
    {
        CGroupManager manager(GROUP_KIND_USER_GOODS);
        EXPECT_TRUE(manager.IsLoadFailed());
        EXPECT_TRUE(NamesOf(manager).empty());
        // The handle is closed before the manager is destroyed, so the file could be written again
        // by then. If it still holds the old groups, that is due to the failed load and not to the
        // lock.
        CloseHandle(hOther);
    }
    EXPECT_EQ(UserGoodsImage(), ReadSystemFile(L"UserGoodsGrp.dat"));
}

TEST_F(GroupManagerTest, FailedSaveKeepsTheOldFile)
{
    WriteSystemFile(L"TitleGrp.dat", TitleImage());
    CGroupManager manager(GROUP_KIND_TITLE);
    manager.AddGroup(NewTitleGroup("New", {3}));
    // The work file cannot be made: a folder holds its name.
    ASSERT_TRUE(CreateDirectoryW(SystemPath(L"TitleGrp.dat.tmp").c_str(), NULL));
    EXPECT_FALSE(manager.WriteGroupFile());
    // A save that can't create its work file reports failure and leaves the previous file as it
    // was.
    EXPECT_EQ(TitleImage(), ReadSystemFile(L"TitleGrp.dat"));
    RemoveDirectoryW(SystemPath(L"TitleGrp.dat.tmp").c_str());
    // Unlike a failed load, a failed save does not block later ones: the same manager succeeds
    // once the folder is gone.
    EXPECT_TRUE(manager.WriteGroupFile());
    EXPECT_NE(TitleImage(), ReadSystemFile(L"TitleGrp.dat"));
    EXPECT_FALSE(FileExists(SystemPath(L"TitleGrp.dat.tmp")));
}

TEST_F(GroupManagerTest, NamesKeysAndCountsAtTheirLimits)
{
    // The name lengths and id counts lie on both sides of each change of prefix: 254 and 255,
    // 65533 and 65534 for names, 65534 and 65535 for ids. The keys show that a title file keeps
    // values such as 249 to 251, too.
    struct Limit
    {
        size_t nNameLength;
        BYTE byKey;
        size_t nIds;
    } limits[] = {
        {0, 0, 0}, {254, 1, 1}, {255, 249, 2}, {65533, 250, 0xFFFE}, {65534, 251, 0xFFFF}, {70000, 255, 3},
    };
    std::vector<BYTE> expected;
    AppendNewClass(expected, "CObList");
    AppendCount(expected, sizeof(limits) / sizeof(limits[0]));
    WriteSystemFile(L"TitleGrp.dat", EmptyListImage());
    {
        CGroupManager manager(GROUP_KIND_TITLE);
        for (size_t i = 0; i < sizeof(limits) / sizeof(limits[0]); ++i)
        {
            const Limit& limit = limits[i];
            // Each group's name repeats a letter of its own, 'a' plus its index. The byte searches
            // below use that letter to tell the groups apart.
            std::string strName(limit.nNameLength, char('a' + i));
            std::vector<WORD> ids;
            // The ids are cut to 16 bits and so wrap around in the long lists: the last of 65535
            // is 65534 * 7 = 458738, stored as 65522. The check after rereading uses the same
            // conversion.
            for (size_t j = 0; j < limit.nIds; ++j)
                ids.push_back(WORD(j * 7));
            manager.AddGroup(NewTitleGroup(strName.c_str(), ids, limit.byKey));

            // The expected image is built along with the groups. Since the manager writes the item
            // class name once, only the first group may have it here.
            if (i == 0)
                AppendNewClass(expected, "CTitleGroupItem");
            else
                AppendU16(expected, 0x8003);
            AppendText(expected, strName);
            AppendCount(expected, ids.size());
            for (WORD w : ids)
                AppendU16(expected, w);
            expected.push_back(limit.byKey);
        }
    }
    std::vector<BYTE> file = ReadSystemFile(L"TitleGrp.dat");
    // The file is over 460,000 bytes long. Comparing the sizes first and then a plain bool keeps a
    // failure from printing both contents.
    ASSERT_EQ(expected.size(), file.size());
    EXPECT_TRUE(expected == file);
    // The prefixes the rules give at the limits.
    auto contains = [&file](const std::vector<BYTE>& sequence)
    { return std::search(file.begin(), file.end(), sequence.begin(), sequence.end()) != file.end(); };
    // The four leading zeros are the whole record of the first group: name length 0, a two-byte
    // count of 0 and key 0. Then come the class reference and the next name.
    EXPECT_TRUE(contains({0x00, 0x00, 0x00, 0x00, 0x03, 0x80, 0xFE, 'b'}));                   // 254: one byte
    // Each of these sequences starts with the key of the group before, here 1, which ties the
    // prefix to its place in the file.
    EXPECT_TRUE(contains({0x01, 0x03, 0x80, 0xFF, 0xFF, 0x00, 'c'}));                         // 255: 0xFF, u16
    EXPECT_TRUE(contains({0xF9, 0x03, 0x80, 0xFF, 0xFD, 0xFF, 'd'}));                         // 65533
    EXPECT_TRUE(contains({0xFA, 0x03, 0x80, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00, 'e'})); // 65534: u32
    // The two zeros after the count are the first id, 0, and the 7 is the second. If the count had
    // a longer form, the ids would not follow here.
    EXPECT_TRUE(contains({'d', 0xFE, 0xFF, 0x00, 0x00, 0x07, 0x00}));                         // 65534 ids: u16
    EXPECT_TRUE(contains({'e', 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}));             // 65535 ids: u32

    CGroupManager reread(GROUP_KIND_TITLE);
    ASSERT_EQ(sizeof(limits) / sizeof(limits[0]), NamesOf(reread).size());
    // The groups are taken by position, not by name, because the first one has an empty name and
    // FindGroupByName does not find that.
    POSITION pos = reread.GetGroupList()->GetHeadPosition();
    for (const Limit& limit : limits)
    {
        CTitleGroupItem* pGroup = static_cast<CTitleGroupItem*>(reread.GetGroupList()->GetNext(pos));
        EXPECT_EQ(int(limit.nNameLength), pGroup->m_strName.GetLength());
        EXPECT_EQ(limit.byKey, pGroup->m_byKey);
        ASSERT_EQ(int(limit.nIds), pGroup->m_aIds.GetSize());
        // A group without ids has no last element; the index would be -1.
        if (limit.nIds > 0)
        {
            EXPECT_EQ(WORD((limit.nIds - 1) * 7), pGroup->m_aIds[int(limit.nIds) - 1]);
        }
    }
}

// --- Lookups ---

class GroupLookupTest : public GroupManagerTest
{
protected:
    void SetUp() override
    {
        GroupManagerTest::SetUp();
        // Both files must be there before the managers are built: a missing title file would mean
        // a failed load, and UpdateTitleGroup could then not write its changes.
        WriteSystemFile(L"UserGoodsGrp.dat", EmptyListImage());
        WriteSystemFile(L"TitleGrp.dat", TitleImage());
        m_pTitles.reset(new CGroupManager(GROUP_KIND_TITLE));
        m_pGoods.reset(new CGroupManager(GROUP_KIND_USER_GOODS));
        // The ids are unsorted and contain 9 twice. Lookups and files are expected to return them
        // just so.
        m_pGoods->AddGroup(NewGoodsGroup("Mine", {9, 7, 9}));
        // Key 1 with exchanges 2 and 3 and kind 3. A filter group with a key other than 0 gets its
        // goods on being added, so it holds 7 and 23 from the start.
        m_pGoods->AddGroup(NewFilterGroup("国内期货", {2, 3}, {3}, -1, 1));
        m_pGoods->AddGroup(NewGoodsGroup("板块一", {8}, GROUP_KEY_BOARD));
        m_pGoods->AddGroup(NewGoodsGroup("Other", {1234}, GROUP_KEY_LISTED));
        // A second group with the same key, so that tests can show which one a search by key finds
        // and that deleting by key takes both.
        m_pGoods->AddGroup(NewGoodsGroup("Other2", {2000}, GROUP_KEY_LISTED));
        m_pGoods->AddGroup(NewFilterGroup("Empty", {}, {}, -1, 7));
        // Set apart from the other groups so that the iteration test sees a 0 among the flags.
        static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("Other"))->m_bAllStocks = 0;
    }
    void TearDown() override
    {
        // The managers write their files when destroyed, so they must go before the base class
        // takes the directory away.
        m_pGoods.reset();
        m_pTitles.reset();
        GroupManagerTest::TearDown();
    }
    std::unique_ptr<CGroupManager> m_pTitles;
    std::unique_ptr<CGroupManager> m_pGoods;
};

TEST_F(GroupLookupTest, FindByName)
{
    EXPECT_EQ(m_pTitles->FindGroupByName("System"), m_pTitles->FindGroupByName("SYSTEM"));
    EXPECT_NE(nullptr, m_pTitles->FindGroupByName("system"));
    EXPECT_EQ(nullptr, m_pTitles->FindGroupByName(""));
    EXPECT_EQ(nullptr, m_pTitles->FindGroupByName(NULL));
    EXPECT_EQ(nullptr, m_pTitles->FindGroupByName("Systems"));
    EXPECT_EQ(nullptr, m_pTitles->FindGroupPos("nothing"));
    EXPECT_TRUE(m_pTitles->IsGroupExist("抬头组合1"));
    EXPECT_FALSE(m_pTitles->IsGroupExist("抬头组合2"));
    // The title file gives "System" the key 1 and the other group the key 0. The name is again
    // matched without regard to case.
    EXPECT_TRUE(m_pTitles->IsSystemGroup("system"));
    EXPECT_FALSE(m_pTitles->IsSystemGroup("抬头组合1"));
    EXPECT_FALSE(m_pTitles->IsSystemGroup("unknown"));

    CWordArray aIds;
    EXPECT_EQ(1, m_pTitles->GetGroupItems("SyStEm", aIds));
    EXPECT_EQ((std::vector<WORD>{1, 2, 255}), IdsOf(aIds));
    EXPECT_EQ(0, m_pTitles->GetGroupItems("unknown", aIds));
    EXPECT_EQ(CString("System"), m_pTitles->GetGroupName(1));
    EXPECT_TRUE(m_pTitles->GetGroupName(9).IsEmpty());

    // Goods groups by exact name or by key; none in a title manager.
    EXPECT_NE(nullptr, m_pGoods->FindGoodsGroup("Mine", FALSE, 0));
    // FindGroupByName would find "Mine" here; FindGoodsGroup compares names exactly.
    EXPECT_EQ(nullptr, m_pGoods->FindGoodsGroup("mine", FALSE, 0));
    // Two groups have this key, and the first in the list is returned.
    EXPECT_EQ(m_pGoods->FindGroupByName("Other"), m_pGoods->FindGoodsGroup(NULL, TRUE, GROUP_KEY_LISTED));
    EXPECT_EQ(nullptr, m_pGoods->FindGoodsGroup(NULL, TRUE, 99));
    // The group exists, but the items of a title manager are not goods groups, so the result is
    // null and not an item of the wrong type.
    EXPECT_EQ(nullptr, m_pTitles->FindGoodsGroup("System", FALSE, 0));
    EXPECT_EQ(1, m_pGoods->IsFilterGroup("国内期货"));
    EXPECT_EQ(0, m_pGoods->IsFilterGroup("Mine"));
    EXPECT_EQ(0, m_pGoods->IsFilterGroup(""));
    EXPECT_EQ(0, m_pGoods->IsFilterGroup("unknown"));
    EXPECT_EQ(0, m_pTitles->IsFilterGroup("System"));
}

TEST_F(GroupLookupTest, GroupsByKey)
{
    CWordArray aIds;
    // Filter groups with a key get their goods when added, and again on request.
    EXPECT_EQ((std::vector<WORD>{7, 23}), IdsOf(m_pGoods->FindGroupByName("国内期货")->m_aIds));
    CGoodsMainInfo added = MakeGoods(31, "AG0601", 3, 3);
    ASSERT_EQ(1, m_pScope->Goods()->AddGoods(&added));
    // The request looks up the filter anew: goods 31, on exchange 3 and of kind 3, joined the
    // table just before and is in the answer. Fixed groups such as the board group return their
    // stored ids.
    EXPECT_EQ(1, m_pGoods->GetGroupGoods(1, aIds));
    EXPECT_EQ((std::vector<WORD>{7, 23, 31}), IdsOf(aIds));
    EXPECT_EQ(1, m_pGoods->GetGroupGoods(GROUP_KEY_BOARD, aIds));
    EXPECT_EQ((std::vector<WORD>{8}), IdsOf(aIds));
    EXPECT_EQ(0, m_pGoods->GetGroupGoods(200, aIds));

    BYTE byExchange = 0;
    EXPECT_EQ(1, m_pGoods->GetGroupExchange(1, byExchange));
    // The group has exchanges 2 and 3; the first one is returned.
    EXPECT_EQ(2, byExchange);
    EXPECT_EQ(0, m_pGoods->GetGroupExchange(7, byExchange)); // its list is empty
    // The board group is a fixed list and has no exchanges to report.
    EXPECT_EQ(0, m_pGoods->GetGroupExchange(GROUP_KEY_BOARD, byExchange));

    CJXExchangeManager exchanges;
    exchanges.AddExchange(2, "上期所", 1);
    CJXExchangeManager* pOld = GpExchangeManager;
    // The global points at a local object until it is restored below. Only EXPECT checks stand in
    // between, so a failed one can't leave the test early with the pointer still set.
    GpExchangeManager = &exchanges;
    CString strName;
    EXPECT_EQ(0, m_pGoods->GetGroupExchangeName(1, strName)); // no services
    {
        RecordingServices services;
        EXPECT_EQ(0, m_pGoods->GetGroupExchangeName(1, strName)); // no right
        // The name is given out only for an exchange the user has rights to; before this line the
        // same call with the same group returned 0.
        services.m_rights = {2};
        EXPECT_EQ(1, m_pGoods->GetGroupExchangeName(1, strName));
        EXPECT_EQ(CString("上期所"), strName);
        EXPECT_EQ(0, m_pGoods->GetGroupExchangeName(GROUP_KEY_BOARD, strName));
    }
    GpExchangeManager = pOld;

    CStringArray aNames;
    EXPECT_TRUE(m_pGoods->GetGroupNamesWithKey251(aNames));
    ASSERT_EQ(2, aNames.GetSize());
    EXPECT_EQ(CString("Other"), aNames[0]);
    EXPECT_EQ(CString("Other2"), aNames[1]);
    EXPECT_FALSE(m_pTitles->GetGroupNamesWithKey251(aNames));
    // The array still held two names from the call before. A manager that has no goods groups
    // returns FALSE and empties it as well.
    EXPECT_EQ(0, aNames.GetSize());
}

TEST_F(GroupLookupTest, GroupInfoAndFilter)
{
    // The outputs start with values that none of the groups has, so a field that is not filled in
    // shows up in the checks.
    int bFilter = -1;
    CByteArray aExchanges;
    CByteArray aKinds;
    short nCategory = 99;
    CWordArray aIds;
    ASSERT_TRUE(m_pGoods->GetGroupInfo("国内期货", bFilter, aExchanges, aKinds, nCategory, aIds));
    EXPECT_EQ(1, bFilter);
    EXPECT_EQ(2, aExchanges.GetSize());
    EXPECT_EQ(3, aKinds[0]);
    EXPECT_EQ(-1, nCategory);
    EXPECT_EQ((std::vector<WORD>{7, 23}), IdsOf(aIds));

    ASSERT_TRUE(m_pGoods->GetGroupInfo("mine", bFilter, aExchanges, aKinds, nCategory, aIds));
    EXPECT_EQ(0, bFilter);
    EXPECT_EQ((std::vector<WORD>{9, 7, 9}), IdsOf(aIds));
    EXPECT_FALSE(m_pGoods->GetGroupInfo("unknown", bFilter, aExchanges, aKinds, nCategory, aIds));
    EXPECT_FALSE(m_pTitles->GetGroupInfo("System", bFilter, aExchanges, aKinds, nCategory, aIds));

    // A user filter group (key 0) with no goods yet gets its own, not those of
    // another group of key 0.
    m_pGoods->AddGroup(NewFilterGroup("Stocks", {12}, {}, -1, 0));
    // A filter group with key 0 is not filled on being added, unlike the one with key 1.
    // GetGroupInfo does it on request and finds goods 9 on exchange 12. Searching by key 0 would
    // have reached "Mine" first and returned 9, 7, 9.
    EXPECT_EQ(0, m_pGoods->FindGroupByName("Stocks")->m_aIds.GetSize());
    ASSERT_TRUE(m_pGoods->GetGroupInfo("Stocks", bFilter, aExchanges, aKinds, nCategory, aIds));
    EXPECT_EQ((std::vector<WORD>{9}), IdsOf(aIds));

    CByteArray* pExchanges = NULL;
    CByteArray* pKinds = NULL;
    CWordArray* pIds = NULL;
    ASSERT_TRUE(m_pGoods->GetGroupFilter("国内期货", bFilter, pExchanges, pKinds, nCategory, pIds));
    CGoodsGroupItem* pGroup = static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("国内期货"));
    // GetGroupFilter hands out pointers to the group's own arrays, not copies. They are good only
    // while the group exists, and changes made through them change the group.
    EXPECT_EQ(&pGroup->m_aExchanges, pExchanges);
    EXPECT_EQ(&pGroup->m_aKinds, pKinds);
    EXPECT_EQ(&pGroup->m_aIds, pIds);
    EXPECT_FALSE(m_pTitles->GetGroupFilter("System", bFilter, pExchanges, pKinds, nCategory, pIds));
}

TEST_F(GroupLookupTest, Iteration)
{
    CString strName;
    CWordArray aIds;
    BYTE byKey = 0;
    std::vector<std::string> all;
    // TRUE starts at the head of the list and FALSE goes on from the place the manager remembers
    // between calls, so a loop must pass TRUE exactly once, at the beginning.
    for (BOOL bRestart = TRUE; m_pGoods->GetNextGroup(strName, aIds, byKey, bRestart); bRestart = FALSE)
        all.push_back(std::string((LPCTSTR)strName) + "/" + std::to_string(byKey));
    EXPECT_EQ((std::vector<std::string>{"Mine/0", "国内期货/1", "板块一/249", "Other/251", "Other2/251", "Empty/7"}),
              all);

    std::vector<std::string> user;
    for (BOOL bRestart = TRUE; m_pGoods->GetNextUserGroup(strName, aIds, bRestart); bRestart = FALSE)
        user.push_back((LPCTSTR)strName);
    // Only groups with key 0 count as the user's own.
    EXPECT_EQ((std::vector<std::string>{"Mine"}), user);
    // The last call of the loop found nothing and left the ids of "Mine" in the array, so after
    // the end the outputs must not be taken for a new group.
    EXPECT_EQ((std::vector<WORD>{9, 7, 9}), IdsOf(aIds));

    int bAllStocks = -1;
    std::vector<std::string> info;
    for (BOOL bRestart = TRUE; m_pGoods->GetNextGroupInfo(strName, bAllStocks, byKey, bRestart); bRestart = FALSE)
        info.push_back(std::string((LPCTSTR)strName) + "/" + std::to_string(bAllStocks));
    EXPECT_EQ((std::vector<std::string>{"Mine/1", "国内期货/1", "板块一/1", "Other/0", "Other2/1", "Empty/1"}), info);
    EXPECT_FALSE(m_pTitles->GetNextGroupInfo(strName, bAllStocks, byKey, TRUE));

    // Groups removed in the middle of an iteration never leave it dangling.
    ASSERT_TRUE(m_pGoods->GetNextGroup(strName, aIds, byKey, TRUE));
    // The second call has returned "国内期货", so the board group is next. The deletions then remove
    // the group just returned, the next one and those after it. Only "Mine" remains, which lies
    // before the remembered place, so going on finds nothing and a restart finds it.
    ASSERT_TRUE(m_pGoods->GetNextGroup(strName, aIds, byKey, FALSE));
    m_pGoods->DeleteGroupByKey(1);
    m_pGoods->DeleteGroupByKey(GROUP_KEY_BOARD);
    m_pGoods->DeleteGroupByKey(GROUP_KEY_LISTED);
    m_pGoods->DeleteGroupByKey(7);
    EXPECT_FALSE(m_pGoods->GetNextGroup(strName, aIds, byKey, FALSE));
    EXPECT_TRUE(m_pGoods->GetNextGroup(strName, aIds, byKey, TRUE));
    EXPECT_EQ(CString("Mine"), strName);
}

TEST(GroupNameTest, BuiltInAndFreeNames)
{
    // Some names appear in two spellings because case does not matter.
    const char* const builtIn[] = {"国际",    "Ludra",    "ludra",    "指数", "上证A/B",
                                   "深证a/b", "国内期货", "国际期货", "综合"};
    for (const char* pszName : builtIn)
        EXPECT_TRUE(CGroupManager::IsBuiltInGoodsGroupName(pszName)) << pszName;
    // The whole name has to match: "国际指数" begins with the built-in "国际" and still isn't one.
    const char* const notBuiltIn[] = {"", "国际指数", "Ludra2", "上证A", "自选商品1"};
    for (const char* pszName : notBuiltIn)
        EXPECT_FALSE(CGroupManager::IsBuiltInGoodsGroupName(pszName)) << pszName;
    EXPECT_FALSE(CGroupManager::IsBuiltInGoodsGroupName(NULL));

    const char* const reserved[] = {"上海证券",     "深圳证券",     "上证其它", "深证其它",
                                    "上证分类指数", "深证分类指数", "国内指数", "国际指数"};
    for (const char* pszName : reserved)
        EXPECT_FALSE(CGroupManager::IsFreeGroupName(pszName)) << pszName;
    // This check has its own list of reserved names: "国际" is built in and yet free here. An empty
    // name passes as well, so the check alone does not keep one out.
    const char* const free[] = {"", "国际", "Mine", "上海证券1"};
    for (const char* pszName : free)
        EXPECT_TRUE(CGroupManager::IsFreeGroupName(pszName)) << pszName;
}

// --- Changes ---

TEST_F(GroupLookupTest, ChangesToTheLists)
{
    // A title group takes new ids, keeps its key and moves to the end.
    CWordArray aTitles;
    SetIds(aTitles, {3, 4, 5});
    EXPECT_EQ(1, m_pTitles->UpdateTitleGroup("SYSTEM", aTitles));
    // The stored spelling "System" is kept although the caller wrote "SYSTEM". The group was last
    // before the update, so the move to the end shows only in the next case, where "抬头组合1" goes
    // from first to last.
    EXPECT_EQ((std::vector<std::string>{"抬头组合1", "System"}), NamesOf(*m_pTitles));
    m_pTitles->AddGroup(NewTitleGroup("Third", {1}));
    EXPECT_EQ(1, m_pTitles->UpdateTitleGroup("抬头组合1", aTitles));
    EXPECT_EQ((std::vector<std::string>{"System", "Third", "抬头组合1"}), NamesOf(*m_pTitles));
    EXPECT_EQ(1, m_pTitles->FindGroupByName("System")->m_byKey);
    EXPECT_EQ((std::vector<WORD>{3, 4, 5}), IdsOf(m_pTitles->FindGroupByName("System")->m_aIds));
    EXPECT_NE(TitleImage(), ReadSystemFile(L"TitleGrp.dat")); // written
    CWordArray aEmpty;
    // An empty id list is refused, so an update can't leave a title group without columns.
    EXPECT_EQ(0, m_pTitles->UpdateTitleGroup("System", aEmpty));
    EXPECT_EQ(0, m_pTitles->UpdateTitleGroup("unknown", aTitles));
    EXPECT_EQ(0, m_pGoods->UpdateTitleGroup("Mine", aTitles));

    // A user goods group replaced by a fixed list at the end.
    CWordArray aGoods;
    SetIds(aGoods, {1234, 8});
    EXPECT_TRUE(m_pGoods->ReplaceUserGoodsGroup("mine", aGoods, 0));
    // The replacement takes the caller's spelling "mine", in contrast to UpdateTitleGroup.
    EXPECT_EQ("mine", NamesOf(*m_pGoods).back());
    CGoodsGroupItem* pMine = static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("Mine"));
    EXPECT_EQ(0, pMine->m_bFilter);
    EXPECT_EQ(-1, pMine->m_nCategory);
    EXPECT_EQ((std::vector<WORD>{1234, 8}), IdsOf(pMine->m_aIds));
    // No group of this name exists, so one is added with the given key. Key 3 also keeps it out of
    // the user goods file checked below.
    EXPECT_TRUE(m_pGoods->ReplaceUserGoodsGroup("New", aGoods, 3));
    EXPECT_EQ(3, m_pGoods->FindGroupByName("New")->m_byKey);
    EXPECT_FALSE(m_pTitles->ReplaceUserGoodsGroup("System", aGoods, 0));

    // A goods leaves every group.
    m_pGoods->RemoveGoodsFromGroups(8);
    EXPECT_EQ((std::vector<WORD>{1234}), IdsOf(m_pGoods->FindGroupByName("mine")->m_aIds));
    // The board group loses its only goods but stays in the list, empty.
    EXPECT_EQ(0, m_pGoods->FindGroupByName("板块一")->m_aIds.GetSize());

    // Deleting by key writes the file after each group.
    m_pGoods->DeleteGroupByKey(GROUP_KEY_LISTED);
    EXPECT_FALSE(m_pGoods->IsGroupExist("Other"));
    EXPECT_FALSE(m_pGoods->IsGroupExist("Other2"));
    EXPECT_TRUE(m_pGoods->IsGroupExist("板块一"));
    // Five groups are still in memory and one is in the file, because the others have keys other
    // than 0. Its single id also shows that the removal of goods 8 was saved.
    EXPECT_EQ(GoodsImage({{"mine", 0, {1234}}}), ReadSystemFile(L"UserGoodsGrp.dat"));

    EXPECT_TRUE(m_pGoods->RemoveGroup("MINE"));
    EXPECT_FALSE(m_pGoods->RemoveGroup("MINE"));
}

TEST_F(GroupLookupTest, StockSelectionResults)
{
    CWordArray aIds;
    SetIds(aIds, {9, 1234});
    EXPECT_TRUE(m_pGoods->SaveSelectResult(&aIds, GROUP_KEY_SELECT_RESULT));
    // Saving a result again adds a second group of the same name instead of replacing the first.
    // Removing results therefore goes by key, which takes both.
    EXPECT_TRUE(m_pGoods->SaveSelectResult(&aIds, GROUP_KEY_SELECT_RESULT));
    int nResults = 0;
    for (const std::string& strName : NamesOf(*m_pGoods))
        nResults += strName == "选股结果";
    EXPECT_EQ(2, nResults);
    CGoodsGroupItem* pResult = m_pGoods->FindGoodsGroup(NULL, TRUE, GROUP_KEY_SELECT_RESULT);
    EXPECT_EQ(1, pResult->m_bAllStocks);
    EXPECT_EQ((std::vector<WORD>{9, 1234}), IdsOf(pResult->m_aIds));
    m_pGoods->DeleteGroupByKey(GROUP_KEY_SELECT_RESULT);
    EXPECT_FALSE(m_pGoods->IsGroupExist("选股结果"));

    // Key 0: the goods group dialog with the ids preset.
    RecordingServices services;
    // No answer is queued, so the dialog counts as cancelled and nothing is added. The call still
    // appears in the list below.
    EXPECT_FALSE(m_pGoods->SaveSelectResult(&aIds, 0));
    DialogAnswer answer;
    answer.strName = "Picked";
    answer.ids = {9};
    answer.bAllStocks = 1;
    answer.byKey = 77;
    services.m_answers.push_back(answer);
    EXPECT_TRUE(m_pGoods->SaveSelectResult(&aIds, 0));
    EXPECT_EQ((std::vector<std::string>{"goods dialog new - preset 9 1234", "goods dialog new - preset 9 1234"}),
              services.m_calls);
    EXPECT_TRUE(services.m_bPresetSeen);
    // The preset goods are there for the dialog only. They must be cleared afterwards, or the next
    // new group would start with an old selection.
    EXPECT_EQ(nullptr, m_pGoods->GetPresetGoods());
    CTitleGroupItem* pPicked = m_pGoods->FindGroupByName("Picked");
    ASSERT_NE(nullptr, pPicked);
    // The answer said 77, but a selection saved through the dialog is a user group with key 0.
    // With another key it would be missing from the file checked below.
    EXPECT_EQ(0, pPicked->m_byKey);
    EXPECT_EQ((std::vector<WORD>{9}), IdsOf(pPicked->m_aIds));
    EXPECT_EQ(GoodsImage({{"Mine", 0, {9, 7, 9}}, {"Picked", 0, {9}}}), ReadSystemFile(L"UserGoodsGrp.dat"));
}

// --- Operations with dialogs ---

TEST_F(GroupLookupTest, NewGroups)
{
    EXPECT_EQ(nullptr, m_pTitles->NewGroup()); // no dialogs at all
    RecordingServices services;
    EXPECT_EQ(nullptr, m_pTitles->NewGroup()); // cancelled

    DialogAnswer title;
    title.strName = "Cols";
    title.ids = {1, 4};
    title.byKey = 9; // title groups are the user's own
    services.m_answers.push_back(title);
    // NewGroup returns the name of the new group, or null if there are no dialogs or the user
    // cancels.
    LPCTSTR lpszName = m_pTitles->NewGroup();
    ASSERT_NE(nullptr, lpszName);
    EXPECT_STREQ("Cols", lpszName);
    EXPECT_EQ(0, m_pTitles->FindGroupByName("Cols")->m_byKey);
    EXPECT_EQ(RUNTIME_CLASS(CTitleGroupItem), m_pTitles->FindGroupByName("Cols")->GetRuntimeClass());

    DialogAnswer goods;
    goods.strName = "Metals";
    goods.ids = {7, 8};
    goods.bFilter = 1;
    goods.exchanges = {2};
    goods.nCategory = 5;
    goods.bAllStocks = 0;
    goods.byKey = 0;
    services.m_answers.push_back(goods);
    EXPECT_STREQ("Metals", m_pGoods->NewGroup());
    CGoodsGroupItem* pMetals = static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("Metals"));
    EXPECT_EQ(1, pMetals->m_bFilter);
    EXPECT_EQ(5, pMetals->m_nCategory);
    EXPECT_EQ(0, pMetals->m_bAllStocks);

    goods.strName = "Board";
    goods.bBoard = 1;
    services.m_answers.push_back(goods);
    EXPECT_STREQ("Board", m_pGoods->NewGroup());
    CGoodsGroupItem* pBoard = static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("Board"));
    // The answer still asks for a filter, but a board is stored as a fixed list, so the filter
    // flag is dropped.
    EXPECT_EQ(0, pBoard->m_bFilter);
    EXPECT_EQ(GROUP_KEY_BOARD, pBoard->m_byKey);
    EXPECT_EQ((std::vector<std::string>{"title dialog new -", "title dialog new -", "goods dialog new -",
                                        "goods dialog new -", "menu add Board"}),
              services.m_calls);
    // Written at once (the user's own groups only).
    CGroupManager reread(GROUP_KIND_USER_GOODS);
    EXPECT_EQ((std::vector<std::string>{"Mine", "Metals"}), NamesOf(reread));

    // From the board submenu the group is a board though the dialog's option is clear.
    goods.strName = "Board2";
    goods.bBoard = 0;
    goods.bFilter = 1;
    services.m_answers.push_back(goods);
    EXPECT_STREQ("Board2", m_pGoods->NewGroup(TRUE));
    CGoodsGroupItem* pBoard2 = static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("Board2"));
    EXPECT_EQ(0, pBoard2->m_bFilter);
    EXPECT_EQ(GROUP_KEY_BOARD, pBoard2->m_byKey);
    EXPECT_EQ("menu add Board2", services.m_calls.back());
}

TEST_F(GroupLookupTest, ModifyAndEditGroups)
{
    RecordingServices services;
    // ModifyGroup puts a goods group it has to create into the manager behind GpUserGoodsGroups,
    // so the globals must point at the fixture's managers.
    GpTitleGroups = m_pTitles.get();
    GpUserGoodsGroups = m_pGoods.get();

    DialogAnswer answer;
    answer.ids = {13, 1};
    services.m_answers.push_back(answer);
    EXPECT_TRUE(m_pTitles->ModifyGroup("system"));
    EXPECT_EQ((std::vector<WORD>{13, 1}), IdsOf(m_pTitles->FindGroupByName("System")->m_aIds));

    // A goods group that is not there is made under that name in the user
    // goods groups, whichever manager is asked.
    CGroupManager kindZero(GROUP_KIND_GOODS);
    answer.strName = "ignored";
    answer.ids = {9};
    services.m_answers.push_back(answer);
    // The new group gets the name passed in, not the one in the dialog's answer.
    EXPECT_TRUE(kindZero.ModifyGroup("自选商品2"));
    EXPECT_TRUE(m_pGoods->IsGroupExist("自选商品2"));
    EXPECT_FALSE(kindZero.IsGroupExist("自选商品2"));
    EXPECT_EQ((std::vector<WORD>{9}), IdsOf(m_pGoods->FindGroupByName("自选商品2")->m_aIds));

    answer.ids = {1234};
    answer.bFilter = 0;
    answer.bAllStocks = 0;
    services.m_answers.push_back(answer);
    EXPECT_TRUE(m_pGoods->ModifyGroup("MINE"));
    CGoodsGroupItem* pMine = static_cast<CGoodsGroupItem*>(m_pGoods->FindGroupByName("Mine"));
    EXPECT_EQ((std::vector<WORD>{1234}), IdsOf(pMine->m_aIds));
    EXPECT_EQ(0, pMine->m_bAllStocks);
    EXPECT_FALSE(m_pGoods->ModifyGroup("Mine")); // cancelled

    answer.ids = {8, 7};
    services.m_answers.push_back(answer);
    EXPECT_TRUE(m_pGoods->EditGroupByName("mine"));
    // The pointer fetched before is still used: editing changes the group in place and does not
    // replace the object.
    EXPECT_EQ((std::vector<WORD>{8, 7}), IdsOf(pMine->m_aIds));
    EXPECT_FALSE(m_pGoods->EditGroupByName("unknown"));

    // A successful ModifyGroup is followed by a refresh that has the caller's spelling, "system"
    // or "MINE", while the dialog gets the stored name. Creating a group, cancelling and
    // EditGroupByName cause no refresh, and the unknown name opens no dialog.
    EXPECT_EQ((std::vector<std::string>{"title dialog on System", "refresh system", "goods dialog new 自选商品2",
                                        "goods dialog on Mine", "refresh MINE", "goods dialog on Mine",
                                        "goods dialog on Mine"}),
              services.m_calls);
}

TEST_F(GroupLookupTest, UserGroupDialogsAndSaveAs)
{
    RecordingServices services;
    CString strName;
    EXPECT_FALSE(m_pTitles->ChooseAndEditGroup(strName)); // bit 1 of the kind clear
    DialogAnswer first;
    first.strName = "Mine";
    DialogAnswer second;
    second.strName = "Other";
    DialogAnswer edit;
    edit.ids = {1};
    // One call uses all three answers: two user group dialogs, then the goods dialog. The name
    // from the second dialog decides which group is edited.
    services.m_answers = {first, second, edit};
    EXPECT_TRUE(m_pGoods->ChooseAndEditGroup(strName));
    EXPECT_EQ(CString("Other"), strName);
    EXPECT_EQ((std::vector<WORD>{1}), IdsOf(m_pGoods->FindGroupByName("Other")->m_aIds));
    DialogAnswer cancel;
    cancel.bOk = false;
    // Cancelling the second dialog ends the operation, so no goods dialog follows in the call
    // list.
    services.m_answers = {first, cancel};
    EXPECT_FALSE(m_pGoods->ChooseAndEditGroup(strName));

    m_pGoods->EditUserGroups();
    m_pTitles->EditUserGroups();
    // "Other" was edited as well but has the listed key, so the file holds only "Mine".
    EXPECT_EQ(GoodsImage({{"Mine", 0, {9, 7, 9}}}), ReadSystemFile(L"UserGoodsGrp.dat"));

    DialogAnswer saved;
    saved.strName = "Saved";
    services.m_answers = {saved};
    EXPECT_STREQ("Saved", m_pGoods->SelectGroupName(NULL));
    // Cancelling gives an empty string here, not null as from NewGroup; callers must test for
    // that.
    EXPECT_STREQ("", m_pGoods->SelectGroupName(NULL));

    EXPECT_EQ(
        (std::vector<std::string>{"user groups 318", "user groups 319", "goods dialog on Other", "user groups 318",
                                  "user groups 319", "user groups 318", "user groups 319", "save as", "save as"}),
        services.m_calls);
}
}
