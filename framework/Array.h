/*
 * Keeps the elements in one block of raw memory: the first m_nSize slots hold live objects, the
 * rest up to m_nMaxSize are unconstructed. Adding, inserting, copying and loading all get their
 * room from SetSize, which decides how far the block grows. RemoveAt shortens the live part in
 * place, while SetSize(0) and FreeExtra give memory back. Since growth can move the block, methods
 * that take an element by reference first check whether it lies inside the block.
 */
#pragma once
// CArray: a growable array of TYPE elements, passed in as ARG_TYPE.
#include "CollectionHelpers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class TYPE, class ARG_TYPE>
class CArray : public CObject
{
public:
    CArray();
    virtual ~CArray() override;

    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    int GetUpperBound() const { return m_nSize - 1; }
    // New elements are default-constructed; nGrowBy -1 keeps the growth step
    // (0: grow by an eighth of the size, at least 4 elements).
    void SetSize(int nNewSize, int nGrowBy = -1);

    // Releases the memory above the current size.
    void FreeExtra();
    void RemoveAll() { SetSize(0, -1); }

    // None of the element accessors checks its index; the caller keeps it within 0 to
    // GetUpperBound().
    TYPE GetAt(int nIndex) const { return m_pData[nIndex]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_pData[nIndex] = newElement; }
    // The reference, like a pointer from GetData, holds only until a call that moves or frees the
    // block.
    TYPE& ElementAt(int nIndex) { return m_pData[nIndex]; }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(int nIndex, ARG_TYPE newElement);
    int Add(ARG_TYPE newElement);
    // Appends the elements of src; returns the index of the first of them.
    int Append(const CArray& src);
    void Copy(const CArray& src);

    TYPE operator[](int nIndex) const { return m_pData[nIndex]; }
    TYPE& operator[](int nIndex) { return m_pData[nIndex]; }

    // Inserts nCount copies of newElement at nIndex (past the end: the array
    // grows to nIndex + nCount).
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1);
    void RemoveAt(int nIndex, int nCount = 1);
    void InsertAt(int nStartIndex, CArray* pNewArray);

    // Element count (WriteCount form), then the elements (SerializeElements).
    virtual void Serialize(CArchive& ar) override;

protected:
    TYPE* m_pData;
    int m_nSize;
    // Slots allocated, with 0 <= m_nSize <= m_nMaxSize. A NULL m_pData goes with both counts at 0,
    // but an empty array may still own a block after RemoveAt.
    int m_nMaxSize;
    int m_nGrowBy;

    static TYPE* AllocData(int nCount);
    // Releases memory without running destructors, so the elements must have been destroyed or
    // relocated before.
    static void FreeData(TYPE* pData) { ::operator delete(static_cast<void*>(pData)); }
    // The array's own memory holds the argument: it may move when the array grows.
    BOOL IsOwnElement(const void* p) const
    {
        const BYTE* pb = static_cast<const BYTE*>(p);
        return m_pData != NULL && pb >= reinterpret_cast<const BYTE*>(m_pData) &&
               pb < reinterpret_cast<const BYTE*>(m_pData + m_nMaxSize);
    }
    template <class VALUE>
    BOOL IsOwnArgument(const VALUE& value) const
    {
        // An ARG_TYPE passed by value is already a separate copy, so only reference arguments can
        // point into the block.
        return std::is_reference<ARG_TYPE>::value && IsOwnElement(&value);
    }
};

template <class TYPE, class ARG_TYPE>
CArray<TYPE, ARG_TYPE>::CArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0)
{
}

template <class TYPE, class ARG_TYPE>
CArray<TYPE, ARG_TYPE>::~CArray()
{
    if (m_pData != NULL)
    {
        DestructElements<TYPE>(m_pData, m_nSize);
        FreeData(m_pData);
    }
}

