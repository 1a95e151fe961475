#include "TitleColorTable.h"

#include "UserDir.h"
#include "File.h"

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
    Load(Gf_GetUserFilePath(TITLE_COLOR_FILE_NAME));
}

CTitleColorTable::CTitleColorTable(LPCTSTR lpszFileName) : m_bLoaded(FALSE)
{
    Load(lpszFileName);
}

void CTitleColorTable::SetDefaults()
{
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
    {
        m_entries[i].m_dwTitleId = DWORD(i + 1);
        m_entries[i].m_crText = DEFAULT_TEXT_COLOR;
        m_entries[i].m_crBack = DEFAULT_BACK_COLOR;
        m_entries[i].m_dwWidth = DEFAULT_WIDTH;
        m_entries[i].m_dwValue = 0;
    }
}

void CTitleColorTable::Load(LPCTSTR lpszFileName)
{
    SetDefaults();
    m_bLoaded = FALSE;
    CFile file;
    if (lpszFileName == NULL || !file.Open(lpszFileName, CFile::modeRead | CFile::shareDenyWrite))
        return;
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
        return;
    }
    // Only a complete table replaces the defaults.
    if (nTotal != sizeof(entries))
        return;
    memcpy(m_entries, entries, sizeof(entries));
    m_bLoaded = TRUE;
}

const TITLE_COLOR_ENTRY* CTitleColorTable::GetEntry(int nIndex) const
{
    if (nIndex < 0 || nIndex >= TITLE_COLOR_COUNT)
        return NULL;
    return &m_entries[nIndex];
}
