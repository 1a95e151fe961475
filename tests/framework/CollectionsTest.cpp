// Arrays, lists and maps: insertion, removal and iteration, as tables of cases
// run over element types with and without their own copy semantics.
#include "Collections.h"
#include "CollectionsTestItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

// Defines the item's run-time class, which must be done in exactly one source file. Schema 1
// appears in the class record that the archive tests expect, so a change here must be made there
// as well.
IMPLEMENT_SERIAL(CCollectionsTestItem, CObject, 1)

namespace
{

// Provides addresses for the CObject* elements. The objects have static lifetime, so collections
// may hold them without owning them.
CCollectionsTestItem g_items[64];

// Element number n of each element type; n == -1 is the default element.
template <class T>
T MakeElement(int n);
template <>
WORD MakeElement<WORD>(int n)
{
    // The default is 0, and the numbers used in the tests start at 1000, so a default element
    // cannot be mistaken for a real one.
    return n < 0 ? WORD() : (WORD)(1000 + n);
}
template <>
UINT MakeElement<UINT>(int n)
{
    // The top bit is set, so a value passed through a signed or narrower type on the way would
    // show.
    return n < 0 ? UINT() : (UINT)(0x80000000u + n);
}
template <>
int MakeElement<int>(int n)
{
    // 7 * n - 3 is not 0 for any whole n, which keeps real elements apart from the default.
    // Element 0 is -3, so a negative value is covered too.
    return n < 0 ? int() : 7 * n - 3;
}
template <>
CString MakeElement<CString>(int n)
{
    if (n < 0)
        return CString();
    // Element 12 is the two GBK characters followed by "12".
    CString s("中文");
    s += std::to_string(n).c_str();
    return s;
}
// Longer than the short-string buffer for some n and shorter for others, so
// that moving elements must move the text, not copy the object's bytes.
template <>
std::string MakeElement<std::string>(int n)
{
    if (n < 0)
        return std::string();
    // Even numbers give short texts such as "e4"; odd ones give 40 letters followed by the number.
    return (n % 2 == 0) ? "e" + std::to_string(n) : std::string(40, 'x') + std::to_string(n);
}
template <>
void* MakeElement<void*>(int n)
{
    // Made-up addresses 16 bytes apart, used only as values and not followed: element 1 is
    // 0x10010.
    return n < 0 ? nullptr : (void*)(UINT_PTR)(0x10000 + 16 * n);
}
template <>
CObject* MakeElement<CObject*>(int n)
{
    // Numbers 64 apart give the same address. Tests that need distinct elements must therefore
    // keep their numbers within a span of 64, which is why the large tests take them modulo 50 or
    // 60.
    return n < 0 ? nullptr : &g_items[n % 64];
}

// The Describe overloads turn every element type into text, so one set of expected values serves
// all typed tests and a failure prints something readable.
std::string Describe(WORD w)
{
    return std::to_string(w);
}
std::string Describe(UINT u)
{
    return std::to_string(u);
}
std::string Describe(int i)
{
    return std::to_string(i);
}
std::string Describe(const CString& s)
{
    // The length is passed explicitly, so the whole text is taken rather than only the part before
    // a zero byte.
    return std::string((LPCTSTR)s, s.GetLength());
}
std::string Describe(const std::string& s)
{
    return s;
}
// Takes both void* and CObject* elements and describes the address itself, so two pointers are
// equal only if they name the same object.
std::string Describe(const void* p)
{
    return std::to_string((UINT_PTR)p);
}

// Turns a row of element numbers from a case table into the texts that ArrayContents or
// ListContents must return for element type T; -1 stands for a default element.
template <class T>
std::vector<std::string> Expected(const std::vector<int>& numbers)
{
    std::vector<std::string> result;
    for (int n : numbers)
        result.push_back(Describe(MakeElement<T>(n)));
    return result;
}

// ---------------------------------------------------------------- arrays

template <class ARRAY>
using ArrayElement = typename std::remove_reference<decltype(std::declval<ARRAY&>().ElementAt(0))>::type;

// Replaces the contents with one element for each number, so the array's state does not depend on
// what it held before.
template <class ARRAY>
void FillArray(ARRAY& array, const std::vector<int>& numbers)
{
    array.RemoveAll();
    for (int n : numbers)
        array.Add(MakeElement<ArrayElement<ARRAY>>(n));
}

// Contents read three ways (GetAt, operator[], GetData), which must agree.
template <class ARRAY>
std::vector<std::string> ArrayContents(const ARRAY& array)
{
    std::vector<std::string> result;
    for (int i = 0; i < array.GetSize(); i++)
    {
        EXPECT_EQ(Describe(array.GetAt(i)), Describe(array[i]));
        EXPECT_EQ(Describe(array.GetAt(i)), Describe(array.GetData()[i]));
        result.push_back(Describe(array.GetAt(i)));
    }
    // For an empty array the upper bound must be -1.
    EXPECT_EQ(array.GetUpperBound(), array.GetSize() - 1);
    return result;
}

enum class ArrayOp
{
    InsertAt,
    InsertArray,
    // Source and target are one array here, so the elements to insert must survive the shift that
    // makes room for them.
    InsertSelf,
    RemoveAt,
    SetAtGrow,
    SetAt,
    Add,
    Append,
    AppendSelf,
    Copy,
    // nIndex is the size to shrink to and nCount the size to grow back to.
    ShrinkGrow,
    RemoveAll,
    FreeExtra
};

// One edit on an array. The meaning of the fields depends on op: InsertAt and RemoveAt use nIndex
// with nCount, operations on a single element use the first number of arg, and those that take an
// array use all of arg. Fields an operation does not use are 0 or empty.
struct ArrayCase
{
    const char* pszName;
    std::vector<int> start;
    ArrayOp op;
    int nIndex;
    int nCount;
    std::vector<int> arg;
    std::vector<int> expected;
    int nResult; // index returned by Add and Append
};

// Rows hold element numbers, which MakeElement turns into values of the type under test. Inserting
// two elements at index 3 of {1} has to fill the gap first, giving {1, -1, -1, 5, 5}. Inserting
// {1, 2, 3} into itself at index 1 gives {1, 1, 2, 3, 2, 3}.
const ArrayCase kArrayCases[] = {
    {"insert one in the middle", {1, 2, 3}, ArrayOp::InsertAt, 1, 1, {9}, {1, 9, 2, 3}, 0},
    {"insert three at the head", {1, 2}, ArrayOp::InsertAt, 0, 3, {7}, {7, 7, 7, 1, 2}, 0},
    {"insert at the end", {1, 2}, ArrayOp::InsertAt, 2, 1, {5}, {1, 2, 5}, 0},
    {"insert past the end fills default elements", {1}, ArrayOp::InsertAt, 3, 2, {5}, {1, -1, -1, 5, 5}, 0},
    {"insert into an empty array", {}, ArrayOp::InsertAt, 0, 2, {4}, {4, 4}, 0},
    {"insert an array in the middle", {1, 2, 3}, ArrayOp::InsertArray, 1, 0, {7, 8}, {1, 7, 8, 2, 3}, 0},
    {"insert an array at the head", {1, 2}, ArrayOp::InsertArray, 0, 0, {7, 8, 9}, {7, 8, 9, 1, 2}, 0},
    {"insert an empty array", {1, 2}, ArrayOp::InsertArray, 1, 0, {}, {1, 2}, 0},
    {"insert an array past the end", {1}, ArrayOp::InsertArray, 2, 0, {7, 8}, {1, -1, 7, 8}, 0},
    {"insert the array into itself", {1, 2, 3}, ArrayOp::InsertSelf, 1, 0, {}, {1, 1, 2, 3, 2, 3}, 0},
    {"remove two in the middle", {1, 2, 3, 4, 5}, ArrayOp::RemoveAt, 1, 2, {}, {1, 4, 5}, 0},
    {"remove the head", {1, 2, 3}, ArrayOp::RemoveAt, 0, 1, {}, {2, 3}, 0},
    {"remove the last", {1, 2, 3}, ArrayOp::RemoveAt, 2, 1, {}, {1, 2}, 0},
    {"remove every element", {1, 2, 3}, ArrayOp::RemoveAt, 0, 3, {}, {}, 0},
    {"set at grow past the end", {1}, ArrayOp::SetAtGrow, 4, 0, {8}, {1, -1, -1, -1, 8}, 0},
    {"set at grow inside", {1, 2}, ArrayOp::SetAtGrow, 0, 0, {8}, {8, 2}, 0},
    {"set at grow on an empty array", {}, ArrayOp::SetAtGrow, 0, 0, {3}, {3}, 0},
    {"set at", {1, 2, 3}, ArrayOp::SetAt, 2, 0, {9}, {1, 2, 9}, 0},
    {"add", {1, 2}, ArrayOp::Add, 0, 0, {3}, {1, 2, 3}, 2},
    {"append", {1, 2}, ArrayOp::Append, 0, 0, {3, 4}, {1, 2, 3, 4}, 2},
    {"append to an empty array", {}, ArrayOp::Append, 0, 0, {3}, {3}, 0},
    {"append an empty array", {1}, ArrayOp::Append, 0, 0, {}, {1}, 1},
    {"append the array to itself", {1, 2}, ArrayOp::AppendSelf, 0, 0, {}, {1, 2, 1, 2}, 2},
    {"copy replaces the contents", {1, 2, 3}, ArrayOp::Copy, 0, 0, {9}, {9}, 0},
    {"copy an empty array", {1, 2}, ArrayOp::Copy, 0, 0, {}, {}, 0},
    {"shrinking and growing again gives default elements", {1, 2, 3}, ArrayOp::ShrinkGrow, 1, 3, {}, {1, -1, -1}, 0},
    {"remove all", {1, 2, 3}, ArrayOp::RemoveAll, 0, 0, {}, {}, 0},
    {"free extra keeps the elements", {1, 2, 3, 4, 5}, ArrayOp::FreeExtra, 0, 0, {}, {1, 2, 3, 4, 5}, 0},
};

template <class ARRAY>
class CollectionsArrayTest : public ::testing::Test
{
};

// The types differ in how elements must be handled: plain numbers and pointers may be moved as
// bytes, while texts need real construction, copying and destruction. CArray<CString, LPCTSTR>
// also has an argument type that differs from its element type.
typedef ::testing::Types<CWordArray, CUIntArray, CPtrArray, CObArray, CStringArray, CArray<CString, LPCTSTR>,
                         CArray<std::string, const std::string&>>
    ArrayTypes;
TYPED_TEST_SUITE(CollectionsArrayTest, ArrayTypes);

TYPED_TEST(CollectionsArrayTest, TableOfEdits)
{
    typedef ArrayElement<TypeParam> Elem;
    for (const ArrayCase& c : kArrayCases)
    {
        SCOPED_TRACE(c.pszName);
        TypeParam array;
        FillArray(array, c.start);
        TypeParam other;
        FillArray(other, c.arg);
        // Cases without an argument get a default element, which their operation does not use.
        const Elem first = c.arg.empty() ? Elem() : MakeElement<Elem>(c.arg[0]);
        int nResult = 0;
        switch (c.op)
        {
        case ArrayOp::InsertAt:
            array.InsertAt(c.nIndex, first, c.nCount);
            break;
        case ArrayOp::InsertArray:
            array.InsertAt(c.nIndex, &other);
            break;
        case ArrayOp::InsertSelf:
            // The source is the array being changed, so its old size and contents have to be taken
            // before anything moves.
            array.InsertAt(c.nIndex, &array);
            break;
        case ArrayOp::RemoveAt:
            array.RemoveAt(c.nIndex, c.nCount);
            break;
        case ArrayOp::SetAtGrow:
            array.SetAtGrow(c.nIndex, first);
            break;
        case ArrayOp::SetAt:
            array.SetAt(c.nIndex, first);
            break;
        case ArrayOp::Add:
            nResult = array.Add(first);
            break;
        case ArrayOp::Append:
            nResult = array.Append(other);
            break;
        case ArrayOp::AppendSelf:
            nResult = array.Append(array);
            break;
        case ArrayOp::Copy:
            array.Copy(other);
            break;
        case ArrayOp::ShrinkGrow:
            // Shrinking {1, 2, 3} to 1 and growing to 3 must give {1, -1, -1}: the dropped 2 and 3
            // may still lie in the spare storage and must not come back.
            array.SetSize(c.nIndex);
            array.SetSize(c.nCount);
            break;
        case ArrayOp::RemoveAll:
            array.RemoveAll();
            break;
        case ArrayOp::FreeExtra:
            array.FreeExtra();
            break;
        }
        EXPECT_EQ(ArrayContents(array), Expected<Elem>(c.expected));
        EXPECT_EQ(array.GetSize(), (int)c.expected.size());
        EXPECT_EQ(array.IsEmpty(), c.expected.empty() ? TRUE : FALSE);
        // Operations that return no index leave nResult at 0, which is also what their rows give.
        EXPECT_EQ(nResult, c.nResult);
        // The source of a copy or an insertion is left as it was.
        EXPECT_EQ(ArrayContents(other), Expected<Elem>(c.arg));
    }
}

TYPED_TEST(CollectionsArrayTest, ManyElementsGrowShrinkAndShift)
{
    typedef ArrayElement<TypeParam> Elem;
    TypeParam array;
    std::vector<int> model;
    for (int i = 0; i < 3000; i++)
    {
        // Numbers below 60 stay within the 64 shared objects and leave 61 to 63 free as marks for
        // the later edits.
        EXPECT_EQ(array.Add(MakeElement<Elem>(i % 60)), i);
        model.push_back(i % 60);
    }
    // RemoveAt takes a start and a count while erase takes a range, so 1500 elements from index
    // 100 match 100 up to 1600. That leaves 1500 elements, and the insertion below brings them to
    // 2400.
    array.RemoveAt(100, 1500);
    model.erase(model.begin() + 100, model.begin() + 1600);
    array.InsertAt(700, MakeElement<Elem>(61), 900);
    model.insert(model.begin() + 700, 900, 61);
    array.ElementAt(5) = MakeElement<Elem>(62);
    model[5] = 62;
    array[6] = MakeElement<Elem>(63);
    model[6] = 63;
    ASSERT_EQ(ArrayContents(array), Expected<Elem>(model));

    // With the spare room given up, the removal still has to bring the last two of 2400 elements
    // to the front.
    array.FreeExtra();
    array.RemoveAt(0, array.GetSize() - 2);
    model.erase(model.begin(), model.end() - 2);
    EXPECT_EQ(ArrayContents(array), Expected<Elem>(model));

    // A fixed growth step still keeps every element.
    array.SetSize(0, 3);
    // Each index equals the current size, so each call extends the array by one element, and with
    // a step of 3 the storage has to grow again and again.
    for (int i = 0; i < 50; i++)
        array.SetAtGrow(i, MakeElement<Elem>(i));
    std::vector<int> numbers;
    for (int i = 0; i < 50; i++)
        numbers.push_back(i);
    EXPECT_EQ(ArrayContents(array), Expected<Elem>(numbers));
}

// An element of the array passed back to it while the array moves its storage.
template <class ARRAY>
void CheckOwnElementAsArgument()
{
    typedef ArrayElement<ARRAY> Elem;
    ARRAY array;
    array.Add(MakeElement<Elem>(1));
    array.Add(MakeElement<Elem>(2));
    // array[i % 2] refers into the array's own storage. When Add has to grow, that storage is
    // replaced, so the value must be copied before the old block is released.
    for (int i = 0; i < 300; i++)
        array.Add(array[i % 2]);
    // The 302 elements alternate 1, 2 and end with 2, so 400 copies of 2 go in after the first
    // element. The argument is itself among the elements being shifted, so reading it late could
    // give another value.
    array.InsertAt(1, array[array.GetUpperBound()], 400);
    array.SetAtGrow(1000, array[0]);
    ASSERT_EQ(array.GetSize(), 1001);
    std::vector<int> model;
    model.push_back(1);
    model.insert(model.end(), 400, 2);
    model.push_back(2);
    for (int i = 0; i < 300; i++)
        model.push_back(i % 2 == 0 ? 1 : 2);
    // 702 elements exist before SetAtGrow, so indexes 702 to 999 must be default elements, and the
    // copy of element 0 lands at index 1000.
    model.resize(1000, -1);
    model.push_back(1);
    EXPECT_EQ(ArrayContents(array), Expected<Elem>(model));
}

TEST(CollectionsArrayAliasTest, OwnElementAsArgumentWhileGrowing)
{
    CheckOwnElementAsArgument<CStringArray>();
    CheckOwnElementAsArgument<CArray<std::string, const std::string&>>();
    // Plain words run through the same steps, so the result does not depend on elements that
    // manage their own memory.
    CheckOwnElementAsArgument<CWordArray>();
}

// ---------------------------------------------------------------- lists

template <class LIST>
using ListElement = typename std::remove_reference<decltype(std::declval<LIST&>().GetHead())>::type;

// Appends at the tail, so element numbers and FindIndex positions run in the same order.
template <class LIST>
void FillList(LIST& list, const std::vector<int>& numbers)
{
    list.RemoveAll();
    for (int n : numbers)
        list.AddTail(MakeElement<ListElement<LIST>>(n));
}

// Contents from head to tail; the walk from the tail must give the reverse.
template <class LIST>
std::vector<std::string> ListContents(const LIST& list)
{
    std::vector<std::string> forward;
    // GetNext returns the current element and moves pos on, becoming NULL after the tail; the loop
    // header therefore has no step of its own.
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;)
        forward.push_back(Describe(list.GetNext(pos)));
    std::vector<std::string> backward;
    for (POSITION pos = list.GetTailPosition(); pos != NULL;)
        backward.push_back(Describe(list.GetPrev(pos)));
    // A broken link in one direction only would leave the two walks different, so each table case
    // checks both chains.
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(list.GetCount(), (int)forward.size());
    EXPECT_EQ(list.IsEmpty(), forward.empty() ? TRUE : FALSE);
    // An empty list has no head or tail element to read, so these calls are made only when there
    // is one.
    if (!forward.empty())
    {
        EXPECT_EQ(Describe(list.GetHead()), forward.front());
        EXPECT_EQ(Describe(list.GetTail()), forward.back());
    }
    return forward;
}

