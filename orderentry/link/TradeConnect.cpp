/*
 * Turns the settings file into the data needed for a trade connection: proxy, identity check and
 * three server slots in the order they are to be tried. Gf_ReadConnectSettings picks the site
 * section by ServerSelect and reads ports through Gf_ReadIniPort, which falls back to the key's
 * default when the text is no valid port. The remaining functions clear the passwords and give a
 * text for a Winsock error code.
 */
#include "TradeConnect.h"

#include "TradeSettings.h"
#include "TradeUtil.h"

#include <stdlib.h>

TradeConnectSettings::TradeConnectSettings()
    : m_nProxyInUse(0), m_nProxyPort(1080), m_nUseValidate(0), m_nValidatePort(0)
{
    for (TradeServerSlot& slot : m_slots)
    {
        slot.m_bEnabled = 0;
        slot.m_nPort = 0;
    }
}

// Only the three passwords are handled; addresses, ports and the proxy user name stay.
// Gf_ReadConnectSettings fills just the proxy password of these, so reading again does not bring
// back the other two.
void TradeConnectSettings::ClearSecrets()
{
    Gf_ForgetSecret(m_strPassword);
    Gf_ForgetSecret(m_strIdentityPassword);
    Gf_ForgetSecret(m_strProxyPassword);
}

// Goes round the three servers from the chosen one, so each appears exactly once: 2 gives 2, 3, 1.
// A value other than 2 or 3, such as 0 from a damaged setting, starts with server 1.
void Gf_ServerOrder(int nFirstServer, int anOrder[3])
{
    switch (nFirstServer)
    {
    case 3:
        anOrder[0] = 3, anOrder[1] = 1, anOrder[2] = 2;
        break;
    case 2:
        anOrder[0] = 2, anOrder[1] = 3, anOrder[2] = 1;
        break;
    default:
        anOrder[0] = 1, anOrder[1] = 2, anOrder[2] = 3;
        break;
    }
}

BOOL Gf_IsPortText(LPCTSTR pszText)
{
    if (pszText == nullptr || pszText[0] == '\0')
        return FALSE;
    long nPort = 0;
    for (const char* p = pszText; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9')
            return FALSE;
        nPort = nPort * 10 + (*p - '0');
        // Checked after each digit, so even a very long row of digits can't overflow nPort.
        // Leading zeros are accepted: "0080" counts as 80.
        if (nPort > 65535)
            return FALSE;
    }
    return nPort >= 1;
}

WORD Gf_ReadIniPort(LPCTSTR pszSection, LPCTSTR pszKey)
{
    CString strValue = Gf_ReadIniKey(pszSection, pszKey);
    // Gf_IsPortText refuses spaces, so " 8080 " is valid only after trimming.
    strValue.Trim();
    if (Gf_IsPortText(strValue))
        return (WORD)atoi(strValue);
    const TradeIniKey* pKey = Gf_FindIniKey(pszSection, pszKey);
    const int nDefault = pKey != nullptr ? pKey->m_nDefault : 0;
    // For a text such as "70000" the key's default is used; 0 comes back when the key is not found
    // or its default is itself outside 1 to 65535.
    return nDefault >= 1 && nDefault <= 65535 ? (WORD)nDefault : 0;
}

void Gf_ReadConnectSettings(TradeConnectSettings& settings)
{
    settings.m_nProxyInUse = Gf_ReadIniKeyInt("Login", "ProxyInuse");
    settings.m_nProxyPort = Gf_ReadIniPort("Login", "ProxyPort");
    settings.m_strProxyAddress = Gf_ReadIniKey("Login", "ProxyIP");
    settings.m_strProxyUserName = Gf_ReadIniKey("Login", "ProxyUserName");
    // The stored password is protected; one that cannot be read back is empty.
    Gf_ReadProxyPassword(settings.m_strProxyPassword);

    CString strSite;
    strSite.Format("ServerGroup%d", Gf_ReadIniKeyInt("Login", "ServerSelect"));
    settings.m_nUseValidate = Gf_ReadIniKeyInt(strSite, "UseValidate");
    settings.m_nValidatePort = Gf_ReadIniPort(strSite, "ValidatePort");
    settings.m_strValidateAddress = Gf_ReadIniKey(strSite, "ValidateIP");
    settings.m_strValidateDll = Gf_ReadIniKey(strSite, "ValidateDll");

    int anOrder[3];
    Gf_ServerOrder(Gf_ReadIniKeyInt(strSite, "FirstServer"), anOrder);
    // Slots follow the trying order, not the server number. With FirstServer 2 and server 3
    // switched off, slot 0 holds server 2, slot 1 stays disabled and slot 2 holds server 1, so
    // users of the slots must test m_bEnabled.
    for (int i = 0; i < 3; i++)
    {
        TradeServerSlot& slot = settings.m_slots[i];
        CString strUse, strPort, strAddress;
        strUse.Format("UseServer%d", anOrder[i]);
        strPort.Format("Server%dPort", anOrder[i]);
        strAddress.Format("Server%dIP", anOrder[i]);
        if (Gf_ReadIniKeyInt(strSite, strUse) != 0)
        {
            slot.m_bEnabled = 1;
            slot.m_nPort = Gf_ReadIniPort(strSite, strPort);
            slot.m_strAddress = Gf_ReadIniKey(strSite, strAddress);
        }
        else
        {
            // Cleared explicitly, so a settings object that is read again keeps no old address in
            // a slot now disabled.
            slot.m_bEnabled = 0;
            slot.m_nPort = 0;
            slot.m_strAddress.Empty();
        }
    }
}

// The returned text is a constant that the caller must not free or change. Codes outside the
// table, 0 included, give the general text at the end.
LPCTSTR Gf_WinsockErrorText(int nError)
{
    // clang-format off
    static const struct { int nCode; LPCTSTR pszText; } s_texts[] = {
        { 10004, "函数被中断" },          { 10013, "无权限" },
        { 10014, "错误地址" },            { 10022, "非法参数" },
        { 10024, "打开过多文件" },        { 10036, "操作正进行" },
        { 10037, "操作正进行" },          { 10039, "需要目标地址" },
        { 10040, "消息过长" },            { 10047, "地址类型不被协议支持" },
        { 10048, "地址已使用" },          { 10049, "不能关联到指定地址" },
        { 10050, "网络已关闭" },          { 10052, "网络重置时连接丢失" },
        { 10053, "软件造成连接取消" },    { 10054, "连接被对方重置" },
        { 10056, "已经连接" },            { 10060, "连接超时" },
        { 10061, "连接被拒绝" },          { 10064, "主机已关闭" },
        { 10065, "不能到达目标地址" },
    };
    // clang-format on
    for (const auto& entry : s_texts)
        if (entry.nCode == nError)
            return entry.pszText;
    return "未知错误";
}
