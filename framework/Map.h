/*
 * Keeps key and value pairs in nodes carved from CPlex blocks and linked into per-bucket chains.
 * Lookup and operator[] search through GetAssocAt, while RemoveKey walks the chain itself because
 * it has to patch the link before the node. NewAssoc takes nodes from a free list and FreeAssoc
 * returns them there, so blocks are released only by RemoveAll, which also runs when the last
 * entry goes. The bucket array is made on demand: a NULL table means an empty map.
 */
#pragma once
// CMap: a hash map from KEY to VALUE (passed in as ARG_KEY and ARG_VALUE),
// with chained buckets. The table does not grow by itself: InitHashTable sets
// its size (a prime a little above the expected count), also after inserts.
#include "CollectionHelpers.h"
#include "Plex.h"

#include <new>

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject
{
protected:
    struct CAssoc
    {
        // Links the node into its bucket's chain while in use, and into the free list otherwise.
        CAssoc* pNext;
        UINT nHashValue; // HashKey of the key, before reducing to a bucket
        KEY key;
        VALUE value;
    };

public:
    // Entries are allocated nBlockSize at a time.
    CMap(int nBlockSize = 10);
    virtual ~CMap() override;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // On FALSE rValue is left untouched.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
    // The value of key, added (default value) when the key is new.
    VALUE& operator[](ARG_KEY key);
    // Replaces the value of an existing key; the stored key stays as it was.
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    // NULL for an empty map. GetNextAssoc gives each entry once, bucket by
    // bucket; the entry just returned may be removed while iterating.
    POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the number of buckets; the entries already in the map are spread
    // over the new table. bAllocNow FALSE defers the table to the first insert.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

    // Entry count (WriteCount form), then key and value of each entry.
    virtual void Serialize(CArchive& ar) override;

protected:
    CAssoc** m_pHashTable;
    // Valid even while m_pHashTable is NULL, when it is the size the next table will get. It is
    // never 0, so the modulo is always defined.
    UINT m_nHashTableSize;
    int m_nCount;
    // Nodes ready for reuse; their key and value are not constructed.
    CAssoc* m_pFreeList;
    CPlex* m_pBlocks;
    int m_nBlockSize;

    CAssoc* NewAssoc();
    void FreeAssoc(CAssoc* pAssoc);
    CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const;
    static CAssoc** AllocHashTable(UINT nSize);
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CMap(int nBlockSize)
    : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10)
{
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::~CMap()
{
    RemoveAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc** CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::AllocHashTable(UINT nSize)
{
    // The nothrow form returns NULL on failure, which becomes the framework's memory exception
    // instead of std::bad_alloc.
    CAssoc** pTable = new (std::nothrow) CAssoc*[nSize];
    if (pTable == NULL)
        AfxThrowMemoryException();
    for (UINT i = 0; i < nSize; i++)
        pTable[i] = NULL;
    return pTable;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT hashSize, BOOL bAllocNow)
{
    if (hashSize == 0)
        hashSize = 1;
    // With entries present the table is rebuilt at once and bAllocNow has no effect.
    if (m_nCount > 0)
    {
        // Allocated before any node is relinked, so an exception here leaves the map as it was.
        CAssoc** pNewTable = AllocHashTable(hashSize);
        for (UINT nBucket = 0; nBucket < m_nHashTableSize; nBucket++)
        {
            CAssoc* pAssoc = m_pHashTable[nBucket];
            while (pAssoc != NULL)
            {
                // Relinking overwrites pNext, so the rest of the old chain is remembered first.
                CAssoc* pNextAssoc = pAssoc->pNext;
                // The stored hash saves calling HashKey again. A hash of 40 moves from bucket 6
                // (40 % 17) to bucket 9 (40 % 31) when the size goes from 17 to 31.
                CAssoc*& rHead = pNewTable[pAssoc->nHashValue % hashSize];
                pAssoc->pNext = rHead;
                rHead = pAssoc;
                pAssoc = pNextAssoc;
            }
        }
        delete[] m_pHashTable;
        m_pHashTable = pNewTable;
        m_nHashTableSize = hashSize;
        return;
    }

    delete[] m_pHashTable;
    // Cleared before allocating: if AllocHashTable throws, no dangling table remains and the old
    // size still stands.
    m_pHashTable = NULL;
    if (bAllocNow)
        m_pHashTable = AllocHashTable(hashSize);
    m_nHashTableSize = hashSize;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll()
{
    if (m_pHashTable != NULL)
    {
        // Only nodes in buckets hold live keys and values; those on the free list must not be
        // destructed again. The nodes' memory stays valid until FreeDataChain, so pNext can still
        // be read after the destruct calls.
        for (UINT nBucket = 0; nBucket < m_nHashTableSize; nBucket++)
        {
            for (CAssoc* pAssoc = m_pHashTable[nBucket]; pAssoc != NULL; pAssoc = pAssoc->pNext)
            {
                DestructElements<VALUE>(&pAssoc->value, 1);
                DestructElements<KEY>(&pAssoc->key, 1);
            }
        }
        delete[] m_pHashTable;
        m_pHashTable = NULL;
    }
    // m_nHashTableSize is kept, so the next insert recreates a table of the same size.
    m_nCount = 0;
    m_pFreeList = NULL;
    if (m_pBlocks != NULL)
        m_pBlocks->FreeDataChain();
    m_pBlocks = NULL;
}

// Returns a node that is counted but in no bucket yet; the caller sets its hash and key and links
// it.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::NewAssoc()
{
    if (m_pFreeList == NULL)
    {
        CPlex* pNewBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CAssoc));
        // Pushing from the last node down leaves the free list in address order: with 10 nodes,
        // node 9 goes in first and node 0 ends up at the head.
        CAssoc* pAssoc = static_cast<CAssoc*>(pNewBlock->data()) + (m_nBlockSize - 1);
        for (int i = m_nBlockSize - 1; i >= 0; i--, pAssoc--)
        {
            pAssoc->pNext = m_pFreeList;
            m_pFreeList = pAssoc;
        }
    }
    CAssoc* pAssoc = m_pFreeList;
    CAssoc* pFreeNext = pAssoc->pNext;
    ConstructElements<KEY>(&pAssoc->key, 1);
    ConstructElements<VALUE>(&pAssoc->value, 1);
    // The list head and the count change only after both constructions, so a throwing constructor
    // leaves the node on the free list.
    m_pFreeList = pFreeNext;
    m_nCount++;
    return pAssoc;
}

// The node must already be out of its bucket: if this was the last entry, RemoveAll walks the
// buckets and would destruct it a second time.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::FreeAssoc(CAssoc* pAssoc)
{
    DestructElements<VALUE>(&pAssoc->value, 1);
    DestructElements<KEY>(&pAssoc->key, 1);
    pAssoc->pNext = m_pFreeList;
    m_pFreeList = pAssoc;
    m_nCount--;
    if (m_nCount == 0)
        RemoveAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc*
CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetAssocAt(ARG_KEY key, UINT& nHash) const
{
    // Set even when nothing is found, so operator[] can store it in the new node without hashing
    // again.
    nHash = HashKey<ARG_KEY>(key);
    if (m_pHashTable == NULL)
        return NULL;
    for (CAssoc* pAssoc = m_pHashTable[nHash % m_nHashTableSize]; pAssoc != NULL; pAssoc = pAssoc->pNext)
    {
        // Different hashes can share a bucket (5 and 22 with 17 buckets), so the full hash is
        // compared first and CompareElements runs only on a match. Keys that compare equal must
        // therefore have equal hashes.
        if (pAssoc->nHashValue == nHash && CompareElements(&pAssoc->key, &key))
            return pAssoc;
    }
    return NULL;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const
{
    UINT nHash;
    CAssoc* pAssoc = GetAssocAt(key, nHash);
    if (pAssoc == NULL)
        return FALSE;
    rValue = pAssoc->value;
    return TRUE;
}

// The reference stays valid until the entry is removed; InitHashTable relinks nodes without moving
// them.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key)
{
    UINT nHash;
    CAssoc* pAssoc = GetAssocAt(key, nHash);
    if (pAssoc == NULL)
    {
        // Must come before NewAssoc, which raises m_nCount: InitHashTable would then take its
        // rebuilding path and read the NULL table.
        if (m_pHashTable == NULL)
            InitHashTable(m_nHashTableSize);
        pAssoc = NewAssoc();
        pAssoc->nHashValue = nHash;
        pAssoc->key = key;
        CAssoc*& rHead = m_pHashTable[nHash % m_nHashTableSize];
        pAssoc->pNext = rHead;
        rHead = pAssoc;
    }
    return pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key)
{
    if (m_pHashTable == NULL)
        return FALSE;
    const UINT nHash = HashKey<ARG_KEY>(key);
    // Points at the link leading to the current node, either the bucket head or the previous
    // node's pNext, so removing the first node needs no special case.
    CAssoc** ppAssocPrev = &m_pHashTable[nHash % m_nHashTableSize];
    for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext)
    {
        if (pAssoc->nHashValue == nHash && CompareElements(&pAssoc->key, &key))
        {
            *ppAssocPrev = pAssoc->pNext;
            // May free the table and all blocks through RemoveAll, so neither pAssoc nor
            // ppAssocPrev is used afterwards.
            FreeAssoc(pAssoc);
            return TRUE;
        }
        ppAssocPrev = &pAssoc->pNext;
    }
    return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
{
    CAssoc* pAssocRet = (CAssoc*)rNextPosition;
    // The start marker is not a node address; it is resolved here to the head of the first bucket
    // in use.
    if (pAssocRet == (CAssoc*)BEFORE_START_POSITION)
    {
        pAssocRet = NULL;
        for (UINT nBucket = 0; m_pHashTable != NULL && nBucket < m_nHashTableSize; nBucket++)
        {
            if ((pAssocRet = m_pHashTable[nBucket]) != NULL)
                break;
        }
        if (pAssocRet == NULL)
        {
            // A start position kept past RemoveAll: no entry, and the caller's
            // key and value are not left as they were.
            rNextPosition = NULL;
            rKey = KEY();
            rValue = VALUE();
            return;
        }
    }

    CAssoc* pAssocNext = pAssocRet->pNext;
    if (pAssocNext == NULL)
    {
        // The chain is finished, so the search goes on behind the entry's own bucket: hash 40 with
        // 17 buckets continues at bucket 7. Since this depends on the current size, calling
        // InitHashTable during an iteration can skip or repeat entries.
        for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
        {
            if ((pAssocNext = m_pHashTable[nBucket]) != NULL)
                break;
        }
    }
    // NULL after the last entry, which ends the caller's loop.
    rNextPosition = (POSITION)pAssocNext;
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring())
    {
        ar.WriteCount((DWORD)m_nCount);
        // Entries are written in bucket order, so two maps with equal contents may produce
        // different archives.
        for (UINT nBucket = 0; m_pHashTable != NULL && nBucket < m_nHashTableSize; nBucket++)
        {
            for (CAssoc* pAssoc = m_pHashTable[nBucket]; pAssoc != NULL; pAssoc = pAssoc->pNext)
            {
                SerializeElements(ar, &pAssoc->key, 1);
                SerializeElements(ar, &pAssoc->value, 1);
            }
        }
        return;
    }

    // Loading does not empty the map first: entries already present stay, and those with an
    // archived key get the archived value.
    DWORD nNewCount = ar.ReadCount();
    while (nNewCount-- > 0)
    {
        KEY newKey = KEY();
        VALUE newValue = VALUE();
        SerializeElements(ar, &newKey, 1);
        SerializeElements(ar, &newValue, 1);
        SetAt(newKey, newValue);
    }
}
