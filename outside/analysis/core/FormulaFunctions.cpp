/*
 * Holds the fixed tables of the formula language's functions and line types, and the name lookups
 * that read them. A lookup folds the name it is given to upper case and scans the function table
 * in order, so the names in the tables have to be upper case themselves. The keyword list is put
 * together from both tables on first use and then kept. The tables are constant, so the lookups
 * share no changing state and need no order of calls.
 */
#include "FormulaFunctions.h"

#include <cstring>

const FormulaLineType g_formulaLineTypes[FORMULA_LINE_TYPE_COUNT] = {
    {"LINE", 0}, {"STICK", 1}, {"SIGNSTICK", 2}, {"VOLSTICK", 3}, {"LINESTICK", 4}, {"CROSS", 5}, {"CIRCLE", 6},
};

// Argument i constant: bit i.
#define C1   0x02
// Bits 1 and 2: SMA needs its second and third arguments constant, while its first may change from
// bar to bar.
#define C12  0x06
#define C012 0x07
// The initializer needs exactly FORMULA_FUNCTION_COUNT rows: with fewer, the rest would have null
// names, which the loops below read without a check. Rows ending in true are the functions that
// can carry a value from bar to bar, such as a running SUM or EMA; MA works from its window alone
// and has false.
const FormulaFunctionInfo g_formulaFunctions[FORMULA_FUNCTION_COUNT] = {
    {"CLOSE", "C", 0, 0, 0, FOP_CLOSE, FLB_NONE, FWU_NONE, false},
    {"OPEN", "O", 0, 0, 0, FOP_OPEN, FLB_NONE, FWU_NONE, false},
    {"HIGH", "H", 0, 0, 0, FOP_HIGH, FLB_NONE, FWU_NONE, false},
    {"LOW", "L", 0, 0, 0, FOP_LOW, FLB_NONE, FWU_NONE, false},
    {"VOL", "V", 0, 0, 0, FOP_VOL, FLB_NONE, FWU_NONE, false},
    {"AMOUNT", nullptr, 0, 0, 0, FOP_AMOUNT, FLB_NONE, FWU_NONE, false},
    {"DATE", nullptr, 0, 0, 0, FOP_DATE, FLB_NONE, FWU_NONE, false},
    {"TIME", nullptr, 0, 0, 0, FOP_TIME, FLB_NONE, FWU_NONE, false},
    {"WEEKDAY", nullptr, 0, 0, 0, FOP_WEEKDAY, FLB_NONE, FWU_NONE, false},
    {"PERIOD", nullptr, 0, 0, 0, FOP_PERIOD, FLB_NONE, FWU_NONE, false},
    {"VOLUNIT", nullptr, 0, 0, 0, FOP_VOLUNIT, FLB_NONE, FWU_NONE, false},
    {"EXCHRT", nullptr, 0, 0, 0, FOP_EXCHRT, FLB_NONE, FWU_NONE, false},
    {"REF", nullptr, 1, 2, C1, FOP_REF, FLB_N, FWU_NONE, false},
    {"MA", nullptr, 1, 2, C1, FOP_MA, FLB_N1, FWU_NONE, false},
    {"SUM", nullptr, 1, 2, C1, FOP_SUM, FLB_N1, FWU_NONE, true},
    {"EMA", nullptr, 1, 2, C1, FOP_EMA, FLB_NONE, FWU_EMA, true},
    {"SMA", nullptr, 1, 3, C12, FOP_SMA, FLB_NONE, FWU_SMA, true},
    {"DMA", nullptr, 1, 2, 0, FOP_DMA, FLB_NONE, FWU_DMA, true},
    {"HHV", nullptr, 1, 2, C1, FOP_HHV, FLB_N1, FWU_NONE, true},
    {"LLV", nullptr, 1, 2, C1, FOP_LLV, FLB_N1, FWU_NONE, true},
    {"COUNT", nullptr, 1, 2, C1, FOP_COUNT, FLB_N1, FWU_NONE, true},
    {"BARSLAST", nullptr, 1, 1, 0, FOP_BARSLAST, FLB_NONE, FWU_NONE, true},
    {"BARPOS", nullptr, 1, 0, 0, FOP_BARPOS, FLB_NONE, FWU_NONE, false},
    {"STD", nullptr, 2, 2, C1, FOP_STD, FLB_N1, FWU_NONE, false},
    {"STDP", nullptr, 2, 2, C1, FOP_STDP, FLB_N1, FWU_NONE, false},
    {"AVEDEV", nullptr, 2, 2, C1, FOP_AVEDEV, FLB_N1, FWU_NONE, false},
    {"IF", nullptr, 3, 3, 0, FOP_IF, FLB_NONE, FWU_NONE, false},
    {"NOT", nullptr, 3, 1, 0, FOP_NOT, FLB_NONE, FWU_NONE, false},
    {"BETWEEN", nullptr, 3, 3, 0, FOP_BETWEEN, FLB_NONE, FWU_NONE, false},
    {"CROSS", nullptr, 3, 2, 0, FOP_CROSS, FLB_ONE, FWU_NONE, false},
    {"ABS", nullptr, 4, 1, 0, FOP_ABS, FLB_NONE, FWU_NONE, false},
    {"SQRT", nullptr, 4, 1, 0, FOP_SQRT, FLB_NONE, FWU_NONE, false},
    {"LN", nullptr, 4, 1, 0, FOP_LN, FLB_NONE, FWU_NONE, false},
    {"LOG", nullptr, 4, 1, 0, FOP_LOG, FLB_NONE, FWU_NONE, false},
    {"EXP", nullptr, 4, 1, 0, FOP_EXP, FLB_NONE, FWU_NONE, false},
    {"SGN", nullptr, 4, 1, 0, FOP_SGN, FLB_NONE, FWU_NONE, false},
    {"INTPART", nullptr, 4, 1, 0, FOP_INTPART, FLB_NONE, FWU_NONE, false},
    {"MAX", nullptr, 4, 2, 0, FOP_MAX, FLB_NONE, FWU_NONE, false},
    {"MIN", nullptr, 4, 2, 0, FOP_MIN, FLB_NONE, FWU_NONE, false},
    {"POW", nullptr, 4, 2, 0, FOP_POW, FLB_NONE, FWU_NONE, false},
    {"MOD", nullptr, 4, 2, 0, FOP_MOD, FLB_NONE, FWU_NONE, false},
    {"SAR", nullptr, 5, 3, C012, FOP_SAR, FLB_SAR, FWU_100, true},
};
#undef C1
#undef C12
#undef C012

