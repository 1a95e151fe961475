/*
 * Keeps the day's orders in the settings file between runs. Reading first compares the stored date
 * and account with today's, then rebuilds each order field by field from s_fields; writing walks
 * the list and uses the same table to test the texts before saving them. Both sides apply
 * IsWholeText, so an order that one side accepts is not refused by the other over its characters.
 * Orders that fail are named in strRefused while the rest go on.
 */
#include "StoredOrders.h"

#include "Profile.h"
#include "ProfileFile.h"
#include "TradeSettings.h"

#include <string.h>
#include <algorithm>

namespace
{
// Describes one text of TradeOrder by its place in the struct, so reading and checking can loop
// over all four texts. The key is the name in the file; the other name appears in the refusal
// message.
struct TextField
{
    const char* pszKey;
    const char* pszName;
    size_t nOffset;
    size_t nWidth;
};

// The order matters: the writer picks texts by index (0 contract, 1 customer, 2 price, 3 trade
// code), and the reader uses entry 0 to name a missing contract.
const TextField s_fields[] = {
    {"contr", "合约", offsetof(TradeOrder, m_szContract), sizeof(TradeOrder::m_szContract)},
    {"custid", "客户号", offsetof(TradeOrder, m_szCustomer), sizeof(TradeOrder::m_szCustomer)},
    {"price", "价格", offsetof(TradeOrder, m_szPrice), sizeof(TradeOrder::m_szPrice)},
    {"map_no", "交易编码", offsetof(TradeOrder, m_szTradeCode), sizeof(TradeOrder::m_szTradeCode)},
};

// A text may fill its field completely with no NUL after it, so the length is bounded by the field
// width instead of trusting a terminator.
CString FieldText(const TradeOrder& order, const TextField& field)
{
    const char* p = reinterpret_cast<const char*>(&order) + field.nOffset;
    return CString(p, (int)strnlen(p, field.nWidth));
}

// Whole GBK characters and no control character: what reads back as written.
bool IsWholeText(const CString& strText)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>((LPCTSTR)strText);
    const int n = strText.GetLength();
    for (int i = 0; i < n; i++)
    {
        if (p[i] < 0x20 || p[i] == 0x7F || p[i] == 0x80 || p[i] == 0xFF)
            return false;
        if (p[i] < 0x80)
            continue;
        // A byte from 0x81 up opens a two-byte character and needs a valid second byte. B0 A1
        // passes, while a lone B0 at the end, as left by a cut text, fails.
        if (i + 1 >= n || p[i + 1] < 0x40 || p[i + 1] == 0x7F || p[i + 1] == 0xFF)
            return false;
        ++i;
    }
    return true;
}

// Spaces at the ends or quotes around the text are lost on reading unless
// the text is quoted.
CString StoredForm(const CString& strText)
{
    const int n = strText.GetLength();
    if (n == 0)
        return strText;
    const char chFirst = strText[0], chLast = strText[n - 1];
    const bool bSpaces = chFirst == ' ' || chLast == ' ';
    const bool bQuoted = n >= 2 && (chFirst == '"' || chFirst == '\'') && chLast == chFirst;
    // A quote at the start alone also leads to quoting, so 'A becomes "'A". A text with inner
    // spaces only is returned as it is.
    if (bSpaces || bQuoted || chFirst == '"' || chFirst == '\'')
        return "\"" + strText + "\"";
    return strText;
}

CString SectionName(int nIndex)
{
    CString strSection;
    strSection.Format("Pre Order %d", nIndex);
    return strSection;
}

// Entries are counted from 1 for the user, so section 0 is reported as 1.
void AddRefused(CString& strRefused, int nIndex, const char* pszField)
{
    CString strLine;
    strLine.Format("%d: %s\r\n", nIndex + 1, pszField);
    strRefused += strLine;
}
}

CString Gf_StoredOrderDay()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    CString str;
    str.Format("%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
    return str;
}

