#pragma once
// String ids of the test program's own string table (StringTest.rc).
#define IDS_TEST_CHINESE       61001
#define IDS_TEST_FORMAT2       61002
#define IDS_TEST_FORMAT_NUMBER 61003
#define IDS_TEST_TIME_FORMAT   61004
#define IDS_TEST_OTHER_BLOCK   61040
#define IDS_TEST_MISSING       61005
