// Build tool (runs on the build machine): makes the program's title groups
// (TitleGrp.dat) and the system pages that open on a quote list pane, from
// their readable descriptions, in the framework's archive form.
//
//   MakeQuotePages TITLE-GROUPS QUOTE-PAGES EMPTY-PAGE OUTPUT-FOLDER
//
// TITLE-GROUPS (UTF-8): '#' starts a comment; one group a line,
//   NAME|KEY|TITLE,TITLE,...
// KEY 0 is a user's group, any other a built-in one.
//
// QUOTE-PAGES (UTF-8): '#' starts a comment; one page a line,
//   PAGE|GOODS GROUP|KEY|EXCHANGE+EXCHANGE...|TITLE GROUP[|CHART GOODS]
// The page shows one quote list pane with the built-in goods group of that key
// and name (a filter group of the exchanges, made by the quote menu), in the
// columns of the title group. The page is EMPTY-PAGE (one empty pane) with the
// quote pane in place of the empty one; it is written as
// OUTPUT-FOLDER/PAGE.pag (the name as given, UTF-8). With a chart goods (a goods
// id) a chart pane of that goods, linked to the list, shares the list's place:
// a day K-line with the volume chart below it.
//
// Texts are stored in GBK, as the terminal reads them.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
typedef std::vector<uint8_t> Bytes;

bool ToGbk(const std::string& strUtf8, std::string& strGbk)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == (iconv_t)-1)
        return false;
    std::string in = strUtf8;
    std::vector<char> out(in.size() * 2 + 4);
    char* pIn = in.empty() ? nullptr : &in[0];
    size_t nIn = in.size();
    char* pOut = out.data();
    size_t nOut = out.size();
    const bool bOk = iconv(cd, &pIn, &nIn, &pOut, &nOut) != (size_t)-1;
    iconv_close(cd);
    if (bOk)
        strGbk.assign(out.data(), out.size() - nOut);
    return bOk;
}

// The archive's writer: little-endian values, texts with their length in
// front, objects with their class record the first time a class is met.
class Archive
{
public:
    Bytes m_bytes;

    void U8(uint32_t n) { m_bytes.push_back(uint8_t(n)); }
    void U16(uint32_t n)
    {
        U8(n & 0xFF);
        U8((n >> 8) & 0xFF);
    }
    void U32(uint32_t n)
    {
        U16(n & 0xFFFF);
        U16(n >> 16);
    }
    void Count(size_t n)
    {
        if (n < 0xFFFF)
            U16(uint32_t(n));
        else
        {
            U16(0xFFFF);
            U32(uint32_t(n));
        }
    }
    void Text(const std::string& str)
    {
        if (str.size() < 255)
            U8(uint32_t(str.size()));
        else
        {
            U8(0xFF);
            U16(uint32_t(str.size()));
        }
        m_bytes.insert(m_bytes.end(), str.begin(), str.end());
    }
    void Null() { U16(0); }
    // The class record (or its index), then the object takes the next index.
    void BeginObject(const std::string& strClass)
    {
        auto it = m_classes.find(strClass);
        if (it != m_classes.end())
            U16(0x8000 | it->second);
        else
        {
            U16(0xFFFF);
            U16(0); // schema
            U16(uint32_t(strClass.size()));
            m_bytes.insert(m_bytes.end(), strClass.begin(), strClass.end());
            m_classes[strClass] = m_nNext++;
        }
        m_nNext++;
    }

private:
    std::map<std::string, uint32_t> m_classes;
    uint32_t m_nNext = 1;
};

std::string Trim(const std::string& str)
{
    size_t b = str.find_first_not_of(" \t\r\n");
    size_t e = str.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : str.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& str, char ch)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(str);
    while (std::getline(in, part, ch))
        parts.push_back(Trim(part));
    if (!str.empty() && str.back() == ch)
        parts.push_back(std::string());
    return parts;
}

bool Number(const std::string& str, long nMin, long nMax, long& n)
{
    if (str.empty())
        return false;
    char* pEnd = nullptr;
    n = strtol(str.c_str(), &pEnd, 10);
    return *pEnd == '\0' && n >= nMin && n <= nMax;
}

