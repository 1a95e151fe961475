// CArchive: the byte forms of numbers, strings, counts and objects (golden
// bytes), reading damaged and truncated data, buffering and text lines.
#include "Archive.h"
#include "Exception.h"
#include "File.h"
#include "MemFile.h"
#include "ObList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

// Stores values through a CArchive into a file held in memory, compares the bytes with ones
// spelled out by hand, and loads them back whole, in small pieces or cut short. StoreBytes and
// LoadCause carry most tests: one returns the bytes a callback stored, the other the cause of the
// archive exception a callback met. The small serializable classes supply the objects; two of them
// count their live instances, which shows what a failed load left behind. The golden bytes depend
// on the order of writing, because classes and objects share one run of index numbers, and later
// references use those numbers. The last tests turn to direction, buffering, text lines, closing
// and real files.
typedef std::vector<BYTE> Bytes;

namespace
{
// Helpers to spell golden bytes.
Bytes operator+(Bytes a, const Bytes& b)
{
    // The left operand is taken by value, so a long sum of pieces extends its own copy and leaves
    // the named pieces unchanged.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The terminating zero is left out, since archived text carries a length or nothing at all.
Bytes Text(const char* psz)
{
    return Bytes(psz, psz + strlen(psz));
}

// Low byte first: 0x8003 becomes 03 80.
Bytes U16(WORD w)
{
    return Bytes{(BYTE)w, (BYTE)(w >> 8)};
}

// A text with its one-byte length prefix.
Bytes U8Text(const char* psz)
{
    // One byte can give a length up to 254; 0xFF in its place announces a longer prefix.
    return Bytes{(BYTE)strlen(psz)} + Text(psz);
}

// Low byte first: 0x11223344 becomes 44 33 22 11.
Bytes U32(DWORD dw)
{
    return Bytes{(BYTE)dw, (BYTE)(dw >> 8), (BYTE)(dw >> 16), (BYTE)(dw >> 24)};
}

// Turns bytes into text so that a failed comparison prints both sides readably. The buffer of four
// takes two digits, a space and the zero.
std::string Hex(const Bytes& bytes)
{
    std::string str;
    char sz[4];
    for (BYTE by : bytes)
    {
        sprintf(sz, "%02X ", by);
        str += sz;
    }
    return str;
}

// A file over a byte vector that can hand out its data in small pieces, as a
// pipe or socket would, and counts what the archive asks of it.
class CArcTestFile : public CFile
{
public:
    CArcTestFile() {}
    explicit CArcTestFile(const Bytes& data, UINT nMaxChunk = 0xFFFFFFFF) : m_data(data), m_nMaxChunk(nMaxChunk) {}

    Bytes m_data;
    DWORD m_nPos = 0;
    // The most bytes one Read hands out. The default sets no limit, and 1 makes the archive ask
    // again for each byte.
    UINT m_nMaxChunk = 0xFFFFFFFF;
    int m_nFlushCount = 0;
    int m_nWriteCount = 0;
    // The archive takes this path into its exceptions, where the tests look for it.
    CString m_strPath = "C:\\test\\archive.dat";

    // A request is cut first to what is left and then to the chunk size, so a short count does not
    // mean the end of the data. With 10 bytes left and a chunk of 3, asking for 8 gives 3. Only at
    // the end is the result 0.
    virtual UINT Read(void* lpBuf, UINT nCount) override
    {
        UINT nLeft = (UINT)m_data.size() - m_nPos;
        if (nCount > nLeft)
            nCount = nLeft;
        if (nCount > m_nMaxChunk)
            nCount = m_nMaxChunk;
        if (nCount > 0)
            memcpy(lpBuf, m_data.data() + m_nPos, nCount);
        m_nPos += nCount;
        return nCount;
    }
    virtual void Write(const void* lpBuf, UINT nCount) override
    {
        ++m_nWriteCount;
        // The vector grows only when the write runs past its end; otherwise the bytes at the
        // position are overwritten.
        if (m_nPos + nCount > m_data.size())
            m_data.resize(m_nPos + nCount);
        if (nCount > 0)
            memcpy(m_data.data() + m_nPos, lpBuf, nCount);
        m_nPos += nCount;
    }
    virtual LONG Seek(LONG lOff, UINT nFrom) override
    {
        LONG lBase = nFrom == CFile::begin ? 0 : nFrom == CFile::current ? (LONG)m_nPos : (LONG)m_data.size();
        // A seek to before the start is reported as a test failure here, because the cast to DWORD
        // below would turn it into a huge position.
        EXPECT_GE(lBase + lOff, 0);
        m_nPos = (DWORD)(lBase + lOff);
        return (LONG)m_nPos;
    }
    virtual DWORD GetPosition() const override { return m_nPos; }
    virtual DWORD GetLength() const override { return (DWORD)m_data.size(); }
    virtual void Flush() override { ++m_nFlushCount; }
    // Closing does nothing, so the bytes stay readable after the archive has finished with the
    // file.
    virtual void Close() override {}
    virtual void Abort() override {}
    virtual CString GetFilePath() const override { return m_strPath; }
};

// Runs fnStore on a storing archive and returns what reached the file. The file is declared first
// and so outlives the archive, even when fnStore throws and the archive is destroyed on the way
// out.
Bytes StoreBytes(const std::function<void(CArchive&)>& fnStore, int nBufSize = 4096)
{
    CArcTestFile file;
    CArchive ar(&file, CArchive::store, nBufSize);
    fnStore(ar);
    // Without this the last bytes would still be in the archive's buffer when the file's data is
    // copied for the return.
    ar.Close();
    return file.m_data;
}

// The cause of the archive exception fnLoad throws; -1 when it throws none.
int LoadCause(const Bytes& data, const std::function<void(CArchive&)>& fnLoad, UINT nMaxChunk = 0xFFFFFFFF)
{
    CArcTestFile file(data, nMaxChunk);
    CArchive ar(&file, CArchive::load);
    try
    {
        fnLoad(ar);
    }
    catch (CArchiveException* e)
    {
        // The cause has to be copied out first, as Delete frees the exception.
        int nCause = e->m_cause;
        e->Delete();
        // Abort lets go of the file without flushing, so the archive's destructor does nothing
        // more after the failure. Exceptions of other types are not caught and reach the caller.
        ar.Abort();
        return nCause;
    }
    return -1;
}

// Test classes, declared in this EXE.

class CArcTestItem : public CObject
{
    DECLARE_SERIAL(CArcTestItem)
public:
    // The default value lets the class be created without arguments when an archive reads one.
    CArcTestItem(int nValue = 0) : m_nValue(nValue) { ++s_nLive; }
    virtual ~CArcTestItem() override { --s_nLive; }
    virtual void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_nValue;
        else
            ar >> m_nValue;
    }
    int m_nValue;
    // Counts the instances alive, including those a test keeps on the stack. A count of 0 after a
    // failed load means that nothing was leaked.
    static int s_nLive;
};
int CArcTestItem::s_nLive = 0;

// A second class with a different layout, so that a list can mix classes and a read can ask for
// the wrong one.
class CArcTestOther : public CObject
{
    DECLARE_SERIAL(CArcTestOther)
public:
    CArcTestOther() { ++s_nLive; }
    virtual ~CArcTestOther() override { --s_nLive; }
    virtual void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_wCode << m_strName;
        else
            ar >> m_wCode >> m_strName;
    }
    WORD m_wCode = 0;
    CString m_strName;
    static int s_nLive;
};
int CArcTestOther::s_nLive = 0;

