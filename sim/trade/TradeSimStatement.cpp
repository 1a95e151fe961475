/*
 * Makes up a daily settlement statement as GBK text and packs it into a zip archive held in
 * memory. The figures come from the customer number and the date through one small seed, so the
 * same pair gives the same text again. The date check is separate from the text builder, which
 * takes its date as given, so a caller has to run the check first. The zip step takes finished
 * text, works through a temporary file and hands back the archive's bytes in a string.
 */
#include "TradeSimStatement.h"

#include "TradeSimAccount.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <minizip/zip.h>

std::string StatementToday()
{
    // Shifting the clock and then reading it as UTC makes the result independent of the host's
    // time zone: 17:00 UTC on 1 May gives 2 May.
    const time_t now = time(nullptr) + 8 * 3600; // Beijing time
    struct tm t;
    gmtime_r(&now, &t);
    char buffer[16];
    strftime(buffer, sizeof(buffer), "%Y%m%d", &t);
    return buffer;
}

bool IsStatementDate(const std::string& date)
{
    if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int year = atoi(date.substr(0, 4).c_str());
    const int month = atoi(date.substr(4, 2).c_str());
    const int day = atoi(date.substr(6, 2).c_str());
    // February is allowed 29 days here; the leap-year test below turns away 29 February in other
    // years.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 2000 || month < 1 || month > 12 || day < 1 || day > days[month - 1])
        return false;
    if (month == 2 && day == 29 && !(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)))
        return false;
    // Both texts are eight digits with the year first, so text order is date order.
    return date <= StatementToday();
}

std::string StatementText(const std::string& customer, const std::string& date)
{
    std::string text;
    auto line = [&text](const std::string& utf8) { text += tradesim::Gbk(utf8) + "\r\n"; };
    line("                         客户交易结算日报");
    line("客户号：" + customer + "        日期：" + date);
    line("");
    line("------------------------------------------------------------------------------------------------");
    line("上日结存        当日出入金      平仓盈亏        手续费          当日结存        客户权益        保证金占用   "
         "   可用资金        风险度");
    // Date 20250102 gives 91 and customer 1001 gives 22, so the seed is 113 and the opening
    // balance 500000 + 11300 = 511300.00.
    const int seed = atoi(date.c_str()) % 97 + atoi(customer.c_str()) % 89;
    char buffer[512];
    snprintf(buffer, sizeof(buffer), "%-15.2f %-15.2f %-15.2f %-15.2f %-15.2f %-15.2f %-15.2f %-15.2f %.2f%%",
             500000.0 + seed * 100, 0.0, 1200.0 - seed, 35.5 + seed % 7, 501164.5 + seed * 99, 503000.0 + seed,
             120000.0 + seed * 10, 383000.0 - seed, 23.86 + seed % 10);
    line(buffer);
    line("");
    line("成交记录");
    line("成交日期 交易所 品种 合约 买卖 投机套保 成交价 手数 成交额 开平 手续费 平仓盈亏");
    for (int i = 0; i < 60; i++)
    {
        // Every third row from row 0 opens a position and carries no profit; the others close one,
        // with a profit of -125 to 125 (row 1: 25 * (1 - 5) = -100.00).
        snprintf(buffer, sizeof(buffer), "%s 上期所 铜 cu2607 %s 投机 %d %d %d %s %.2f %.2f", date.c_str(),
                 i % 2 == 0 ? "买" : "卖", 70120 + (i * 13 + seed) % 300, 1 + i % 9, (70120 + i) * 5 * (1 + i % 9),
                 i % 3 == 0 ? "开仓" : "平仓", 5.5 * (1 + i % 9), i % 3 == 0 ? 0.0 : 25.0 * (i % 11 - 5));
        line(buffer);
    }
    // A long run of Chinese without a blank, as notes come from the back office.
    std::string note = "风险提示：";
    for (int i = 0; i < 12; i++)
        note += "期货交易风险较大请客户审慎评估自身风险承受能力合理控制持仓规模并及时关注保证金变化";
    line(note);
    // Appended without the line helper, so no CR LF follows and the next heading starts right
    // after the form feed.
    text += "\f";
    line("                         持仓汇总");
    line("合约 买持仓 买均价 卖持仓 卖均价 昨结算 今结算 持仓盈亏 保证金占用 投机套保");
    for (int i = 0; i < 20; i++)
    {
        // The contract months run from 07 to 12 and then start again, so the 20 rows repeat
        // contracts.
        snprintf(buffer, sizeof(buffer), "cu26%02d %d %d.00 %d %d.00 70100 70180 %d.00 %d.00 投机", 7 + i % 6, i % 5,
                 70000 + i * 10, (i + 2) % 4, 70100 + i * 5, (i - 10) * 400, 35000 + i * 1000);
        line(buffer);
    }
    line("");
    line("本结算单如有疑问请于下一交易日开市前向本公司提出，逾期视为认可。");
    return text;
}

bool ZipStatement(const std::string& text, const std::string& memberName, std::string& archive, std::string& error)
{
    // mkstemp writes the chosen name over the X's, so this must be a writable array.
    char path[] = "/tmp/tradesim-statement-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
    {
        error = "no temporary file";
        return false;
    }
    close(fd);
    bool ok = false;
    zipFile zip = zipOpen64(path, APPEND_STATUS_CREATE);
    if (zip == nullptr)
        error = "zipOpen64 failed";
    else
    {
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip(zip, memberName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK)
            error = "zipOpenNewFileInZip failed";
        else
        {
            ok = zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())) == ZIP_OK;
            // The close call stands left of && so that it runs even after a failed write.
            ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
            if (!ok)
                error = "writing the member failed";
        }
        // The archive is closed on failure too, but an earlier error keeps its own text.
        if (zipClose(zip, nullptr) != ZIP_OK && ok)
        {
            ok = false;
            error = "zipClose failed";
        }
    }
    if (ok)
    {
        // Read back only after zipClose, which writes the central directory at the end of the
        // archive.
        std::ifstream in(path, std::ios::binary);
        archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ok = !archive.empty();
    }
    unlink(path);
    return ok;
}
