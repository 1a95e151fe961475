// The user's codes, notes and indicator choices: the refusals with their
// messages, the lookups by user code, usrcode.dat byte for byte, a round trip,
// damaged and truncated files, and a save that cannot be completed.
#include "GoodsManager.h"
#include "GoodsUserData.h"
#include "GoodsTestSupport.h"
#include "Clock.h"
#include "Time.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace goodstest;
using namespace modeltest;

namespace
{
// Relative to the user directory. The tests also put a folder in its place and one at the same
// path plus ".tmp", to make saving fail.
const wchar_t USRCODE_PATH[] = L"Data\\Quote\\usrcode.dat";

// The ids have gaps, so position and id differ: goods 70 is the fifth entry. Goods 4 is absent.
std::vector<CGoodsMainInfo> SampleTable()
{
    return {MakeGoods(1, "中国银行", "601988"), MakeGoods(2, "中国石化", "600028"), MakeGoods(3, "工商银行", "601398"),
            MakeGoods(5, "大豆", "A0901"), MakeGoods(70, "豆粕", "M0901")};
}

// The user directory comes first among the members, so it exists before the manager and outlives
// it. The recorder collects message ids with their styles, which lets the tests count warnings.
class UserCodeTest : public ::testing::Test
{
protected:
    UserDirScope m_userDir;
    CGoodsManager m_manager;
    MessageRecorder m_messages;

    void SetUp() override
    {
        // Setting the goods table also reads usrcode.dat. The directory is new and has no such
        // file, so each test starts without codes, notes or choices and without a message.
        std::vector<CGoodsMainInfo> table = SampleTable();
        ASSERT_TRUE(m_manager.SetAllGoods(table.data(), WORD(table.size())));
    }
    std::wstring FilePath() const { return m_userDir.WidePathOf(USRCODE_PATH); }
    std::vector<BYTE> FileBytes() const { return ReadWholeFileBytes(FilePath()); }
    // The ids alone, in the order the messages came, so that a test can compare the whole sequence
    // at once.
    std::vector<UINT> MessageIds() const
    {
        std::vector<UINT> ids;
        for (const auto& message : m_messages.Get())
            ids.push_back(message.first);
        return ids;
    }
};

// A fixed clock while it lives.
class FixedClock
{
public:
    // Sets the time before installing the source, so no reader can meet it without one.
    explicit FixedClock(long long nUnixTime)
    {
        m_source.SetUnixTime(nUnixTime);
        AfxSetClockSource(&m_source);
    }
    // Uninstalls the source before the member is destroyed. It resets to nullptr and not to an
    // earlier source, so with nested clocks the time checks belong inside the inner scope.
    ~FixedClock() { AfxSetClockSource(nullptr); }

private:
    CFixedClockSource m_source;
};

// Byte images of usrcode.dat built field by field.
struct FileImage
{
    std::vector<BYTE> bytes = std::vector<BYTE>(12);

