#pragma once
// CTitleItem: one quote title (a column of a quote list), 28 bytes.
#include "FrameworkDefs.h"

#include <stddef.h>

// Title ids run from 1 to 66; these are the text columns among them.
const BYTE TITLE_NAME = 1;
const BYTE TITLE_CODE = 2;
const BYTE TITLE_USERCODE = 3;
const BYTE TITLE_EXCHANGENAME = 4;
const BYTE TITLE_NOTE = 66;
const int MAX_TITLE_ID = 66;

#pragma pack(push, 4)
struct CTitleItem
{
    BYTE m_byTitleId = 0; // record n holds title id n
    char m_szName[17] = {};
    BYTE m_byPriceFlag = 0; // non-zero: the value is a price
    BYTE m_bySortable = 0;  // non-zero: a quote list may sort by it
    BYTE m_bySpare1 = 0;
    BYTE m_bySpare2 = 0;
    BYTE m_byPadding[2] = {};
    float m_fWidth = 0.0f; // default column width in characters
};
#pragma pack(pop)

static_assert(sizeof(CTitleItem) == 28, "title record is 28 bytes");
static_assert(offsetof(CTitleItem, m_szName) == 1, "title record layout");
static_assert(offsetof(CTitleItem, m_byPriceFlag) == 18, "title record layout");
static_assert(offsetof(CTitleItem, m_bySortable) == 19, "title record layout");
static_assert(offsetof(CTitleItem, m_bySpare1) == 20, "title record layout");
static_assert(offsetof(CTitleItem, m_bySpare2) == 21, "title record layout");
static_assert(offsetof(CTitleItem, m_fWidth) == 24, "title record layout");
