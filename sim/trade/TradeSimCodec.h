#pragma once
// The trading server's side of the trade link: packet framing, CRC-16 and the
// DES key chains. Written on its own from the protocol (it shares no code with
// the client) and enciphering with the system's OpenSSL, so that a misread
// rule shows up as a failing exchange instead of two matching mistakes.
#include "SimCommon.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tradesim
{
constexpr int kHeaderSize = 48;
constexpr int kMaxText = 256;
constexpr int kMaxBody = 5120;
constexpr int kKeySize = 8;

using Bytes = std::vector<uint8_t>;
using Key = std::array<uint8_t, kKeySize>;

// A packet as the server sees it: numbers in host order, body in plain.
struct Packet
{
    uint8_t lead = '*';
    uint8_t type = 0;
    uint8_t flags = 3;
    uint8_t result = 0;
    Bytes text;
    Bytes body;
    // Header bytes 10 to 47 as sent or received (key field, reserved, gateway state).
    std::array<uint8_t, kHeaderSize> raw{};
};

// CRC-16/XMODEM, bit by bit.
uint16_t Crc16(const uint8_t* data, size_t length);

// Quote bodies travel plain: 68, 158, 161, 204.
bool IsPlainBody(uint8_t type);

// A session key: 8 decimal digits of 10000000 .. 18999998.
Key DrawSessionKey();

// Single DES in electronic code book mode, by OpenSSL.
void DesEncrypt(const Key& key, uint8_t* data, size_t length); // whole blocks only
void DesDecrypt(const Key& key, uint8_t* data, size_t length);

class KeyChain
{
public:
    explicit KeyChain(const Key& initial) : m_initial(initial) { Reset(); }
    void Reset();

    // The bytes of a packet on the wire, sealed: enciphered body and next key
    // while enciphering, checksum always. The header of the packet: lead,
    // type, flags, result and bytes 10 to 47 taken from `packet.raw`.
    Bytes Seal(const Packet& packet, bool badChecksum = false);

    // Opens a packet read off the wire (48 header bytes, text, body): fills
    // `packet`, deciphers in place. Returns false on a checksum mismatch (the
    // receive key still moves on). `nextKey` gets the key the packet brought.
    bool Open(const uint8_t* header, const Bytes& text, Bytes body, Packet& packet, std::string& nextKey);

    bool encrypt = false;
    Key sendKey{};
    Key recvKey{};

private:
    Key m_initial;
};

// Hex of bytes, upper case without separators; and back (false on bad input).
using simcommon::FromHex;
using simcommon::ToHex;
}
