#pragma once
// The information-server simulator at a fixed time and seed with the
// terminal's request manager pointed at it, for the tests that read its
// answers with the shared record structures.
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace outsidetest
{
// The records of a control answer ("OK " and their hex), none for a refusal.
template <class T>
std::vector<T> Records(const std::string& strAnswer)
{
    std::vector<T> records;
    if (strAnswer.compare(0, 3, "OK ") != 0)
        return records;
    const std::vector<BYTE> bytes = FromHex(strAnswer.substr(3));
    for (size_t i = 0; i + sizeof(T) <= bytes.size(); i += sizeof(T))
    {
        T record;
        memcpy(&record, bytes.data() + i, sizeof(T));
        records.push_back(record);
    }
    return records;
}

class InfoSimClientTest : public ::testing::Test
{
protected:
    InfoSimulator sim;
    std::unique_ptr<CNetRequestManager> manager;

    // The simulator at nNow (seconds since 1970) with seed 7 and the further options.
    void StartSim(INT32 nNow, const std::string& strOptions = "")
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        sim.Start("--now " + std::to_string(nNow) + " --seed 7" + (strOptions.empty() ? "" : " " + strOptions));
        manager = std::make_unique<CNetRequestManager>();
        manager->SetServerPara("127.0.0.1", sim.Port(), sim.PushPort());
        manager->SetPath("C:\\Quovex\\CFG\\zhang\\", "");
    }
    void TearDown() override
    {
        manager.reset();
        WSACleanup();
    }

    // The reply to one request, empty (and a failure) where the request fails.
    std::vector<BYTE> Request(const std::vector<BYTE>& request)
    {
        std::vector<BYTE> copy = request;
        char* pReply = nullptr;
        unsigned long nLength = 0;
        const int r = manager->SendReq(nullptr, reinterpret_cast<char*>(copy.data()),
                                       static_cast<unsigned long>(copy.size()), pReply, nLength, 20, 1);
        EXPECT_EQ(KELVORA_OK, r);
        if (r != KELVORA_OK)
            return {};
        return std::vector<BYTE>(pReply, pReply + nLength);
    }

    static void PutU16(std::vector<BYTE>& v, unsigned n)
    {
        v.push_back(static_cast<BYTE>(n));
        v.push_back(static_cast<BYTE>(n >> 8));
    }
};
} // namespace outsidetest
