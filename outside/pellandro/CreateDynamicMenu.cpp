/*
 * Builds a popup menu from text lines of the form "[level]caption(attributes);rest", one line per
 * call. The constructor chosen fixes which Create method works; the others return 0. A line is
 * parsed, checked against rights bits copied at construction, matched to an open menu by its
 * level, and appended there. The shared state is the stack of open menus and the id bookkeeping,
 * so lines must come in menu order, a submenu line before the lines inside it.
 */
#include "CreateDynamicMenu.h"

#include "GoodsGroupItem.h"
#include "Menu.h"
#include "ObList.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// In bytes, without the terminator. ParseLine looks one byte further, so 4096 bytes pass and 4097
// are refused.
const size_t MAX_LINE = 4096;
const int MAX_LEVEL = 16;

// Set once by the constructor. Under FORM_NONE, left by the default constructor, the three Create
// methods all return 0.
enum MenuForm
{
    FORM_NONE,
    FORM_PAGEBAR,
    FORM_NEWS,
    FORM_QUOTE
};

bool IsLeadByte(BYTE by)
{
    return by >= 0x81 && by <= 0xFE;
}

// Trail bytes start at 0x40, so one can equal ']' (0x5D) but not ';', ',', '+', parentheses or
// blanks, which lie lower. That is why plain byte searches suffice for the comma and plus lists,
// while the bracket needs FindChar.
bool IsTrailByte(BYTE by)
{
    return by >= 0x40 && by <= 0xFE && by != 0x7F;
}

// Length of the character at i: 2 for a whole double-byte character, else 1.
size_t CharLength(const std::string& s, size_t i)
{
    // The size test comes before the read of the next byte, so a lead byte at the very end counts
    // as a single character.
    if (IsLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size() && IsTrailByte(static_cast<BYTE>(s[i + 1])))
        return 2;
    return 1;
}

// Position of the first ASCII character c at or after i, stepping over
// double-byte characters; npos when none.
size_t FindChar(const std::string& s, char c, size_t i = 0)
{
    while (i < s.size())
    {
        if (s[i] == c)
            return i;
        // Advancing by whole characters keeps a trail byte 0x5D from being taken for a closing
        // bracket.
        i += CharLength(s, i);
    }
    return std::string::npos;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Works byte by byte from both ends, also in double-byte text, because no blank can be a trail
// byte.
std::string Trim(const std::string& s)
{
    size_t nBegin = 0;
    size_t nEnd = s.size();
    while (nBegin < nEnd && IsBlank(s[nBegin]))
        nBegin++;
    while (nEnd > nBegin && IsBlank(s[nEnd - 1]))
        nEnd--;
    return s.substr(nBegin, nEnd - nBegin);
}

// The key must be given in upper case: the text's letters are folded, the key's are not.
bool StartsWithNoCase(const std::string& s, const char* pszKey)
{
    const size_t n = strlen(pszKey);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; i++)
    {
        char c = s[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != pszKey[i])
            return false;
    }
    return true;
}

// The text cut to at most nMax bytes at a character boundary (a lead byte
// without its trail byte is dropped as well).
std::string CutText(const std::string& s, size_t nMax)
{
    size_t i = 0;
    while (i < s.size())
    {
        const size_t n = CharLength(s, i);
        // A lead byte without a valid trail byte ends the copy: it and whatever follows are left
        // out.
        if (n == 1 && IsLeadByte(static_cast<BYTE>(s[i])))
            break;
        // With nMax 5, three double-byte characters (6 bytes) are cut to two (4 bytes), not to two
        // and a half.
        if (i + n > nMax)
            break;
        i += n;
    }
    return s.substr(0, i);
}

// The buffer's size is not known here: it must hold the text and a terminator, so callers cut the
// text with CutText first. A null buffer is ignored.
void CopyOut(char* pszBuffer, const std::string& s)
{
    if (pszBuffer == nullptr)
        return;
    memcpy(pszBuffer, s.data(), s.size());
    pszBuffer[s.size()] = '\0';
}

