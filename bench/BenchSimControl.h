#pragma once
// The information simulator's control channel, for the benchmarks that drive it.
#include "Dravenko.h"

#include <string.h>

#include <string>

namespace bench
{
// The control channel of the information simulator: one command, one answer.
class CSimControl
{
public:
    bool Open(int nPort)
    {
        LINK_FRAME frame;
        return m_link.Connect("127.0.0.1", nPort, 5000) && m_link.SendHello(LINK_CHANNEL_CONTROL, nullptr, 0) &&
               m_link.ReceiveFrame(frame, 5000) == 1 && frame.byType == LINK_FRAME_WELCOME;
    }
    std::string Command(const std::string& strCommand)
    {
        LINK_FRAME frame;
        if (!m_link.SendFrame(LINK_FRAME_CONTROL, 0, 1, strCommand.data(), static_cast<DWORD>(strCommand.size())) ||
            m_link.ReceiveFrame(frame, 10000) != 1)
            return "ERR";
        return std::string(reinterpret_cast<const char*>(frame.pPayload), frame.dwLength);
    }

private:
    CDravenko m_link;
};

// The login block a push link gives the simulator: user "bench", password
// "pw", version 219 and the push flag.
inline void FillPushLoginBlock(char (&block)[180])
{
    memset(block, 0, sizeof(block));
    strcpy(block, "bench");
    strcpy(block + 32, "pw");
    block[64] = static_cast<char>(219);
    block[107] = 1;
}
} // namespace bench
