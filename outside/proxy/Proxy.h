#pragma once
// proxy.dll: the local relay of a login through an HTTP proxy. The login
// library asks it for local ports on this computer's address, names the
// second (HTTP) proxy, the relay server and the true server, and starts it;
// the login then goes to the local ports. Each local connection is carried to
// the relay server on the same port, through the second proxy with an HTTP
// CONNECT when one is named, straight otherwise.
//
// The local ports listen only on the address GetLocalIpText gives (this
// computer's first IPv4 address; the environment variable QUOVEX_LOCAL_IP, a
// dotted address, takes its place for tests and the demo run), never on all
// interfaces. A connection is relayed only when it comes from one of this
// computer's own addresses (those of its network interfaces, 127.0.0.1, and
// the listening address); any other is closed at once.
#include "FrameworkDefs.h"

#ifdef PROXY_BUILD
#define PROXY_API __declspec(dllexport)
#else
#define PROXY_API __declspec(dllimport)
#endif

// The environment variable that names the local address.
#define PROXY_LOCAL_IP_VARIABLE "QUOVEX_LOCAL_IP"

extern "C"
{
    // Writes the library's version text (at most 19 characters) into the buffer.
    PROXY_API void GetProxyVersion(char* pszBuffer);
    // Listens on nPort of the local address for the request (kind 0) or push
    // (kind 1) connections; 1 when the port is ready (a port already listened on
    // is ready again), 0 when it cannot be listened on.
    PROXY_API int AddLocalPort(unsigned int nPort, int nKind);
    // The current user's browser proxy (Internet Settings): 1 with host and port
    // when an HTTP proxy is on, else 0.
    PROXY_API int GetHostHttpInfo(char* pszHost, int nHostSize, int* pnPort);
    // The second proxy (an HTTP proxy; an empty name: none). 0 on success.
    PROXY_API int SetSecondeProxyByName(const char* pszName, int nLength, unsigned int nPort);
    // The relay server the local connections are carried to. 0 on success.
    PROXY_API int SetProxyServerByName(const char* pszName, int nLength);
    // The quote server itself, as the user named it. 0 on success.
    PROXY_API int SetTrueServerByName(const char* pszName, int nLength);
    // Starts (or starts again with the names now set) relaying the local ports; 1.
    PROXY_API int StartProxy();
    // Stops relaying and closes the local ports.
    PROXY_API void StopProxy();
}

// The local address text the ports listen on; empty when there is none.
PROXY_API int GetProxyLocalAddress(char* pszBuffer, int nSize);
