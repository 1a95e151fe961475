#pragma once
// The connection settings of the chosen site (account, passwords, proxy,
// the three servers and the identity check) and the texts of socket errors.
#include "FrameworkDefs.h"
#include "String.h"

// One server of a site, in the order the login tries them.
struct TradeServerSlot
{
    int m_bEnabled;
    CString m_strAddress;
    WORD m_nPort;
};

struct TradeConnectSettings
{
    CString m_strAccount;          // customer or trader number typed in the login dialog
    CString m_strPassword;         // trading password
    CString m_strIdentityPassword; // password for the identity plug-in
    int m_nProxyInUse;             // [Login] ProxyInuse
    CString m_strProxyAddress;     // [Login] ProxyIP
    WORD m_nProxyPort;             // [Login] ProxyPort
    CString m_strProxyUserName;    // [Login] ProxyUserName
    CString m_strProxyPassword;    // [Login] ProxyPassword
    CString m_strCurrentServer;    // server the link is connected to; empty while trying
    TradeServerSlot m_slots[3];    // the site's servers in the order of trial
    int m_nUseValidate;            // the site's UseValidate
    CString m_strOrderMethod;      // at most 31 characters: the plug-in's answer or "cantrel"
    CString m_strValidateAddress;  // the site's ValidateIP
    WORD m_nValidatePort;          // the site's ValidatePort
    CString m_strValidateDll;      // the site's ValidateDll

    TradeConnectSettings();
    // Forgets the passwords (zeroes their buffers first).
    void ClearSecrets();
};

// The order method sent without identity authentication.
#define TRADE_DEFAULT_ORDER_METHOD "cantrel"
const int TRADE_ORDER_METHOD_MAX = 31;

// Fills the proxy, site and server fields from the settings file ([Login]
// and [ServerGroup<ServerSelect>]); account and passwords stay.
void Gf_ReadConnectSettings(TradeConnectSettings& settings);

// A port as typed or stored: decimal digits only, 1 to 65535.
BOOL Gf_IsPortText(LPCTSTR pszText);
// A port key of the settings: its value when that is a port, else the key's
// default (a bad value counts as missing; 0 when the default is none).
WORD Gf_ReadIniPort(LPCTSTR pszSection, LPCTSTR pszKey);
#define TRADE_TEXT_PORT_RANGE "端口应为1到65535之间的数"

// The server numbers (1 to 3) in the order of the slots for a FirstServer value.
void Gf_ServerOrder(int nFirstServer, int anOrder[3]);

// Text of a Windows Sockets error code ("未知错误" for codes without a text).
LPCTSTR Gf_WinsockErrorText(int nError);
