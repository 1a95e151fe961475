/*
 * Exercises a byte string class that holds GBK text, with many cases aimed at one hazard: the
 * second byte of a two-byte character can equal an ASCII letter, '@' or a backslash. Results pass
 * through Bytes into std::string, so a comparison covers the length and any zero bytes inside. The
 * larger tests loop over local tables of cases, and where a row names an operation, that name
 * picks the overload to call. Comparing the pointers of two CStrings checks whether they share a
 * buffer, not whether their text is equal. The resource test switches the current resource handle
 * and sets it to null again near its end.
 */
#include "String.h"
#include "ResourceHandle.h"
#include "StringTestIds.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// GBK characters whose trail byte is an ASCII character (checked against the
// GBK table): 丂 81 40 ('@'), 昞 95 5C ('\'), 乤 81 61 ('a'), 丄 81 41 ('A').
// Written as bytes so that each test shows what it is about.
#define GBK_TRAIL_AT     "\x81\x40"
#define GBK_TRAIL_BSLASH "\x95\x5C"
// A hex escape ends with its own literal, so GBK_TRAIL_LOWER followed by "a" joins to the three
// bytes 81 61 61. Inside one literal the a would be read as one more hex digit.
#define GBK_TRAIL_LOWER  "\x81\x61"
#define GBK_TRAIL_UPPER  "\x81\x41"
#define GBK_FULL_SPACE   "\xA1\xA1"

namespace
{
// Takes GetLength() bytes instead of stopping at the first zero, so "a\0b" with length 3 comes
// back whole. The result owns its bytes and stays valid after a temporary CString argument is
// gone.
std::string Bytes(const CString& str)
{
    return std::string((LPCTSTR)str, str.GetLength());
}
}

// The offsets and lengths in the other tests hold only if the compiler stores literals as GBK,
// with two bytes for each Chinese character. With UTF-8 literals "中文" would take six bytes, and
// failures elsewhere would say nothing about CString.
TEST(StringTest, LiteralsAreGbkBytes)
{
    // The test's own assumptions about the compiled literals.
    EXPECT_EQ(std::string("\xD6\xD0\xCE\xC4"), std::string("中文"));
    EXPECT_EQ(std::string(GBK_TRAIL_AT), std::string("丂"));
    EXPECT_EQ(std::string(GBK_TRAIL_BSLASH), std::string("昞"));
    EXPECT_EQ(std::string(GBK_TRAIL_LOWER), std::string("乤"));
    EXPECT_EQ(std::string(GBK_FULL_SPACE), std::string("　"));
}

TEST(StringTest, SizeIsOnePointer)
{
    // An object the size of one pointer has no room for a length or sharing data beside the
    // pointer. Another data member or a virtual function would break this.
    EXPECT_EQ(sizeof(char*), sizeof(CString));
}

TEST(StringTest, Construction)
{
    EXPECT_EQ("", Bytes(CString()));
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_EQ("xxx", Bytes(CString('x', 3)));
    EXPECT_EQ("", Bytes(CString('x', 0)));
    // A negative repeat count is treated like zero.
    EXPECT_EQ("", Bytes(CString('x', -2)));
    EXPECT_EQ("中文", Bytes(CString("中文")));
    EXPECT_EQ(4, CString("中文").GetLength());
    // The cast selects the narrow pointer constructor; a null pointer gives an empty string.
    EXPECT_EQ("", Bytes(CString((LPCTSTR) nullptr)));
    // The count is in bytes, so 2 covers exactly one Chinese character.
    EXPECT_EQ("中", Bytes(CString("中文", 2)));
    // A counted copy keeps zero bytes inside.
    CString strZero("a\0b", 3);
    EXPECT_EQ(3, strZero.GetLength());
    EXPECT_EQ(std::string("a\0b", 3), Bytes(strZero));
    // UTF-16 comes in as GBK.
    EXPECT_EQ("中文abc", Bytes(CString(L"中文abc")));
    // Here the count is in UTF-16 units: 1 unit goes in and two GBK bytes come out.
    EXPECT_EQ("中", Bytes(CString(L"中文", 1)));
    CString strWide;
    strWide = L"行情";
    EXPECT_EQ("行情", Bytes(strWide));
}

TEST(StringTest, CopiesShareUntilWritten)
{
    CString str1("行情abc");
    CString str2(str1);
    CString str3;
    str3 = str1;
    // Equal pointers prove that neither copy construction nor assignment duplicated the text.
    EXPECT_EQ((LPCTSTR)str1, (LPCTSTR)str2);
    EXPECT_EQ((LPCTSTR)str1, (LPCTSTR)str3);

    // 行情 fills bytes 0 to 3, so index 4 is the letter a. The write must first give str2 a buffer
    // of its own, or str1 and str3 would change with it.
    str2.SetAt(4, 'X');
    EXPECT_EQ("行情abc", Bytes(str1));
    EXPECT_EQ("行情Xbc", Bytes(str2));
    // str3 still shares with str1 here, so changing case in place has to separate the buffers just
    // as SetAt does.
    str3.MakeUpper();
    EXPECT_EQ("行情abc", Bytes(str1));
    EXPECT_EQ("行情ABC", Bytes(str3));
    str1.Empty();
    EXPECT_TRUE(str1.IsEmpty());
    EXPECT_EQ("行情Xbc", Bytes(str2));

    CString strMoved(std::move(str3));
    EXPECT_EQ("行情ABC", Bytes(strMoved));
    // The source of a move is expected to be empty, which is more than the language itself asks of
    // a moved-from object.
    EXPECT_TRUE(str3.IsEmpty());
}

