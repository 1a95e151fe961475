// The quote column colour table and its file, and the colour style presets.
#include "TitleColorTable.h"
#include "GoodsTestSupport.h"
#include "ModelTestSupport.h"
#include "SafeFile.h"
#include "UserDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace goodstest;
using namespace modeltest;

namespace
{
// Both paths are relative to the user directory that UserDirScope sets up, and are spelled out
// here, so a changed file name in the program shows up as a failure.
const wchar_t TITLE_FILE[] = L"Data\\Quote\\TitleColor.dat";
const wchar_t QUOTE_FILE[] = L"Data\\Quote\\QuoteColor.dat";

// A file image whose entry i holds id 66 - i, colour 0xFF + i, back 0x102030,
// width 40 + i and frozen flag i % 2.
std::string MakeImage()
{
    // 66 entries of 20 bytes, each five 32-bit values at offsets 0, 4, 8, 12 and 16. The vector
    // starts out as zeros.
    std::vector<BYTE> image(1320);
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
    {
        // Ids run backwards so that no entry can pass for a default one: 66 - i never equals the
        // default id i + 1 for a whole i.
        PutU32(image, size_t(i) * 20, static_cast<unsigned long>(66 - i));
        PutU32(image, size_t(i) * 20 + 4, 0x0000FFu + unsigned(i));
        PutU32(image, size_t(i) * 20 + 8, 0x102030u);
        PutU32(image, size_t(i) * 20 + 12, 40u + unsigned(i));
        PutU32(image, size_t(i) * 20 + 16, unsigned(i % 2));
    }
    return std::string(image.begin(), image.end());
}

// A default entry has its index plus one as id, black text on white, width 80 and is not frozen.
// The ASSERT leaves only this helper, so the caller's loop still goes on to the next entry.
void ExpectDefaultEntry(const CTitleColorTable& table, int i)
{
    const TITLE_COLOR_ENTRY* pEntry = table.GetEntry(i);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(DWORD(i + 1), pEntry->m_dwTitleId) << "entry " << i;
    EXPECT_EQ(0u, pEntry->m_crText) << "entry " << i;
    EXPECT_EQ(0xFFFFFFu, pEntry->m_crBack) << "entry " << i;
    EXPECT_EQ(80u, pEntry->m_dwWidth) << "entry " << i;
    EXPECT_EQ(0u, pEntry->m_dwFrozen) << "entry " << i;
}

// Mirrors the values MakeImage writes; the two have to be changed together.
void ExpectImageEntry(const CTitleColorTable& table, int i)
{
    const TITLE_COLOR_ENTRY* pEntry = table.GetEntry(i);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(DWORD(66 - i), pEntry->m_dwTitleId) << "entry " << i;
    EXPECT_EQ(0x0000FFu + unsigned(i), pEntry->m_crText) << "entry " << i;
    EXPECT_EQ(0x102030u, pEntry->m_crBack) << "entry " << i;
    EXPECT_EQ(40u + unsigned(i), pEntry->m_dwWidth) << "entry " << i;
    EXPECT_EQ(unsigned(i % 2), pEntry->m_dwFrozen) << "entry " << i;
}
}

TEST(TitleColorTable, DefaultsWithoutTheFile)
{
    // The scope has to exist before the table, because the table's constructor already reads the
    // file from the user directory.
    UserDirScope userDir;
    CTitleColorTable table;
    EXPECT_FALSE(table.IsLoaded());
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
        ExpectDefaultEntry(table, i);
    // Indexes run from 0 to TITLE_COLOR_COUNT - 1; one step outside on either side gives NULL
    // instead of an entry.
    EXPECT_EQ(NULL, table.GetEntry(-1));
    EXPECT_EQ(NULL, table.GetEntry(TITLE_COLOR_COUNT));
}

TEST(TitleColorTable, ReadFromTheUserDirectory)
{
    UserDirScope userDir;
    // The file must be in place before the table is constructed, since no separate load call
    // follows.
    ASSERT_TRUE(testsupport::WriteWholeFile(userDir.WidePathOf(TITLE_FILE), MakeImage()));
    CTitleColorTable table;
    ASSERT_TRUE(table.IsLoaded());
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
        ExpectImageEntry(table, i);
}

