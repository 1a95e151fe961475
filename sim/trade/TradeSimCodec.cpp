/*
 * Turns packets into wire bytes and back for one link, with a checksum over the body and DES keys
 * that change with each enciphered packet. Sealing uses the current send key for the body and for
 * the fresh key placed in the header, then adopts that fresh key; opening mirrors this with the
 * receive key. The two directions advance separately, so both ends must process packets in the
 * same order, none skipped, or their keys diverge.
 */
#include "TradeSimCodec.h"

// The low-level DES calls are kept by OpenSSL 3 (deprecated, not removed) and
// need no provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <cstring>
#include <random>

namespace tradesim
{
namespace
{
// The CRC of each byte value shifted through the polynomial: a byte a step
// instead of a bit (a day's order list is megabytes of bodies).
struct Crc16Table
{
    uint16_t value[256];
    Crc16Table()
    {
        for (int v = 0; v < 256; v++)
        {
            // The byte enters at the top of the register, so v = 1 shifts up to 0x8000 in seven
            // steps and the eighth yields 0x1021.
            uint16_t crc = static_cast<uint16_t>(v << 8);
            for (int bit = 0; bit < 8; bit++)
                crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
            value[v] = crc;
        }
    }
};
}

uint16_t Crc16(const uint8_t* data, size_t length)
{
    // An empty body has checksum 0, which both sealing and opening rely on for packets without
    // one.
    if (length == 0 || length > static_cast<size_t>(kMaxBody))
        return 0;
    static const Crc16Table table;
    uint16_t crc = 0;
    for (size_t i = 0; i < length; i++)
        crc = static_cast<uint16_t>((crc << 8) ^ table.value[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

bool IsPlainBody(uint8_t type)
{
    return type == 68 || type == 158 || type == 161 || type == 204;
}

Key DrawSessionKey()
{
    static std::random_device device;
    std::uniform_int_distribution<uint32_t> range(10000000u, 18999998u);
    uint32_t value = range(device);
    Key key{};
    // Digits are filled from the last place backwards, so 12345678 becomes the characters
    // "12345678" in reading order.
    for (int i = kKeySize - 1; i >= 0; i--)
    {
        key[i] = static_cast<uint8_t>('0' + value % 10);
        value /= 10;
    }
    return key;
}

namespace
{
void DesRun(const Key& key, uint8_t* data, size_t length, int direction)
{
    DES_cblock cblock;
    memcpy(cblock, key.data(), kKeySize);
    DES_key_schedule schedule;
    // The unchecked call is needed because ASCII digits lack DES odd parity: '0' is 0x30, with two
    // bits set.
    DES_set_key_unchecked(&cblock, &schedule);
    // A tail shorter than a block stays as it is: of 20 bytes, 16 are enciphered and 4 travel
    // plain.
    for (size_t i = 0; i + 8 <= length; i += 8)
    {
        DES_cblock in, out;
        memcpy(in, data + i, 8);
        DES_ecb_encrypt(&in, &out, &schedule, direction);
        memcpy(data + i, out, 8);
    }
}
}

void DesEncrypt(const Key& key, uint8_t* data, size_t length)
{
    DesRun(key, data, length, DES_ENCRYPT);
}

void DesDecrypt(const Key& key, uint8_t* data, size_t length)
{
    DesRun(key, data, length, DES_DECRYPT);
}

void KeyChain::Reset()
{
    sendKey = m_initial;
    recvKey = m_initial;
    encrypt = false;
}

Bytes KeyChain::Seal(const Packet& packet, bool badChecksum)
{
    Bytes wire(kHeaderSize + packet.text.size() + packet.body.size());
    uint8_t* header = wire.data();
    // Copied first, since the fields written below must replace bytes 0 to 9 of the raw header.
    memcpy(header, packet.raw.data(), kHeaderSize);
    header[0] = packet.lead;
    header[1] = packet.type;
    header[2] = packet.flags;
    header[3] = packet.result;
    header[4] = static_cast<uint8_t>(packet.text.size() >> 8);
    header[5] = static_cast<uint8_t>(packet.text.size());
    header[6] = static_cast<uint8_t>(packet.body.size() >> 8);
    header[7] = static_cast<uint8_t>(packet.body.size());
    if (!packet.text.empty())
        memcpy(header + kHeaderSize, packet.text.data(), packet.text.size());
    uint8_t* body = header + kHeaderSize + packet.text.size();
    if (!packet.body.empty())
        memcpy(body, packet.body.data(), packet.body.size());

    if (encrypt)
    {
        if (!IsPlainBody(packet.type))
            DesEncrypt(sendKey, body, packet.body.size());
        // Drawn after the body is enciphered; the receiver still holds the old key and needs it
        // for both body and key field.
        const Key next = DrawSessionKey();
        memcpy(header + 10, next.data(), kKeySize);
        DesEncrypt(sendKey, header + 10, kKeySize);
        sendKey = next;
    }
    // Taken over the bytes as sent, after enciphering, and stored low byte first, unlike the
    // lengths above.
    uint16_t crc = Crc16(body, packet.body.size());
    if (badChecksum)
        crc ^= 0x5A5A;
    header[8] = static_cast<uint8_t>(crc & 0xFF);
    header[9] = static_cast<uint8_t>(crc >> 8);
    return wire;
}

bool KeyChain::Open(const uint8_t* header, const Bytes& text, Bytes body, Packet& packet, std::string& nextKey)
{
    packet.lead = header[0];
    packet.type = header[1];
    packet.flags = header[2];
    packet.result = header[3];
    memcpy(packet.raw.data(), header, kHeaderSize);
    packet.text = text;
    nextKey.clear();

    const uint16_t crc = static_cast<uint16_t>(header[8] | (header[9] << 8));
    const bool good = Crc16(body.data(), body.size()) == crc;
    if (encrypt)
    {
        // A body that fails its checksum is handed over still enciphered.
        if (good && !IsPlainBody(packet.type))
            DesDecrypt(recvKey, body.data(), body.size());
        Key next;
        memcpy(next.data(), header + 10, kKeySize);
        DesDecrypt(recvKey, next.data(), kKeySize);
        recvKey = next;
        nextKey.assign(reinterpret_cast<const char*>(next.data()), kKeySize);
    }
    packet.body = std::move(body);
    return good;
}
}
