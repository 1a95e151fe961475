// Archive forms of the collections: exact bytes, the count edges of the
// u16/u32 count form, objects with their class records, and damaged input.
#include "Collections.h"
#include "CollectionsTestItem.h"
#include "MemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

typedef std::vector<BYTE> Bytes;

// Runs write() against a storing archive over a memory file and returns the bytes it produced.
// Store uses it for an object's bare contents; the object tests call it directly to write through
// a pointer with a class record.
Bytes StoreWith(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // The archive buffers its output, so it has to be closed before the file's length is taken
        // below; otherwise the tail of the data could be missing.
        ar.Close();
    }
    Bytes bytes(file.GetLength());
    file.SeekToBegin();
    if (!bytes.empty())
    {
        EXPECT_EQ(file.Read(bytes.data(), (UINT)bytes.size()), (UINT)bytes.size());
    }
    return bytes;
}

// Calls Serialize directly, so the result starts with the element count and holds no class record
// for the collection itself. Writing the same object with ar << &object puts that record in front.
Bytes Store(CObject& object)
{
    return StoreWith([&](CArchive& ar) { object.Serialize(ar); });
}

// Reads through read(); returns the archive exception's cause, or -1 when
// the read went through and used every byte.
int LoadWith(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file;
    // An empty vector is a real input here: the truncation loops start at length 0, and the load
    // must then fail on an empty file.
    if (!bytes.empty())
        file.Write(bytes.data(), (UINT)bytes.size());
    file.SeekToBegin();
    try
    {
        CArchive ar(&file, CArchive::load);
        read(ar);
        // Looks at bytes the archive fetched into its buffer but did not hand out. The file
        // position check after the try block catches bytes that were never fetched, so both are
        // needed to show that the whole input was used.
        EXPECT_TRUE(ar.IsBufferEmpty()) << "bytes left over";
        ar.Close();
    }
    catch (CArchiveException* e)
    {
        // The cause is copied out first because Delete may free the exception object.
        const int nCause = e->m_cause;
        e->Delete();
        return nCause;
    }
    EXPECT_EQ(file.GetPosition(), (DWORD)bytes.size()) << "bytes left over";
    return -1;
}

// Counterpart of Store: reads bare contents into an existing object, giving -1 for success or the
// CArchiveException cause.
int Load(CObject& object, const Bytes& bytes)
{
    return LoadWith(bytes, [&](CArchive& ar) { object.Serialize(ar); });
}