    // Fills the 12 byte header: the magic at 0, the low byte of the code count at 4, then the
    // three counts as 16 bit values at 6, 8 and 10. The counts come from the caller and not from
    // the Add calls, so an image can claim more records than it holds. Records follow as codes,
    // notes, indicators, and the Add calls must keep that order.
    FileImage(unsigned nCodes, unsigned nNotes, unsigned nIndexes, unsigned long nMagic = 0x55535243)
    {
        PutU32(bytes, 0, nMagic);
        PutU8(bytes, 4, BYTE(nCodes));
        PutU16(bytes, 6, nCodes);
        PutU16(bytes, 8, nNotes);
        PutU16(bytes, 10, nIndexes);
    }
    // Ten bytes: the goods id and eight bytes of text. A text of eight or more fills the field
    // without a terminating zero; a shorter one is followed by the zeros from Grow.
    void AddCode(WORD wId, const char* pszCode)
    {
        // Grow comes first because resizing may move the bytes, so addresses into the vector are
        // taken only afterwards.
        size_t n = Grow(10);
        PutU16(bytes, n, wId);
        memcpy(&bytes[n + 2], pszCode, std::min(strlen(pszCode), size_t(8)));
    }
    // 54 bytes: the goods id and 52 bytes of text, which a long note fills without a terminating
    // zero.
    void AddNote(WORD wId, const char* pszNote)
    {
        size_t n = Grow(54);
        PutU16(bytes, n, wId);
        memcpy(&bytes[n + 2], pszNote, std::min(strlen(pszNote), size_t(52)));
    }
    // 44 bytes: the id, 14 bytes of formula name, the time at offset 16 and six floats from offset
    // 20, all given the same value.
    void AddIndex(WORD wId, const char* pszFormula, INT32 nTime, float fValue)
    {
        size_t n = Grow(44);
        PutU16(bytes, n, wId);
        memcpy(&bytes[n + 2], pszFormula, std::min(strlen(pszFormula), size_t(14)));
        PutU32(bytes, n + 16, static_cast<unsigned long>(nTime));
        for (int i = 0; i < 6; ++i)
            memcpy(&bytes[n + 20 + 4 * i], &fValue, 4);
    }
    // The first nLength bytes, for cutting a file short at a chosen place. The default is the
    // largest size_t, which min brings down to the whole image.
    std::string Text(size_t nLength = size_t(-1)) const
    {
        return std::string(bytes.begin(), bytes.begin() + ptrdiff_t(std::min(nLength, bytes.size())));
    }

private:
    // Appends zero bytes and returns the offset where they start, which is the old size.
    size_t Grow(size_t nBytes)
    {
        size_t n = bytes.size();
        bytes.resize(n + nBytes);
        return n;
    }
};
}

// Each refused change must return 0, show exactly one warning and leave both the codes in memory
// and the file as they were.
TEST_F(UserCodeTest, UserCodeRefusals)
{
    ASSERT_EQ(1, m_manager.SetUserCode("", "zgyh", 1));
    // The first code has already been written, so this is a real file to compare with at the end.
    std::vector<BYTE> before = FileBytes();
    ASSERT_FALSE(before.empty());

    struct Case
    {
        const char* pszOld;
        const char* pszNew;
        WORD wGoodsId;
        UINT nMessage;
    } cases[] = {
        {"", "ABCDEFG", 2, IDS_MODEL_TEXTTOOLONG}, // seven characters
        {"ZGYH", "ABCDEFGH", 1, IDS_MODEL_TEXTTOOLONG},
        {"", "zgyh", 2, IDS_MODEL_USERCODEUSED}, // another goods' code, in any case
        {"", "ZGYH", 1, IDS_MODEL_USERCODEUSED}, // already this goods' code
    };
    for (const Case& c : cases)
    {
        // Counted anew for each case, since the recorder keeps the messages of the earlier ones.
        size_t nBefore = m_messages.Get().size();
        EXPECT_EQ(0, m_manager.SetUserCode(c.pszOld, c.pszNew, c.wGoodsId)) << c.pszNew;
        ASSERT_EQ(nBefore + 1, m_messages.Get().size());
        EXPECT_EQ(c.nMessage, m_messages.Get().back().first);
        EXPECT_EQ(UINT(MB_ICONWARNING), m_messages.Get().back().second & MB_ICONMASK);
    }
    // Nothing changed, nothing written.
    EXPECT_EQ(m_manager.GetGoodsMainInfo(1), m_manager.FindGoodsByUserCode("ZGYH"));
    EXPECT_EQ(1, m_manager.GetUserCodeCount());
    EXPECT_EQ(before, FileBytes());
}

