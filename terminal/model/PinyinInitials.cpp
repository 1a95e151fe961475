/*
 * Derives the pinyin initials of a GBK name and matches patterns against them. Build walks the
 * name, taking a letter per Chinese character from Gf_GetGbPinyinInitial and noting a second
 * letter where the character has two readings. GetCombinations expands those alternatives into
 * separate strings. MatchPlace searches the pattern in them or, when the name has no such
 * character, in the plain initials and the caller's code; Matches reduces that to yes or no. Until
 * Build has run on a name, the text is empty.
 */
#include "PinyinInitials.h"

#include "String.h"

#include <string.h>

namespace
{
// The first character of each letter's syllables among the first-level
// characters (which are ordered by reading), A to Z. I, U and V repeat their
// neighbour so that the search from Z down never stops on them.
const char BOUNDARY_CHARS[] = "啊芭擦搭蛾发噶哈击击喀垃妈拿哦啪期然撒塌挖挖挖昔压匝";
const int BOUNDARY_COUNT = 26;
// Stops the build when the literals are not compiled to a two-byte charset; in UTF-8 these
// characters take three bytes each, and the codes read from them would be wrong.
static_assert(sizeof(BOUNDARY_CHARS) == 2 * BOUNDARY_COUNT + 1, "26 double-byte boundary characters");

const BYTE FULLWIDTH_LEAD = 0xA3;
const BYTE LEVEL1_FIRST_LEAD = 0xA1;
const BYTE LEVEL1_LAST_LEAD = 0xD7;
const BYTE LEVEL2_FIRST_LEAD = 0xD8;
const BYTE LEVEL2_LAST_LEAD = 0xF7;
const BYTE GB_FIRST_TRAIL = 0xA1;
const BYTE GB_LAST_TRAIL = 0xFE;
const int GB_ROW_SIZE = GB_LAST_TRAIL - GB_FIRST_TRAIL + 1;

// The characters with two readings and their two initials.
struct TWO_READINGS
{
    const char* pszChar;
    char chFirst;
    char chSecond;
};
const TWO_READINGS TWO_READING_CHARS[] = {
    {"厦", 'X', 'S'}, {"重", 'C', 'Z'}, {"行", 'X', 'H'}, {"藏", 'Z', 'C'},
    {"阿", 'A', 'E'}, {"乐", 'L', 'Y'}, {"解", 'J', 'X'},
};

WORD CodeOf(const char* psz)
{
    return WORD((BYTE(psz[0]) << 8) | BYTE(psz[1]));
}

const WORD* BoundaryCodes()
{
    static WORD s_awCodes[BOUNDARY_COUNT];
    static bool s_bReady = false;
    // Filled on the first call and reused; the flag is set only after the whole table is written.
    if (!s_bReady)
    {
        for (int i = 0; i < BOUNDARY_COUNT; ++i)
            s_awCodes[i] = CodeOf(BOUNDARY_CHARS + 2 * i);
        s_bReady = true;
    }
    return s_awCodes;
}

// The entry of a character with two readings, NULL for any other.
const TWO_READINGS* FindTwoReadings(BYTE byFirst, BYTE bySecond)
{
    WORD wCode = WORD((byFirst << 8) | bySecond);
    for (const TWO_READINGS& entry : TWO_READING_CHARS)
    {
        if (CodeOf(entry.pszChar) == wCode)
            return &entry;
    }
    return NULL;
}
}

char Gf_GetGbPinyinInitial(BYTE byFirst, BYTE bySecond)
{
    if (bySecond < GB_FIRST_TRAIL || bySecond > GB_LAST_TRAIL)
        return 0;
    if (byFirst >= LEVEL1_FIRST_LEAD && byFirst <= LEVEL1_LAST_LEAD)
    {
        const WORD* pwCodes = BoundaryCodes();
        WORD wCode = WORD((byFirst << 8) | bySecond);
        // Runs from Z down and takes the first boundary not above the code. For a repeated
        // boundary the later letter wins, so the code of 击 gives J and not I.
        for (int n = BOUNDARY_COUNT - 1; n >= 0; --n)
        {
            if (pwCodes[n] <= wCode)
                return char('A' + n);
        }
        // Codes below the A boundary, such as those of the symbol rows, have no initial.
        return 0;
    }
    // The table is laid out row by row with 94 trail bytes each: D8 A1 is entry 0, D9 A2 entry 95
    // and F7 FE entry 3007.
    if (byFirst >= LEVEL2_FIRST_LEAD && byFirst <= LEVEL2_LAST_LEAD)
        return g_szLevel2PinyinInitials[(byFirst - LEVEL2_FIRST_LEAD) * GB_ROW_SIZE + (bySecond - GB_FIRST_TRAIL)];
    return 0;
}

CPinyinInitials::CPinyinInitials() : m_nLength(0), m_bTwoReadings(FALSE)
{
    m_szText[0] = '\0';
    memset(m_achOther, 0, sizeof(m_achOther));
}

CPinyinInitials::CPinyinInitials(const char* pszName, int nNameSize) : CPinyinInitials()
{
    Build(pszName, nNameSize);
}

