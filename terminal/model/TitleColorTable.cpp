/*
 * Holds the per-title display settings in a fixed array and moves them to and from disk as one raw
 * block. Both constructors fill in the defaults before trying a file, so the entries are usable
 * even when the open fails. The accessors range-check a title id and use it as a position in the
 * array, and changes stay in memory until Save or SaveAs runs. Copying a preset touches the files
 * alone, so a table already in memory needs another load to show it.
 */
#include "TitleColorTable.h"

#include "UserDir.h"
#include "File.h"
#include "SafeFile.h"

#include <stdio.h>
#include <string.h>

CTitleColorTable* GpTitleColorTable = NULL;

namespace
{
const COLORREF DEFAULT_TEXT_COLOR = 0x000000;
const COLORREF DEFAULT_BACK_COLOR = 0xFFFFFF;
const DWORD DEFAULT_WIDTH = 80;
}

CTitleColorTable::CTitleColorTable() : m_bLoaded(FALSE)
{
    SetDefaults();
    Load(Gf_GetUserFilePath(TITLE_COLOR_FILE_NAME));
}

CTitleColorTable::CTitleColorTable(LPCTSTR lpszFileName) : m_bLoaded(FALSE)
{
    SetDefaults();
    Load(lpszFileName);
}

CTitleColorTable::~CTitleColorTable() {}

void CTitleColorTable::SetDefaults()
{
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
    {
        // Lookups go by position and never compare this stored id: id 1 is index 0, id 66 is index
        // 65.
        m_entries[i].m_dwTitleId = DWORD(i + 1);
        m_entries[i].m_crText = DEFAULT_TEXT_COLOR;
        m_entries[i].m_crBack = DEFAULT_BACK_COLOR;
        m_entries[i].m_dwWidth = DEFAULT_WIDTH;
        m_entries[i].m_dwFrozen = 0;
    }
}