TEST(StringTest, AccessOutOfRangeIsHarmless)
{
    CString str("ab");
    EXPECT_EQ('a', str.GetAt(0));
    EXPECT_EQ('b', str[1]);
    // Index 2 equals the length and -1 lies before the text; both read as zero.
    EXPECT_EQ(0, str.GetAt(2));
    EXPECT_EQ(0, str.GetAt(-1));
    // Writes outside the text are dropped: the string neither grows nor changes.
    str.SetAt(5, 'x');
    str.SetAt(-1, 'x');
    EXPECT_EQ("ab", Bytes(str));
}

TEST(StringTest, Concatenation)
{
    CString str("中");
    str += "文";
    str += 'A';
    str += CString("B");
    EXPECT_EQ("中文AB", Bytes(str));
    EXPECT_EQ("中文AB!", Bytes(str + '!'));
    EXPECT_EQ("!中文AB", Bytes('!' + str));
    EXPECT_EQ("<中文AB", Bytes("<" + str));
    EXPECT_EQ("中文AB>", Bytes(str + ">"));
    EXPECT_EQ("中文AB中文AB", Bytes(str + str));

    // Appending the string to itself, and a tail of itself.
    str += str;
    EXPECT_EQ("中文AB中文AB", Bytes(str));
    CString strTail("abcdef");
    // The source points into the string's own buffer. If the append has to move the text, the old
    // bytes must stay readable until they are copied; here "def" is added to "abcdef".
    strTail += (LPCTSTR)strTail + 3;
    EXPECT_EQ("abcdefdef", Bytes(strTail));
    CString strSelf("xyz");
    // Assignment from inside the same buffer: the source starts one byte after the destination, so
    // the old text may not be released or overwritten before it is read.
    strSelf = (LPCTSTR)strSelf + 1;
    EXPECT_EQ("yz", Bytes(strSelf));

    CString strLong;
    std::string strExpected;
    // Alternates pieces of one and two bytes, 2500 of each, so the text ends at 7500 bytes. Every
    // growth on the way has to carry over what is already there.
    for (int i = 0; i < 5000; ++i)
    {
        strLong += (i % 2) ? "表" : "a";
        strExpected += (i % 2) ? "表" : "a";
    }
    EXPECT_EQ(strExpected, Bytes(strLong));
}

