#pragma once
// CPakrel: a packed text that can be written out as a plain text file.
// SwapSize writes the text to the given path; afterwards the file exists
// exactly when the unpacking succeeded (a failed one removes an old file of
// that name). The file is written to a temporary file in the same folder and
// moved over, so a reader never sees half a text.
#include "QuintarcDefs.h"

#include <windows.h>

class QUINTARC_API CPakrel
{
public:
    CPakrel();
    virtual ~CPakrel();

    // Writes the text into pszTextPath (GBK path); QUINTARC_OK or a negative
    // result, also kept for GetLastResult.
    int SwapSize(LPCTSTR pszTextPath);
    int GetLastResult() const { return m_nLastResult; }

protected:
    // Writes the unpacked text through hFile; QUINTARC_OK or a negative result.
    virtual int WriteText(HANDLE hFile) = 0;

private:
    int m_nLastResult;
    CPakrel(const CPakrel&) = delete;
    CPakrel& operator=(const CPakrel&) = delete;
};