// A decimal integer from the start of the text (blanks, a sign, digits); text
// that is no number gives 0. Far too large values are held at +-1,000,000, a
// number no rights set grants.
long LeadingInteger(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        i++;
    bool bNegative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        bNegative = s[i++] == '-';
    long nValue = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
    {
        // Growth stops once the value reaches 1,000,000, so it stays below 10,000,000 and cannot
        // overflow a long. "12345678" stops at 1234567 and is then held at 1,000,000; the
        // remaining digits are still stepped over.
        if (nValue < 1000000)
            nValue = nValue * 10 + (s[i] - '0');
        i++;
    }
    if (nValue > 1000000)
        nValue = 1000000;
    return bNegative ? -nValue : nValue;
}

// A whole-text decimal number in [nMin, nMax], for the group fields.
bool StrictInteger(const std::string& strText, long nMin, long nMax, long& nValue)
{
    const std::string s = Trim(strText);
    size_t i = 0;
    bool bNegative = false;
    if (i < s.size() && s[i] == '-')
    {
        bNegative = true;
        i++;
    }
    // Refuses an empty text, a lone minus and more than six digits; the digit limit rules out
    // overflow in the loop below. A plus sign fails as a non-digit.
    if (i == s.size() || s.size() - i > 6)
        return false;
    long n = 0;
    for (; i < s.size(); i++)
    {
        if (s[i] < '0' || s[i] > '9')
            return false;
        n = n * 10 + (s[i] - '0');
    }
    // Written before the range test, so a caller must go by the return value and not by nValue.
    nValue = bNegative ? -n : n;
    return nValue >= nMin && nValue <= nMax;
}

// The set is 8 bytes for the numbers 0 to 63, lowest bit first: n = 10 tests byte 1 with mask 4.
// Numbers outside that range, such as -1 or LeadingInteger's limit, are not in the set.
bool HasBit(const BYTE* pbySet, long n)
{
    return pbySet != nullptr && n >= 0 && n <= 63 && (pbySet[n / 8] & (1 << (n % 8))) != 0;
}

// The entries of a "+"-separated rights list, each read as an integer.
std::vector<long> RightsEntries(const std::string& strList)
{
    // Empty entries are skipped, unlike in CodeList: "3++5" gives 3 and 5, because the second plus
    // is left at the front and erased on the next pass.
    std::vector<long> entries;
    std::string s = strList;
    for (;;)
    {
        while (!s.empty() && IsBlank(s.back()))
            s.pop_back();
        if (s.empty())
            break;
        s = Trim(s);
        if (s[0] == '+')
        {
            s.erase(0, 1);
            continue;
        }
        const size_t nPlus = s.find('+');
        const std::string strEntry = nPlus == std::string::npos ? s : s.substr(0, nPlus);
        s = nPlus == std::string::npos ? std::string() : s.substr(nPlus + 1);
        entries.push_back(LeadingInteger(Trim(strEntry)));
    }
    return entries;
}

// A "+"-separated list of byte codes, every entry a plain number 0 to 255.
bool CodeList(const std::string& strList, CByteArray& aCodes)
{
    // An empty list succeeds with no codes; the caller decides whether that will do. An empty
    // entry, as in "3++5", fails. After a failure the array may hold the codes read before the bad
    // one.
    aCodes.RemoveAll();
    std::string s = Trim(strList);
    if (s.empty())
        return true;
    size_t nStart = 0;
    for (;;)
    {
        const size_t nPlus = s.find('+', nStart);
        const std::string strEntry = s.substr(nStart, nPlus == std::string::npos ? std::string::npos : nPlus - nStart);
        long nCode = 0;
        if (!StrictInteger(strEntry, 0, 255, nCode))
            return false;
        aCodes.Add(static_cast<BYTE>(nCode));
        if (nPlus == std::string::npos)
            return true;
        nStart = nPlus + 1;
    }
}

