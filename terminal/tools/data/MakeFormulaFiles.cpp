// Build tool of this machine: writes the formula store's shipped files from
// their readable tables (GBK texts):
//   MakeFormulaFiles <classes> <functions> <formulas> <output folder>
// gives Funclass.dat, Fun.dat (each closed by a zero record), Fun2.dat
// ("TRUE" and its NUL) and SelfIndex.dat (the system formulas, scrambled).
// Its own record writer: the layouts are written down in the store's
// SelfFormulaFiles.cpp and common/FormulaRecord.h.
#include "../FormulaScramble.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Sizes on disk, equal to the sum of the fields written below: a class is 1 + 31 bytes, a function
// 2 + 1 + 17 + 51 + 1025. A changed field must keep these sums.
const size_t CLASS_RECORD = 32;
const size_t FUNCTION_RECORD = 1096;
const size_t FORMULA_RECORD = 2406;

// Ends the program with exit code 1, so callers need no error path. Files written before the
// failure stay in the output folder.
[[noreturn]] void Fail(const std::string& strWhy)
{
    fprintf(stderr, "MakeFormulaFiles: %s\n", strWhy.c_str());
    exit(1);
}

std::vector<std::string> ReadLines(const char* pszPath)
{
    // Opened in binary so the GBK bytes arrive unchanged; the CR of a CRLF line end is therefore
    // removed by hand below.
    std::ifstream file(pszPath, std::ios::binary);
    if (!file)
        Fail(std::string("cannot read ") + pszPath);
    std::vector<std::string> lines;
    std::string strLine;
    while (std::getline(file, strLine))
    {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        // Only truly empty lines and those with # as the first character are skipped; a line of
        // blanks is passed on.
        if (strLine.empty() || strLine[0] == '#')
            continue;
        lines.push_back(strLine);
    }
    return lines;
}

// A text into a field of nSize bytes; it must leave room for its NUL.
void PutText(std::vector<uint8_t>& record, size_t nAt, size_t nSize, const std::string& strText)
{
    // The NUL itself is not written: it comes from the zero-filled record, so a 17-byte field
    // takes at most 16 bytes of text.
    if (strText.size() + 1 > nSize)
        Fail("text too long for its field: " + strText);
    memcpy(&record[nAt], strText.data(), strText.size());
}

void PutU16(std::vector<uint8_t>& record, size_t nAt, int nValue)
{
    // Low byte first, whatever the machine: 300 is stored as 2C 01. Only the low 16 bits are kept,
    // and -1 becomes FF FF.
    record[nAt] = uint8_t(nValue & 0xFF);
    record[nAt + 1] = uint8_t((nValue >> 8) & 0xFF);
}

void WriteFile(const std::string& strPath, const std::vector<uint8_t>& data)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // Also catches a file that could not be opened, since the write then does nothing and the
    // stream stays failed.
    if (!file)
        Fail("cannot write " + strPath);
}

