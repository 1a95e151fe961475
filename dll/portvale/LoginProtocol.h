#pragma once
// Pieces of the login protocol shared by the login's source files and its tests.
#include "PortvaleDefs.h"
#include "LoginUserInfo.h"
#include "String.h"
#include "VersionInfo.h"

#include <winsock2.h>

class CNetFileMgr;

// The login request 'i'/5.
const unsigned long LOGIN_REQUEST_SIZE = 970;
// The longest user id the server-information request carries (its field
// holds 30 bytes with the terminating zero) and the longest password of the
// login block.
const int LOGIN_MAX_USER_ID = 29;
const int LOGIN_MAX_PASSWORD = 31;

// Changes the login block into its wire form (each byte of the four fields
// reduced by its field's amount).
PORTVALE_API void EncodeLoginBlock(LOGIN_USER_INFO& block);

// Writes the 970-byte login request: 'i', 5, the block as it is, the version
// record, the cache's exchange count and checksum, its 64 group entries, its
// title count and checksum.
PORTVALE_API void Gf_BuildLoginRequest(char* pRequest, const LOGIN_USER_INFO& block,
                                       const VERSION_INFO& version, CNetFileMgr& cache);

// A server text for a settings file: up to its first zero, CR or LF, at most nWidth bytes.
PORTVALE_API CString Gf_SettingsText(const char* pData, size_t nWidth);

// The first IPv4 address of a host name or dotted address; FALSE when it does
// not resolve. A name that cannot be a host name (a label over 63 characters,
// more than 253 in all) is refused without asking the network.
BOOL Gf_ResolveIpv4(const char* pszName, in_addr& address);

// This computer's first IPv4 address in dotted text; empty when the own host
// name cannot be resolved. The environment variable QUOVEX_LOCAL_IP (a dotted
// address) takes its place: tests and the demo run keep the relay on loopback.
PORTVALE_API CString GetLocalIpText();
