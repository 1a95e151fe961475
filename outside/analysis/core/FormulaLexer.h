#pragma once
// CFormulaLexer: cuts a formula text into tokens. Blanks and comments are
// skipped; the first lexical error ends the list with an error token, so
// that the parser reports errors in text order.
#include "FormulaErrors.h"

#include <string>
#include <vector>

enum FormulaTokenKind
{
    FTK_END,
    FTK_NUMBER,
    FTK_NAME,
    FTK_SYMBOL,
    FTK_LINE_TYPE, // "[...]": the text between the brackets without spaces
    FTK_ERROR,
};

// Symbols of two characters get codes of their own.
const int FSYM_EQ = 256; // ==
const int FSYM_NE = 257; // <> !=
const int FSYM_LE = 258; // <=
const int FSYM_GE = 259; // >=

struct FormulaToken
{
    FormulaTokenKind kind = FTK_END;
    int nStart = 0;
    int nLength = 0;
    int nLine = 1;
    int nSymbol = 0;     // FTK_SYMBOL: the character or FSYM_...
    double fValue = 0;   // FTK_NUMBER
    std::string strText; // the token's bytes (FTK_LINE_TYPE: the type name)
    CFormulaError error; // FTK_ERROR
    int End() const { return nStart + nLength; }
};

class CFormulaLexer
{
public:
    // Tokens of the text, ending with FTK_END or FTK_ERROR.
    static std::vector<FormulaToken> Tokenize(const std::string& strText);
    // A byte that starts a GBK character usable in names.
    static bool IsNameLead(unsigned char by) { return (by >= 0x81 && by <= 0xA0) || (by >= 0xB0 && by <= 0xFE); }
    static bool IsTrail(unsigned char by) { return by >= 0x40 && by <= 0xFE && by != 0x7F; }
};
