// CBoundedReader: every read at the end of its buffer, one byte short, on an
// empty buffer, texts without their terminator, and the same reads on buffers
// that end right before a page the process may not touch (a read one byte too
// far would fault there).
#include "BoundedReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Two pages: the first readable, the second PAGE_NOACCESS. Bytes placed at the
// end of the first page end right at the guard.
class CGuardPage
{
public:
    CGuardPage()
    {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        m_nPage = info.dwPageSize;
        m_pBase = static_cast<BYTE*>(::VirtualAlloc(NULL, 2 * m_nPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD dwOld = 0;
        MEMORY_BASIC_INFORMATION guard = {};
        // Ready when the system reports the second page as not accessible.
        m_bReady = m_pBase != NULL && ::VirtualProtect(m_pBase + m_nPage, m_nPage, PAGE_NOACCESS, &dwOld) &&
                   ::VirtualQuery(m_pBase + m_nPage, &guard, sizeof(guard)) == sizeof(guard) &&
                   guard.Protect == PAGE_NOACCESS;
    }
    ~CGuardPage()
    {
        if (m_pBase != NULL)
            ::VirtualFree(m_pBase, 0, MEM_RELEASE);
    }
    bool IsReady() const { return m_bReady; }
    // A copy of the bytes whose last byte is the last one before the guard.
    const BYTE* Place(const std::vector<BYTE>& bytes)
    {
        BYTE* p = m_pBase + m_nPage - bytes.size();
        if (!bytes.empty())
            memcpy(p, bytes.data(), bytes.size());
        return p;
    }

private:
    BYTE* m_pBase = NULL;
    size_t m_nPage = 0;
    bool m_bReady = false;
};

// One kind of read: the bytes it takes whole, and the read itself, which also
// checks the value it got when it succeeded (and 0 or empty when it failed).
struct ReadCase
{
    const char* pszName;
    std::vector<BYTE> bytes;
    std::function<bool(CBoundedReader&, bool bExpectOk)> read;
};

std::vector<ReadCase> ReadCases()
{
    return {
        {"u8",
         {0xA5},
         [](CBoundedReader& r, bool bOk)
         {
             BYTE by = 0x11;
             bool b = r.ReadU8(by);
             EXPECT_EQ(bOk ? 0xA5 : 0, by);
             return b;
         }},
        {"u16",
         {0x34, 0x12},
         [](CBoundedReader& r, bool bOk)
         {
             WORD w = 0x1111;
             bool b = r.ReadU16(w);
             EXPECT_EQ(bOk ? 0x1234 : 0, w);
             return b;
         }},
        {"i16",
         {0xFE, 0xFF},
         [](CBoundedReader& r, bool bOk)
         {
             short n = 7;
             bool b = r.ReadI16(n);
             EXPECT_EQ(bOk ? -2 : 0, n);
             return b;
         }},
        {"u32",
         {0x78, 0x56, 0x34, 0x12},
         [](CBoundedReader& r, bool bOk)
         {
             DWORD dw = 7;
             bool b = r.ReadU32(dw);
             EXPECT_EQ(bOk ? 0x12345678u : 0u, dw);
             return b;
         }},
        {"i32",
         {0xFE, 0xFF, 0xFF, 0xFF},
         [](CBoundedReader& r, bool bOk)
         {
             INT32 n = 7;
             bool b = r.ReadI32(n);
             EXPECT_EQ(bOk ? -2 : 0, n);
             return b;
         }},
        {"bytes",
         {1, 2, 3},
         [](CBoundedReader& r, bool bOk)
         {
             BYTE buffer[3] = {9, 9, 9};
             bool b = r.ReadBytes(buffer, 3);
             EXPECT_EQ(bOk ? 1 : 9, buffer[0]); // nothing copied when it does not fit
             EXPECT_EQ(bOk ? 3 : 9, buffer[2]);
             return b;
         }},
        {"record",
         {1, 0, 2, 0, 0, 0},
         [](CBoundedReader& r, bool bOk)
         {
#pragma pack(push, 1)
             struct Record
             {
                 WORD w;
                 DWORD dw;
             } record = {5, 5};
#pragma pack(pop)
             bool b = r.ReadRecord(record);
             EXPECT_EQ(bOk ? 1 : 5, record.w);
             EXPECT_EQ(bOk ? 2u : 5u, record.dw);
             return b;
         }},
        {"skip", {0, 0, 0, 0, 0}, [](CBoundedReader& r, bool) { return r.Skip(5); }},
        {"text",
         {'a', 'b', 0},
         [](CBoundedReader& r, bool bOk)
         {
             const char* psz = "x";
             size_t n = 9;
             bool b = r.ReadText(psz, n);
             EXPECT_EQ(bOk ? 2u : 0u, n);
             EXPECT_EQ(bOk, psz != NULL);
             if (bOk && psz != NULL)
             {
                 EXPECT_EQ(std::string("ab"), std::string(psz, n));
             }
             return b;
         }},
        {"wide text",
         {'a', 0, 'b', 0, 0, 0},
         [](CBoundedReader& r, bool bOk)
         {
             std::wstring str = L"<";
             bool b = r.ReadWideText(&str);
             EXPECT_EQ(bOk ? std::wstring(L"<ab") : std::wstring(L"<"), str);
             return b;
         }},
    };
}

// Reads at an offset: the bytes up to the end of the field.
std::vector<ReadCase> OffsetCases()
{
    return {
        {"u16 at 1",
         {0xEE, 0x34, 0x12},
         [](CBoundedReader& r, bool bOk)
         {
             WORD w = 7;
             bool b = r.ReadU16At(1, w);
             EXPECT_EQ(bOk ? 0x1234 : 0, w);
             return b;
         }},
        {"u32 at 2",
         {0xEE, 0xEE, 0x78, 0x56, 0x34, 0x12},
         [](CBoundedReader& r, bool bOk)
         {
             DWORD dw = 7;
             bool b = r.ReadU32At(2, dw);
             EXPECT_EQ(bOk ? 0x12345678u : 0u, dw);
             return b;
         }},
    };
}

std::vector<ReadCase> AllCases()
{
    std::vector<ReadCase> cases = ReadCases();
    for (ReadCase& c : OffsetCases())
        cases.push_back(c);
    return cases;
}

// The read succeeds on its bytes ending at the guard and leaves the reader at
// the end; a read of the same kind there fails without moving.
TEST(BoundedReaderTest, EachReadFitsExactlyAndFailsAtTheEnd)
{
    CGuardPage guard;
    ASSERT_TRUE(guard.IsReady());
    for (const ReadCase& c : ReadCases())
    {
        SCOPED_TRACE(c.pszName);
        CBoundedReader reader(guard.Place(c.bytes), c.bytes.size());
        EXPECT_TRUE(c.read(reader, true));
        EXPECT_TRUE(reader.IsAtEnd());
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_FALSE(c.read(reader, false));
        EXPECT_EQ(c.bytes.size(), reader.GetPosition());
        EXPECT_TRUE(reader.HasFailed());
    }
    // Reads at an offset whose field ends at the guard: the position stays.
    for (const ReadCase& c : OffsetCases())
    {
        SCOPED_TRACE(c.pszName);
        CBoundedReader reader(guard.Place(c.bytes), c.bytes.size());
        EXPECT_TRUE(c.read(reader, true));
        EXPECT_EQ(0u, reader.GetPosition());
        EXPECT_FALSE(reader.HasFailed());
    }
}

// One byte short (for a text: its terminator missing) before the guard.
TEST(BoundedReaderTest, EachReadOneByteShortFailsWithoutMoving)
{
    CGuardPage guard;
    ASSERT_TRUE(guard.IsReady());
    for (const ReadCase& c : AllCases())
    {
        SCOPED_TRACE(c.pszName);
        std::vector<BYTE> shortBytes(c.bytes.begin(), c.bytes.end() - 1);
        CBoundedReader reader(guard.Place(shortBytes), shortBytes.size());
        EXPECT_FALSE(c.read(reader, false));
        EXPECT_EQ(0u, reader.GetPosition());
        EXPECT_TRUE(reader.HasFailed());
        EXPECT_EQ(shortBytes.size(), reader.GetRemaining());
    }
}

TEST(BoundedReaderTest, EachReadOnAnEmptyBufferFails)
{
    CGuardPage guard;
    ASSERT_TRUE(guard.IsReady());
    for (const ReadCase& c : AllCases())
    {
        SCOPED_TRACE(c.pszName);
        CBoundedReader atGuard(guard.Place({}), 0);
        EXPECT_FALSE(c.read(atGuard, false));
        EXPECT_TRUE(atGuard.HasFailed());
        CBoundedReader nothing(NULL, 16); // a null pointer is an empty buffer
        EXPECT_EQ(0u, nothing.GetLength());
        EXPECT_FALSE(c.read(nothing, false));
        EXPECT_EQ(0u, nothing.GetPosition());
    }
}

TEST(BoundedReaderTest, TextsWithoutTerminatorFail)
{
    struct TextCase
    {
        const char* pszName;
        std::vector<BYTE> bytes;
        bool bWide;
    };
    // clang-format off
    const TextCase cases[] = {
        { "no zero at all",          { 'a', 'b', 'c' },        false },
        { "one byte, not zero",      { 'a' },                  false },
        { "wide, no zero word",      { 'a', 0, 'b', 0 },       true  },
        { "wide, odd zero byte",     { 'a', 0, 0 },            true  },
        { "wide, zero byte at odd",  { 'a', 0, 'b', 0, 'c' },  true  },
    };
    // clang-format on
    CGuardPage guard;
    ASSERT_TRUE(guard.IsReady());
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CBoundedReader reader(guard.Place(c.bytes), c.bytes.size());
        if (c.bWide)
        {
            std::wstring str;
            EXPECT_FALSE(reader.ReadWideText(&str));
            EXPECT_TRUE(str.empty());
        }
        else
        {
            const char* psz = NULL;
            size_t n = 0;
            EXPECT_FALSE(reader.ReadText(psz, n));
        }
        EXPECT_EQ(0u, reader.GetPosition());
    }
}

// Texts one after another, an empty one among them; a wide text skipped.
TEST(BoundedReaderTest, TextsInARow)
{
    const BYTE bytes[] = {'n', 'a', 'm', 'e', 0, 0, 'c', 0, 'x', 0, 0, 0, 0xFF};
    CBoundedReader reader(bytes, sizeof(bytes));
    const char* psz = NULL;
    size_t n = 0;
    ASSERT_TRUE(reader.ReadText(psz, n));
    EXPECT_EQ(std::string("name"), std::string(psz, n));
    ASSERT_TRUE(reader.ReadText(psz, n));
    EXPECT_EQ(0u, n);
    ASSERT_TRUE(reader.ReadText(psz, n));
    EXPECT_EQ(std::string("c"), std::string(psz, n));
    EXPECT_TRUE(reader.ReadWideText(NULL)); // 'x', then the zero word
    EXPECT_EQ(12u, reader.GetPosition());
    EXPECT_FALSE(reader.ReadText(psz, n)); // 0xFF without a zero
    EXPECT_EQ(1u, reader.GetRemaining());
}

// A run of reads checked once: the flag stays set after a failed read, later
// reads that fit still read.
TEST(BoundedReaderTest, FailureIsSticky)
{
    const BYTE bytes[] = {1, 0, 2, 0, 0, 0, 3};
    CBoundedReader reader(bytes, sizeof(bytes));
    WORD w = 0;
    DWORD dw = 0;
    BYTE by = 0;
    reader.ReadU16(w);
    reader.ReadU32(dw);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_FALSE(reader.ReadU16(w));
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_TRUE(reader.ReadU8(by));
    EXPECT_EQ(3, by);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(0, w); // the failed read gave 0
    EXPECT_EQ(2u, dw);
}

TEST(BoundedReaderTest, SeekSkipAndAlign)
{
    const BYTE bytes[10] = {};
    CBoundedReader reader(bytes, sizeof(bytes));
    EXPECT_TRUE(reader.Skip(1));
    EXPECT_TRUE(reader.Align(4));
    EXPECT_EQ(4u, reader.GetPosition());
    EXPECT_TRUE(reader.Align(4)); // already there
    EXPECT_EQ(4u, reader.GetPosition());
    EXPECT_TRUE(reader.Skip(5));
    EXPECT_FALSE(reader.Align(4)); // 12 lies past the end
    EXPECT_EQ(9u, reader.GetPosition());
    EXPECT_TRUE(reader.Seek(10));
    EXPECT_TRUE(reader.IsAtEnd());
    EXPECT_FALSE(reader.Seek(11));
    EXPECT_EQ(10u, reader.GetPosition());
    EXPECT_TRUE(reader.Seek(0));
    EXPECT_FALSE(reader.Skip(11));
    EXPECT_EQ(0u, reader.GetPosition());
    EXPECT_TRUE(reader.CanRead(10));
    EXPECT_FALSE(reader.CanRead(11));
    // An offset far past the end must not wrap around.
    WORD w = 1;
    EXPECT_FALSE(reader.ReadU16At(size_t(-1), w));
    DWORD dw = 1;
    EXPECT_FALSE(reader.ReadU32At(size_t(-2), dw));
    EXPECT_EQ(0u, dw);
}
} // namespace
