#pragma once
// The tab pages of the main window: one dialog procedure per page.
#include <windows.h>

INT_PTR CALLBACK ActionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CapturePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SavePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrintPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SendPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BasicPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Places a page at the tab control's display area, 8 pixels right and 6 down.
void PlacePage(HWND page);
// Sets the caption of the main window's button 1002.
void SetNewButtonCaption(const char* caption);
// Refreshes the Actions page's preview and labels after a new picture.
void RefreshActionsPage();
