/*
 * Checks and enciphers packet bodies while moving two separate session keys forward. ResetKeys
 * gives both the same starting value; after that SealPacket advances the send key and OpenPacket
 * the receive key. Both ends must process the same packets in the same order, since a skipped or
 * repeated step leaves their keys different.
 */
#include "TradeKeyChain.h"

#include <cstring>

CTradeKeyChain::CTradeKeyChain()
{
    ResetKeys();
}

void CTradeKeyChain::ResetKeys()
{
    memset(m_szRecvKey, 0, sizeof(m_szRecvKey));
    memset(m_szSendKey, 0, sizeof(m_szSendKey));
    Gf_CopyInitialLinkKey(reinterpret_cast<BYTE*>(m_szRecvKey));
    Gf_CopyInitialLinkKey(reinterpret_cast<BYTE*>(m_szSendKey));
    m_bEncrypt = 0;
}

BOOL CTradeKeyChain::SealPacket(BYTE* pPacket, int nPacketLength)
{
    if (pPacket == nullptr || nPacketLength < TRADE_HEADER_SIZE)
        return FALSE;
    TradePacketHeader* pHeader = reinterpret_cast<TradePacketHeader*>(pPacket);
    const int nTextLength = ntohs(pHeader->m_wTextLength);
    const int nBodyLength = ntohs(pHeader->m_wBodyLength);
    // Each length is at most 65535, so the sum can't overflow an int.
    if (TRADE_HEADER_SIZE + nTextLength + nBodyLength > nPacketLength)
        return FALSE;
    BYTE* pBody = pPacket + TRADE_HEADER_SIZE + nTextLength;

    if (m_bEncrypt)
    {
        Gf_DesSetKey(reinterpret_cast<const BYTE*>(m_szSendKey));
        if (!Gf_IsPlainBodyType(pHeader->m_byType))
            Gf_DesEncryptBlocks(pBody, nBodyLength);
        // Replacing m_szSendKey does not change the key set above, so Gf_DesSetKey must not be
        // called again before the new key is enciphered.
        Gf_DrawSessionKey(m_szSendKey);
        memcpy(pHeader->m_byNextKey, m_szSendKey, TRADE_KEY_SIZE);
        // The next key travels under the key that sealed this packet.
        Gf_DesEncryptBlock(pHeader->m_byNextKey);
    }
    // Taken last, over the enciphered bytes, because OpenPacket compares it before deciphering.
    Gf_SetTradeChecksum(*pHeader, Gf_Crc16(pBody, nBodyLength));
    return TRUE;
}

void CTradeKeyChain::AdoptNextRecvKey(const TradePacketHeader& hdrHost)
{
    memcpy(m_szRecvKey, hdrHost.m_byNextKey, TRADE_KEY_SIZE);
    m_szRecvKey[TRADE_KEY_SIZE] = '\0';
    // Relies on the caller having set the old receive key.
    Gf_DesDecryptBlock(reinterpret_cast<BYTE*>(m_szRecvKey));
}

BOOL CTradeKeyChain::OpenPacket(const TradePacketHeader& hdrHost, BYTE* pBody)
{
    const int nBodyLength = hdrHost.m_wBodyLength;
    if (Gf_Crc16(pBody, nBodyLength) != Gf_GetTradeChecksum(hdrHost))
    {
        // A damaged body still moves the chain on, so the next packet opens.
        if (m_bEncrypt)
        {
            Gf_DesSetKey(reinterpret_cast<const BYTE*>(m_szRecvKey));
            AdoptNextRecvKey(hdrHost);
        }
        return FALSE;
    }
    if (m_bEncrypt)
    {
        Gf_DesSetKey(reinterpret_cast<const BYTE*>(m_szRecvKey));
        if (!Gf_IsPlainBodyType(hdrHost.m_byType))
            Gf_DesDecryptBlocks(pBody, nBodyLength);
        AdoptNextRecvKey(hdrHost);
    }
    return TRUE;
}
