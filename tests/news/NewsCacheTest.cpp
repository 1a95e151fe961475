// A news pane's cache of title records: loading, appending blocks and pushed
// titles, keys and lookups, the committed size, a full region and records
// whose length does not fit the bytes they came in.
#include "NewsTestSupport.h"

#include "NewsCache.h"

#include "GuardPage.h"

#include <algorithm>

using namespace newstest;

namespace
{
Title MakeTitle(INT32 num, INT32 important, const char* pszTitle, INT32 day = 20261217)
{
    return Title{day, 93000, num, important, "GN", pszTitle, 1, 0, ""};
}

const BYTE* Bytes(const std::string& str)
{
    return reinterpret_cast<const BYTE*>(str.data());
}

std::string TitleOf(CNewsCache& cache, DWORD dwKey)
{
    char szTitle[200];
    return cache.GetTitle(dwKey, szTitle, sizeof(szTitle)) != nullptr ? std::string(szTitle) : std::string("<none>");
}

// Records of about nBytes bytes, numbered from nFirst.
std::string Block(int nBytes, INT32 nFirst, int* pnCount = nullptr)
{
    std::string str;
    int nCount = 0;
    while ((int)str.size() < nBytes)
    {
        char szTitle[64];
        snprintf(szTitle, sizeof(szTitle), "title %d of the block", nFirst + nCount);
        AppendTitle(str, MakeTitle(nFirst + nCount, nCount % 2, szTitle));
        nCount++;
    }
    if (pnCount != nullptr)
        *pnCount = nCount;
    return str;
}

TEST(NewsCacheTest, LoadOfNothingLeavesAnEmptyCacheAndIndex)
{
    CNewsCache cache;
    ASSERT_NE(nullptr, cache.GetBase());
    const std::string str = Sequence({MakeTitle(1, 0, "one")});
    ASSERT_EQ(1, cache.Load(Bytes(str), (int)str.size()));
    ASSERT_EQ(1, cache.Load(nullptr, 0));
    EXPECT_EQ(0, cache.GetUsedSize());
    EXPECT_EQ(nullptr, cache.GetTitle(2));
    DWORD dwKey = 0;
    EXPECT_EQ(nullptr, cache.GetNextEntry(&dwKey, TRUE));
}

TEST(NewsCacheTest, TwoMegabytesCommitOneStepBeyondAndStayAddressable)
{
    CNewsCache cache;
    int nCount = 0;
    const std::string str = Block(2 * 1024 * 1024, 1, &nCount);
    // Exactly 2 MB: the last record cut to fit would be a lie, so trim whole records.
    const int nWhole = CNewsCache::WholeRecordBytes(Bytes(str), 2 * 1024 * 1024);
    ASSERT_EQ(1, cache.Load(Bytes(str), 2 * 1024 * 1024));
    EXPECT_EQ(nWhole, cache.GetUsedSize());
    MEMORY_BASIC_INFORMATION mbi;
    ASSERT_EQ(sizeof(mbi), ::VirtualQuery(cache.GetBase(), &mbi, sizeof(mbi)));
    EXPECT_EQ((DWORD)MEM_COMMIT, mbi.State);
    EXPECT_EQ((SIZE_T)(2 * 1024 * 1024 + 128 * 1024), mbi.RegionSize);
    // Every whole record is found under its key, at its place in the block.
    int nOffset = 0;
    int nFound = 0;
    while (nOffset < cache.GetUsedSize())
    {
        const NewsTitleRecord* pRecord = reinterpret_cast<const NewsTitleRecord*>(cache.GetBase() + nOffset);
        const DWORD dwKey = ((DWORD)pRecord->num << 1) | (pRecord->important & 1);
        EXPECT_EQ((INT32)dwKey, pRecord->newsKey);
        EXPECT_EQ(pRecord, cache.GetTitle(dwKey));
        nOffset += NEWS_TITLE_HEAD_SIZE + pRecord->titleLength;
        nFound++;
    }
    EXPECT_GT(nFound, 10000);
    EXPECT_LE(nFound, nCount);
}

TEST(NewsCacheTest, KeysComeFromNumAndImportantFlag)
{
    CNewsCache cache;
    std::string str = Sequence({MakeTitle(7, 0, "ordinary seven"), MakeTitle(7, -1, "important seven")});
    // The server's key field is not trusted: the cache computes it.
    reinterpret_cast<NewsTitleRecord*>(&str[0])->newsKey = 12345;
    ASSERT_EQ(1, cache.Load(Bytes(str), (int)str.size()));
    EXPECT_EQ("ordinary seven", TitleOf(cache, 14));
    EXPECT_EQ("important seven", TitleOf(cache, 15));
    EXPECT_EQ(nullptr, cache.GetTitle(12345));
    // The walk of the index meets both.
    std::vector<DWORD> keys;
    DWORD dwKey = 0;
    for (NewsTitleRecord* p = cache.GetNextEntry(&dwKey, TRUE); p != nullptr; p = cache.GetNextEntry(&dwKey, FALSE))
        keys.push_back(dwKey);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ((std::vector<DWORD>{14, 15}), keys);
}

TEST(NewsCacheTest, PushedDuplicateIsFoundAndTheOlderCopyStays)
{
    CNewsCache cache;
    const std::string str = Sequence({MakeTitle(3, 0, "loaded three"), MakeTitle(4, 0, "four")});
    ASSERT_EQ(1, cache.Load(Bytes(str), (int)str.size()));
    NewsTitleRecord head = *cache.GetTitle(6);
    head.titleLength = 999; // the length comes from the text
    ASSERT_EQ(1, cache.Append(&head, "pushed three"));
    EXPECT_EQ("pushed three", TitleOf(cache, 6));
    EXPECT_EQ("four", TitleOf(cache, 8));
    EXPECT_EQ((int)str.size() + NEWS_TITLE_HEAD_SIZE + (int)strlen("pushed three"), cache.GetUsedSize());
    EXPECT_EQ((short)strlen("pushed three"), cache.GetTitle(6)->titleLength);
    // A pushed record keeps the key its head carries.
    head.num = 50;
    head.newsKey = 77;
    ASSERT_EQ(1, cache.Append(&head, "keyed"));
    EXPECT_EQ("keyed", TitleOf(cache, 77));
    EXPECT_EQ(nullptr, cache.GetTitle(100));
    // A continuation block is keyed like a load.
    const std::string strMore = Sequence({MakeTitle(9, 1, "nine")});
    ASSERT_EQ(1, cache.AppendBlock(Bytes(strMore), (int)strMore.size()));
    EXPECT_EQ("nine", TitleOf(cache, 19));
}

TEST(NewsCacheTest, GetTitleCopiesWholeCharactersWithinTheBuffer)
{
    CNewsCache cache;
    const std::string str = Sequence({MakeTitle(1, 0, "ab中文")});
    ASSERT_EQ(1, cache.Load(Bytes(str), (int)str.size()));
    EXPECT_NE(nullptr, cache.GetTitle(2));
    struct Case
    {
        int nSize;
        const char* pszExpected;
    };
    const Case cases[] = {{1, ""},     {2, "a"},    {3, "ab"},     {4, "ab"},
                          {5, "ab中"}, {6, "ab中"}, {7, "ab中文"}, {50, "ab中文"}};
    for (const Case& c : cases)
    {
        std::vector<char> buffer(c.nSize + 1, 'x');
        ASSERT_NE(nullptr, cache.GetTitle(2, buffer.data(), c.nSize));
        EXPECT_STREQ(c.pszExpected, buffer.data()) << c.nSize;
        EXPECT_EQ('x', buffer[c.nSize]) << "wrote past the buffer of " << c.nSize;
    }
}

TEST(NewsCacheTest, FullRegionRefusesAndKeepsWhatItHas)
{
    CNewsCache cache;
    const std::string strBig = Block(CNewsCache::REGION_SIZE - 100000, 1);
    const int nBig = CNewsCache::WholeRecordBytes(Bytes(strBig), (int)strBig.size());
    ASSERT_EQ(1, cache.Load(Bytes(strBig), nBig));
    // More than the region holds is refused whole.
    const std::string strMore = Block(200000, 900000);
    EXPECT_EQ(0, cache.AppendBlock(Bytes(strMore), (int)strMore.size()));
    EXPECT_EQ(nBig, cache.GetUsedSize());
    EXPECT_EQ(nullptr, cache.GetTitle(900000 << 1));
    // Pushed titles fill it to the last byte, then are refused.
    NewsTitleRecord head = *reinterpret_cast<const NewsTitleRecord*>(cache.GetBase());
    std::string strTitle(1000, 'p');
    int nAdded = 0;
    while (cache.Append(&head, strTitle.c_str()) == 1)
        nAdded++;
    EXPECT_GT(nAdded, 0);
    const int nLeft = CNewsCache::REGION_SIZE - cache.GetUsedSize();
    EXPECT_LT(nLeft, NEWS_TITLE_HEAD_SIZE + 1000);
    const int nUsed = cache.GetUsedSize();
    std::string strLast(nLeft - NEWS_TITLE_HEAD_SIZE, 'q');
    if (nLeft > NEWS_TITLE_HEAD_SIZE)
    {
        head.newsKey = 4444;
        EXPECT_EQ(1, cache.Append(&head, strLast.c_str()));
        EXPECT_EQ(CNewsCache::REGION_SIZE, cache.GetUsedSize());
        ASSERT_NE(nullptr, cache.GetTitle(4444));
        EXPECT_EQ((short)strLast.size(), cache.GetTitle(4444)->titleLength);
        EXPECT_EQ(cache.GetBase()[CNewsCache::REGION_SIZE - 1], 'q');
    }
    EXPECT_EQ(0, cache.Append(&head, "x"));
    EXPECT_GE(cache.GetUsedSize(), nUsed);
    // A load larger than the region is refused; the content stays.
    std::string strHuge(CNewsCache::REGION_SIZE + 1, '\0');
    EXPECT_EQ(0, cache.Load(Bytes(strHuge), (int)strHuge.size()));
    EXPECT_NE(nullptr, cache.GetTitle(2));
    // A fresh load frees the room again.
    const std::string strSmall = Sequence({MakeTitle(5, 0, "five")});
    ASSERT_EQ(1, cache.Load(Bytes(strSmall), (int)strSmall.size()));
    EXPECT_EQ("five", TitleOf(cache, 10));
    EXPECT_EQ(nullptr, cache.GetTitle(4444));
}

// Records whose title length lies about the bytes left: only the whole records
// before them are kept, and no walk reads past the block (it ends at a guard page).
TEST(NewsCacheTest, RecordsWhoseLengthLiesAreNotWalkedPast)
{
    const std::string strGood = Sequence({MakeTitle(1, 0, "first"), MakeTitle(2, 0, "second")});
    struct Case
    {
        const char* pszName;
        short nLength; // the lying record's title length
        int nExtra;    // bytes of it present after its head (-1: only part of the head)
    };
    const Case cases[] = {{"length past the end", 40, 10},
                          {"negative length", -5, 10},
                          {"huge length", 0x7FFF, 3},
                          {"head cut short", 0, -1},
                          {"one byte too long", 11, 10}};
    for (const Case& c : cases)
    {
        std::string str = strGood;
        std::string strBad = Sequence({MakeTitle(3, 0, "0123456789")});
        reinterpret_cast<NewsTitleRecord*>(&strBad[0])->titleLength = c.nLength;
        strBad.resize(c.nExtra < 0 ? 40 : NEWS_TITLE_HEAD_SIZE + c.nExtra);
        str += strBad;
        CGuardedBuffer guarded(str.size());
        const BYTE* p = guarded.Place(str.data(), str.size());
        ASSERT_TRUE(guarded.IsGuarded());
        CNewsCache cache;
        ASSERT_EQ(1, cache.Load(p, (int)str.size())) << c.pszName;
        EXPECT_EQ((int)strGood.size(), cache.GetUsedSize()) << c.pszName;
        EXPECT_EQ("second", TitleOf(cache, 4)) << c.pszName;
        EXPECT_EQ(nullptr, cache.GetTitle(6)) << c.pszName;
        // The same after records already there.
        ASSERT_EQ(1, cache.AppendBlock(p, (int)str.size())) << c.pszName;
        EXPECT_EQ(2 * (int)strGood.size(), cache.GetUsedSize()) << c.pszName;
        EXPECT_EQ(nullptr, cache.GetTitle(6)) << c.pszName;
    }
}
} // namespace