void Append(Bytes& bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

void AppendText(Bytes& bytes, const char* psz)
{
    bytes.insert(bytes.end(), psz, psz + strlen(psz));
}

// A new-class record: 0xFFFF, u16 schema, u16 name length, the name.
Bytes NewClassBytes(const char* pszName, WORD wSchema)
{
    // Numbers are little-endian. The length's high byte is fixed at 0, so the name must be shorter
    // than 256 characters. For "CObList" with schema 0 this gives FF FF 00 00 07 00 and then the
    // seven letters.
    Bytes bytes = {0xFF, 0xFF, (BYTE)wSchema, (BYTE)(wSchema >> 8), (BYTE)strlen(pszName), 0};
    AppendText(bytes, pszName);
    return bytes;
}

// ---------------------------------------------------------------- exact bytes

struct ExactCase
{
    const char* pszName;
    // Returns a newly allocated, filled collection that the caller must delete.
    std::function<CObject*()> make;
    Bytes expected;
};

// Each entry pairs a collection with the bytes it must produce: a u16 count, then the elements in
// order. The map entries hold one pair at most, because the order of several pairs depends on the
// hash table and could not be given as fixed bytes.
std::vector<ExactCase> ExactCases()
{
    std::vector<ExactCase> cases;
    // Count 2 is 02 00, and each word follows low byte first: 0x1234 gives 34 12.
    cases.push_back({"word array",
                     []
                     {
                         CWordArray* p = new CWordArray;
                         p->Add(0x1234);
                         p->Add(0xABCD);
                         return p;
                     },
                     {0x02, 0x00, 0x34, 0x12, 0xCD, 0xAB}});
    cases.push_back({"empty word array", [] { return new CWordArray; }, {0x00, 0x00}});
    cases.push_back({"byte array",
                     []
                     {
                         CByteArray* p = new CByteArray;
                         p->Add(1);
                         p->Add(0xFF);
                         p->Add(0);
                         return p;
                     },
                     {0x03, 0x00, 0x01, 0xFF, 0x00}});
    cases.push_back({"double-word array",
                     []
                     {
                         CDWordArray* p = new CDWordArray;
                         p->Add(0x12345678);
                         p->Add(1);
                         return p;
                     },
                     {0x02, 0x00, 0x78, 0x56, 0x34, 0x12, 0x01, 0x00, 0x00, 0x00}});
    // A text is a length byte and its bytes. The length counts bytes, not characters, so the one
    // GBK character D6 D0 has length 2, and the empty text is a lone 00.
    cases.push_back({"string array",
                     []
                     {
                         CStringArray* p = new CStringArray;
                         p->Add("中");
                         p->Add("");
                         p->Add("ab");
                         return p;
                     },
                     {0x03, 0x00, 0x02, 0xD6, 0xD0, 0x00, 0x02, 0x61, 0x62}});
    {
        // A length that does not fit the single byte is written as FF and a u16: 300 is 0x012C,
        // stored as 2C 01.
        Bytes expected = {0x01, 0x00, 0xFF, 0x2C, 0x01};
        expected.insert(expected.end(), 300, 'z');
        cases.push_back({"string array with a long text",
                         []
                         {
                             CStringArray* p = new CStringArray;
                             p->Add(CString('z', 300));
                             return p;
                         },
                         expected});
    }
    // The second text goes in at the head, so it comes first in the bytes: the list is written
    // from head to tail, not in order of insertion.
    cases.push_back({"string list",
                     []
                     {
                         CStringList* p = new CStringList;
                         p->AddTail("x");
                         p->AddHead("国");
                         return p;
                     },
                     {0x02, 0x00, 0x02, 0xB9, 0xFA, 0x01, 0x78}});
    cases.push_back({"string map",
                     []
                     {
                         CMapStringToString* p = new CMapStringToString;
                         p->SetAt("键", "值");
                         return p;
                     },
                     {0x01, 0x00, 0x02, 0xBC, 0xFC, 0x02, 0xD6, 0xB5}});
    cases.push_back({"empty string map", [] { return new CMapStringToString; }, {0x00, 0x00}});
    // The element -1 is stored as FF FF, the same bytes that mark a long count. Only the position
    // right after the start gives them that meaning, so here they must read back as an ordinary
    // element.
    cases.push_back({"template array of shorts",
                     []
                     {
                         CArray<short, short>* p = new CArray<short, short>;
                         p->Add(-1);
                         p->Add(2);
                         return p;
                     },
                     {0x02, 0x00, 0xFF, 0xFF, 0x02, 0x00}});
    cases.push_back({"template list of texts",
                     []
                     {
                         CList<CString, const CString&>* p = new CList<CString, const CString&>;
                         p->AddTail(CString("中"));
                         return p;
                     },
                     {0x01, 0x00, 0x02, 0xD6, 0xD0}});
    cases.push_back({"template map of words to double words",
                     []
                     {
                         CMap<WORD, WORD, DWORD, DWORD>* p = new CMap<WORD, WORD, DWORD, DWORD>;
                         p->SetAt(3, 0x01020304);
                         return p;
                     },
                     {0x01, 0x00, 0x03, 0x00, 0x04, 0x03, 0x02, 0x01}});
    return cases;
}

// A new, empty collection of the same type as the one given.
template <class T>
CObject* MakeEmptyLike(CObject* p)
{
    // Gives null when the object is of another type, which lets MakeEmpty try several types in
    // turn.
    return dynamic_cast<T*>(p) != nullptr ? new T : nullptr;
}

// Collections with a run-time class of their own are created through it. The template collections
// report the class of CObject, so they are recognised by dynamic_cast instead. A new template type
// in ExactCases must be added to the list below, or the round trip stops at a null object.
CObject* MakeEmpty(CObject* p)
{
    if (CRuntimeClass* pClass = p->GetRuntimeClass();
        pClass->m_pfnCreateObject != NULL && pClass != RUNTIME_CLASS(CObject))
        return pClass->CreateObject();
    // All three candidates are evaluated before the loop starts. An object matches at most one of
    // these unrelated types, so no second allocation is lost when the first non-null one is
    // returned.
    for (CObject* pNew : {MakeEmptyLike<CArray<short, short>>(p), MakeEmptyLike<CList<CString, const CString&>>(p),
                          MakeEmptyLike<CMap<WORD, WORD, DWORD, DWORD>>(p)})
    {
        if (pNew != nullptr)
            return pNew;
    }
    return nullptr;
}

TEST(CollectionsArchiveTest, ExactBytesAndRoundTrip)
{
    for (const ExactCase& c : ExactCases())
    {
        SCOPED_TRACE(c.pszName);
        std::unique_ptr<CObject> pObject(c.make());
        EXPECT_EQ(Store(*pObject), c.expected);

        std::unique_ptr<CObject> pLoaded(MakeEmpty(pObject.get()));
        ASSERT_TRUE(pLoaded != nullptr);
        // Loads the expected bytes rather than the stored ones, so a mistake made alike in writing
        // and reading cannot cancel out. Storing the loaded copy again then shows that its
        // contents are complete.
        EXPECT_EQ(Load(*pLoaded, c.expected), -1);
        EXPECT_EQ(Store(*pLoaded), c.expected);

        // Every shorter piece of the data is refused with endOfFile.
        for (size_t nLength = 0; nLength < c.expected.size(); nLength++)
        {
            std::unique_ptr<CObject> pDamaged(MakeEmpty(pObject.get()));
            EXPECT_EQ(Load(*pDamaged, Bytes(c.expected.begin(), c.expected.begin() + nLength)),
                      (int)CArchiveException::endOfFile)
                << nLength << " bytes";
        }
    }
}

TEST(CollectionsArchiveTest, LoadingReplacesTheOldContents)
{
    CWordArray words;
    words.Add(9);
    words.Add(9);
    words.Add(9);
    // The input is a count of 1 and the word 5. Three old elements must give way to one, so
    // loading may neither append nor leave a tail behind.
    EXPECT_EQ(Load(words, {0x01, 0x00, 0x05, 0x00}), -1);
    ASSERT_EQ(words.GetSize(), 1);
    EXPECT_EQ(words[0], 5);

    CStringArray texts;
    texts.Add("旧");
    EXPECT_EQ(Load(texts, {0x00, 0x00}), -1);
    EXPECT_EQ(texts.GetSize(), 0);
}

TEST(CollectionsArchiveTest, PointerCollectionsWriteNothing)
{
    CPtrArray ptrs;
    // The collection's own address serves as a handy non-null pointer; it is not followed.
    ptrs.Add(&ptrs);
    CUIntArray uints;
    uints.Add(7);
    CPtrList list;
    list.AddTail(&list);
    CMapWordToPtr map;
    map.SetAt(1, &map);
    // The result must be completely empty, without even a count. Any of these embedded in a larger
    // Serialize therefore leaves no trace in the data and has nothing to read back.
    for (CObject* p : std::initializer_list<CObject*>{&ptrs, &uints, &list, &map})
    {
        SCOPED_TRACE(p->GetRuntimeClass()->m_lpszClassName);
        EXPECT_TRUE(Store(*p).empty());
    }
}

// ---------------------------------------------------------------- count edges

struct CountEdgeCase
{
    DWORD nCount;
    Bytes header;
};

// 0xFFFE is the largest count that fits the short form. FF FF in its place announces a u32, so
// 0xFFFF itself already needs the long form: FF FF, then FF FF 00 00. 0x10000 is the first count
// that a u16 could not hold at all.
const CountEdgeCase kCountEdges[] = {
    {0xFFFE, {0xFE, 0xFF}},
    {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    {0x10000, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
};

TEST(CollectionsArchiveTest, ByteArrayCountEdges)
{
    for (const CountEdgeCase& c : kCountEdges)
    {
        SCOPED_TRACE(c.nCount);
        CByteArray array;
        Bytes expected = c.header;
        for (DWORD i = 0; i < c.nCount; i++)
        {
            // i * 7 alone repeats every 256 elements; adding i / 256 shifts each block by one.
            // Element 0 is 0 and element 256 is 1, so data displaced by a whole block shows up as
            // a difference.
            array.Add((BYTE)(i * 7 + i / 256));
            expected.push_back((BYTE)(i * 7 + i / 256));
        }
        const Bytes stored = Store(array);
        ASSERT_EQ(stored, expected);

        CByteArray loaded;
        ASSERT_EQ(Load(loaded, stored), -1);
        ASSERT_EQ(loaded.GetSize(), (int)c.nCount);
        EXPECT_EQ(memcmp(loaded.GetData(), array.GetData(), c.nCount), 0);

        // One byte short.
        EXPECT_EQ(Load(loaded, Bytes(stored.begin(), stored.end() - 1)), (int)CArchiveException::endOfFile);
    }
}

TEST(CollectionsArchiveTest, WordArrayCountEdges)
{
    for (const CountEdgeCase& c : kCountEdges)
    {
        SCOPED_TRACE(c.nCount);
        CWordArray array;
        Bytes expected = c.header;
        for (DWORD i = 0; i < c.nCount; i++)
        {
            // The multiplier is odd, so the products modulo 65536 differ for every i below
            // 0x10000, and a lost or swapped element cannot hide behind an equal one.
            const WORD w = (WORD)(i * 40503u);
            array.Add(w);
            expected.push_back((BYTE)w);
            expected.push_back((BYTE)(w >> 8));
        }
        const Bytes stored = Store(array);
        ASSERT_EQ(stored, expected);

        CWordArray loaded;
        ASSERT_EQ(Load(loaded, stored), -1);
        ASSERT_EQ(loaded.GetSize(), (int)c.nCount);
        EXPECT_EQ(memcmp(loaded.GetData(), array.GetData(), c.nCount * sizeof(WORD)), 0);
        // Cuts the last word in half, so the count is right and only the final element is
        // incomplete.
        EXPECT_EQ(Load(loaded, Bytes(stored.begin(), stored.end() - 1)), (int)CArchiveException::endOfFile);
    }
}

TEST(CollectionsArchiveTest, StringArrayCountEdges)
{
    for (const CountEdgeCase& c : kCountEdges)
    {
        SCOPED_TRACE(c.nCount);
        CStringArray array;
        Bytes expected = c.header;
        for (DWORD i = 0; i < c.nCount; i++)
        {
            // Empty texts and short GBK texts, each with a one-byte length.
            CString s;
            // Every third text stays empty. The others are two GBK bytes and up to five digits, at
            // most 7 bytes, which keeps each length within one byte.
            if (i % 3 != 0)
            {
                s = "中";
                s += std::to_string(i).c_str();
            }
            array.Add(s);
            expected.push_back((BYTE)s.GetLength());
            expected.insert(expected.end(), (LPCTSTR)s, (LPCTSTR)s + s.GetLength());
        }
        const Bytes stored = Store(array);
        ASSERT_EQ(stored, expected);

        CStringArray loaded;
        ASSERT_EQ(Load(loaded, stored), -1);
        ASSERT_EQ(loaded.GetSize(), (int)c.nCount);
        for (DWORD i = 0; i < c.nCount; i++)
        {
            // Compared by hand and stopped at the first difference, since a shift by one element
            // would otherwise report tens of thousands of failures.
            if (!(loaded[i] == array[i]))
            {
                ADD_FAILURE() << "text " << i << " differs";
                break;
            }
        }
        // The byte cut off differs by case: with 0x10000 texts the last index is 65535, a multiple
        // of 3, so the missing byte is the length of an empty text; in the other two cases it is
        // the final digit.
        EXPECT_EQ(Load(loaded, Bytes(stored.begin(), stored.end() - 1)), (int)CArchiveException::endOfFile);
    }
}

TEST(CollectionsArchiveTest, DamagedCountsEndWithAnError)
{
    // Counts far beyond the data: refused without reading or allocating them.
    struct DamagedCase
    {
        const char* pszName;
        Bytes bytes;
        int nCause;
    };
    // F0 FF FF 7F is 0x7FFFFFF0, which still fits a signed array size, so the failure is that the
    // data ends. 0xFFFFFFFF cannot be an array size at all and is reported as generic. The last
    // two inputs break off inside the count: one byte of two, and two bytes of four.
    const DamagedCase cases[] = {
        {"huge u32 count, little data", {0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}, CArchiveException::endOfFile},
        {"count beyond any array", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, CArchiveException::generic},
        {"half a count", {0x05}, CArchiveException::endOfFile},
        {"half a long count", {0xFF, 0xFF, 0x00, 0x00}, CArchiveException::endOfFile},
    };
    for (const DamagedCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CByteArray bytes;
        EXPECT_EQ(Load(bytes, c.bytes), c.nCause);
        CDWordArray dwords;
        EXPECT_EQ(Load(dwords, c.bytes), c.nCause);
        CStringArray texts;
        EXPECT_EQ(Load(texts, c.bytes), c.nCause);
    }
    // Lists and maps read element by element and stop at the end of the data.
    CStringList list;
    // The count claims 0xFFFFFFFF texts but the data holds one. That text is added before the next
    // read fails, so after the exception the list keeps what was read so far.
    EXPECT_EQ(Load(list, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'a'}), (int)CArchiveException::endOfFile);
    EXPECT_EQ(list.GetCount(), 1);
    CMapStringToString map;
    // The long count is 0x10000000, followed by a single pair of one-letter texts; that pair stays
    // in the map.
    EXPECT_EQ(Load(map, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x01, 'a', 0x01, 'b'}), (int)CArchiveException::endOfFile);
    EXPECT_EQ(map.GetCount(), 1);
}

// ---------------------------------------------------------------- objects

void DeleteItems(CObList& list)
{
    // The list holds plain pointers and does not delete what they point to. Each pointer leaves
    // the list before its object is deleted, so the list holds no dangling entry.
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

TEST(CollectionsArchiveTest, ObjectListAsOneObject)
{
    // The list itself is the archived object: its class record, its count,
    // then each element with its class (a back reference after the first).
    CObList list;
    list.AddTail(new CCollectionsTestItem(0x0102));
    list.AddTail(new CCollectionsTestItem(0x0304));
    list.AddTail(new CCollectionsTestItem(0x0506));
    // Written through a pointer, so the list is an archived object with its own class record and
    // index, unlike in the tests that use Store.
    const Bytes stored = StoreWith([&](CArchive& ar) { ar << &list; });

    Bytes expected = NewClassBytes("CObList", 0);
    Append(expected, {0x03, 0x00});
    // Only the first item brings this record; its schema 1 must match the IMPLEMENT_SERIAL of the
    // item class. The later two items write 03 80 instead, which is class index 3 with the top bit
    // set.
    Append(expected, NewClassBytes("CCollectionsTestItem", 1));
    // Indexes: 1 CObList, 2 the list, 3 the item class, 4.. the items.
    Append(expected, {0x02, 0x01, 0x03, 0x80, 0x04, 0x03, 0x03, 0x80, 0x06, 0x05});
    EXPECT_EQ(stored, expected);

    // The archive creates the list and its items from their class records, and the caller then
    // owns all of them.
    CObList* pLoaded = NULL;
    ASSERT_EQ(LoadWith(stored, [&](CArchive& ar) { ar >> pLoaded; }), -1);
    ASSERT_TRUE(pLoaded != NULL);
    EXPECT_EQ(pLoaded->GetRuntimeClass(), RUNTIME_CLASS(CObList));
    ASSERT_EQ(pLoaded->GetCount(), 3);
    const WORD values[] = {0x0102, 0x0304, 0x0506};
    POSITION pos = pLoaded->GetHeadPosition();
    for (WORD wValue : values)
    {
        CObject* pItem = pLoaded->GetNext(pos);
        // The static_cast on the next line is valid only once this check has passed.
        ASSERT_TRUE(pItem->IsKindOf(RUNTIME_CLASS(CCollectionsTestItem)));
        EXPECT_EQ(static_cast<CCollectionsTestItem*>(pItem)->m_wValue, wValue);
    }
    // The items must go first; deleting the list would lose the only pointers to them.
    DeleteItems(*pLoaded);
    delete pLoaded;

    // The same bytes read as a plain object pointer.
    CObject* pObject = NULL;
    ASSERT_EQ(LoadWith(stored, [&](CArchive& ar) { ar >> pObject; }), -1);
    // The class comes from the data, not from the type of the pointer read into, so a CObList must
    // appear here too.
    ASSERT_TRUE(pObject != NULL && pObject->IsKindOf(RUNTIME_CLASS(CObList)));
    DeleteItems(*static_cast<CObList*>(pObject));
    delete pObject;

    // Cut anywhere, the data is refused.
    for (size_t nLength = 0; nLength < stored.size(); nLength++)
    {
        CObList* pDamaged = NULL;
        EXPECT_EQ(LoadWith(Bytes(stored.begin(), stored.begin() + nLength), [&](CArchive& ar) { ar >> pDamaged; }),
                  (int)CArchiveException::endOfFile)
            << nLength << " bytes";
    }
    DeleteItems(list);
}

TEST(CollectionsArchiveTest, ObjectArrayElementsAndBackReferences)
{
    // Written directly: count, then the first item with its class, later ones
    // with the class reference 0x8001; the same object again is its index.
    CCollectionsTestItem first(10), second(11);
    // The array is written without a record of its own, so numbering starts with the item class: 1
    // is the class, 2 the first item, 3 the second.
    CObArray array;
    array.Add(&first);
    array.Add(&second);
    array.Add(NULL);
    array.Add(&first);
    const Bytes stored = Store(array);

    Bytes expected = {0x04, 0x00};
    Append(expected, NewClassBytes("CCollectionsTestItem", 1));
    // In order: value 10, class reference 0x8001 with value 11, 00 00 for the null pointer, and 02
    // 00 as the back reference to the first item.
    Append(expected, {0x0A, 0x00, 0x01, 0x80, 0x0B, 0x00, 0x00, 0x00, 0x02, 0x00});
    EXPECT_EQ(stored, expected);

    CObArray loaded;
    ASSERT_EQ(Load(loaded, stored), -1);
    ASSERT_EQ(loaded.GetSize(), 4);
    ASSERT_TRUE(loaded[0] != NULL && loaded[1] != NULL);
    EXPECT_EQ(static_cast<CCollectionsTestItem*>(loaded[0])->m_wValue, 10);
    EXPECT_EQ(static_cast<CCollectionsTestItem*>(loaded[1])->m_wValue, 11);
    EXPECT_EQ(loaded[2], (CObject*)NULL);
    EXPECT_EQ(loaded[3], loaded[0]);
    // Four slots hold only two objects. Slot 3 is slot 0 again, so deleting every slot would free
    // one object twice.
    delete loaded[0];
    delete loaded[1];
}

TEST(CollectionsArchiveTest, WordToObjectMapRoundTrip)
{
    CCollectionsTestItem items[3] = {CCollectionsTestItem(100), CCollectionsTestItem(200), CCollectionsTestItem(300)};
    CMapWordToOb map;
    map.SetAt(7, &items[0]);
    // The exact bytes are checked while the map has one entry; with several, their order depends
    // on the hash table.
    const Bytes single = Store(map);
    Bytes expected = {0x01, 0x00, 0x07, 0x00};
    Append(expected, NewClassBytes("CCollectionsTestItem", 1));
    Append(expected, {0x64, 0x00});
    EXPECT_EQ(single, expected);

    map.SetAt(0x1234, &items[1]);
    map.SetAt(0xFFFF, &items[2]);
    // The same object goes in under a second key, so the archive must write a back reference for
    // whichever of keys 7 and 9 comes later.
    map.SetAt(9, &items[0]);
    CMapWordToOb loaded;
    ASSERT_EQ(Load(loaded, Store(map)), -1);
    ASSERT_EQ(loaded.GetCount(), 4);
    struct
    {
        WORD wKey;
        WORD wValue;
    } entries[] = {{7, 100}, {0x1234, 200}, {0xFFFF, 300}, {9, 100}};
    for (const auto& entry : entries)
    {
        CObject* pObject = NULL;
        ASSERT_TRUE(loaded.Lookup(entry.wKey, pObject)) << entry.wKey;
        EXPECT_EQ(static_cast<CCollectionsTestItem*>(pObject)->m_wValue, entry.wValue);
    }
    // Keys 7 and 9 hold one object, and read back as one object.
    CObject* p7 = NULL;
    CObject* p9 = NULL;
    loaded.Lookup(7, p7);
    loaded.Lookup(9, p9);
    EXPECT_EQ(p7, p9);
    // One delete covers keys 7 and 9, which share the object.
    delete p7;
    CObject* p = NULL;
    loaded.Lookup(0x1234, p);
    delete p;
    loaded.Lookup(0xFFFF, p);
    delete p;
}

TEST(CollectionsArchiveTest, StringMapRoundTripWithGbkTexts)
{
    CMapStringToString map;
    // With 200 entries in 3 buckets at least one chain holds 67 or more, so storing has to follow
    // long chains and not just the bucket heads.
    map.InitHashTable(3);
    for (int i = 0; i < 200; i++)
    {
        CString strKey("名称");
        strKey += std::to_string(i).c_str();
        CString strValue(i % 2 == 0 ? "值" : "");
        strValue += std::to_string(i * i).c_str();
        map.SetAt(strKey, strValue);
    }
    const Bytes stored = Store(map);
    // 200 is 0xC8, so the short count form is used.
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 2), Bytes({0xC8, 0x00}));

    // Another table size: the same entries, whatever their order.
    CMapStringToString loaded;
    loaded.InitHashTable(101);
    ASSERT_EQ(Load(loaded, stored), -1);
    ASSERT_EQ(loaded.GetCount(), 200);
    EXPECT_EQ(loaded.GetHashTableSize(), 101u);
    POSITION pos = map.GetStartPosition();
    while (pos != NULL)
    {
        CString strKey, strValue, strLoaded;
        map.GetNextAssoc(pos, strKey, strValue);
        ASSERT_TRUE(loaded.Lookup(strKey, strLoaded));
        EXPECT_TRUE(strLoaded == strValue);
    }
    // Only the sizes can be compared: the two tables differ in size, so the entries may be written
    // in another order.
    EXPECT_EQ(Store(loaded).size(), stored.size());
}

} // namespace
