/*
 * Packs and unpacks the byte layouts of the link. AppendFrame adds a frame to a buffer, and
 * TakeFrame reads one back from the front of received bytes, reporting how many to drop. MakeReply
 * and MakePacket each build a separate buffer with a 10-byte header.
 */
#include "InfoSimCodec.h"

namespace infosim
{
void AppendFrame(Bytes& out, uint8_t type, uint8_t flags, uint32_t sequence, const uint8_t* payload, size_t length)
{
    Writer w(out);
    w.U8('Q');
    w.U8('L');
    w.U8(type);
    w.U8(flags);
    w.U32(sequence);
    w.U32(static_cast<uint32_t>(length));
    if (length > 0)
        w.Raw(payload, length);
}

int TakeFrame(const uint8_t* data, size_t length, size_t& used, Frame& frame)
{
    used = 0;
    if (length < kFrameHeader)
        return 0;
    if (data[0] != 'Q' || data[1] != 'L')
        return -1;
    const uint32_t payloadLength = ReadU32(data + 8);
    // Checked before the sum below, so a huge length is refused rather than waited for or wrapped.
    if (payloadLength > kMaxPayload)
        return -1;
    if (length < kFrameHeader + payloadLength)
        return 0;
    frame.type = data[2];
    frame.flags = data[3];
    frame.sequence = ReadU32(data + 4);
    frame.payload.assign(data + kFrameHeader, data + kFrameHeader + payloadLength);
    used = kFrameHeader + payloadLength;
    return 1;
}

Bytes MakeReply(uint8_t kind, uint8_t sub, const Bytes& payload, uint8_t b2, uint8_t b3)
{
    Bytes out;
    out.reserve(10 + payload.size());
    Writer w(out);
    w.U8(kind);
    w.U8(sub);
    w.U8(b2);
    w.U8(b3);
    // This length includes the header, so 5 payload bytes give 15; MakePacket would write 5.
    w.U32(static_cast<uint32_t>(10 + payload.size()));
    w.U16(0);
    w.Raw(payload.data(), payload.size());
    return out;
}

Bytes MakePacket(uint8_t packetClass, uint8_t type, const Bytes& body)
{
    Bytes out;
    out.reserve(10 + body.size());
    Writer w(out);
    w.U8(packetClass);
    w.U8(type);
    w.U16(0);
    w.U32(static_cast<uint32_t>(body.size()));
    w.U16(0);
    w.Raw(body.data(), body.size());
    return out;
}
}
