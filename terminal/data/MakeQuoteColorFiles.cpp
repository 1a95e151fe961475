// Build tool (runs on the build machine): makes the quote colour presets
// QuoteColor<k>.dat and TitleColor<k>.dat from their readable description.
//
//   MakeQuoteColorFiles DESCRIPTION OUTPUT-FOLDER
//
// The description: '#' starts a comment; "preset K" (1 to 4) opens a preset that
// starts from the built-in format record and the default title colours; then one
// setting a line, "NAME VALUE" for a field of the format record (names below),
// "titles text C [back C] [width W]" for every title, "title ID text C [back C]
// [width W] [frozen F]" for one. Numbers may be decimal or 0x hex; colours are
// 0x00BBGGRR.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The defaults here are what a preset holds until its lines change them. reserved1, reserved2 and
// reservedByte have no setting name, so they are written as 8, 18 and 2 in every preset.
struct Format
{
    int32_t rowHeight = 15, reserved1 = 8, headerHeight = 19, reserved2 = 18;
    uint8_t textAlign = 2, numberAlign = 2;
    // Colours keep red in the low byte: 0x0000FF is red, 0x008000 green and 0xFF0000 blue.
    uint32_t rise = 0x0000FF, fall = 0x008000, unchanged = 0x000000, spare = 0x004080, flash = 0xFF0000;
    uint32_t evenRow = 0xFFFFFF, oddRow = 0xFFFFFF;
    std::string headerFace = "Times New Roman";
    int32_t headerStyle = 0;
    float headerSize = 16.0f;
    uint8_t headerAlign = 1;
    uint32_t headerText = 0x000000, headerBack = 0xC0C0C0;
    std::string cellFace = "Courier New";
    int32_t cellStyle = 0;
    float cellSize = 14.0f;
    uint8_t reservedByte = 2;
    uint32_t valueText = 0x000000, fixedBack = 0xFFFFFF;
    int32_t gridMode = 3;
    uint32_t gridColour = 0x000000;
    int32_t hScroll = 0, vScroll = 0;
};

// One title's record, written as five 32-bit values, 20 bytes. No setting changes the id.
struct TitleColour
{
    uint32_t id, text = 0x000000, back = 0xFFFFFF, width = 80, frozen = 0;
};

struct Preset
{
    // 0 until main stores the number from the "preset" line; it then picks the file names.
    int number = 0;
    Format format;
    std::vector<TitleColour> titles;
    Preset()
    {
        // Ids run from 1 without gaps, so title ID sits at index ID - 1, which main relies on.
        // Only the id is given; the other fields take their defaults.
        for (uint32_t i = 1; i <= 66; i++)
            titles.push_back(TitleColour{i});
    }
};

void U8(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
}
void U32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low byte first whatever the build machine's own byte order: 0x004080 becomes 80 40 00 00.
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void F32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    // Copies the bits of the float rather than converting its value: 16.0f is 0x41800000 and goes
    // out as 00 00 80 41.
    std::memcpy(&v, &f, 4);
    U32(out, v);
}
void Face(std::vector<uint8_t>& out, const std::string& face)
{
    // Fills exactly 32 bytes, padded with zeros. At most 31 come from the name, so the last is a
    // terminating zero.
    for (size_t i = 0; i < 32; i++)
        out.push_back(i < face.size() && i < 31 ? static_cast<uint8_t>(face[i]) : 0);
}

// The tagged serial form of the format record, 164 bytes.
std::vector<uint8_t> FormatBytes(const Format& f)
{
    // The fields go out one by one, not as a copy of the struct, so compiler padding and
    // std::string never reach the file. The order and width of each call are the layout: moving
    // one shifts everything behind it.
    std::vector<uint8_t> out;
    out.insert(out.end(), {'v', '0', '0', '1'});
    U32(out, uint32_t(f.rowHeight));
    U32(out, uint32_t(f.reserved1));
    U32(out, uint32_t(f.headerHeight));
    U32(out, uint32_t(f.reserved2));
    U8(out, f.textAlign);
    U8(out, f.numberAlign);
    for (uint32_t c : {f.rise, f.fall, f.unchanged, f.spare, f.flash, f.evenRow, f.oddRow})
        U32(out, c);
    Face(out, f.headerFace);
    U32(out, uint32_t(f.headerStyle));
    F32(out, f.headerSize);
    U8(out, f.headerAlign);
    U32(out, f.headerText);
    U32(out, f.headerBack);
    Face(out, f.cellFace);
    U32(out, uint32_t(f.cellStyle));
    F32(out, f.cellSize);
    U8(out, f.reservedByte);
    U32(out, f.valueText);
    U32(out, f.fixedBack);
    U32(out, uint32_t(f.gridMode));
    U32(out, f.gridColour);
    U32(out, uint32_t(f.hScroll));
    U32(out, uint32_t(f.vScroll));
    return out;
}