void CPinyinInitials::Build(const char* pszName, int nNameSize)
{
    m_nLength = 0;
    m_bTwoReadings = FALSE;
    // A letter left from an earlier name would count as a second reading in GetCombinations.
    memset(m_achOther, 0, sizeof(m_achOther));
    m_szText[0] = '\0';
    if (pszName == NULL || nNameSize <= 0)
        return;
    const BYTE* pName = reinterpret_cast<const BYTE*>(pszName);
    // The name may fill its field without a terminating zero.
    int nSize = int(strnlen(pszName, size_t(nNameSize)));

    // The initials, up to the first character that has none.
    int i = 0;
    while (i < nSize && m_nLength < MAX_PINYIN_INITIALS)
    {
        BYTE by = pName[i];
        if (by == ' ')
        {
            ++i;
            continue;
        }
        bool bHasTrail = i + 1 < nSize;
        BYTE bySecond = bHasTrail ? pName[i + 1] : 0;
        if (by <= 0xA0)
        {
            // A GBK extension character lies outside the GB2312 rows.
            if (AfxIsGbkLeadByte(by) && bHasTrail && AfxIsGbkTrailByte(bySecond))
                break;
            // Single bytes are kept as they are, without a change of case.
            m_szText[m_nLength++] = char(by);
            ++i;
            continue;
        }
        if (!bHasTrail || bySecond < GB_FIRST_TRAIL || bySecond > GB_LAST_TRAIL)
            break;
        char chInitial;
        // Full-width letters and digits become ASCII: trail byte C1 gives 'A', B0 gives '0'.
        if (by == FULLWIDTH_LEAD)
            chInitial = char(bySecond - 0xC1 + 'A');
        else
            chInitial = Gf_GetGbPinyinInitial(by, bySecond);
        if (chInitial == 0)
            break;
        const TWO_READINGS* pTwo = FindTwoReadings(by, bySecond);
        if (pTwo != NULL)
        {
            // Keeps whichever letter of the pair was not computed: for the pair X and H, a
            // computed X stores H.
            m_achOther[m_nLength] = pTwo->chFirst == chInitial ? pTwo->chSecond : pTwo->chFirst;
            m_bTwoReadings = TRUE;
        }
        m_szText[m_nLength++] = chInitial;
        i += 2;
    }
    m_szText[m_nLength] = '\0';

    // A character with two readings in the rest of the name, whole characters only.
    while (!m_bTwoReadings && i < nSize)
    {
        BYTE by = pName[i];
        if (AfxIsGbkLeadByte(by) && i + 1 < nSize && AfxIsGbkTrailByte(pName[i + 1]))
        {
            if (FindTwoReadings(by, pName[i + 1]) != NULL)
            {
                // Only the flag is set; the character has no place in m_szText, so no second
                // letter is stored for it.
                m_bTwoReadings = TRUE;
                break;
            }
            i += 2;
        }
        else
        {
            ++i;
        }
    }
}

char CPinyinInitials::GetOtherReading(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nLength)
        return 0;
    return m_achOther[nIndex];
}

int CPinyinInitials::GetCombinations(char aszCombination[][PINYIN_COMBINED_INITIALS + 1], int nMax) const
{
    int nLength = m_nLength < PINYIN_COMBINED_INITIALS ? m_nLength : PINYIN_COMBINED_INITIALS;
    int anVaried[PINYIN_COMBINED_INITIALS];
    int nVaried = 0;
    for (int i = 0; i < nLength; ++i)
    {
        if (m_achOther[i] != 0)
            anVaried[nVaried++] = i;
    }
    int nCount = 0;
    // Each bit of nMask stands for one varied position. Two such positions give masks 0 to 3: 0 is
    // the plain text, 1 swaps the first, 2 the second, 3 both.
    for (int nMask = 0; nMask < (1 << nVaried) && nCount < nMax; ++nMask)
    {
        char* psz = aszCombination[nCount++];
        memcpy(psz, m_szText, size_t(nLength));
        psz[nLength] = '\0';
        for (int v = 0; v < nVaried; ++v)
        {
            if (nMask & (1 << v))
                psz[anVaried[v]] = m_achOther[anVaried[v]];
        }
    }
    return nCount;
}

// Where the pattern occurs in the text: at its start, later, or not at all.
static int SpellMatchIn(const char* pszText, const char* pszPattern)
{
    // An empty pattern is found at the start.
    const char* pszFound = strstr(pszText, pszPattern);
    if (pszFound == NULL)
        return SPELL_MATCH_NONE;
    return pszFound == pszText ? SPELL_MATCH_START : SPELL_MATCH_INSIDE;
}

// The better of two match places (start before inside before none).
static int BetterSpellMatch(int nFirst, int nSecond)
{
    if (nFirst == SPELL_MATCH_NONE)
        return nSecond;
    if (nSecond == SPELL_MATCH_NONE)
        return nFirst;
    return nFirst < nSecond ? nFirst : nSecond;
}

int CPinyinInitials::MatchPlace(const char* pszPattern, const char* pszCode) const
{
    if (pszPattern == NULL)
        return SPELL_MATCH_NONE;
    int nPlace = SPELL_MATCH_NONE;
    // With two readings only the combinations are searched, at most PINYIN_COMBINED_INITIALS
    // letters each; pszCode is not used in this branch.
    if (m_bTwoReadings)
    {
        // Enough rows for every mask even if each position varies, so the limit never cuts a
        // combination off.
        const int nMax = 1 << PINYIN_COMBINED_INITIALS;
        char aszCombination[nMax][PINYIN_COMBINED_INITIALS + 1];
        int nCount = GetCombinations(aszCombination, nMax);
        // Nothing beats a match at the start, so the loop ends there.
        for (int i = 0; i < nCount && nPlace != SPELL_MATCH_START; ++i)
            nPlace = BetterSpellMatch(nPlace, SpellMatchIn(aszCombination[i], pszPattern));
        return nPlace;
    }
    nPlace = SpellMatchIn(m_szText, pszPattern);
    if (nPlace != SPELL_MATCH_START && pszCode != NULL)
        nPlace = BetterSpellMatch(nPlace, SpellMatchIn(pszCode, pszPattern));
    return nPlace;
}

BOOL CPinyinInitials::Matches(const char* pszPattern, const char* pszCode) const
{
    return MatchPlace(pszPattern, pszCode) != SPELL_MATCH_NONE;
}
