#pragma once
// The errors of the formula check: codes, spans and texts (GBK). Only the
// first error of a text is reported. Spans are byte offsets into the text:
// the error covers [end - length, end).
#include <cstdint>
#include <string>

enum FormulaErrorCode
{
    FERR_NONE = 0,
    FERR_ILLEGAL_CHAR = 1,
    FERR_FULL_WIDTH = 2,
    FERR_QUOTE = 3,
    FERR_NUMBER = 4,
    FERR_UNDEFINED = 5,
    FERR_UNCLOSED = 6,
    FERR_UNEXPECTED = 7,
    FERR_ARG_COUNT = 8,
    FERR_NOT_FUNCTION = 9,
    FERR_INCOMPLETE = 10,
    FERR_DEFINED_TWICE = 11,
    FERR_RESERVED_NAME = 12,
    FERR_NAME_LENGTH = 13,
    FERR_TOO_MANY_LINES = 14,
    FERR_LINE_TYPE = 15,
    FERR_LINE_TYPE_PLACE = 16,
    FERR_SINGLE_EQUAL = 17,
    FERR_CONST_ARG = 18,
    FERR_COMMENT = 19,
    FERR_NO_OUTPUT = 20,
    FERR_ONE_RESULT = 21,
    FERR_TRADE_NAME = 22,
    FERR_EMPTY = 23,
    FERR_NESTING = 24,
    FERR_PARAM_NAME = 25,
    FERR_PARAM_VALUE = 26,
    FERR_REFERENCE = 27,
    FERR_CYCLE = 28,
    FERR_NAME_BREAK = 29,
    FERR_TOO_COMPLEX = 30,
    FERR_CHAINED = 31,
    FERR_PARAM_DUPLICATE = 32,
    FERR_REFERENCE_KIND = 33,
    FERR_MEMORY = 100, // not a check: an allocation failed
};

struct CFormulaError
{
    FormulaErrorCode code = FERR_NONE;
    int nEnd = 0;    // byte after the span
    int nLength = 0; // bytes of the span
    int nLine = 1;   // line of the span's start, from 1
    std::string strArg1, strArg2;
    int nArg1 = 0, nArg2 = 0, nArg3 = 0;

    bool IsError() const { return code != FERR_NONE; }
    // Errors of the record's fields (no span, no line).
    bool IsRecordError() const;
    // The text the library shows: "第%d行：" and the message, or the message
    // alone for record errors.
    std::string Text() const;
};