// ParseLine appends to the lists and does not clear the flags, so each line needs a fresh object.
struct ParsedLine
{
    int nLevel = 0;
    std::string strCaption;
    bool bSeparator = false;
    bool bSubmenu = false;
    // One string for each "E:" field, without the prefix; each is itself a "+"-separated list.
    // newsLists holds the "N:" fields in the same way.
    std::vector<std::string> exchangeLists;
    std::vector<std::string> newsLists;
    std::string strRest;
};

enum ParseResult
{
    PARSE_NOTHING, // not an item line
    PARSE_BAD,     // malformed
    PARSE_OK
};

// "[2]Prices(E:1+3,SUB);K:5" gives level 2, caption "Prices", one exchange list "1+3", the submenu
// flag and the rest "K:5". On PARSE_BAD the output may be partly filled.
ParseResult ParseLine(const char* pszLine, ParsedLine& out)
{
    if (pszLine == nullptr)
        return PARSE_BAD;
    const size_t nLength = strnlen(pszLine, MAX_LINE + 1);
    if (nLength > MAX_LINE)
        return PARSE_BAD;
    const std::string s = Trim(std::string(pszLine, nLength));
    if (s.empty() || s[0] != '[')
        return PARSE_NOTHING;

    // Level: only digits and blanks before the closing bracket.
    const size_t nClose = FindChar(s, ']', 1);
    if (nClose == std::string::npos)
        return PARSE_BAD;
    const std::string strLevel = Trim(s.substr(1, nClose - 1));
    long nLevel = 0;
    if (!StrictInteger(strLevel, 1, MAX_LEVEL, nLevel) || strLevel[0] == '-')
        return PARSE_BAD;
    out.nLevel = static_cast<int>(nLevel);

    // The first semicolon after the bracket ends the caption and attributes, so a caption cannot
    // contain one; later semicolons belong to the rest.
    const size_t nSemicolon = FindChar(s, ';', nClose + 1);
    const std::string strBody =
        s.substr(nClose + 1, nSemicolon == std::string::npos ? std::string::npos : nSemicolon - nClose - 1);
    out.strRest = nSemicolon == std::string::npos ? std::string() : Trim(s.substr(nSemicolon + 1));

    // Parentheses balance; the last group at depth 0 may be the attributes.
    int nDepth = 0;
    // Tells whether the latest depth-0 group has parentheses inside. It is reset when a group
    // opens, so nesting in an earlier group, which is caption text, does no harm.
    bool bNested = false;
    size_t nGroupOpen = std::string::npos;
    size_t nGroupClose = std::string::npos;
    for (size_t i = 0; i < strBody.size(); i += CharLength(strBody, i))
    {
        if (strBody[i] == '(')
        {
            if (nDepth == 0)
            {
                nGroupOpen = i;
                bNested = false;
            }
            else
                bNested = true;
            nDepth++;
        }
        else if (strBody[i] == ')')
        {
            // Catches a closing parenthesis before its opening one, which a final depth of 0 would
            // miss, as in ")(".
            if (--nDepth < 0)
                return PARSE_BAD;
            if (nDepth == 0)
                nGroupClose = i;
        }
    }
    if (nDepth != 0)
        return PARSE_BAD;
    std::string strAttributes;
    bool bHasAttributes = false;
    // Only a group that ends the body holds attributes. "Price (old) list" keeps its parentheses
    // as caption; "Price (old)" is refused because "old" is no known attribute, while "Price
    // (old)()" gives the caption "Price (old)" and no attributes.
    if (nGroupClose != std::string::npos && Trim(strBody.substr(nGroupClose + 1)).empty())
    {
        if (bNested)
            return PARSE_BAD;
        bHasAttributes = true;
        strAttributes = strBody.substr(nGroupOpen + 1, nGroupClose - nGroupOpen - 1);
        out.strCaption = Trim(strBody.substr(0, nGroupOpen));
    }
    else
        out.strCaption = Trim(strBody);
    if (out.strCaption.empty())
        return PARSE_BAD;
    out.bSeparator = out.strCaption == "*";

    if (bHasAttributes)
    {
        size_t nStart = 0;
        for (;;)
        {
            const size_t nComma = strAttributes.find(',', nStart);
            const std::string strField =
                Trim(strAttributes.substr(nStart, nComma == std::string::npos ? std::string::npos : nComma - nStart));
            // Empty fields are passed over, so "()" and doubled commas are accepted; any other
            // unknown field refuses the line.
            if (!strField.empty())
            {
                if (StartsWithNoCase(strField, "E:"))
                    out.exchangeLists.push_back(strField.substr(2));
                else if (StartsWithNoCase(strField, "N:"))
                    out.newsLists.push_back(strField.substr(2));
                else if (strField.size() == 3 && StartsWithNoCase(strField, "SUB"))
                    out.bSubmenu = true;
                else
                    return PARSE_BAD;
            }
            if (nComma == std::string::npos)
                break;
            nStart = nComma + 1;
        }
    }
    if (out.bSeparator && out.bSubmenu)
        return PARSE_BAD;
    return PARSE_OK;
}

