#pragma once
// The formatted price table's layout: a fixed record of up to 50 rows by 8
// columns of label and value cells, the list of quote items a cell can show,
// and the layout files of the three goods kinds.
//
// Layout file (little-endian, no header): row count, column count, reserved
// word 1, reserved word 2, colour (4 bytes each; the row count first although
// the record holds the column count first), then the 400 cells of 21 bytes
// (column, row, item id as 4 bytes each, the value flag as one byte, the name
// as 8 bytes), then the horizontal and the vertical line flags, each as a
// 16-bit count followed by one byte per line.
#include "FrameworkDefs.h"
#include "String.h"

#include <stddef.h>

struct CGoodsMainInfo;

const int PRITABLE_MAX_ROWS = 50;
const int PRITABLE_MAX_COLUMNS = 8;
const int PRITABLE_MAX_CELLS = 400;
const int PRITABLE_NAME_SIZE = 8;

#pragma pack(push, 4)
struct PriTableCell
{
    INT32 nColumn;
    INT32 nRow;
    INT32 nTitleId;                   // a quote title id (> 0), one of the table's own items (< 0), 0 empty
    INT32 bValue;                     // 1 a value cell (odd columns), 0 a label cell or an empty one
    char szLabel[PRITABLE_NAME_SIZE]; // zero-terminated within the 8 bytes
};

struct PriTableLayout
{
    INT32 nColumns; // 0..8
    INT32 nRows;    // 0..50
    INT32 nReserved1;
    UINT32 nReserved2;
    // The colour the layout was edited with: the dialog paints its cells with
    // it, the table copies it into its pane's quote text colour.
    COLORREF crText;
    PriTableCell cells[PRITABLE_MAX_CELLS]; // cell (r, c) is r * nColumns + c
};
#pragma pack(pop)

static_assert(sizeof(PriTableCell) == 24, "layout cell is 24 bytes");
static_assert(offsetof(PriTableCell, nTitleId) == 8, "layout cell");
static_assert(offsetof(PriTableCell, bValue) == 12, "layout cell");
static_assert(offsetof(PriTableCell, szLabel) == 16, "layout cell");
static_assert(sizeof(PriTableLayout) == 9620, "layout record is 9620 bytes");
static_assert(offsetof(PriTableLayout, nRows) == 4, "layout record");
static_assert(offsetof(PriTableLayout, crText) == 16, "layout record");
static_assert(offsetof(PriTableLayout, cells) == 20, "layout record");

// The fixed part of a layout file, the counts in file order; the horizontal
// and the vertical line flags follow it.
#pragma pack(push, 1)
struct PriTableFileCell
{
    INT32 nColumn;
    INT32 nRow;
    INT32 nTitleId;
    BYTE bValue; // the low byte of the record's flag
    char szLabel[PRITABLE_NAME_SIZE];
};
struct PriTableLayoutFile
{
    INT32 nRows;
    INT32 nColumns;
    INT32 nReserved1;
    UINT32 nReserved2;
    COLORREF crText;
    PriTableFileCell cells[PRITABLE_MAX_CELLS];
};
#pragma pack(pop)

static_assert(sizeof(PriTableFileCell) == 21, "layout file cell is 21 bytes");
static_assert(offsetof(PriTableFileCell, bValue) == 12, "layout file cell");
static_assert(offsetof(PriTableFileCell, szLabel) == 13, "layout file cell");
static_assert(sizeof(PriTableLayoutFile) == 8420, "layout file head is 8420 bytes");
static_assert(offsetof(PriTableLayoutFile, nColumns) == 4, "layout file head");
static_assert(offsetof(PriTableLayoutFile, crText) == 16, "layout file head");
static_assert(offsetof(PriTableLayoutFile, cells) == 20, "layout file head");

// An entry of the grid's item index: the id in the third word, the name in
// the last 8 bytes; the other words are not used.
struct PriTableItem
{
    INT32 nUnused0;
    INT32 nUnused1;
    INT32 nTitleId;
    INT32 nUnused3;
    char szName[PRITABLE_NAME_SIZE];
};
static_assert(sizeof(PriTableItem) == 24, "item entry is 24 bytes");

// The quote items a layout cell can show, in the order of the drop-down list.
struct PriTableItemName
{
    const char* pszName; // GBK, at most 7 bytes
    int nTitleId;
};
const int PRITABLE_ITEM_COUNT = 51;
extern const PriTableItemName g_priTableItems[PRITABLE_ITEM_COUNT];
// The list's entry of a name, NULL when it is no item.
const PriTableItemName* Gf_FindPriTableItem(LPCTSTR lpszName);

// Whether a record fits its own limits: 0..50 rows, 0..8 columns, at most 400
// cells in use.
BOOL Gf_IsPriTableLayoutValid(const PriTableLayout* pLayout);

// The layout file name of a goods kind: exchange 17 "CashPriTable.dat", else
// a stock "STKPriTable.dat", else "FutPriTable.dat"; "Sys" in front for the
// system copy. NULL goods: the futures file.
CString Gf_GetPriTableFileName(const CGoodsMainInfo* pGoods, BOOL bSystem);
// The full path of that file in Data\Graph of the user directory.
CString Gf_GetPriTableLayoutPath(const CGoodsMainInfo* pGoods, BOOL bSystem);
