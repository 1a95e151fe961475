/*
 * Keeps a sequence of elements in nodes cut from CPlex blocks, so that one allocation serves
 * m_nBlockSize nodes. A node is either linked between head and tail or waiting in the chain at
 * m_pNodeFree: NewNode takes it from the chain and constructs its element, FreeNode destructs the
 * element and puts the node back. The methods that add or remove elements patch the neighbours,
 * the head and the tail themselves. Removing the last element releases all blocks. Nothing here
 * locks, so threads that share a list must take turns.
 */
#pragma once
// CList: a doubly linked list of TYPE elements, passed in as ARG_TYPE. A
// POSITION is a node of the list; it stays valid until that node is removed.
#include "CollectionHelpers.h"
#include "Plex.h"

#include <utility>

template <class TYPE, class ARG_TYPE>
class CList : public CObject
{
protected:
    // pNext has two uses: the next element while the node is in the list, the next free node while
    // it waits in the free chain. A free node's pPrev is stale and its data is not a constructed
    // element.
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    // Nodes are allocated nBlockSize at a time.
    CList(int nBlockSize = 10);
    virtual ~CList() override;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The head and tail accessors follow the pointer unchecked, so test IsEmpty first.
    TYPE& GetHead() { return m_pNodeHead->data; }
    TYPE GetHead() const { return m_pNodeHead->data; }
    TYPE& GetTail() { return m_pNodeTail->data; }
    TYPE GetTail() const { return m_pNodeTail->data; }

    // The list must not be empty.
    TYPE RemoveHead();
    TYPE RemoveTail();

    POSITION AddHead(ARG_TYPE newElement);
    POSITION AddTail(ARG_TYPE newElement);
    void AddHead(CList* pNewList);
    void AddTail(CList* pNewList);

    void RemoveAll();
    // Exchanges the elements of the two lists without copying any: every
    // element keeps its address and its POSITION, now in the other list.
    void Swap(CList& other);

    POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
    // The element at rPosition; rPosition moves on (NULL past the end).
    TYPE& GetNext(POSITION& rPosition);
    TYPE GetNext(POSITION& rPosition) const;
    TYPE& GetPrev(POSITION& rPosition);
    TYPE GetPrev(POSITION& rPosition) const;

    // The position is used unchecked: it must be a node that is in the list now, not NULL.
    TYPE& GetAt(POSITION position) { return ((CNode*)position)->data; }
    TYPE GetAt(POSITION position) const { return ((CNode*)position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { ((CNode*)pos)->data = newElement; }
    void RemoveAt(POSITION position);

    // A NULL position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

    // First element equal to searchValue after startAfter (NULL: from the
    // head); NULL when none.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = NULL) const;
    // Position of the nIndex-th element (0 is the head); NULL when out of range.
    POSITION FindIndex(int nIndex) const;

    // Element count (WriteCount form), then the elements from head to tail.
    virtual void Serialize(CArchive& ar) override;

protected:
    // Both ends are NULL in an empty list. Otherwise the head's pPrev and the tail's pNext are
    // NULL, which is what ends a walk in either direction.
    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    int m_nCount;
    // Unused nodes of the blocks, linked by pNext; when it is NULL the next NewNode allocates a
    // block.
    CNode* m_pNodeFree;
    CPlex* m_pBlocks;
    // At least 1, because the constructor turns zero or a negative size into 10.
    int m_nBlockSize;

    // Sets the links of the new node only; the caller must then make the neighbours, or the head
    // and tail, point to it.
    CNode* NewNode(CNode* pPrev, CNode* pNext);
    void FreeNode(CNode* pNode);
};

template <class TYPE, class ARG_TYPE>
CList<TYPE, ARG_TYPE>::CList(int nBlockSize)
    : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0), m_pNodeFree(NULL), m_pBlocks(NULL),
      m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10)
{
}

