/*
 * Fills a combo box with the enabled server slots and tries one blocking TCP connection to the
 * selected one, showing success or the Winsock error text. The list index ties the steps together:
 * OnInitDialog stores each port as it adds the address, and OnServerChanged and OnOK use the
 * selection as the index into m_nPorts. A proxy in use replaces the connection target, while
 * g_TradeSession still receives the selected server.
 */
#include "TestServerDlg.h"

#include "CantrelGlobals.h"
#include "TradeConnect.h"
#include "TradeSession.h"

#include <winsock2.h>
#include <ws2tcpip.h>

// clang-format off
BEGIN_MESSAGE_MAP(CTestServerDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_TEST_ADDRESS, OnServerChanged)
END_MESSAGE_MAP()
// clang-format on

CTestServerDlg::CTestServerDlg()
    : CDialog(IDD, NULL)
{
    m_nPorts[0] = m_nPorts[1] = m_nPorts[2] = 0;
}

void CTestServerDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEST_ADDRESS, m_cbAddress);
    DDX_Text(pDX, IDC_TEST_PORT, m_strPort);
    DDX_Text(pDX, IDC_TEST_RESULT, m_strResult);
}

BOOL CTestServerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    int nListed = 0;
    for (const TradeServerSlot& slot : g_ConnectSettings.m_slots)
    {
        if (!slot.m_bEnabled)
            continue;
        m_cbAddress.AddString(slot.m_strAddress);
        m_nPorts[nListed++] = slot.m_nPort;
    }
    if (nListed > 0)
    {
        m_cbAddress.SetCurSel(0);
        m_strPort.Format("%d", (int)m_nPorts[0]);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CTestServerDlg::OnServerChanged()
{
    const int nSelected = m_cbAddress.GetCurSel();
    // CB_ERR (-1) means no selection, and 2 is the last index of m_nPorts. Either way out leaves
    // the shown port and result as they were.
    if (nSelected < 0 || nSelected > 2)
        return;
    m_strPort.Format("%d", (int)m_nPorts[nSelected]);
    m_strResult.Empty();
    UpdateData(FALSE);
}

CString CTestServerDlg::TestServer(LPCTSTR pszAddress, UINT nPort)
{
    // 1. The link names the server tested.
    g_TradeSession.m_strServerAddr = pszAddress;
    g_TradeSession.m_nServerPort = nPort;
    // 2.
    const BOOL bProxy = g_ConnectSettings.m_nProxyInUse != 0;
    // With a proxy in use, success means that the proxy accepted the connection; nothing is sent
    // to it to reach the server behind.
    const CString strTarget = bProxy ? g_ConnectSettings.m_strProxyAddress : CString(pszAddress);
    const UINT nTargetPort = bProxy ? g_ConnectSettings.m_nProxyPort : nPort;
    // 3. A socket of its own, blocking, closed after the attempt: the link's
    // socket would stay connected and fail the next attempt.
    int nError = 0;
    BOOL bConnected = FALSE;
    char szPort[16];
    wsprintfA(szPort, "%u", nTargetPort);
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* pResult = nullptr;
    // Accepts a host name or a dotted address and returns its error code directly, so
    // WSAGetLastError is not asked here. Of several results only the first is tried.
    nError = getaddrinfo(strTarget, szPort, &hints, &pResult);
    if (nError == 0 && pResult != nullptr)
    {
        SOCKET s = socket(pResult->ai_family, pResult->ai_socktype, pResult->ai_protocol);
        if (s == INVALID_SOCKET)
        {
            nError = WSAGetLastError();
        }
        else
        {
            if (connect(s, pResult->ai_addr, (int)pResult->ai_addrlen) == 0)
                bConnected = TRUE;
            else
                nError = WSAGetLastError();
            // The connect error is read before this call, because a later Winsock call can replace
            // the thread's last error.
            closesocket(s);
        }
        freeaddrinfo(pResult);
    }
    else if (nError == 0)
    {
        nError = WSAHOST_NOT_FOUND;
    }
    // 4.
    CString strResult;
    if (bConnected)
        strResult = TESTSERVER_TEXT_SUCCESS;
    else
        strResult.Format(TESTSERVER_TEXT_FAILED, Gf_WinsockErrorText(nError));
    return strResult;
}

void CTestServerDlg::OnOK()
{
    UpdateData(TRUE);
    const int nSelected = m_cbAddress.GetCurSel();
    if (nSelected < 0 || nSelected > 2)
        return;
    CString strAddress;
    m_cbAddress.GetLBText(nSelected, strAddress);
    HCURSOR hOld = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    m_strResult = TestServer(strAddress, m_nPorts[nSelected]);
    ::SetCursor(hOld);
    // 5. The dialog stays open.
    UpdateData(FALSE);
}
