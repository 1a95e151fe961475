#pragma once
// The per-direction session key chains of one trade link and the seal and
// open steps around every packet.
//
// While enciphering, the sender draws a fresh key for every packet, sends it
// enciphered under the current key in header bytes 10 to 17, and uses it for
// its next packet; the receiver deciphers it and does the same. The two
// directions advance independently, one key per packet whatever its type.
#include "FrameworkDefs.h"
#include "TradeCipher.h"
#include "TradePacket.h"

class CTradeKeyChain
{
public:
    CTradeKeyChain();

    // Both keys back to the initial link key, enciphering off: at
    // construction, at every connect, on a close with an error and on link loss.
    void ResetKeys();

    // Seals the packet at the start of the buffer, its header already in
    // network order: while enciphering, the body's whole blocks (but of the
    // quote types) under the send key and the next key into bytes 10 to 17;
    // always the body's checksum into bytes 8 and 9. FALSE only when the
    // header claims more bytes than the buffer holds (nothing is changed then).
    BOOL SealPacket(BYTE* pPacket, int nPacketLength);

    // Opens a received packet: header in host order, the body of
    // m_wBodyLength bytes as received. FALSE on a checksum mismatch (show
    // TRADE_TEXT_BAD_CHECKSUM and drop the packet); the receive key moves on
    // to the packet's next key either way while enciphering.
    BOOL OpenPacket(const TradePacketHeader& hdrHost, BYTE* pBody);

    char m_szRecvKey[TRADE_KEY_SIZE + 1]; // deciphers the next incoming body
    char m_szSendKey[TRADE_KEY_SIZE + 1]; // enciphers the next outgoing body
    BYTE m_bEncrypt;                      // 1 while bodies are enciphered

private:
    void AdoptNextRecvKey(const TradePacketHeader& hdrHost);
};
