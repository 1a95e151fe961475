#pragma once
// CUnzip: a zip archive whose first file member is the text. The member is
// stored or deflated; its name and path are not used (nothing is written but
// the path given to SwapSize). Encrypted members, zip64 records and other
// methods are refused, and the member's sizes and CRC-32 are checked.
//
// The constructor reads the whole archive and closes it at once: the caller
// may delete the archive while the object lives.
#include "Pakrel.h"

#include <vector>

class QUINTARC_API CUnzip : public CPakrel
{
public:
    // The archive file (GBK path).
    explicit CUnzip(LPCTSTR pszArchivePath);
    // Archive bytes in memory, read in place (they must outlive the object).
    CUnzip(const void* pData, size_t nSize);
    ~CUnzip() override;

    // The archive could be read.
    BOOL IsOpen() const { return m_bOpen; }

protected:
    int WriteText(HANDLE hFile) override;

private:
    std::vector<unsigned char> m_bytes; // the archive read from its file
    const unsigned char* m_pData;
    size_t m_nSize;
    BOOL m_bOpen;
};
