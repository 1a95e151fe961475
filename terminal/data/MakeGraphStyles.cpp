// Writes the chart presets of the four colour styles, GraphSysStyle1.dis to
// GraphSysStyle4.dis (colour styles 2-5), in the 825-byte layout of the chart
// display file graph.lst: the mark block, nine 60-byte LOGFONTs, the reserved
// float and integers, style entries 4-18, the bar count, 24 reserved bytes,
// the options, the colours and the nine display switches, then five more
// colours. Integers little-endian; COLORREF values 0x00BBGGRR.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct Scheme
{
    uint32_t background, lines[6], rise, fall, equal, axis[6], timeAxis, cost, indicatorName, grid, goodsName;
    uint32_t analysisLine, cursor, quoteText, border, timeCenterLine;
    uint32_t volumeUp, volumeDown, volumeFlat;
    uint8_t solidRise, solidFall, horzGrid, vertGrid;
};

const Scheme kSchemes[] = {
    // 1: black, the classic screen.
    {0x000000, {0xFFFFFF, 0x00FFFF, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00}, 0x0000FF, 0x00FF00, 0xFFFFFF,
     {0xFFFFFF, 0x00FFFF, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00}, 0xFFFFFF, 0x00FFFF, 0xFFFFFF, 0x000000, 0xFFFFFF,
     0xFFFFFF, 0xFFFFFF, 0x00FFFF, 0xC0C0C0, 0x00FF00, 0x0000FF, 0x008000, 0x000000, 1, 1, 1, 1},
    // 2: navy.
    {0x400000, {0xFFFFFF, 0x00FFFF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0x0080FF}, 0x4040FF, 0x40FF40, 0xFFFFFF,
     {0xFFFFFF, 0x00FFFF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0x0080FF}, 0xFFFFFF, 0x00FFFF, 0xFFFFFF, 0x804000, 0x00FFFF,
     0x00FFFF, 0xFFFFFF, 0x00FFFF, 0xC0C0C0, 0x00FF00, 0x4040FF, 0x40FF40, 0xFFFFFF, 0, 1, 1, 0},
    // 3: white paper.
    {0xFFFFFF, {0x000000, 0xFF0000, 0x0000FF, 0x008000, 0x800080, 0x008080}, 0x0000C0, 0x008000, 0x000000,
     {0x000000, 0xFF0000, 0x0000FF, 0x008000, 0x800080, 0x008080}, 0x000000, 0x800000, 0x000000, 0xC0C0C0, 0x800000,
     0x000000, 0x000000, 0x800000, 0x808080, 0x008000, 0x0000C0, 0x008000, 0x000000, 0, 1, 1, 1},
    // 4: dark green.
    {0x103010, {0xE0E0E0, 0x00FFFF, 0xFF80FF, 0x80FF80, 0xFFFF80, 0x80C0FF}, 0x8080FF, 0x80FF80, 0xE0E0E0,
     {0xE0E0E0, 0x00FFFF, 0xFF80FF, 0x80FF80, 0xFFFF80, 0x80C0FF}, 0xE0E0E0, 0x00FFFF, 0xE0E0E0, 0x205020, 0x00FFFF,
     0xE0E0E0, 0xE0E0E0, 0x00FFFF, 0x80A080, 0x80FF80, 0x8080FF, 0x80FF80, 0xE0E0E0, 1, 0, 1, 0},
};

const char kSong[] = "\xCB\xCE\xCC\xE5"; // the Song face, in GBK
const char kKai[] = "\xBF\xAC\xCC\xE5";  // the Kai face, in GBK

void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A LOGFONT of 60 bytes: five integers, eight bytes, a 32-byte face.
void PutFont(std::string& s, int32_t height, int32_t weight, const char* face)
{
    Put32(s, static_cast<uint32_t>(height));
    Put32(s, 0); // width
    Put32(s, 0); // escapement
    Put32(s, 0); // orientation
    Put32(s, static_cast<uint32_t>(weight));
    const uint8_t bytes[8] = {0, 0, 0, 134 /* GB2312 */, 3 /* stroke */, 2 /* stroke */, 2 /* proof */, 0x22};
    s.append(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    char name[32] = {};
    std::strncpy(name, face, sizeof(name) - 1);
    s.append(name, sizeof(name));
}

std::string Image(const Scheme& k)
{
    std::string s;
    char mark[60] = {};
    mark[0] = 1;
    mark[16] = static_cast<char>(1001 & 0xFF);
    mark[17] = static_cast<char>(1001 >> 8);
    s.append(mark, sizeof(mark));
    // Legend, tip, heading, axis, indicator name, the two table fonts, goods name; the quote font.
    const int32_t kTen = -13, kSixteen = -21;
    for (int i = 0; i < 5; i++)
        PutFont(s, kTen, 400, kSong);
    PutFont(s, kTen, 700, kSong);
    PutFont(s, kTen, 700, kSong);
    PutFont(s, kSixteen, 700, kKai);
    PutFont(s, kTen, 400, kSong);
    float fReserved = 9.0f;
    uint32_t nReserved;
    std::memcpy(&nReserved, &fReserved, 4);
    Put32(s, nReserved);
    Put32(s, 14400);
    Put32(s, 14400);
    // Style entries 4 to 18: 7-9 the volume colours; the measured entries are measured again on loading.
    for (int i = 4; i < 19; i++)
        Put32(s, i == 7 ? k.volumeUp : (i == 8 ? k.volumeDown : (i == 9 ? k.volumeFlat : 0)));
    Put32(s, 100); // bar count
    s.append(24, '\0');
    s += '\0'; // cost distribution off
    Put32(s, 70);
    s += '\1'; // reserved display byte
    s += '\1'; // chart tips on
    s += '\1'; // overlay scale mode
    Put32(s, 30);
    Put32(s, k.background);
    for (uint32_t c : k.lines)
        Put32(s, c);
    Put32(s, k.rise);
    Put32(s, k.fall);
    Put32(s, k.equal);
    for (uint32_t c : k.axis)
        Put32(s, c);
    Put32(s, k.timeAxis);
    Put32(s, k.cost);
    Put32(s, k.indicatorName);
    Put32(s, k.grid);
    Put32(s, k.goodsName);
    // Indicator name, parameters, solid rise, solid fall, goods name, time axis, value axis, grids.
    const uint8_t flags[9] = {1, 1, k.solidRise, k.solidFall, 1, 1, 1, k.vertGrid, k.horzGrid};
    s.append(reinterpret_cast<const char*>(flags), sizeof(flags));
    Put32(s, k.analysisLine);
    Put32(s, k.cursor);
    Put32(s, k.quoteText);
    Put32(s, k.border);
    Put32(s, k.timeCenterLine);
    return s;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeGraphStyles <Data\\Graph folder>\n");
        return 2;
    }
    for (int i = 0; i < 4; i++)
    {
        const std::string image = Image(kSchemes[i]);
        if (image.size() != 825)
        {
            std::fprintf(stderr, "preset %d: %zu bytes, not 825\n", i + 1, image.size());
            return 1;
        }
        const std::string path = std::string(argv[1]) + "/GraphSysStyle" + std::to_string(i + 1) + ".dis";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0)
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
