#pragma once
// Element helpers of the collection templates (CArray, CList, CMap). A program
// gives its own element types their behaviour by specialising these templates
// (hash of a key, equality, archive form); CString has its own forms here.
#include "FrameworkDefs.h"
#include "Object.h"
#include "Archive.h"
#include "Exception.h"
#include "String.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Constructs nCount elements in raw memory. The memory is cleared first, so
// members that a constructor leaves alone start as zero.
template <class TYPE>
inline void AFXAPI ConstructElements(TYPE* pElements, int nCount)
{
    if (nCount <= 0)
        return;
    std::memset(static_cast<void*>(pElements), 0, (size_t)nCount * sizeof(TYPE));
    for (; nCount > 0; nCount--, pElements++)
        ::new (static_cast<void*>(pElements)) TYPE();
}

template <class TYPE>
inline void AFXAPI DestructElements(TYPE* pElements, int nCount)
{
    for (; nCount > 0; nCount--, pElements++)
        pElements->~TYPE();
}

template <class TYPE>
inline void AFXAPI CopyElements(TYPE* pDest, const TYPE* pSrc, int nCount)
{
    for (; nCount > 0; nCount--)
        *pDest++ = *pSrc++;
}

// A CString owns its text buffer: construct it properly, no clearing needed.
template <>
inline void AFXAPI ConstructElements<CString>(CString* pElements, int nCount)
{
    for (; nCount > 0; nCount--, pElements++)
        ::new (static_cast<void*>(pElements)) CString();
}

template <>
inline void AFXAPI DestructElements<CString>(CString* pElements, int nCount)
{
    for (; nCount > 0; nCount--, pElements++)
        pElements->~CString();
}

template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

// Hash of a text key: the GBK bytes up to the terminating zero.
inline UINT AFXAPI AfxHashString(LPCTSTR key)
{
    UINT nHash = 0;
    if (key != NULL)
    {
        for (const BYTE* p = reinterpret_cast<const BYTE*>(key); *p != 0; p++)
            nHash = (nHash << 5) + nHash + *p;
    }
    return nHash;
}

// Hash of a key: numbers hash to themselves, pointers without the low bits
// that alignment keeps at zero. Other key types specialise HashKey.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key)
{
    typedef typename std::decay<ARG_KEY>::type KeyType;
    if constexpr (std::is_pointer<KeyType>::value)
    {
        const ULONGLONG n = (ULONGLONG)(UINT_PTR)key;
        return (UINT)(n >> 4) ^ (UINT)(n >> 36);
    }
    else if constexpr (std::is_integral<KeyType>::value || std::is_enum<KeyType>::value)
    {
        const ULONGLONG n = (ULONGLONG)key;
        return (UINT)n ^ (UINT)(n >> 32);
    }
    else
    {
        return (UINT)(DWORD_PTR)key;
    }
}

template <>
inline UINT AFXAPI HashKey<LPCTSTR>(LPCTSTR key)
{
    return AfxHashString(key);
}

template <>
inline UINT AFXAPI HashKey<LPTSTR>(LPTSTR key)
{
    return AfxHashString(key);
}

template <>
inline UINT AFXAPI HashKey<const CString&>(const CString& key)
{
    return AfxHashString(key);
}

template <>
inline UINT AFXAPI HashKey<CString>(CString key)
{
    return AfxHashString(key);
}

// Archive form of elements: by default their raw bytes (little-endian numbers
// and plain structures). A short archive throws CArchiveException::endOfFile.
template <class TYPE>
inline void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, int nCount)
{
    if (nCount <= 0)
        return;
    BYTE* pBytes = reinterpret_cast<BYTE*>(static_cast<void*>(pElements));
    size_t cbLeft = (size_t)nCount * sizeof(TYPE);
    const size_t cbChunkMax = 0x40000000; // Read and Write take a UINT count
    while (cbLeft > 0)
    {
        const UINT cbChunk = (UINT)(cbLeft < cbChunkMax ? cbLeft : cbChunkMax);
        if (ar.IsStoring())
            ar.Write(pBytes, cbChunk);
        else if (ar.Read(pBytes, cbChunk) != cbChunk)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
        pBytes += cbChunk;
        cbLeft -= cbChunk;
    }
}

// Texts in the archive string form (length prefix, then the GBK bytes).
template <>
inline void AFXAPI SerializeElements<CString>(CArchive& ar, CString* pElements, int nCount)
{
    for (; nCount > 0; nCount--, pElements++)
    {
        if (ar.IsStoring())
            ar << *pElements;
        else
            ar >> *pElements;
    }
}

// Objects with their class record (or a back reference), as ar << pObject.
template <>
inline void AFXAPI SerializeElements<CObject*>(CArchive& ar, CObject** pElements, int nCount)
{
    for (; nCount > 0; nCount--, pElements++)
    {
        if (ar.IsStoring())
            ar << *pElements;
        else
            ar >> *pElements;
    }
}

// Moves nCount elements from pSrc into raw memory at pDest and ends the
// sources' lifetime; plain types are copied as bytes.
template <class TYPE>
inline void AfxRelocateElements(TYPE* pDest, TYPE* pSrc, int nCount)
{
    if (nCount <= 0)
        return;
    if constexpr (std::is_trivially_copyable<TYPE>::value)
    {
        std::memcpy(static_cast<void*>(pDest), static_cast<const void*>(pSrc), (size_t)nCount * sizeof(TYPE));
    }
    else
    {
        for (; nCount > 0; nCount--, pDest++, pSrc++)
        {
            ::new (static_cast<void*>(pDest)) TYPE(std::move(*pSrc));
            pSrc->~TYPE();
        }
    }
}