enum class ListOp
{
    AddHead,
    AddTail,
    InsertBefore,
    InsertAfter,
    RemoveAt,
    RemoveHead,
    RemoveTail,
    SetAt,
    AddHeadList,
    AddTailList,
    // The list is its own source here. The copy must stop after the elements present at the start,
    // or it would go on reading what it has just added.
    AddHeadSelf,
    AddTailSelf,
    RemoveAll
};

// One edit on a list. nPosition is turned into a POSITION before the edit, and nResult is checked
// after it: as an index for operations that return a position, as an element number for RemoveHead
// and RemoveTail, and not at all for the rest.
struct ListCase
{
    const char* pszName;
    std::vector<int> start;
    ListOp op;
    int nPosition; // index of the position given (FindIndex), -1: NULL
    std::vector<int> arg;
    std::vector<int> expected;
    int nResult; // index of the position returned, or the element number removed
};

// Inserting 9 before index 2 of {1, 2, 3} gives {1, 2, 9, 3} and returns the position at index 2;
// inserting it after index 2 returns index 3. Removing the head of {1, 2, 3} has nResult 1 because
// element 1 comes out. A NULL position falls back to the head for InsertBefore and to the tail for
// InsertAfter.
const ListCase kListCases[] = {
    {"add at the head", {1, 2}, ListOp::AddHead, 0, {0}, {0, 1, 2}, 0},
    {"add at the head of an empty list", {}, ListOp::AddHead, 0, {5}, {5}, 0},
    {"add at the tail", {1, 2}, ListOp::AddTail, 0, {3}, {1, 2, 3}, 2},
    {"add at the tail of an empty list", {}, ListOp::AddTail, 0, {5}, {5}, 0},
    {"insert before the head", {1, 2, 3}, ListOp::InsertBefore, 0, {9}, {9, 1, 2, 3}, 0},
    {"insert before the middle", {1, 2, 3}, ListOp::InsertBefore, 2, {9}, {1, 2, 9, 3}, 2},
    {"insert before no position adds at the head", {1, 2}, ListOp::InsertBefore, -1, {9}, {9, 1, 2}, 0},
    {"insert after the tail", {1, 2, 3}, ListOp::InsertAfter, 2, {9}, {1, 2, 3, 9}, 3},
    {"insert after the head", {1, 2, 3}, ListOp::InsertAfter, 0, {9}, {1, 9, 2, 3}, 1},
    {"insert after no position adds at the tail", {1, 2}, ListOp::InsertAfter, -1, {9}, {1, 2, 9}, 2},
    {"remove the head position", {1, 2, 3}, ListOp::RemoveAt, 0, {}, {2, 3}, 0},
    {"remove a middle position", {1, 2, 3}, ListOp::RemoveAt, 1, {}, {1, 3}, 0},
    {"remove the tail position", {1, 2, 3}, ListOp::RemoveAt, 2, {}, {1, 2}, 0},
    {"remove the only position", {4}, ListOp::RemoveAt, 0, {}, {}, 0},
    {"remove the head", {1, 2, 3}, ListOp::RemoveHead, 0, {}, {2, 3}, 1},
    {"remove the tail", {1, 2, 3}, ListOp::RemoveTail, 0, {}, {1, 2}, 3},
    {"remove the only element from the tail", {6}, ListOp::RemoveTail, 0, {}, {}, 6},
    {"set at a position", {1, 2, 3}, ListOp::SetAt, 1, {8}, {1, 8, 3}, 0},
    {"add a list at the head", {1, 2}, ListOp::AddHeadList, 0, {7, 8}, {7, 8, 1, 2}, 0},
    {"add a list at the tail", {1, 2}, ListOp::AddTailList, 0, {7, 8}, {1, 2, 7, 8}, 0},
    {"add an empty list", {1, 2}, ListOp::AddTailList, 0, {}, {1, 2}, 0},
    {"add the list at its own head", {1, 2, 3}, ListOp::AddHeadSelf, 0, {}, {1, 2, 3, 1, 2, 3}, 0},
    {"add the list at its own tail", {1, 2, 3}, ListOp::AddTailSelf, 0, {}, {1, 2, 3, 1, 2, 3}, 0},
    {"remove all", {1, 2, 3}, ListOp::RemoveAll, 0, {}, {}, 0},
};

