#pragma once
// The cipher module of the trade link and the daily log: single DES (ECB,
// standard bit order) with one process-wide current key schedule, the
// session keys, the initial link key and the CRC-16 of packet bodies.
//
// One thread uses the module: a schedule set by Gf_DesSetKey must be used
// before any other cipher call sets another.
#include "FrameworkDefs.h"
#include "String.h"

const int TRADE_KEY_SIZE = 8;
const int TRADE_DES_BLOCK = 8;

// Builds the tables once; a second call does nothing. Mode 0 is standard DES,
// the only mode there is. 0 on success, -1 when memory is short or the mode
// is unknown.
int Gf_DesInit(int nMode);
// Computes the key schedule of 8 key bytes (parity bits ignored); it stays
// current until the next call. Builds the tables first when needed.
void Gf_DesSetKey(const BYTE* pKey);
// One 8-byte block in place with the current schedule.
void Gf_DesEncryptBlock(BYTE* pBlock);
void Gf_DesDecryptBlock(BYTE* pBlock);
// Runs of whole blocks in place: floor(nLength / 8) blocks, the rest untouched.
void Gf_DesEncryptBlocks(BYTE* pData, int nLength);
void Gf_DesDecryptBlocks(BYTE* pData, int nLength);
// Frees the tables (at program end).
void Gf_DesRelease();

// A fresh session key: 8 decimal digits of a number from 10000000 to
// 18999998, drawn from the system's cryptographic random source.
CString Gf_NewSessionKey();
// The same into a buffer of 8 digits and a NUL, without allocation.
void Gf_DrawSessionKey(char (&szKey)[TRADE_KEY_SIZE + 1]);

// The initial link key that client and server share; a setting whose
// default is "PLOWMEDU". A shorter text is padded with zero bytes, a longer
// one cut to 8 bytes.
#define TRADE_DEFAULT_LINK_KEY "PLOWMEDU"
void Gf_SetInitialLinkKey(LPCTSTR pszKey);
CString Gf_GetInitialLinkKey();
// The 8 key bytes of the setting.
void Gf_CopyInitialLinkKey(BYTE* pKey8);

// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR)
// of a packet body; 0 when the length is 0 or above 5120.
WORD Gf_Crc16(const BYTE* pData, int nLength);