// Owns the objects of its list (each once, however often it is listed).
class CArcTestOwner : public CObject
{
    DECLARE_SERIAL(CArcTestOwner)
public:
    virtual ~CArcTestOwner() override
    {
        // The set reduces repeated pointers to one, so an object listed twice is deleted once.
        // NULL may be in it too, and deleting NULL does nothing.
        std::set<CObject*> owned;
        for (POSITION pos = m_list.GetHeadPosition(); pos != NULL;)
            owned.insert(m_list.GetNext(pos));
        for (CObject* pObject : owned)
            delete pObject;
    }
    virtual void Serialize(CArchive& ar) override { m_list.Serialize(ar); }
    CObList m_list;
};

// Points to another object and so can form a cycle. It does not own m_pNext; a test deletes each
// node itself.
class CArcTestNode : public CObject
{
    DECLARE_SERIAL(CArcTestNode)
public:
    virtual void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_nId << m_pNext;
        else
            ar >> m_nId >> m_pNext;
    }
    int m_nId = 0;
    CObject* m_pNext = NULL;
};

// Reads its older schema 1 without the second field.
class CArcTestVersioned : public CObject
{
    DECLARE_SERIAL(CArcTestVersioned)
public:
    virtual void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            ar << m_nFirst << m_nSecond;
            return;
        }
        // The schema can be taken only once for each object, so it is kept in a member before it
        // is tested and for the test to see.
        m_nSchemaSeen = ar.GetObjectSchema();
        ar >> m_nFirst;
        // Schema 1 data ends after the first field. Reading a second one would take bytes of
        // whatever follows, so m_nSecond keeps its 0.
        if (m_nSchemaSeen >= 2)
            ar >> m_nSecond;
    }
    int m_nFirst = 0;
    int m_nSecond = 0;
    UINT m_nSchemaSeen = 0;
};

// Writes no data of its own and only notes the archive's document pointer when it is serialized.
class CArcTestDocReader : public CObject
{
    DECLARE_SERIAL(CArcTestDocReader)
public:
    virtual void Serialize(CArchive& ar) override { m_pDocumentSeen = ar.m_pDocument; }
    CObject* m_pDocumentSeen = NULL;
};

// Can be created by name but has no schema, so the archive must refuse to write or read it.
class CArcTestNotSerial : public CObject
{
    DECLARE_DYNCREATE(CArcTestNotSerial)
};
}

// The last argument is the schema number found in the golden bytes, so changing one changes the
// expected data. VERSIONABLE_SCHEMA lets a class receive older schemas; without it a differing
// number is refused with badSchema.
IMPLEMENT_SERIAL(CArcTestItem, CObject, 1)
IMPLEMENT_SERIAL(CArcTestOther, CObject, 0)
IMPLEMENT_SERIAL(CArcTestOwner, CObject, 0)
IMPLEMENT_SERIAL(CArcTestNode, CObject, 0)
IMPLEMENT_SERIAL(CArcTestVersioned, CObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CArcTestDocReader, CObject, 0)
IMPLEMENT_DYNCREATE(CArcTestNotSerial, CObject)

class ArchiveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counters belong to the classes, so objects left over from an earlier test would
        // otherwise disturb the next one's counts.
        CArcTestItem::s_nLive = 0;
        CArcTestOther::s_nLive = 0;
    }
};

// Numbers

TEST_F(ArchiveTest, NumbersHaveTheirByteForms)
{
    // Most values have bytes that all differ, so a wrong order or width shows in the comparison.
    // The casts choose the operator, and with it the number of bytes written.
    Bytes data = StoreBytes(
        [](CArchive& ar)
        {
            ar << (BYTE)0x81 << (WORD)0x8382 << (LONG)-2 << (DWORD)0x87868584 << 1.5f << -2.25 << (LONGLONG)-3
               << (ULONGLONG)0x0102030405060708ULL << (int)0x11223344 << (UINT)0xA1A2A3A4 << (short)-5 << 'z' << L'中'
               << true << false;
        });
    // Low byte first throughout, with no padding or type marks: the 15 values take 54 bytes. A
    // wchar_t takes two bytes and a bool one.
    const Bytes expected =
        Bytes{0x81, 0x82, 0x83, 0xFE, 0xFF, 0xFF, 0xFF, 0x84, 0x85, 0x86, 0x87, 0x00, 0x00, 0xC0, 0x3F, // 1.5f
              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0,                                           // -2.25
              0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
              0x44, 0x33, 0x22, 0x11, 0xA4, 0xA3, 0xA2, 0xA1, 0xFB, 0xFF, 'z',  0x2D, 0x4E, 0x01, 0x00};
    EXPECT_EQ(Hex(data), Hex(expected));

    CArcTestFile file(data);
    CArchive ar(&file, CArchive::load);
    BYTE by;
    WORD w;
    LONG l;
    DWORD dw;
    float f;
    double d;
    LONGLONG ll;
    ULONGLONG ull;
    int i;
    UINT u;
    short s;
    char ch;
    wchar_t wch;
    bool b1, b2;
    // Nothing in the data tells the types apart, so the reads must follow the order and types of
    // the writes exactly.
    ar >> by >> w >> l >> dw >> f >> d >> ll >> ull >> i >> u >> s >> ch >> wch >> b1 >> b2;
    EXPECT_EQ(by, 0x81);
    EXPECT_EQ(w, 0x8382);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(dw, 0x87868584u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25);
    EXPECT_EQ(ll, -3);
    EXPECT_EQ(ull, 0x0102030405060708ULL);
    EXPECT_EQ(i, 0x11223344);
    EXPECT_EQ(u, 0xA1A2A3A4u);
    EXPECT_EQ(s, -5);
    EXPECT_EQ(ch, 'z');
    EXPECT_EQ(wch, L'中');
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
    EXPECT_TRUE(ar.IsBufferEmpty());
    // Nothing is left: the next number is the end of the data.
    try
    {
        ar >> by;
        ADD_FAILURE() << "no exception at the end of the data";
    }
    catch (CArchiveException* e)
    {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        // The name comes from the file's GetFilePath, which the test file answers with a fixed
        // path.
        EXPECT_EQ(e->m_strFileName, "C:\\test\\archive.dat");
        e->Delete();
    }
}

// Strings

TEST_F(ArchiveTest, StringLengthPrefixes)
{
    struct Case
    {
        int nLength;
        Bytes prefix;
    };
    // A length up to 254 takes one byte. From 255 on, 0xFF is followed by a 16-bit length, and
    // from 65534 on also by 0xFFFF and a 32-bit one. 65534 is 0xFFFE, which in the 16-bit place
    // marks wide text, so it needs the longest form already. 70000 is 0x00011170, written 70 11 01
    // 00.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {256, {0xFF, 0x00, 0x01}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {65536, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nLength);
        std::string strContent;
        for (int i = 0; i < c.nLength; i++)
            strContent += (char)('a' + i % 26);
        CString str(strContent.data(), c.nLength);

        // The byte 0x5A after the text shows on reading that exactly the text was consumed, no
        // more and no less.
        Bytes data = StoreBytes([&](CArchive& ar) { ar << str << (BYTE)0x5A; });
        // For length 255 this is 3 bytes of prefix, 255 of text and the marker: 259.
        ASSERT_EQ(data.size(), c.prefix.size() + c.nLength + 1);
        EXPECT_EQ(Hex(Bytes(data.begin(), data.begin() + c.prefix.size())), Hex(c.prefix));
        EXPECT_EQ(memcmp(data.data() + c.prefix.size(), strContent.data(), c.nLength), 0);
        EXPECT_EQ(data.back(), 0x5A);

        // A plain text pointer is written the same way.
        Bytes dataFromPointer = StoreBytes([&](CArchive& ar) { ar << strContent.c_str() << (BYTE)0x5A; });
        EXPECT_TRUE(dataFromPointer == data);

        CArcTestFile file(data);
        CArchive ar(&file, CArchive::load);
        // The string starts with text in it, so the case of length 0 also shows that reading
        // replaces the old content.
        CString strRead("old");
        BYTE byAfter = 0;
        ar >> strRead >> byAfter;
        EXPECT_EQ(strRead.GetLength(), c.nLength);
        EXPECT_TRUE(strRead == str);
        EXPECT_EQ(byAfter, 0x5A);
    }
}