// The quote form's group fields.
struct QuoteGroup
{
    long nKey = 0;
    // Set by "G:" (copy a listed group), bFilter by "X:" (own exchange list). ParseQuoteGroup
    // accepts exactly one of the two.
    bool bCopy = false;
    std::string strCopyName;
    bool bFilter = false;
    CByteArray aExchanges;
    CByteArray aKinds;
    long nCategory = -1;
    long nAllStocks = 1;
};

// "K:5,X:1+2,A:0" gives key 5, exchanges 1 and 2, and nAllStocks 0; kinds stay empty and the
// category stays -1. On failure the group may be partly filled.
bool ParseQuoteGroup(const std::string& strRest, QuoteGroup& group)
{
    // Record which fields have been read, so that a repeat is refused and the copy form can reject
    // fields it does not take.
    bool bKey = false, bKinds = false, bCategory = false, bAllStocks = false;
    std::string s = Trim(strRest);
    while (!s.empty())
    {
        // Tested before the text is split at a comma, so the name may contain commas. For the same
        // reason "G:" has to be the last field.
        if (StartsWithNoCase(s, "G:"))
        {
            // The name runs to the end of the line.
            group.strCopyName = Trim(s.substr(2));
            if (group.strCopyName.empty())
                return false;
            group.bCopy = true;
            break;
        }
        const size_t nComma = s.find(',');
        const std::string strField = Trim(s.substr(0, nComma));
        s = nComma == std::string::npos ? std::string() : Trim(s.substr(nComma + 1));
        if (strField.empty())
            continue;
        // substr(2) throws on a one-character field, hence the size test; such a field then
        // matches no prefix and is refused.
        const std::string strValue = strField.size() >= 2 ? strField.substr(2) : std::string();
        bool bRead = false;
        // The chained assignment marks the field as seen and read together. A value that fails
        // leaves bRead false, which refuses the line.
        if (StartsWithNoCase(strField, "K:") && !bKey)
            bRead = bKey = StrictInteger(strValue, 0, 255, group.nKey);
        else if (StartsWithNoCase(strField, "X:") && !group.bFilter)
            bRead = group.bFilter = CodeList(strValue, group.aExchanges) && group.aExchanges.GetSize() > 0;
        else if (StartsWithNoCase(strField, "T:") && !bKinds)
            bRead = bKinds = CodeList(strValue, group.aKinds);
        else if (StartsWithNoCase(strField, "C:") && !bCategory)
            bRead = bCategory = StrictInteger(strValue, -1, 32767, group.nCategory);
        else if (StartsWithNoCase(strField, "A:") && !bAllStocks)
            bRead = bAllStocks = StrictInteger(strValue, 0, 1, group.nAllStocks);
        // An unknown, repeated or unreadable field refuses the line.
        if (!bRead)
            return false;
    }
    // The key is mandatory. The range read here is 0 to 255; CreateQuoteMenu narrows it to 1 to
    // 248.
    if (!bKey)
        return false;
    // A copied group brings its own filter; the two forms do not mix.
    if (group.bCopy == group.bFilter)
        return false;
    // Kinds, category and the all-stocks flag come from the copied group, so giving them here as
    // well is refused.
    if (group.bCopy && (bKinds || bCategory || bAllStocks))
        return false;
    return true;
}
}

