#pragma once
// CTitleColorTable: the quote columns' colours and widths, one entry per title id
// 1 to 66, read from Data\Quote\TitleColor.dat of the user directory (66 entries
// of five little-endian 32-bit values: title id, text colour, background colour,
// column width, value; 1,320 bytes). Without a complete file every entry is
// defaulted: id i + 1, black text on white, width 80, value 0. Made and deleted
// with the data managers.
#include "FrameworkDefs.h"

#include <stddef.h>

const int TITLE_COLOR_COUNT = 66;
#define TITLE_COLOR_FILE_NAME "Data\\Quote\\TitleColor.dat"

#pragma pack(push, 4)
struct TITLE_COLOR_ENTRY
{
    DWORD m_dwTitleId;
    COLORREF m_crText;
    COLORREF m_crBack;
    DWORD m_dwWidth;
    DWORD m_dwValue;
};
#pragma pack(pop)
static_assert(sizeof(TITLE_COLOR_ENTRY) == 20, "title colour entry is 20 bytes");

class CTitleColorTable
{
public:
    // Reads the file of the user directory.
    CTitleColorTable();
    // Reads the given file; a missing or short file gives the defaults.
    explicit CTitleColorTable(LPCTSTR lpszFileName);

    // Whether the entries came from the file.
    BOOL IsLoaded() const { return m_bLoaded; }
    // Entry 0 to 65, NULL outside.
    const TITLE_COLOR_ENTRY* GetEntry(int nIndex) const;

private:
    TITLE_COLOR_ENTRY m_entries[TITLE_COLOR_COUNT];
    BOOL m_bLoaded;

    void SetDefaults();
    void Load(LPCTSTR lpszFileName);
};

extern CTitleColorTable* GpTitleColorTable;