template <class LIST>
class CollectionsListTest : public ::testing::Test
{
};

typedef ::testing::Types<CPtrList, CObList, CStringList, CList<int, int>, CList<std::string, const std::string&>>
    ListTypes;
TYPED_TEST_SUITE(CollectionsListTest, ListTypes);

TYPED_TEST(CollectionsListTest, TableOfEdits)
{
    typedef ListElement<TypeParam> Elem;
    for (const ListCase& c : kListCases)
    {
        SCOPED_TRACE(c.pszName);
        TypeParam list;
        FillList(list, c.start);
        TypeParam other;
        FillList(other, c.arg);
        const Elem first = c.arg.empty() ? Elem() : MakeElement<Elem>(c.arg[0]);
        // The position is looked up before the edit, while the indexes still match the starting
        // contents.
        const POSITION pos = c.nPosition < 0 ? NULL : list.FindIndex(c.nPosition);
        POSITION posResult = NULL;
        std::string removed;
        switch (c.op)
        {
        case ListOp::AddHead:
            posResult = list.AddHead(first);
            break;
        case ListOp::AddTail:
            posResult = list.AddTail(first);
            break;
        case ListOp::InsertBefore:
            posResult = list.InsertBefore(pos, first);
            break;
        case ListOp::InsertAfter:
            posResult = list.InsertAfter(pos, first);
            break;
        case ListOp::RemoveAt:
            list.RemoveAt(pos);
            break;
        case ListOp::RemoveHead:
            // The removed element is turned into text at once, because its node no longer belongs
            // to the list.
            removed = Describe(list.RemoveHead());
            break;
        case ListOp::RemoveTail:
            removed = Describe(list.RemoveTail());
            break;
        case ListOp::SetAt:
            list.SetAt(pos, first);
            break;
        case ListOp::AddHeadList:
            // The argument's exact type selects the overload that copies a whole list. For CObList
            // the pointer would also convert to CObject*, and for CPtrList to void*, and the list
            // itself would then be stored as one element.
            list.AddHead(&other);
            break;
        case ListOp::AddTailList:
            list.AddTail(&other);
            break;
        case ListOp::AddHeadSelf:
            // {1, 2, 3} must become {1, 2, 3, 1, 2, 3}: the added block keeps its order although
            // it goes in at the head.
            list.AddHead(&list);
            break;
        case ListOp::AddTailSelf:
            list.AddTail(&list);
            break;
        case ListOp::RemoveAll:
            list.RemoveAll();
            break;
        }
        EXPECT_EQ(ListContents(list), Expected<Elem>(c.expected));
        EXPECT_EQ(ListContents(other), Expected<Elem>(c.arg));
        // Only the four operations that add a single element set posResult. The index in the row
        // refers to the list as it is after the edit.
        if (posResult != NULL)
        {
            EXPECT_EQ(posResult, list.FindIndex(c.nResult));
            EXPECT_EQ(Describe(list.GetAt(posResult)), Describe(first));
        }
        if (c.op == ListOp::RemoveHead || c.op == ListOp::RemoveTail)
        {
            EXPECT_EQ(removed, Describe(MakeElement<Elem>(c.nResult)));
        }
    }
}