TEST_F(ArchiveTest, StringReadingAcceptsEveryPrefixForm)
{
    struct Case
    {
        const char* pszName;
        Bytes data;
        std::string expected;
    };
    // The reader takes a longer prefix than the length needs, although the writer uses the
    // shortest. Wide lengths count 16-bit units: the 2 units of "中A" become three bytes in GBK.
    const Case cases[] = {
        {"byte", Bytes{0x03} + Text("abc"), "abc"},
        {"u16 for a short text", Bytes{0xFF, 0x03, 0x00} + Text("abc"), "abc"},
        {"u32 for a short text", Bytes{0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00} + Text("abc"), "abc"},
        {"u32 for nothing", Bytes{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}, ""},
        {"GBK", Bytes{0x04, 0xD6, 0xD0, 0xCE, 0xC4}, "中文"},
        {"zero bytes inside", Bytes{0x03, 'a', 0x00, 'b'}, std::string("a\0b", 3)},
        // A wide text after the marker 0xFF 0xFFFE comes back as GBK.
        {"wide", Bytes{0xFF, 0xFE, 0xFF, 0x02, 0x2D, 0x4E, 0x41, 0x00}, "中A"},
        {"wide, u16 length", Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00, 0x2D, 0x4E, 0x41, 0x00}, "中A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CArcTestFile file(c.data + Bytes{0x77});
        CArchive ar(&file, CArchive::load);
        CString str;
        BYTE byAfter = 0;
        ar >> str >> byAfter;
        // The string is built from its length, since stopping at the first zero byte would lose
        // the end of "a\0b".
        EXPECT_EQ(std::string((LPCTSTR)str, str.GetLength()), c.expected);
        EXPECT_EQ(byAfter, 0x77);
    }
}

TEST_F(ArchiveTest, DamagedStringLengthsThrow)
{
    struct Case
    {
        const char* pszName;
        Bytes data;
        int nCause;
    };
    // A claim of 0x7FFFFFF0 bytes is a possible length with too little data behind it, hence
    // endOfFile. One of 0x80000000 is no possible length and gives badIndex at once. Data cut
    // inside the prefix or inside a wide character also counts as the end of the file.
    const Case cases[] = {
        // Claims almost 2 GB but holds 5 bytes: the end of the data, not a huge allocation.
        {"long claim", Bytes{0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F} + Text("abcde"), CArchiveException::endOfFile},
        {"beyond any text", Bytes{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80} + Text("abcde"),
         CArchiveException::badIndex},
        {"short by one", Bytes{0x04} + Text("abc"), CArchiveException::endOfFile},
        {"prefix cut", Bytes{0xFF, 0x00}, CArchiveException::endOfFile},
        {"wide cut", Bytes{0xFF, 0xFE, 0xFF, 0x02, 0x2D, 0x4E, 0x41}, CArchiveException::endOfFile},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CString str;
        EXPECT_EQ(LoadCause(c.data, [&](CArchive& ar) { ar >> str; }), c.nCause);
    }
}

// Counts

TEST_F(ArchiveTest, CountForms)
{
    struct Case
    {
        DWORD dwCount;
        Bytes bytes;
    };
    // Counts have their own form, without the one-byte length of strings. Up to 0xFFFE they take
    // two bytes. 0xFFFF announces a 32-bit count, so the count 0xFFFF itself must be written long.
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {1, {0x01, 0x00}},
        {254, {0xFE, 0x00}},
        {255, {0xFF, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dwCount);
        Bytes data = StoreBytes([&](CArchive& ar) { ar.WriteCount(c.dwCount); });
        EXPECT_EQ(Hex(data), Hex(c.bytes));
        DWORD dwRead = 0;
        // A result of -1 means that no archive exception was thrown; the value itself comes back
        // through the captured variable.
        EXPECT_EQ(LoadCause(data, [&](CArchive& ar) { dwRead = ar.ReadCount(); }), -1);
        EXPECT_EQ(dwRead, c.dwCount);
        // Cut anywhere, the count is the end of the data.
        for (size_t nCut = 0; nCut < data.size(); nCut++)
            EXPECT_EQ(LoadCause(Bytes(data.begin(), data.begin() + nCut), [](CArchive& ar) { ar.ReadCount(); }),
                      CArchiveException::endOfFile);
    }
    // The long form is read for small counts too.
    DWORD dwRead = 0;
    EXPECT_EQ(LoadCause(Bytes{0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00}, [&](CArchive& ar) { dwRead = ar.ReadCount(); }), -1);
    EXPECT_EQ(dwRead, 5u);
}

// Objects

namespace
{
// A list of A, B (one class), C (another class), A again and NULL.
struct GoldenList
{
    // The three objects belong to this struct. The list holds plain pointers to them and frees
    // nothing.
    CArcTestItem* pA = new CArcTestItem(0x11223344);
    CArcTestItem* pB = new CArcTestItem(0x55);
    CArcTestOther* pC = new CArcTestOther;
    CObList list;

    GoldenList()
    {
        pC->m_wCode = 0x0102;
        pC->m_strName = "中";
        list.AddTail(pA);
        list.AddTail(pB);
        list.AddTail(pC);
        // The second mention of A must be written as a reference to its index, not as another copy
        // of its data.
        list.AddTail(pA);
        list.AddTail((CObject*)NULL);
    }
    // Deletes by the named pointers, not through the list, where A appears twice.
    ~GoldenList()
    {
        delete pA;
        delete pB;
        delete pC;
    }
};

// The elements of the list, as written after its count.
Bytes GoldenElements()
{
    // The numbers hold only when one class and one object, 1 and 2, came before. Each new class
    // and each new object takes the next number; NULL takes none and is written as 0. A reference
    // to a class has 0x8000 added, so class 3 is 0x8003, while one to an object is the bare
    // number, 4 for A.
    return Bytes{0xFF, 0xFF} + U16(1) + U16(12) + Text("CArcTestItem")    // new class, index 3
           + U32(0x11223344)                                              // A, index 4
           + U16(0x8003) + U32(0x55)                                      // class 3 again; B, index 5
           + Bytes{0xFF, 0xFF} + U16(0) + U16(13) + Text("CArcTestOther") // new class, index 6
           + U16(0x0102) + Bytes{0x02, 0xD6, 0xD0}                        // C, index 7
           + U16(4)                                                       // A again
           + U16(0);                                                      // NULL
}

Bytes GoldenListBytes()
{
    return Bytes{0xFF, 0xFF} + U16(0) + U16(7) + Text("CObList") // class 1, the list is 2
           + U16(5) + GoldenElements();
}

// A failed ASSERT leaves only this helper, and the calling test carries on.
void CheckGoldenList(CObList* pList)
{
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetCount(), 5);
    POSITION pos = pList->GetHeadPosition();
    CObject* p0 = pList->GetNext(pos);
    CObject* p1 = pList->GetNext(pos);
    CObject* p2 = pList->GetNext(pos);
    CObject* p3 = pList->GetNext(pos);
    CObject* p4 = pList->GetNext(pos);
    ASSERT_NE(p0, nullptr);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p0->GetRuntimeClass(), RUNTIME_CLASS(CArcTestItem));
    EXPECT_EQ(p1->GetRuntimeClass(), RUNTIME_CLASS(CArcTestItem));
    EXPECT_EQ(p2->GetRuntimeClass(), RUNTIME_CLASS(CArcTestOther));
    EXPECT_EQ(static_cast<CArcTestItem*>(p0)->m_nValue, 0x11223344);
    EXPECT_EQ(static_cast<CArcTestItem*>(p1)->m_nValue, 0x55);
    EXPECT_EQ(static_cast<CArcTestOther*>(p2)->m_wCode, 0x0102);
    EXPECT_EQ(static_cast<CArcTestOther*>(p2)->m_strName, "中");
    EXPECT_NE(p0, p1);
    EXPECT_EQ(p3, p0); // the same object, not a copy
    EXPECT_EQ(p4, nullptr);
}