struct CDynamicMenuState
{
    MenuForm nForm = FORM_NONE;
    // Borrowed from the caller, like pGroupList: both are used again on later lines and must
    // outlive this object's use of them.
    CMenu* pMenu = nullptr;
    CObList* pGroupList = nullptr;
    BYTE byExchangeRight[8] = {};
    BYTE byNewsRight[8] = {};
    bool bHasExchangeRight = false;
    bool bHasNewsRight = false;
    bool bNewsSwitch = false;
    // Stays fixed, because quote items compute their id from it; nNextId is the one that advances.
    UINT nFirstId = 0;
    // Wider than a WORD so that it can pass 0xFFFF, which is how the Create methods notice that
    // the ids have run out.
    UINT nNextId = 0;
    bool bUsedKeys[256] = {};
    // The menus that take lines: [0] the menu itself, [L] the submenu opened at level L.
    std::vector<HMENU> openMenus;

    // A non-null rights array must hold 8 bytes. They are copied, so the caller's array may go
    // away afterwards. A null array leaves its flag false, and then no numbered entry of that kind
    // is granted.
    void Begin(MenuForm nNewForm, CMenu* pNewMenu, const BYTE* pbyExchange, const BYTE* pbyNews, WORD wFirstId)
    {
        nForm = nNewForm;
        pMenu = pNewMenu;
        if (pbyExchange != nullptr)
        {
            memcpy(byExchangeRight, pbyExchange, 8);
            bHasExchangeRight = true;
        }
        if (pbyNews != nullptr)
        {
            memcpy(byNewsRight, pbyNews, 8);
            bHasNewsRight = true;
        }
        nFirstId = wFirstId;
        nNextId = wFirstId;
        // The menu holds a popup from the start, even when no line is taken.
        RootMenu();
    }

    // The menu handle, created when the menu has none.
    HMENU RootMenu()
    {
        if (pMenu == nullptr)
            return NULL;
        if (pMenu->GetSafeHmenu() == NULL && !pMenu->CreatePopupMenu())
            return NULL;
        // Slot 0 is refreshed on each call, so level 1 lines follow the handle the caller's menu
        // has now.
        if (openMenus.empty())
            openMenus.push_back(pMenu->GetSafeHmenu());
        else
            openMenus[0] = pMenu->GetSafeHmenu();
        return openMenus[0];
    }

    // One granted entry is enough. In an exchange list -1 grants to everybody, even without a
    // rights array: "2+-1" passes for any user. News lists have no such entry.
    bool ListGrants(bool bExchange, const std::string& strList) const
    {
        for (long n : RightsEntries(strList))
        {
            if (bExchange)
            {
                if (n == -1 || (bHasExchangeRight && HasBit(byExchangeRight, n)))
                    return true;
            }
            else
            {
                // The news switch counts in the page bar form alone; the other forms treat it as
                // on.
                const bool bSwitch = nForm != FORM_PAGEBAR || bNewsSwitch;
                if (bSwitch && bHasNewsRight && HasBit(byNewsRight, n))
                    return true;
            }
        }
        return false;
    }

    // A line without any list is open to all. Otherwise a single granting list of either kind
    // suffices; the lists are alternatives, not joint conditions.
    bool Granted(const ParsedLine& line) const
    {
        if (line.exchangeLists.empty() && line.newsLists.empty())
            return true;
        for (const std::string& strList : line.exchangeLists)
        {
            if (ListGrants(true, strList))
                return true;
        }
        for (const std::string& strList : line.newsLists)
        {
            if (ListGrants(false, strList))
                return true;
        }
        return false;
    }

