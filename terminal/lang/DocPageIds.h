#pragma once
// Resource ids of the document's page-file commands and the frame's page
// opening (docpage.rc of each language). Only #defines: the resource scripts
// include this file too.

#define IDS_DOC_SAVE_ASK          16    // "%s" the page file
#define IDS_FRAME_OPENING_PAGE    113   // status bar text while a page file is read
#define IDS_SPECIAL_PAGE_FILE     61454 // the file name of the special page
