#pragma once
// The login reply ('i'/5) as the login reads it. The reader walks the whole
// reply through its total length and checks every count before anything of it
// is applied, so a short or inconsistent reply changes nothing.
#include "PortvaleDefs.h"
#include "NetFileMgr.h"

// Result codes of the login reply.
const BYTE LOGIN_RESULT_OK = 0;     // accepted by the request step only: no tables
const BYTE LOGIN_RESULT_TABLES = 8; // accepted; the payload carries the table changes
// Reply header: kind, sub-kind, two bytes, u32 total length, two bytes.
const unsigned long LOGIN_REPLY_HEAD = 10;
// The study name at the end of the payload.
const unsigned long LOGIN_STUDY_NAME_SIZE = 104;
// A notice is stored and shown only from 1 to this many bytes.
const unsigned long LOGIN_NOTICE_MAX = 1024;

// Where each part of an accepted login reply lies (pointers into the reply).
struct LOGIN_REPLY_VIEW
{
    BYTE m_byResult = 0;
    WORD m_wGroups = 0;                        // k
    WORD m_wGoods = 0;                         // n
    LOGIN_FILE_GOODS_INDEX* m_pEntries = NULL; // k entries
    CGoodsMainInfo* m_pGoods = NULL;           // n records
    WORD m_wTitles = 0;                        // t
    CTitleItem* m_pTitles = NULL;
    WORD m_wExchanges = 0; // e
    CExchangeItem* m_pExchanges = NULL;
    CClientInfo* m_pClntInfo = NULL;
    unsigned long m_dwNoticePos = 0;    // payload offset of the notice length
    unsigned long m_dwNoticeLength = 0; // L
    char* m_pNotice = NULL;
    unsigned long m_dwStudyPos = 0; // payload offset of the study name
    char* m_pStudyName = NULL;      // 104 bytes, not always terminated
};

// Reads a login reply of nLength bytes received. 1 when it is a reply 'i'/5
// whose total length lies within the bytes received and, for result code 8,
// whose every part lies within the total length with entry codes below 64,
// none twice and counts adding up to n (with k over 64 the entries are only
// skipped). view.m_byResult is set whenever the code could be read. Bytes after
// the study name are allowed.
PORTVALE_API int Gf_ReadLoginReply(char* pReply, unsigned long nLength, LOGIN_REPLY_VIEW& view);