TEST_F(UserCodeTest, SettingReplacingAndRemovingUserCodes)
{
    // An empty or NULL old code means that a code is added and none is replaced.
    EXPECT_EQ(1, m_manager.SetUserCode(NULL, "abcdef", 1)); // six characters are allowed
    EXPECT_EQ(m_manager.GetGoodsMainInfo(1), m_manager.FindGoodsByUserCode("ABCDEF"));
    EXPECT_EQ(m_manager.GetGoodsMainInfo(1), m_manager.FindGoodsByUserCode("abcdef"));
    // Filled beforehand, so the comparison shows that the call wrote the text. Codes are kept in
    // upper case.
    char szCode[USER_CODE_SIZE] = "x";
    EXPECT_EQ(1, m_manager.GetUserCode(1, szCode));
    EXPECT_STREQ("ABCDEF", szCode);
    // Setting a code writes the file at once, without a separate save.
    EXPECT_TRUE(FileExists(FilePath()));

    // The old code is matched in any case too, and the new one takes its place, so the count stays
    // at 1.
    EXPECT_EQ(1, m_manager.SetUserCode("abcdef", "zg", 1));
    EXPECT_EQ(NULL, m_manager.FindGoodsByUserCode("ABCDEF"));
    EXPECT_EQ(m_manager.GetGoodsMainInfo(1), m_manager.FindGoodsByUserCode("ZG"));
    EXPECT_EQ(1, m_manager.GetUserCodeCount());

    // The old code of another goods stays with it.
    ASSERT_EQ(1, m_manager.SetUserCode("", "SH", 2));
    // SH belongs to goods 2, so nothing is replaced and ZGYH is added. Goods 1 now holds two
    // codes, ZG and ZGYH, which the removals below take away one at a time.
    EXPECT_EQ(1, m_manager.SetUserCode("SH", "ZGYH", 1));
    EXPECT_EQ(m_manager.GetGoodsMainInfo(2), m_manager.FindGoodsByUserCode("SH"));
    EXPECT_EQ(m_manager.GetGoodsMainInfo(1), m_manager.FindGoodsByUserCode("ZGYH"));

    // An empty or NULL new code removes the old one and leaves the other codes of the goods alone.
    EXPECT_EQ(1, m_manager.SetUserCode("zg", "", 1));
    EXPECT_EQ(NULL, m_manager.FindGoodsByUserCode("ZG"));
    EXPECT_EQ(m_manager.GetGoodsMainInfo(1), m_manager.FindGoodsByUserCode("ZGYH"));
    EXPECT_EQ(1, m_manager.SetUserCode("ZGYH", NULL, 1));
    EXPECT_EQ(0, m_manager.GetUserCode(1, szCode));
    EXPECT_STREQ("", szCode);
    // Goods without a code must not be found through an empty or NULL text.
    EXPECT_EQ(NULL, m_manager.FindGoodsByUserCode(""));
    EXPECT_EQ(NULL, m_manager.FindGoodsByUserCode(NULL));
    EXPECT_TRUE(m_messages.Get().empty());
}

// The search goes by the beginning of the code and ignores case. An empty text matches each goods
// that has a code; goods 70 has none and never appears.
TEST_F(UserCodeTest, FindUserCodes)
{
    ASSERT_EQ(1, m_manager.SetUserCode("", "ZGYH", 1));
    ASSERT_EQ(1, m_manager.SetUserCode("", "ZGSH", 2));
    ASSERT_EQ(1, m_manager.SetUserCode("", "GSYH", 3));
    ASSERT_EQ(1, m_manager.SetUserCode("", "ZD", 5));

    struct Case
    {
        const char* pszText;
        std::set<WORD> ids;
    } cases[] = {
        {"zg", {1, 2}},     {"Z", {1, 2, 5}}, {"ZGYH", {1}},
        {"", {1, 2, 3, 5}}, {"X", {}},        {"ZGYHXXX", {}}, // seven characters: nothing
    };
    for (const Case& c : cases)
    {
        CPtrArray found;
        found.Add(NULL); // appended to, not cleared
        m_manager.FindUserCodes(c.pszText, found);
        // One more than the matches, for the NULL put in beforehand. With the comparison of sets
        // below, this also rules out a goods appended twice.
        ASSERT_EQ(int(c.ids.size()) + 1, found.GetSize()) << c.pszText;
        // Collected in a set because the order of the results is not part of the check.
        std::set<WORD> ids;
        for (int i = 1; i < found.GetSize(); ++i)
            ids.insert(static_cast<CGoodsMainInfo*>(found[i])->m_wGoodsId);
        EXPECT_EQ(c.ids, ids) << c.pszText;
    }
    // A removed goods is not appended.
    m_manager.RemoveGoods(2);
    CPtrArray found;
    m_manager.FindUserCodes("ZG", found);
    // Both ZGYH and ZGSH begin with ZG, but goods 2 has just been removed, so only goods 1 is
    // left.
    ASSERT_EQ(1, found.GetSize());
    EXPECT_EQ(m_manager.GetGoodsMainInfo(1), found[0]);
    EXPECT_EQ(NULL, m_manager.FindGoodsByUserCode("ZGSH"));
}

