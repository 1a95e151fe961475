#pragma once
// Bytes placed so that they end right before a page that can be neither read
// nor written: a read or write past their end faults at once instead of
// reading what happens to lie there. Used by the mutation loops.
#include <windows.h>

#include <cstddef>
#include <cstring>

class CGuardedBuffer
{
public:
    explicit CGuardedBuffer(size_t nCapacity)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_nPage = info.dwPageSize;
        m_nCapacity = (nCapacity + m_nPage - 1) / m_nPage * m_nPage;
        if (m_nCapacity == 0)
            m_nCapacity = m_nPage;
        m_pBase =
            static_cast<BYTE*>(VirtualAlloc(nullptr, m_nCapacity + m_nPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD dwOld = 0;
        if (m_pBase != nullptr)
            VirtualProtect(m_pBase + m_nCapacity, m_nPage, PAGE_NOACCESS, &dwOld);
    }
    ~CGuardedBuffer()
    {
        if (m_pBase != nullptr)
            VirtualFree(m_pBase, 0, MEM_RELEASE);
    }
    CGuardedBuffer(const CGuardedBuffer&) = delete;
    CGuardedBuffer& operator=(const CGuardedBuffer&) = delete;

    bool IsValid() const { return m_pBase != nullptr; }
    size_t Capacity() const { return m_nCapacity; }
    // Copies n bytes so that the last of them is the last readable byte;
    // nullptr when they do not fit.
    BYTE* Place(const void* pData, size_t n)
    {
        if (m_pBase == nullptr || n > m_nCapacity)
            return nullptr;
        BYTE* p = m_pBase + m_nCapacity - n;
        if (n > 0)
            memcpy(p, pData, n);
        return p;
    }
    // The first byte past the placed bytes (it belongs to the guard page).
    const BYTE* End() const { return m_pBase + m_nCapacity; }
    // The guard page is in place: nothing past the end can be read.
    bool IsGuarded() const
    {
        MEMORY_BASIC_INFORMATION mbi;
        return m_pBase != nullptr && VirtualQuery(End(), &mbi, sizeof(mbi)) == sizeof(mbi) &&
               mbi.Protect == PAGE_NOACCESS;
    }

private:
    BYTE* m_pBase = nullptr;
    size_t m_nPage = 4096;
    size_t m_nCapacity = 0;
};