TEST(StringTest, Comparisons)
{
    struct Case
    {
        const char* psz1;
        const char* psz2;
        // The sign expected from comparing psz1 with psz2; each operator below is checked against
        // it.
        int nSign;
    };
    // The order follows unsigned byte values. "a" (61) sorts before "中" (D6 D0), which a
    // comparison of signed chars would turn round, and "表" (B1 ED) sorts before "中" because B1 is
    // less than D6.
    const Case cases[] = {
        {"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1},
        {"", "a", -1},     {"中", "中文", -1}, {"a", "中", -1},   {"表", "中", -1},
    };
    for (const Case& c : cases)
    {
        CString s1(c.psz1), s2(c.psz2);
        SCOPED_TRACE(std::string(c.psz1) + " vs " + c.psz2);
        int nCompare = s1.Compare(c.psz2);
        // Reduces the result to -1, 0 or 1, because only the sign of Compare matters. A result of
        // -7 gives 0 - 1 = -1.
        EXPECT_EQ(c.nSign, (nCompare > 0) - (nCompare < 0));
        EXPECT_EQ(c.nSign == 0, s1 == s2);
        EXPECT_EQ(c.nSign == 0, s1 == c.psz2);
        EXPECT_EQ(c.nSign == 0, c.psz1 == s2);
        EXPECT_EQ(c.nSign != 0, s1 != s2);
        EXPECT_EQ(c.nSign != 0, s1 != c.psz2);
        EXPECT_EQ(c.nSign != 0, c.psz1 != s2);
        EXPECT_EQ(c.nSign < 0, s1 < s2);
        EXPECT_EQ(c.nSign < 0, s1 < c.psz2);
        EXPECT_EQ(c.nSign < 0, c.psz1 < s2);
        EXPECT_EQ(c.nSign > 0, s1 > s2);
        EXPECT_EQ(c.nSign > 0, s1 > c.psz2);
        EXPECT_EQ(c.nSign > 0, c.psz1 > s2);
        EXPECT_EQ(c.nSign <= 0, s1 <= s2);
        EXPECT_EQ(c.nSign <= 0, c.psz1 <= s2);
        EXPECT_EQ(c.nSign >= 0, s1 >= s2);
        EXPECT_EQ(c.nSign >= 0, s1 >= c.psz2);
    }
}

TEST(StringTest, CompareNoCaseFoldsOnlySingleByteLetters)
{
    EXPECT_EQ(0, CString("Hello World").CompareNoCase("hELLO wORLD"));
    EXPECT_EQ(0, CString("中文ABC").CompareNoCase("中文abc"));
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abd").CompareNoCase("ABC"), 0);
    // 乤 (81 61) and 丄 (81 41) differ only in a trail byte that looks like a/A.
    EXPECT_NE(0, CString(GBK_TRAIL_LOWER).CompareNoCase(GBK_TRAIL_UPPER));
    // The letter after the two-byte character must still fold, so the walk has to skip both bytes
    // and be back in step at the x.
    EXPECT_EQ(0, CString(GBK_TRAIL_LOWER "x").CompareNoCase(GBK_TRAIL_LOWER "X"));
}

TEST(StringTest, Collate)
{
    EXPECT_EQ(0, CString("中文").Collate("中文"));
    EXPECT_LT(CString("a").Collate("b"), 0);
    EXPECT_GT(CString("b").Collate("a"), 0);
    // Only a difference is asked for, since which of a and A comes first depends on the collation
    // rules in use.
    EXPECT_NE(0, CString("a").Collate("A"));
    EXPECT_EQ(0, CString("a").CollateNoCase("A"));
}

TEST(StringTest, Extraction)
{
    struct Case
    {
        const char* pszOp;
        // Start position for Mid, but the number of characters for Left and Right, which ignore
        // nCount.
        int nFirst;
        int nCount;
        const char* pszExpected;
    };
    const CString str("0123456789");
    // Out-of-range values are clamped. Mid(-3, 2) gives "01": the start moves up to 0 and the
    // count stays 2 instead of shrinking by 3. Mid(4, 0x7FFFFFFF) gives the rest of the text, so
    // the limit cannot be found by adding start and count in an int, which would overflow.
    const Case cases[] = {
        {"Mid", 2, 3, "234"},
        {"Mid", 8, 5, "89"},
        {"Mid", -3, 2, "01"},
        {"Mid", 10, 1, ""},
        {"Mid", 3, -1, ""},
        {"Mid", 0, 10, "0123456789"},
        {"Mid", 4, 0x7FFFFFFF, "456789"},
        {"Mid1", 7, 0, "789"},
        {"Mid1", 12, 0, ""},
        {"Mid1", -1, 0, "0123456789"},
        {"Left", 3, 0, "012"},
        {"Left", 0, 0, ""},
        {"Left", 20, 0, "0123456789"},
        {"Left", -1, 0, ""},
        {"Right", 3, 0, "789"},
        {"Right", 20, 0, "0123456789"},
        {"Right", -5, 0, ""},
    };
    for (const Case& c : cases)
    {
        std::string strOp = c.pszOp;
        CString strResult;
        // "Mid1" stands for Mid with one argument, which runs to the end of the text.
        if (strOp == "Mid")
            strResult = str.Mid(c.nFirst, c.nCount);
        else if (strOp == "Mid1")
            strResult = str.Mid(c.nFirst);
        else if (strOp == "Left")
            strResult = str.Left(c.nFirst);
        else
            strResult = str.Right(c.nFirst);
        EXPECT_EQ(c.pszExpected, Bytes(strResult)) << strOp << "(" << c.nFirst << "," << c.nCount << ")";
    }
}

TEST(StringTest, SpanWalksCharacters)
{
    EXPECT_EQ("123", Bytes(CString("123abc").SpanIncluding("0123456789")));
    EXPECT_EQ("", Bytes(CString("abc").SpanIncluding("0123456789")));
    // The argument is a set of whole characters, so their order in it does not matter. The span
    // ends at 表, which is not in the set.
    EXPECT_EQ("中中文", Bytes(CString("中中文表").SpanIncluding("文中")));
    // 丂 carries '@' as its trail byte: it is not an '@'.
    EXPECT_EQ(GBK_TRAIL_AT "x", Bytes(CString(GBK_TRAIL_AT "x@y").SpanExcluding("@")));
    EXPECT_EQ("ab", Bytes(CString("ab表cd").SpanExcluding("表")));
    // A null set excludes nothing, so the whole text comes back.
    EXPECT_EQ("abc", Bytes(CString("abc").SpanExcluding(nullptr)));
}

TEST(StringTest, SearchNeverMatchesInsideDoubleByteCharacters)
{
    struct Case
    {
        const char* pszText;
        const char* pszOp;
        const char* pszArg;
        int nStart;
        // Byte offset from the start of the text, whatever nStart is, or -1 if there is no match.
        // "abca" searched for a from 1 gives 3, not 2.
        int nExpected;
    };
    // "表表" is the bytes B1 ED B1 ED, so ED B1 does occur at offset 1, but it straddles two
    // characters and must not match. FindOneOf returns the earliest position in the text, not the
    // first member of the set: "xy表z" with "z表" gives 2. An empty string is found at the start
    // position, while an empty set finds nothing.
    const Case cases[] = {
        // A trail byte that equals the ASCII character searched for.
        {GBK_TRAIL_BSLASH "\\", "FindChar", "\\", 0, 2},
        {GBK_TRAIL_BSLASH, "FindChar", "\\", 0, -1},
        {GBK_TRAIL_AT "@", "FindChar", "@", 0, 2},
        {GBK_TRAIL_LOWER "a", "FindChar", "a", 0, 2},
        {"a" GBK_TRAIL_LOWER "a", "FindChar", "a", 1, 3},
        {"abca", "FindChar", "a", 1, 3},
        {"abc", "FindChar", "a", 5, -1},
        // Start inside a character: the search goes on at the next character.
        {GBK_TRAIL_BSLASH "\\", "FindChar", "\\", 1, 2},
        {GBK_TRAIL_BSLASH "x" GBK_TRAIL_BSLASH, "FindString", "\\", 0, -1},
        {"C:\\" GBK_TRAIL_BSLASH "\\f", "FindString", "\\f", 0, 5},
        {"表表", "FindString", "\xED\xB1", 0, -1},
        {"中表", "FindString", "表", 0, 2},
        {"a表", "FindString", "a\xB1", 0, -1},
        {"abcabc", "FindString", "bc", 2, 4},
        {"abc", "FindString", "", 1, 1},
        {"abc", "FindString", "x", 0, -1},
        {"\\" GBK_TRAIL_BSLASH, "ReverseFind", "\\", 0, 0},
        {GBK_TRAIL_BSLASH GBK_TRAIL_BSLASH, "ReverseFind", "\\", 0, -1},
        {"a/b/c", "ReverseFind", "/", 0, 3},
        {GBK_TRAIL_AT GBK_TRAIL_BSLASH "@", "FindOneOf", "\\@", 0, 4},
        {"xy表z", "FindOneOf", "z表", 0, 2},
        {"xyz", "FindOneOf", "", 0, -1},
    };
    for (const Case& c : cases)
    {
        CString str(c.pszText);
        std::string strOp = c.pszOp;
        int nResult;
        // The operations on a single character use only the first byte of pszArg.
        if (strOp == "FindChar")
            nResult = str.Find(c.pszArg[0], c.nStart);
        else if (strOp == "FindString")
            nResult = str.Find(c.pszArg, c.nStart);
        else if (strOp == "ReverseFind")
            nResult = str.ReverseFind(c.pszArg[0]);
        else
            nResult = str.FindOneOf(c.pszArg);
        EXPECT_EQ(c.nExpected, nResult) << strOp << " case at text of " << str.GetLength() << " bytes";
    }
    EXPECT_EQ(2, CString("ab\\").Find('\\'));
    // 中 takes two bytes and a takes one, which puts 表 at offset 3.
    EXPECT_EQ(3, CString("中a表").Find("表"));
}

TEST(StringTest, ReplaceAndRemoveLeaveDoubleByteCharactersAlone)
{
    CString strPath("C:\\" GBK_TRAIL_BSLASH "\\data\\" GBK_TRAIL_BSLASH);
    // Three backslashes stand alone; the other two are trail bytes. A replacement byte by byte
    // would report 5 and destroy both characters.
    EXPECT_EQ(3, strPath.Replace('\\', '/'));
    EXPECT_EQ("C:/" GBK_TRAIL_BSLASH "/data/" GBK_TRAIL_BSLASH, Bytes(strPath));

    CString strLetters(GBK_TRAIL_LOWER "a" GBK_TRAIL_LOWER);
    // The replacement is longer than the text it replaces, so the rest has to move. The two
    // characters around it also end in the byte 61, and a match there would make the count 3.
    EXPECT_EQ(1, strLetters.Replace("a", "bb"));
    EXPECT_EQ(GBK_TRAIL_LOWER "bb" GBK_TRAIL_LOWER, Bytes(strLetters));

    CString strAt(GBK_TRAIL_AT "@" GBK_TRAIL_AT "@");
    EXPECT_EQ(2, strAt.Remove('@'));
    EXPECT_EQ(GBK_TRAIL_AT GBK_TRAIL_AT, Bytes(strAt));
    // A second pass finds only trail bytes and must report nothing removed.
    EXPECT_EQ(0, strAt.Remove('@'));

    // A string made only of trail lookalikes is unchanged, and shared copies stay shared.
    CString strOnly(GBK_TRAIL_BSLASH GBK_TRAIL_BSLASH);
    CString strCopy(strOnly);
    EXPECT_EQ(0, strOnly.Replace('\\', '/'));
    EXPECT_EQ(0, strOnly.Replace("\\", "/"));
    EXPECT_EQ(GBK_TRAIL_BSLASH GBK_TRAIL_BSLASH, Bytes(strOnly));
    // Equal pointers show that a Replace without a match does not separate the shared buffer, so
    // the search has to come before any copy for writing.
    EXPECT_EQ((LPCTSTR)strOnly, (LPCTSTR)strCopy);
}

TEST(StringTest, ReplaceStrings)
{
    struct Case
    {
        const char* pszText;
        const char* pszOld;
        const char* pszNew;
        int nCount;
        const char* pszExpected;
    };
    // The search goes on behind each replacement and does not read it again: "aaaa" with "aa" to
    // "a" makes two replacements and gives "aa", whereas rescanning would shrink it further. A
    // null replacement deletes the matches, and an empty search text matches nothing and returns
    // 0.
    const Case cases[] = {
        {"aaa", "a", "bb", 3, "bbbbbb"},        {"aaaa", "aa", "a", 2, "aa"}, {"中文中文", "中", "英", 2, "英文英文"},
        {"中文中文", "文", nullptr, 2, "中中"}, {"中文", "", "x", 0, "中文"}, {"abc", "abc", "", 1, ""},
        {"表表", "\xED\xB1", "X", 0, "表表"},
    };
    for (const Case& c : cases)
    {
        CString str(c.pszText);
        EXPECT_EQ(c.nCount, str.Replace(c.pszOld, c.pszNew)) << c.pszText;
        EXPECT_EQ(c.pszExpected, Bytes(str)) << c.pszText;
    }
    CString strChar("a.b.c");
    EXPECT_EQ(2, strChar.Replace('.', ','));
    EXPECT_EQ("a,b,c", Bytes(strChar));
}

TEST(StringTest, CaseChangesTouchAsciiOnly)
{
    CString str(GBK_TRAIL_LOWER "abc中文xyz" GBK_TRAIL_UPPER);
    // The first character ends in 61, the code of a, and has to survive MakeUpper while the
    // single-byte letters change.
    str.MakeUpper();
    EXPECT_EQ(GBK_TRAIL_LOWER "ABC中文XYZ" GBK_TRAIL_UPPER, Bytes(str));
    // The reverse check: the last character ends in 41, the code of A, and MakeLower must not
    // touch it.
    str.MakeLower();
    EXPECT_EQ(GBK_TRAIL_LOWER "abc中文xyz" GBK_TRAIL_UPPER, Bytes(str));

    // Trail bytes 0x61..0x7A seen in real characters: 坅 88 61, 弝 8F 79, 晀 95 71.
    CString strChinese("坅弝晀");
    // Stops the test if the literal does not have the expected trail bytes, since the check after
    // MakeUpper would then prove nothing.
    ASSERT_EQ("\x88\x61\x8F\x79\x95\x71", Bytes(strChinese));
    strChinese.MakeUpper();
    EXPECT_EQ("\x88\x61\x8F\x79\x95\x71", Bytes(strChinese));
}

TEST(StringTest, MakeReverseKeepsCharactersWhole)
{
    CString str("ab中c" GBK_TRAIL_BSLASH);
    // Reversing plain bytes would turn 95 5C into 5C 95. The order of the characters is reversed,
    // but the two bytes of each stay in order.
    str.MakeReverse();
    EXPECT_EQ(GBK_TRAIL_BSLASH "c中ba", Bytes(str));
    CString strOne("x");
    strOne.MakeReverse();
    EXPECT_EQ("x", Bytes(strOne));
}

TEST(StringTest, InsertAndDelete)
{
    struct Case
    {
        const char* pszText;
        bool bInsert;
        int nIndex;
        const char* pszArg; // insert: text; delete: count in pszArg[0] - '0'
        const char* pszExpected;
    };
    // Indexes are clamped to the text: inserting at -5 goes to the front and at 99 to the end, and
    // deleting at -1 starts at 0. Positions and delete counts are bytes, so removing 文 from "中文表"
    // takes index 2 and count 2.
    const Case cases[] = {
        {"中文", true, 2, "和", "中和文"},   {"abc", true, -5, "x", "xabc"},      {"abc", true, 99, "x", "abcx"},
        {"abc", true, 1, "", "abc"},         {"abcdef", false, 1, "2", "adef"},   {"abcdef", false, 4, "9", "abcd"},
        {"abcdef", false, 6, "1", "abcdef"}, {"abcdef", false, -1, "1", "bcdef"}, {"abcdef", false, 2, "0", "abcdef"},
        {"中文表", false, 2, "2", "中表"},
    };
    for (const Case& c : cases)
    {
        CString str(c.pszText);
        // Delete counts are written as one digit, so '9' - '0' gives 9 and the table can hold 0 to
        // 9. Both operations return the new length, also when nothing changed.
        int nLen = c.bInsert ? str.Insert(c.nIndex, c.pszArg) : str.Delete(c.nIndex, c.pszArg[0] - '0');
        EXPECT_EQ(c.pszExpected, Bytes(str)) << c.pszText << " at " << c.nIndex;
        EXPECT_EQ(str.GetLength(), nLen);
    }
    CString strChar("ac");
    EXPECT_EQ(3, strChar.Insert(1, 'b'));
    EXPECT_EQ("abc", Bytes(strChar));
}

TEST(StringTest, Trimming)
{
    struct Case
    {
        const char* pszText;
        const char* pszOp;
        const char* pszArg;
        const char* pszExpected;
    };
    // The last byte alone does not tell what to trim on the right: in "x" followed by 95 5C it
    // equals a backslash but belongs to a character. Whether a byte is a trail byte depends on the
    // bytes before it. Set arguments are compared by whole characters, so trimming "中中文a中" with
    // the set "中a" leaves "文".
    const Case cases[] = {
        {" \t\r\n 中文 \v\f ", "Trim", nullptr, "中文"},
        {"  a b  ", "TrimLeft", nullptr, "a b  "},
        {"  a b  ", "TrimRight", nullptr, "  a b"},
        {"   ", "Trim", nullptr, ""},
        // The full-width space is a character of the text, not white space;
        // ASCII white space around it goes.
        {GBK_FULL_SPACE "中文" GBK_FULL_SPACE, "Trim", nullptr, GBK_FULL_SPACE "中文" GBK_FULL_SPACE},
        {" \t" GBK_FULL_SPACE "中文" GBK_FULL_SPACE "\r\n", "Trim", nullptr, GBK_FULL_SPACE "中文" GBK_FULL_SPACE},
        {"中 " GBK_FULL_SPACE " ", "TrimRight", nullptr, "中 " GBK_FULL_SPACE},
        // A trail byte is not the character trimmed.
        {"x" GBK_TRAIL_BSLASH, "TrimRightChar", "\\", "x" GBK_TRAIL_BSLASH},
        {"x" GBK_TRAIL_BSLASH "\\\\", "TrimRightChar", "\\", "x" GBK_TRAIL_BSLASH},
        {"@@" GBK_TRAIL_AT "@", "TrimChar", "@", GBK_TRAIL_AT},
        {GBK_TRAIL_AT "@@", "TrimRightSet", "@\\", GBK_TRAIL_AT},
        {"**中**", "TrimLeftChar", "*", "中**"},
        {"中中文a中", "TrimLeftSet", "中", "文a中"},
        {"中中文a中", "TrimSet", "中a", "文"},
        {GBK_FULL_SPACE "数据" GBK_FULL_SPACE, "TrimSet", GBK_FULL_SPACE, "数据"},
    };
    for (const Case& c : cases)
    {
        CString str(c.pszText);
        std::string strOp = c.pszOp;
        // The plain names trim white space, those ending in Char pass one byte, and those ending
        // in Set pass the whole string as a set.
        if (strOp == "Trim")
            str.Trim();
        else if (strOp == "TrimLeft")
            str.TrimLeft();
        else if (strOp == "TrimRight")
            str.TrimRight();
        else if (strOp == "TrimRightChar")
            str.TrimRight(c.pszArg[0]);
        else if (strOp == "TrimLeftChar")
            str.TrimLeft(c.pszArg[0]);
        else if (strOp == "TrimChar")
            str.Trim(c.pszArg[0]);
        else if (strOp == "TrimRightSet")
            str.TrimRight(c.pszArg);
        else if (strOp == "TrimLeftSet")
            str.TrimLeft(c.pszArg);
        else
            str.Trim(c.pszArg);
        EXPECT_EQ(c.pszExpected, Bytes(str)) << strOp << " on a text of " << strlen(c.pszText) << " bytes";
    }
}

TEST(StringTest, Format)
{
    CString str;
    str.Format("%s %d %.2f", "中文", 42, 3.14159);
    EXPECT_EQ("中文 42 3.14", Bytes(str));

    // The suffixes L and u give each argument the type its specifier reads. 4000000000 does not
    // fit a signed 32-bit int, so it also shows that %u is read as unsigned.
    str.Format("%ld|%u|%x|%X|%c|%%|%05d|%-3s|", -7L, 4000000000u, 255, 255, 'Z', 12, "a");
    EXPECT_EQ("-7|4000000000|ff|FF|Z|%|00012|a  |", Bytes(str));

    // Covers the Microsoft I64 prefix as well as the standard ll. The last value is above the
    // signed 64-bit maximum, so it comes out right only as unsigned.
    str.Format("%I64d %lld %I64u", -9000000000000LL, 9000000000000LL, 18000000000000000000ULL);
    EXPECT_EQ("-9000000000000 9000000000000 18000000000000000000", Bytes(str));

    CString strArg("行情");
    str.Format("[%s]", (LPCTSTR)strArg);
    EXPECT_EQ("[行情]", Bytes(str));

    // Longer than any first guess of a buffer.
    std::string strLong(3000, 'q');
    str.Format("<%s>%d", strLong.c_str(), 1);
    // The result has 3003 bytes: the 3000 letters, two brackets and the digit.
    EXPECT_EQ("<" + strLong + ">1", Bytes(str));

    // The format may be the string itself.
    CString strSelf("%d-%d");
    // The format pointer leads into the buffer that receives the result, so the output must be
    // complete before the old text is overwritten or released.
    strSelf.Format(strSelf, 1, 2);
    EXPECT_EQ("1-2", Bytes(strSelf));

    CString strAppend("x=");
    strAppend.AppendFormat("%d", 5);
    EXPECT_EQ("x=5", Bytes(strAppend));

    // An empty format (read from somewhere) gives an empty string.
    CString strEmptyFormat;
    // str still holds the text of an earlier call, so this also shows that the old content does
    // not survive an empty format.
    str.Format(strEmptyFormat, 0);
    EXPECT_TRUE(str.IsEmpty());
}

TEST(StringTest, BufferAccess)
{
    CString str;
    char* pBuffer = str.GetBuffer(10);
    strcpy(pBuffer, "hello");
    // Writing through the pointer does not update the stored length. Without an argument,
    // ReleaseBuffer finds it from the terminator that strcpy wrote.
    str.ReleaseBuffer();
    EXPECT_EQ("hello", Bytes(str));
    EXPECT_EQ(5, str.GetLength());

    str.GetBuffer(0);
    // An explicit length cuts the text there: "hello" becomes "hel".
    str.ReleaseBuffer(3);
    EXPECT_EQ("hel", Bytes(str));

    // Writing through the buffer of a shared string leaves the copy alone.
    CString strCopy(str);
    // str and strCopy share one buffer at this point, so GetBuffer must separate them before
    // handing out a writable pointer.
    char* pWrite = str.GetBuffer(0);
    pWrite[0] = 'H';
    str.ReleaseBuffer();
    EXPECT_EQ("Hel", Bytes(str));
    EXPECT_EQ("hel", Bytes(strCopy));

    // The length is 5 at once, before anything is written. The text needs 2 + 2 + 1 bytes, and
    // memcpy copies no terminator, so the length is passed to ReleaseBuffer explicitly.
    char* pSet = str.GetBufferSetLength(5);
    EXPECT_EQ(5, str.GetLength());
    memcpy(pSet, "中文!", 5);
    str.ReleaseBuffer(5);
    EXPECT_EQ("中文!", Bytes(str));

    // GetBuffer keeps the text, and a larger buffer can be shrunk again.
    CString strGrow("abc");
    char* pGrow = strGrow.GetBuffer(100);
    EXPECT_STREQ("abc", pGrow);
    // strcat looks for the terminator of the old text, so GetBuffer has to keep both the text and
    // its end when it enlarges the buffer.
    strcat(pGrow, "def");
    strGrow.ReleaseBuffer(-1);
    strGrow.FreeExtra();
    EXPECT_EQ("abcdef", Bytes(strGrow));
    // Appending right after the spare room was given back makes the string grow again.
    strGrow += "g";
    EXPECT_EQ("abcdefg", Bytes(strGrow));

    // A locked buffer is never shared.
    CString strLocked("locked");
    char* pLocked = strLocked.LockBuffer();
    CString strOther(strLocked);
    // Copying a locked string must duplicate the text. With a shared buffer, the write through
    // pLocked below would show up in strOther.
    EXPECT_NE((LPCTSTR)strOther, (LPCTSTR)strLocked);
    pLocked[0] = 'L';
    EXPECT_EQ("Locked", Bytes(strLocked));
    EXPECT_EQ("locked", Bytes(strOther));
    strLocked.UnlockBuffer();
    // Once unlocked, the string takes part in sharing again.
    CString strShared(strLocked);
    EXPECT_EQ((LPCTSTR)strShared, (LPCTSTR)strLocked);
}

TEST(StringTest, Tokenize)
{
    CString str(",a," GBK_TRAIL_BSLASH ",,中文,");
    std::vector<std::string> tokens;
    int nPos = 0;
    // nPos carries the state between calls, and -1 means that no token was left, so the string
    // returned with it is not stored. Leading separators and runs of them are skipped, which is
    // why no empty tokens appear.
    for (CString strToken = str.Tokenize(",", nPos); nPos != -1; strToken = str.Tokenize(",", nPos))
        tokens.push_back(Bytes(strToken));
    EXPECT_EQ((std::vector<std::string>{"a", GBK_TRAIL_BSLASH, "中文"}), tokens);

    // Separators that are trail bytes of a character are not separators.
    CString strPath("x\\" GBK_TRAIL_BSLASH "\\y");
    tokens.clear();
    // The loop above left nPos at -1, so it has to be set back before another string is split.
    nPos = 0;
    for (CString strToken = strPath.Tokenize("\\", nPos); nPos != -1; strToken = strPath.Tokenize("\\", nPos))
        tokens.push_back(Bytes(strToken));
    // "y" has no separator behind it and is still delivered: nPos becomes -1 only on the call
    // after the last token.
    EXPECT_EQ((std::vector<std::string>{"x", GBK_TRAIL_BSLASH, "y"}), tokens);
}

TEST(StringTest, ExtractSubString)
{
    struct Case
    {
        const char* pszFull;
        int nIndex;
        char chSep;
        BOOL bResult;
        const char* pszExpected;
    };
    // Indexes count from 0, and empty fields count, unlike in Tokenize. "a\n" has an empty field 1
    // and returns TRUE, while field 3 of "a\nb\nc" does not exist and returns FALSE. Both leave an
    // empty string, so only the return value tells them apart.
    const Case cases[] = {
        {"a\nb\nc", 0, '\n', TRUE, "a"},
        {"a\nb\nc", 2, '\n', TRUE, "c"},
        {"a\nb\nc", 3, '\n', FALSE, ""},
        {"a\n", 1, '\n', TRUE, ""},
        {"x\\" GBK_TRAIL_BSLASH "\\y", 1, '\\', TRUE, GBK_TRAIL_BSLASH},
        {"x\\" GBK_TRAIL_BSLASH "\\y", 2, '\\', TRUE, "y"},
        {GBK_TRAIL_AT "|b", 0, '|', TRUE, GBK_TRAIL_AT},
        {"", 0, '|', TRUE, ""},
        {"abc", -1, '|', FALSE, ""},
    };
    for (const Case& c : cases)
    {
        // Starts with text in it to show that the output is cleared on failure too.
        CString str("previous");
        EXPECT_EQ(c.bResult, AfxExtractSubString(str, c.pszFull, c.nIndex, c.chSep)) << c.nIndex;
        EXPECT_EQ(c.pszExpected, Bytes(str)) << c.nIndex;
    }
}

TEST(StringTest, FormatStrings)
{
    CString str;
    LPCTSTR rglpsz[2] = {"上海", "北京"};
    // %1 stands for rglpsz[0] and may appear more than once. %3 is beyond the two strings passed
    // and stays as written.
    AfxFormatStrings(str, "从%1到%2，再回%1；%3不变", rglpsz, 2);
    EXPECT_EQ("从上海到北京，再回上海；%3不变", Bytes(str));
}

TEST(StringTest, LoadStringFromTheResourceModule)
{
    CString str("unchanged");
    // The later checks need the program's string table, so the test stops here if it cannot be
    // read.
    ASSERT_TRUE(str.LoadString(IDS_TEST_CHINESE));
    EXPECT_EQ("中文字符串：行情", Bytes(str));

    // Windows stores string resources in blocks of 16 ids. 61001 / 16 is 3812 and 61040 / 16 is
    // 3815, so this id is in a different block.
    EXPECT_TRUE(str.LoadString(IDS_TEST_OTHER_BLOCK));
    EXPECT_EQ("Another block", Bytes(str));

    // A missing id in a block that exists, and a block that does not.
    EXPECT_FALSE(str.LoadString(IDS_TEST_MISSING));
    EXPECT_FALSE(str.LoadString(12345));
    // Failed loads leave the earlier text in place.
    EXPECT_EQ("Another block", Bytes(str));

    // The pointer carries a small id instead of an address. The constructor has to notice this and
    // load the string, not read from that address.
    CString strById((LPCTSTR)MAKEINTRESOURCE(IDS_TEST_CHINESE));
    EXPECT_EQ("中文字符串：行情", Bytes(strById));

    CString strNumber;
    strNumber.Format(IDS_TEST_FORMAT_NUMBER, 7);
    EXPECT_EQ("数量 7 个", Bytes(strNumber));

    CString strTwo;
    AfxFormatString2(strTwo, IDS_TEST_FORMAT2, "甲", "乙");
    EXPECT_EQ("从甲到乙", Bytes(strTwo));
    CString strOne;
    // With only one string given, %2 stays in the text.
    AfxFormatString1(strOne, IDS_TEST_FORMAT2, "甲");
    EXPECT_EQ("从甲到%2", Bytes(strOne));

    // Another resource module without the string: the explicit form fails there,
    // the plain form goes on along the chain to the program's own table.
    HINSTANCE hOld = AfxGetResourceHandle();
    HINSTANCE hFramework = GetModuleHandleW(L"Framework.dll");
    AfxSetResourceHandle(hFramework);
    CString strElsewhere;
    EXPECT_FALSE(strElsewhere.LoadString(hFramework, IDS_TEST_CHINESE));
    EXPECT_TRUE(strElsewhere.LoadString(IDS_TEST_CHINESE));
    EXPECT_EQ("中文字符串：行情", Bytes(strElsewhere));
    // Naming the program's module explicitly works even while the current handle points to the
    // other module.
    EXPECT_TRUE(strElsewhere.LoadString(hOld, IDS_TEST_CHINESE));
    // Null brings back the program's own module as the current one, so the switch does not leak
    // into tests that run later.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), AfxGetResourceHandle());
    EXPECT_TRUE(strElsewhere.LoadString(IDS_TEST_CHINESE));
}
