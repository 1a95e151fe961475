#pragma once
// CTitleManager: the quote title table (the columns a quote list can show; the
// record of title id n is the n-th) and the user's renames of titles from
// Data\System\ChangeTitle.txt under the user directory, per exchange and per
// title group. One instance lives with the data managers; its records lie in
// their heap.
//
// ChangeTitle.txt, read line by line:
//   {n}        an exchange section: the following renames are for exchange n
//              (n below 100; other sections are read and their lines ignored)
//   [name]     a title-group section: the following renames are for the group
//   id:text;   a rename of title id (1 to 66) in the current section; lines
//              without ';' or ':' and lines before the first section are ignored
#include "Object.h"
#include "ByteArray.h"
#include "ObList.h"
#include "String.h"
#include "StringArray.h"
#include "TitleItem.h"

class CDataHeap;
class CTitleRename;

// Bytes of a title text buffer of the lookups below, with the zero.
const int TITLE_TEXT_SIZE = 17;

class CTitleManager : public CObject
{
    DECLARE_SERIAL(CTitleManager)
public:
    // Reads ChangeTitle.txt of the user directory (LoadChangeTitle).
    CTitleManager();
    virtual ~CTitleManager() override;

    // Copies the records into a new block; FALSE (old table kept) when memory is exhausted.
    BOOL SetTitles(const CTitleItem* pItems, int nCount);
    int GetTitleCount() const { return m_nCount; }
    // Iteration in id order: bRestart 1 starts at the first. 1 with the record
    // copied, 0 after the last.
    int GetNextTitle(CTitleItem* pItem, BOOL bRestart);
    // NULL for id 0 or an id above the count.
    CTitleItem* GetTitle(BYTE byTitleId) const;
    // Copies the name (at most nBufSize - 1 bytes); 0 with an empty text for an unknown id.
    int GetTitleName(BYTE byTitleId, char* pszName, int nBufSize = TITLE_TEXT_SIZE) const;
    // The price flag; 0 for an unknown id.
    BYTE GetTitleType(BYTE byTitleId) const;
    // The sortable flag; 0 for an unknown id.
    BYTE CanSortTitle(BYTE byTitleId) const;
    BYTE GetTitleSpare1(BYTE byTitleId) const;
    BYTE GetTitleSpare2(BYTE byTitleId) const;
    // The default width in characters, truncated; 1, or 0 for an unknown id.
    int GetTitleWidth(BYTE byTitleId, int* pnWidth) const;
    // Name, code, user code, exchange name and note hold texts, not numbers.
    static BOOL IsTextTitle(BYTE byTitleId);
    // The id of the first title of exactly that name (also in *pbyTitleId); 0 when none.
    int FindTitleId(LPCTSTR lpszName, BYTE* pbyTitleId) const;

    // The exchange's rename of the title, else its plain name; 1 when a text was
    // copied (at most nBufSize - 1 bytes).
    int GetExchangeTitleName(BYTE byExchange, BYTE byTitleId, char* pszName, int nBufSize = TITLE_TEXT_SIZE) const;
    // The title group's rename of the title (group name without regard to case),
    // else its plain name; 1 when a text was copied.
    int GetGroupTitleName(LPCTSTR lpszGroupName, BYTE byTitleId, char* pszName, int nBufSize = TITLE_TEXT_SIZE) const;
    BOOL HasExchangeTitles(BYTE byExchange) const;
    BOOL HasGroupTitles(LPCTSTR lpszGroupName) const;

    // Reads the renames again from ChangeTitle.txt of the user directory, or from
    // the given file. FALSE, and no renames, when the file cannot be read.
    BOOL LoadChangeTitle();
    BOOL LoadChangeTitle(LPCTSTR lpszFileName);
    // NULL when the file could not be read.
    const CObList* GetRenameList() const { return m_pRenameList; }

protected:
    int m_nCount;                 // records in m_pItems
    CTitleItem* m_pItems;         // one block of the data heap
    int m_nCursor;                // next record of GetNextTitle
    CObList* m_pRenameList;       // CTitleRename entries; NULL without the file
    CByteArray m_arExchangeCodes; // exchanges that have renames
    CStringArray m_arGroupNames;  // title groups that have renames
    CDataHeap* m_pHeap;

    void FreeRenames();
    // First rename of that title in an exchange section (bGroup FALSE) or a
    // title-group section (bGroup TRUE); NULL when none.
    const CTitleRename* FindRename(BOOL bGroup, BYTE byExchange, LPCTSTR lpszGroupName, BYTE byTitleId) const;
};

// The data managers' instance, set by Gf_CreateDataManagers; NULL before and after.
extern CTitleManager* GpTitleManager;