// A note may have 50 bytes; longer ones are refused whole and not shortened. Unlike codes, notes
// need no goods in the table.
TEST_F(UserCodeTest, Notes)
{
    std::string strFifty(50, 'n');
    std::string strFiftyOne(51, 'n');
    EXPECT_EQ(0, m_manager.SetGoodsNote(1, strFiftyOne.c_str()));
    ASSERT_EQ((std::vector<UINT>{IDS_MODEL_TEXTTOOLONG}), MessageIds());
    EXPECT_EQ(UINT(MB_ICONWARNING), m_messages.Get()[0].second & MB_ICONMASK);
    // The refused note was the first change, so a file here would mean that the refusal had still
    // saved.
    EXPECT_FALSE(FileExists(FilePath()));

    EXPECT_EQ(1, m_manager.SetGoodsNote(1, strFifty.c_str()));
    char szNote[GOODS_NOTE_SIZE];
    EXPECT_EQ(1, m_manager.GetGoodsNote(1, szNote));
    EXPECT_EQ(strFifty, szNote);
    // A second note for the same goods replaces the first, so the count stays at 1.
    EXPECT_EQ(1, m_manager.SetGoodsNote(1, "关注大豆走势"));
    EXPECT_EQ(1, m_manager.GetGoodsNote(1, szNote));
    EXPECT_STREQ("关注大豆走势", szNote);
    EXPECT_EQ(1, m_manager.GetNoteCount());
    // A note of a goods not in the table is kept as it is.
    EXPECT_EQ(1, m_manager.SetGoodsNote(4242, "later"));
    EXPECT_EQ(2, m_manager.GetNoteCount());
    // An empty or NULL note removes the entry, and reading it then gives 0 and an empty text.
    EXPECT_EQ(1, m_manager.SetGoodsNote(1, ""));
    EXPECT_EQ(0, m_manager.GetGoodsNote(1, szNote));
    EXPECT_STREQ("", szNote);
    EXPECT_EQ(1, m_manager.SetGoodsNote(4242, NULL));
    EXPECT_EQ(0, m_manager.GetNoteCount());
    // Still the one message from the note of 51 characters; all later calls were silent.
    EXPECT_EQ(1u, m_messages.Get().size());
}

// A choice stores the formula name, the time it was made and six values that start out as "no
// value".
TEST_F(UserCodeTest, IndicatorChoice)
{
    FixedClock clock(1262311200); // 2010-01-01 02:00 UTC
    EXPECT_EQ(1, m_manager.SetGoodsIndex(1, "MACD"));
    const GOODS_INDEX_RECORD* pRecord = m_manager.GetGoodsIndex(1);
    ASSERT_NE(nullptr, pRecord);
    EXPECT_STREQ("MACD", pRecord->m_szFormula);
    EXPECT_EQ(1262311200, pRecord->m_time);
    for (float fValue : pRecord->m_fValues)
        EXPECT_EQ(GOODS_INDEX_NO_VALUE, fValue);
    EXPECT_FALSE(FileExists(FilePath())) << "choosing does not write the file";

    // The same name in another case changes nothing.
    GOODS_INDEX_RECORD* pWritable = const_cast<GOODS_INDEX_RECORD*>(pRecord);
    // A mark put straight into the manager's record: if it survives the next call, the record was
    // left alone.
    pWritable->m_fValues[0] = 1.5f;
    {
        // Five minutes later, so a time that was set again would differ.
        FixedClock later(1262311500);
        EXPECT_EQ(1, m_manager.SetGoodsIndex(1, "macd"));
        EXPECT_STREQ("MACD", pRecord->m_szFormula);
        EXPECT_EQ(1262311200, pRecord->m_time);
        EXPECT_EQ(1.5f, pRecord->m_fValues[0]);
        // Another formula replaces it: new time, no values.
        EXPECT_EQ(1, m_manager.SetGoodsIndex(1, "KDJ"));
        // Read through the pointer taken at the start, so the record was changed in place and not
        // replaced by another.
        EXPECT_STREQ("KDJ", pRecord->m_szFormula);
        EXPECT_EQ(1262311500, pRecord->m_time);
        EXPECT_EQ(GOODS_INDEX_NO_VALUE, pRecord->m_fValues[0]);
    }
    // A long name keeps 13 characters.
    EXPECT_EQ(1, m_manager.SetGoodsIndex(2, "ABCDEFGHIJKLMNOP"));
    // The field has 14 bytes, one of them for the terminating zero. A long name is shortened
    // without a message, unlike a code or a note.
    EXPECT_STREQ("ABCDEFGHIJKLM", m_manager.GetGoodsIndex(2)->m_szFormula);
    EXPECT_EQ(2, m_manager.GetIndexCount());
    EXPECT_EQ(NULL, m_manager.GetGoodsIndex(3));
}