TYPED_TEST(CollectionsListTest, RemoveAtWhileIterating)
{
    typedef ListElement<TypeParam> Elem;
    TypeParam list;
    std::vector<int> numbers;
    for (int i = 0; i < 25; i++)
        numbers.push_back(i);
    FillList(list, numbers);

    // Forward: drop the even elements; GetNext has moved on before the removal.
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;)
    {
        const POSITION posCurrent = pos;
        // The text is taken before the removal. RemoveAt destroys the element at posCurrent, while
        // pos already names the next node and stays valid.
        const std::string value = Describe(list.GetNext(pos));
        // Looks for the element among the even numbers by its text. The numbers give distinct
        // elements, so at most one matches and RemoveAt runs once for each position.
        for (int i = 0; i < 25; i += 2)
        {
            if (value == Describe(MakeElement<Elem>(i)))
            {
                list.RemoveAt(posCurrent);
            }
        }
    }
    std::vector<int> odd;
    for (int i = 1; i < 25; i += 2)
        odd.push_back(i);
    EXPECT_EQ(ListContents(list), Expected<Elem>(odd));

    // Backward: drop every element; the list ends empty.
    int nVisited = 0;
    for (POSITION pos = list.GetTailPosition(); pos != NULL;)
    {
        const POSITION posCurrent = pos;
        // Called only to move pos back one node before the current one is removed.
        list.GetPrev(pos);
        list.RemoveAt(posCurrent);
        nVisited++;
    }
    // Of the 25 elements 0 to 24, 13 were even and are gone, so 12 are left for the backward walk.
    EXPECT_EQ(nVisited, 12);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), (POSITION)NULL);
    EXPECT_EQ(list.GetTailPosition(), (POSITION)NULL);

    // The list works as new after it became empty.
    list.AddTail(MakeElement<Elem>(3));
    list.AddHead(MakeElement<Elem>(2));
    EXPECT_EQ(ListContents(list), Expected<Elem>({2, 3}));
}

