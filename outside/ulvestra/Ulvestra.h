#pragma once
// CUlvestra: the news query expressions. An expression selects news titles by
// the codes in their type text; Parse checks it and writes it as a condition
// on table News, CalcQueryExpression tests one title's type text against it.
//
// Grammar (ASCII case ignored; blanks and tabs separate tokens):
//   expression := or-term
//   or-term    := and-term { "OR" and-term }
//   and-term   := not-term { "AND" not-term | "AND" "NOT" not-term | "NOT" not-term }
//                 ("A NOT B", as the query builder inserts " NOT ", means A AND NOT B)
//   not-term   := "NOT" not-term | primary
//   primary    := code | "ALL" | "(" expression ")"
//   code       := 1 to 3 letters or digits (not one of the words AND, OR, NOT, ALL)
// NOT binds before AND, AND before OR. "ALL" is always true. An expression has
// at most 255 characters and 32 levels (parentheses and NOTs nested); anything
// else (an empty text, quotes, %, a longer word, a dangling operator) is refused.
//
// A type text lists a title's codes separated by blanks: a code is satisfied
// when the type text holds it as a whole word. The condition tests the same:
// ((' '||type||' ') LIKE '% GN %') for the code GN, so condition and
// CalcQueryExpression select the same rows. The condition is written only from
// the validated tokens.
#include "UlvestraDefs.h"

#include "String.h"

// Limits of an expression.
const int ULVESTRA_MAX_EXPRESSION = 255;
const int ULVESTRA_MAX_LEVELS = 32;

class ULVESTRA_API CUlvestra
{
public:
    CUlvestra();
    virtual ~CUlvestra();
    // The library's version text (at most 15 characters); nothing for NULL.
    void GetVersion(char* pszBuffer) const;
    // 1 when the expression is valid, with its condition on table News in
    // *pstrCondition (when not NULL); 0 when it is refused (the condition emptied).
    int Parse(LPCTSTR lpszExpression, CString* pstrCondition);
    // Non-zero when the type text satisfies the expression; 0 when it does not
    // or the expression is refused.
    int CalcQueryExpression(LPCTSTR lpszExpression, LPCTSTR lpszType);
};
