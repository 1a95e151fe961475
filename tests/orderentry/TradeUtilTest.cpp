// The client's small helpers: fields, padding, trimming, key names, packed
// customer numbers, the customer check, one registry value and the version
// resource.
#include "TradeUtil.h"

#include "ClientTestSupport.h"
#include "ModalAnswerer.h"
#include "TradeLists.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

using namespace clienttest;

// Positions are byte offsets from 0 and n counts from 1. In "|1001|a|" the separators stand at 0,
// 5 and 7, so n = 2 gives 5. An n of 0, a negative n or one past the last separator gives -1.
TEST(TradeUtil, FindNthChar)
{
    struct Case
    {
        const char* m_pszText;
        char m_ch;
        int m_n;
        int m_nExpected;
    };
    // The last two rows rely on the literals being compiled to GBK, where a Chinese character
    // takes two bytes. A plain byte search would answer 1 for "亅|x|", the inside of the character.
    // The search has to step over both bytes, which puts the real separators at 2 and 4.
    const Case cases[] = {
        {"|1001|a|", '|', 1, 0},
        {"|1001|a|", '|', 2, 5},
        {"|1001|a|", '|', 3, 7},
        {"|1001|a|", '|', 4, -1},
        {"|1001|a|", '|', 0, -1},
        {"|1001|a|", '|', -2, -1},
        {"", '|', 1, -1},
        {"abc", '|', 1, -1},
        // The second byte of 亅 is '|': it is no separator.
        {"亅|x|", '|', 1, 2},
        {"亅|x|", '|', 2, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m_nExpected, Gf_FindNthChar(c.m_pszText, c.m_ch, c.m_n)) << c.m_pszText << " n=" << c.m_n;
    // A null text counts as one without separators.
    EXPECT_EQ(-1, Gf_FindNthChar(nullptr, '|', 1));
}

// Field n is the text between separators n - 1 and n, and it exists only if separator n closes it:
// "x|y" has "x" as field 1 and nothing as field 2. An empty field, a missing one and an n below 1
// all come back as "", so a caller can't tell them apart by the result.
TEST(TradeUtil, GetSepField)
{
    struct Case
    {
        const char* m_pszText;
        int m_n;
        const char* m_pszExpected;
    };
    const Case cases[] = {
        {"|1001|a|", 1, ""},
        {"|1001|a|", 2, "1001"},
        {"|1001|a|", 3, "a"},
        {"|1001|a|", 4, ""}, // no separator closes it
        {"x|y", 1, "x"},
        {"x|y", 2, ""},
        {"x|y", 0, ""},
        {"x|y", -1, ""},
        {"", 1, ""},
        {"a||b|", 2, ""},
        {"a||b|", 3, "b"},
        {"客户亅|合约|", 1, "客户亅"},
        {"客户亅|合约|", 2, "合约"},
    };
    for (const Case& c : cases)
    {
        char szOut[32];
        // The filler makes a missing terminator show up: without it the comparison would run on
        // into the Z characters.
        memset(szOut, 'Z', sizeof(szOut));
        // Both overloads must agree, the one that writes to the caller's array and the one that
        // takes no buffer.
        EXPECT_STREQ(c.m_pszExpected, Gf_GetSepField(c.m_pszText, szOut, '|', c.m_n)) << c.m_pszText << " " << c.m_n;
        EXPECT_STREQ(c.m_pszExpected, Gf_GetSepField(c.m_pszText, '|', c.m_n)) << c.m_pszText << " " << c.m_n;
    }
    // A field longer than the buffer is cut to fit, never inside a Chinese character.
    char szSmall[6];
    memset(szSmall, 'Z', sizeof(szSmall));
    EXPECT_STREQ("12345", Gf_GetSepField("123456789|", szSmall, '|', 1));
    EXPECT_STREQ("ab中", Gf_GetSepField("ab中文|", szSmall, '|', 1));
    EXPECT_STREQ("a中文", Gf_GetSepField("a中文x|", szSmall, '|', 1));
}

TEST(TradeUtil, PadLeftAndTrim)
{
    struct PadCase
    {
        const char* m_pszText;
        int m_nWidth;
        char m_chFill;
        const char* m_pszExpected;
    };
    // The width is exact, not a minimum: a longer text keeps its first characters, so "123456" at
    // width 5 becomes "12345", and width 0 empties the text.
    const PadCase pads[] = {
        {"12", 5, '0', "00012"}, {"123456", 5, '0', "12345"}, {"12345", 5, '0', "12345"},
        {"", 3, ' ', "   "},     {"ab", 0, '0', ""},
    };
    for (const PadCase& c : pads)
    {
        // The padding is done in this array, so it needs room for the width plus the terminator,
        // not just for the text it starts with.
        char szText[16];
        strcpy(szText, c.m_pszText);
        EXPECT_STREQ(c.m_pszExpected, Gf_PadLeft(szText, c.m_nWidth, c.m_chFill)) << c.m_pszText;
    }

    struct TrimCase
    {
        const char* m_pszText;
        const char* m_pszLeft;
        const char* m_pszRight;
        const char* m_pszField;
    };
    // Tabs are trimmed like blanks, while a blank between words stays. A text of nothing but
    // blanks and tabs becomes empty from either side.
    const TrimCase trims[] = {
        {"  a b \t", "a b \t", "  a b", "a b"}, {"\t \t", "", "", ""}, {"", "", "", ""}, {"x", "x", "x", "x"},
        {" 中 ", "中 ", " 中", "中"},
    };
    for (const TrimCase& c : trims)
    {
        char szText[16];
        strcpy(szText, c.m_pszText);
        EXPECT_STREQ(c.m_pszLeft, Gf_TrimLeft(szText)) << "[" << c.m_pszText << "]";
        // The text is copied in afresh before each call, so that no function is handed what the
        // one before it left in the array.
        strcpy(szText, c.m_pszText);
        EXPECT_STREQ(c.m_pszRight, Gf_TrimRight(szText)) << "[" << c.m_pszText << "]";
        strcpy(szText, c.m_pszText);
        EXPECT_STREQ(c.m_pszField, Gf_TrimField(szText)) << "[" << c.m_pszText << "]";
    }
}

TEST(TradeUtil, KeyNames)
{
    struct Case
    {
        UINT m_nKey;
        const char* m_pszName;
    };
    // Names are compared exactly, including the blanks around the bracketed ones. Codes 58 and 124
    // lie just past "9" (57) and F12 (123), so they catch a range that runs one too far. A code
    // without a name gives an empty string, not null.
    const Case cases[] = {
        {48, "0"},
        {57, "9"},
        {65, "A"},
        {90, "Z"},
        {112, "F1"},
        {123, "F12"},
        {3, " (Cancel) "},
        {13, " (Return) "},
        {34, " (Page Dawn) "},
        {37, " (Left Arrow) "},
        {40, " (Down Arrow) "},
        {96, " ([Extended]0) "},
        {105, " ([Extended]9) "},
        {106, " ([Extended]*) "},
        {111, " ([Extended]/) "},
        {144, " (Num Lock) "},
        {186, ";"},
        {192, "`"},
        {220, "\\"},
        {222, "'"},
        {255, " (WakeUp/ShutDown) "},
        // No name: the keypad separator and codes outside the table.
        {108, ""},
        {0, ""},
        {124, ""},
        {58, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.m_pszName, Gf_KeyName(c.m_nKey)) << c.m_nKey;
}

TEST(TradeUtil, PackClientNo)
{
    struct Case
    {
        const char* m_pszNumber;
        int m_nResult;
        std::vector<unsigned char> m_expected; // the 9 packed bytes (or the copy)
    };
    // Up to nine characters are copied as they are, letters included. From ten on only digits are
    // accepted and the result is nine bytes, with '+' filling what the number doesn't need: ten
    // digits leave three fillers, sixteen leave none. A letter in a long number gives -1, and
    // seventeen digits give -2.
    const Case cases[] = {
        {"123456789", 0, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
        {"abc", 0, {'a', 'b', 'c'}},
        {"1234567890", 0, {0x85, 0x23, 0x45, 0x67, 0x89, 0xA1, '+', '+', '+'}},
        {"12345678901", 0, {0xC6, 0x23, 0x45, 0x67, 0x89, 0xA1, 0x20, '+', '+'}},
        {"9999999999999999", 0, {0x88, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"1234a67890", -1, {}},
        {"12345678901234567", -2, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszNumber);
        char szOut[16];
        // A known filler shows whether a refused number wrote anything to the output.
        memset(szOut, 0x55, sizeof(szOut));
        EXPECT_EQ(c.m_nResult, PackClientNo(c.m_pszNumber, szOut));
        if (c.m_nResult != 0)
        {
            // Out is untouched.
            for (char ch : szOut)
                EXPECT_EQ(0x55, (unsigned char)ch);
            continue;
        }
        for (size_t i = 0; i < c.m_expected.size(); ++i)
            EXPECT_EQ(c.m_expected[i], (unsigned char)szOut[i]) << "byte " << i;
        // The terminator follows the last byte, at index 3 for "abc" and index 9 for a packed
        // number, so a caller's buffer needs at least ten bytes.
        EXPECT_EQ(0, szOut[c.m_expected.size()]);
    }
}

namespace
{
// The number is copied without a terminator of its own. A shorter one ends in the zeros set
// before, while one that fills the field has none, so code reading the record must stop at the
// field's size.
TradeCustomer Customer(const char* pszNumber)
{
    TradeCustomer customer;
    memset(&customer, 0, sizeof(customer));
    memcpy(customer.m_szCustomer, pszNumber, strnlen(pszNumber, sizeof(customer.m_szCustomer)));
    return customer;
}

// Builds a walk over a test's own list. The list and the counter are held by reference, so both
// must outlive the walk, and the visitor works on the real records, not on copies. The counter is
// only added to, so the caller sets it to 0 first.
TradeCustomerWalk WalkOf(std::vector<TradeCustomer>& customers, int* pnVisited = nullptr)
{
    return [&customers, pnVisited](const std::function<BOOL(TradeCustomer&)>& visit)
    {
        for (TradeCustomer& customer : customers)
        {
            if (pnVisited != nullptr)
                ++*pnVisited;
            if (visit(customer))
                break;
        }
        // The result is the size of the list, even when the visit stopped early.
        return (int)customers.size();
    };
}
}

TEST(TradeUtil, IsKnownCustomer)
{
    std::vector<TradeCustomer> customers = {Customer("  c001    "), Customer("C002"), Customer("1234567890")};
    std::vector<TradeCustomer> none;
    struct Case
    {
        const char* m_pszNumber;
        bool m_bEmptyList;
        BOOL m_bExpected;
        bool m_bBox;
    };
    const Case cases[] = {
        {"", false, FALSE, false},                                        // empty number
        {"*", true, TRUE, false},                                         // all customers, even without a list
        {"*xyz", false, TRUE, false},       {"c001", true, FALSE, false}, // empty list: no message
        {"c001", false, TRUE, false},                                     // blanks around the record's number
        {"C002", false, TRUE, false},       {"c002", false, FALSE, true}, // case counts
        {"1234567890", false, TRUE, false},                               // the record fills all 10 bytes
        {"c00", false, FALSE, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszNumber);
        // A new recorder for each case keeps the message box of one case from being counted in the
        // next.
        CModalRecorder recorder;
        CModalAnswerScope scope(&recorder);
        EXPECT_EQ(c.m_bExpected, Gf_IsKnownCustomer(c.m_pszNumber, WalkOf(c.m_bEmptyList ? none : customers)));
        if (c.m_bBox)
        {
            ASSERT_EQ(1u, recorder.m_boxes.size());
            EXPECT_STREQ("客户不存在", recorder.m_boxes[0].m_strText);
        }
        else
        {
            EXPECT_TRUE(recorder.m_boxes.empty());
        }
    }
    // The trimmed number stays in the record.
    EXPECT_EQ(0, memcmp(customers[0].m_szCustomer, "c001\0\0\0\0\0\0", 10));

    // The walk stops at the match.
    int nVisited = 0;
    EXPECT_TRUE(Gf_IsKnownCustomer("C002", WalkOf(customers, &nVisited)));
    // "C002" is the second of three records, so the third must not be visited.
    EXPECT_EQ(2, nVisited);
}

// Without a walk argument the check goes through the global list. As other code in the program can
// fill that list, the test empties it before and after.
TEST(TradeUtil, IsKnownCustomerChecksTheSharedCustomerList)
{
    g_CustomerList.RemoveAll();
    {
        CModalRecorder recorder;
        CModalAnswerScope scope(&recorder);
        EXPECT_FALSE(Gf_IsKnownCustomer("c9"));
        EXPECT_TRUE(recorder.m_boxes.empty());
    }
    g_CustomerList.AddTail(Customer("c1 "));
    g_CustomerList.AddTail(Customer(" c9"));
    {
        CModalRecorder recorder;
        CModalAnswerScope scope(&recorder);
        EXPECT_TRUE(Gf_IsKnownCustomer("c9"));
        EXPECT_FALSE(Gf_IsKnownCustomer("c5"));
        // The one box belongs to "c5". "c9" was found, and finding a customer shows nothing.
        ASSERT_EQ(1u, recorder.m_boxes.size());
        EXPECT_STREQ("客户不存在", recorder.m_boxes[0].m_strText);
    }
    // The blank before "c9" is gone from the list's own record, so this overload also trims in
    // place.
    EXPECT_EQ(0, memcmp(g_CustomerList.GetTail().m_szCustomer, "c9\0", 3));
    g_CustomerList.RemoveAll();
}

TEST(TradeUtil, RegistryValueWrittenAndReadBack)
{
    // The process id in the key name keeps test programs running at the same time out of each
    // other's key.
    const std::string strKey = "Software\\CantrelTest" + std::to_string(GetCurrentProcessId());
    // The destructor removes the key even when a failed ASSERT leaves the test early. Widening the
    // name character by character works only because it is plain ASCII.
    struct KeyCleanup
    {
        std::wstring m_strKey;
        ~KeyCleanup() { RegDeleteTreeW(HKEY_CURRENT_USER, m_strKey.c_str()); }
    } cleanup{std::wstring(strKey.begin(), strKey.end())};

    const DWORD dwHandle = 0x00123456;
    ASSERT_TRUE(
        Gf_WriteRegValue(HKEY_CURRENT_USER, strKey.c_str(), "hMainWnd", &dwHandle, REG_DWORD, sizeof(dwHandle)));
    // cbData goes in as the size of the buffer and comes back as the size of the value.
    DWORD dwRead = 0, dwType = 0, cbData = sizeof(dwRead);
    ASSERT_TRUE(Gf_ReadRegValue(HKEY_CURRENT_USER, strKey.c_str(), "hMainWnd", &dwRead, &dwType, &cbData));
    EXPECT_EQ(dwHandle, dwRead);
    EXPECT_EQ((DWORD)REG_DWORD, dwType);
    EXPECT_EQ(sizeof(DWORD), cbData);

    // A Chinese text comes back as the same GBK bytes.
    const char* pszText = "期货交易";
    ASSERT_TRUE(
        Gf_WriteRegValue(HKEY_CURRENT_USER, strKey.c_str(), "名称", pszText, REG_SZ, (DWORD)strlen(pszText) + 1));
    char szText[32];
    // The read before left 4 in cbData, so the size has to be set again or this text would not
    // fit.
    cbData = sizeof(szText);
    ASSERT_TRUE(Gf_ReadRegValue(HKEY_CURRENT_USER, strKey.c_str(), "名称", szText, &dwType, &cbData));
    EXPECT_STREQ(pszText, szText);
    EXPECT_EQ((DWORD)REG_SZ, dwType);

    // A missing value, or one larger than the buffer, leaves the buffer as it was.
    char szBuffer[4] = {'k', 'e', 'e', 'p'};
    // The buffer has no terminator, which is why it is checked with memcmp. The type pointer may
    // be null when the caller doesn't need the type.
    cbData = sizeof(szBuffer);
    EXPECT_FALSE(Gf_ReadRegValue(HKEY_CURRENT_USER, strKey.c_str(), "missing", szBuffer, nullptr, &cbData));
    EXPECT_EQ(0, memcmp(szBuffer, "keep", 4));
    cbData = sizeof(szBuffer);
    // The four Chinese characters take eight bytes in GBK and the terminator one more, so nine
    // bytes meet a buffer of four.
    EXPECT_FALSE(Gf_ReadRegValue(HKEY_CURRENT_USER, strKey.c_str(), "名称", szBuffer, nullptr, &cbData));
    EXPECT_EQ(0, memcmp(szBuffer, "keep", 4));
}

TEST(TradeUtil, VersionResourceOfTheProgram)
{
    // The program carries the client's version resource.
    CFileVersionInfo info(nullptr, "080404b0", "FileDescription");
    EXPECT_STREQ("Brevanta期货交易系统", info.m_strValue);
    EXPECT_STREQ("5.0.0.1", info.m_strFileVersion);
    EXPECT_STREQ("5.0.0.1", info.m_strProductVersion);

    CFileVersionInfo versionsOnly;
    // With no language block and no value name the read still succeeds, and only the version
    // numbers are filled in.
    EXPECT_TRUE(versionsOnly.ReadModule(nullptr, nullptr, nullptr));
    EXPECT_TRUE(versionsOnly.m_strValue.IsEmpty());
    EXPECT_STREQ("5.0.0.1", versionsOnly.m_strFileVersion);

    CFileVersionInfo missingKey(nullptr, "080404b0", "NoSuchValue");
    // An unknown value name empties that one text and leaves the version numbers readable.
    EXPECT_TRUE(missingKey.m_strValue.IsEmpty());
    EXPECT_STREQ("5.0.0.1", missingKey.m_strProductVersion);

    // A file without a version resource leaves every text empty.
    ProgramFolder folder;
    WriteFileBytes(folder.File(L"plain.txt"), "no resource here");
    CFileVersionInfo plain;
    // Here the read itself reports failure, unlike the unknown value name above.
    EXPECT_FALSE(plain.ReadFile(folder.FileText(L"plain.txt"), "080404b0", "FileDescription"));
    EXPECT_TRUE(plain.m_strValue.IsEmpty());
    EXPECT_TRUE(plain.m_strFileVersion.IsEmpty());
    EXPECT_TRUE(plain.m_strProductVersion.IsEmpty());
}
