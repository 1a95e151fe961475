#pragma once
// Export macro and results of Quintarc.dll.
#include "FrameworkDefs.h"

#ifdef QUINTARC_BUILD
#define QUINTARC_API __declspec(dllexport)
#else
#define QUINTARC_API __declspec(dllimport)
#endif

// Results of an unpacking: 1 done, negative the reason it was refused.
enum
{
    QUINTARC_OK = 1,
    QUINTARC_NO_ARCHIVE = -1,   // the archive could not be read
    QUINTARC_BAD_ARCHIVE = -2,  // not a zip archive, or its directory is damaged
    QUINTARC_NO_MEMBER = -3,    // no file member
    QUINTARC_ENCRYPTED = -4,    // the member is encrypted
    QUINTARC_ZIP64 = -5,        // zip64 records
    QUINTARC_METHOD = -6,       // neither stored nor deflated
    QUINTARC_TOO_LARGE = -7,    // over the size limit
    QUINTARC_DAMAGED = -8,      // the data does not match its sizes or CRC-32
    QUINTARC_WRITE_FAILED = -9, // the text file could not be written
};

// The largest text unpacked, and the largest archive read (bytes).
const unsigned QUINTARC_MAX_TEXT_SIZE = 64u * 1024u * 1024u;
const unsigned QUINTARC_MAX_ARCHIVE_SIZE = 80u * 1024u * 1024u;
