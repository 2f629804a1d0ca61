#pragma once
// The tab pages of the main window: one dialog procedure per page.
#include <windows.h>

INT_PTR CALLBACK ActionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CapturePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SavePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrintPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SendPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// What a settings page does at each step of the page protocol: set up its controls once, show
// the settings, take them back when the page is left, and react to a control (`id`, `code`
// of WM_COMMAND; `control` of WM_HSCROLL). A step the page does not need is null.
struct PageSteps {
  void (*init)(HWND page);
  void (*load)(HWND page);
  void (*commit)(HWND page);
  void (*command)(HWND page, int id, int code);
  void (*scroll)(HWND page, HWND control);
};
// The dialog procedure shared by the settings pages: runs the step that `message` asks for.
INT_PTR RunPageStep(const PageSteps& steps, HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Places a page at the tab control's display area, 8 pixels right and 6 down.
void PlacePage(HWND page);
// Sets the caption of the main window's button 1002.
void SetNewButtonCaption(const char* caption);
// Refreshes the Actions page's preview and labels after a new picture.
void RefreshActionsPage();
