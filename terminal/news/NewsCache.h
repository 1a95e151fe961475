#pragma once
// The title records of one news pane, kept one after another in one block of
// virtual memory (so their addresses never change), with an index from news
// key to record. A fresh query replaces everything, a continuation appends a
// block, a pushed title one record; nothing is removed otherwise.
#include "FrameworkDefs.h"
#include "MapPtrToPtr.h"
#include "NewsRecords.h"

class CNewsCache
{
public:
    // The reserved region, what the construction commits, and the commit step.
    static constexpr int REGION_SIZE = 3 * 1024 * 1024;
    static constexpr int FIRST_COMMIT = 1024 * 1024;
    static constexpr int COMMIT_STEP = 128 * 1024;
    static constexpr int INDEX_BUCKETS = 127;

    CNewsCache();
    ~CNewsCache();
    CNewsCache(const CNewsCache&) = delete;
    CNewsCache& operator=(const CNewsCache&) = delete;

    // Replaces the whole content by n bytes of records; 1, or 0 when they
    // would not fit the region (the content stays as it was).
    int Load(const BYTE* pRecords, int n);
    // Appends n bytes of records; 1, or 0 (nothing added) when they would
    // not fit.
    int AppendBlock(const BYTE* pRecords, int n);
    // Appends one record: the head (its key as it stands) and the
    // zero-terminated title; 1, or 0 (nothing added) when it would not fit.
    int Append(const NewsTitleRecord* pHead, const char* pszTitle);
    // The record of a key, NULL when it is not indexed. With a buffer of
    // nBufferSize bytes the title is copied into it, zero-terminated and cut
    // at a character boundary when it does not fit.
    NewsTitleRecord* GetTitle(DWORD dwKey, char* pszBuffer = NULL, int nBufferSize = 0);
    // Walks the index (bFirst: from its start); NULL after the last entry.
    NewsTitleRecord* GetNextEntry(DWORD* pdwKey, BOOL bFirst);

    // The records in order: the base and the bytes used (whole records only).
    BYTE* GetBase() const { return m_pBase; }
    int GetUsedSize() const { return m_nUsedSize; }
    // Counts every change of the content, so that a copy of a record taken
    // from the cache can tell whether it is still the cache's.
    DWORD GetChangeCount() const { return m_dwChangeCount; }

    // The bytes of whole records at the start of n bytes: every record's
    // length is checked against the bytes left.
    static int WholeRecordBytes(const BYTE* pRecords, int n);

private:
    BYTE* m_pBase;
    int m_nUsedSize;
    CMapPtrToPtr* m_pIndex;
    BYTE* m_pEnd;
    int m_nCommittedSize;
    POSITION m_posWalk;
    DWORD m_dwChangeCount;

    // Commits the region up to nSize bytes (within the region); FALSE when it
    // cannot.
    BOOL CommitUpTo(int nSize);
    // Keys and indexes the whole records of n bytes at p; their bytes.
    int IndexRecords(BYTE* p, int n);
};