    // Stricter than Granted: a line without an "E:" list fails, and "N:" lists do not count. Quote
    // items use this test.
    bool ExchangeListGrants(const ParsedLine& line) const
    {
        for (const std::string& strList : line.exchangeLists)
        {
            if (ListGrants(true, strList))
                return true;
        }
        return false;
    }

    // The menu that takes a line of this level; NULL when the level jumps.
    HMENU TargetOf(const ParsedLine& line)
    {
        // The vector's size is the deepest level that can take a line: after "[1]A(SUB)" it is 2,
        // so level 2 is accepted and level 3 is a jump. ParseLine guarantees a level of at least
        // 1, which keeps the index below in range.
        if (RootMenu() == NULL || static_cast<size_t>(line.nLevel) > openMenus.size())
            return NULL;
        return openMenus[line.nLevel - 1];
    }

    // Appends the item to its menu; a submenu opens at its level.
    bool Place(const ParsedLine& line, HMENU hTarget, const std::string& strText, UINT nId)
    {
        // The caller's menu is used as it is; a submenu through a CMenu of its own.
        CMenu submenu;
        const bool bRoot = hTarget == pMenu->GetSafeHmenu();
        if (!bRoot && !submenu.Attach(hTarget))
            return false;
        CMenu& target = bRoot ? *pMenu : submenu;
        bool bDone = false;
        HMENU hSubmenu = NULL;
        if (line.bSeparator)
            bDone = target.AppendMenu(MF_SEPARATOR) != FALSE;
        else if (line.bSubmenu)
        {
            hSubmenu = ::CreatePopupMenu();
            bDone = hSubmenu != NULL &&
                    target.AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(hSubmenu), strText.c_str());
            // A popup that was not appended belongs to no menu and must be destroyed here; once
            // appended, it is destroyed along with its parent.
            if (!bDone && hSubmenu != NULL)
                ::DestroyMenu(hSubmenu);
        }
        else
            bDone = target.AppendMenu(MF_STRING, nId, strText.c_str()) != FALSE;
        // Without this the local CMenu's destructor would destroy the submenu that has just taken
        // the item.
        if (!bRoot)
            submenu.Detach();
        if (!bDone)
            return false;
        // Shrinks the stack to this line's level, closing deeper submenus: after a level 1 item, a
        // level 2 line is refused until another submenu opens at level 1. It runs after a
        // successful append, so a failed line leaves the open levels as they were.
        openMenus.resize(line.nLevel);
        if (hSubmenu != NULL)
            openMenus.push_back(hSubmenu);
        return true;
    }
};

CCreateDynamicMenu::CCreateDynamicMenu() : m_pState(new CDynamicMenuState) {}

CCreateDynamicMenu::CCreateDynamicMenu(CMenu* pMenu, const BYTE* pbyExchangeRight, const BYTE* pbyNewsRight,
                                       int bNewsRight, WORD wFirstId)
    : m_pState(new CDynamicMenuState)
{
    m_pState->Begin(FORM_PAGEBAR, pMenu, pbyExchangeRight, pbyNewsRight, wFirstId);
    m_pState->bNewsSwitch = bNewsRight != 0;
}

CCreateDynamicMenu::CCreateDynamicMenu(CMenu* pMenu, const BYTE* pbyNewsRight, WORD wFirstId)
    : m_pState(new CDynamicMenuState)
{
    m_pState->Begin(FORM_NEWS, pMenu, nullptr, pbyNewsRight, wFirstId);
}

// The list is kept by pointer and searched whenever a "G:" line arrives, so it must still exist
// then.
CCreateDynamicMenu::CCreateDynamicMenu(CObList* pGroupList, const BYTE* pbyExchangeRight, CMenu* pMenu, WORD wFirstId)
    : m_pState(new CDynamicMenuState)
{
    m_pState->Begin(FORM_QUOTE, pMenu, pbyExchangeRight, nullptr, wFirstId);
    m_pState->pGroupList = pGroupList;
}