// The order of the calls matters: choosing an indicator does not write the file, so it has to come
// before the last note, whose save takes it along.
TEST_F(UserCodeTest, FileLayoutByteForByte)
{
    FixedClock clock(1262311200);
    ASSERT_EQ(1, m_manager.SetUserCode("", "ab", 1));
    ASSERT_EQ(1, m_manager.SetGoodsIndex(2, "MACD"));
    ASSERT_EQ(1, m_manager.SetGoodsNote(5, "five"));
    // Written in the note map's order: goods 70 lies in bucket 3, goods 5 in bucket 5.
    ASSERT_EQ(1, m_manager.SetGoodsNote(70, "seventy"));

    // The whole file is 12 + 10 + 2 * 54 + 44 = 174 bytes, and it is compared in full, header and
    // zero padding included.
    FileImage expected(1, 2, 1);
    expected.AddCode(1, "AB");
    expected.AddNote(70, "seventy");
    expected.AddNote(5, "five");
    expected.AddIndex(2, "MACD", 1262311200, GOODS_INDEX_NO_VALUE);
    EXPECT_EQ(expected.bytes, FileBytes());
    // The save goes through a ".tmp" file beside the real one, and none may be left after a
    // success.
    EXPECT_FALSE(FileExists(FilePath() + L".tmp"));
    EXPECT_TRUE(m_messages.Get().empty());
}