// A short file keeps the whole entries it holds; the rest (a cut entry too) take the defaults.
TEST(TitleColorTable, ShortFileKeepsItsWholeEntries)
{
    // nWhole is nBytes / 20 rounded down: 45 bytes hold two entries and 5 bytes of a third, and
    // 1319 bytes miss the last entry by a single byte. A file that is cut anywhere, or empty, also
    // leaves IsLoaded false, even though its whole entries are used.
    struct Case
    {
        size_t nBytes;
        int nWhole;
    } cases[] = {{0, 0}, {19, 0}, {20, 1}, {45, 2}, {1319, 65}};
    for (const Case& c : cases)
    {
        // A new scope for each length, so no case reads the file of the one before.
        UserDirScope userDir;
        ASSERT_TRUE(testsupport::WriteWholeFile(userDir.WidePathOf(TITLE_FILE), MakeImage().substr(0, c.nBytes)));
        CTitleColorTable table;
        EXPECT_FALSE(table.IsLoaded()) << c.nBytes;
        for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
        {
            if (i < c.nWhole)
                ExpectImageEntry(table, i);
            else
                ExpectDefaultEntry(table, i);
        }
    }
}

TEST(TitleColorTable, SaveWritesTheGoldenFileAndReadsBack)
{
    UserDirScope userDir;
    CTitleColorTable table;
    // The setters take ids from 1 to 66, while entries and file positions count from 0, so id 66
    // is entry 65 and id 7 is entry 6.
    table.SetColors(1, 0x0000FF, 0x00FF00);
    table.SetWidth(66, 123);
    table.SetFrozen(7, TRUE);
    ASSERT_TRUE(table.Save());
    std::vector<BYTE> bytes = testsupport::ReadWholeFileBytes(userDir.WidePathOf(TITLE_FILE));
    ASSERT_EQ(1320u, bytes.size());
    std::vector<BYTE> expected(1320);
    // Builds the default file first; text colour and frozen flag are zero by default and need no
    // write.
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
    {
        PutU32(expected, size_t(i) * 20, static_cast<unsigned long>(i + 1));
        PutU32(expected, size_t(i) * 20 + 8, 0xFFFFFFu);
        PutU32(expected, size_t(i) * 20 + 12, 80u);
    }
    // The four changes in place: id 1 at bytes 4 and 8, the width of id 66 at 65 * 20 + 12 = 1312,
    // and the frozen flag of id 7 at 6 * 20 + 16 = 136. Comparing the whole image also shows that
    // no other byte moved.
    PutU32(expected, 4, 0x0000FFu);
    PutU32(expected, 8, 0x00FF00u);
    PutU32(expected, 65 * 20 + 12, 123u);
    PutU32(expected, 6 * 20 + 16, 1u);
    EXPECT_EQ(expected, bytes);
    EXPECT_FALSE(Gf_FileExists(Gf_WorkFilePath(Gf_GetUserFilePath(TITLE_COLOR_FILE_NAME)))) << "no work file left";

    // A second table reads the file from disk, so these checks cannot be met by values still held
    // in the first one.
    CTitleColorTable again;
    EXPECT_TRUE(again.IsLoaded());
    EXPECT_EQ(66u, again.GetEntry(65)->m_dwTitleId);
    EXPECT_TRUE(again.IsFrozen(7));
    int nWidth = 0;
    EXPECT_TRUE(again.GetWidth(66, nWidth));
    EXPECT_EQ(123, nWidth);
}

TEST(TitleColorTable, SaveWithoutTheFolderFailsQuietly)
{
    // The empty list leaves the user directory without the folder the file goes into. Save does
    // not create it but returns FALSE, and no file appears.
    UserDirScope userDir(L"user", {});
    CTitleColorTable table;
    EXPECT_FALSE(table.Save());
    EXPECT_FALSE(Gf_FileExists(Gf_GetUserFilePath(TITLE_COLOR_FILE_NAME)));
}

