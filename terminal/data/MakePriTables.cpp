// Build tool (runs on the build machine): writes the system layouts of the
// formatted price table from their readable description.
//   MakePriTables <PriTables.txt> <output folder>
// Each "table" of the description becomes <output>/<name> and
// <output>/Sys<name> in the layout file form: row count, column count, two
// reserved words, colour (32-bit little-endian each), 400 cells of column,
// row, item id (32-bit each), value flag (1 byte) and name (8 bytes, GBK),
// then the horizontal and the vertical line flags (16-bit count, one byte
// each).
#include <iconv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Parses the description into a list of tables, then turns each one into a byte image and writes
// it under two names. Each item name in a row becomes two neighbouring cells with the same id and
// name, which differ only in the value flag. Names are matched in UTF-8 against the item list and
// converted to GBK only for the output. The whole description is read before anything is written,
// and an error found on the way ends the program through Fail.
struct Item
{
    const char* pszName; // UTF-8 here
    int nId;
};
// The include supplies PRITABLE_ITEM lines, and the macro turns each into one entry. It must be
// defined before the include.
const Item ITEMS[] = {
#define PRITABLE_ITEM(name, id) {name, id},
#include "../charts/PriTableItems.inc"
#undef PRITABLE_ITEM
};

const int MAX_ROWS = 50;
const int MAX_COLUMNS = 8;
// Equals MAX_ROWS times MAX_COLUMNS, so a table that passes the size check in Build cannot index
// past the cells.
const int MAX_CELLS = 400;

struct Cell
{
    // The zeros matter: cells that Build does not fill are still written out with these values.
    int nColumn = 0, nRow = 0, nId = 0, nValue = 0;
    std::string strName; // GBK
};

struct Table
{
    std::string strFile;
    uint32_t crColor = 0;
    std::vector<std::vector<std::string>> rows; // item names, UTF-8
};

// Does not return, so callers need no error path after it.
[[noreturn]] void Fail(const std::string& strWhy)
{
    std::cerr << "MakePriTables: " << strWhy << "\n";
    exit(1);
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Converts the whole string or ends the program; a character that GBK lacks is not replaced.
std::string ToGbk(const std::string& strUtf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == (iconv_t)-1)
        Fail("no UTF-8 to GBK conversion");
    std::vector<char> in(strUtf8.begin(), strUtf8.end());
    // GBK takes at most two bytes per character, so twice the input length is enough.
    std::vector<char> out(in.size() * 2 + 4);
    char* pIn = in.data();
    char* pOut = out.data();
    size_t nIn = in.size(), nOut = out.size();
    if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == (size_t)-1)
        Fail("cannot convert \"" + strUtf8 + "\" to GBK");
    iconv_close(cd);
    // iconv has moved pOut past the last byte written, so the difference is the result's length.
    return std::string(out.data(), pOut - out.data());
}

// The match is exact, blanks included. The result points into ITEMS and is not to be freed.
const Item* FindItem(const std::string& strName)
{
    for (const Item& item : ITEMS)
        if (strName == item.pszName)
            return &item;
    return nullptr;
}

// Lowest byte first, whatever the machine's byte order: 400 (0x190) becomes 90 01 00 00.
void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((char)((v >> (8 * i)) & 0xFF));
}

