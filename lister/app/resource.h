#pragma once
// Resource identifiers of Treevox.

#define IDD_MAIN 100
#define IDC_CONNECT 1000
