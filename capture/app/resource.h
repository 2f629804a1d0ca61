#pragma once
// Identifiers of Scrivel's resources and controls, shared by the resource script and the code.

// Dialogs: the main window, its six tab pages and the About box.
#define IDD_MAIN 101
#define IDD_PAGE_ACTIONS 102
#define IDD_PAGE_SEND 104
#define IDD_PAGE_PRINT 105
#define IDD_PAGE_OPTIONS 116
#define IDD_PAGE_SAVE 117
#define IDD_PAGE_CAPTURE 118
#define IDD_ABOUT 107

// Program icon, tray menu, tab and button images, capture sound.
#define IDI_SCRIVEL 201
#define IDM_TRAY 202
#define IDB_IMAGES 203
#define IDW_CAPTURE_SOUND 122

// Main window.
#define IDC_TABS 1001
#define IDC_NEW 1002
#define IDC_EXIT 1003
#define IDC_HIDE 1004
#define IDC_ABOUT 1103

// Actions page.
#define IDC_PREVIEW 1005
#define IDC_ADJUST 1006
#define IDC_SAVE_AS 1007
#define IDC_COPY 1008
#define IDC_EDIT 1009
#define IDC_PRINT 1010
#define IDC_SAVE_NEXT 1077
#define IDC_AUTO_TRIM 1079
#define IDC_COLOUR_MODE_LABEL 1058
#define IDC_SIZE_LABEL 1059

// Options page.
#define IDC_AUTO_START 1015
#define IDC_TRAY_ICON 1019
#define IDC_HOTKEY_SHOW 1020
#define IDC_HOTKEY_CAPTURE 1021
#define IDC_AUTO_HIDE 1027
#define IDC_MONITOR_LIST 1041
#define IDC_MONITOR_WIDTH 1065
#define IDC_MONITOR_HEIGHT 1067
#define IDC_CAPTURE_SOUND 1093
#define IDC_UNITS_CM 1099
#define IDC_UNITS_INCH 1100
#define IDC_WIDTH_LABEL 1104
#define IDC_HEIGHT_LABEL 1105
#define IDC_WIDTH_UNIT 1228
#define IDC_HEIGHT_UNIT 1239

// Capture page.
#define IDC_MOUSE_CURSOR 1016
#define IDC_MODE_RECTANGLE 1017
#define IDC_MODE_WINDOW 1018
#define IDC_MODE_SCREEN 1076
#define IDC_MODE_ACTIVE_WINDOW 1086
#define IDC_DEFAULT_ACTION 1085
#define IDC_DEFAULT_SAVE_AS 1022
#define IDC_DEFAULT_COPY 1023
#define IDC_DEFAULT_EDIT 1024
#define IDC_DEFAULT_PRINT 1025
#define IDC_DEFAULT_ADJUST 1026
#define IDC_DEFAULT_SAVE_NEXT 1078
#define IDC_COLOUR_MODE_LIST 1028
#define IDC_TIMER 1094
#define IDC_MINUTES 1095
#define IDC_MINUTES_SPIN 1096
#define IDC_MINUTES_UNIT 1097
#define IDC_TIMER_LABEL 1098

// Save page.
#define IDC_SAVE_PATH 1031
#define IDC_BROWSE_SAVE_PATH 1032
#define IDC_GROUP4 1108
#define IDC_QUALITY 1125
#define IDC_QUALITY_SLIDER 1197

// Send page.
#define IDC_EDIT_PROGRAM 1029
#define IDC_BROWSE_EDIT_PROGRAM 1030
#define IDC_SEND_TARGET 1109
#define IDC_SEND_FILENAME 1110

// About box.
#define IDC_ABOUT_TITLE 1200
#define IDC_ABOUT_HELP 1201
#define IDC_ABOUT_LINK 1202

// Tray menu commands.
#define IDM_OPEN 40001
#define IDM_CAPTURE_NOW 40003

// String table: the texts ShowMessage shows.
#define IDS_HOTKEY_CAPTURE_FAILED 1
#define IDS_HOTKEY_SHOW_FAILED 2
#define IDS_CANNOT_CREATE 3
#define IDS_WRITE_ERROR 4
#define IDS_NO_CLIPBOARD 5
#define IDS_NO_MEMORY 6
#define IDS_NO_EDITOR 9
#define IDS_CANNOT_RUN_EDITOR 10
#define IDS_NO_SERIES_NAME 11
#define IDS_INVALID_NUMBER 12
#define IDS_DISCARD_PICTURE 13
#define IDS_NOT_SAVED 15
#define IDS_SEND_FAILED 16
#define IDS_WORD_FAILED 17