// Frees a list that was read from an archive together with its elements. The set makes sure that
// A, listed twice, is deleted once.
void DeleteListObjects(CObList* pList)
{
    std::set<CObject*> objects;
    for (POSITION pos = pList->GetHeadPosition(); pos != NULL;)
        objects.insert(pList->GetNext(pos));
    for (CObject* pObject : objects)
        delete pObject;
    delete pList;
}
}

TEST_F(ArchiveTest, ObjectListGoldenBytesAndRoundTrip)
{
    Bytes data;
    {
        GoldenList golden;
        // The list is stored through a pointer, so its own class record comes first and it can be
        // read back by pointer.
        data = StoreBytes([&](CArchive& ar) { ar << &golden.list; });
    }
    EXPECT_EQ(Hex(data), Hex(GoldenListBytes()));
    // The block has ended and its objects are gone, so the counts further down are of objects that
    // loading made.
    EXPECT_EQ(CArcTestItem::s_nLive, 0);

    // Read back, with the whole data at once and a byte at a time.
    for (UINT nChunk : {0xFFFFFFFFu, 1u})
    {
        SCOPED_TRACE(nChunk);
        CArcTestFile file(data, nChunk);
        CArchive ar(&file, CArchive::load);
        CObList* pList = NULL;
        ar >> pList;
        CheckGoldenList(pList);
        // Three Items would mean that the reference to A had been read as a separate object.
        EXPECT_EQ(CArcTestItem::s_nLive, 2);
        EXPECT_EQ(CArcTestOther::s_nLive, 1);
        // The load has to stop exactly at the end of the data and leave nothing over.
        EXPECT_TRUE(ar.IsBufferEmpty());
        DeleteListObjects(pList);
    }

    // The list's own Serialize writes just the count and the elements.
    Bytes elements;
    {
        GoldenList golden;
        elements = StoreBytes([&](CArchive& ar) { golden.list.Serialize(ar); });
    }
    // Indexes start at 1 here, so the class back-reference is 0x8001 and A is 2.
    Bytes expected = U16(5) + Bytes{0xFF, 0xFF} + U16(1) + U16(12) + Text("CArcTestItem") + U32(0x11223344) +
                     U16(0x8001) + U32(0x55) + Bytes{0xFF, 0xFF} + U16(0) + U16(13) + Text("CArcTestOther") +
                     U16(0x0102) + Bytes{0x02, 0xD6, 0xD0} + U16(2) + U16(0);
    EXPECT_EQ(Hex(elements), Hex(expected));
    CObList listRead;
    // Reading into an existing list takes only the count and elements; there is no class record to
    // look for.
    EXPECT_EQ(LoadCause(elements, [&](CArchive& ar) { listRead.Serialize(ar); }), -1);
    EXPECT_EQ(listRead.GetCount(), 5);
    std::set<CObject*> objects;
    for (POSITION pos = listRead.GetHeadPosition(); pos != NULL;)
        objects.insert(listRead.GetNext(pos));
    EXPECT_EQ(objects.size(), 4u); // A twice, and NULL
    for (CObject* pObject : objects)
        delete pObject;
}

TEST_F(ArchiveTest, TruncatedObjectListThrowsAtEveryCut)
{
    const Bytes data = GoldenListBytes();
    for (UINT nChunk : {0xFFFFFFFFu, 1u, 3u})
    {
        for (size_t nCut = 0; nCut < data.size(); nCut++)
        {
            SCOPED_TRACE(testing::Message() << "chunk " << nChunk << " cut " << nCut);
            // The file gets only the first nCut bytes, so a cut of 0 is an empty file and the
            // largest lacks just the last byte of the closing NULL tag.
            CArcTestFile file(Bytes(data.begin(), data.begin() + nCut), nChunk);
            // The archive's buffer starts out holding the whole golden data, so
            // reading one byte past what the file gave would find it and succeed.
            BYTE buffer[256];
            memset(buffer, 0, sizeof(buffer));
            // The golden data is 71 bytes long and fits the 256-byte buffer; longer data would
            // need a larger one.
            memcpy(buffer, data.data(), data.size());
            CArchive ar(&file, CArchive::load, sizeof(buffer), buffer);
            CObList* pList = NULL;
            int nCause = -1;
            try
            {
                ar >> pList;
            }
            catch (CArchiveException* e)
            {
                nCause = e->m_cause;
                e->Delete();
            }
            EXPECT_EQ(nCause, CArchiveException::endOfFile);
            // The target is assigned only when the read has succeeded, so it keeps its NULL.
            EXPECT_EQ(pList, nullptr);
            ar.Abort();
        }
    }
}

TEST_F(ArchiveTest, TruncatedOwnerFreesEverythingItRead)
{
    // The owner takes the places of the list in the golden data, class 1 and object 2, so the same
    // elements with the same index numbers fit behind it.
    const Bytes data = Bytes{0xFF, 0xFF} + U16(0) + U16(13) + Text("CArcTestOwner") + U16(5) + GoldenElements();
    // The whole data reads.
    {
        CArcTestFile file(data);
        CArchive ar(&file, CArchive::load);
        CArcTestOwner* pOwner = NULL;
        ar >> pOwner;
        ASSERT_NE(pOwner, nullptr);
        EXPECT_EQ(pOwner->m_list.GetCount(), 5);
        EXPECT_EQ(CArcTestItem::s_nLive, 2);
        // The owner's destructor frees the elements, A only once, which the two counts of 0
        // confirm.
        delete pOwner;
        EXPECT_EQ(CArcTestItem::s_nLive, 0);
        EXPECT_EQ(CArcTestOther::s_nLive, 0);
    }
    // Every cut: the half-read owner is freed with what it holds, nothing twice.
    for (size_t nCut = 0; nCut < data.size(); nCut++)
    {
        SCOPED_TRACE(nCut);
        CArcTestOwner* pOwner = NULL;
        EXPECT_EQ(LoadCause(Bytes(data.begin(), data.begin() + nCut), [&](CArchive& ar) { ar >> pOwner; }),
                  CArchiveException::endOfFile);
        EXPECT_EQ(pOwner, nullptr);
        // A negative count would mean something was deleted twice, a positive one that a half-read
        // object was left behind.
        EXPECT_EQ(CArcTestItem::s_nLive, 0);
        EXPECT_EQ(CArcTestOther::s_nLive, 0);
    }
}

