// Writes the four news style presets NewsStyle1.dat-NewsStyle4.dat (colour
// styles 2-5) in the news pane's stream layout: version 1, marker 255, query
// index, title font, text font, four title colours, text window colours,
// expression and keyword (80 bytes each), code, query caption flag, caption,
// date and time prefix, line spacing, even and odd row colours, header colours
// and header font. Integers little-endian; texts with a one-byte length.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct Font
{
    int32_t height;
    int32_t weight;
    uint8_t pitchAndFamily;
    uint8_t charSet;
    const char* face; // GBK
};

struct Scheme
{
    Font title;
    Font header;
    uint32_t text, importantToday, importantOlder, back;
    uint32_t textBack, textFore;
    int32_t showDate, showTime, lineSpace;
    uint32_t evenRow, oddRow, headerText, headerBack;
};

// COLORREF values: 0x00BBGGRR.
const char kSong[] = "\xCB\xCE\xCC\xE5"; // the Song face, in GBK
const Scheme kSchemes[] = {
    // 1: black, the classic screen.
    {{-13, 400, 0x22, 0, "MS Sans Serif"}, {-12, 400, 0, 134, kSong}, 0xFFFFFF, 0x0000FF, 0x008000, 0x000000,
     0x000000, 0xFFFFFF, 1, 1, 1, 0x000000, 0x202020, 0x00FFFF, 0x000000},
    // 2: navy.
    {{-14, 400, 0, 134, kSong}, {-12, 700, 0, 134, kSong}, 0xFFFFFF, 0x00FFFF, 0x00FF00, 0x400000, 0x400000,
     0xFFFFFF, 1, 1, 2, 0x400000, 0x582810, 0xFFFFFF, 0x800000},
    // 3: white paper.
    {{-14, 400, 0, 134, kSong}, {-12, 700, 0, 134, kSong}, 0x000000, 0x0000C0, 0x008000, 0xFFFFFF, 0xFFFFFF,
     0x000000, 1, 1, 2, 0xFFFFFF, 0xF0F0F0, 0x800000, 0xE0E0E0},
    // 4: dark green.
    {{-13, 400, 0x22, 0, "MS Sans Serif"}, {-12, 400, 0, 134, kSong}, 0xE0E0E0, 0x00FFFF, 0x80FF80, 0x103010,
     0x103010, 0xE0E0E0, 0, 1, 1, 0x103010, 0x184018, 0x00FFFF, 0x002000},
};

void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutFont(std::string& s, const Font& f)
{
    Put32(s, static_cast<uint32_t>(f.height));
    Put32(s, 0); // width
    Put32(s, 0); // escapement
    Put32(s, 0); // orientation
    Put32(s, static_cast<uint32_t>(f.weight));
    s += '\0'; // italic
    s += '\0'; // underline
    s += '\0'; // strike-out
    s += static_cast<char>(f.charSet);
    s += '\0'; // out precision
    s += '\0'; // clip precision
    s += '\0'; // quality
    s += static_cast<char>(f.pitchAndFamily);
    char face[32] = {};
    std::strncpy(face, f.face, sizeof(face) - 1);
    s.append(face, sizeof(face));
}

void PutField(std::string& s, const char* text, size_t size)
{
    std::string field(size, '\0');
    std::memcpy(&field[0], text, std::strlen(text));
    s += field;
}

void PutText(std::string& s, const char* text)
{
    s += static_cast<char>(std::strlen(text));
    s += text;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeNewsStyles <output folder>\n");
        return 2;
    }
    int n = 1;
    for (const Scheme& c : kSchemes)
    {
        std::string s;
        Put32(s, 1);
        Put32(s, 255);
        Put32(s, static_cast<uint32_t>(-1));
        PutFont(s, c.title);
        // The text window's font: 10-point Courier New at 96 pixels an inch.
        PutFont(s, Font{-13, 400, 0x22, 0, "Courier New"});
        Put32(s, c.text);
        Put32(s, c.importantToday);
        Put32(s, c.importantOlder);
        Put32(s, c.back);
        Put32(s, c.textBack);
        Put32(s, c.textFore);
        PutField(s, "ALL", 80);
        PutField(s, "", 80);
        PutText(s, "");
        Put32(s, 0);
        PutText(s, "\xCB\xF9\xD3\xD0\xD0\xC2\xCE\xC5"); // "all news" in GBK
        Put32(s, static_cast<uint32_t>(c.showDate));
        Put32(s, static_cast<uint32_t>(c.showTime));
        Put32(s, static_cast<uint32_t>(c.lineSpace));
        Put32(s, c.evenRow);
        Put32(s, c.oddRow);
        Put32(s, c.headerText);
        Put32(s, c.headerBack);
        PutFont(s, c.header);
        const std::string path = std::string(argv[1]) + "/NewsStyle" + std::to_string(n++) + ".dat";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(s.data(), 1, s.size(), f) != s.size())
        {
            std::fprintf(stderr, "MakeNewsStyles: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