template <class TYPE, class ARG_TYPE>
TYPE* CArray<TYPE, ARG_TYPE>::AllocData(int nCount)
{
    // The nothrow form lets a failed allocation surface as the framework's memory exception
    // instead of std::bad_alloc.
    void* p = ::operator new((size_t)nCount * sizeof(TYPE), std::nothrow);
    if (p == NULL)
        AfxThrowMemoryException();
    return static_cast<TYPE*>(p);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(int nNewSize, int nGrowBy)
{
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;
    if (nNewSize < 0)
        nNewSize = 0;

    if (nNewSize == 0)
    {
        // Size 0 gives up the block as well as the elements, so RemoveAll leaves no spare
        // capacity.
        if (m_pData != NULL)
        {
            DestructElements<TYPE>(m_pData, m_nSize);
            FreeData(m_pData);
            m_pData = NULL;
        }
        m_nSize = m_nMaxSize = 0;
    }
    else if (m_pData == NULL)
    {
        // The first allocation is exact: the first Add on an empty array makes room for 1 element,
        // the second then grows to 1 + 4 = 5.
        m_pData = AllocData(nNewSize);
        ConstructElements<TYPE>(m_pData, nNewSize);
        m_nSize = m_nMaxSize = nNewSize;
    }
    else if (nNewSize <= m_nMaxSize)
    {
        // Within the capacity the block stays where it is; shrinking destroys the tail but keeps
        // its memory for later growth.
        if (nNewSize > m_nSize)
            ConstructElements<TYPE>(m_pData + m_nSize, nNewSize - m_nSize);
        else if (nNewSize < m_nSize)
            DestructElements<TYPE>(m_pData + nNewSize, m_nSize - nNewSize);
        m_nSize = nNewSize;
    }
    else
    {
        // Grow geometrically unless the caller chose a step, so that adding
        // one element at a time stays cheap on large arrays.
        int nStep = m_nGrowBy;
        // With 200 elements in a full block the step is 200 / 8 = 25, so one Add raises the
        // capacity to 225; with 10 elements the minimum of 4 applies and gives 14.
        if (nStep == 0)
            nStep = std::max(4, m_nSize / 8);
        // Tests before adding, so the sum cannot overflow int.
        int nNewMax = (m_nMaxSize > INT_MAX - nStep) ? INT_MAX : m_nMaxSize + nStep;
        nNewMax = std::max(nNewSize, nNewMax);

        // Allocating before anything is changed means that a memory exception leaves the elements
        // and both counts as they were.
        TYPE* pNewData = AllocData(nNewMax);
        AfxRelocateElements<TYPE>(pNewData, m_pData, m_nSize);
        FreeData(m_pData);
        m_pData = pNewData;
        ConstructElements<TYPE>(m_pData + m_nSize, nNewSize - m_nSize);
        m_nSize = nNewSize;
        m_nMaxSize = nNewMax;
    }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
    if (m_nSize == m_nMaxSize)
        return;
    TYPE* pNewData = NULL;
    if (m_nSize != 0)
    {
        pNewData = AllocData(m_nSize);
        AfxRelocateElements<TYPE>(pNewData, m_pData, m_nSize);
    }
    FreeData(m_pData);
    m_pData = pNewData;
    m_nMaxSize = m_nSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(int nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0)
        return;
    if (nIndex >= m_nSize)
    {
        // Only the growing path needs the copy; for an index inside the array nothing moves before
        // the assignment.
        if (IsOwnArgument(newElement))
        {
            // The element would move while the array grows: take a copy first.
            TYPE copy(newElement);
            SetSize(nIndex + 1, -1);
            m_pData[nIndex] = std::move(copy);
            return;
        }
        SetSize(nIndex + 1, -1);
    }
    m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Add(ARG_TYPE newElement)
{
    const int nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
}

template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Append(const CArray& src)
{
    const int nOldSize = m_nSize;
    const int nCount = src.m_nSize; // before growing: src may be this array
    SetSize(m_nSize + nCount, -1);
    // src.m_pData is read after the growth, so appending an array of 3 to itself copies slots 0 to
    // 2 of the new block into 3 to 5.
    CopyElements<TYPE>(m_pData + nOldSize, src.m_pData, nCount);
    return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src)
{
    if (this == &src)
        return;
    SetSize(src.m_nSize, -1);
    CopyElements<TYPE>(m_pData, src.m_pData, src.m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nIndex, ARG_TYPE newElement, int nCount)
{
    if (nIndex < 0 || nCount <= 0)
        return;
    if (IsOwnArgument(newElement))
    {
        TYPE copy(newElement);
        // The local copy lies outside the block, so this second call takes the normal path.
        InsertAt(nIndex, copy, nCount);
        return;
    }

    if (nIndex >= m_nSize)
    {
        // Slots between the old end and nIndex stay default-constructed: size 3 and InsertAt(5, x,
        // 2) give size 7 with x in slots 5 and 6.
        SetSize(nIndex + nCount, -1);
    }
    else
    {
        // Needed after SetSize has changed m_nSize. Inserting 2 at index 1 of 5 elements moves
        // 1..4 to 3..6, last one first because the ranges overlap.
        const int nOldSize = m_nSize;
        SetSize(m_nSize + nCount, -1);
        // Open the gap: shift the tail up over the new default elements.
        std::move_backward(m_pData + nIndex, m_pData + nOldSize, m_pData + nOldSize + nCount);
    }
    for (int i = 0; i < nCount; i++)
        m_pData[nIndex + i] = newElement;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(int nIndex, int nCount)
{
    if (nIndex < 0 || nCount <= 0 || nIndex >= m_nSize)
        return;
    // Clamps by subtraction, so that a huge nCount cannot overflow nIndex + nCount.
    if (nCount > m_nSize - nIndex)
        nCount = m_nSize - nIndex;
    // Of 10 elements, RemoveAt(2, 3) moves 5..9 down to 2..6, destroys the leftover slots 7..9 and
    // leaves size 7. The capacity does not change.
    std::move(m_pData + nIndex + nCount, m_pData + m_nSize, m_pData + nIndex);
    DestructElements<TYPE>(m_pData + m_nSize - nCount, nCount);
    m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nStartIndex, CArray* pNewArray)
{
    if (pNewArray == NULL || pNewArray->GetSize() == 0 || nStartIndex < 0)
        return;
    // Growing and shifting would disturb the source while it is being read, so self-insertion
    // works from a copy.
    if (pNewArray == this)
    {
        CArray copy;
        copy.Copy(*this);
        InsertAt(nStartIndex, &copy);
        return;
    }
    // Opens the whole gap in one step by filling it with the first element; the loop then
    // overwrites the slots from the second on.
    InsertAt(nStartIndex, pNewArray->m_pData[0], pNewArray->GetSize());
    for (int i = 1; i < pNewArray->GetSize(); i++)
        m_pData[nStartIndex + i] = pNewArray->m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring())
    {
        ar.WriteCount((DWORD)m_nSize);
        SerializeElements(ar, m_pData, m_nSize);
        return;
    }

    const DWORD nCount = ar.ReadCount();
    // Sizes are int, so a larger stored count could not be represented.
    if (nCount > (DWORD)INT_MAX)
        AfxThrowArchiveException(CArchiveException::generic, ar.GetFileName());
    // Read in growing steps, so that a damaged count ends in endOfFile
    // instead of one huge allocation.
    SetSize(0, -1);
    int nDone = 0;
    while (nDone < (int)nCount)
    {
        // The step doubles the part already read once that passes 4096: a count of 10000 is read
        // up to 4096, then 8192, then 10000.
        const int nStep = std::min((int)nCount - nDone, std::max(4096, nDone));
        SetSize(nDone + nStep, -1);
        SerializeElements(ar, m_pData + nDone, nStep);
        nDone += nStep;
    }
}