// Saves, reads into a second manager, saves again and compares the two files, then reads once more
// with a smaller goods table.
TEST_F(UserCodeTest, RoundTrip)
{
    FixedClock clock(1262311200);
    const char* apszCodes[] = {"ZGYH", "ZGSH", "GSYH", "A1", "M"};
    WORD awIds[] = {1, 2, 3, 5, 70};
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(1, m_manager.SetUserCode("", apszCodes[i], awIds[i]));
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(1, m_manager.SetGoodsNote(awIds[i], apszCodes[i]));
    ASSERT_EQ(1, m_manager.SetGoodsIndex(1, "MACD"));
    ASSERT_EQ(1, m_manager.SetGoodsIndex(70, "KDJ"));
    // A value that must not come back: reading resets the values, as checked below.
    const_cast<GOODS_INDEX_RECORD*>(m_manager.GetGoodsIndex(1))->m_fValues[2] = 3.25f;
    // Needed because neither the indicator choices nor the value set directly have been written
    // yet.
    ASSERT_TRUE(m_manager.SaveUserCode());

    // Read back through the login library's table: everything, the values reset.
    CGoodsManager reread;
    std::vector<CGoodsMainInfo> table = SampleTable();
    // Setting the table makes the new manager read the file, which it finds through the same user
    // directory.
    ASSERT_TRUE(reread.SetAllGoods(table.data(), WORD(table.size())));
    EXPECT_TRUE(m_messages.Get().empty());
    EXPECT_EQ(5, reread.GetUserCodeCount());
    EXPECT_EQ(5, reread.GetNoteCount());
    EXPECT_EQ(2, reread.GetIndexCount());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(reread.GetGoodsMainInfo(awIds[i]), reread.FindGoodsByUserCode(apszCodes[i]));
        char szNote[GOODS_NOTE_SIZE];
        EXPECT_EQ(1, reread.GetGoodsNote(awIds[i], szNote));
        EXPECT_STREQ(apszCodes[i], szNote);
    }
    const GOODS_INDEX_RECORD* pRecord = reread.GetGoodsIndex(1);
    ASSERT_NE(nullptr, pRecord);
    EXPECT_STREQ("MACD", pRecord->m_szFormula);
    for (float fValue : pRecord->m_fValues)
        EXPECT_EQ(GOODS_INDEX_NO_VALUE, fValue);
    // The file held the time of the fixed clock, yet 0 comes back, just as the values are reset.
    EXPECT_EQ(0, pRecord->m_time) << "computed again on first use";
    EXPECT_STREQ("KDJ", reread.GetGoodsIndex(70)->m_szFormula);

    // Written again, the header and the user codes are the same bytes and the
    // notes the same records (goods 3 and 70 share a bucket of the note map, so
    // their order follows the order they were entered in).
    std::vector<BYTE> first = FileBytes();
    ASSERT_TRUE(reread.SaveUserCode());
    std::vector<BYTE> second = FileBytes();
    ASSERT_EQ(first.size(), second.size());
    // The notes start at byte 62, after the header and five codes of ten bytes.
    const size_t nNotes = 12 + 5 * 10;
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + nNotes, second.begin()));
    // Cuts out the five records of 54 bytes, bytes 62 to 331, as an unordered collection. The
    // indicator records behind them are not compared: their time was the fixed clock's in the
    // first file and 0 after reading.
    auto notesOf = [&](const std::vector<BYTE>& bytes)
    {
        std::multiset<std::string> notes;
        for (size_t i = 0; i < 5; ++i)
            notes.insert(std::string(bytes.begin() + ptrdiff_t(nNotes + 54 * i),
                                     bytes.begin() + ptrdiff_t(nNotes + 54 * (i + 1))));
        return notes;
    };
    EXPECT_EQ(notesOf(first), notesOf(second));

    // User codes of goods that are gone are dropped; notes stay as they are.
    CGoodsManager smaller;
    std::vector<CGoodsMainInfo> part = {MakeGoods(1, "中国银行", "601988")};
    ASSERT_TRUE(smaller.SetAllGoods(part.data(), 1));
    // Of the five codes only ZGYH belongs to goods 1.
    EXPECT_EQ(1, smaller.GetUserCodeCount());
    EXPECT_EQ(5, smaller.GetNoteCount());
    // Choices are treated like notes: the one for goods 70 is kept although the goods is missing.
    EXPECT_EQ(2, smaller.GetIndexCount());
}

