#pragma once
// Seeded mutation of packets and frames for the mutation loops: the same seed
// gives the same rounds on every run, so a failing round can be run again.
//
// A mutation is one of: bit flips, a lying length field, truncation, a type
// swap, random bytes over a stretch, a packet of garbage, or a copy left whole
// (so that most rounds still reach the code behind the framing checks).
// Streams are handed over in pieces: at every byte, at random places, or whole.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mutation
{
typedef std::vector<uint8_t> Bytes;

// A length field of a packet layout: where it is and how it is stored.
struct LengthField
{
    size_t nOffset;
    size_t nSize; // 2 or 4
    bool bBigEndian;
};

// What the mutator may touch in a packet.
struct Layout
{
    size_t nTypeOffset = SIZE_MAX;    // the type byte, SIZE_MAX when none
    std::vector<uint8_t> types;       // types a swap chooses from
    std::vector<LengthField> lengths; // length fields a lie goes into
    size_t nHeaderSize = 0;           // bytes a flip or a stretch leaves alone when asked
};

// xorshift32: small, fast and the same everywhere.
class Random
{
public:
    explicit Random(uint32_t nSeed) : m_nState(nSeed * 2654435761u + 0x9E3779B9u) { Next(); }
    uint32_t Next()
    {
        uint32_t x = m_nState;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return m_nState = x != 0 ? x : 0x6D2B79F5u;
    }
    // 0 .. n-1 (0 when n is 0).
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : Next() % n; }
    bool OneIn(uint32_t n) { return Below(n) == 0; }

private:
    uint32_t m_nState;
};

inline void WriteLength(Bytes& packet, const LengthField& field, uint32_t nValue)
{
    if (field.nOffset + field.nSize > packet.size())
        return;
    for (size_t i = 0; i < field.nSize; i++)
    {
        const size_t nShift = 8 * (field.bBigEndian ? field.nSize - 1 - i : i);
        packet[field.nOffset + i] = static_cast<uint8_t>(nValue >> nShift);
    }
}

// Mutates one packet; the name of what was done goes into strWhat.
inline void Mutate(Random& random, Bytes& packet, const Layout& layout, std::string& strWhat)
{
    char szWhat[96];
    switch (random.Below(8))
    {
    case 0:
    {
        const uint32_t nFlips = 1 + random.Below(8);
        for (uint32_t i = 0; i < nFlips && !packet.empty(); i++)
            packet[random.Below(static_cast<uint32_t>(packet.size()))] ^= static_cast<uint8_t>(1u << random.Below(8));
        snprintf(szWhat, sizeof(szWhat), "flip %u", nFlips);
        break;
    }
    case 1:
    {
        if (layout.lengths.empty())
        {
            snprintf(szWhat, sizeof(szWhat), "whole");
            break;
        }
        const LengthField& field = layout.lengths[random.Below(static_cast<uint32_t>(layout.lengths.size()))];
        // Near the truth, at the edges of the field, or anything.
        static const uint32_t s_edges[] = {0, 1, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
        uint32_t nValue;
        const uint32_t nChoice = random.Below(3);
        if (nChoice == 0)
            nValue = static_cast<uint32_t>(packet.size()) + random.Below(64) - 32;
        else if (nChoice == 1)
            nValue = s_edges[random.Below(sizeof(s_edges) / sizeof(s_edges[0]))];
        else
            nValue = random.Next();
        if (field.nSize == 2)
            nValue &= 0xFFFF;
        WriteLength(packet, field, nValue);
        snprintf(szWhat, sizeof(szWhat), "length@%u=%u", static_cast<unsigned>(field.nOffset), nValue);
        break;
    }
    case 2:
    {
        const size_t nKeep = random.Below(static_cast<uint32_t>(packet.size() + 1));
        packet.resize(nKeep);
        snprintf(szWhat, sizeof(szWhat), "truncate %u", static_cast<unsigned>(nKeep));
        break;
    }
    case 3:
    {
        if (layout.nTypeOffset >= packet.size())
        {
            snprintf(szWhat, sizeof(szWhat), "whole");
            break;
        }
        const uint8_t byType = layout.types.empty() || random.OneIn(4)
                                   ? static_cast<uint8_t>(random.Next())
                                   : layout.types[random.Below(static_cast<uint32_t>(layout.types.size()))];
        packet[layout.nTypeOffset] = byType;
        snprintf(szWhat, sizeof(szWhat), "type %u", byType);
        break;
    }
    case 4:
    {
        // A stretch of the body overwritten: counts and offsets inside it lie.
        if (packet.size() <= layout.nHeaderSize)
        {
            snprintf(szWhat, sizeof(szWhat), "whole");
            break;
        }
        const size_t nBody = packet.size() - layout.nHeaderSize;
        const size_t nStart = layout.nHeaderSize + random.Below(static_cast<uint32_t>(nBody));
        const size_t nLength = 1 + random.Below(static_cast<uint32_t>(packet.size() - nStart));
        const bool bExtreme = random.OneIn(2);
        for (size_t i = nStart; i < nStart + nLength; i++)
            packet[i] = bExtreme ? (random.OneIn(2) ? 0xFF : 0x00) : static_cast<uint8_t>(random.Next());
        snprintf(szWhat, sizeof(szWhat), "stretch %u+%u", static_cast<unsigned>(nStart),
                 static_cast<unsigned>(nLength));
        break;
    }
    case 5:
    {
        const size_t nLength = random.Below(static_cast<uint32_t>(packet.size() * 2 + 64));
        packet.resize(nLength);
        for (uint8_t& by : packet)
            by = static_cast<uint8_t>(random.Next());
        snprintf(szWhat, sizeof(szWhat), "garbage %u", static_cast<unsigned>(nLength));
        break;
    }
    case 6:
    {
        // Bytes added at the end: a body longer than its records.
        const size_t nMore = 1 + random.Below(64);
        for (size_t i = 0; i < nMore; i++)
            packet.push_back(static_cast<uint8_t>(random.Next()));
        snprintf(szWhat, sizeof(szWhat), "append %u", static_cast<unsigned>(nMore));
        break;
    }
    default:
        snprintf(szWhat, sizeof(szWhat), "whole");
        break;
    }
    strWhat = szWhat;
}

// Sizes of the pieces a stream is handed over in: 1 (every byte), random, or whole.
inline std::vector<size_t> Pieces(Random& random, size_t nLength)
{
    std::vector<size_t> pieces;
    const uint32_t nMode = random.Below(4);
    size_t nDone = 0;
    while (nDone < nLength)
    {
        size_t n = nLength - nDone;
        if (nMode == 0)
            n = 1;
        else if (nMode == 1)
            n = 1 + random.Below(static_cast<uint32_t>(n < 97 ? n : 97));
        pieces.push_back(n);
        nDone += n;
    }
    return pieces;
}
}