std::vector<std::string> ReadLines(const char* pszFile, bool& bOk)
{
    std::vector<std::string> lines;
    std::ifstream in(pszFile);
    bOk = bool(in);
    std::string line;
    while (std::getline(in, line))
    {
        line = Trim(line);
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

struct TitleGroup
{
    std::string strName; // GBK
    long nKey = 0;
    std::vector<long> titles;
};

bool Fail(const char* pszFile, const std::string& strLine, const char* pszWhat)
{
    std::cerr << "MakeQuotePages: " << pszFile << ": " << pszWhat << ": " << strLine << "\n";
    return false;
}

bool ReadTitleGroups(const char* pszFile, std::map<std::string, TitleGroup>& groups, std::vector<std::string>& order)
{
    bool bOk = false;
    for (const std::string& line : ReadLines(pszFile, bOk))
    {
        std::vector<std::string> f = Split(line, '|');
        TitleGroup group;
        if (f.size() != 3 || f[0].empty() || !ToGbk(f[0], group.strName) || !Number(f[1], 0, 255, group.nKey))
            return Fail(pszFile, line, "a line is NAME|KEY|TITLES");
        for (const std::string& strTitle : Split(f[2], ','))
        {
            long n = 0;
            if (!Number(strTitle, 1, 254, n))
                return Fail(pszFile, line, "a title is 1 to 254");
            group.titles.push_back(n);
        }
        if (group.titles.empty() || groups.count(f[0]) != 0)
            return Fail(pszFile, line, "a group needs titles and a name of its own");
        groups[f[0]] = group;
        order.push_back(f[0]);
    }
    return bOk || Fail(pszFile, "", "cannot be read");
}

bool WriteFile(const std::string& strPath, const Bytes& bytes)
{
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        std::cerr << "MakeQuotePages: cannot write " << strPath << "\n";
    return bool(out);
}

// The quote pane's page-file record.
void WriteQuotePane(Archive& ar, long nKey, const std::string& strGoodsGroup, const std::vector<long>& exchanges,
                    const TitleGroup& titles)
{
    ar.BeginObject("CQuotePane");
    ar.U32(0);              // scroll position
    ar.U32(uint32_t(nKey)); // system goods group key
    ar.U32(2);              // goods group mode: a system group by key
    ar.U32(0x5154504E);     // record tag
    ar.U16(0);              // row order: plain
    ar.U16(1);              // top row
    ar.U8(0);               // sort title
    ar.U16(0);              // auto resort
    ar.U16(60);             // sort interval
    ar.U8(0);               // sort direction
    ar.U16(10);             // page seconds
    ar.BeginObject("CObArray");
    ar.Count(titles.titles.size());
    for (long nTitle : titles.titles)
    {
        ar.BeginObject("CTitleInfo");
        ar.U8(uint32_t(nTitle));
        ar.U32(0); // width: from the title table
        ar.U16(0); // tag
    }
    ar.U16(0); // visible rows
    ar.U16(1); // current row
    ar.Null(); // format: the defaults
    ar.U16(0); // horizontal scroll bar
    ar.U16(1); // vertical scroll bar
    ar.U16(1); // row marker
    ar.Text(strGoodsGroup);
    ar.Text(titles.strName);
    ar.U16(1); // a filter group: its goods come from the goods-group manager
    ar.Count(exchanges.size());
    for (long n : exchanges)
        ar.U8(uint32_t(n));
    ar.Count(0); // any kind
    ar.U8(0);    // not linked
    ar.U32(15);  // header height
}

// One graph's page-file record as a new chart of a chart pane in its default
// display settings stores it: the graph type, the display switches, colours and
// line styles the pane gives it, no overlays and no analysis lines.
struct GraphRecord
{
    uint32_t nType = 0;
    uint32_t bShowTimeAxis = 0; // only the lowest graph of a pane shows the time axis
    uint32_t crValueAxis = 0;   // the pane's axis colour of the graph's place
};

void WriteGraph(Archive& ar, const GraphRecord& graph)
{
    static const uint32_t kLines[6] = {0xFFFFFF, 0x00FFFF, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00};
    ar.U16(graph.nType);
    ar.U32(graph.bShowTimeAxis);
    ar.U32(1); // value axis
    ar.U32(1); // vertical grid
    ar.U32(1); // horizontal grid
    ar.U32(1); // frame
    ar.U32(1); // name label
    ar.U32(0); // value axis on the left
    ar.U32(0); // name label on the left
    ar.U32(0); // kept flags
    for (int i = 0; i < 3; i++)
        ar.U32(0); // calculation parameters
    for (uint32_t cr : kLines)
        ar.U32(cr);
    for (int i = 0; i < 6; i++)
        ar.U32(0); // line styles
    for (int i = 0; i < 6; i++)
        ar.U32(0); // reserved
    ar.U32(0x0000FF); // rising
    ar.U32(0x00FF00); // falling
    ar.U32(0xFFFFFF); // unchanged
    ar.U32(graph.crValueAxis);
    ar.U32(0xFFFFFF); // time axis
    ar.U8(1);         // rising bars filled
    ar.U8(1);         // falling bars filled
    ar.U32(0x7F7F);   // mark colour
    ar.U32(1);        // title line and legend
    ar.U8(1);         // linear scale
    ar.U8(0xFF);      // not an overlay
    ar.U32(0x000000); // background
    ar.U8(0);         // own scale
    ar.Count(0);      // overlays
    ar.U32(0);        // analysis line kinds
    for (int k = 0; k < 7; k++)
        ar.U32(0); // analysis lines of each kind
    ar.U32(0xFFFFFFFF); // no current line
    ar.U8(0xFF);        // of no kind
}

// The chart pane's page-file record: the day K-line of the goods with the
// volume chart below it, the goods, linked to the page's list.
void WriteChartPane(Archive& ar, long nGoods)
{
    ar.BeginObject("CGraphPane");
    ar.U32(1440); // period: days
    ar.U32(120);  // bars shown
    ar.Count(2);  // graphs
    GraphRecord kline;
    kline.nType = 110;
    kline.crValueAxis = 0xFFFFFF;
    ar.BeginObject("CKChart");
    WriteGraph(ar, kline);
    ar.U8(0xFF); // the pane's own goods, not an overlay
    ar.U16(uint32_t(nGoods));
    ar.U32(0x0000FF); // rising
    ar.U32(0x00FF00); // falling
    ar.U32(0xFFFFFF); // unchanged
    ar.U16(0);        // price decimals: taken from the goods when drawn
    GraphRecord volume;
    volume.nType = 108;
    volume.bShowTimeAxis = 1;
    volume.crValueAxis = 0x00FFFF;
    ar.BeginObject("CVolumeChart");
    WriteGraph(ar, volume);
    ar.Count(0); // extra graphs
    ar.Count(0);
    ar.Text(""); // goods group: none
    ar.U8(0);    // its key
    ar.U16(0);   // not a filter group
    ar.U16(0);   // not all stocks
    ar.Count(0); // no goods
    ar.U32(0);   // position in the group
    ar.U16(uint32_t(nGoods));
    ar.U8(1);  // linked
    ar.U32(0); // no cycling
}

uint32_t ReadU32(const Bytes& bytes, size_t nAt)
{
    return uint32_t(bytes[nAt]) | uint32_t(bytes[nAt + 1]) << 8 | uint32_t(bytes[nAt + 2]) << 16 |
           uint32_t(bytes[nAt + 3]) << 24;
}

void PutU32(Bytes& bytes, size_t nAt, uint32_t n)
{
    for (int i = 0; i < 4; i++)
        bytes[nAt + size_t(i)] = uint8_t(n >> (8 * i));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: MakeQuotePages TITLE-GROUPS QUOTE-PAGES EMPTY-PAGE OUTPUT-FOLDER\n";
        return 2;
    }
    const std::string strFolder = argv[4];
    std::map<std::string, TitleGroup> groups;
    std::vector<std::string> order;
    if (!ReadTitleGroups(argv[1], groups, order))
        return 1;

    // The title groups: one group list (CObList) of CTitleGroupItem.
    Archive titleFile;
    titleFile.BeginObject("CObList");
    titleFile.Count(order.size());
    for (const std::string& strName : order)
    {
        const TitleGroup& group = groups[strName];
        titleFile.BeginObject("CTitleGroupItem");
        titleFile.Text(group.strName);
        titleFile.Count(group.titles.size());
        for (long n : group.titles)
            titleFile.U16(uint32_t(n));
        titleFile.U8(uint32_t(group.nKey));
    }
    if (!WriteFile(strFolder + "/TitleGrp.dat", titleFile.m_bytes))
        return 1;

    // The empty page around its one empty pane.
    std::ifstream in(argv[3], std::ios::binary);
    const Bytes page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const char kEmpty[] = "\xFF\xFF\x00\x00\x0A\x00"
                                 "CEmptyPane";
    const size_t nEmpty = sizeof(kEmpty) - 1;
    size_t nAt = std::string::npos;
    for (size_t i = 0; i + nEmpty <= page.size(); i++)
        if (memcmp(&page[i], kEmpty, nEmpty) == 0)
        {
            nAt = i;
            break;
        }
    if (nAt == std::string::npos)
    {
        std::cerr << "MakeQuotePages: " << argv[3] << " holds no empty pane\n";
        return 1;
    }

    bool bOk = false;
    for (const std::string& line : ReadLines(argv[2], bOk))
    {
        std::vector<std::string> f = Split(line, '|');
        long nKey = 0;
        std::string strGoodsGroup;
        if ((f.size() != 5 && f.size() != 6) || f[0].empty() || f[0].find('/') != std::string::npos ||
            !ToGbk(f[1], strGoodsGroup) || strGoodsGroup.empty() || !Number(f[2], 1, 248, nKey))
            return Fail(argv[2], line, "a line is PAGE|GOODS GROUP|KEY|EXCHANGES|TITLE GROUP[|CHART GOODS]"), 1;
        std::vector<long> exchanges;
        for (const std::string& strExchange : Split(f[3], '+'))
        {
            long n = 0;
            if (!Number(strExchange, 0, 63, n))
                return Fail(argv[2], line, "an exchange is 0 to 63"), 1;
            exchanges.push_back(n);
        }
        auto it = groups.find(f[4]);
        if (exchanges.empty() || it == groups.end())
            return Fail(argv[2], line, "exchanges and a known title group are needed"), 1;
        long nChartGoods = -1;
        if (f.size() == 6 && !Number(f[5], 1, 65534, nChartGoods))
            return Fail(argv[2], line, "the chart goods is a goods id"), 1;
        // The page's object indexes start after its own (none before the panes).
        Archive pane;
        WriteQuotePane(pane, nKey, strGoodsGroup, exchanges, it->second);
        if (nChartGoods > 0)
            WriteChartPane(pane, nChartGoods);
        Bytes out(page.begin(), page.begin() + std::ptrdiff_t(nAt));
        out.insert(out.end(), pane.m_bytes.begin(), pane.m_bytes.end());
        out.insert(out.end(), page.begin() + std::ptrdiff_t(nAt + nEmpty), page.end());
        if (nChartGoods > 0)
        {
            // Before the panes: ... pane count, place size, pane size, object count;
            // after them the panes' styles (count, one each). Two panes share the place.
            const size_t nCount = nAt - 2, nPaneSize = nAt - 6, nPanes = nAt - 14;
            const size_t nStyles = nAt + pane.m_bytes.size();
            if (nAt < 14 || ReadU32(page, nPanes) != 1 || page[nCount] != 1 || page[nCount + 1] != 0 ||
                out.size() < nStyles + 6 || out[nStyles] != 1 || out[nStyles + 1] != 0)
                return Fail(argv[3], "", "is not a page of one place with one pane"), 1;
            const uint32_t dwStyle = ReadU32(out, nStyles + 2);
            const uint32_t nSize = ReadU32(page, nPaneSize);
            out[nStyles] = 2;
            out.insert(out.begin() + std::ptrdiff_t(nStyles + 6),
                       {uint8_t(dwStyle), uint8_t(dwStyle >> 8), uint8_t(dwStyle >> 16), uint8_t(dwStyle >> 24)});
            out[nCount] = 2;
            PutU32(out, nPanes, 2);
            PutU32(out, nPaneSize, nSize * 11 / 20); // the list a little wider than the chart
            const uint32_t nChart = nSize - nSize * 11 / 20;
            out.insert(out.begin() + std::ptrdiff_t(nPaneSize + 4),
                       {uint8_t(nChart), uint8_t(nChart >> 8), uint8_t(nChart >> 16), uint8_t(nChart >> 24)});
        }
        if (!WriteFile(strFolder + "/" + f[0] + ".pag", out))
            return 1;
    }
    if (!bOk)
        return Fail(argv[2], "", "cannot be read"), 1;
    return 0;
}
