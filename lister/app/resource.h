#pragma once
// Resource identifiers of Treevox.

#define IDI_TREEVOX 1
#define IDR_VIEW_MENU 200

#define IDD_MAIN 100
#define IDD_SITES 101
#define IDD_FIREWALL 102
#define IDD_ABOUT 103

// Main dialog.
#define IDC_CONNECT 1000
#define IDC_HOST 1001
#define IDC_PORT 1002
#define IDC_USER 1003
#define IDC_PASSWORD 1004
#define IDC_PASV 1005
#define IDC_REMOTE_PATH 1006
#define IDC_LIST_R 1007
#define IDC_FIREWALL 1008
#define IDC_SAVE_SITE 1009
#define IDC_LOAD_SITE 1010
#define IDC_EXTENDED 1011
#define IDC_TREE_FILES 1012
#define IDC_CHINESE 1013
#define IDC_TREE 1014
#define IDC_LIST_FILES 1015
#define IDC_HTML 1016
#define IDC_LIST 1017
#define IDC_URL 1018
#define IDC_CREDENTIALS 1019
#define IDC_ABOUT 1020
#define IDC_SAVE 1021
#define IDC_HELP_BUTTON 1022
#define IDC_SCHEDULE 1023
#define IDC_LOCAL 1024
#define IDC_STATUS 1025
#define IDC_VIEW 1026
#define IDC_SECURITY 1027

// Pop-up menu of the view.
#define ID_VIEW_COPY 2001
#define ID_VIEW_SELECT_ALL 2002

// Site manager.
#define IDC_SITE_NAME 1101
#define IDC_SITE_LIST 1102
#define IDC_SITE_DELETE 1103

// Firewall dialog: the nine type buttons have consecutive identifiers.
#define IDC_FW_HOST 1201
#define IDC_FW_PORT 1202
#define IDC_FW_USER 1203
#define IDC_FW_PASSWORD 1204
#define IDC_FW_TYPE_FIRST 1210

// About box.
#define IDC_ABOUT_MAIL 1301
#define IDC_ABOUT_WEB 1302

// Folder picker: the edit box added to the system folder browser.
#define IDC_PICKER_EDIT 1401
