#pragma once
// Resource ids of the order lists, the cancel dialog, the batch-group page
// and the stored-order page.

// Order query page (dialog 130) and the cancel by number.
#define IDS_CANCEL_QUESTION 107
#define IDD_CANCEL_CONFIRM  145
#define IDC_CANCEL_ORDER_NO 1027

// Batch-group page (dialog 175).
#define IDC_PLSZ_QUERY        1043
#define IDC_PLSZ_ADD          4
#define IDC_PLSZ_MODIFY       3
#define IDC_PLSZ_DELETE       6
#define IDC_PLSZ_SAVE         7
#define IDC_PLSZ_UP           1095
#define IDC_PLSZ_DOWN         1097
#define IDC_PLSZ_TOP          1102
#define IDC_PLSZ_BOTTOM       1099
#define IDC_PLSZ_ADD_GROUP    1009
#define IDC_PLSZ_DELETE_GROUP 1010
#define IDC_PLSZ_GROUPS       1069
#define IDC_PLSZ_MEMBERS      1093
#define IDC_PLSZ_TRADER       1103
#define IDC_PLSZ_CUSTOMER     114
#define IDC_PLSZ_PRIORITY     117
#define IDC_PLSZ_LOTS         116

// Stored-order page (dialog 135) and its completion dialog (212).
#define IDC_PREORDER_SEND     1009
#define IDC_PREORDER_DELETE   1010
#define IDC_PREORDER_CLEAR    1011
#define IDC_PREORDER_SEND_ALL 1012
#define IDD_PREORDER_FILL     212
#define IDC_FILL_CUSTOMER     1190
#define IDC_FILL_DIRECTION    1191
#define IDC_FILL_CONTRACT     1192
#define IDC_FILL_QUANTITY     1091
#define IDC_FILL_PRICE        1007
#define IDC_FILL_OPEN_CLOSE   1193
#define IDC_FILL_HEDGE        1194