// The image is 20 header bytes, 400 cells of 21 bytes and the two line lists. A table of 10 rows
// and 8 columns gives 20 + 8400 + 13 + 11 = 8444 bytes.
std::string Build(const Table& table)
{
    int nRows = (int)table.rows.size();
    int nColumns = 0;
    // The longest row sets the width for the whole table, at two columns a name, so a row can hold
    // at most four names.
    for (const auto& row : table.rows)
        nColumns = std::max<int>(nColumns, 2 * (int)row.size());
    if (nRows > MAX_ROWS || nColumns > MAX_COLUMNS)
        Fail(table.strFile + ": more than 50 rows or 8 columns");
    std::vector<Cell> cells(MAX_CELLS);
    for (int r = 0; r < nRows; r++)
    {
        for (int c = 0; c < nColumns; c++)
        {
            // Cells are packed by the table's own width, not by MAX_COLUMNS: with 6 columns, row 2
            // column 1 is cell 13.
            Cell& cell = cells[r * nColumns + c];
            cell.nRow = r;
            cell.nColumn = c;
            size_t nPair = (size_t)c / 2;
            // A row shorter than the widest keeps its row and column numbers here, with id 0 and
            // no name.
            if (nPair >= table.rows[r].size())
                continue;
            const Item* pItem = FindItem(table.rows[r][nPair]);
            if (pItem == nullptr)
                Fail(table.strFile + ": \"" + table.rows[r][nPair] + "\" is no item");
            cell.nId = pItem->nId;
            // Columns 0 and 1 both show the first name of the row, with flags 0 and 1; columns 2
            // and 3 show the second.
            cell.nValue = c % 2;
            cell.strName = ToGbk(pItem->pszName);
            // Seven bytes leave room for a closing zero in the 8-byte field.
            if (cell.strName.size() > 7)
                Fail(table.strFile + ": a name longer than 7 bytes");
        }
    }
    std::string out;
    Put32(out, (uint32_t)nRows);
    Put32(out, (uint32_t)nColumns);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, table.crColor);
    for (const Cell& cell : cells)
    {
        Put32(out, (uint32_t)cell.nColumn);
        Put32(out, (uint32_t)cell.nRow);
        Put32(out, (uint32_t)cell.nId);
        out.push_back((char)cell.nValue);
        std::string strName = cell.strName;
        strName.resize(8, '\0');
        out += strName;
    }
    // n rows have n + 1 lines around and between them, and columns likewise. All are switched on:
    // 3 rows give the count 4 and four bytes of 1.
    for (int nLines : {nRows + 1, nColumns + 1})
    {
        out.push_back((char)(nLines & 0xFF));
        out.push_back((char)((nLines >> 8) & 0xFF));
        out.append((size_t)nLines, '\1');
    }
    return out;
}

void Write(const std::string& strPath, const std::string& data)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(data.data(), (std::streamsize)data.size());
    // A failed open leaves the stream in a failed state, so this one test covers both opening and
    // writing.
    if (!file)
        Fail("cannot write " + strPath);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        Fail("usage: MakePriTables <PriTables.txt> <output folder>");
    std::ifstream input(argv[1]);
    if (!input)
        Fail(std::string("cannot read ") + argv[1]);
    std::vector<Table> tables;
    std::string strLine;
    while (std::getline(input, strLine))
    {
        std::string strText = Trim(strLine);
        if (strText.empty() || strText[0] == '#')
            continue;
        // Opens a new table; the color and row lines that follow belong to it until the next such
        // line.
        if (strText.compare(0, 6, "table ") == 0)
        {
            tables.push_back(Table());
            tables.back().strFile = Trim(strText.substr(6));
            continue;
        }
        if (tables.empty())
            Fail("a line before the first table: " + strText);
        if (strText.compare(0, 6, "color ") == 0)
        {
            // Base 0 accepts decimal as well as hexadecimal with 0x: 0x0000FF gives 255.
            tables.back().crColor = (uint32_t)strtoul(Trim(strText.substr(6)).c_str(), nullptr, 0);
            continue;
        }
        // Names keep their inner blanks: only the blanks around a bar go.
        std::vector<std::string> row;
        // Splits the untrimmed line, so blanks that are part of a name survive: "A |  B" gives "A"
        // and " B".
        size_t nStart = 0;
        while (true)
        {
            size_t nBar = strLine.find('|', nStart);
            std::string strName = strLine.substr(nStart, nBar == std::string::npos ? std::string::npos : nBar - nStart);
            // A single blank on each side of a bar belongs to the bar.
            while (!strName.empty() && (strName.back() == '\r' || strName.back() == '\n'))
                strName.pop_back();
            if (nStart > 0 && !strName.empty() && strName[0] == ' ')
                strName.erase(0, 1);
            // Only a name followed by a bar loses a closing blank; the last name on the line keeps
            // its own.
            if (nBar != std::string::npos && !strName.empty() && strName.back() == ' ')
                strName.pop_back();
            row.push_back(strName);
            if (nBar == std::string::npos)
                break;
            nStart = nBar + 1;
        }
        tables.back().rows.push_back(row);
    }
    // Tables are built and written one at a time, so an error in a later table leaves the earlier
    // files in place.
    for (const Table& table : tables)
    {
        std::string data = Build(table);
        Write(std::string(argv[2]) + "/" + table.strFile, data);
        Write(std::string(argv[2]) + "/Sys" + table.strFile, data);
    }
    return 0;
}
