/*
 * Splits one order over the members of a batch group and sends the parts, and supplies the local
 * number and log line that single orders use too. A batch runs in a fixed order: ChooseGroup picks
 * the group and adds up its lots, CheckDivisible tests the quantity, BuildMembers fills the
 * caller's list, CheckMembers may test it, and SendMembers sends it. The later steps rely on the
 * group, share total and list left by the earlier ones. Members that cannot be sent end up in
 * g_TodayOrderList.
 */
#include "OrderSend.h"

#include "BatchGroupSelectDlg.h"
#include "CantrelGlobals.h"
#include "ModalAnswerer.h"
#include "OrderChecks.h"
#include "OrderTexts.h"
#include "TradeLog.h"
#include "TradeSession.h"

#include <stdlib.h>
#include <string.h>

// Pads to four digits, so 7 becomes "0007". The counter itself is not raised here; callers do
// that.
void Gf_SetLocalOrderNo(TradeOrder& order)
{
    CString str;
    str.Format("%04d", g_NextLocalOrderNo);
    Gf_SetTradeText(order.m_szLocalNo, str);
}

// pszFormat must take exactly these arguments in this order: three strings, an integer and two
// strings.
CString Gf_OrderLogLine(LPCTSTR pszFormat, const TradeOrder& order)
{
    CString str;
    str.Format(pszFormat, (LPCTSTR)Gf_GetTradeText(order.m_szCustomer), (LPCTSTR)Gf_GetTradeText(order.m_szContract),
               Gf_SideTextOfFlags(order.m_byFlags), (int)order.m_dwVolume, Gf_OpenCloseTextOfFlags(order.m_byFlags),
               (LPCTSTR)Gf_GetTradeText(order.m_szPrice));
    return str;
}

// The list is held by reference, so it must outlive this object.
CBatchSend::CBatchSend(CTradeOrderList& members) : m_members(members), m_pGroup(nullptr), m_dwShares(0) {}

// Returns BATCH_SENT once a usable group is chosen. Every failure except a cancelled dialog has
// already shown its message.
BatchResult CBatchSend::ChooseGroup(const CString& strReference)
{
    if (g_Rights.Find('B') < 0)
    {
        AfxMessageBox(BATCH_TEXT_NO_RIGHT);
        return BATCH_NO_RIGHT;
    }
    const int nGroups = g_BatchGroupList.GetCount();
    if (nGroups == 0 || g_BatchGroupList.GetGroup(0)->IsEmpty())
    {
        AfxMessageBox(BATCH_TEXT_NO_GROUPS);
        return BATCH_GROUP_ERROR;
    }
    const CString strAfterStar = strReference.Mid(1);
    int nGroup = 0;
    // With a single group the number after the star is ignored, so "*3" picks group 1 as well.
    if (nGroups == 1)
    {
        m_strTag = "1";
    }
    else if (strAfterStar.IsEmpty())
    {
        CBatchGroupSelectDlg dialog;
        if (dialog.DoModal() != IDOK || dialog.m_nSelected < 0)
            return BATCH_CHOICE_CANCELLED;
        nGroup = dialog.m_nSelected;
        m_strTag.Format("%d", nGroup + 1);
    }
    else
    {
        // Groups are numbered from 1 for the user and from 0 in the list: "*2" gives index 1. Text
        // that is not a number gives 0 and is refused.
        const int nNumber = atoi(strAfterStar);
        if (nNumber <= 0)
        {
            AfxMessageBox(BATCH_TEXT_BAD_GROUP);
            return BATCH_GROUP_ERROR;
        }
        if (nNumber > nGroups)
        {
            AfxMessageBox(BATCH_TEXT_FEW_GROUPS);
            return BATCH_GROUP_ERROR;
        }
        nGroup = nNumber - 1;
        m_strTag = strAfterStar;
    }
    m_pGroup = g_BatchGroupList.GetGroup(nGroup);
    m_dwShares = 0;
    for (POSITION pos = m_pGroup != nullptr ? m_pGroup->GetHeadPosition() : nullptr; pos != nullptr;)
        m_dwShares += m_pGroup->GetNext(pos).m_wLots;
    // Lots adding up to 0 cannot split anything.
    if (m_dwShares == 0)
    {
        AfxMessageBox(BATCH_TEXT_BAD_GROUP);
        return BATCH_GROUP_ERROR;
    }
    return BATCH_SENT;
}

BOOL CBatchSend::CheckDivisible(DWORD dwLots) const
{
    if (m_dwShares != 0 && dwLots % m_dwShares == 0)
        return TRUE;
    CString strText;
    strText.Format(BATCH_TEXT_NOT_DIVISIBLE, (int)m_dwShares);
    AfxMessageBox(strText);
    return FALSE;
}

