// Lookups of the goods manager: by goods id, by code and by pinyin initials,
// over 20,000 goods, with the same lookups over 2,000 goods beside them. By id
// and by code are hash lookups: their warm figures (the same goods again and
// again) are the same at both sizes; the random figures differ only by the
// processor's cache misses of the larger table.
#include "BenchResult.h"
#include "GoodsManager.h"
#include "PinyinInitials.h"

#include <algorithm>
#include <chrono>
#include <ctype.h>
#include <random>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace
{
// First- and second-level GB2312 characters for names.
std::string RandomChar(std::mt19937& random)
{
    // Lead bytes 0xB0 to 0xF7 with trail bytes 0xA1 to 0xFE span the GB2312 hanzi rows, 94
    // characters to a row.
    std::uniform_int_distribution<int> lead(0xB0, 0xF7);
    std::uniform_int_distribution<int> trail(0xA1, 0xFE);
    int nLead = lead(random);
    int nTrail = trail(random);
    // Row 0xD7 ends at 0xF9, and the five codes after it are unassigned. Drawing 0xD7 0xFC, for
    // example, gives 0xD7 0xF9.
    if (nLead == 0xD7 && nTrail > 0xF9)
        nTrail = 0xF9;
    return std::string{char(nLead), char(nTrail)};
}

// The vectors don't run in parallel: ids and codes are each shuffled on their own, and patterns
// skips some goods, so one index means a different goods in each.
struct Table
{
    std::vector<CGoodsMainInfo> records;
    std::vector<WORD> ids;
    struct Code
    {
        char szCode[16];
    };
    std::vector<Code> codes;
    std::vector<std::string> patterns;
};

// Builds the goods and their lookup keys from one generator, so the same count and seed repeat the
// same table. nCount must not exceed 65,535, the number of ids to hand out.
Table MakeTable(int nCount, unsigned nSeed)
{
    std::mt19937 random(nSeed);
    Table table;
    std::vector<WORD> allIds(65535);
    for (int i = 0; i < 65535; ++i)
        allIds[i] = WORD(i);
    // Taking the first nCount entries of a shuffled list gives distinct ids scattered over the
    // range 0 to 65534, with no check for duplicates.
    std::shuffle(allIds.begin(), allIds.end(), random);
    std::uniform_int_distribution<int> nameChars(2, 6);
    for (int i = 0; i < nCount; ++i)
    {
        CGoodsMainInfo info;
        info.m_wGoodsId = allIds[i];
        std::string strName;
        int nChars = nameChars(random);
        for (int c = 0; c < nChars; ++c)
            strName += RandomChar(random);
        memcpy(info.m_szName, strName.data(), strName.size());
        char szCode[16];
        // The five-digit number alone makes the code unique; the letters vary its start. i = 27
        // gives "BB00027" and i = 701 gives "ZA00701".
        snprintf(szCode, sizeof(szCode), "%c%c%05d", 'A' + i % 26, 'A' + (i / 26) % 26, i);
        memcpy(info.m_szCode, szCode, strlen(szCode));
        info.m_byExchange = BYTE(i % 40);
        table.records.push_back(info);
        table.ids.push_back(info.m_wGoodsId);
        // Looked up in lower case, as typed.
        for (char* p = szCode; *p != '\0'; ++p)
            *p = char(tolower(*p));
        Table::Code code;
        memcpy(code.szCode, szCode, sizeof(szCode));
        table.codes.push_back(code);
        // Three initials out of the middle of the name.
        CPinyinInitials initials(info.m_szName, sizeof(info.m_szName));
        std::string strInitials = initials.GetText();
        // substr(1, 3) yields three letters only from four or more: "abcd" gives "bcd". Goods with
        // shorter initials add no pattern.
        if (strInitials.size() >= 4)
            table.patterns.push_back(strInitials.substr(1, 3));
    }
    // Without the shuffle the lookups would walk the goods in the order they were loaded, which
    // would favour the cache.
    std::shuffle(table.ids.begin(), table.ids.end(), random);
    std::shuffle(table.codes.begin(), table.codes.end(), random);
    return table;
}

// Calls function once; the function must itself do nCount operations. Its loop and index
// arithmetic are part of the figure: 4,000,000 lookups in 20 ms come out as 5 ns each.
template <class Function>
double NanosecondsPer(long nCount, Function function)
{
    auto start = std::chrono::steady_clock::now();
    function();
    auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count() / double(nCount);
}

// Every lookup adds something from its result to nCheck, so the compiler can't drop the work being
// timed.
void Measure(int nGoods, unsigned long& nCheck)
{
    Table table = MakeTable(nGoods, 20091u + unsigned(nGoods));
    CGoodsManager manager;
    manager.SetAllGoods(table.records.data(), WORD(table.records.size()));

    // Random goods over the whole table, and the same 64 goods again and again
    // (everything in the processor's cache): the cost of the lookup itself.
    const long nIdLookups = 4000000;
    double fById = NanosecondsPer(nIdLookups,
                                  [&]
                                  {
                                      // The ids come from the loaded records, so the result is
                                      // used without a null test. With 20,000 goods each id is
                                      // looked up 200 times.
                                      size_t n = table.ids.size();
                                      for (long i = 0; i < nIdLookups; ++i)
                                          nCheck +=
                                              BYTE(manager.GetGoodsMainInfo(table.ids[size_t(i) % n])->m_szName[0]);
                                  });
    double fByIdWarm =
        NanosecondsPer(nIdLookups,
                       [&]
                       {
                           // Needs at least 64 goods. The ids are already shuffled, so these 64
                           // are a random pick.
                           for (long i = 0; i < nIdLookups; ++i)
                               nCheck += BYTE(manager.GetGoodsMainInfo(table.ids[size_t(i) % 64])->m_szName[0]);
                       });
    const long nCodeLookups = 2000000;
    double fByCode = NanosecondsPer(nCodeLookups,
                                    [&]
                                    {
                                        size_t n = table.codes.size();
                                        for (long i = 0; i < nCodeLookups; ++i)
                                        {
                                            CGoodsMainInfo* pInfo = NULL;
                                            nCheck +=
                                                manager.FindGoodsByCode(table.codes[size_t(i) % n].szCode, &pInfo);
                                            // Reading the id through the pointer makes the
                                            // record's own memory access part of the cost.
                                            nCheck += pInfo->m_wGoodsId;
                                        }
                                    });
    double fByCodeWarm = NanosecondsPer(nCodeLookups,
                                        [&]
                                        {
                                            for (long i = 0; i < nCodeLookups; ++i)
                                            {
                                                CGoodsMainInfo* pInfo = NULL;
                                                nCheck +=
                                                    manager.FindGoodsByCode(table.codes[size_t(i) % 64].szCode, &pInfo);
                                                nCheck += pInfo->m_wGoodsId;
                                            }
                                        });
    // The first search makes the manager's initials index; it is not timed.
    WORD wFirst = 0;
    // Needs at least one pattern in the table.
    manager.FindGoodsBySpell(table.patterns[0].c_str(), &wFirst);
    const long nSpellLookups = 300;
    double fBySpell =
        NanosecondsPer(nSpellLookups,
                       [&]
                       {
                           size_t n = table.patterns.size();
                           for (long i = 0; i < nSpellLookups; ++i)
                           {
                               WORD wCount = 0;
                               // Stepping by the prime 7919 spreads the searches over the patterns
                               // and repeats none before all are used, unless n is a multiple of
                               // it. With n = 2000 the indexes start 0, 1919, 1838.
                               manager.FindGoodsBySpell(table.patterns[size_t(i) * 7919 % n].c_str(), &wCount);
                               nCheck += wCount;
                           }
                       });
    printf("goods_by_id_warm_%d: %.1f ns\n", nGoods, fByIdWarm);
    printf("goods_by_code_warm_%d: %.1f ns\n", nGoods, fByCodeWarm);
    printf("goods_by_id_%d: %.1f ns\n", nGoods, fById);
    printf("goods_by_code_%d: %.1f ns\n", nGoods, fByCode);
    printf("goods_by_pinyin_%d: %.0f ns\n", nGoods, fBySpell);
}
}

int main()
{
    unsigned long nCheck = 0;
    Measure(20000, nCheck);
    Measure(2000, nCheck);
    // Printing the sum makes the lookups' results observable; stderr keeps it out of the figures
    // on stdout.
    fprintf(stderr, "check: %lu\n", nCheck);
    return bench::ExitCode();
}
