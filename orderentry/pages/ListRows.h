#pragma once
// CListRows: the rows of an owner-data (virtual) report list. The list
// window keeps only the row count and the selection; the rows live here,
// each with the address of the record it shows, a copy of that record as
// it was when the row was made (the texts a row shows never change because
// the record did, just as a filled list's texts do not) and the texts set on
// the row since (a deal or a report writes a status that differs from the
// one the record gives). The list asks for texts through LVN_GETDISPINFO,
// which the list's parent hands to GetDispInfo, and for the row a typed key
// goes to through LVN_ODFINDITEM (FindItem).
//
// Thousands of rows cost the list nothing until they are shown: a refill is
// one count, an appended row one more row to paint.
#include "ListCtrl.h"
#include "String.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CListRows
{
public:
    CListRows();
    virtual ~CListRows();

    // The list the rows are shown in (nullptr: none). The rows stay.
    void Attach(CListCtrl* pList) { m_pList = pList; }
    CListCtrl* GetList() const { return m_pList; }
    // Replaces the dialog's control nId (a report list view) with an
    // owner-data one of the same styles, place, font and tab order and
    // subclasses it into list; attaches the rows to it, emptied (a new
    // list shows no rows until filled). FALSE when there is no such control.
    BOOL CreateFromDlgItem(CWnd* pParent, int nId, CListCtrl& list);

    int GetCount() const { return (int)m_rows.size(); }
    // The record a row shows, nullptr when no such row.
    const void* GetRecord(int nRow) const;
    // The kind given when the row was made (-1 when no such row).
    int GetKind(int nRow) const;
    // The copy of the record made with the row (nullptr when no such row),
    // good until the next Add.
    const void* GetSnapshot(int nRow) const;
    // The text the row shows in a column: the one set on it, else the
    // record's as it was when the row was made.
    CString GetText(int nRow, int nColumn) const;
    // Sets the text a row shows in a column and repaints that row.
    void SetText(int nRow, int nColumn, LPCTSTR pszText);

    // Drops every row; the list shows none at once.
    void RemoveAll();
    // Drops every row before they are made again (the list learns of it in Show).
    void Clear();
    // Room for nRows rows whose records take nBytes together, before they
    // are added (fresh memory is costly: it is taken once, not grown into).
    void Reserve(int nRows, size_t nBytes);
    // A new last row (not shown until Show or ShowAppended): the record, its
    // kind and the nSize bytes to copy from it. The new row's index.
    int Add(const void* pRecord, int nKind, int nSize);
    // After the rows were made again: the list shows them all (its
    // selection and focus dropped; with bSelectLast the last row selected
    // and focused) and the last one is scrolled into view.
    void Show(BOOL bSelectLast);
    // After Add of one row at the end: the list shows it and scrolls it into
    // view; the other rows keep their selection, but with bSelectLast the new
    // row is selected and focused as LVM_SETITEMSTATE would do it.
    void ShowAppended(BOOL bSelectLast = FALSE);
    // Removes a row from the rows and the list; the rows after it keep
    // their selection.
    void Delete(int nRow);
    // Orders the rows as LVM_SORTITEMS would with that comparison of the
    // records' addresses (rows of equal records keep their order); the
    // selection and the focus stay with their rows.
    void Sort(PFNLVCOMPARE pfnCompare, LPARAM lParamSort);

    // The answers to the list's questions.
    void GetDispInfo(NMLVDISPINFO* pInfo) const;
    // LVN_ODFINDITEM: the row whose first column begins with (or, without
    // LVFI_PARTIAL, is) the text, searched from iStart, wrapping with
    // LVFI_WRAP; -1 when none.
    int FindItem(const NMLVFINDITEM* pFind) const;

protected:
    // The text of a column of a row from the copy of its record.
    virtual CString SnapshotText(const void* pSnapshot, int nKind, int nColumn) const = 0;

private:
    class CQuietChange;
    struct Row
    {
        // 24 bytes: thousands of rows take fresh memory, which is costly.
        const void* m_pRecord;
        int m_nKind;
        DWORD m_dwSnapshot; // where the copy of the record begins in m_snapshots
        std::unique_ptr<std::vector<std::pair<int, CString>>> m_pTexts; // set on the row, most have none
    };
    CListCtrl* m_pList;
    std::vector<Row> m_rows;
    // The copies of the rows' records, one after the other: one block for
    // thousands of rows (a removed row's bytes stay until the rows are made
    // again).
    std::vector<char> m_snapshots;
    void SetListCount(int nCount, DWORD dwFlags);
};