TEST_F(ArchiveTest, DamagedObjectTagsThrow)
{
    // The class takes index 1, so the first Item read after it is object 2. The tags in the cases
    // below are built on these numbers.
    const Bytes itemClass = Bytes{0xFF, 0xFF} + U16(1) + U16(12) + Text("CArcTestItem");
    struct Case
    {
        const char* pszName;
        Bytes data;
        int nObjects; // objects read with ReadObject(pClass)
        const CRuntimeClass* pClass;
        // The expected cause. The value -2 is no cause but marks the case that is read in two ways
        // further down.
        int nCause;
    };
    // Each case breaks one rule. A tag with 0x8000 set has to name a known class, and one without
    // it a known object, so 1 as an object and 0x8002 as a class both fail. 0x7FFF announces a
    // 32-bit tag, whose top bit marks a class in the same way. The Item class has schema 1, so a
    // record with 2 is refused.
    const Case cases[] = {
        {"unknown class", Bytes{0xFF, 0xFF} + U16(0) + U16(12) + Text("CNoSuchClass"), 1, NULL,
         CArchiveException::badClass},
        {"class that is not serializable", Bytes{0xFF, 0xFF} + U16(0xFFFF) + U16(17) + Text("CArcTestNotSerial"), 1,
         NULL, CArchiveException::badClass},
        {"class name too long", Bytes{0xFF, 0xFF} + U16(0) + U16(300) + Bytes(300, 'A'), 1, NULL,
         CArchiveException::badClass},
        {"class back-reference first", U16(0x8001), 1, NULL, CArchiveException::badIndex},
        {"class index 0", U16(0x8000), 1, NULL, CArchiveException::badIndex},
        {"object back-reference first", U16(0x0001), 1, NULL, CArchiveException::badIndex},
        {"object tag beyond the objects", itemClass + U32(1) + U16(3), 2, NULL, CArchiveException::badIndex},
        {"object tag naming a class", itemClass + U32(1) + U16(1), 2, NULL, CArchiveException::badIndex},
        {"class tag naming an object", itemClass + U32(1) + U16(0x8002), 2, NULL, CArchiveException::badIndex},
        {"long class tag beyond the classes", Bytes{0xFF, 0x7F} + U32(0x80000005), 1, NULL,
         CArchiveException::badIndex},
        {"long object tag beyond the objects", Bytes{0xFF, 0x7F} + U32(0x00000005), 1, NULL,
         CArchiveException::badIndex},
        {"other schema", Bytes{0xFF, 0xFF} + U16(2) + U16(12) + Text("CArcTestItem") + U32(1), 1, NULL,
         CArchiveException::badSchema},
        {"not the class asked for", itemClass + U32(1), 1, RUNTIME_CLASS(CArcTestOther), CArchiveException::badClass},
        {"back-reference to an object of another class", itemClass + U32(1) + U16(2), 2, RUNTIME_CLASS(CArcTestItem),
         -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        std::vector<CObject*> objects;
        int nCause = LoadCause(c.data,
                               [&](CArchive& ar)
                               {
                                   // Only reads that came back are kept, so after a failure the
                                   // vector holds just the complete objects that the test has to
                                   // delete.
                                   for (int i = 0; i < c.nObjects; i++)
                                       objects.push_back(ar.ReadObject(c.pClass));
                               });
        if (c.nCause == -2)
        {
            // The same data read as CArcTestItem twice succeeds...
            EXPECT_EQ(nCause, -1);
            ASSERT_EQ(objects.size(), 2u);
            EXPECT_EQ(objects[0], objects[1]);
            // ...and as (item, other) fails at the back-reference.
            std::vector<CObject*> mixed;
            EXPECT_EQ(LoadCause(c.data,
                                [&](CArchive& ar)
                                {
                                    mixed.push_back(ar.ReadObject(RUNTIME_CLASS(CArcTestItem)));
                                    mixed.push_back(ar.ReadObject(RUNTIME_CLASS(CArcTestOther)));
                                }),
                      CArchiveException::badClass);
            // The second read threw before its push_back, so only the Item is here.
            ASSERT_EQ(mixed.size(), 1u);
            // The two loads used separate archives, so mixed[0] and objects[0] are different
            // objects and both have to be deleted.
            delete mixed[0];
            delete objects[0];
        }
        else
        {
            EXPECT_EQ(nCause, c.nCause);
            for (CObject* pObject : std::set<CObject*>(objects.begin(), objects.end()))
                delete pObject;
        }
    }
    // Besides the objects deleted above, this covers those an archive had created before it found
    // the fault.
    EXPECT_EQ(CArcTestItem::s_nLive, 0);
    EXPECT_EQ(CArcTestOther::s_nLive, 0);

    // The operator>> of a SERIAL class asks for its class.
    CArcTestOther* pOther = NULL;
    // The read names no class, but the operator passes on that of the pointer, so a valid Item is
    // refused for a CArcTestOther pointer.
    EXPECT_EQ(LoadCause(itemClass + U32(1), [&](CArchive& ar) { ar >> pOther; }), CArchiveException::badClass);
    EXPECT_EQ(pOther, nullptr);
    EXPECT_EQ(CArcTestItem::s_nLive, 0);
}

TEST_F(ArchiveTest, VersionableClassReadsOlderSchemas)
{
    // Written now: schema 2 with both fields.
    CArcTestVersioned written;
    written.m_nFirst = 10;
    written.m_nSecond = 20;
    // Storing the same object twice gives its data once and then a reference to object 2.
    Bytes data = StoreBytes([&](CArchive& ar) { ar << &written << &written; });
    EXPECT_EQ(Hex(data),
              Hex(Bytes{0xFF, 0xFF} + U16(2) + U16(17) + Text("CArcTestVersioned") + U32(10) + U32(20) + U16(2)));

    // An older file: schema 1, first field only, two objects of the class.
    Bytes older = Bytes{0xFF, 0xFF} + U16(1) + U16(17) + Text("CArcTestVersioned") + U32(7) + U16(0x8001) + U32(8);
    // The schema is stored only in the class record; the second object names its class by 0x8001
    // and brings no schema of its own.
    CArcTestFile file(older);
    CArchive ar(&file, CArchive::load);
    CArcTestVersioned* p1 = NULL;
    CArcTestVersioned* p2 = NULL;
    ar >> p1 >> p2;
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p1->m_nSchemaSeen, 1u);
    EXPECT_EQ(p1->m_nFirst, 7);
    EXPECT_EQ(p1->m_nSecond, 0);
    // The back-referenced class keeps the schema of the file.
    EXPECT_EQ(p2->m_nSchemaSeen, 1u);
    EXPECT_EQ(p2->m_nFirst, 8);
    EXPECT_TRUE(ar.IsBufferEmpty());
    // Taken once, the schema is gone.
    EXPECT_EQ(ar.GetObjectSchema(), (UINT)-1);
    delete p1;
    delete p2;

    // The schema of the class is read as the current one.
    CArcTestFile fileNow(data);
    CArchive arNow(&fileNow, CArchive::load);
    CArcTestVersioned* pNow = NULL;
    arNow >> pNow;
    ASSERT_NE(pNow, nullptr);
    EXPECT_EQ(pNow->m_nSchemaSeen, 2u);
    EXPECT_EQ(pNow->m_nSecond, 20);
    delete pNow;
}