TEST(TitleColorTable, OperationsAndInvalidIds)
{
    UserDirScope userDir;
    CTitleColorTable table;
    table.SetColor(12, 0x123456);
    table.SetBackColor(12, 0x654321);
    COLORREF crText = 1, crBack = 2;
    table.GetColors(12, crText, crBack);
    EXPECT_EQ(0x123456u, crText);
    EXPECT_EQ(0x654321u, crBack);
    // Setting all colours also replaces those given to id 12 alone. The first and last ids are
    // then read, where a loop that stops one short would show.
    table.SetAllColors(0x0000FF);
    table.SetAllBackColors(0x00FFFF);
    table.GetColor(66, crText);
    table.GetBackColor(1, crBack);
    EXPECT_EQ(0x0000FFu, crText);
    EXPECT_EQ(0x00FFFFu, crBack);

    // Ids outside 1 to 66: setters change nothing, getters leave their outputs.
    for (int nId : {0, 67, -1, 255})
    {
        EXPECT_FALSE(CTitleColorTable::IsValidTitleId(nId));
        table.SetColor(nId, 0x111111);
        table.SetColors(nId, 0x111111, 0x111111);
        table.SetWidth(nId, 5);
        table.SetFrozen(nId, TRUE);
        // Start values that appear nowhere in the table, so a getter that writes its output in
        // spite of the bad id is noticed.
        COLORREF crA = 7, crB = 8;
        int nWidth = 9;
        table.GetColor(nId, crA);
        table.GetColors(nId, crA, crB);
        table.GetBackColor(nId, crB);
        EXPECT_EQ(7u, crA);
        EXPECT_EQ(8u, crB);
        EXPECT_FALSE(table.GetWidth(nId, nWidth));
        EXPECT_EQ(9, nWidth);
        EXPECT_FALSE(table.IsFrozen(nId));
    }
    // Looks through the whole table after the bad ids, since a setter with a wrong index could
    // have changed a neighbouring entry.
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
    {
        EXPECT_EQ(0x0000FFu, table.GetEntry(i)->m_crText);
        EXPECT_EQ(80u, table.GetEntry(i)->m_dwWidth);
        EXPECT_EQ(0u, table.GetEntry(i)->m_dwFrozen);
    }
    EXPECT_TRUE(CTitleColorTable::IsValidTitleId(1));
    EXPECT_TRUE(CTitleColorTable::IsValidTitleId(66));
}

TEST(TitleColorTable, LoadPreset)
{
    UserDirScope userDir;
    CTitleColorTable table;
    // Marks the table so that a failed load can be told from one that falls back to the defaults:
    // a missing preset returns FALSE and keeps the current values.
    table.SetColor(5, 0xABCDEF);
    EXPECT_FALSE(table.LoadPreset("TitleColor3.dat"));
    EXPECT_EQ(0xABCDEFu, table.GetEntry(4)->m_crText) << "a missing preset changes nothing";
    ASSERT_TRUE(testsupport::WriteWholeFile(userDir.WidePathOf(L"Data\\Quote\\TitleColor3.dat"), MakeImage()));
    // The preset is given by bare file name and found in Data\Quote of the user directory. A
    // successful load replaces every entry, the marked one included.
    EXPECT_TRUE(table.LoadPreset("TitleColor3.dat"));
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
        ExpectImageEntry(table, i);
}

