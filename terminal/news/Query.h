#pragma once
// The user's saved news queries: CQuery, the process-wide list g_NewsQueries
// (its order is the queries' numbering: index 0 is custom query 1 of the news
// menus) and the file Data\News\Config\query.dat of the news directory that
// keeps them, written as the framework's archive of an object array.
#include "FrameworkDefs.h"
#include "ObArray.h"
#include "Object.h"
#include "String.h"

class CArchive;
class CFile;

class CQuery : public CObject
{
    DECLARE_SERIAL(CQuery)
public:
    // Field sizes in bytes, the terminating zero included.
    static constexpr int NAME_SIZE = 20;
    static constexpr int EXPRESSION_SIZE = 80;
    static constexpr int KEYWORD_SIZE = 80;
    static constexpr int CODE_SIZE = 10;
    // The four fields as the file holds them.
    static constexpr int RECORD_SIZE = NAME_SIZE + EXPRESSION_SIZE + KEYWORD_SIZE + CODE_SIZE;

    CQuery();
    // The texts are copied into their fields, cut at a character boundary
    // when they are longer than a field holds.
    CQuery(LPCTSTR lpszName, LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode);

    void Set(LPCTSTR lpszName, LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode);
    // Storing writes the fields as raw bytes; loading reads them back (an end
    // of file before all 190 bytes throws) and ends every text within its field.
    virtual void Serialize(CArchive& ar) override;

    char m_szName[NAME_SIZE];
    char m_szExpression[EXPRESSION_SIZE]; // a query expression
    char m_szKeyword[KEYWORD_SIZE];       // matched in the titles
    char m_szCode[CODE_SIZE];             // a stock code
};

// CQuery pointers; the list owns them once FreeNewsQueries has been given the
// last word (see the functions below).
extern CObArray g_NewsQueries;

// The file's path: the news directory's Config\query.dat.
CString Gf_GetNewsQueryFilePath();
// Empties the list and reads query.dat into it. A missing file tells so and
// leaves the list empty; a damaged one tells so and keeps what came before
// the damage.
void LoadNewsQueries();
// Reads the queries of a query file from its current position, appending
// them to the list; throws the framework's exception at the first damage
// (the queries read before it stay).
void Gf_ReadNewsQueries(CFile& file);
// Writes the list to query.dat through a work file moved over it: when the
// file cannot be written it keeps its former content, silently; a failed
// write of the content tells so.
void SaveNewsQueries();
// Deletes every query of the list and empties it; the count deleted.
int FreeNewsQueries();
// 1 and the name of query nIndex; 0 (strName unchanged) for an index outside the list.
int GetNewsQueryName(int nIndex, CString& strName);
// nIndex -1 appends a new query and gives its index; a valid index overwrites
// that query and gives nIndex; any other index changes nothing and gives -1.
int SetNewsQuery(LPCTSTR lpszName, LPCTSTR lpszExpression, LPCTSTR lpszKeyword, LPCTSTR lpszCode, int nIndex);
// Deletes query nIndex (later queries move up); nothing for an invalid index.
void RemoveNewsQuery(int nIndex);
// The query at nIndex, NULL outside the list.
CQuery* Gf_GetNewsQuery(int nIndex);
// The main frame's hook when it goes: saves, then frees the list.
void Gf_SaveAndFreeNewsQueries();