void CBatchSend::BuildMembers(const TradeOrder& base, DWORD dwLots, int nFirstLocalNo)
{
    m_members.RemoveAll();
    if (m_pGroup == nullptr || m_dwShares == 0)
        return;
    // With shares of 2 and 3 and 10 lots, the unit is 10 / 5 = 2, and the members get 4 and 6
    // lots. CheckDivisible must have passed, or the remainder would be lost.
    const DWORD dwUnit = dwLots / m_dwShares;
    int nLocalNo = nFirstLocalNo;
    for (POSITION pos = m_pGroup->GetHeadPosition(); pos != nullptr;)
    {
        const BatchGroupMember& member = m_pGroup->GetNext(pos);
        TradeOrder order = base;
        Gf_SetTradeText(order.m_szTrader, g_OwnAccount);
        Gf_SetTradeText(order.m_szCustomer, Gf_GetTradeText(member.m_szCustomer));
        order.m_dwVolume = (DWORD)member.m_wLots * dwUnit;
        order.m_dwVolume2 = order.m_dwVolume;
        order.m_dwOrderNo = 0;
        // A serial number for CheckMembers to pass on; SendMembers zeroes the field again before
        // sending.
        order.m_dwCheckValue = (DWORD)g_BatchSerialNo++;
        if (nFirstLocalNo >= 0)
        {
            CString strLocal;
            strLocal.Format("%4d", nLocalNo++);
            Gf_SetTradeText(order.m_szLocalNo, strLocal);
        }
        m_members.AddTail(order);
    }
}

BatchResult CBatchSend::CheckMembers(int nLead, BOOL bAskToGoOn)
{
    BatchResult result = BATCH_SENT;
    for (POSITION pos = m_members.GetHeadPosition(); pos != nullptr;)
    {
        TradeOrder& order = m_members.GetNext(pos);
        const BYTE byLead = nLead == BATCH_LEAD_OF_MEMBER ? Gf_GetContractExchange(order) : (BYTE)nLead;
        if (g_TradeSession.CheckOrder(order, order.m_dwCheckValue, byLead))
            continue;
        // Stays failed even if the user goes on and all later members pass.
        result = BATCH_CHECK_FAILED;
        CString strText;
        strText.Format(BATCH_TEXT_CHECK_FAILED, (LPCTSTR)Gf_GetTradeText(order.m_szCustomer));
        AfxMessageBox(strText);
        if (!bAskToGoOn)
            break;
        if (AfxMessageBox(BATCH_TEXT_GO_ON_CHECKING, MB_YESNO | MB_DEFBUTTON2 | MB_ICONINFORMATION) != IDYES)
            return BATCH_CHECK_STOPPED;
    }
    return result;
}

int CBatchSend::SendMembers(LPCTSTR pszLogFormat, LPCTSTR pszTag)
{
    int nStored = 0;
    CString strUnsent;
    for (POSITION pos = m_members.GetHeadPosition(); pos != nullptr;)
    {
        TradeOrder& order = m_members.GetNext(pos);
        // Each member takes a new number, including those that end up stored.
        Gf_SetLocalOrderNo(order);
        ++g_NextLocalOrderNo;
        order.m_dwCheckValue = 0;
        Gf_SetTradeText(order.m_szProgram, TRADE_PROGRAM_TAG);
        // Sending stops at the first failure. With customers A, B and C and a failure at B, A is
        // sent, B and C are stored, the message lists "B,C" and the result is 2.
        if (strUnsent.IsEmpty())
        {
            g_TradeLog.WriteLine(Gf_OrderLogLine(pszLogFormat, order), TRUE);
            const BYTE byLead = Gf_GetContractExchange(order);
            if (g_TradeSession.SendOrder(order, byLead, pszTag))
                continue;
        }
        // After a failed send the rest waits as single stored orders.
        TradeOrder stored = order;
        // The batch tag is wiped in the copy only, so the member in m_members keeps its own.
        memset(stored.m_szBatchTag, 0, sizeof(stored.m_szBatchTag));
        stored.m_byStatus = TRADE_STATUS_WAITING;
        g_TodayOrderList.AddTail(stored);
        ++nStored;
        if (!strUnsent.IsEmpty())
            strUnsent += ",";
        strUnsent += Gf_GetTradeText(order.m_szCustomer);
    }
    if (!strUnsent.IsEmpty())
    {
        CString strText;
        strText.Format(BATCH_TEXT_MEMBERS_KEPT, (LPCTSTR)strUnsent);
        AfxMessageBox(strText);
    }
    return nStored;
}