TEST_F(ArchiveTest, LongTagFormsFromIndex0x7FFF)
{
    // 0x7FFD objects mapped on both sides bring the indexes to the edge:
    // the item class gets 0x7FFE (still short), a 0x7FFF (the first long one).
    const int nMapped = 0x7FFD;
    // The objects need only distinct addresses to take up index numbers, so one array serves both
    // for storing and for loading.
    std::unique_ptr<CArcTestItem[]> mapped(new CArcTestItem[nMapped]);
    CArcTestItem a(1);
    CArcTestItem b(2);
    CArcTestOther other1;
    CArcTestOther other2;
    Bytes data = StoreBytes(
        [&](CArchive& ar)
        {
            for (int i = 0; i < nMapped; i++)
                ar.MapObject(&mapped[i]);
            // The order puts each kind of reference on both sides of the edge: the class at 0x7FFE
            // short, a at 0x7FFF long, the last mapped object at 0x7FFD short, then a class and an
            // object above 0x7FFF.
            ar << &a << &b << &a << &mapped[nMapped - 1] << &other1 << &other2 << &b;
        });
    // A reference is short while its index is below 0x7FFF: class 0x7FFE becomes 0x8000 + 0x7FFE =
    // 0xFFFE. From 0x7FFF on, the mark 0x7FFF comes first and then 32 bits, with 0x80000000 added
    // for a class, so class 0x8001 becomes 0x80008001.
    Bytes expected = Bytes{0xFF, 0xFF} + U16(1) + U16(12) + Text("CArcTestItem") + U32(1) // class 0x7FFE, a 0x7FFF
                     + U16(0xFFFE) + U32(2)      // class 0x7FFE again (short); b 0x8000
                     + U16(0x7FFF) + U32(0x7FFF) // a again: long
                     + U16(0x7FFD)               // the last mapped object: short
                     + Bytes{0xFF, 0xFF} + U16(0) + U16(13) + Text("CArcTestOther") + U16(0) +
                     U8Text("")
                     // class 0x8001, other1 0x8002
                     + U16(0x7FFF) + U32(0x80008001) + U16(0) + U8Text("") // class 0x8001 again: long
                     + U16(0x7FFF) + U32(0x8000);                          // b again: long
    EXPECT_EQ(Hex(data), Hex(expected));

    CArcTestFile file(data);
    CArchive ar(&file, CArchive::load);
    // The loading side must map the same objects in the same order before it reads; one fewer
    // would shift the later indexes and make references point elsewhere.
    for (int i = 0; i < nMapped; i++)
        ar.MapObject(&mapped[i]);
    CArcTestItem* pA = NULL;
    CArcTestItem* pB = NULL;
    CArcTestItem* pA2 = NULL;
    CArcTestItem* pMapped = NULL;
    CArcTestOther* pOther1 = NULL;
    CArcTestOther* pOther2 = NULL;
    CArcTestItem* pB2 = NULL;
    ar >> pA >> pB >> pA2 >> pMapped >> pOther1 >> pOther2 >> pB2;
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pA->m_nValue, 1);
    EXPECT_EQ(pB->m_nValue, 2);
    EXPECT_EQ(pA2, pA);
    // The reference to a mapped object yields the address given to MapObject. It belongs to the
    // array and is not deleted below.
    EXPECT_EQ(pMapped, &mapped[nMapped - 1]);
    ASSERT_NE(pOther1, nullptr);
    ASSERT_NE(pOther2, nullptr);
    EXPECT_NE(pOther1, pOther2);
    EXPECT_EQ(pB2, pB);
    EXPECT_TRUE(ar.IsBufferEmpty());
    delete pA;
    delete pB;
    delete pOther1;
    delete pOther2;

    // One more mapped object: the class itself gets 0x7FFF, and its
    // back-reference must not come out as 0xFFFF (a new class).
    Bytes dataEdge = StoreBytes(
        [&](CArchive& ar)
        {
            for (int i = 0; i < nMapped; i++)
                ar.MapObject(&mapped[i]);
            // This object takes 0x7FFE and pushes the class to 0x7FFF and a to 0x8000.
            ar.MapObject(&other1);
            ar << &a << &b;
        });
    // The short form would be 0x8000 + 0x7FFF = 0xFFFF, the tag of a new class. The second Item
    // therefore names its class in the long form, 0x80007FFF.
    EXPECT_EQ(Hex(dataEdge), Hex(Bytes{0xFF, 0xFF} + U16(1) + U16(12) + Text("CArcTestItem") + U32(1) + U16(0x7FFF) +
                                 U32(0x80007FFF) + U32(2)));
    CArcTestFile fileEdge(dataEdge);
    CArchive arEdge(&fileEdge, CArchive::load);
    for (int i = 0; i < nMapped; i++)
        arEdge.MapObject(&mapped[i]);
    arEdge.MapObject(&other1);
    pA = pB = NULL;
    arEdge >> pA >> pB;
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pB->m_nValue, 2);
    delete pA;
    delete pB;
}

TEST_F(ArchiveTest, CyclicReferencesComeBackAsTheSameObjects)
{
    CArcTestNode first;
    CArcTestNode second;
    first.m_nId = 1;
    first.m_pNext = &second;
    second.m_nId = 2;
    second.m_pNext = &first;
    // Storing the first node stores the second from within its Serialize, and that one meets the
    // first again.
    Bytes data = StoreBytes([&](CArchive& ar) { ar << &first; });
    // The object is mapped before its data, so the cycle ends in a back-reference.
    EXPECT_EQ(Hex(data), Hex(Bytes{0xFF, 0xFF} + U16(0) + U16(12) + Text("CArcTestNode") + U32(1) + U16(0x8001) +
                             U32(2) + U16(2)));

    CArcTestFile file(data);
    CArchive ar(&file, CArchive::load);
    CArcTestNode* pFirst = NULL;
    ar >> pFirst;
    ASSERT_NE(pFirst, nullptr);
    // m_pNext is a plain CObject pointer; the checked cast gives NULL if an object of another
    // class was read.
    CArcTestNode* pSecond = DYNAMIC_DOWNCAST(CArcTestNode, pFirst->m_pNext);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pFirst->m_nId, 1);
    EXPECT_EQ(pSecond->m_nId, 2);
    EXPECT_EQ(pSecond->m_pNext, pFirst);
    // Nodes do not delete what they point to, so each is deleted once here, in either order.
    delete pSecond;
    delete pFirst;
}