TEST(CollectionsListSwapTest, ElementsChangeListsWithoutMoving)
{
    CList<std::string, const std::string&> big, small, empty;
    for (int i = 0; i < 25; i++)
        big.AddTail(std::to_string(i));
    small.AddTail("a");
    // The address and the position are kept from before the swap to show that the nodes themselves
    // change owner and no element is copied.
    const std::string* pFirst = &big.GetHead();
    const POSITION posLast = big.GetTailPosition();

    big.Swap(small);
    EXPECT_EQ(1, big.GetCount());
    EXPECT_EQ("a", big.GetHead());
    ASSERT_EQ(25, small.GetCount());
    // The same elements at the same places, POSITIONs still good.
    EXPECT_EQ(pFirst, &small.GetHead());
    // A POSITION follows its element: posLast came from big and must now be used with small.
    EXPECT_EQ(posLast, small.GetTailPosition());
    EXPECT_EQ("24", small.GetAt(posLast));

    // Both go on working with their new elements (freed nodes are reused
    // from the list that owns them now).
    small.RemoveHead();
    // Removing "0" and adding "25" leaves 25 elements, from "1" to "25".
    small.AddTail("25");
    big.AddHead("b");
    EXPECT_EQ("1", small.GetHead());
    EXPECT_EQ("25", small.GetTail());
    EXPECT_EQ(25, small.GetCount());
    EXPECT_EQ("b", big.GetHead());
    EXPECT_EQ("a", big.GetTail());

    // With an empty list, and with itself.
    small.Swap(empty);
    EXPECT_TRUE(small.IsEmpty());
    EXPECT_EQ((POSITION)NULL, small.GetHeadPosition());
    EXPECT_EQ(25, empty.GetCount());
    // Swapping a list with itself must leave it whole; the count and the tail are checked for
    // that.
    empty.Swap(empty);
    EXPECT_EQ(25, empty.GetCount());
    EXPECT_EQ("25", empty.GetTail());
    // The list that gave all its nodes away must still be able to take new ones.
    small.AddTail("c");
    EXPECT_EQ(1, small.GetCount());
}

TYPED_TEST(CollectionsListTest, FindAndFindIndex)
{
    typedef ListElement<TypeParam> Elem;
    TypeParam list;
    EXPECT_EQ(list.FindIndex(0), (POSITION)NULL);
    EXPECT_EQ(list.Find(MakeElement<Elem>(1)), (POSITION)NULL);

    // Element 1 stands at indexes 0 and 2, so a search can show whether it starts at the right
    // place.
    FillList(list, {1, 2, 1, 3});
    const POSITION pos0 = list.FindIndex(0);
    const POSITION pos2 = list.FindIndex(2);
    const POSITION pos3 = list.FindIndex(3);
    ASSERT_NE(pos0, (POSITION)NULL);
    EXPECT_EQ(Describe(list.GetAt(list.FindIndex(1))), Describe(MakeElement<Elem>(2)));
    // Index 4 equals the count and is the first one out of range; like a negative index it gives
    // NULL.
    EXPECT_EQ(list.FindIndex(4), (POSITION)NULL);
    EXPECT_EQ(list.FindIndex(-1), (POSITION)NULL);

    // nStartAfter is the index the search begins behind, with -1 for a NULL start that covers the
    // whole list. The start position itself is not examined, so looking for 2 after index 1, where
    // it stands, finds nothing.
    struct FindCase
    {
        int nValue;
        int nStartAfter;
        int nFound;
    };
    const FindCase cases[] = {
        {1, -1, 0},  // the first of two
        {1, 0, 2},   // the second, after the first
        {1, 2, -1},  // none after the second
        {3, -1, 3},  // the tail
        {3, 3, -1},  // nothing after the tail
        {2, 1, -1},  // starting after the element itself
        {4, -1, -1}, // never there
    };
    for (const FindCase& c : cases)
    {
        const POSITION posStart = c.nStartAfter < 0 ? NULL : list.FindIndex(c.nStartAfter);
        const POSITION posExpected = c.nFound < 0 ? NULL : list.FindIndex(c.nFound);
        EXPECT_EQ(list.Find(MakeElement<Elem>(c.nValue), posStart), posExpected)
            << c.nValue << " after " << c.nStartAfter;
    }
    EXPECT_EQ(pos2, list.Find(MakeElement<Elem>(1), pos0));
    EXPECT_EQ(pos3, list.Find(MakeElement<Elem>(3)));
}

TEST(CollectionsListBlockTest, NodesComeFromBlocksAndAreReused)
{
    // With a block size of 4, four nodes lie side by side in one block.
    CPtrList list(4);
    POSITION positions[4];
    for (int i = 0; i < 4; i++)
        positions[i] = list.AddTail(MakeElement<void*>(i));
    // The distance between two neighbouring nodes in bytes. The same distance for the other pairs
    // shows that the nodes share one block and are handed out in ascending order.
    const INT_PTR nStride = (BYTE*)positions[1] - (BYTE*)positions[0];
    EXPECT_GT(nStride, 0);
    for (int i = 2; i < 4; i++)
        EXPECT_EQ((BYTE*)positions[i] - (BYTE*)positions[i - 1], nStride);

    // A freed node is handed out again before a new block is taken.
    list.RemoveAt(positions[1]);
    // Getting the same POSITION back proves the reuse. It also means that a position kept past
    // RemoveAt may later name a different element.
    EXPECT_EQ(list.AddTail(MakeElement<void*>(9)), positions[1]);

    // Block size 1 and many adds and removes keep the list whole.
    CPtrList small(1);
    std::vector<int> model;
    for (int i = 0; i < 500; i++)
    {
        // Each third round takes one element off the head before adding. The first removal comes
        // at i = 2, when two elements are present, so the list is not empty then; 166 removals
        // against 500 additions leave 334.
        if (i % 3 == 2)
        {
            small.RemoveHead();
            model.erase(model.begin());
        }
        small.AddTail(MakeElement<void*>(i));
        model.push_back(i);
    }
    EXPECT_EQ(ListContents(small), Expected<void*>(model));
}

TEST(CollectionsStringListTest, FindsGbkTextsByContent)
{
    CStringList list;
    list.AddTail("中国");
    list.AddTail("中國");
    list.AddTail("");
    list.AddTail("abc");
    // Another buffer with the same bytes is found; texts differing in one
    // byte of a double-byte character are not confused.
    CString strKey("中");
    strKey += "國";
    EXPECT_EQ(list.Find(strKey), list.FindIndex(1));
    EXPECT_EQ(list.Find("中国"), list.FindIndex(0));
    EXPECT_EQ(list.Find(""), list.FindIndex(2));
    // A text that is only the beginning of a stored one is not a match, and the next check shows
    // that case counts.
    EXPECT_EQ(list.Find("中"), (POSITION)NULL);
    EXPECT_EQ(list.Find("ABC"), (POSITION)NULL);
}

