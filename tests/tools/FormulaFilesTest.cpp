// The formula store's files: the scramble, SelfIndex.dat and exchange-file
// images as bytes, damaged and refused files, and writes that fail.
#include "FormulaStoreSupport.h"

#include "ToolsIds.h"

#include <memory>
#include <set>

using namespace formulatest;

namespace
{
// The closing NUL is left out, so a caller that needs one adds it.
std::vector<BYTE> Bytes(const char* psz)
{
    return std::vector<BYTE>(psz, psz + strlen(psz));
}

// Takes its data by value because EncodeBuffer works in place. The caller's plain bytes stay as
// they were, and the length does not change.
std::vector<BYTE> Encoded(std::vector<BYTE> data)
{
    CSelfFormulaMgr::EncodeBuffer(data.data(), data.size());
    return data;
}

std::vector<BYTE> Decoded(std::vector<BYTE> data)
{
    CSelfFormulaMgr::DecodeBuffer(data.data(), data.size());
    return data;
}

// A record's bytes.
template <class T>
std::vector<BYTE> BytesOf(const T& record)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(p, p + sizeof(T));
}

// One formula of each kind and two trading conditions.
struct SampleTables
{
    // The formula at index i has kind i. The test with the damaged file relies on this when it
    // works out which kinds survive a cut.
    std::vector<CBaseIndexSet> formulas = {
        MakeFormula("MAX2", 0, "A: MA(C,P1);\r\nB: C [STICK]", false, {5}),
        MakeFormula("SEL", 1, "C > O"),
        MakeFormula("BS", 2, "BUY: CROSS(C,O)"),
        MakeFormula("COL", 3, "C > REF(C,1)"),
    };
    // The second condition names no formula of the table, and it is still to be saved and loaded.
    std::vector<TradeCondition> conditions = {MakeCondition("BS", 1, 50), MakeCondition("other", 3, 20)};
};
}

TEST(FormulaScrambleTest, RoundTripsEveryLengthAndALargeImage)
{
    std::vector<size_t> lengths;
    // 300 bytes use up the 91 characters of the key more than three times, so the lengths cover
    // its end and each return to its start.
    for (size_t n = 0; n <= 300; n++)
        lengths.push_back(n);
    lengths.push_back(10 + 400 * sizeof(CBaseIndexSet));
    for (size_t n : lengths)
    {
        std::vector<BYTE> plain(n);
        // Adding n gives the lengths different contents: byte 0 is 0 for length 256, but 44 for
        // length 300.
        for (size_t i = 0; i < n; i++)
            plain[i] = BYTE((i * 131 + n) & 0xFF);
        const std::vector<BYTE> scrambled = Encoded(plain);
        // The round trip alone would also pass if encoding and decoding both did nothing, so the
        // scrambled bytes are compared as well.
        ASSERT_EQ(Scramble(plain), scrambled) << n;
        ASSERT_EQ(plain, Decoded(scrambled)) << n;
    }
}

TEST(FormulaScrambleTest, OneChangedScrambledByteChangesThatPlainByteAndTheNext)
{
    std::vector<BYTE> plain(40);
    for (size_t i = 0; i < plain.size(); i++)
        plain[i] = BYTE(i * 7);
    const std::vector<BYTE> scrambled = Encoded(plain);
    // The first byte, one in the middle and the last. At index 39 there is no next byte, so a
    // single plain byte changes.
    for (size_t nAt : {size_t(0), size_t(17), plain.size() - 1})
    {
        std::vector<BYTE> damaged = scrambled;
        damaged[nAt] ^= 0x24;
        const std::vector<BYTE> decoded = Decoded(damaged);
        for (size_t i = 0; i < plain.size(); i++)
        {
            // A scrambled byte is the plain byte XORed with a key byte and the scrambled byte
            // before it. Decoding therefore uses each scrambled byte twice: damage at 17 shows at
            // 17 and 18, and byte 19 is right again.
            const bool bChanged = i == nAt || i == nAt + 1;
            EXPECT_EQ(bChanged, decoded[i] != plain[i]) << nAt << " " << i;
        }
    }
}