template <class TYPE, class ARG_TYPE>
CList<TYPE, ARG_TYPE>::~CList()
{
    RemoveAll();
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll()
{
    // The elements are destructed one by one first, because CPlex knows only node sizes and cannot
    // run destructors. The free chain is dropped as well, since its nodes lie in the same blocks.
    for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext)
        DestructElements<TYPE>(&pNode->data, 1);
    m_nCount = 0;
    m_pNodeHead = m_pNodeTail = m_pNodeFree = NULL;
    if (m_pBlocks != NULL)
        m_pBlocks->FreeDataChain();
    m_pBlocks = NULL;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Swap(CList& other)
{
    if (&other == this)
        return;
    std::swap(m_pNodeHead, other.m_pNodeHead);
    std::swap(m_pNodeTail, other.m_pNodeTail);
    std::swap(m_nCount, other.m_nCount);
    std::swap(m_pNodeFree, other.m_pNodeFree);
    // The blocks must change owner together with the nodes inside them, or one list would free
    // memory the other still uses.
    std::swap(m_pBlocks, other.m_pBlocks);
    std::swap(m_nBlockSize, other.m_nBlockSize);
}

template <class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::NewNode(CNode* pPrev, CNode* pNext)
{
    if (m_pNodeFree == NULL)
    {
        CPlex* pNewBlock = CPlex::Create(m_pBlocks, (UINT)m_nBlockSize, sizeof(CNode));
        // Chain the block's nodes so that the first one is handed out first.
        CNode* pNode = static_cast<CNode*>(pNewBlock->data()) + (m_nBlockSize - 1);
        // With a block size of 10 this runs from node 9 down to node 0 and leaves the chain 0, 1,
        // 2 and so on up to 9.
        for (int i = m_nBlockSize - 1; i >= 0; i--, pNode--)
        {
            pNode->pNext = m_pNodeFree;
            m_pNodeFree = pNode;
        }
    }
    CNode* pNode = m_pNodeFree;
    CNode* pFreeNext = pNode->pNext;
    ConstructElements<TYPE>(&pNode->data, 1);
    // The node leaves the free chain only after its element is constructed, so an exception from
    // the constructor leaves the chain and the count as they were.
    m_pNodeFree = pFreeNext;
    pNode->pPrev = pPrev;
    pNode->pNext = pNext;
    m_nCount++;
    return pNode;
}

// The node must be unlinked before this call: when the count reaches 0, RemoveAll walks from the
// head and would destruct the element a second time if the head still pointed to it.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::FreeNode(CNode* pNode)
{
    DestructElements<TYPE>(&pNode->data, 1);
    pNode->pNext = m_pNodeFree;
    m_pNodeFree = pNode;
    m_nCount--;
    if (m_nCount == 0)
        RemoveAll();
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddHead(ARG_TYPE newElement)
{
    CNode* pNewNode = NewNode(NULL, m_pNodeHead);
    pNewNode->data = newElement;
    if (m_pNodeHead != NULL)
        m_pNodeHead->pPrev = pNewNode;
    else
        m_pNodeTail = pNewNode;
    m_pNodeHead = pNewNode;
    return (POSITION)pNewNode;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddTail(ARG_TYPE newElement)
{
    CNode* pNewNode = NewNode(m_pNodeTail, NULL);
    pNewNode->data = newElement;
    if (m_pNodeTail != NULL)
        m_pNodeTail->pNext = pNewNode;
    else
        m_pNodeHead = pNewNode;
    m_pNodeTail = pNewNode;
    return (POSITION)pNewNode;
}

// Goes from the other list's tail to its head, which keeps the order: {1, 2} added to {3} gives
// {2, 3} and then {1, 2, 3}.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList)
{
    if (pNewList == NULL)
        return;
    // Walk a fixed number of nodes, so adding a list to itself ends.
    POSITION pos = pNewList->GetTailPosition();
    for (int n = pNewList->GetCount(); n > 0; n--)
        AddHead(pNewList->GetPrev(pos));
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList)
{
    if (pNewList == NULL)
        return;
    POSITION pos = pNewList->GetHeadPosition();
    // The count is read before the first element is added, so {1, 2} added to itself ends as {1,
    // 2, 1, 2}.
    for (int n = pNewList->GetCount(); n > 0; n--)
        AddTail(pNewList->GetNext(pos));
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead()
{
    CNode* pOldNode = m_pNodeHead;
    // The value is copied out before FreeNode destructs the element; RemoveTail does the same.
    TYPE returnValue = pOldNode->data;
    m_pNodeHead = pOldNode->pNext;
    if (m_pNodeHead != NULL)
        m_pNodeHead->pPrev = NULL;
    else
        m_pNodeTail = NULL;
    FreeNode(pOldNode);
    return returnValue;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail()
{
    CNode* pOldNode = m_pNodeTail;
    TYPE returnValue = pOldNode->data;
    m_pNodeTail = pOldNode->pPrev;
    if (m_pNodeTail != NULL)
        m_pNodeTail->pNext = NULL;
    else
        m_pNodeHead = NULL;
    FreeNode(pOldNode);
    return returnValue;
}

template <class TYPE, class ARG_TYPE>
TYPE& CList<TYPE, ARG_TYPE>::GetNext(POSITION& rPosition)
{
    CNode* pNode = (CNode*)rPosition;
    // The position moves on before the element is returned, so a caller that kept the old position
    // may remove that element and continue with rPosition.
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
}

// Returns a copy, so changing the result does not change the list.
template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::GetNext(POSITION& rPosition) const
{
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
}

template <class TYPE, class ARG_TYPE>
TYPE& CList<TYPE, ARG_TYPE>::GetPrev(POSITION& rPosition)
{
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::GetPrev(POSITION& rPosition) const
{
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position)
{
    CNode* pOldNode = (CNode*)position;
    if (pOldNode == NULL)
        return;
    // For an only element both tests hold, and head and tail become NULL from its empty links.
    if (pOldNode == m_pNodeHead)
        m_pNodeHead = pOldNode->pNext;
    else
        pOldNode->pPrev->pNext = pOldNode->pNext;
    if (pOldNode == m_pNodeTail)
        m_pNodeTail = pOldNode->pPrev;
    else
        pOldNode->pNext->pPrev = pOldNode->pPrev;
    FreeNode(pOldNode);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement)
{
    if (position == NULL)
        return AddHead(newElement);
    CNode* pOldNode = (CNode*)position;
    CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode);
    pNewNode->data = newElement;
    // The old node's pPrev is still needed to reach the neighbour, so it is overwritten last.
    if (pOldNode->pPrev != NULL)
        pOldNode->pPrev->pNext = pNewNode;
    else
        m_pNodeHead = pNewNode;
    pOldNode->pPrev = pNewNode;
    return (POSITION)pNewNode;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement)
{
    if (position == NULL)
        return AddTail(newElement);
    CNode* pOldNode = (CNode*)position;
    CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext);
    pNewNode->data = newElement;
    // Here the old node's pNext is the link that must be read before it is replaced.
    if (pOldNode->pNext != NULL)
        pOldNode->pNext->pPrev = pNewNode;
    else
        m_pNodeTail = pNewNode;
    pOldNode->pNext = pNewNode;
    return (POSITION)pNewNode;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const
{
    // Passing the last hit as startAfter finds the next one: in {5, 7, 5} the first search for 5
    // gives the head, the second gives the tail.
    CNode* pNode = (startAfter == NULL) ? m_pNodeHead : ((CNode*)startAfter)->pNext;
    for (; pNode != NULL; pNode = pNode->pNext)
    {
        if (CompareElements(&pNode->data, &searchValue))
            return (POSITION)pNode;
    }
    return NULL;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return NULL;
    // Steps from the head, so the cost grows with nIndex; GetNext is cheaper for visiting a whole
    // list.
    CNode* pNode = m_pNodeHead;
    while (nIndex-- > 0)
        pNode = pNode->pNext;
    return (POSITION)pNode;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring())
    {
        ar.WriteCount((DWORD)m_nCount);
        for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext)
            SerializeElements(ar, &pNode->data, 1);
        return;
    }

    // Loaded elements are appended to those already present, so empty the list first if it must
    // match the archive.
    DWORD nNewCount = ar.ReadCount();
    while (nNewCount-- > 0)
    {
        // A fresh TYPE() in each round gives plain types a zero start and carries nothing over
        // from the element read before.
        TYPE newData = TYPE();
        SerializeElements(ar, &newData, 1);
        AddTail(newData);
    }
}