// ---------------------------------------------------------------- maps

// Walks the map and checks that every key is visited exactly once and that
// iteration and Lookup agree with the expected contents.
template <class MAP, class KEY, class VALUE>
void ExpectMapContents(const MAP& map, const std::map<std::string, std::string>& expected)
{
    std::map<std::string, std::string> visited;
    int nVisits = 0;
    POSITION pos = map.GetStartPosition();
    // A NULL start position must mean an empty map and nothing else, since callers rely on it to
    // skip the walk.
    EXPECT_EQ(pos == NULL, expected.empty());
    while (pos != NULL)
    {
        KEY key = KEY();
        VALUE value = VALUE();
        map.GetNextAssoc(pos, key, value);
        nVisits++;
        // emplace reports false in second when the key is already there, so a repeated visit fails
        // here with the key named. The map of visited texts is sorted, which removes the hash
        // order from the comparison below.
        EXPECT_TRUE(visited.emplace(Describe(key), Describe(value)).second) << "visited twice: " << Describe(key);
        VALUE found = VALUE();
        // Looking up a key in the middle of a walk must not disturb pos.
        EXPECT_TRUE(map.Lookup(key, found));
        EXPECT_EQ(Describe(found), Describe(value));
    }
    EXPECT_EQ(nVisits, (int)expected.size());
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(map.GetCount(), (int)expected.size());
    EXPECT_EQ(map.IsEmpty(), expected.empty() ? TRUE : FALSE);
}

struct MapStep
{
    char chOp; // 'S' SetAt, 'R' RemoveKey, 'H' InitHashTable(key), 'A' RemoveAll
    int nKey;
    int nValue;
    // Steps that leave this out get FALSE; it is read only for 'R'.
    BOOL bResult; // RemoveKey's result
};

// A sequence of steps on one new map, and the key and value numbers that must be left at the end.
struct MapCase
{
    const char* pszName;
    std::vector<MapStep> steps;
    std::vector<std::pair<int, int>> expected;
};

// InitHashTable may come before or after the inserts. A table of size 1 puts all keys in one
// chain, so removing key 6 from between 5 and 7 tests the relinking. Changing the size of a filled
// map must keep its entries, and the steps after the change show that lookup, insertion and
// removal use the new table. The values are element numbers as in the other tables.
const MapCase kMapCases[] = {
    {"new keys", {{'S', 1, 10}, {'S', 2, 20}, {'S', 300, 30}}, {{1, 10}, {2, 20}, {300, 30}}},
    {"an existing key takes the new value", {{'S', 1, 10}, {'S', 1, 11}, {'S', 2, 20}}, {{1, 11}, {2, 20}}},
    {"remove present and missing keys",
     {{'S', 1, 10}, {'S', 2, 20}, {'R', 1, 0, TRUE}, {'R', 1, 0, FALSE}, {'R', 7, 0, FALSE}},
     {{2, 20}}},
    {"remove from an empty map", {{'R', 5, 0, FALSE}}, {}},
    {"remove every key, then add again",
     {{'S', 1, 10}, {'S', 2, 20}, {'R', 2, 0, TRUE}, {'R', 1, 0, TRUE}, {'S', 3, 30}},
     {{3, 30}}},
    {"keys in one bucket",
     {{'H', 1}, {'S', 5, 1}, {'S', 6, 2}, {'S', 7, 3}, {'R', 6, 0, TRUE}, {'S', 8, 4}},
     {{5, 1}, {7, 3}, {8, 4}}},
    {"a bigger table after inserts keeps the keys",
     {{'S', 1, 10}, {'S', 18, 20}, {'S', 35, 30}, {'H', 101}, {'S', 52, 40}, {'R', 18, 0, TRUE}},
     {{1, 10}, {35, 30}, {52, 40}}},
    {"a smaller table after inserts keeps the keys",
     {{'S', 1, 10}, {'S', 2, 20}, {'S', 3, 30}, {'S', 4, 40}, {'H', 2}, {'R', 3, 0, TRUE}},
     {{1, 10}, {2, 20}, {4, 40}}},
    {"remove all", {{'S', 1, 10}, {'S', 2, 20}, {'A'}, {'S', 9, 90}}, {{9, 90}}},
};

// Each map type with the key and value types it is driven with.
template <class MAP, class KEY, class VALUE>
struct MapUnderTest
{
    // Key and value types are named separately from the map because its argument types may differ:
    // CMap<WORD, WORD, CString, LPCTSTR> takes LPCTSTR values but the test holds them as CString.
    typedef MAP Map;
    typedef KEY Key;
    typedef VALUE Value;
};

template <class T>
class CollectionsMapTest : public ::testing::Test
{
};

// Texts appear as keys, as values and as both, so hashing, comparing and copying of texts are each
// met apart from the others.
typedef ::testing::Types<MapUnderTest<CMapWordToPtr, WORD, void*>, MapUnderTest<CMapWordToOb, WORD, CObject*>,
                         MapUnderTest<CMap<WORD, WORD, CString, LPCTSTR>, WORD, CString>,
                         MapUnderTest<CMap<int, int, std::string, const std::string&>, int, std::string>,
                         MapUnderTest<CMap<CString, const CString&, int, int>, CString, int>,
                         MapUnderTest<CMapStringToString, CString, CString>,
                         MapUnderTest<CMapStringToPtr, CString, void*>, MapUnderTest<CMapPtrToPtr, void*, void*>>
    MapTypes;
TYPED_TEST_SUITE(CollectionsMapTest, MapTypes);

// Builds the expected contents as texts. A std::map sorts them, so the result can be compared with
// a hash walk in any order.
template <class T>
std::map<std::string, std::string> ExpectedMap(const std::vector<std::pair<int, int>>& pairs)
{
    std::map<std::string, std::string> result;
    for (const auto& pair : pairs)
        result[Describe(MakeElement<typename T::Key>(pair.first))] =
            Describe(MakeElement<typename T::Value>(pair.second));
    return result;
}

TYPED_TEST(CollectionsMapTest, TableOfEdits)
{
    typedef typename TypeParam::Map Map;
    typedef typename TypeParam::Key Key;
    typedef typename TypeParam::Value Value;
    for (const MapCase& c : kMapCases)
    {
        SCOPED_TRACE(c.pszName);
        Map map;
        for (const MapStep& step : c.steps)
        {
            switch (step.chOp)
            {
            case 'S':
                map.SetAt(MakeElement<Key>(step.nKey), MakeElement<Value>(step.nValue));
                break;
            case 'R':
                // The result is checked at each step, since removing the same key twice must give
                // TRUE and then FALSE.
                EXPECT_EQ(map.RemoveKey(MakeElement<Key>(step.nKey)), step.bResult) << step.nKey;
                break;
            case 'H':
                map.InitHashTable((UINT)step.nKey);
                EXPECT_EQ(map.GetHashTableSize(), (UINT)step.nKey);
                break;
            case 'A':
                map.RemoveAll();
                break;
            }
        }
        ExpectMapContents<Map, Key, Value>(map, ExpectedMap<TypeParam>(c.expected));
        // Key 59 appears in none of the cases. The variable starts with a value other than the
        // default, so both clearing and overwriting it would be noticed.
        Value value = MakeElement<Value>(1);
        EXPECT_FALSE(map.Lookup(MakeElement<Key>(59), value));
        EXPECT_EQ(Describe(value), Describe(MakeElement<Value>(1))) << "a failed lookup leaves the value";
    }
}

