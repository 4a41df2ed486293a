; The setup program of one show: puts NAME.scr into the system folder, the
; show file, the songs and uninstaller.exe into the install folder, writes
; INSTALL.LOG and the uninstall key that uninstaller.exe removes again, and
; can make the saver the current screen saver.
;
; showmaker fills this in: it writes a script that defines what follows and
; then includes this file. Defined by it:
;   SAVER_NAME, SHOW_NAME, SHOW_NAME_DA (ampersands doubled), SHOW_TEXT
;   (the welcome text), PUBLISHER, VERSION_MAJOR, VERSION_MINOR,
;   PRODUCT_VERSION (four numbers), UNINSTALL_KEY, SAVER_SOURCE, ICON,
;   OUT_FILE
; and the macros InstallShowFiles, CheckLogEntries, WriteInstallLog and
; WriteUninstallValues (the entries and values that uninstaller.exe reads).
;
; Switches: /S silent, /D=FOLDER another install folder (last, unquoted),
; /CURRENT (with /S) makes it the current screen saver.

Unicode true
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; The same bytes from the same show.
SetDateSave off

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

; Its own face: SIDE_PICTURE (from the show's first picture) on the welcome and finish pages, our name at the foot, DPI-aware.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
BrandingText "Facetry"
ManifestDPIAware true

Name "${SHOW_NAME}" "${SHOW_NAME_DA}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES\${SAVER_NAME}"
; Installing again offers the folder of the installation it replaces.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

Icon "${ICON}"
!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING

VIProductVersion "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${SHOW_NAME}"
VIAddVersionKey /LANG=1033 "FileDescription" "${SHOW_NAME} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION_MAJOR}.${VERSION_MINOR}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION_MAJOR}.${VERSION_MINOR}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_WELCOMEPAGE_TEXT "${SHOW_TEXT}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(^NameDA) is installed as a screen saver: the screen saver settings list it, and the list of installed programs removes it again."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Make it the current screen saver"
!define MUI_FINISHPAGE_RUN_FUNCTION MakeCurrentSaver
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenSaverSettings
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Setup needs administrator rights: it installs into the Windows system folder." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
FunctionEnd

; Removes what an earlier installation of this saver in the folder on the
; stack listed in its install log (every entry a file: the saver first, then
; the show, the songs and the uninstaller), then the log, so that installing
; again leaves one set of files and no songs of an older show. A log whose
; first entry is not this saver belongs to another program: nothing is
; removed and the error flag is set.
Function RemoveEarlierInstallation
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  StrCpy $R4 ""
  ClearErrors
  FileOpen $R1 "$R0\INSTALL.LOG" r
  ${IfNot} ${Errors}
    ${Do}
      FileRead $R1 $R2
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      ; The line without its CR LF.
      ${Do}
        StrCpy $R3 $R2 1 -1
        ${If} $R3 == "$\r"
        ${OrIf} $R3 == "$\n"
          StrCpy $R2 $R2 -1
        ${Else}
          ${Break}
        ${EndIf}
      ${Loop}
      ${If} $R2 == ""
        ${Continue}
      ${EndIf}
      ${If} $R4 == ""
        StrCpy $R4 $R2
        ${If} $R4 != "$SYSDIR\${SAVER_NAME}.scr"
          StrCpy $R4 "other"
          ${Break}
        ${EndIf}
      ${EndIf}
      Delete $R2
    ${Loop}
    FileClose $R1
    ClearErrors
    ${If} $R4 == "other"
      SetErrors
    ${Else}
      Delete "$R0\INSTALL.LOG"
    ${EndIf}
  ${EndIf}
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; The uninstaller reads the log as 8-bit text of the system's code page: a
; folder whose name that code page cannot hold would not read back.
Function CheckInstallFolder
  System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w "$INSTDIR", i -1, p 0, i 0, p 0, *i 0 r1) i .r2'
  ${If} $2 == 0
  ${OrIf} $1 != 0
    MessageBox MB_ICONSTOP "The folder $INSTDIR has characters that this Windows cannot keep in its install log. Choose another folder." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  !insertmacro CheckLogEntries
FunctionEnd

Function MakeCurrentSaver
  ; Windows starts the saver with this value and "/s" as its command line:
  ; the short form keeps blanks out of it.
  GetFullPathName /SHORT $0 "$SYSDIR\${SAVER_NAME}.scr"
  ${If} $0 == ""
    StrCpy $0 "$SYSDIR\${SAVER_NAME}.scr"
  ${EndIf}
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$0"
  WriteRegStr HKCU "Control Panel\Desktop" "ScreenSaveActive" "1"
  ; SPI_SETSCREENSAVEACTIVE with SPIF_UPDATEINIFILE | SPIF_SENDCHANGE: the
  ; running system takes the saver on and the settings hear of it.
  System::Call 'user32::SystemParametersInfo(i 17, i 1, p 0, i 3)'
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Control Panel\Desktop" /TIMEOUT=2000
FunctionEnd

Function OpenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,@0,1'
FunctionEnd

Section "Install"
  Call CheckInstallFolder

  Push $INSTDIR
  Call RemoveEarlierInstallation
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "The folder $INSTDIR holds the installation of another program. Choose another folder." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  ; An earlier installation in another folder goes with that folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
    Push $0
    Call RemoveEarlierInstallation
    RMDir $0
  ${EndIf}

  SetOutPath $INSTDIR
  SetOverwrite on
  File "/oname=$SYSDIR\${SAVER_NAME}.scr" "${SAVER_SOURCE}"
  !insertmacro InstallShowFiles

  ClearErrors
  FileOpen $0 "$INSTDIR\INSTALL.LOG" w
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "Setup cannot write $INSTDIR\INSTALL.LOG." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  !insertmacro WriteInstallLog
  FileClose $0

  !insertmacro WriteUninstallValues

  ${If} ${Silent}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/CURRENT" $2
    ${IfNot} ${Errors}
      Call MakeCurrentSaver
    ${EndIf}
  ${EndIf}
SectionEnd