namespace mutation
{
// Mutates a stored file (an archive, a settings or definition text): besides
// the packet mutations, bytes inserted or removed inside (a count that no
// longer matches its elements, a back-reference slipped in) and a small number
// raised or lowered by one.
inline void MutateFile(Random& random, Bytes& file, std::string& strWhat)
{
    char szWhat[96];
    const uint32_t nChoice = random.Below(6);
    const size_t nAt = random.Below(static_cast<uint32_t>(file.size() + 1));
    if (nChoice == 0)
    {
        const size_t nMore = 1 + random.Below(4);
        for (size_t i = 0; i < nMore; i++)
            file.insert(file.begin() + nAt, static_cast<uint8_t>(random.Next()));
        snprintf(szWhat, sizeof(szWhat), "insert %u@%u", static_cast<unsigned>(nMore), static_cast<unsigned>(nAt));
    }
    else if (nChoice == 1)
    {
        // A little-endian word naming one of the first objects of an archive.
        const uint8_t byIndex = static_cast<uint8_t>(1 + random.Below(12));
        file.insert(file.begin() + nAt, {byIndex, 0});
        snprintf(szWhat, sizeof(szWhat), "reference %u@%u", byIndex, static_cast<unsigned>(nAt));
    }
    else if (nChoice == 2 && nAt < file.size())
    {
        const size_t nLess = std::min<size_t>(1 + random.Below(4), file.size() - nAt);
        file.erase(file.begin() + nAt, file.begin() + nAt + nLess);
        snprintf(szWhat, sizeof(szWhat), "remove %u@%u", static_cast<unsigned>(nLess), static_cast<unsigned>(nAt));
    }
    else if (nChoice == 3 && nAt < file.size())
    {
        file[nAt] = static_cast<uint8_t>(file[nAt] + (random.OneIn(2) ? 1 : -1));
        snprintf(szWhat, sizeof(szWhat), "step@%u", static_cast<unsigned>(nAt));
    }
    else
    {
        Mutate(random, file, Layout(), strWhat);
        return;
    }
    strWhat = szWhat;
}
}
