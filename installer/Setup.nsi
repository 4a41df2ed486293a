; The setup program of one show: puts NAME.scr into the system folder, the
; show file, the songs and uninstaller.exe into the install folder, writes
; INSTALL.LOG and the uninstall key that uninstaller.exe removes again, and
; can make the saver the current screen saver.
;
; showmaker fills this in: it writes a script that defines what follows and
; then includes this file. Defined by it:
;   VERSION_MAJOR, VERSION_MINOR, ESTIMATED_SIZE (KB), FILE_COUNT, and the
;   plain names of the packed files: SAVER_SOURCE, ICON, TEXTS, SIDE_PICTURE
;   (164 x 314, from the show's first picture), SIDE_SQUARE (the centred
;   square of that picture at 628 x 628), OUT_FILE
; and the macro InstallShowFiles (one InstallShowFile for each file).
; The show's own texts (saver name, show name, publisher, description, web
; address, installed file names) are never part of a script, where makensis
; would read them as its own syntax: they come from TEXTS, an INI file in
; UTF-16 that the setup carries and reads when it starts.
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
!include "TextFunc.nsh"
!include "WinMessages.nsh"
!include "x64.nsh"

Var SaverName     ; NAME of NAME.scr
Var ShowName
Var ShowNameDA    ; ampersands doubled, for static texts
Var Publisher
Var Url
Var Welcome       ; the description, as the welcome page shows it
Var UninstallKey
Var SaverFile     ; the saver as this 32-bit setup and the uninstaller see it: the log's first entry
Var SaverPath     ; the same file as every program finds it, 64-bit ones included
Var Written       ; 1 once this run has written or removed anything in the install folder
Var Problem       ; what the folder checks found, or ""
Var InUse         ; a file of the earlier installation that another program holds, or ""
Var SidePicture   ; the bitmap this setup made for the page shown, or 0

; Its own face: the show's first picture on the welcome and finish pages,
; our name at the foot of the pages, and sharp text at any DPI.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
BrandingText "Facetry"
ManifestDPIAware true

Name "$ShowName" "$ShowNameDA"
OutFile "${OUT_FILE}"
ShowInstDetails show

Icon "${ICON}"
!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "$Welcome$_CLICK"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowWelcomePage
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FreeSidePicture
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveFolderPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$ShowNameDA is installed as a screen saver: the screen saver settings list it, and the list of installed programs removes it again."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Make it the current screen saver"
!define MUI_FINISHPAGE_RUN_FUNCTION MakeCurrentSaver
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenSaverSettings
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFinishPage
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

; One text of the show: ReadText $VAR KEY.
!macro ReadText var key
  ReadINIStr ${var} "$PLUGINSDIR\texts.ini" "show" "${key}"
!macroend
!define ReadText "!insertmacro ReadText"

