/*
 * Cuts a GBK formula text into tokens in one pass over its bytes. Each round of the main loop
 * skips blanks, looks at one byte and takes a comment, number, name, line type or symbol from
 * there, moving nPos past it. Double-byte characters are stepped over as pairs, since their second
 * byte can equal an ASCII letter or bracket. The first error ends the scan at once, so an error
 * token is the last in the list and carries its own span and line.
 */
#include "FormulaLexer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
bool IsDigit(unsigned char by)
{
    return by >= '0' && by <= '9';
}
bool IsAsciiLetter(unsigned char by)
{
    return (by >= 'A' && by <= 'Z') || (by >= 'a' && by <= 'z');
}
// The store finds line types by the bytes '[' and ']' and lines by ':' and
// ';': a GBK character whose second byte is a bracket would mislead it, so
// names and comments may not hold one.
bool IsStoreSymbol(unsigned char by)
{
    return by == '[' || by == ']';
}
}

std::vector<FormulaToken> CFormulaLexer::Tokenize(const std::string& strText)
{
    std::vector<FormulaToken> tokens;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(strText.data());
    const int n = static_cast<int>(strText.size());
    int nPos = 0;
    int nLine = 1;
    // Appends the error token, with its span given twice: by start and length in the token, by end
    // and length in the error. The line is nLine as it stands at the call. The lambda does not
    // stop the scan, so each caller returns right after it.
    auto fail = [&](FormulaErrorCode code, int nStart, int nLength, const std::string& strArg)
    {
        FormulaToken token;
        token.kind = FTK_ERROR;
        token.nStart = nStart;
        token.nLength = nLength;
        token.nLine = nLine;
        token.error.code = code;
        token.error.nEnd = nStart + nLength;
        token.error.nLength = nLength;
        token.error.nLine = nLine;
        token.error.strArg1 = strArg;
        tokens.push_back(token);
    };
    for (;;)
    {
        // Blanks; a line ends at LF, CR LF or a lone CR.
        while (nPos < n)
        {
            const unsigned char by = p[nPos];
            if (by == '\n')
                nLine++;
            else if (by == '\r')
            {
                if (nPos + 1 >= n || p[nPos + 1] != '\n')
                    nLine++;
            }
            else if (by != ' ' && by != '\t')
                break;
            nPos++;
        }
        if (nPos >= n)
            break;
        const unsigned char by = p[nPos];
        const int nStart = nPos;
        FormulaToken token;
        token.nStart = nStart;
        token.nLine = nLine;
        if (by == '\'')
        {
            // A comment runs to the end of its line.
            nPos++;
            // The line break itself is left to the blank loop above, which keeps the line count.
            while (nPos < n && p[nPos] != '\r' && p[nPos] != '\n')
            {
                const unsigned char byComment = p[nPos];
                // The second byte of a pair starts at 0x40, so it can be a bracket but not ':'
                // (0x3A), ';' (0x3B) or '"' (0x22); only brackets need a test here.
                if (byComment >= 0x81 && nPos + 1 < n && IsTrail(p[nPos + 1]))
                {
                    if (IsStoreSymbol(p[nPos + 1]))
                    {
                        fail(FERR_COMMENT, nPos, 2, strText.substr(nPos, 2));
                        return tokens;
                    }
                    nPos += 2;
                    continue;
                }
                // strchr also finds the closing zero of its string, so a zero byte in a comment is
                // refused too.
                if (strchr(":;[]\"", byComment) != nullptr)
                {
                    fail(FERR_COMMENT, nPos, 1, strText.substr(nPos, 1));
                    return tokens;
                }
                nPos++;
            }
            continue;
        }
        if (IsDigit(by))
        {
            int nEnd = nPos;
            while (nEnd < n && IsDigit(p[nEnd]))
                nEnd++;
            // The dot joins the number only before a digit: "1.5" is read whole, while "5." leaves
            // its dot to the loop below, which makes it a bad number.
            if (nEnd + 1 < n && p[nEnd] == '.' && IsDigit(p[nEnd + 1]))
            {
                nEnd++;
                while (nEnd < n && IsDigit(p[nEnd]))
                    nEnd++;
            }
            // nExp looks ahead so that the exponent is taken only when a digit follows: "1e3" is
            // 1000, but "2e" leaves nEnd at the e and ends up bad.
            if (nEnd < n && (p[nEnd] == 'e' || p[nEnd] == 'E'))
            {
                int nExp = nEnd + 1;
                if (nExp < n && (p[nExp] == '+' || p[nExp] == '-'))
                    nExp++;
                if (nExp < n && IsDigit(p[nExp]))
                {
                    while (nExp < n && IsDigit(p[nExp]))
                        nExp++;
                    nEnd = nExp;
                }
            }
            bool bBad = false;
            // A number glued to letters, a dot or a name character is one bad number.
            while (nEnd < n && (IsDigit(p[nEnd]) || IsAsciiLetter(p[nEnd]) || p[nEnd] == '_' || p[nEnd] == '.' ||
                                (p[nEnd] >= 0x81 && nEnd + 1 < n && IsTrail(p[nEnd + 1]))))
            {
                nEnd += p[nEnd] >= 0x81 ? 2 : 1;
                bBad = true;
            }
            const std::string strNumber = strText.substr(nStart, nEnd - nStart);
            double fValue = 0;
            // More than 30 bytes are not converted at all, and "1e999" becomes infinity, which
            // isfinite refuses.
            if (!bBad && strNumber.size() <= 30)
            {
                fValue = strtod(strNumber.c_str(), nullptr);
                bBad = !std::isfinite(fValue);
            }
            else
                bBad = true;
            if (bBad)
            {
                fail(FERR_NUMBER, nStart, nEnd - nStart, strNumber);
                return tokens;
            }
            token.kind = FTK_NUMBER;
            token.nLength = nEnd - nStart;
            token.fValue = fValue;
            token.strText = strNumber;
            tokens.push_back(token);
            nPos = nEnd;
            continue;
        }
        const bool bPair = by >= 0x81 && nPos + 1 < n && IsTrail(p[nPos + 1]);
        // Lead bytes 0xA1 to 0xAF are not name leads, so such pairs go on to the full-width or
        // illegal character error, as does a pair ending in a bracket.
        if (IsAsciiLetter(by) || by == '_' || (bPair && IsNameLead(by) && !IsStoreSymbol(p[nPos + 1])))
        {
            int nEnd = nPos;
            while (nEnd < n)
            {
                const unsigned char byName = p[nEnd];
                if (IsAsciiLetter(byName) || IsDigit(byName) || byName == '_')
                    nEnd++;
                else if (IsNameLead(byName) && nEnd + 1 < n && IsTrail(p[nEnd + 1]) && !IsStoreSymbol(p[nEnd + 1]))
                    nEnd += 2;
                else
                    break;
            }
            token.kind = FTK_NAME;
            token.nLength = nEnd - nStart;
            token.strText = strText.substr(nStart, nEnd - nStart);
            tokens.push_back(token);
            nPos = nEnd;
            continue;
        }
        if (by == '"')
        {
            fail(FERR_QUOTE, nStart, 1, "\"");
            return tokens;
        }
        if (bPair && by >= 0xA1 && by <= 0xA9)
        {
            fail(FERR_FULL_WIDTH, nStart, 2, strText.substr(nStart, 2));
            return tokens;
        }
        if (by == '[')
        {
            // A line type: the bytes up to the first ']' (or the end), without spaces.
            int nEnd = nPos + 1;
            while (nEnd < n && p[nEnd] != ']')
                nEnd++;
            // Only spaces are dropped; tabs and line breaks stay in the type name.
            for (int i = nPos + 1; i < nEnd; i++)
            {
                if (p[i] != ' ')
                    token.strText += static_cast<char>(p[i]);
            }
            if (nEnd < n)
                nEnd++;
            token.kind = FTK_LINE_TYPE;
            token.nLength = nEnd - nStart;
            tokens.push_back(token);
            // Line breaks inside the brackets are counted last, so the token keeps the line of its
            // '['.
            for (int i = nPos; i < nEnd; i++)
            {
                if (p[i] == '\n' || (p[i] == '\r' && (i + 1 >= n || p[i + 1] != '\n')))
                    nLine++;
            }
            nPos = nEnd;
            continue;
        }
        int nSymbol = 0;
        int nLength = 1;
        const unsigned char byNext = nPos + 1 < n ? p[nPos + 1] : 0;
        switch (by)
        {
        case '+':
        case '-':
        case '*':
        case '/':
        case '(':
        case ')':
        case ',':
        case ';':
        case ':':
        case ']':
        case '.':
            // A single character is its own code, below 256, so it cannot meet the FSYM_ values.
            nSymbol = by;
            break;
        case '=':
            if (byNext == '=')
                nSymbol = FSYM_EQ, nLength = 2;
            else
                nSymbol = '=';
            break;
        case '<':
            if (byNext == '>')
                nSymbol = FSYM_NE, nLength = 2;
            else if (byNext == '=')
                nSymbol = FSYM_LE, nLength = 2;
            else
                nSymbol = '<';
            break;
        case '>':
            if (byNext == '=')
                nSymbol = FSYM_GE, nLength = 2;
            else
                nSymbol = '>';
            break;
        // '!' has a meaning only in "!="; alone it leaves nSymbol 0 and is reported as illegal.
        case '!':
            if (byNext == '=')
                nSymbol = FSYM_NE, nLength = 2;
            break;
        default:
            break;
        }
        if (nSymbol == 0)
        {
            fail(FERR_ILLEGAL_CHAR, nStart, bPair ? 2 : 1, strText.substr(nStart, bPair ? 2 : 1));
            return tokens;
        }
        token.kind = FTK_SYMBOL;
        token.nSymbol = nSymbol;
        token.nLength = nLength;
        token.strText = strText.substr(nStart, nLength);
        tokens.push_back(token);
        nPos += nLength;
    }
    FormulaToken end;
    end.kind = FTK_END;
    end.nStart = n;
    end.nLine = nLine;
    tokens.push_back(end);
    return tokens;
}
