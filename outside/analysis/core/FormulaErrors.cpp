/*
 * Turns a formula error into the message the user reads. MessageOf chooses a printf format by the
 * error code, and Text fills it from the string and integer arguments kept in the error and puts
 * the line number in front, unless IsRecordError says that the error has no place in the text. The
 * formats and the argument lists in Text have to agree in number, type and order: the format is
 * picked at run time, so the compiler does not check it.
 */
#include "FormulaErrors.h"

#include <cstdio>

namespace
{
// A format with a %d or with a second %s needs its own case in Text, because the default there
// passes strArg1 alone. Formats without any % ignore that argument.
const char* MessageOf(FormulaErrorCode code)
{
    switch (code)
    {
    case FERR_ILLEGAL_CHAR:
        return "非法字符“%s”";
    case FERR_FULL_WIDTH:
        return "全角符号“%s”不能用在公式里，请改用半角符号";
    case FERR_QUOTE:
        return "公式里不能有双引号";
    case FERR_NUMBER:
        return "数字“%s”写法不对";
    case FERR_UNDEFINED:
        return "名称“%s”没有定义";
    case FERR_UNCLOSED:
        return "括号不配对，缺少“)”";
    case FERR_UNEXPECTED:
        return "这里不应出现“%s”";
    case FERR_ARG_COUNT:
        return "函数%s要%d个参数，这里有%d个";
    case FERR_NOT_FUNCTION:
        return "%s不是函数，后面不能加括号";
    case FERR_INCOMPLETE:
        return "表达式没有写完";
    case FERR_DEFINED_TWICE:
        return "名称“%s”已经定义过";
    case FERR_RESERVED_NAME:
        return "“%s”是参数或行情数据名，不能重新定义（比较相等请用“==”）";
    case FERR_NAME_LENGTH:
        return "输出名称“%s”超过10个字节";
    case FERR_TOO_MANY_LINES:
        return "指标公式最多6条输出线";
    case FERR_LINE_TYPE:
        return "没有线型“%s”，可用：LINE STICK SIGNSTICK VOLSTICK LINESTICK CROSS CIRCLE";
    case FERR_LINE_TYPE_PLACE:
        return "线型只能写在指标公式输出语句的末尾";
    case FERR_SINGLE_EQUAL:
        return "单个“=”只用于定义中间变量，比较相等请用“==”";
    case FERR_CONST_ARG:
        return "%s的第%d个参数必须是常数或公式参数";
    case FERR_COMMENT:
        return "注释里不能有“%s”";
    case FERR_NO_OUTPUT:
        return "指标公式至少要有一条带名称的输出，例如 DIF: EMA(C,12)-EMA(C,26)";
    case FERR_ONE_RESULT:
        return "这类公式只能有一个结果，而且要写在最后";
    case FERR_TRADE_NAME:
        return "买卖点公式的输出名只能是 BUY、SELL、STOPLOSS、PROFIT、PROFITSTOP，各用一次";
    case FERR_EMPTY:
        return "公式是空的";
    case FERR_NESTING:
        return "括号或函数嵌套超过32层";
    case FERR_PARAM_NAME:
        return "参数名“%s”不对：字母开头，只含字母和数字，最多10个字符";
    case FERR_PARAM_VALUE:
        return "参数%s的缺省值%d不在%d到%d之间";
    case FERR_REFERENCE:
        return "指标“%s”不存在或没有输出线“%s”";
    case FERR_CYCLE:
        return "指标引用出现循环：%s";
    case FERR_NAME_BREAK:
        return "输出名称和冒号之间不能换行或用Tab";
    case FERR_TOO_COMPLEX:
        return "公式太复杂（超过1024个计算节点或64条语句）";
    case FERR_CHAINED:
        return "比较运算不能连写，请用 AND";
    case FERR_PARAM_DUPLICATE:
        return "参数名“%s”重复或与函数同名";
    case FERR_REFERENCE_KIND:
        return "选股公式和买卖点公式不能引用指标线“%s”";
    case FERR_MEMORY:
        return "内存不足";
    default:
        return "";
    }
}
}

bool CFormulaError::IsRecordError() const
{
    return code == FERR_PARAM_NAME || code == FERR_PARAM_VALUE || code == FERR_TOO_COMPLEX ||
           code == FERR_PARAM_DUPLICATE || code == FERR_MEMORY;
}

std::string CFormulaError::Text() const
{
    if (code == FERR_NONE)
        return std::string();
    // snprintf cuts at 511 bytes and still terminates, so a long name shortens the message instead
    // of overrunning the buffer.
    char szMessage[512];
    const char* pszFormat = MessageOf(code);
    switch (code)
    {
    // Function name, expected count, found count: "MA", 2 and 3 say that MA wants 2 parameters and
    // has 3 here.
    case FERR_ARG_COUNT:
        snprintf(szMessage, sizeof(szMessage), pszFormat, strArg1.c_str(), nArg1, nArg2);
        break;
    case FERR_CONST_ARG:
        snprintf(szMessage, sizeof(szMessage), pszFormat, strArg1.c_str(), nArg1);
        break;
    // The value comes first, then the lower and the upper bound, in the order of the format.
    case FERR_PARAM_VALUE:
        snprintf(szMessage, sizeof(szMessage), pszFormat, strArg1.c_str(), nArg1, nArg2, nArg3);
        break;
    case FERR_REFERENCE:
        snprintf(szMessage, sizeof(szMessage), pszFormat, strArg1.c_str(), strArg2.c_str());
        break;
    default:
        snprintf(szMessage, sizeof(szMessage), pszFormat, strArg1.c_str());
        break;
    }
    if (IsRecordError())
        return szMessage;
    char szLine[32];
    snprintf(szLine, sizeof(szLine), "第%d行：", nLine);
    return std::string(szLine) + szMessage;
}
