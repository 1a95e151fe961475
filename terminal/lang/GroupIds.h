#pragma once
// Resource ids of the goods and title group dialogs (groups.rc of each
// language): the title, goods and custom index dialogs, the save-as, group
// list and group selection dialogs, the user group dialogs and the name prompt.
// Only #defines: the resource scripts include this file too.

#define IDD_GRP_TITLE      1646
#define IDD_GRP_GOODS      1650
#define IDD_GRP_INDEX_CODE 320
#define IDD_GRP_TRANSFER   1651
#define IDD_GRP_LIST       228
#define IDD_GRP_SELECT     187
#define IDD_GRP_USER_GOODS 318
#define IDD_GRP_USER_TITLE 319
#define IDD_GRP_NAME       330

// The two-list editing of the title, goods and custom index dialogs.
#define IDC_GRP_CHOSEN         1233 // the chosen items, in order
#define IDC_GRP_SOURCE         1163 // the candidates
#define IDC_GRP_ADD            1225
#define IDC_GRP_ADD_ALL        1185
#define IDC_GRP_REMOVE         1243
#define IDC_GRP_CLEAR          1193
#define IDC_GRP_UP             1489
#define IDC_GRP_DOWN           1494
#define IDC_GRP_NAME_EDIT      1498 // name of a new group (also the save-as and user group dialogs)
#define IDC_GRP_NAME_FRAME     1702 // "name" label of an edited group
#define IDC_GRP_NAME_SHOWN     1706 // the edited group's name
#define IDC_GRP_TITLE_LABEL    1710
// The goods group dialog.
#define IDC_GRP_GOODS_LABEL    1219
#define IDC_GRP_EXCHANGE       1131
#define IDC_GRP_KIND           1136
#define IDC_GRP_CATEGORY       1141
#define IDC_GRP_CATEGORY_LABEL 1775
#define IDC_GRP_CODE           1170 // a typed goods code
#define IDC_GRP_ADD_CODE       1204
#define IDC_GRP_SORT           1453
#define IDC_GRP_KEY            1045 // hidden: the key byte
#define IDC_GRP_FILTER         1739
#define IDC_GRP_BOARD          1840
#define IDC_GRP_BY_CODE        1442 // radio buttons 1442 to 1446: how a typed text is looked up
#define IDC_GRP_BY_SPELL       1443
#define IDC_GRP_BY_SPELL2      1444
#define IDC_GRP_BY_SPELL3      1445
#define IDC_GRP_BY_USER_CODE   1446
// The custom index dialog.
#define IDC_GRP_INDEX_EXCHANGE 1887
// The save-as, selection and user group dialogs.
#define IDC_GRP_GROUPS         1194
#define IDC_GRP_EDIT           1205
#define IDC_GRP_DELETE         1770
#define IDC_GRP_RENAME         1714
#define IDC_GRP_COPY           1721
// The group list dialog.
#define IDC_GRP_TITLE_LIST     1429
#define IDC_GRP_GOODS_LIST     1435
#define IDC_GRP_GOODS_EDIT     1439
#define IDC_GRP_GOODS_NEW      1447
#define IDC_GRP_GOODS_TOP      1450
#define IDC_GRP_TITLE_EDIT     1443
#define IDC_GRP_TITLE_NEW      1454
#define IDC_GRP_TITLE_TOP      1458
// The name prompt.
#define IDC_GRP_NEW_NAME       1819

// Strings.
#define IDS_GRP_FILTER_GROUP 49    // a filter group cannot be deleted, renamed or copied
#define IDS_GRP_COPY_ASK     61206 // kind word, old name, new name
#define IDS_GRP_EMPTY_NAME   61207
#define IDS_GRP_SAME_NAME    61208
#define IDS_GRP_RENAME_ASK   61209 // kind word, old name, new name
#define IDS_GRP_DELETE_ASK   61210 // kind word, name
#define IDS_GRP_REPLACE_ASK  61212 // kind word, existing name, new name
#define IDS_GRP_NO_GROUPS    61217 // kind word
#define IDS_GRP_FILE_DAMAGED 61224
#define IDS_GRP_NO_NAME      61230 // kind word
#define IDS_GRP_NAME_EXISTS  61231 // kind word