// Sections are read whole or not at all. A damaged section and those behind it are dropped, the
// complete ones before it are kept, and the user gets one warning.
TEST_F(UserCodeTest, DamagedFiles)
{
    FileImage full(2, 2, 2);
    full.AddCode(1, "ZGYH");
    full.AddCode(2, "ZGSH");
    full.AddNote(1, "note one");
    // No goods has this id, yet the note counts, so the expected number of notes is 2.
    full.AddNote(9999, "note of no goods");
    full.AddIndex(1, "MACD", 1262311200, 5.0f);
    full.AddIndex(3, "KDJ", 0, 1.0f);
    // Ends of the sections: 12 + 20 = 32 for the codes and 32 + 108 = 140 for the notes.
    const size_t nCodesEnd = 12 + 20, nNotesEnd = nCodesEnd + 108;

    FileImage badMagic(0, 0, 0, 0x55535244);
    // The header claims 65535 codes, but the file holds one. Even that one is not used, so the
    // count has to be checked against the file size before any record is taken.
    FileImage tooMany(0xFFFF, 0, 0);
    tooMany.AddCode(1, "ZGYH");
    std::string strExtra = full.Text() + "trailing bytes";

    // The cut in the user codes leaves 29 bytes: the first record is whole and is still dropped
    // with its section. Likewise the cut in the indicators leaves 50 bytes, enough for one record
    // of 44, and yields none. Bytes behind the last section are ignored without a warning.
    struct Case
    {
        const char* pszWhat;
        std::string strFile;
        int nCodes, nNotes, nIndexes;
        bool bWarned;
    } cases[] = {
        {"complete", full.Text(), 2, 2, 2, false},
        {"bytes after the sections", strExtra, 2, 2, 2, false},
        {"empty", "", 0, 0, 0, true},
        {"short header", full.Text(11), 0, 0, 0, true},
        {"wrong magic", badMagic.Text(), 0, 0, 0, true},
        {"cut in the user codes", full.Text(nCodesEnd - 3), 0, 0, 0, true},
        {"cut after the user codes", full.Text(nCodesEnd), 2, 0, 0, true},
        {"cut in the notes", full.Text(nNotesEnd - 1), 2, 0, 0, true},
        {"cut after the notes", full.Text(nNotesEnd), 2, 2, 0, true},
        {"cut in the indicators", full.Text(nNotesEnd + 50), 2, 2, 0, true},
        {"a count beyond the file", tooMany.Text(), 0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(m_userDir.WidePathOf(USRCODE_PATH), c.strFile)) << c.pszWhat;
        size_t nBefore = m_messages.Get().size();
        // The same manager loads each file in turn, so the counts also show that a load clears
        // what the one before had read: "empty" must give zeros after two complete files.
        BOOL bLoaded = m_manager.LoadUserCode();
        EXPECT_EQ(!c.bWarned, bool(bLoaded)) << c.pszWhat;
        EXPECT_EQ(c.nCodes, m_manager.GetUserCodeCount()) << c.pszWhat;
        EXPECT_EQ(c.nNotes, m_manager.GetNoteCount()) << c.pszWhat;
        EXPECT_EQ(c.nIndexes, m_manager.GetIndexCount()) << c.pszWhat;
        // Exactly one warning, however many sections were lost.
        ASSERT_EQ(nBefore + (c.bWarned ? 1 : 0), m_messages.Get().size()) << c.pszWhat << ": one warning";
        if (c.bWarned)
        {
            EXPECT_EQ(IDS_MODEL_USERCODEREAD, m_messages.Get().back().first);
            EXPECT_EQ(UINT(MB_ICONWARNING), m_messages.Get().back().second & MB_ICONMASK);
        }
    }
    // A missing file is no error.
    ASSERT_TRUE(DeleteFileW(FilePath().c_str()));
    // The earlier warnings are still recorded, so only the difference counts.
    size_t nBefore = m_messages.Get().size();
    EXPECT_TRUE(m_manager.LoadUserCode());
    EXPECT_EQ(nBefore, m_messages.Get().size());
    EXPECT_EQ(0, m_manager.GetUserCodeCount());
}

// The file is complete in structure, so loading succeeds without a warning. Single records that
// cannot be used are left out one by one, and the rest is kept.
TEST_F(UserCodeTest, UnusableRecordsAreSkipped)
{
    // The counts must match the Add calls below; otherwise the file would be refused as cut short
    // and the records never looked at.
    FileImage image(6, 2, 3);
    image.AddCode(1, "ok");         // upper-cased on reading
    image.AddCode(2, "SEVENCH");    // seven characters
    image.AddCode(3, "");           // empty
    image.AddCode(4242, "NOGOODS"); // no such goods (and too long)
    image.AddCode(5, "OK");         // the same code again: the first stays
    image.AddCode(70, "ABCDEFGH");  // eight characters, no terminating zero
    image.AddNote(1, "");           // empty note
    std::string strLong(52, 'x');   // 52 bytes without a terminating zero
    image.AddNote(2, strLong.c_str());
    image.AddIndex(1, "", 0, 0.0f);               // no formula
    image.AddIndex(2, "ABCDEFGHIJKLMN", 0, 0.0f); // 14 characters, no terminating zero
    image.AddIndex(2, "RSI", 0, 0.0f);            // the later record of a goods wins
    ASSERT_TRUE(testsupport::WriteWholeFile(m_userDir.WidePathOf(USRCODE_PATH), image.Text()));

    EXPECT_TRUE(m_manager.LoadUserCode());
    // Only the first record remains. The code for goods 5 equals it once both are in upper case.
    EXPECT_EQ(1, m_manager.GetUserCodeCount());
    EXPECT_EQ(m_manager.GetGoodsMainInfo(1), m_manager.FindGoodsByUserCode("OK"));
    EXPECT_EQ(1, m_manager.GetNoteCount());
    char szNote[GOODS_NOTE_SIZE];
    EXPECT_EQ(1, m_manager.GetGoodsNote(2, szNote));
    // Here the note is shortened, while SetGoodsNote refuses one that is too long.
    EXPECT_EQ(std::string(50, 'x'), szNote) << "at most 50 characters";
    // The record for goods 1 has no formula and is dropped; the two for goods 2 count as one
    // choice.
    EXPECT_EQ(1, m_manager.GetIndexCount());
    EXPECT_STREQ("RSI", m_manager.GetGoodsIndex(2)->m_szFormula);
    EXPECT_TRUE(m_messages.Get().empty());
}