// A reader that owns what it reads takes only objects its read makes: the
// null tag is NULL, a new object of the class asked comes back, and a
// reference to an object read before (a list's earlier element or any other
// object) is badIndex; an object of another class is refused before it is made.
TEST_F(ArchiveTest, ReadNewObjectTakesOnlyObjectsItsReadMakes)
{
    CArcTestItem item(7);
    CArcTestOther other;
    // The five tags in order are a new Item, NULL, a new Other, and then references to the first
    // two objects.
    const Bytes data = StoreBytes([&](CArchive& ar) { ar << &item << (CObject*)NULL << &other << &item << &other; });
    CArcTestFile file(data);
    CArchive ar(&file, CArchive::load);
    // The two objects on the stack are counted as well, so the checks compare with these numbers
    // and not with 0.
    const int nItemsBefore = CArcTestItem::s_nLive, nOthersBefore = CArcTestOther::s_nLive;
    CObject* pItem = ar.ReadNewObject(RUNTIME_CLASS(CArcTestItem));
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(((CArcTestItem*)pItem)->m_nValue, 7);
    EXPECT_EQ(ar.ReadNewObject(RUNTIME_CLASS(CArcTestItem)), nullptr);
    int nCause = -1;
    try
    {
        // The next object in the data is the Other, so asking for an Item fails on the class,
        // before an instance is made; the count below has not changed.
        ar.ReadNewObject(RUNTIME_CLASS(CArcTestItem));
    }
    catch (CArchiveException* e)
    {
        nCause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(nCause, CArchiveException::badClass);
    EXPECT_EQ(CArcTestOther::s_nLive, nOthersBefore);

    // The same bytes again: the other object is read, then both references refused.
    CArcTestFile again(data);
    CArchive ar2(&again, CArchive::load);
    // With NULL for the class, any class is accepted, so only the rule about references can refuse
    // a read.
    CObject* pFirst = ar2.ReadNewObject(NULL);
    EXPECT_EQ(ar2.ReadNewObject(NULL), nullptr);
    CObject* pOther = ar2.ReadNewObject(NULL);
    ASSERT_NE(pOther, nullptr);
    for (int i = 0; i < 2; i++)
    {
        nCause = -1;
        try
        {
            // The first pass meets the reference to the Item and the second the one to the Other,
            // so references to both objects are tried.
            ar2.ReadNewObject(NULL);
        }
        catch (CArchiveException* e)
        {
            nCause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(nCause, CArchiveException::badIndex) << i;
        if (i == 0)
        {
            // A plain read of the same reference gives the object back.
            CArcTestFile plain(data);
            CArchive ar3(&plain, CArchive::load);
            CObject* p[5] = {};
            for (CObject*& pObject : p)
                pObject = ar3.ReadObject(NULL);
            EXPECT_EQ(p[3], p[0]);
            EXPECT_EQ(p[4], p[2]);
            // p[3] and p[4] are the same objects as p[0] and p[2], and p[1] is NULL, so two
            // deletes free everything.
            delete p[0];
            delete p[2];
        }
    }
    delete pItem;
    delete pFirst;
    delete pOther;
    EXPECT_EQ(CArcTestItem::s_nLive, nItemsBefore);
    EXPECT_EQ(CArcTestOther::s_nLive, nOthersBefore);
}

TEST_F(ArchiveTest, ClassRecordsAndSerializeClass)
{
    Bytes data = StoreBytes(
        [](CArchive& ar)
        {
            // The first call writes the full record and the second a reference to class 1. Store,
            // below, writes only schema, name length and name, with no tag in front and no index
            // taken.
            ar.SerializeClass(RUNTIME_CLASS(CArcTestItem));
            ar.SerializeClass(RUNTIME_CLASS(CArcTestItem));
            RUNTIME_CLASS(CArcTestOther)->Store(ar);
        });
    EXPECT_EQ(Hex(data), Hex(Bytes{0xFF, 0xFF} + U16(1) + U16(12) + Text("CArcTestItem") + U16(0x8001) + U16(0) +
                             U16(13) + Text("CArcTestOther")));

    CArcTestFile file(data);
    CArchive ar(&file, CArchive::load);
    ar.SerializeClass(RUNTIME_CLASS(CArcTestItem));
    EXPECT_EQ(ar.GetObjectSchema(), 1u);
    EXPECT_EQ(ar.GetObjectSchema(), (UINT)-1); // taken once
    ar.SetObjectSchema(5);
    EXPECT_EQ(ar.GetObjectSchema(), 5u);
    // Reads the reference that the second SerializeClass wrote and gives the class for index 1.
    EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CArcTestItem));
    // Starts at a value the class does not have, so the 0 below must have come from Load.
    UINT nSchema = 99;
    EXPECT_EQ(CRuntimeClass::Load(ar, &nSchema), RUNTIME_CLASS(CArcTestOther));
    EXPECT_EQ(nSchema, 0u);
}

TEST_F(ArchiveTest, ObjectsOfClassesWithoutSchemaAreNotWritten)
{
    CArcTestNotSerial notSerial;
    bool bThrown = false;
    try
    {
        // The exception passes out through StoreBytes, whose archive and file are destroyed on the
        // way.
        StoreBytes([&](CArchive& ar) { ar << &notSerial; });
    }
    catch (CNotSupportedException* e)
    {
        bThrown = true;
        e->Delete();
    }
    EXPECT_TRUE(bThrown);

    // Nor their class records, in either direction.
    for (int nMode : {CArchive::store, CArchive::load})
    {
        SCOPED_TRACE(nMode);
        // The data is a well-formed class record, so the refusal on loading comes from the class
        // asked for and not from damage in the file.
        CArcTestFile file(Bytes{0xFF, 0xFF} + U16(0) + U16(12) + Text("CArcTestItem"));
        CArchive ar(&file, nMode);
        bThrown = false;
        try
        {
            if (nMode == CArchive::store)
                ar.WriteClass(RUNTIME_CLASS(CArcTestNotSerial));
            else
                ar.ReadClass(RUNTIME_CLASS(CArcTestNotSerial));
        }
        catch (CNotSupportedException* e)
        {
            bThrown = true;
            e->Delete();
        }
        EXPECT_TRUE(bThrown);
        ar.Abort();
    }
}

TEST_F(ArchiveTest, DocumentPointerReachesTheObjects)
{
    // The pointer is to a CObject, so any object can act as the document; the test compares only
    // its address.
    CArcTestItem document;
    CArcTestDocReader reader;
    Bytes data = StoreBytes([&](CArchive& ar) { ar << &reader; });
    CArcTestFile file(data);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.m_pDocument, nullptr);
    // The pointer is not part of the stored data and starts as NULL. It has to be set before the
    // read, during which Serialize looks at it.
    ar.m_pDocument = &document;
    CArcTestDocReader* pRead = NULL;
    ar >> pRead;
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_pDocumentSeen, &document);
    delete pRead;
}

// Modes, buffering and closing