// Puts the records one after another with no tag or count in front; the 66 titles of a preset give
// 66 * 20 = 1320 bytes.
std::vector<uint8_t> TitleBytes(const std::vector<TitleColour>& titles)
{
    std::vector<uint8_t> out;
    for (const TitleColour& t : titles)
    {
        for (uint32_t v : {t.id, t.text, t.back, t.width, t.frozen})
            U32(out, v);
    }
    return out;
}

// Accepts text only if it is a number to its last character and within low to high. value is
// overwritten even when the result is false, unless the text is empty.
bool Number(const std::string& text, long long low, long long high, long long& value)
{
    // strtoll would read empty text as 0 and stop at the end, which would pass the test below.
    if (text.empty())
        return false;
    char* end = nullptr;
    // Base 0 lets the 0x prefix select hex. A number too large for long long is clamped to its
    // limit, which then fails the range check.
    value = std::strtoll(text.c_str(), &end, 0);
    return *end == '\0' && value >= low && value <= high;
}

// Returns false so that a parser can report and give up in one statement; main uses the comma
// operator to turn it into exit code 1.
bool Fail(int line, const std::string& why)
{
    std::cerr << "MakeQuoteColorFiles: line " << line << ": " << why << "\n";
    return false;
}

// Sets the title fields given as "KEY VALUE" pairs.
bool TitleFields(std::istringstream& words, TitleColour& t, int line)
{
    std::string key, value;
    while (words >> key)
    {
        long long n = 0;
        // A key without a value fails here too. The upper limit is the largest 32-bit value, so
        // the casts below lose nothing.
        if (!(words >> value) || !Number(value, 0, 0xFFFFFFFFll, n))
            return Fail(line, "bad value of " + key);
        if (key == "text")
            t.text = uint32_t(n);
        else if (key == "back")
            t.back = uint32_t(n);
        else if (key == "width")
            t.width = uint32_t(n);
        else if (key == "frozen")
            t.frozen = uint32_t(n);
        else
            return Fail(line, "unknown title field " + key);
    }
    return true;
}

// Tries faces first, then sizes, because their values are not integers; every other name shares
// the integer read below and is looked up in three tables by field type.
bool Setting(Preset& p, const std::string& key, std::istringstream& words, int line)
{
    Format& f = p.format;
    if (key == "header-face" || key == "cell-face")
    {
        std::string face;
        // Takes the rest of the line, as a face name may contain spaces. With nothing after the
        // key, face stays empty and is refused.
        std::getline(words >> std::ws, face);
        if (face.empty() || face.size() > 31)
            return Fail(line, "bad face");
        (key == "header-face" ? f.headerFace : f.cellFace) = face;
        return true;
    }
    if (key == "header-size" || key == "cell-size")
    {
        float size = 0;
        if (!(words >> size) || size < 1 || size > 200)
            return Fail(line, "bad size");
        (key == "header-size" ? f.headerSize : f.cellSize) = size;
        return true;
    }
    std::string value;
    long long n = 0;
    if (!(words >> value) || !Number(value, 0, 0xFFFFFFFFll, n))
        return Fail(line, "bad value of " + key);
    // The tables point into this preset's format record, so storing through a match changes the
    // preset directly.
    struct Colour
    {
        const char* name;
        uint32_t* field;
    } colours[] = {{"rise", &f.rise},
                   {"fall", &f.fall},
                   {"unchanged", &f.unchanged},
                   {"spare", &f.spare},
                   {"flash", &f.flash},
                   {"even-row", &f.evenRow},
                   {"odd-row", &f.oddRow},
                   {"header-text", &f.headerText},
                   {"header-back", &f.headerBack},
                   {"value-text", &f.valueText},
                   {"fixed-back", &f.fixedBack},
                   {"grid-colour", &f.gridColour}};
    for (const Colour& c : colours)
    {
        if (key == c.name)
        {
            *c.field = uint32_t(n);
            return true;
        }
    }
    // A value above 0x7FFFFFFF turns negative here, 0xFFFFFFFF into -1, but FormatBytes casts it
    // back and writes the same bits.
    struct Int
    {
        const char* name;
        int32_t* field;
    } ints[] = {{"row-height", &f.rowHeight}, {"header-height", &f.headerHeight}, {"header-style", &f.headerStyle},
                {"cell-style", &f.cellStyle}, {"grid-mode", &f.gridMode},         {"h-scroll", &f.hScroll},
                {"v-scroll", &f.vScroll}};
    for (const Int& i : ints)
    {
        if (key == i.name)
        {
            *i.field = int32_t(n);
            return true;
        }
    }
    struct Align
    {
        const char* name;
        uint8_t* field;
    } aligns[] = {{"text-align", &f.textAlign}, {"number-align", &f.numberAlign}, {"header-align", &f.headerAlign}};
    for (const Align& a : aligns)
    {
        if (key == a.name)
        {
            // Must come before the narrowing to one byte, where 256 would become 0 and look valid.
            if (n > 2)
                return Fail(line, "alignment 0, 1 or 2");
            *a.field = uint8_t(n);
            return true;
        }
    }
    return Fail(line, "unknown setting " + key);
}

