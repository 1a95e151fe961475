#pragma once
// The information server's side of the link: frames (12-byte header 'Q' 'L',
// type, flags, u32 sequence, u32 payload length; little-endian) and the little
// writers and readers of the records it sends. Written on its own from the
// protocol: it shares no code with the client libraries.
#include "SimCommon.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace infosim
{
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kFrameHeader = 12;
constexpr uint32_t kMaxPayload = 16 * 1024 * 1024;

enum FrameType : uint8_t
{
    kHello = 0x01,
    kRequest = 0x02,
    kHeartbeat = 0x05,
    kControl = 0x06,
    kPush = 0x10,
    kWelcome = 0x81,
    kReply = 0x82,
    kControlAnswer = 0x86,
};

enum Channel : uint8_t
{
    kChannelRequest = 1,
    kChannelPush = 2,
    kChannelControl = 3,
};

constexpr uint8_t kReplyLost = 1;
constexpr uint32_t kLoginBlockSize = 180;
constexpr uint32_t kUserIdSize = 32;

struct Frame
{
    uint8_t type = 0;
    uint8_t flags = 0;
    uint32_t sequence = 0;
    Bytes payload;
};

// Appends a whole frame to out.
void AppendFrame(Bytes& out, uint8_t type, uint8_t flags, uint32_t sequence, const uint8_t* payload, size_t length);
inline void AppendFrame(Bytes& out, uint8_t type, uint8_t flags, uint32_t sequence, const Bytes& payload)
{
    AppendFrame(out, type, flags, sequence, payload.data(), payload.size());
}

// Takes the next frame off the front of a receive buffer (consumed bytes are
// counted in `used`). 1 a frame, 0 more bytes needed, -1 a broken stream.
int TakeFrame(const uint8_t* data, size_t length, size_t& used, Frame& frame);

// Little-endian writing into a byte vector.
class Writer
{
public:
    explicit Writer(Bytes& out) : m_out(out) {}
    void U8(uint32_t v) { m_out.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        U16(v);
        U16(v >> 16);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Zeros(size_t n) { m_out.insert(m_out.end(), n, 0); }
    // A text in a fixed field: cut to fit, zero-padded (no terminator when full).
    void Text(const std::string& text, size_t width)
    {
        const size_t n = text.size() < width ? text.size() : width;
        m_out.insert(m_out.end(), text.begin(), text.begin() + static_cast<long>(n));
        Zeros(width - n);
    }
    void Raw(const uint8_t* p, size_t n) { m_out.insert(m_out.end(), p, p + n); }
    size_t Size() const { return m_out.size(); }

private:
    Bytes& m_out;
};

inline uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(ReadU32(p));
}
inline void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A reply buffer: kind, sub-kind, two header bytes, u32 total length, two zero
// bytes, then the payload.
Bytes MakeReply(uint8_t kind, uint8_t sub, const Bytes& payload, uint8_t b2 = 0, uint8_t b3 = 0);
// A pushed packet: class, type, two zero bytes, u32 body length, two zero bytes, body.
Bytes MakePacket(uint8_t packetClass, uint8_t type, const Bytes& body);

// Hex, upper case without separators; and back (false on bad input).
using simcommon::FromHex;
using simcommon::ToHex;
}
