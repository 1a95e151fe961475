#pragma once
// Pinyin initials of goods names, for looking goods up by the first letters of
// the syllables of their names ("ZGYH" finds 中国银行).
//
// Initials text of a name, byte by byte: a blank is skipped; a single byte up to
// 0xA0 is copied as it is; a full-width character (lead byte 0xA3) becomes its
// ASCII form; a first-level GB2312 character (0xB0A1 to 0xD7F9) gets the letter
// of the last boundary character of the alphabet that is not above it (so I, U
// and V never occur); a second-level character (lead 0xD8 to 0xF7) gets the
// initial of its standard reading from a table. Any other character (a symbol,
// a GBK extension character, half a character) ends the initials text.
#include "FrameworkDefs.h"

// Second-level GB2312 characters: 32 rows (lead bytes 0xD8 to 0xF7) of 94.
const int LEVEL2_PINYIN_COUNT = 3008;
// Their initials, indexed by (lead - 0xD8) * 94 + (trail - 0xA1); generated.
extern const char g_szLevel2PinyinInitials[LEVEL2_PINYIN_COUNT + 1];

// The initial 'A' to 'Z' of one GB2312 character, or 0 when it has none (a
// symbol row, a code below the first boundary, a trail byte outside 0xA1 to
// 0xFE, or a lead byte outside 0xB0 to 0xF7).
char Gf_GetGbPinyinInitial(BYTE byFirst, BYTE bySecond);

// Most initials a name can give (a record name holds at most 21 bytes).
const int MAX_PINYIN_INITIALS = 32;
// Initials over which the readings of characters with two readings are combined.
const int PINYIN_COMBINED_INITIALS = 4;

enum
{
    SPELL_MATCH_NONE = 0,
    SPELL_MATCH_START = 1,
    SPELL_MATCH_INSIDE = 2,
};

class CPinyinInitials
{
public:
    CPinyinInitials();
    // Reads at most nNameSize bytes of the name (it may lack its terminating zero).
    CPinyinInitials(const char* pszName, int nNameSize);

    void Build(const char* pszName, int nNameSize);

    // The initials text, always terminated.
    const char* GetText() const { return m_szText; }
    int GetLength() const { return m_nLength; }
    // The name holds one of 厦 重 行 藏 阿 乐 解 (each has two readings).
    BOOL HasTwoReadings() const { return m_bTwoReadings; }
    // The other reading's letter of the initial at nIndex, 0 when it has one reading.
    char GetOtherReading(int nIndex) const;

    // Whether a goods of this name and code matches the pattern (a case-sensitive
    // substring test). With a character of two readings in the name only the
    // combinations of readings over the first four initials are tried; otherwise
    // the initials text and then the code.
    BOOL Matches(const char* pszPattern, const char* pszCode) const;
    // How the pattern matches (the same texts as Matches): SPELL_MATCH_START when
    // one of them begins with it, SPELL_MATCH_INSIDE when it only occurs later,
    // SPELL_MATCH_NONE otherwise.
    int MatchPlace(const char* pszPattern, const char* pszCode) const;

    // The combinations of readings over the first four initials (at most 16);
    // the number written.
    int GetCombinations(char aszCombination[][PINYIN_COMBINED_INITIALS + 1], int nMax) const;

private:
    char m_szText[MAX_PINYIN_INITIALS + 1];
    char m_achOther[MAX_PINYIN_INITIALS];
    int m_nLength;
    BOOL m_bTwoReadings;
};