// Writes to a neighbouring ".tmp" file and then renames it, so a failed write reported here leaves
// the file under the final name untouched.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string work = path + ".tmp";
    {
        // The enclosing block ends the stream's life, which flushes and closes the file before the
        // rename.
        std::ofstream out(work, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            return false;
    }
    return std::rename(work.c_str(), path.c_str()) == 0;
}
}

// Reads the whole description into memory, then writes two files for each preset. Exit code 2
// means wrong arguments, 1 any other reported failure.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: MakeQuoteColorFiles DESCRIPTION OUTPUT-FOLDER\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::cerr << "MakeQuoteColorFiles: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<Preset> presets;
    std::string text;
    int line = 0;
    while (std::getline(in, text))
    {
        // Counted before blank and comment lines are skipped, so messages give the true line of
        // the description.
        ++line;
        // Cuts at the first '#' wherever it stands, so no value, not even a face name, can contain
        // one.
        const size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream words(text);
        std::string key;
        if (!(words >> key))
            continue;
        if (key == "preset")
        {
            long long n = 0;
            std::string value;
            if (!(words >> value) || !Number(value, 1, 4, n))
                return Fail(line, "preset 1 to 4"), 1;
            for (const Preset& p : presets)
            {
                if (p.number == n)
                    return Fail(line, "preset given twice"), 1;
            }
            presets.push_back(Preset());
            presets.back().number = int(n);
            continue;
        }
        if (presets.empty())
            return Fail(line, "a setting before the first preset"), 1;
        // Taken anew for each line, since adding a preset may move the vector's elements and leave
        // an older reference dangling.
        Preset& p = presets.back();
        if (key == "titles")
        {
            std::string rest;
            std::getline(words, rest);
            for (TitleColour& t : p.titles)
            {
                // Parsing uses up the stream, so each title reads its own copy of the fields.
                // Lines apply in order: "titles width 60" then "title 3 width 100" leaves title 3
                // at 100, the reverse order at 60.
                std::istringstream copy(rest);
                if (!TitleFields(copy, t, line))
                    return 1;
            }
            continue;
        }
        if (key == "title")
        {
            std::string value;
            long long id = 0;
            if (!(words >> value) || !Number(value, 1, 66, id))
                return Fail(line, "title 1 to 66"), 1;
            if (!TitleFields(words, p.titles[size_t(id - 1)], line))
                return 1;
            continue;
        }
        if (!Setting(p, key, words, line))
            return 1;
    }
    // Numbers are limited to 1 to 4 and duplicates are refused, so a count of four means each
    // preset is present.
    if (presets.size() != 4)
    {
        std::cerr << "MakeQuoteColorFiles: four presets expected, " << presets.size() << " given\n";
        return 1;
    }
    // Reached only once the whole description has been accepted, so an error in it leaves the
    // output folder unchanged. A write failure stops at once, and files already written stay.
    for (const Preset& p : presets)
    {
        const std::string folder = argv[2];
        const std::string k = std::to_string(p.number);
        if (!Write(folder + "/QuoteColor" + k + ".dat", FormatBytes(p.format)) ||
            !Write(folder + "/TitleColor" + k + ".dat", TitleBytes(p.titles)))
        {
            std::cerr << "MakeQuoteColorFiles: cannot write into " << folder << "\n";
            return 1;
        }
    }
    return 0;
}