TYPED_TEST(CollectionsMapTest, RehashKeepsEveryKey)
{
    typedef typename TypeParam::Map Map;
    typedef typename TypeParam::Key Key;
    typedef typename TypeParam::Value Value;
    Map map;
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < 2000; i++)
    {
        // The 2000 keys are distinct in every key type, while the values repeat after 50 to stay
        // within the shared objects.
        map.SetAt(MakeElement<Key>(i), MakeElement<Value>(i % 50));
        pairs.emplace_back(i, i % 50);
    }
    // The table does not grow by itself: it keeps 17 buckets, which is about 118 keys for each on
    // average.
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    ExpectMapContents<Map, Key, Value>(map, ExpectedMap<TypeParam>(pairs));

    // Goes from more buckets than keys to a single chain and then up again, so entries have to be
    // both spread out and gathered together without loss.
    for (UINT nSize : {2003u, 1u, 3u, 51u})
    {
        SCOPED_TRACE(nSize);
        map.InitHashTable(nSize);
        EXPECT_EQ(map.GetHashTableSize(), nSize);
        ExpectMapContents<Map, Key, Value>(map, ExpectedMap<TypeParam>(pairs));
    }

    // A small table set before filling holds many keys too.
    Map small;
    // FALSE puts off allocating the table until it is needed; the first insert below must then
    // create it with the requested 3 buckets.
    small.InitHashTable(3, FALSE);
    for (const auto& pair : pairs)
        small[MakeElement<Key>(pair.first)] = MakeElement<Value>(pair.second);
    EXPECT_EQ(small.GetHashTableSize(), 3u);
    ExpectMapContents<Map, Key, Value>(small, ExpectedMap<TypeParam>(pairs));
}

TYPED_TEST(CollectionsMapTest, RemoveTheVisitedKeyWhileIterating)
{
    typedef typename TypeParam::Map Map;
    typedef typename TypeParam::Key Key;
    typedef typename TypeParam::Value Value;
    Map map;
    // 100 keys in 7 buckets give chains of about 14, so removals hit entries at the start, in the
    // middle and at the end of a chain.
    map.InitHashTable(7);
    for (int i = 0; i < 100; i++)
        map.SetAt(MakeElement<Key>(i), MakeElement<Value>(i % 50));

    // Remove the odd keys as they come; every key is still visited once.
    std::set<std::string> visited;
    POSITION pos = map.GetStartPosition();
    while (pos != NULL)
    {
        Key key = Key();
        Value value = Value();
        // Copies out the key and value and moves pos to the next entry. That is why the entry just
        // visited may be removed; removing the one pos now names would break the walk.
        map.GetNextAssoc(pos, key, value);
        EXPECT_TRUE(visited.insert(Describe(key)).second);
        for (int i = 1; i < 100; i += 2)
        {
            // The key is matched by its text, as the walk gives no element number. Distinct keys
            // mean at most one match, so RemoveKey is called once.
            if (Describe(key) == Describe(MakeElement<Key>(i)))
            {
                EXPECT_TRUE(map.RemoveKey(key));
            }
        }
    }
    // Half of the keys were removed on the way, but all 100 must have been seen.
    EXPECT_EQ(visited.size(), 100u);
    std::vector<std::pair<int, int>> even;
    for (int i = 0; i < 100; i += 2)
        even.emplace_back(i, i % 50);
    ExpectMapContents<Map, Key, Value>(map, ExpectedMap<TypeParam>(even));

    // Emptied key by key, the map keeps its table size for the next inserts.
    for (int i = 0; i < 100; i += 2)
        EXPECT_TRUE(map.RemoveKey(MakeElement<Key>(i)));
    EXPECT_EQ(map.GetStartPosition(), (POSITION)NULL);
    // Removing the last entry may release storage, but the chosen size of 7 must not fall back to
    // the default.
    EXPECT_EQ(map.GetHashTableSize(), 7u);
    map[MakeElement<Key>(4)] = MakeElement<Value>(5);
    ExpectMapContents<Map, Key, Value>(map, ExpectedMap<TypeParam>({{4, 5}}));
}

TYPED_TEST(CollectionsMapTest, StartPositionKeptPastRemoveAllEndsTheWalk)
{
    typedef typename TypeParam::Map Map;
    typedef typename TypeParam::Key Key;
    typedef typename TypeParam::Value Value;
    Map map;
    map.SetAt(MakeElement<Key>(1), MakeElement<Value>(2));
    POSITION pos = map.GetStartPosition();
    // The position has to be a real one here, or GetNextAssoc after RemoveAll would not be tested
    // at all.
    ASSERT_NE(pos, (POSITION)NULL);
    map.RemoveAll();
    // The walk ends, and the key and value are the defaults, not what the
    // caller's variables held before.
    Key key = MakeElement<Key>(7);
    Value value = MakeElement<Value>(8);
    map.GetNextAssoc(pos, key, value);
    EXPECT_EQ(pos, (POSITION)NULL);
    EXPECT_EQ(Describe(key), Describe(Key()));
    EXPECT_EQ(Describe(value), Describe(Value()));
}

TYPED_TEST(CollectionsMapTest, IndexOperatorAddsADefaultValue)
{
    typedef typename TypeParam::Map Map;
    typedef typename TypeParam::Key Key;
    typedef typename TypeParam::Value Value;
    Map map;
    // Reading a missing key through the index operator inserts it, so the count is 1 afterwards.
    // Use Lookup to ask without adding.
    EXPECT_EQ(Describe(map[MakeElement<Key>(3)]), Describe(Value()));
    EXPECT_EQ(map.GetCount(), 1);
    map[MakeElement<Key>(3)] = MakeElement<Value>(8);
    // The statement stands for its side effect: key 4 is added with a default value, the -1 in the
    // expected pairs.
    map[MakeElement<Key>(4)];
    ExpectMapContents<Map, Key, Value>(map, ExpectedMap<TypeParam>({{3, 8}, {4, -1}}));
}

