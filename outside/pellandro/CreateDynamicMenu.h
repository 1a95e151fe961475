#pragma once
// CCreateDynamicMenu: builds a popup menu from text lines, one line at a time,
// and leaves out the items that the user's rights do not allow. Four forms,
// one per constructor: none (only GetVersion), the page bar's tab menus, the
// news menus and the quote menu with its goods groups.
//
// Line grammar (GBK text; the scan steps over double-byte characters, so a
// trail byte such as 0x5D never counts as "]"):
//
//   line      := blanks "[" level "]" caption [ "(" attributes ")" ] blanks [ ";" rest ]
//   level     := a decimal number 1 to 16, blanks allowed around it
//   caption   := the item's text, trimmed; "*" makes a separator. It may hold
//                balanced parentheses when the line carries attributes (the
//                attributes are the last parenthesised group, closing the text
//                before ";")
//   attributes:= fields separated by ",", blanks around them ignored, keys in
//                any case:
//                "E:" list  exchange rights list
//                "N:" list  news-source rights list
//                "SUB"      the item opens a submenu; the lines below it with
//                           level + 1 fill it
//   list      := right numbers separated by "+"; blanks and empty entries are
//                ignored; an entry is read as a decimal integer from its start
//                (text that is no number counts as 0). Right n is bit n mod 8 of
//                byte n / 8 of the 8-byte set, n 0 to 63; in an "E:" list -1
//                grants every user. "N:" grants through the news-source set; in
//                the page bar form only while the news switch is on. Exchange
//                rights are known to the page bar and quote forms only (the
//                news form's "E:" grants with -1 alone).
//   rest      := page bar form: ignored (the page bar keeps the page itself);
//                news form: the query, trimmed;
//                quote form: the goods group, fields separated by ",":
//                "K:" key    1 to 248, once per menu (249 to 251 are the group
//                            model's own keys)
//                "X:" list   exchange codes 0 to 255, "+"-separated: a filter
//                            group of these exchanges
//                "T:" list   goods kinds 0 to 255 (empty or missing: any kind)
//                "C:" n      category -1 to 32767 (missing: -1, any)
//                "A:" 0|1    the all-stocks flag (missing: 1)
//                "G:" name   copy the group of that name (case ignored) from
//                            the given list; the name runs to the end of the
//                            line. "G:" or "X:", not both.
//
// Where an item goes: level 1 lines go into the menu itself; a line of level
// L goes into the submenu opened by the last accepted "SUB" line of level
// L - 1. A line whose level is deeper than that (a jump of more than one, or a
// line below a plain item) is refused. An accepted line closes the submenus
// deeper than its own level.
//
// An item is granted when the line has no rights list, or when one of its
// lists grants. A quote item (a line with a group) needs its "E:" list to
// grant and, for a filter group, the right to the group's first exchange.
// A refused line (by rights or by form) makes no item and changes nothing,
// neither the menu nor the numbering nor the group nor the open submenus.
// Malformed lines are refused: no "[", no "]", a level that is no number or
// out of range, unbalanced parentheses, an attribute group with parentheses
// inside, an unknown attribute, an empty caption, a line of more than 4,096
// bytes; in the quote form also a group with an unknown field, a bad number,
// a missing or reserved or repeated key, or a group to copy that the list does
// not have. Lines that do not begin with "[" (comments, titles) make nothing.
//
// Command ids: the page bar and news forms give their command items
// consecutive ids from the first id, in the order the lines are accepted; a
// quote item gets first id - 1 + key. Separators and submenus take no id.
//
// Texts: an item's menu text is its caption cut to fit the caller's buffer
// (151 bytes for the page bar, 149 for the news caption) at a character
// boundary, so the text handed back is exactly the menu's text; "*" for a
// separator. A news line whose query does not fit 149 bytes is refused (a cut
// query would ask for something else). A refused line hands back empty texts.
//
// Results: CreatePageBarMenu gives 1 for every item it made. CreateNewsMenu and
// CreateQuoteMenu give 1 for a command item only: their callers number the
// non-zero results as commands, so a separator or submenu line is placed in the
// menu and answers 0.
//
// The object creates the popup menu, when the menu it was given has none, as it
// is constructed. The menu and the group list stay the caller's. All calls
// belong to the user-interface thread.
#include "PellandroDefs.h"

class CMenu;
class CObList;
class CGoodsGroupItem;
struct CDynamicMenuState;

// Buffer sizes the callers provide.
const int PAGEBAR_TEXT_SIZE = 152;
const int NEWS_TEXT_SIZE = 150;

class PELLANDRO_API CCreateDynamicMenu
{
public:
    // No menu: only GetVersion serves.
    CCreateDynamicMenu();
    // Page bar: the tab's menu, exchange and news-source rights (8 bytes each,
    // NULL for none), the news switch and the first command id.
    CCreateDynamicMenu(CMenu* pMenu, const BYTE* pbyExchangeRight, const BYTE* pbyNewsRight, int bNewsRight,
                       WORD wFirstId);
    // News: the menu, the news-source rights and the first command id.
    CCreateDynamicMenu(CMenu* pMenu, const BYTE* pbyNewsRight, WORD wFirstId);
    // Quote: the goods groups to copy from (NULL for none), the exchange
    // rights, the menu and the first command id (the frame gives 39500).
    CCreateDynamicMenu(CObList* pGroupList, const BYTE* pbyExchangeRight, CMenu* pMenu, WORD wFirstId);
    virtual ~CCreateDynamicMenu();

    // pszText: PAGEBAR_TEXT_SIZE bytes, receives the item's menu text.
    int CreatePageBarMenu(const char* pszLine, char* pszText);
    // pszCaption and pszQuery: NEWS_TEXT_SIZE bytes each.
    int CreateNewsMenu(const char* pszLine, char* pszCaption, char* pszQuery);
    // Fills the group when the line made a quote item.
    int CreateQuoteMenu(const char* pszLine, CGoodsGroupItem* pGroup);

    // The library's version text (at most 15 characters); nothing for NULL.
    static void GetVersion(char* pszBuffer);

    // The id the next page bar or news command item gets.
    WORD GetNextId() const;

private:
    CCreateDynamicMenu(const CCreateDynamicMenu&) = delete;
    CCreateDynamicMenu& operator=(const CCreateDynamicMenu&) = delete;

    CDynamicMenuState* m_pState;
};
