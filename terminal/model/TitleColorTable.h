#pragma once
// CTitleColorTable: the quote columns' colours, widths and frozen flags, one
// entry per title id 1 to 66, read from Data\Quote\TitleColor.dat of the user
// directory (66 entries of five little-endian 32-bit values: title id, text
// colour, background colour, column width, frozen flag; 1,320 bytes; the file
// is a raw copy of the entries). Entries the file does not hold whole keep the
// defaults: id n + 1, black text on white, width 80, not frozen. Made and
// deleted with the data managers; the colour dialog works on a private copy.
// Title ids outside 1 to 66 are ignored: setters do nothing, getters leave
// their outputs unchanged.
#include "FrameworkDefs.h"

#include <stddef.h>

const int TITLE_COLOR_COUNT = 66;
#define TITLE_COLOR_FILE_NAME "Data\\Quote\\TitleColor.dat"
#define QUOTE_COLOR_FILE_NAME "Data\\Quote\\QuoteColor.dat"

#pragma pack(push, 4)
struct TITLE_COLOR_ENTRY
{
    DWORD m_dwTitleId;
    COLORREF m_crText;
    COLORREF m_crBack; // kept, not painted
    DWORD m_dwWidth;
    DWORD m_dwFrozen; // 1: the title's column stays among the fixed columns
};
#pragma pack(pop)
static_assert(sizeof(TITLE_COLOR_ENTRY) == 20, "title colour entry is 20 bytes");

class CTitleColorTable
{
public:
    // Reads the file of the user directory.
    CTitleColorTable();
    // Reads the given file.
    explicit CTitleColorTable(LPCTSTR lpszFileName);
    virtual ~CTitleColorTable();

    // Reads a file of Data\Quote\ (a preset such as "TitleColor2.dat") over the
    // entries; FALSE, entries unchanged, when it cannot be opened.
    BOOL LoadPreset(LPCTSTR lpszFileName);
    // Writes Data\Quote\TitleColor.dat through a work file; a file that cannot
    // be written is skipped (FALSE).
    BOOL Save() const;
    BOOL SaveAs(LPCTSTR lpszPath) const;

    static BOOL IsValidTitleId(int nTitleId) { return nTitleId >= 1 && nTitleId <= TITLE_COLOR_COUNT; }
    void GetColor(int nTitleId, COLORREF& crText) const;
    void SetColor(int nTitleId, COLORREF crText);
    void GetBackColor(int nTitleId, COLORREF& crBack) const;
    void SetBackColor(int nTitleId, COLORREF crBack);
    void GetColors(int nTitleId, COLORREF& crText, COLORREF& crBack) const;
    void SetColors(int nTitleId, COLORREF crText, COLORREF crBack);
    void SetAllColors(COLORREF crText);
    void SetAllBackColors(COLORREF crBack);
    BOOL GetWidth(int nTitleId, int& nWidth) const;
    void SetWidth(int nTitleId, int nWidth);
    BOOL IsFrozen(int nTitleId) const;
    void SetFrozen(int nTitleId, BOOL bFrozen);

    // Whether the whole table came from the file.
    BOOL IsLoaded() const { return m_bLoaded; }
    // Entry 0 to 65, NULL outside.
    const TITLE_COLOR_ENTRY* GetEntry(int nIndex) const;

private:
    TITLE_COLOR_ENTRY m_entries[TITLE_COLOR_COUNT];
    BOOL m_bLoaded;

    void SetDefaults();
    // FALSE when the file cannot be opened (entries unchanged); otherwise the
    // whole entries it holds replace the entries and the rest take the defaults.
    BOOL Load(LPCTSTR lpszFileName);
};

extern CTitleColorTable* GpTitleColorTable;

// The colour style of a page: style n from 2 to 5 copies the preset pair
// QuoteColor<n-1>.dat and TitleColor<n-1>.dat of Data\Quote\ over QuoteColor.dat
// and TitleColor.dat (a failed copy is left as it is); other styles do nothing.
void Gf_CopyQuoteColorPreset(int nStyle);