std::string FormulaUpper(const std::string& str)
{
    std::string strUpper(str);
    for (size_t i = 0; i < strUpper.size(); i++)
    {
        const unsigned char by = static_cast<unsigned char>(strUpper[i]);
        // A second byte can have the value of a lower-case letter: in B0 61, changing 61 to 41
        // would give another character. A lead byte that ends the string has no partner and stays
        // as it is.
        if (by >= 0x81 && i + 1 < strUpper.size())
            i++; // the second byte of a GBK character is no letter
        else if (by >= 'a' && by <= 'z')
            strUpper[i] = static_cast<char>(by - 'a' + 'A');
    }
    return strUpper;
}

bool FormulaSameName(const std::string& a, const std::string& b)
{
    // Folding never changes the length, so differing sizes settle the answer before any copy is
    // made.
    return a.size() == b.size() && FormulaUpper(a) == FormulaUpper(b);
}

const FormulaFunctionInfo* FindFormulaFunction(const std::string& strName)
{
    const std::string strUpper = FormulaUpper(strName);
    for (const FormulaFunctionInfo& info : g_formulaFunctions)
    {
        // "c" becomes "C" and finds CLOSE through its alias. The pointer returned is into the
        // static table, so callers must not free it.
        if (strUpper == info.pszName || (info.pszAlias != nullptr && strUpper == info.pszAlias))
            return &info;
    }
    return nullptr;
}

const std::string& FormulaKeywordList()
{
    static const std::string s_strList = []
    {
        // The leading space, with one after each name, puts spaces round every word, so a search
        // for " LINE " does not stop at LINESTICK.
        std::string str = " ";
        for (const FormulaFunctionInfo& info : g_formulaFunctions)
        {
            str += info.pszName;
            str += ' ';
            if (info.pszAlias != nullptr)
            {
                str += info.pszAlias;
                str += ' ';
            }
        }
        // These operators have no row in either table, so they are added by hand.
        str += "AND OR ";
        // CROSS is a function and a line type: each name once.
        for (const FormulaLineType& type : g_formulaLineTypes)
        {
            if (str.find(std::string(" ") + type.pszName + " ") == std::string::npos)
            {
                str += type.pszName;
                str += ' ';
            }
        }
        return str;
    }();
    return s_strList;
}

int FormulaFunctionArgs(const char* pszName)
{
    if (pszName == nullptr)
        return 0;
    // Reads at most 64 characters; a longer name is cut there and still matches nothing, as the
    // table's names are far shorter.
    const FormulaFunctionInfo* pInfo = FindFormulaFunction(std::string(pszName, strnlen(pszName, 64)));
    // 0 also stands for an unknown name, so it cannot be told from a function without arguments
    // such as CLOSE.
    return pInfo != nullptr ? pInfo->byArgs : 0;
}