; One packed file into the install folder under the name that the texts
; give it (the file's number in the install log, from 1).
!macro InstallShowFile number source
  ReadINIStr $R1 "$PLUGINSDIR\texts.ini" "files" "${number}"
  File "/oname=$INSTDIR\$R1" "${source}"
!macroend

Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Setup needs administrator rights: it installs into the Windows system folder." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}

  InitPluginsDir
  File "/oname=$PLUGINSDIR\texts.ini" "${TEXTS}"
  ${ReadText} $SaverName "saver"
  ${ReadText} $ShowName "name"
  ${ReadText} $ShowNameDA "nameDA"
  ${ReadText} $Publisher "publisher"
  ${ReadText} $Url "url"
  ${ReadText} $0 "lines"
  StrCpy $Welcome ""
  ${For} $1 1 $0
    ${ReadText} $2 "line$1"
    StrCpy $Welcome "$Welcome$2$\r$\n"
  ${Next}
  ${If} $Welcome != ""
    StrCpy $Welcome "$Welcome$\r$\n"
  ${EndIf}
  StrCpy $Welcome "$WelcomeSetup installs the screen saver $ShowNameDA on this computer.$\r$\n$\r$\n"

  ; The install log and the uninstaller name the saver in the system's ANSI
  ; code page: a name it cannot hold as it is would fit no folder at all.
  System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w "$SaverName", i -1, p 0, i 0, p 0, *i 0 r1) i .r2'
  ${If} $2 == 0
  ${OrIf} $1 != 0
    MessageBox MB_ICONSTOP "This Windows cannot keep the screen saver's name $\"$SaverName$\" in the characters of its language settings, so Setup cannot install it here. Nothing was changed." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}

  StrCpy $UninstallKey "Software\Microsoft\Windows\CurrentVersion\Uninstall\$SaverName"
  ; This setup runs as a 32-bit program: on 64-bit Windows its system
  ; folder is SysWOW64, which 64-bit programs (the screen saver launcher
  ; and the programs list among them) find only by that name.
  StrCpy $SaverFile "$SYSDIR\$SaverName.scr"
  StrCpy $SaverPath $SaverFile
  ${If} ${RunningX64}
    StrCpy $SaverPath "$WINDIR\SysWOW64\$SaverName.scr"
  ${EndIf}
  StrCpy $Written 0

  Call CheckUninstallEntry
  ${If} $Problem != ""
    MessageBox MB_ICONSTOP $Problem /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; A /D= folder that is not one is dropped for the default: the folder
  ; checks must see what was named.
  System::Call 'kernel32::GetCommandLineW() w .r0'
  StrLen $1 $0
  ${For} $2 0 $1
    StrCpy $3 $0 4 $2
    ${If} $3 S== " /D="
      IntOp $2 $2 + 4
      StrCpy $INSTDIR $0 "" $2
      ${Break}
    ${EndIf}
  ${Next}
  ; Installing again offers the folder of the installation it replaces.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM $UninstallKey "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR "$PROGRAMFILES\$SaverName"
  ${EndIf}
FunctionEnd

; The first entry of the install log in the folder on the stack, or "" when
; there is no log or no entry.
Function FirstLogEntry
  Exch $R0
  Push $R1
  Push $R2
  StrCpy $R2 ""
  ClearErrors
  FileOpen $R1 "$R0\INSTALL.LOG" r
  ${IfNot} ${Errors}
    ${Do}
      FileRead $R1 $R2
      ${If} ${Errors}
        StrCpy $R2 ""
        ${Break}
      ${EndIf}
      ${TrimNewLines} $R2 $R2
    ${LoopUntil} $R2 != ""
    FileClose $R1
  ${EndIf}
  ClearErrors
  StrCpy $R0 $R2
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; The uninstall key of this saver's name may belong to another program
; that happens to share it: then its folder's install log does not name
; this saver. Such a key is never read or written. A key of this saver
; whose folder is gone still counts as this saver's.
Function CheckUninstallEntry
  StrCpy $Problem ""
  ClearErrors
  EnumRegValue $0 HKLM $UninstallKey 0
  ${If} ${Errors}
    ClearErrors
    Return
  ${EndIf}
  ReadRegStr $1 HKLM $UninstallKey "InstallLocation"
  ${If} $1 != ""
    Push $1
    Call FirstLogEntry
    Pop $2
    ${If} $2 == $SaverFile
      Return
    ${EndIf}
    ${If} $2 != ""
    ${OrIf} ${FileExists} "$1\*.*"
      Goto other
    ${EndIf}
  ${EndIf}
  ReadRegStr $2 HKLM $UninstallKey "DisplayIcon"
  ${If} $2 == $SaverFile
  ${OrIf} $2 == $SaverPath
    ClearErrors
    Return
  ${EndIf}
other:
  ReadRegStr $2 HKLM $UninstallKey "DisplayName"
  StrCpy $Problem "Another program, $\"$2$\", is listed among the installed programs under the name $\"$SaverName$\". Setup cannot install $ShowName beside it without taking over its entry; nothing was changed."
  ClearErrors