TEST(CollectionsMapStringTest, GbkKeys)
{
    // "BA" and "Ab" have the same hash: the texts themselves must decide.
    const char* keys[] = {"中国", "中國", "中", "国中", "abc", "ABC", "", "BA", "Ab", "中国 "};
    CMapStringToString map;
    // Ten keys in 5 buckets must share some of them, so lookups have to compare texts within a
    // chain.
    map.InitHashTable(5);
    for (int i = 0; i < (int)(sizeof(keys) / sizeof(keys[0])); i++)
    {
        CString strValue("值");
        strValue += std::to_string(i).c_str();
        map.SetAt(keys[i], strValue);
    }
    // Keeps the pair useful: if HashKey changed so that these two no longer collided, the checks
    // on "BA" and "Ab" would stop testing equal hashes.
    EXPECT_EQ(HashKey<LPCTSTR>("BA"), HashKey<LPCTSTR>("Ab"));
    EXPECT_EQ(map.GetCount(), 10);
    for (int i = 0; i < 10; i++)
    {
        CString strValue;
        ASSERT_TRUE(map.Lookup(keys[i], strValue)) << i;
        CString strExpected("值");
        strExpected += std::to_string(i).c_str();
        EXPECT_EQ(Describe(strValue), Describe(strExpected));
        // A CString key with the same bytes in another buffer.
        CString strKey(keys[i], (int)strlen(keys[i]));
        CString strValue2;
        EXPECT_TRUE(map.Lookup(strKey, strValue2));
        EXPECT_EQ(Describe(strValue2), Describe(strExpected));
    }
    CString strIgnored;
    // Neither text was stored: one shares its first character with stored keys, the other differs
    // from "abc" and "ABC" only in case.
    EXPECT_FALSE(map.Lookup("中华", strIgnored));
    EXPECT_FALSE(map.Lookup("Abc", strIgnored));

    // Each removal takes one of two easily confused keys and checks that the other stays: first
    // two texts with a common first character, then the pair with equal hashes. Ten keys less two
    // leaves 8.
    EXPECT_TRUE(map.RemoveKey("中國"));
    EXPECT_FALSE(map.Lookup("中國", strIgnored));
    EXPECT_TRUE(map.Lookup("中国", strIgnored));
    EXPECT_TRUE(map.RemoveKey("BA"));
    EXPECT_TRUE(map.Lookup("Ab", strIgnored));
    EXPECT_EQ(map.GetCount(), 8);

    map["新"] = "新的";
    EXPECT_TRUE(map.Lookup("新", strIgnored));
    // Compared with raw bytes, so the test also fails if the source text was compiled in an
    // encoding other than GBK.
    EXPECT_EQ(Describe(strIgnored), "\xD0\xC2\xB5\xC4"); // GBK of "新的"

    // CString keys of the template map, hashed and compared the same way.
    CMap<CString, const CString&, int, int> counts;
    // Counting this way relies on the index operator starting a new entry at 0. The key with a
    // trailing space is an entry of its own and does not add to the one without it.
    for (const char* key : keys)
        counts[CString(key)]++;
    counts[CString("中国")]++;
    int nCount = 0;
    EXPECT_TRUE(counts.Lookup(CString("中国"), nCount));
    EXPECT_EQ(nCount, 2);
    EXPECT_TRUE(counts.Lookup(CString("中國"), nCount));
    EXPECT_EQ(nCount, 1);
}

TEST(CollectionsMapStringTest, ItemIndexWithTableOf51)
{
    CMapStringToPtr map(10);
    map.InitHashTable(51);
    // Sized once and not changed afterwards, so the element addresses stored in the map stay
    // valid.
    std::vector<int> items(300);
    for (int i = 0; i < 300; i++)
    {
        CString strName("项目");
        strName += std::to_string(i).c_str();
        map.SetAt(strName, &items[i]);
    }
    EXPECT_EQ(map.GetHashTableSize(), 51u);
    EXPECT_EQ(map.GetCount(), 300);
    for (int i = 0; i < 300; i++)
    {
        CString strName("项目");
        strName += std::to_string(i).c_str();
        void* p = NULL;
        ASSERT_TRUE(map.Lookup(strName, p));
        // Comparing addresses shows that each name leads to its own item, even with 300 names in
        // 51 buckets.
        EXPECT_EQ(p, &items[i]);
    }
}

// ---------------------------------------------------------------- run-time classes

TEST(CollectionsClassTest, RuntimeClassesByName)
{
    // bSerial tells which of two kinds a class is: serial ones have schema 0 and can be created by
    // name or class, the others have schema 0xFFFF and CreateObject gives NULL.
    struct ClassCase
    {
        CRuntimeClass* pClass;
        const char* pszName;
        bool bSerial;
    };
    const ClassCase cases[] = {
        {RUNTIME_CLASS(CObArray), "CObArray", true},
        {RUNTIME_CLASS(CPtrArray), "CPtrArray", false},
        {RUNTIME_CLASS(CByteArray), "CByteArray", true},
        {RUNTIME_CLASS(CWordArray), "CWordArray", true},
        {RUNTIME_CLASS(CDWordArray), "CDWordArray", true},
        {RUNTIME_CLASS(CUIntArray), "CUIntArray", false},
        {RUNTIME_CLASS(CStringArray), "CStringArray", true},
        {RUNTIME_CLASS(CObList), "CObList", true},
        {RUNTIME_CLASS(CPtrList), "CPtrList", false},
        {RUNTIME_CLASS(CStringList), "CStringList", true},
        {RUNTIME_CLASS(CMapWordToPtr), "CMapWordToPtr", false},
        {RUNTIME_CLASS(CMapStringToPtr), "CMapStringToPtr", false},
        {RUNTIME_CLASS(CMapPtrToPtr), "CMapPtrToPtr", false},
        {RUNTIME_CLASS(CMapStringToString), "CMapStringToString", true},
        {RUNTIME_CLASS(CMapWordToOb), "CMapWordToOb", true},
    };
    for (const ClassCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_STREQ(c.pClass->m_lpszClassName, c.pszName);
        EXPECT_EQ(c.pClass->GetBaseClass(), RUNTIME_CLASS(CObject));
        // The lookup by name must lead to the same CRuntimeClass object, as classes are compared
        // by address.
        EXPECT_EQ(CRuntimeClass::FromName(c.pszName), c.pClass);
        EXPECT_EQ(c.pClass->m_wSchema, c.bSerial ? 0u : 0xFFFFu);
        CObject* pObject = c.pClass->CreateObject();
        EXPECT_EQ(pObject != NULL, c.bSerial);
        if (pObject != NULL)
        {
            EXPECT_EQ(pObject->GetRuntimeClass(), c.pClass);
            EXPECT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CObject)));
            EXPECT_TRUE(pObject->IsSerializable());
            // CreateObject hands over a new object that the caller has to delete.
            delete pObject;
        }
    }
    CObList list;
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CObList)));
    // The list and the array classes are siblings under CObject, so neither counts as a kind of
    // the other.
    EXPECT_FALSE(list.IsKindOf(RUNTIME_CLASS(CObArray)));
    CPtrList ptrs;
    EXPECT_FALSE(ptrs.IsSerializable());
}

} // namespace
