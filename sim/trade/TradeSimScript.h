#pragma once
// The script of a simulator run: what the server sends, waits for and answers.
//
// One command a line, '#' starts a comment:
//   send TYPE [packet options]     send a packet now
//   on TYPE [packet options]       from now on, answer every packet of TYPE with this packet
//   recv [TYPE]                    wait for the next packet (of TYPE); others are handled meanwhile
//   handshake [flag=N]             send a server handshake (body byte 0 = N, default 1)
//   sleep MS
//   close                          close the connection
//   ignore TYPE                    from now on, answer nothing to packets of TYPE
//   garbage N [seed=S]             send N bytes of seeded noise, no packet
//   connection N|*                 the commands that follow run on the N-th
//                                  connection only (*: on every one, the default)
// Packet options:
//   lead=C | lead=0xNN   flags=N   result=N   state=C (header byte 38)   b47=N (header byte 47)
//   text="GBK text" | texthex=HEX   body=HEX | bodyfile=PATH | bodyfill=N:BYTE   badcrc
//   delay=MS (wait before sending)   split=N (send in N segments)   gap=MS (between segments)
//   textlen=N, bodylen=N (claim these lengths in the header, whatever follows)
// Texts in quotes are taken as the bytes of the script file (write it in GBK).
#include "TradeSimCodec.h"

#include <string>
#include <vector>

namespace tradesim
{
struct PacketSpec
{
    Packet packet;
    bool badChecksum = false;
    int delayMs = 0;
    int split = 1;
    int gapMs = 0;
    int textLength = -1; // header text length to claim; -1: the text's
    int bodyLength = -1; // header body length to claim; -1: the body's
};

struct Command
{
    enum Kind
    {
        Send,
        On,
        Recv,
        Handshake,
        Sleep,
        Close,
        Ignore,
        Garbage
    } kind = Send;
    int type = -1;      // Send, On, Recv (-1: any), Ignore; Garbage: the seed
    int value = 0;      // Sleep: milliseconds; Handshake: the flag byte; Garbage: the length
    int connection = 0; // runs on this connection only (1 the first); 0: on every one
    PacketSpec spec;    // Send, On
    int line = 0;
};

// Reads a script file; false with a message naming the line on a bad command.
bool LoadScript(const std::string& path, std::vector<Command>& commands, std::string& error);
bool ParseScript(const std::string& text, std::vector<Command>& commands, std::string& error);
}