FunctionEnd

; A path of any length as lines of at most 64 characters, so that a message
; box keeps the width of a dialog: WrapPath $OUT $IN.
!macro WrapPath out in
  Push "${in}"
  Call WrapPathText
  Pop ${out}
!macroend
!define WrapPath "!insertmacro WrapPath"
Function WrapPathText
  Exch $R0
  Push $R1
  Push $R2
  StrCpy $R2 ""
  ${Do}
    StrCpy $R1 $R0 64
    StrCpy $R0 $R0 "" 64
    StrCpy $R2 "$R2$R1"
    ${If} $R0 != ""
      StrCpy $R2 "$R2$\r$\n"
    ${EndIf}
  ${LoopUntil} $R0 == ""
  StrCpy $R0 $R2
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Whether the chosen folder can hold this installation; the reason in
; $Problem when it cannot.
Function CheckInstallFolder
  StrCpy $Problem ""
  ${WrapPath} $9 $INSTDIR
  ${If} ${FileExists} $INSTDIR
  ${AndIfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $Problem "This is a file, not a folder:$\r$\n$9$\r$\nChoose another folder."
    Return
  ${EndIf}
  ; The uninstaller reads the log as 8-bit text of the system's code page:
  ; every entry must be kept there as it is, with no look-alike character
  ; (the saver's own name was checked at the start).
  System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w "$INSTDIR\$SaverName.scr", i -1, p 0, i 0, p 0, *i 0 r1) i .r2'
  ${If} $2 == 0
  ${OrIf} $1 != 0
    StrCpy $Problem "This Windows cannot keep the name of this folder in its install log:$\r$\n$9$\r$\nChoose another folder."
    Return
  ${EndIf}
  ; The uninstaller reads no more than 259 characters of an entry.
  ${For} $3 1 ${FILE_COUNT}
    ReadINIStr $4 "$PLUGINSDIR\texts.ini" "files" $3
    StrLen $5 "$INSTDIR\$4"
    ${If} $5 > 259
      StrCpy $Problem "The path of $4 in this folder is too long for the install log:$\r$\n$9$\r$\nChoose a shorter folder."
      Return
    ${EndIf}
  ${Next}
  Push $INSTDIR
  Call FirstLogEntry
  Pop $3
  ${If} $3 != ""
  ${AndIf} $3 != $SaverFile
    StrCpy $Problem "This folder holds the installation of another program:$\r$\n$9$\r$\nChoose another folder."
    Return
  ${EndIf}
FunctionEnd

; The folder page keeps the user until the folder is one that works.
Function LeaveFolderPage
  Call CheckInstallFolder
  ${If} $Problem != ""
    MessageBox MB_ICONSTOP $Problem
    Abort
  ${EndIf}
FunctionEnd

; Whether the file on the stack can be replaced: it is not there, or no
; other program holds it open (a running saver, the settings' preview, a
; song that plays). Leaves "" or the file on the stack.
Function FileInUse
  Exch $R0
  Push $R1
  Push $R2
  ${If} ${FileExists} $R0
    ; Delete clears a read-only attribute first: such a file needs only to be free.
    System::Call 'kernel32::GetFileAttributesW(w R0) i .R1'
    IntOp $R1 $R1 & 1
    StrCpy $R2 0x40000000 ; GENERIC_WRITE
    ${If} $R1 != 0
      StrCpy $R2 0x10000 ; DELETE
    ${EndIf}
    ; Shared with nobody: any other open handle makes this fail.
    System::Call 'kernel32::CreateFileW(w R0, i R2, i 0, p 0, i 3, i 0x80, p 0) i .R1'
    ${If} $R1 != -1
      System::Call 'kernel32::CloseHandle(i R1)'
      StrCpy $R0 ""
    ${EndIf}
  ${Else}
    StrCpy $R0 ""
  ${EndIf}
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; The first file of this saver's earlier installation in the folder on the
; stack that cannot be replaced now, or "": nothing is removed before every
; one of them can be.
Function FirstEarlierFileInUse
  Exch $R0
  Push $R1
  Push $R2
  Push $R0
  Call FirstLogEntry
  Pop $R2
  ${If} $R2 == $SaverFile
    FileOpen $R1 "$R0\INSTALL.LOG" r
    StrCpy $R0 ""
    ${Do}
      ; FileRead leaves the error flag as it was unless it fails.
      ClearErrors
      FileRead $R1 $R2
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      ${TrimNewLines} $R2 $R2
      ${If} $R2 != ""
        Push $R2
        Call FileInUse
        Pop $R0
      ${EndIf}
    ${LoopUntil} $R0 != ""
    FileClose $R1
  ${Else}
    StrCpy $R0 ""
  ${EndIf}
  ClearErrors
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Sets $InUse to the first file that this setup would have to replace and
; cannot: the saver in the system folder, a file it installs here, or a file
; of an earlier installation here or in the folder the uninstall key names.
Function FindFileInUse
  Push $SaverFile
  Call FileInUse
  Pop $InUse
  ${For} $1 1 ${FILE_COUNT}
    ${If} $InUse == ""
      ReadINIStr $2 "$PLUGINSDIR\texts.ini" "files" $1
      Push "$INSTDIR\$2"
      Call FileInUse
      Pop $InUse
    ${EndIf}
  ${Next}
  ${If} $InUse == ""
    Push $INSTDIR
    Call FirstEarlierFileInUse
    Pop $InUse
  ${EndIf}
  ${If} $InUse == ""
    ReadRegStr $0 HKLM $UninstallKey "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
      Push $0
      Call FirstEarlierFileInUse
      Pop $InUse
    ${EndIf}
  ${EndIf}
  ClearErrors
FunctionEnd

; Removes what an earlier installation of this saver in the folder on the
; stack listed in its install log (every entry a file: the saver first, then
; the show, the songs and the uninstaller), so that installing again leaves
; one set of files and no songs of an older show. A file that still cannot
; be removed stays named in the folder's log, after the saver, for the
; uninstaller; with none left the log goes. A log whose first entry is not
; this saver belongs to another program: nothing is removed.
Function RemoveEarlierInstallation
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R0
  Call FirstLogEntry
  Pop $R3
  ${If} $R3 == $SaverFile
    FileOpen $R1 "$R0\INSTALL.LOG" r
    FileOpen $R4 "$PLUGINSDIR\left.log" w
    FileWrite $R4 "$SaverFile$\r$\n"
    StrCpy $R3 0
    ${Do}
      ClearErrors
      FileRead $R1 $R2
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      ${TrimNewLines} $R2 $R2
      ${If} $R2 != ""
        Delete $R2
        ${If} ${FileExists} $R2
          IntOp $R3 $R3 + 1
          ${If} $R2 != $SaverFile
            FileWrite $R4 "$R2$\r$\n"
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${Loop}
    FileClose $R4
    FileClose $R1
    ${If} $R3 == 0
      Delete "$R0\INSTALL.LOG"
    ${Else}
      Push "$PLUGINSDIR\left.log"
      Push "$R0\INSTALL.LOG"
      Call CopyLog
    ${EndIf}
  ${EndIf}
  ClearErrors
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; Copies the log named second on the stack over the one named on top, line
; by line, in the same code page.
Function CopyLog
  Exch $R0
  Exch
  Exch $R1
  Push $R2
  Push $R3
  Push $R4
  FileOpen $R2 $R1 r
  FileOpen $R3 $R0 w
  ${Do}
    ClearErrors
    FileRead $R2 $R4
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    FileWrite $R3 $R4
  ${Loop}
  FileClose $R3
  FileClose $R2
  ClearErrors
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; Whether the path on the stack is one of the files this setup installs
; into $INSTDIR: leaves 1 or 0.
Function InstallsFile
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  StrCpy $R2 0
  ${For} $R1 1 ${FILE_COUNT}
    ReadINIStr $R3 "$PLUGINSDIR\texts.ini" "files" $R1
    ${If} "$INSTDIR\$R3" == $R0
      StrCpy $R2 1
    ${EndIf}
  ${Next}
  StrCpy $R0 $R2
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

Function MakeCurrentSaver
  ; Windows starts the saver with this value and "/s" as its command line:
  ; the short form keeps blanks out of it.
  GetFullPathName /SHORT $0 $SaverPath
  ${If} $0 == ""
    StrCpy $0 $SaverPath
  ${EndIf}
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$0"
  WriteRegStr HKCU "Control Panel\Desktop" "ScreenSaveActive" "1"
  ; SPI_SETSCREENSAVEACTIVE with SPIF_UPDATEINIFILE | SPIF_SENDCHANGE: the
  ; running system takes the saver on and the settings hear of it.
  System::Call 'user32::SystemParametersInfo(i 17, i 1, p 0, i 3)'
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Control Panel\Desktop" /TIMEOUT=2000
FunctionEnd

; The display settings with this saver chosen, as Windows itself installs
; a screen saver; the short form keeps blanks out of the command line.
Function OpenSaverSettings
  GetFullPathName /SHORT $0 $SaverPath
  ${If} $0 == ""
    StrCpy $0 $SaverPath
  ${EndIf}
  Exec '"$SYSDIR\rundll32.exe" desk.cpl,InstallScreenSaver $0'
FunctionEnd

; A page's picture frame larger than the 96 DPI picture (a scaled screen)
; gets its centred part of the frame's own proportions, cut from the large
; square and made at exactly the frame's size: not the small picture
; enlarged and stretched. The picture control's window is on the stack.
Function FitSidePicture
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  Push $R8
  Push $R9
  System::Call '*(i 0, i 0, i 0, i 0) p .R1'
  System::Call 'user32::GetClientRect(p R0, p R1)'
  System::Call '*$R1(i, i, i .R2, i .R3)'
  System::Free $R1
  ${If} $R2 > 164
  ${OrIf} $R3 > 314
    InitPluginsDir
    File "/oname=$PLUGINSDIR\side-square.bmp" "${SIDE_SQUARE}"
    ; The centred part of the 628 x 628 square in the frame's proportions.
    ${If} $R2 > $R3
      StrCpy $R6 628
      IntOp $R7 $R3 * 628
      IntOp $R7 $R7 / $R2
    ${Else}
      StrCpy $R7 628
      IntOp $R6 $R2 * 628
      IntOp $R6 $R6 / $R3
    ${EndIf}
    IntOp $R4 628 - $R6
    IntOp $R4 $R4 / 2
    IntOp $R5 628 - $R7
    IntOp $R5 $R5 / 2
    ; LR_LOADFROMFILE, at its own size.
    System::Call 'user32::LoadImageW(p 0, w "$PLUGINSDIR\side-square.bmp", i 0, i 0, i 0, i 0x10) p .R1'
    ${If} $R1 P<> 0
      System::Call 'user32::GetDC(p 0) p .R8'
      System::Call 'gdi32::CreateCompatibleBitmap(p R8, i R2, i R3) p .R9'
      System::Call 'gdi32::CreateCompatibleDC(p R8) p .r8'
      System::Call 'gdi32::CreateCompatibleDC(p R8) p .r9'
      System::Call 'user32::ReleaseDC(p 0, p R8)'
      System::Call 'gdi32::SelectObject(p r8, p R1) p .r6'
      System::Call 'gdi32::SelectObject(p r9, p R9) p .r7'
      ; HALFTONE averages what it leaves out.
      System::Call 'gdi32::SetStretchBltMode(p r9, i 4)'
      System::Call 'gdi32::SetBrushOrgEx(p r9, i 0, i 0, p 0)'
      System::Call 'gdi32::StretchBlt(p r9, i 0, i 0, i R2, i R3, p r8, i R4, i R5, i R6, i R7, i 0xCC0020)'
      System::Call 'gdi32::SelectObject(p r9, p r7)'
      System::Call 'gdi32::SelectObject(p r8, p r6)'
      System::Call 'gdi32::DeleteDC(p r9)'
      System::Call 'gdi32::DeleteDC(p r8)'
      System::Call 'gdi32::DeleteObject(p R1)'
      ; The page's own bitmap stays its own to free; this one is freed
      ; when the page is left.
      SendMessage $R0 ${STM_SETIMAGE} ${IMAGE_BITMAP} $R9
      StrCpy $SidePicture $R9
    ${EndIf}
  ${EndIf}
  Pop $R9
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

Function FreeSidePicture
  ${If} $SidePicture P<> 0
    System::Call 'gdi32::DeleteObject(p $SidePicture)'
  ${EndIf}
  StrCpy $SidePicture 0
FunctionEnd

Function ShowWelcomePage
  Push $mui.WelcomePage.Image
  Call FitSidePicture
FunctionEnd

; A system without the display settings' module cannot open them: the
; box is not offered there.
Function ShowFinishPage
  Push $mui.FinishPage.Image
  Call FitSidePicture
  ${IfNot} ${FileExists} "$SYSDIR\desk.cpl"
    SendMessage $mui.FinishPage.ShowReadme ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.ShowReadme ${SW_HIDE}
    EnableWindow $mui.FinishPage.ShowReadme 0
  ${EndIf}
FunctionEnd

; Ends the installation with the reason on the stack; .onInstFailed takes
; back what it wrote.
!macro Fail reason
  MessageBox MB_ICONSTOP "${reason}" /SD IDOK
  SetErrorLevel 2
  Abort
!macroend

; Whatever a failed installation wrote goes again: its log names every file,
; the saver first, so nothing is left that nothing could remove.
Function .onInstFailed
  ${If} $Written == 1
    Push $INSTDIR
    Call RemoveEarlierInstallation
    RMDir $INSTDIR
    DeleteRegKey HKLM $UninstallKey
  ${EndIf}
FunctionEnd

Section "Install"
  Call CheckInstallFolder
  ${If} $Problem != ""
    !insertmacro Fail $Problem
  ${EndIf}

  ; Nothing of the earlier installation goes before all of it can.
retry:
  Call FindFileInUse
  ${If} $InUse != ""
    ${WrapPath} $9 $InUse
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Another program is using a file that Setup has to replace:$\r$\n$9$\r$\n$\r$\nClose the screen saver settings and any running screen saver, then click Retry. Cancel leaves the installed screen saver as it is." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Abort
  ${EndIf}

  StrCpy $Written 1
  Push $INSTDIR
  Call RemoveEarlierInstallation
  ; What that could not remove stays in the new log.
  Delete "$PLUGINSDIR\kept.log"
  ${If} ${FileExists} "$INSTDIR\INSTALL.LOG"
    Rename "$PLUGINSDIR\left.log" "$PLUGINSDIR\kept.log"
  ${EndIf}
  ; An earlier installation in another folder goes with that folder.
  ReadRegStr $0 HKLM $UninstallKey "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
    Push $0
    Call RemoveEarlierInstallation
    RMDir $0
  ${EndIf}

  ; The log comes first, so that whatever follows is a file that it names.
  ${WrapPath} $9 $INSTDIR
  ClearErrors
  CreateDirectory $INSTDIR
  FileOpen $0 "$INSTDIR\INSTALL.LOG" w
  ${If} ${Errors}
    !insertmacro Fail "Setup cannot write its install log into this folder:$\r$\n$9"
  ${EndIf}
  ; FileWrite writes in the system's ANSI code page, as the uninstaller reads.
  FileWrite $0 "$SaverFile$\r$\n"
  ${For} $1 1 ${FILE_COUNT}
    ReadINIStr $2 "$PLUGINSDIR\texts.ini" "files" $1
    FileWrite $0 "$INSTDIR\$2$\r$\n"
  ${Next}
  ; The error flag of the writes stays for the check after FileClose.
  StrCpy $4 0
  ${IfThen} ${Errors} ${|} StrCpy $4 1 ${|}
  ${If} ${FileExists} "$PLUGINSDIR\kept.log"
    FileOpen $1 "$PLUGINSDIR\kept.log" r
    FileRead $1 $2 ; the saver, named first already
    ${Do}
      ClearErrors
      FileRead $1 $2
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      ${TrimNewLines} $2 $2
      Push $2
      Call InstallsFile
      Pop $3
      ${If} $3 == 0
        FileWrite $0 "$2$\r$\n"
        ${IfThen} ${Errors} ${|} StrCpy $4 1 ${|}
      ${EndIf}
    ${Loop}
    FileClose $1
    ClearErrors
  ${EndIf}
  ${IfThen} $4 == 1 ${|} SetErrors ${|}
  FileClose $0
  ${If} ${Errors}
    !insertmacro Fail "Setup cannot write its install log into this folder:$\r$\n$9"
  ${EndIf}

  SetOutPath $INSTDIR
  SetOverwrite on
  ClearErrors
  !insertmacro InstallShowFiles
  ${If} ${Errors}
    !insertmacro Fail "Setup cannot write the show's files into this folder:$\r$\n$9"
  ${EndIf}

  ClearErrors
  WriteRegStr HKLM $UninstallKey "DisplayName" $ShowName
  WriteRegStr HKLM $UninstallKey "UninstallString" '"$INSTDIR\uninstaller.exe"'
  WriteRegStr HKLM $UninstallKey "QuietUninstallString" '"$INSTDIR\uninstaller.exe" /S'
  WriteRegStr HKLM $UninstallKey "InstallLocation" $INSTDIR
  WriteRegStr HKLM $UninstallKey "DisplayIcon" $SaverPath
  WriteRegStr HKLM $UninstallKey "Publisher" $Publisher
  WriteRegDWORD HKLM $UninstallKey "VersionMajor" ${VERSION_MAJOR}
  WriteRegDWORD HKLM $UninstallKey "VersionMinor" ${VERSION_MINOR}
  WriteRegStr HKLM $UninstallKey "DisplayVersion" "${VERSION_MAJOR}.${VERSION_MINOR}"
  WriteRegDWORD HKLM $UninstallKey "EstimatedSize" ${ESTIMATED_SIZE}
  WriteRegDWORD HKLM $UninstallKey "NoModify" 1
  WriteRegDWORD HKLM $UninstallKey "NoRepair" 1
  ${If} $Url != ""
    WriteRegStr HKLM $UninstallKey "URLInfoAbout" $Url
    WriteRegStr HKLM $UninstallKey "HelpLink" $Url
  ${EndIf}
  ${If} ${Errors}
    !insertmacro Fail "Setup cannot enter $ShowName in the list of installed programs."
  ${EndIf}

  ; The saver last: the display settings list it only once everything that
  ; removes it again is in place.
  ClearErrors
  File "/oname=$SaverFile" "${SAVER_SOURCE}"
  ${If} ${Errors}
    !insertmacro Fail "Setup cannot write the saver into the system folder:$\r$\n$SaverFile"
  ${EndIf}

  ${If} ${Silent}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/CURRENT" $2
    ${IfNot} ${Errors}
      Call MakeCurrentSaver
    ${EndIf}
  ${EndIf}
SectionEnd