// Frees the state alone; the menu and its items stay with the caller.
CCreateDynamicMenu::~CCreateDynamicMenu()
{
    delete m_pState;
}

// Returns 1 for every line placed, separators and submenus included. A non-null pszText must hold
// PAGEBAR_TEXT_SIZE bytes and is emptied first, so a refused line leaves no old text in it.
int CCreateDynamicMenu::CreatePageBarMenu(const char* pszLine, char* pszText)
{
    CopyOut(pszText, std::string());
    CDynamicMenuState& state = *m_pState;
    ParsedLine line;
    if (state.nForm != FORM_PAGEBAR || ParseLine(pszLine, line) != PARSE_OK || !state.Granted(line))
        return 0;
    HMENU hTarget = state.TargetOf(line);
    if (hTarget == NULL)
        return 0;
    const bool bCommand = !line.bSeparator && !line.bSubmenu;
    if (bCommand && state.nNextId > 0xFFFF)
        return 0;
    const std::string strText = CutText(line.strCaption, PAGEBAR_TEXT_SIZE - 1);
    if (!state.Place(line, hTarget, strText, state.nNextId))
        return 0;
    // Separators and submenus use up no id, so the commands are numbered without gaps from
    // wFirstId.
    if (bCommand)
        state.nNextId++;
    CopyOut(pszText, strText);
    return 1;
}

// Returns 1 for a command only. Separators and submenus are placed too, but give 0 and empty
// texts, so 0 does not mean that the menu is unchanged. Each non-null buffer must hold
// NEWS_TEXT_SIZE bytes.
int CCreateDynamicMenu::CreateNewsMenu(const char* pszLine, char* pszCaption, char* pszQuery)
{
    CopyOut(pszCaption, std::string());
    CopyOut(pszQuery, std::string());
    CDynamicMenuState& state = *m_pState;
    ParsedLine line;
    if (state.nForm != FORM_NEWS || ParseLine(pszLine, line) != PARSE_OK || !state.Granted(line))
        return 0;
    HMENU hTarget = state.TargetOf(line);
    if (hTarget == NULL)
        return 0;
    const bool bCommand = !line.bSeparator && !line.bSubmenu;
    // A query too long for the buffer refuses the item, whereas a long caption is merely cut.
    if (bCommand && (line.strRest.size() > NEWS_TEXT_SIZE - 1 || state.nNextId > 0xFFFF))
        return 0;
    const std::string strText = CutText(line.strCaption, NEWS_TEXT_SIZE - 1);
    if (!state.Place(line, hTarget, strText, state.nNextId))
        return 0;
    if (!bCommand)
        return 0;
    state.nNextId++;
    CopyOut(pszCaption, strText);
    // The length was checked above, so the cut here can only take effect at a broken double-byte
    // character.
    CopyOut(pszQuery, CutText(line.strRest, NEWS_TEXT_SIZE - 1));
    return 1;
}