TEST(FormulaScrambleTest, GoldenBytesOfAShortInput)
{
    // "MA" followed by a NUL: each step by hand.
    const BYTE k0 = BYTE(FORMULA_SCRAMBLE_KEY[0]), k1 = BYTE(FORMULA_SCRAMBLE_KEY[1]),
               k2 = BYTE(FORMULA_SCRAMBLE_KEY[2]);
    // The first byte has no scrambled byte before it, so the mask takes that place.
    const BYTE b0 = BYTE('M' ^ k0 ^ FORMULA_SCRAMBLE_MASK);
    const BYTE b1 = BYTE('A' ^ k1 ^ b0);
    const BYTE b2 = BYTE(0 ^ k2 ^ b1);
    EXPECT_EQ((std::vector<BYTE>{b0, b1, b2}), Encoded({'M', 'A', 0}));
    // The key is 91 printable characters.
    EXPECT_EQ(91u, strlen(FORMULA_SCRAMBLE_KEY));
    for (const char* p = FORMULA_SCRAMBLE_KEY; *p != '\0'; p++)
        EXPECT_TRUE(*p >= 0x20 && *p < 0x7F);
}

TEST_F(FormulaStoreTest, AnEmptyStoreSavesTenScrambledBytes)
{
    CSelfFormulaMgr store;
    EXPECT_EQ(1, store.Save());
    // These ten bytes are the image's header. Records start at offset 10, and an empty store has
    // none.
    EXPECT_EQ(Scramble(std::vector<BYTE>(10, 0)), ReadFile("SelfIndex.dat"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FormulaStoreTest, TenZeroBytesLoadAnEmptyStore)
{
    // Load also needs Funclass.dat and Fun.dat and gives 0 without them.
    CopyShippedLibrary();
    ASSERT_TRUE(WriteFile("SelfIndex.dat", Scramble(std::vector<BYTE>(10, 0))));
    CSelfFormulaMgr store;
    ASSERT_EQ(1, store.Load());
    for (BYTE k = 0; k < 4; k++)
        EXPECT_EQ(0, store.GetFormulaCount(k));
    EXPECT_EQ(0, store.GetTradeConditionCount());
    // The list of indicator names starts with a space and has one after each name, so an empty
    // list is a single space.
    EXPECT_EQ(" ", std::string(g_strIndicatorNames));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FormulaStoreTest, OneFormulaPerKindAndTwoConditionsSaveAsTheHandBuiltImage)
{
    SampleTables tables;
    CSelfFormulaMgr store;
    // Added in a mixed kind order: the image holds kind 0 first.
    for (int i : {2, 0, 3, 1})
        ASSERT_EQ(1, store.AddFormula(&tables.formulas[size_t(i)]));
    for (const TradeCondition& condition : tables.conditions)
        store.SetTradeCondition(&condition);
    ASSERT_EQ(1, store.Save());
    // The table lists its formulas by kind, 0 to 3, and they were added as 2, 0, 3, 1. The two
    // images match only if the store groups by kind when it saves.
    EXPECT_EQ(MakeImage(tables.formulas, tables.conditions), SavedImage());

    // And loads back the same.
    CopyShippedLibrary();
    CSelfFormulaMgr loaded;
    ASSERT_EQ(1, loaded.Load());
    for (const CBaseIndexSet& record : tables.formulas)
    {
        const CBaseIndexSet* pLoaded = loaded.FindFormula(record.m_szName, record.m_byKind);
        ASSERT_NE(nullptr, pLoaded) << record.m_szName;
        EXPECT_EQ(BytesOf(record), BytesOf(*pLoaded));
    }
    ASSERT_EQ(2, loaded.GetTradeConditionCount());
    EXPECT_EQ(BytesOf(tables.conditions[1]), BytesOf(*loaded.GetTradeCondition(1)));
    // Only names of kind 0 enter this list, so SEL, BS and COL are not in it.
    EXPECT_EQ(" MAX2 ", std::string(g_strIndicatorNames));
}

TEST_F(FormulaStoreTest, ExportThenImportGivesTheSameTablesInOrder)
{
    SampleTables tables;
    // Appended behind the formula of kind 3, it still has to come out as the second formula of
    // kind 0.
    tables.formulas.push_back(MakeFormula("SECOND", 0, "X: C"));
    // The exchange file is apart from SelfIndex.dat, at a path that the caller chooses.
    const std::string strPath = m_userDir.PathOf("moved.idx");
    {
        // This store ends before the next one is made, because both would work on the same
        // SelfIndex.dat and the same global name list.
        CSelfFormulaMgr store;
        for (const CBaseIndexSet& record : tables.formulas)
            ASSERT_EQ(1, store.AddFormula(&record));
        for (const TradeCondition& condition : tables.conditions)
            store.SetTradeCondition(&condition);
        ASSERT_EQ(1, store.ExportFormulas(strPath.c_str()));
    }
    // The exchange file: the header text, then the image, scrambled whole.
    std::vector<BYTE> expected(FORMULA_EXCHANGE_HEADER, FORMULA_EXCHANGE_HEADER + 15);
    EXPECT_EQ(std::string("自定义公式文件"), std::string(reinterpret_cast<const char*>(expected.data())));
    const std::vector<BYTE> image = MakeImage(tables.formulas, tables.conditions);
    expected.insert(expected.end(), image.begin(), image.end());
    // The header and the image must be scrambled in one go. Each scrambled byte depends on the one
    // before, so two parts scrambled apart and joined would give other bytes.
    EXPECT_EQ(Scramble(expected), testsupport::ReadWholeFileBytes(AfxGbkToWide(strPath.c_str())));

    CSelfFormulaMgr other;
    const CBaseIndexSet stale = MakeFormula("STALE", 0, "S: C");
    ASSERT_EQ(1, other.AddFormula(&stale));
    ASSERT_EQ(1, other.ImportFormulas(strPath.c_str()));
    // An import replaces the tables and does not merge: a formula that the file lacks is gone.
    EXPECT_EQ(nullptr, other.FindFormula("STALE", 0));
    WORD wCount = 0;
    const CBaseIndexSet* pIndicators = other.GetFormulas(0, &wCount);
    ASSERT_EQ(2, wCount);
    EXPECT_STREQ("MAX2", pIndicators[0].m_szName);
    EXPECT_STREQ("SECOND", pIndicators[1].m_szName);
    EXPECT_EQ(" MAX2 SECOND ", std::string(g_strIndicatorNames));
    ASSERT_EQ(2, other.GetTradeConditionCount());
    EXPECT_EQ(BytesOf(tables.conditions[0]), BytesOf(*other.GetTradeCondition(0)));
    // The import reaches SelfIndex.dat with the next save.
    ASSERT_EQ(1, other.Save());
    // SelfIndex.dat holds the image without the 15 header bytes.
    EXPECT_EQ(image, SavedImage());
}

TEST_F(FormulaStoreTest, APlainFileOrAWrongHeaderIsRefusedAndTheStoreKept)
{
    SampleTables tables;
    // The same length as the right header and different in the last character alone, so the whole
    // text has to be compared.
    std::vector<BYTE> wrongHeader = Bytes("自定义公式文本");
    wrongHeader.push_back(0);
    const std::vector<BYTE> image = MakeImage(tables.formulas, {});
    wrongHeader.insert(wrongHeader.end(), image.begin(), image.end());
    // The right header, but not scrambled: decoding turns it into something else.
    std::vector<BYTE> plainFile(FORMULA_EXCHANGE_HEADER, FORMULA_EXCHANGE_HEADER + 15);
    plainFile.insert(plainFile.end(), image.begin(), image.end());
    // The third content has 5 bytes, fewer than the header, so the length must be checked before
    // the comparison.
    const std::vector<BYTE> cases[] = {plainFile, Scramble(wrongHeader), Scramble(Bytes("short"))};
    for (const std::vector<BYTE>& content : cases)
    {
        const std::string strPath = m_userDir.PathOf("refused.idx");
        ASSERT_TRUE(testsupport::WriteWholeFile(AfxGbkToWide(strPath.c_str()), content));
        CSelfFormulaMgr store;
        const CBaseIndexSet kept = MakeFormula("KEPT", 0, "K: C");
        ASSERT_EQ(1, store.AddFormula(&kept));
        m_recorder.m_boxes.clear();
        EXPECT_EQ(0, store.ImportFormulas(strPath.c_str()));
        EXPECT_EQ(std::vector<std::string>{"此文件不是自定义公式的文件!"}, Boxes());
        EXPECT_NE(nullptr, store.FindFormula("KEPT", 0));
        EXPECT_EQ(1, store.GetFormulaCount(0));
        // The refusal has to come before the global name list is touched, not just before the
        // tables are.
        EXPECT_EQ(" KEPT ", std::string(g_strIndicatorNames));
        // The list is global and outlives the store. It goes back to its empty form so that the
        // next pass starts without KEPT.
        g_strIndicatorNames = " ";
    }
}

TEST_F(FormulaStoreTest, ADamagedExchangeFileShowsTheReadErrorAndChangesNothing)
{
    SampleTables tables;
    std::vector<BYTE> plain(FORMULA_EXCHANGE_HEADER, FORMULA_EXCHANGE_HEADER + 15);
    const std::vector<BYTE> image = MakeImage(tables.formulas, tables.conditions);
    // The header text is right and the last 30 bytes are gone, so the file passes as an exchange
    // file and fails while its records are read. Hence the read error with the path, not the
    // message about a foreign file.
    plain.insert(plain.end(), image.begin(), image.end() - 30);
    const std::string strPath = m_userDir.PathOf("cut.idx");
    ASSERT_TRUE(testsupport::WriteWholeFile(AfxGbkToWide(strPath.c_str()), Scramble(plain)));
    CSelfFormulaMgr store;
    const CBaseIndexSet kept = MakeFormula("KEPT", 0, "K: C");
    ASSERT_EQ(1, store.AddFormula(&kept));
    EXPECT_EQ(0, store.ImportFormulas(strPath.c_str()));
    EXPECT_EQ(std::vector<std::string>{StringOf(IDS_FORMULA_READ_ERROR, strPath)}, Boxes());
    EXPECT_EQ(1, store.GetFormulaCount(0));
    // The record of kind 1 is whole in the file and still not taken. An import is all or nothing,
    // while Load keeps the whole records of a damaged file.
    EXPECT_EQ(0, store.GetFormulaCount(1));
    EXPECT_EQ(0, store.GetTradeConditionCount());
}

TEST_F(FormulaStoreTest, ADamagedFormulaFileKeepsTheWholeRecordsAndABackup)
{
    SampleTables tables;
    const std::vector<BYTE> image = MakeImage(tables.formulas, tables.conditions);
    CopyShippedLibrary();
    // Every cut length: the header, within and between records.
    // Every length of the header, each record boundary and its neighbours, and
    // lengths spread over the records.
    std::set<size_t> cuts;
    for (size_t n = 0; n <= 12; n++)
        cuts.insert(n);
    // Steps from one record end to the next: 10, then four times the size of a formula, then the
    // size of a condition. The step changes once nEnd has reached the end of the fourth formula.
    for (size_t nEnd = 10; nEnd < image.size();
         nEnd += nEnd < 10 + 4 * sizeof(CBaseIndexSet) ? sizeof(CBaseIndexSet) : sizeof(TradeCondition))
    {
        for (size_t n : {nEnd - 1, nEnd, nEnd + 1})
            if (n < image.size())
                cuts.insert(n);
    }
    for (size_t n = 13; n < image.size(); n += 211)
        cuts.insert(n);
    for (size_t nCut : cuts)
    {
        SCOPED_TRACE(nCut);
        const std::vector<BYTE> damaged = Scramble(std::vector<BYTE>(image.begin(), image.begin() + ptrdiff_t(nCut)));
        ASSERT_TRUE(WriteFile("SelfIndex.dat", damaged));
        ::DeleteFileW(AfxGbkToWide(FolderPath("SelfIndex.dat.bak").c_str()).c_str());
        m_recorder.m_boxes.clear();
        {
            CSelfFormulaMgr store;
            // Damage is reported but does not fail the load, not even for a file of 0 bytes.
            ASSERT_EQ(1, store.Load());
            EXPECT_EQ(std::vector<std::string>{StringOf(IDS_FORMULA_READ_ERROR, FolderPath("SelfIndex.dat"))}, Boxes());
            // The whole records in the part that is there, in order.
            size_t nAvailable = nCut > 10 ? (nCut - 10) / sizeof(CBaseIndexSet) : 0;
            if (nCut < 10)
                nAvailable = 0;
            // A cut one byte behind the second formula gives nAvailable 2: kinds 0 and 1 have one
            // formula each, kinds 2 and 3 none.
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(k < int(nAvailable) ? 1 : 0, store.GetFormulaCount(BYTE(k))) << k;
            // Conditions start behind the fourth formula, so a shorter cut leaves no bytes for
            // them.
            const size_t nConditionBytes =
                nCut > 10 + 4 * sizeof(CBaseIndexSet) ? nCut - 10 - 4 * sizeof(CBaseIndexSet) : 0;
            EXPECT_EQ(int(nConditionBytes / sizeof(TradeCondition)), store.GetTradeConditionCount());
            // Load itself makes no backup. The first save does, before the damaged file is
            // replaced.
            EXPECT_FALSE(Exists("SelfIndex.dat.bak"));
            ASSERT_EQ(1, store.Save());
            // The backup has the bytes as they were on the disk, with the broken record at the end
            // that the store could not keep.
            EXPECT_EQ(damaged, ReadFile("SelfIndex.dat.bak"));
        }
        // Counted after the store has gone, so neither the save nor the end of the store may show
        // a second box.
        EXPECT_EQ(1u, m_recorder.m_boxes.size());
    }
}

TEST_F(FormulaStoreTest, ALockedTargetShowsTheWriteErrorAndKeepsTheOldFile)
{
    CSelfFormulaMgr store;
    const CBaseIndexSet first = MakeFormula("FIRST", 0, "F: C");
    ASSERT_EQ(1, store.AddFormula(&first));
    // No Save was called: AddFormula writes the file itself.
    const std::vector<BYTE> before = ReadFile("SelfIndex.dat");
    ASSERT_FALSE(before.empty());
    const std::string strExport = m_userDir.PathOf("out.idx");
    ASSERT_TRUE(testsupport::WriteWholeFile(AfxGbkToWide(strExport.c_str()), std::string("old export")));
    struct Target
    {
        std::string strPath;
        std::vector<BYTE> old;
    } targets[] = {{FolderPath("SelfIndex.dat"), before},
                   {strExport, std::vector<BYTE>{'o', 'l', 'd', ' ', 'e', 'x', 'p', 'o', 'r', 't'}}};
    for (const Target& target : targets)
    {
        SCOPED_TRACE(target.strPath);
        // Share mode 0 keeps others from opening or replacing the file until the handle is closed.
        HANDLE hLock = ::CreateFileW(AfxGbkToWide(target.strPath.c_str()).c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
        m_recorder.m_boxes.clear();
        const CBaseIndexSet second = MakeFormula("SECOND", 1, "C > O");
        if (target.strPath == strExport)
            EXPECT_EQ(0, store.ExportFormulas(strExport.c_str()));
        else
        {
            // The formula counts as added although its file could not be written. It stays in
            // memory, and the box reports the failed write.
            EXPECT_EQ(1, store.AddFormula(&second));
            EXPECT_EQ(1, store.GetFormulaCount(1));
        }
        ::CloseHandle(hLock);
        EXPECT_EQ(std::vector<std::string>{StringOf(IDS_FORMULA_WRITE_ERROR, target.strPath)}, Boxes());
        // Read after the handle is closed, because the lock would keep this reader out as well.
        EXPECT_EQ(target.old, testsupport::ReadWholeFileBytes(AfxGbkToWide(target.strPath.c_str())));
        // A failed write also has to clear away its temporary file.
        EXPECT_FALSE(Exists("SelfIndex.dat.tmp"));
    }
    EXPECT_FALSE(Exists("SelfIndex.tmp"));
}

TEST_F(FormulaStoreTest, AMissingFormulaFileIsReportedAndTheStoreRunsEmpty)
{
    CopyShippedLibrary();
    {
        CSelfFormulaMgr store;
        // Without its formula file the store still loads, with empty tables. A library file that
        // is not there makes Load give 0 instead.
        EXPECT_EQ(1, store.Load());
        EXPECT_EQ(std::vector<std::string>{StringOf(IDS_FORMULA_READ_ERROR, FolderPath("SelfIndex.dat"))}, Boxes());
        EXPECT_EQ(0, store.GetFormulaCount(0));
    }
    // The exit saved an empty store.
    EXPECT_EQ(Scramble(std::vector<BYTE>(10, 0)), ReadFile("SelfIndex.dat"));
    EXPECT_FALSE(Exists("SelfIndex.tmp"));
}

TEST_F(FormulaStoreTest, LoadedTextsEndWithinTheirFields)
{
    CBaseIndexSet record;
    // No text in the record has a NUL now, as if the file had been filled by something else.
    // Without a NUL set by Load, strlen would run on into the next field.
    memset(&record, 'x', sizeof(record));
    // The fill byte would be 120 as a kind, and the kinds are 0 to 3.
    record.m_byKind = 0;
    strcpy(record.m_szFormula, "X: C");
    TradeCondition condition;
    memset(&condition, 'y', sizeof(condition));
    CopyShippedLibrary();
    ASSERT_TRUE(WriteFile("SelfIndex.dat", Scramble(MakeImage({record}, {condition}))));
    CSelfFormulaMgr store;
    ASSERT_EQ(1, store.Load());
    WORD wCount = 0;
    const CBaseIndexSet* pLoaded = store.GetFormulas(0, &wCount);
    ASSERT_EQ(1, wCount);
    // The last byte of each field is given up for the NUL, which leaves 10 characters of a name,
    // 255 of the description and 1023 of the note.
    EXPECT_EQ(10u, strlen(pLoaded->m_szName));
    EXPECT_EQ(10u, strlen(pLoaded->m_szPassword));
    EXPECT_EQ(10u, strlen(pLoaded->m_szParamNames[3]));
    EXPECT_EQ(255u, strlen(pLoaded->m_szDescription));
    EXPECT_EQ(1023u, strlen(pLoaded->m_szNote));
    ASSERT_EQ(1, store.GetTradeConditionCount());
    EXPECT_EQ(10u, strlen(store.GetTradeCondition(0)->m_szName));
    // The list gets the name as cut to 10 characters, so the NUL must be set before the names are
    // collected.
    EXPECT_EQ(std::string(" ") + std::string(10, 'x') + " ", std::string(g_strIndicatorNames));
}