// Style n from 2 to 5 copies preset n - 1 over both current files; other styles and a
// missing preset leave the current files as they are.
TEST(TitleColorTable, ColourStylePresets)
{
    // Style 5 takes preset 4, while 1 and 6 lie just outside the range. The short texts are no
    // valid tables, which shows that the files are copied as they are and not parsed.
    struct Case
    {
        int nStyle;
        const char* pszQuote;
        const char* pszTitle;
    } cases[] = {
        {1, "cur-q", "cur-t"}, {2, "q1", "t1"}, {3, "q2", "t2"}, {5, "q4", "t4"}, {6, "cur-q", "cur-t"},
    };
    for (const Case& c : cases)
    {
        UserDirScope userDir;
        ASSERT_TRUE(testsupport::WriteWholeFile(userDir.WidePathOf(QUOTE_FILE), std::string("cur-q")));
        ASSERT_TRUE(testsupport::WriteWholeFile(userDir.WidePathOf(TITLE_FILE), std::string("cur-t")));
        for (int k = 1; k <= 4; ++k)
        {
            std::wstring strK = std::to_wstring(k);
            ASSERT_TRUE(testsupport::WriteWholeFile(userDir.WidePathOf(L"Data\\Quote\\QuoteColor" + strK + L".dat"),
                                                    "q" + std::to_string(k)));
            ASSERT_TRUE(testsupport::WriteWholeFile(userDir.WidePathOf(L"Data\\Quote\\TitleColor" + strK + L".dat"),
                                                    "t" + std::to_string(k)));
        }
        Gf_CopyQuoteColorPreset(c.nStyle);
        EXPECT_EQ(c.pszQuote, testsupport::ReadWholeFile(userDir.WidePathOf(QUOTE_FILE))) << c.nStyle;
        EXPECT_EQ(c.pszTitle, testsupport::ReadWholeFile(userDir.WidePathOf(TITLE_FILE))) << c.nStyle;
    }
    UserDirScope userDir;
    ASSERT_TRUE(testsupport::WriteWholeFile(userDir.WidePathOf(QUOTE_FILE), std::string("cur-q")));
    // Style 4 needs preset 3, which was not written. The quote file keeps its content, and the
    // title file, absent from the start, is not created.
    Gf_CopyQuoteColorPreset(4);
    EXPECT_EQ("cur-q", testsupport::ReadWholeFile(userDir.WidePathOf(QUOTE_FILE))) << "missing preset";
    EXPECT_FALSE(Gf_FileExists(Gf_GetUserFilePath(TITLE_COLOR_FILE_NAME)));
}

// The presets the build ships in the program's Data directory: whole files of both
// layouts, a tagged format record and the titles 1 to 66 in order.
TEST(TitleColorTable, ShippedPresetsAreWhole)
{
    wchar_t szExe[MAX_PATH];
    DWORD nLength = GetModuleFileNameW(NULL, szExe, MAX_PATH);
    ASSERT_GT(nLength, 0u);
    std::wstring strDir(szExe, nLength);
    // Cuts off the program's name but keeps the last backslash, so relative paths can be appended
    // directly.
    strDir.erase(strDir.find_last_of(L'\\') + 1);
    for (int k = 1; k <= 4; ++k)
    {
        std::wstring strK = std::to_wstring(k);
        bool bExists = false;
        std::vector<BYTE> format =
            testsupport::ReadWholeFileBytes(strDir + L"Data\\Quote\\QuoteColor" + strK + L".dat", &bExists);
        ASSERT_TRUE(bExists) << k;
        // Has to be fatal: the next line reads the first four bytes and would run past the end of
        // a shorter vector.
        ASSERT_EQ(164u, format.size()) << k;
        EXPECT_EQ("v001", std::string(format.begin(), format.begin() + 4)) << k;
        std::vector<BYTE> titles =
            testsupport::ReadWholeFileBytes(strDir + L"Data\\Quote\\TitleColor" + strK + L".dat");
        ASSERT_EQ(1320u, titles.size()) << k;
        // Here the table is given a path, so it reads the shipped file and needs no user
        // directory.
        CTitleColorTable table(AfxWideToGbk((strDir + L"Data\\Quote\\TitleColor" + strK + L".dat").c_str()).c_str());
        EXPECT_TRUE(table.IsLoaded());
        for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
            EXPECT_EQ(DWORD(i + 1), table.GetEntry(i)->m_dwTitleId) << k << " entry " << i;
    }
    for (const wchar_t* pszName : {L"DefTitleColor.txt", L"TitleAlign.txt"})
        EXPECT_FALSE(testsupport::ReadWholeFile(strDir + L"Data\\System\\" + pszName).empty()) << pszName;
}