// Returns 1 when a command was placed and pGroup filled. The id follows from the key, not from a
// counter: first id 1000 and key 5 give 1004. GetNextId therefore does not move in this form.
int CCreateDynamicMenu::CreateQuoteMenu(const char* pszLine, CGoodsGroupItem* pGroup)
{
    CDynamicMenuState& state = *m_pState;
    ParsedLine line;
    if (state.nForm != FORM_QUOTE || ParseLine(pszLine, line) != PARSE_OK)
        return 0;
    HMENU hTarget = state.TargetOf(line);
    if (hTarget == NULL)
        return 0;
    if (line.bSeparator || line.bSubmenu)
    {
        // These lines carry no group, so any text after the semicolon refuses them. They follow
        // the looser Granted rule, and the id 0 passed on is not used for them.
        if (state.Granted(line) && line.strRest.empty())
            state.Place(line, hTarget, line.strCaption, 0);
        return 0;
    }
    if (pGroup == nullptr)
        return 0;
    QuoteGroup group;
    if (!ParseQuoteGroup(line.strRest, group))
        return 0;
    // Each key can be taken once per object, which also keeps the derived ids unique.
    if (group.nKey < 1 || group.nKey > 248 || state.bUsedKeys[group.nKey])
        return 0;
    const UINT nId = state.nFirstId - 1 + static_cast<UINT>(group.nKey);
    if (state.nFirstId == 0 || nId > 0xFFFF)
        return 0;

    // The group to copy: a goods group of the list, by name in any case.
    const CGoodsGroupItem* pSource = nullptr;
    if (group.bCopy)
    {
        if (state.pGroupList == nullptr)
            return 0;
        POSITION pos = state.pGroupList->GetHeadPosition();
        // Stops at the first match, so among groups with equal names the earliest in the list is
        // copied.
        while (pos != nullptr && pSource == nullptr)
        {
            CObject* pObject = state.pGroupList->GetNext(pos);
            // By class name: the class's run-time record lives in the terminal's module.
            if (pObject == nullptr || strcmp(pObject->GetRuntimeClass()->m_lpszClassName, "CGoodsGroupItem") != 0)
                continue;
            const CGoodsGroupItem* pItem = static_cast<const CGoodsGroupItem*>(pObject);
            if (pItem->m_strName.CompareNoCase(group.strCopyName.c_str()) == 0)
                pSource = pItem;
        }
        if (pSource == nullptr)
            return 0;
    }

    // Rights: the "E:" list, then the filter's first exchange.
    if (!state.ExchangeListGrants(line))
        return 0;
    const CByteArray& aExchanges = pSource != nullptr ? pSource->m_aExchanges : group.aExchanges;
    const bool bFilter = pSource != nullptr ? pSource->m_bFilter != 0 : true;
    // Applies in addition to the "E:" list, so "E:-1" does not bypass it. Only the first exchange
    // is looked at; a copied group with its filter off or no exchanges passes.
    if (bFilter && aExchanges.GetSize() > 0 &&
        !(state.bHasExchangeRight && HasBit(state.byExchangeRight, aExchanges[0])))
        return 0;

    // Comes before the key is marked and pGroup is written, so a failed append leaves the key free
    // and the caller's group untouched.
    if (!state.Place(line, hTarget, line.strCaption, nId))
        return 0;
    state.bUsedKeys[group.nKey] = true;

    // The name is the line's caption even for a copied group; the source's own name and key are
    // not taken over.
    pGroup->m_strName = line.strCaption.c_str();
    pGroup->m_byKey = static_cast<BYTE>(group.nKey);
    if (pSource != nullptr)
    {
        pGroup->m_bFilter = pSource->m_bFilter;
        pGroup->m_bAllStocks = pSource->m_bAllStocks;
        pGroup->m_aIds.Copy(pSource->m_aIds);
        pGroup->m_aExchanges.Copy(pSource->m_aExchanges);
        pGroup->m_aKinds.Copy(pSource->m_aKinds);
        pGroup->m_nCategory = pSource->m_nCategory;
    }
    else
    {
        pGroup->m_bFilter = 1;
        pGroup->m_bAllStocks = static_cast<int>(group.nAllStocks);
        // The caller may pass a group used before, so ids left in it are cleared; this form sets
        // none.
        pGroup->m_aIds.RemoveAll();
        pGroup->m_aExchanges.Copy(group.aExchanges);
        pGroup->m_aKinds.Copy(group.aKinds);
        // Fits a short, since ParseQuoteGroup admits only -1 to 32767.
        pGroup->m_nCategory = static_cast<short>(group.nCategory);
    }
    return 1;
}

// The buffer needs at least 4 bytes, terminator included; null is ignored.
void CCreateDynamicMenu::GetVersion(char* pszBuffer)
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "3.2");
}

// The id the next page bar or news command will get. Once 0xFFFF has been given out the count is
// 0x10000, which the cast turns into 0.
WORD CCreateDynamicMenu::GetNextId() const
{
    return static_cast<WORD>(m_pState->nNextId);
}