// Cuts at the first nFields - 1 separators only; the last field keeps the rest of the line,
// separators included. With a blank and 2 fields, "3 a b" gives "3" and "a b".
std::vector<std::string> Split(const std::string& strLine, char cSeparator, size_t nFields)
{
    std::vector<std::string> fields;
    size_t nStart = 0;
    while (fields.size() + 1 < nFields)
    {
        size_t nEnd = strLine.find(cSeparator, nStart);
        if (nEnd == std::string::npos)
            Fail("too few fields: " + strLine);
        fields.push_back(strLine.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    fields.push_back(strLine.substr(nStart));
    return fields;
}

std::vector<uint8_t> MakeClasses(const char* pszPath)
{
    std::vector<uint8_t> data;
    for (const std::string& strLine : ReadLines(pszPath))
    {
        std::vector<std::string> fields = Split(strLine, ' ', 2);
        std::vector<uint8_t> record(CLASS_RECORD, 0);
        record[0] = uint8_t(atoi(fields[0].c_str()));
        PutText(record, 1, 31, fields[1]);
        data.insert(data.end(), record.begin(), record.end());
    }
    // The added 32 zero bytes are the closing record, written even when the table has no lines.
    data.resize(data.size() + CLASS_RECORD, 0);
    return data;
}

std::vector<uint8_t> MakeFunctions(const char* pszPath)
{
    std::vector<uint8_t> data;
    for (const std::string& strLine : ReadLines(pszPath))
    {
        // The fifth field may itself contain the | character, because splitting stops before it.
        std::vector<std::string> fields = Split(strLine, '|', 5);
        std::vector<uint8_t> record(FUNCTION_RECORD, 0);
        PutU16(record, 0, atoi(fields[0].c_str()));
        record[2] = uint8_t(atoi(fields[1].c_str()));
        PutText(record, 3, 17, fields[2]);
        PutText(record, 20, 51, fields[3]);
        PutText(record, 71, 1025, fields[4]);
        data.insert(data.end(), record.begin(), record.end());
    }
    data.resize(data.size() + FUNCTION_RECORD, 0);
    return data;
}

// The kind is also byte 11 of the record; this copy lets MakeFormulaImage group the records
// without reading them back.
struct Formula
{
    int nKind = 0;
    std::vector<uint8_t> record = std::vector<uint8_t>(FORMULA_RECORD, 0);
};

// Reads the table as blocks: "formula" opens one, "param" and "text" lines fill it, "end" closes
// it. The records are then written grouped by kind, in table order within a kind, behind a header
// of counts.
std::vector<uint8_t> MakeFormulaImage(const char* pszPath)
{
    std::vector<Formula> formulas;
    Formula* pCurrent = nullptr;
    int nParams = 0;
    std::string strText;
    for (const std::string& strLine : ReadLines(pszPath))
    {
        std::istringstream words(strLine);
        std::string strWord;
        words >> strWord;
        if (strWord == "formula")
        {
            formulas.emplace_back();
            // Taken again after each emplace_back, because a growing vector may move its elements
            // and leave an older pointer dangling.
            pCurrent = &formulas.back();
            std::string strName, strDescription;
            words >> pCurrent->nKind >> strName;
            // Skips the blanks before the description and takes the rest of the line, so blanks
            // inside it are kept.
            std::getline(words >> std::ws, strDescription);
            PutText(pCurrent->record, 0, 11, strName);
            pCurrent->record[11] = uint8_t(pCurrent->nKind);
            PutText(pCurrent->record, 1125, 256, strDescription);
            pCurrent->record[2405] = 1; // delivered with the system
            nParams = 0;
            strText.clear();
        }
        else if (pCurrent == nullptr)
            Fail("a line outside a formula: " + strLine);
        else if (strWord == "param")
        {
            if (nParams >= 4)
                Fail("more than four parameters");
            std::string strName;
            int nValue = 0, nLower = 0, nUpper = 0, nStep = 0;
            words >> strName >> nValue >> nLower >> nUpper >> nStep;
            if (!words)
                Fail("bad parameter line: " + strLine);
            // The line gives value, lower, upper, step, but the record holds four names and then
            // four each of lower, upper, value and step. The second parameter (nParams 1) has its
            // name at 1058, lower at 1094, upper at 1102, value at 1110 and step at 1118.
            PutText(pCurrent->record, 1047 + size_t(nParams) * 11, 11, strName);
            PutU16(pCurrent->record, 1092 + size_t(nParams) * 2, nLower);
            PutU16(pCurrent->record, 1100 + size_t(nParams) * 2, nUpper);
            PutU16(pCurrent->record, 1108 + size_t(nParams) * 2, nValue);
            PutU16(pCurrent->record, 1116 + size_t(nParams) * 2, nStep);
            nParams++;
        }
        else if (strWord == "text")
        {
            std::string strStatement;
            std::getline(words >> std::ws, strStatement);
            // The separator goes between statements only: A and B become "A;\r\nB", with nothing
            // after the last.
            strText += (strText.empty() ? "" : ";\r\n") + strStatement;
        }
        else if (strWord == "end")
        {
            // The collected text reaches the record only here, at most 1023 bytes with its
            // separators. With pCurrent cleared, any line but a new "formula" fails.
            PutText(pCurrent->record, 23, 1024, strText);
            pCurrent = nullptr;
        }
        else
            Fail("unknown line: " + strLine);
    }
    // Five 16-bit counts. The loop fills those of kinds 0 to 3 at offsets 0, 2, 4 and 6; the last
    // stays 0.
    std::vector<uint8_t> image(10, 0);
    for (int nKind = 0; nKind < 4; nKind++)
    {
        int nCount = 0;
        for (const Formula& formula : formulas)
        {
            if (formula.nKind != nKind)
                continue;
            image.insert(image.end(), formula.record.begin(), formula.record.end());
            nCount++;
        }
        PutU16(image, size_t(nKind) * 2, nCount);
    }
    // No trading conditions.
    return image;
}

// Works in place in two passes: each byte is XORed with the repeating key, and the first also with
// the mask, then each byte with the already changed one before it. Bytes 1, 2, 4 after the first
// pass become 1, 3, 7. Undoing it needs the reverse order: the chain first, from the last byte
// backwards, then mask and key.
void Scramble(std::vector<uint8_t>& data)
{
    if (data.empty())
        return;
    for (size_t i = 0; i < data.size(); i++)
        data[i] ^= uint8_t(FORMULA_SCRAMBLE_KEY[i % FORMULA_SCRAMBLE_KEY_LENGTH]);
    data[0] ^= FORMULA_SCRAMBLE_MASK;
    for (size_t i = 1; i < data.size(); i++)
        data[i] ^= data[i - 1];
}
}

int main(int argc, char** argv)
{
    // Five counts the program name along with the four arguments.
    if (argc != 5)
        Fail("usage: MakeFormulaFiles <classes> <functions> <formulas> <output folder>");
    const std::string strOut = std::string(argv[4]) + "/";
    WriteFile(strOut + "Funclass.dat", MakeClasses(argv[1]));
    WriteFile(strOut + "Fun.dat", MakeFunctions(argv[2]));
    WriteFile(strOut + "Fun2.dat", {'T', 'R', 'U', 'E', 0});
    std::vector<uint8_t> image = MakeFormulaImage(argv[3]);
    // Only this file is scrambled, and the whole image at once, header included, because each byte
    // depends on those before it.
    Scramble(image);
    WriteFile(strOut + "SelfIndex.dat", image);
    return 0;
}