// TRUE means only that the file was opened; m_bLoaded tells whether all entries came from it. When
// the open fails, m_bLoaded keeps its earlier value along with the entries.
BOOL CTitleColorTable::Load(LPCTSTR lpszFileName)
{
    CFile file;
    if (lpszFileName == NULL || !file.Open(lpszFileName, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    // Reading goes into a local buffer, so m_entries is replaced only after the reading has ended.
    TITLE_COLOR_ENTRY entries[TITLE_COLOR_COUNT];
    UINT nTotal = 0;
    try
    {
        while (nTotal < sizeof(entries))
        {
            UINT nRead = file.Read(reinterpret_cast<BYTE*>(entries) + nTotal, UINT(sizeof(entries)) - nTotal);
            if (nRead == 0)
                break;
            nTotal += nRead;
        }
    }
    catch (CFileException* e)
    {
        e->Delete();
        // A read failure counts as an empty file: every entry returns to its default.
        nTotal = 0;
    }
    // A short file gives the whole entries it holds; a partial entry is not taken.
    UINT nWhole = nTotal / UINT(sizeof(TITLE_COLOR_ENTRY));
    // The defaults go in first, to cover what the copy does not reach: a 50-byte file gives 50 /
    // 20 = 2 whole entries, so 40 bytes are copied and ids 3 to 66 stay at their defaults.
    SetDefaults();
    memcpy(m_entries, entries, nWhole * sizeof(TITLE_COLOR_ENTRY));
    m_bLoaded = nWhole == UINT(TITLE_COLOR_COUNT);
    return TRUE;
}

BOOL CTitleColorTable::LoadPreset(LPCTSTR lpszFileName)
{
    if (lpszFileName == NULL)
        return FALSE;
    CString strRelative = CString("Data\\Quote\\") + lpszFileName;
    return Load(Gf_GetUserFilePath(strRelative));
}

BOOL CTitleColorTable::Save() const
{
    return SaveAs(Gf_GetUserFilePath(TITLE_COLOR_FILE_NAME));
}

BOOL CTitleColorTable::SaveAs(LPCTSTR lpszPath) const
{
    CString strWork = Gf_WorkFilePath(lpszPath);
    CFile file;
    if (!file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return FALSE;
    try
    {
        file.Write(m_entries, UINT(sizeof(m_entries)));
        // Closed inside the try, so a failure on closing also drops the work file and leaves the
        // target alone.
        file.Close();
    }
    catch (CFileException* e)
    {
        e->Delete();
        // Abort closes the file without throwing; the exclusive handle has to be gone before the
        // work file can be removed.
        file.Abort();
        Gf_RemoveFile(strWork);
        return FALSE;
    }
    return Gf_ReplaceWithWorkFile(strWork, lpszPath);
}

void CTitleColorTable::GetColor(int nTitleId, COLORREF& crText) const
{
    if (IsValidTitleId(nTitleId))
        crText = m_entries[nTitleId - 1].m_crText;
}

void CTitleColorTable::SetColor(int nTitleId, COLORREF crText)
{
    if (IsValidTitleId(nTitleId))
        m_entries[nTitleId - 1].m_crText = crText;
}

void CTitleColorTable::GetBackColor(int nTitleId, COLORREF& crBack) const
{
    if (IsValidTitleId(nTitleId))
        crBack = m_entries[nTitleId - 1].m_crBack;
}

void CTitleColorTable::SetBackColor(int nTitleId, COLORREF crBack)
{
    if (IsValidTitleId(nTitleId))
        m_entries[nTitleId - 1].m_crBack = crBack;
}

void CTitleColorTable::GetColors(int nTitleId, COLORREF& crText, COLORREF& crBack) const
{
    if (!IsValidTitleId(nTitleId))
        return;
    crText = m_entries[nTitleId - 1].m_crText;
    crBack = m_entries[nTitleId - 1].m_crBack;
}

void CTitleColorTable::SetColors(int nTitleId, COLORREF crText, COLORREF crBack)
{
    if (!IsValidTitleId(nTitleId))
        return;
    m_entries[nTitleId - 1].m_crText = crText;
    m_entries[nTitleId - 1].m_crBack = crBack;
}

void CTitleColorTable::SetAllColors(COLORREF crText)
{
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
        m_entries[i].m_crText = crText;
}

void CTitleColorTable::SetAllBackColors(COLORREF crBack)
{
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
        m_entries[i].m_crBack = crBack;
}

BOOL CTitleColorTable::GetWidth(int nTitleId, int& nWidth) const
{
    if (!IsValidTitleId(nTitleId))
        return FALSE;
    nWidth = int(m_entries[nTitleId - 1].m_dwWidth);
    return TRUE;
}

void CTitleColorTable::SetWidth(int nTitleId, int nWidth)
{
    if (IsValidTitleId(nTitleId))
        m_entries[nTitleId - 1].m_dwWidth = DWORD(nWidth);
}

BOOL CTitleColorTable::IsFrozen(int nTitleId) const
{
    if (!IsValidTitleId(nTitleId))
        return FALSE;
    // Any nonzero value read from a file counts as frozen, while SetFrozen stores just 0 or 1.
    return m_entries[nTitleId - 1].m_dwFrozen != 0 ? TRUE : FALSE;
}

void CTitleColorTable::SetFrozen(int nTitleId, BOOL bFrozen)
{
    if (IsValidTitleId(nTitleId))
        m_entries[nTitleId - 1].m_dwFrozen = bFrozen ? 1 : 0;
}

const TITLE_COLOR_ENTRY* CTitleColorTable::GetEntry(int nIndex) const
{
    // Takes a zero-based index, unlike the accessors above, which take title ids from 1.
    if (nIndex < 0 || nIndex >= TITLE_COLOR_COUNT)
        return NULL;
    return &m_entries[nIndex];
}

void Gf_CopyQuoteColorPreset(int nStyle)
{
    // Style numbers run one ahead of the file numbers: style 2 copies the files numbered 1, style
    // 5 those numbered 4.
    if (nStyle < 2 || nStyle > 5)
        return;
    char szName[64];
    snprintf(szName, sizeof(szName), "Data\\Quote\\QuoteColor%d.dat", nStyle - 1);
    Gf_CopyFileOver(Gf_GetUserFilePath(szName), Gf_GetUserFilePath(QUOTE_COLOR_FILE_NAME));
    snprintf(szName, sizeof(szName), "Data\\Quote\\TitleColor%d.dat", nStyle - 1);
    Gf_CopyFileOver(Gf_GetUserFilePath(szName), Gf_GetUserFilePath(TITLE_COLOR_FILE_NAME));
}