std::vector<TradeOrder> Gf_ReadStoredOrders(LPCTSTR pszAccount, CString& strRefused)
{
    std::vector<TradeOrder> orders;
    strRefused.Empty();
    const CString strToday = Gf_StoredOrderDay();
    // The fallback "1900" can't equal an eight-digit date, so a file without LastDate is treated
    // like one from another day.
    if (Gf_ReadIniString("Pre Order", "LastDate", "1900") != strToday)
    {
        CProfileWriteScope scope(g_IniPath);
        Gf_WriteIniString("Pre Order", "LastDate", strToday);
        Gf_WriteIniString("Pre Order", "Count", "0");
        return orders;
    }
    const int nCount = Gf_ReadIniInt("Pre Order", "Count", 0);
    if (Gf_ReadIniString("Pre Order", "User_no", "") != CString(pszAccount != nullptr ? pszAccount : ""))
        return orders;
    for (const int i : Gf_NumberedSections("Pre Order ", 0, nCount - 1))
    {
        const CString strSection = SectionName(i);
        TradeOrder order;
        // Zeroing first gives the texts their NUL padding, since the memcpy below copies no
        // terminator, and clears the fields that are not stored.
        memset(&order, 0, sizeof(order));
        bool bWhole = true;
        for (const TextField& field : s_fields)
        {
            // Read whole, so a text longer than its field is seen. A text the
            // save could not write back as it is (half a Chinese character, a
            // control character) is refused here, so every order restored is
            // saved again unchanged.
            const CString strValue = Gf_ReadIniString(strSection, field.pszKey, "", 4096);
            // A text exactly as long as its field is accepted; it then has no NUL, which FieldText
            // allows for.
            if ((size_t)strValue.GetLength() > field.nWidth || !IsWholeText(strValue))
            {
                AddRefused(strRefused, i, field.pszName);
                bWhole = false;
                break;
            }
            memcpy(reinterpret_cast<char*>(&order) + field.nOffset, (LPCTSTR)strValue, strValue.GetLength());
        }
        if (!bWhole)
            continue;
        // An entry without a contract is no order to send: named, not restored.
        if (order.m_szContract[0] == '\0')
        {
            AddRefused(strRefused, i, s_fields[0].pszName);
            continue;
        }
        order.m_dwVolume = (DWORD)Gf_ReadIniInt(strSection, "vol", 0);
        order.m_dwVolume2 = order.m_dwVolume;
        order.m_byFlags = (BYTE)(Gf_ReadIniInt(strSection, "flag", 0) & 0xFF);
        orders.push_back(order);
    }
    return orders;
}

BOOL Gf_WriteStoredOrders(const CTradeOrderList& list, LPCTSTR pszAccount, CString& strRefused)
{
    strRefused.Empty();
    CProfileWriteScope scope(g_IniPath);
    Gf_WriteIniString("Pre Order", "LastDate", Gf_StoredOrderDay());
    Gf_WriteIniString("Pre Order", "User_no", pszAccount);
    // Two counters: i numbers the sections written, nListed the places in the list. If the second
    // of three orders is refused, sections 0 and 1 are written, Count becomes 2 and the message
    // names order 2.
    int i = 0, nListed = 0;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr; ++nListed)
    {
        const TradeOrder& order = list.GetNext(pos);
        const TextField* pBad = nullptr;
        for (const TextField& field : s_fields)
            if (pBad == nullptr && !IsWholeText(FieldText(order, field)))
                pBad = &field;
        if (pBad != nullptr)
        {
            AddRefused(strRefused, nListed, pBad->pszName);
            continue;
        }
        const CString strSection = SectionName(i++);
        const CString strContract = StoredForm(FieldText(order, s_fields[0]));
        Gf_WriteIniString(strSection, "contr", strContract);
        Gf_WriteIniString(strSection, "custid", StoredForm(FieldText(order, s_fields[1])));
        Gf_WriteIniString(strSection, "price", StoredForm(FieldText(order, s_fields[2])));
        Gf_WriteIniInt(strSection, "vol", (int)order.m_dwVolume);
        Gf_WriteIniString(strSection, "contr", strContract);
        Gf_WriteIniInt(strSection, "flag", order.m_byFlags);
        Gf_WriteIniString(strSection, "map_no", StoredForm(FieldText(order, s_fields[3])));
    }
    // Count is known only after the loop. Sections left from a longer earlier list are not removed
    // here; Count keeps the reader from reaching them.
    Gf_WriteIniInt("Pre Order", "Count", i);
    return scope.Commit();
}
