; The per-user installer of Scrivel Pro and Treevox. It needs no administrator rights: the
; programs go into the user's own programs folder, where Scrivel.ini and Treevox.ini beside them
; stay writable. Built by packaging/CMakeLists.txt, which defines VERSION, VERSION4 (four
; numbers), OUTFILE and SHIPPED (the macros that install and remove the shipped files).
Unicode true
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "${SHIPPED}"

!define PUBLISHER "Orvanta"
!define MENU_FOLDER "$SMPROGRAMS\Scrivel Treevox"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ScrivelTreevox"
!define SCRIVEL_KEY "Software\Orvanta\Scrivel Pro"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; Scrivel's main window carries this in its user data; its exit command is 1003.
!define INSTANCE_MARKER "0xA3B48F19"
!define GWL_USERDATA -21
!define IDC_EXIT 1003
!define SYNCHRONIZE 0x00100000

Name "Scrivel Pro & Treevox ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Scrivel Treevox"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Scrivel Pro & Treevox ${VERSION}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Scrivel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(RunScrivel)"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one used where the system's is neither.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString RunScrivel ${LANG_SIMPCHINESE} "启动 Scrivel Pro"
LangString RunScrivel ${LANG_ENGLISH} "Start Scrivel Pro"
LangString ProgramFiles ${LANG_SIMPCHINESE} "程序文件和快捷方式"
LangString ProgramFiles ${LANG_ENGLISH} "Program files and shortcuts"
LangString UserSettings ${LANG_SIMPCHINESE} "用户设置 (Scrivel 注册表设置, Treevox.ini 中的站点, Scrivel.ini)"
LangString UserSettings ${LANG_ENGLISH} "User settings (Scrivel's registry settings, the sites in Treevox.ini, Scrivel.ini)"
LangString ScrivelRuns ${LANG_SIMPCHINESE} "Scrivel Pro 仍在运行。请从它的托盘菜单退出 Scrivel，然后按“重试”。"
LangString ScrivelRuns ${LANG_ENGLISH} "Scrivel Pro is still running. Exit it from its tray menu, then press Retry."
LangString TreevoxRuns ${LANG_SIMPCHINESE} "Treevox 仍在运行。请关闭 Treevox，然后按“重试”。"
LangString TreevoxRuns ${LANG_ENGLISH} "Treevox is still running. Close Treevox, then press Retry."

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Scrivel Pro & Treevox"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "Scrivel Pro 和 Treevox 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"

; Asks a running Scrivel to exit through its own window, as its tray menu's exit command does,
; and waits for its process to end. The window is the one whose handle Scrivel keeps in its
; registry key, taken only when it carries Scrivel's marker. Its exit may first ask about a
; picture not yet used; while the user keeps it running, Retry asks again and Cancel stops
; the installation (a silent one stops at once).
!macro DEFINE_STOP_SCRIVEL prefix
Function ${prefix}StopScrivel
  again:
  ReadRegDWORD $0 HKCU "${SCRIVEL_KEY}" "Scrivel Pro"
  IntCmp $0 0 done
  IsWindow $0 0 done
  System::Call "user32::GetWindowLongW(p r0, i ${GWL_USERDATA}) i .r1"
  IntFmt $1 "0x%08X" $1
  StrCmp $1 "${INSTANCE_MARKER}" 0 done
  System::Call "user32::GetWindowThreadProcessId(p r0, *i .r2)"
  System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r2) p .r3"
  System::Call "user32::PostMessageW(p r0, i ${WM_COMMAND}, p ${IDC_EXIT}, p 0)"
  ; $4: 0 once the process has ended, else the wait's result.
  StrCpy $4 0
  IntCmp $3 0 poll
  System::Call "kernel32::WaitForSingleObject(p r3, i 30000) i .r4"
  System::Call "kernel32::CloseHandle(p r3)"
  Goto waited
  poll:
  ; No handle on the process: its window going is the sign.
  StrCpy $5 0
  poll_next:
  IsWindow $0 0 waited
  IntOp $5 $5 + 1
  IntCmp $5 150 0 0 timed_out
  Sleep 200
  Goto poll_next
  timed_out:
  StrCpy $4 1
  waited:
  IntCmp $4 0 done
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ScrivelRuns)" /SD IDCANCEL IDRETRY again
  Abort "$(ScrivelRuns)"
  done:
FunctionEnd
!macroend
!insertmacro DEFINE_STOP_SCRIVEL ""
!insertmacro DEFINE_STOP_SCRIVEL "un."

; Treevox has no window to ask that would not also close a question it is showing: a running
; Treevox is left to the user, as its file cannot be replaced while it runs.
!macro DEFINE_WAIT_TREEVOX prefix
Function ${prefix}WaitTreevox
  again:
  IfFileExists "$INSTDIR\Treevox.exe" 0 done
  ClearErrors
  FileOpen $0 "$INSTDIR\Treevox.exe" a
  IfErrors 0 +3
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(TreevoxRuns)" /SD IDCANCEL IDRETRY again
  Abort "$(TreevoxRuns)"
  FileClose $0
  done:
FunctionEnd
!macroend
!insertmacro DEFINE_WAIT_TREEVOX ""
!insertmacro DEFINE_WAIT_TREEVOX "un."

Section "$(ProgramFiles)" SecProgram
  SectionIn RO
  SetShellVarContext current
  Call StopScrivel
  Call WaitTreevox
  SetOutPath "$INSTDIR"
  !insertmacro InstallShippedFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortCut "${MENU_FOLDER}\Scrivel Pro.lnk" "$INSTDIR\Scrivel.exe"
  CreateShortCut "${MENU_FOLDER}\Treevox.lnk" "$INSTDIR\Treevox.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Scrivel Pro & Treevox"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Scrivel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.$(ProgramFiles)" SecUnProgram
  SectionIn RO
  SetShellVarContext current
  Call un.StopScrivel
  Call un.WaitTreevox
  !insertmacro RemoveShippedFiles
  Delete "$INSTDIR\uninstall.exe"
  Delete "${MENU_FOLDER}\Scrivel Pro.lnk"
  Delete "${MENU_FOLDER}\Treevox.lnk"
  RMDir "${MENU_FOLDER}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Scrivel's auto-start entry would name a program that is gone.
  ReadRegStr $0 HKCU "${RUN_KEY}" "Scrivel Pro"
  StrLen $1 "$INSTDIR\Scrivel.exe"
  StrCpy $0 $0 $1
  StrCmp $0 "$INSTDIR\Scrivel.exe" 0 +2
  DeleteRegValue HKCU "${RUN_KEY}" "Scrivel Pro"
  ; The folder stays while the settings files are in it.
  RMDir "$INSTDIR"
SectionEnd

Section /o "un.$(UserSettings)" SecUnSettings
  Delete "$INSTDIR\Treevox.ini"
  Delete "$INSTDIR\Scrivel.ini"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${SCRIVEL_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Orvanta"
SectionEnd

; "/REMOVESETTINGS" on the uninstaller's command line chooses the settings too (for /S).
Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecUnSettings} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