// Blocks the save in three ways, one after another. Each time the change stays in memory and one
// warning appears, so the message count rises by one per step.
TEST_F(UserCodeTest, SaveThatCannotCompleteKeepsTheOldFile)
{
    ASSERT_EQ(1, m_manager.SetUserCode("", "ZGYH", 1));
    std::vector<BYTE> before = FileBytes();
    // The header and one code: 12 + 10.
    ASSERT_EQ(size_t(22), before.size());

    // The new file cannot be made beside the old one.
    ASSERT_TRUE(CreateDirectoryW((FilePath() + L".tmp").c_str(), NULL));
    // Returns 1 although the file could not be written. The return value speaks of the change; the
    // failed save is reported by the message only.
    EXPECT_EQ(1, m_manager.SetUserCode("", "ZGSH", 2)) << "the change itself stands";
    ASSERT_EQ((std::vector<UINT>{IDS_MODEL_USERCODEWRITE}), MessageIds());
    EXPECT_EQ(UINT(MB_ICONWARNING), m_messages.Get()[0].second & MB_ICONMASK);
    EXPECT_EQ(before, FileBytes()) << "the old file is whole";
    EXPECT_EQ(m_manager.GetGoodsMainInfo(2), m_manager.FindGoodsByUserCode("ZGSH"));
    // Cleared away so that the next step fails at replacing the old file and not at making the new
    // one.
    ASSERT_TRUE(RemoveDirectoryW((FilePath() + L".tmp").c_str()));

    // The old file cannot be replaced: the new one does not stay behind.
    ASSERT_TRUE(DeleteFileW(FilePath().c_str()));
    ASSERT_TRUE(CreateDirectoryW(FilePath().c_str(), NULL));
    // The folder now standing at the file's path lets the ".tmp" file be written but not put in
    // its place.
    EXPECT_FALSE(m_manager.SaveUserCode());
    EXPECT_EQ(2u, m_messages.Get().size());
    EXPECT_FALSE(FileExists(FilePath() + L".tmp"));
    ASSERT_TRUE(RemoveDirectoryW(FilePath().c_str()));

    // No folder at all.
    RemoveTree(m_userDir.Wide() + L"\\Data\\Quote");
    // Saving does not create the missing folder; it fails and reports it.
    EXPECT_FALSE(m_manager.SaveUserCode());
    EXPECT_EQ(3u, m_messages.Get().size());

    // Once it can be written, the whole new state is there.
    m_userDir.Folder().MakeDirs(L"Data\\Quote");
    EXPECT_TRUE(m_manager.SaveUserCode());
    // A fresh manager reads the result from the file. The second code, whose own save had failed,
    // must be in it, because each save writes the full state and not just the latest change.
    CGoodsManager reread;
    std::vector<CGoodsMainInfo> table = SampleTable();
    ASSERT_TRUE(reread.SetAllGoods(table.data(), WORD(table.size())));
    EXPECT_EQ(2, reread.GetUserCodeCount());
}
