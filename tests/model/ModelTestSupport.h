#pragma once
// Helpers of the model tests: a temporary folder per test (removed with all it
// holds), raw file writing through the wide Win32 functions, a recorder of the
// data managers' messages and heaps that fail on demand.
#include "FrameworkDefs.h"
#include "TextConvert.h"
#include "DataHeap.h"
#include "ModelMessage.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <string>
#include <utility>
#include <vector>

namespace modeltest
{
using tempfolder::RemoveTree;

// A new empty folder under the system's temporary folder; its path in GBK
// (ASCII in practice) ends without a backslash.
class TempDir : public tempfolder::TempFolder
{
public:
    TempDir() : TempFolder(L"model") {}
    std::string Path() const { return AfxWideToGbk(Wide().c_str()); }

    // Writes the bytes as the whole file (relative path).
    bool WriteFile(const std::wstring& strRelative, const std::string& strBytes) const
    {
        return testsupport::WriteWholeFile(File(strRelative.c_str()), strBytes);
    }
};

// Records every message of the data managers while it lives.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        Messages().clear();
        m_pfnOld = Gf_SetModelMessageHandler(&Record);
    }
    ~MessageRecorder() { Gf_SetModelMessageHandler(m_pfnOld); }
    const std::vector<std::pair<UINT, UINT>>& Get() const { return Messages(); }

private:
    PFN_MODEL_MESSAGE m_pfnOld;
    static std::vector<std::pair<UINT, UINT>>& Messages()
    {
        static std::vector<std::pair<UINT, UINT>> s_messages;
        return s_messages;
    }
    static int Record(UINT nIDPrompt, UINT nType)
    {
        Messages().push_back(std::make_pair(nIDPrompt, nType));
        return IDOK;
    }
};

// A data heap that refuses every block once told to.
class FailingHeap : public CDataHeap
{
public:
    FailingHeap() : CDataHeap(TRUE), m_bFail(false) {}
    void SetFail(bool bFail) { m_bFail = bFail; }
    void* Alloc(SIZE_T nBytes) override { return m_bFail ? NULL : CDataHeap::Alloc(nBytes); }
    void* ReAlloc(void* pBlock, SIZE_T nBytes) override { return m_bFail ? NULL : CDataHeap::ReAlloc(pBlock, nBytes); }

private:
    bool m_bFail;
};

// Installs a heap as the data managers' heap while it lives.
class HeapInstaller
{
public:
    explicit HeapInstaller(CDataHeap* pHeap) : m_pOld(GpDataHeap) { GpDataHeap = pHeap; }
    ~HeapInstaller() { GpDataHeap = m_pOld; }

private:
    CDataHeap* m_pOld;
};

// Little-endian writers into an expected byte image.
inline void PutU8(std::vector<BYTE>& image, size_t nOffset, BYTE by)
{
    image.at(nOffset) = by;
}
inline void PutU16(std::vector<BYTE>& image, size_t nOffset, unsigned n)
{
    image.at(nOffset) = BYTE(n);
    image.at(nOffset + 1) = BYTE(n >> 8);
}
inline void PutU32(std::vector<BYTE>& image, size_t nOffset, unsigned long n)
{
    for (int i = 0; i < 4; ++i)
        image.at(nOffset + i) = BYTE(n >> (8 * i));
}
inline void PutText(std::vector<BYTE>& image, size_t nOffset, const char* psz)
{
    for (size_t i = 0; psz[i] != '\0'; ++i)
        image.at(nOffset + i) = BYTE(psz[i]);
}

template <class T>
std::vector<BYTE> BytesOf(const T& record)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(p, p + sizeof(T));
}
}
