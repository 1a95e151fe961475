#pragma once
// The link between the request library (Kelvora), the receive library (Hollivar)
// and the information server: a TCP stream of frames, little-endian.
//
// Frame = 12-byte header + payload:
//   0  u8   'Q'
//   1  u8   'L'
//   2  u8   frame type, LINK_FRAME_...
//   3  u8   flags: the status of WELCOME and REPLY frames, else 0
//   4  u32  sequence: the request number that a REPLY answers; 0 elsewhere
//   8  u32  payload length, at most LINK_MAX_PAYLOAD
//  12  payload
// A header with another magic or a longer payload, or a stream that ends inside
// a frame, is a broken stream: the receiver drops the connection.
//
// Conversation: the client opens with HELLO and waits for WELCOME (flags 0:
// accepted; anything else: refused, the payload a GBK reason text, and the
// server closes). Then
//   request channel: REQUEST frames (sequence = a request number the client
//     chooses, not 0; payload = the request buffer: kind, sub-kind, body), each
//     answered by one REPLY frame with the same sequence: flags 0 and the reply
//     buffer as payload (kind, sub-kind, 2 bytes, u32 total length, 2 bytes,
//     payload from byte 10), or flags LINK_REPLY_LOST and no payload when the
//     server lost the answer. Replies may come in any order.
//   push channel: PUSH frames from the server, one packet each (u8 class,
//     u8 type, 2 bytes, u32 body length, 2 bytes, body from byte 10).
//   control channel (simulator only): CONTROL text lines, each answered by one
//     CONTROL_ANSWER text.
// HEARTBEAT frames (empty) may come in either direction at any time and only
// show that the peer is alive.
//
// HELLO payload: u8 channel (LINK_CHANNEL_...), u8 LINK_VERSION, 2 zero bytes,
// then for the request channel the user id (32 bytes, zero-padded), for the push
// channel the 180-byte login block, for the control channel nothing.
#include "FrameworkDefs.h"
#include "BoundedReader.h"

const BYTE LINK_MAGIC_0 = 'Q';
const BYTE LINK_MAGIC_1 = 'L';
const BYTE LINK_VERSION = 1;
const DWORD LINK_HEADER_SIZE = 12;
const DWORD LINK_MAX_PAYLOAD = 16 * 1024 * 1024;

const BYTE LINK_FRAME_HELLO = 0x01;
const BYTE LINK_FRAME_REQUEST = 0x02;
const BYTE LINK_FRAME_HEARTBEAT = 0x05;
const BYTE LINK_FRAME_CONTROL = 0x06;
const BYTE LINK_FRAME_PUSH = 0x10;
const BYTE LINK_FRAME_WELCOME = 0x81;
const BYTE LINK_FRAME_REPLY = 0x82;
const BYTE LINK_FRAME_CONTROL_ANSWER = 0x86;

const BYTE LINK_CHANNEL_REQUEST = 1;
const BYTE LINK_CHANNEL_PUSH = 2;
const BYTE LINK_CHANNEL_CONTROL = 3;

const BYTE LINK_WELCOME_ACCEPTED = 0;
const BYTE LINK_REPLY_LOST = 1;

const DWORD LINK_USER_ID_SIZE = 32;
const DWORD LINK_LOGIN_BLOCK_SIZE = 180;
const DWORD LINK_HELLO_HEAD_SIZE = 4;

// One received frame; the payload belongs to the link and stays valid until
// the link's next receive.
struct LINK_FRAME
{
    BYTE byType;
    BYTE byFlags;
    DWORD dwSequence;
    DWORD dwLength;
    const BYTE* pPayload;
};

// Writes the 12-byte header of a frame.
inline void LinkWriteHeader(BYTE* pHeader, BYTE byType, BYTE byFlags, DWORD dwSequence, DWORD dwLength)
{
    pHeader[0] = LINK_MAGIC_0;
    pHeader[1] = LINK_MAGIC_1;
    pHeader[2] = byType;
    pHeader[3] = byFlags;
    for (int i = 0; i < 4; i++)
    {
        pHeader[4 + i] = BYTE(dwSequence >> (8 * i));
        pHeader[8 + i] = BYTE(dwLength >> (8 * i));
    }
}

// Reads the 12-byte header at the reader's position into frame (all but the
// payload pointer) and moves past it; FALSE, the position unchanged, when fewer
// than 12 bytes remain or the magic is not ours.
inline BOOL LinkReadHeader(CBoundedReader& reader, LINK_FRAME& frame)
{
    if (!reader.CanRead(LINK_HEADER_SIZE))
        return FALSE;
    const size_t nStart = reader.GetPosition();
    BYTE byMagic0, byMagic1;
    reader.ReadU8(byMagic0);
    reader.ReadU8(byMagic1);
    reader.ReadU8(frame.byType);
    reader.ReadU8(frame.byFlags);
    reader.ReadU32(frame.dwSequence);
    reader.ReadU32(frame.dwLength);
    if (byMagic0 != LINK_MAGIC_0 || byMagic1 != LINK_MAGIC_1)
    {
        reader.Seek(nStart);
        return FALSE;
    }
    return TRUE;
}