TEST_F(ArchiveTest, WrongDirectionThrows)
{
    CArcTestFile file(Bytes{1, 2, 3, 4});
    {
        CArchive ar(&file, CArchive::load);
        EXPECT_TRUE(ar.IsLoading());
        EXPECT_FALSE(ar.IsStoring());
        EXPECT_EQ(ar.GetFile(), &file);
        int nCause = -1;
        try
        {
            ar << (BYTE)1;
        }
        catch (CArchiveException* e)
        {
            nCause = e->m_cause;
            e->Delete();
        }
        // The names tell what the archive can do, not what was tried: storing into a loading
        // archive is readOnly, and reading from a storing one is writeOnly.
        EXPECT_EQ(nCause, CArchiveException::readOnly);
    }
    CArcTestFile out;
    CArchive ar(&out, CArchive::store);
    EXPECT_TRUE(ar.IsStoring());
    int nCause = -1;
    BYTE by;
    try
    {
        ar >> by;
    }
    catch (CArchiveException* e)
    {
        nCause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(nCause, CArchiveException::writeOnly);
}

TEST_F(ArchiveTest, SmallBufferAndPieceByPieceFiles)
{
    // Blocks of many sizes around the buffer size, mixed with numbers.
    const UINT sizes[] = {0, 1, 127, 128, 129, 255, 256, 257, 1000, 5};
    Bytes expected;
    Bytes data = StoreBytes(
        [&](CArchive& ar)
        {
            BYTE byNext = 0;
            for (UINT nSize : sizes)
            {
                Bytes block(nSize);
                // The counter runs on from block to block and wraps after 255, so a lost or
                // repeated byte shifts what follows.
                for (BYTE& by : block)
                    by = byNext++;
                ar.Write(block.data(), nSize);
                ar << (WORD)nSize;
                expected = expected + block + U16((WORD)nSize);
            }
        },
        128);
    ASSERT_EQ(Hex(data), Hex(expected));

    for (UINT nChunk : {0xFFFFFFFFu, 1u, 7u, 200u})
    {
        SCOPED_TRACE(nChunk);
        // Chunks of 7 and 200 do not divide the buffer size evenly, so the archive has to put
        // values together from several short reads.
        CArcTestFile file(data, nChunk);
        CArchive ar(&file, CArchive::load, 128);
        BYTE byNext = 0;
        for (UINT nSize : sizes)
        {
            // One byte more than needed, so that the block of size 0 still has a valid address.
            Bytes block(nSize + 1);
            ASSERT_EQ(ar.Read(block.data(), nSize), nSize);
            for (UINT i = 0; i < nSize; i++)
                ASSERT_EQ(block[i], byNext++);
            WORD w = 0;
            ar >> w;
            EXPECT_EQ(w, nSize);
        }
        // At the end, Read gives what is there without throwing.
        BYTE rest[10];
        EXPECT_EQ(ar.Read(rest, sizeof(rest)), 0u);
    }

    // A raw read across the end returns the bytes that exist.
    CArcTestFile file(Bytes{1, 2, 3, 4, 5});
    CArchive ar(&file, CArchive::load, 128);
    BYTE by = 0;
    // Taking one number first leaves 4 bytes in the buffer, so the large read starts with these
    // and then meets the end of the file.
    ar >> by;
    BYTE buffer[300];
    EXPECT_EQ(ar.Read(buffer, sizeof(buffer)), 4u);
    EXPECT_EQ(buffer[0], 2);
    EXPECT_EQ(buffer[3], 5);
}

TEST_F(ArchiveTest, TextLines)
{
    Bytes data = StoreBytes(
        [](CArchive& ar)
        {
            // WriteString puts down just the characters, with no length and no zero, as the
            // comparison below shows.
            ar.WriteString("第一行\r\n");
            ar.WriteString("two\n\nfour\rfive\r\n");
            ar.WriteString("last");
        });
    EXPECT_EQ(Hex(data), Hex(Text("第一行\r\ntwo\n\nfour\rfive\r\nlast")));

    for (UINT nChunk : {0xFFFFFFFFu, 1u})
    {
        SCOPED_TRACE(nChunk);
        CArcTestFile file(data, nChunk);
        CArchive ar(&file, CArchive::load, 128);
        // CR LF counts as one line end, and a lone LF or a lone CR each as one too, so two LFs in
        // a row give an empty line. The last line has no end and is still returned. In the pass of
        // one byte at a time, CR and LF arrive in separate reads.
        const char* expected[] = {"第一行", "two", "", "four", "five", "last"};
        CString str;
        for (const char* psz : expected)
        {
            ASSERT_TRUE(ar.ReadString(str));
            EXPECT_STREQ((LPCTSTR)str, psz);
        }
        // Only when nothing at all is left is the result FALSE, and the string is emptied so that
        // no old line remains in it.
        EXPECT_FALSE(ar.ReadString(str));
        EXPECT_TRUE(str.IsEmpty());
    }

    // The buffer form stops at nMax bytes and goes on from there.
    CArcTestFile file(Text("abcdefg\nxy\n"));
    CArchive ar(&file, CArchive::load);
    char sz[8];
    // Filling the buffer with x shows that ReadString writes the closing zero itself.
    memset(sz, 'x', sizeof(sz));
    // The limit does not include the zero, so 4 characters need room for 5 bytes.
    ASSERT_NE(ar.ReadString(sz, 4), nullptr);
    EXPECT_STREQ(sz, "abcd");
    ASSERT_NE(ar.ReadString(sz, 4), nullptr);
    EXPECT_STREQ(sz, "efg");
    // The LF after "efg" was consumed with that line, otherwise an empty text would come here
    // instead of "xy".
    ASSERT_EQ(ar.ReadString(sz, 4), sz);
    EXPECT_STREQ(sz, "xy");
    EXPECT_EQ(ar.ReadString(sz, 4), nullptr);
}

TEST_F(ArchiveTest, FlushWhileLoadingGivesUnreadBytesBack)
{
    CArcTestFile file(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    {
        CArchive ar(&file, CArchive::load);
        WORD w = 0;
        ar >> w;
        EXPECT_EQ(w, 0x0201);
        // The archive read ahead; closing puts the file where the archive was.
        EXPECT_EQ(file.m_nPos, 10u);
        ar.Close();
        // Of the 10 bytes taken ahead 8 were unread, so the file is moved back to 2 and the next
        // direct read gives the third byte.
        EXPECT_EQ(file.m_nPos, 2u);
    }
    BYTE by = 0;
    ASSERT_EQ(file.Read(&by, 1), 1u);
    EXPECT_EQ(by, 3);
}

TEST_F(ArchiveTest, StoringWritesOnFlushCloseAndDelete)
{
    CArcTestFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << (DWORD)0x01020304;
        EXPECT_TRUE(file.m_data.empty()); // still in the buffer
        ar.Flush();
        EXPECT_EQ(Hex(file.m_data), Hex(U32(0x01020304)));
        // Flushing the archive also flushes the file under it, not just the archive's own buffer.
        EXPECT_EQ(file.m_nFlushCount, 1);
        ar << (WORD)0x0506;
    }
    // The destructor closed (and flushed) the archive.
    EXPECT_EQ(Hex(file.m_data), Hex(U32(0x01020304) + U16(0x0506)));

    CArcTestFile fileNoFlush;
    {
        // With this flag the destructor drops what is still in the buffer, so such an archive
        // needs an explicit Close to keep its data.
        CArchive ar(&fileNoFlush, CArchive::store | CArchive::bNoFlushOnDelete);
        ar << (WORD)1;
    }
    EXPECT_TRUE(fileNoFlush.m_data.empty());

    CArcTestFile fileAborted;
    {
        CArchive ar(&fileAborted, CArchive::store);
        ar << (WORD)1;
        ar.Abort();
        // After Abort the archive no longer refers to the file, and its destructor has nothing to
        // write to.
        EXPECT_EQ(ar.GetFile(), nullptr);
    }
    EXPECT_TRUE(fileAborted.m_data.empty());
}

TEST_F(ArchiveTest, ArchiveOverAMemoryFile)
{
    CMemFile file;
    {
        GoldenList golden;
        CArchive ar(&file, CArchive::store);
        ar << &golden.list;
        // Closing moves the buffered bytes into the memory file, while the listed objects still
        // exist.
        ar.Close();
    }
    ASSERT_EQ(file.GetLength(), (DWORD)GoldenListBytes().size());
    // Storing left the position at the end, where loading would find no data.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CObList* pList = NULL;
    ar >> pList;
    CheckGoldenList(pList);
    DeleteListObjects(pList);
}

TEST_F(ArchiveTest, RealFileRoundTripAndItsNameInErrors)
{
    char szTemp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, szTemp), 0u);
    CString strDir;
    // The process id and tick count keep runs at the same time from sharing a directory.
    strDir.Format("%sArchiveTest%lu_%lu", szTemp, GetCurrentProcessId(), GetTickCount());
    ASSERT_TRUE(CreateDirectoryA(strDir, NULL));
    const CString strPath = strDir + "\\组合.dat";

    {
        CFile file(strPath, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << CString("中文") << (int)42;
        // The archive is closed first, as it still has to write its buffer into the open file.
        ar.Close();
        file.Close();
    }
    {
        CFile file(strPath, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(CString(ar.GetFileName()), file.GetFilePath());
        CString str;
        int n = 0;
        ar >> str >> n;
        EXPECT_EQ(str, "中文");
        EXPECT_EQ(n, 42);
        // One more number is past the end; the error names the file.
        int nCause = -1;
        CString strFileName;
        try
        {
            ar >> n;
        }
        catch (CArchiveException* e)
        {
            nCause = e->m_cause;
            strFileName = e->m_strFileName;
            e->Delete();
        }
        EXPECT_EQ(nCause, CArchiveException::endOfFile);
        EXPECT_EQ(strFileName, file.GetFilePath());
        // The Chinese file name has to come through the file and into the exception undamaged.
        EXPECT_NE(strFileName.Find("组合.dat"), -1);
        // The archive lets go of the file before the file is closed, so its destructor does not
        // touch a closed file.
        ar.Abort();
        file.Close();
    }
    // The file goes first, because RemoveDirectory only removes an empty directory.
    CFile::Remove(strPath);
    EXPECT_TRUE(RemoveDirectoryA(strDir));
}
