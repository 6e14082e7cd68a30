; The Windows installer, kestrum-VERSION-setup.exe, made by makensis (cmake/windows-package.cmake
; gives the defines below). It installs both programs, the manual and README for all users into
; Program Files (with administrator rights) or for the user alone into the user's own programs
; folder, as the user chooses; puts Kestrum and its manual into the Start menu; and registers an
; uninstaller, so that "Apps" lists and removes it. Its texts are in simplified or traditional
; Chinese, after the system's language. Silently: /S, with /AllUsers or /CurrentUser.
;
; Defines: VERSION (of project()), VERSION_NUMBERS (four numbers: 1.4.0.0), PUBLISHER,
; COPYRIGHT, STAGE (the folder that holds the files to install, as the zip holds them), ICON and
; OUTFILE.

Unicode true
Target amd64-unicode  ; the programs are 64-bit, so Program Files and the registry are too
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS Win10

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrum"
!define START_MENU "$SMPROGRAMS\Kestrum"
!define MANUAL_SIMPLIFIED "Kestrum 使用手册"
!define MANUAL_TRADITIONAL "Kestrum 使用手冊"

Name "Kestrum"
OutFile "${OUTFILE}"
BrandingText "Kestrum ${VERSION}"

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=2052 ProductName "Kestrum"
VIAddVersionKey /LANG=2052 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 FileVersion "${VERSION}"
VIAddVersionKey /LANG=2052 FileDescription "Kestrum ${VERSION} 安装程序"
VIAddVersionKey /LANG=2052 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=2052 LegalCopyright "${COPYRIGHT}"

; All users or this user: the first page asks an administrator; a user without administrator
; rights installs for himself. An installation found in the registry sets the choice and the
; folder of the next one.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Kestrum"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "UninstallString"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "$(ALL_USERS_NOT_POSSIBLE)"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrum.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the one for a system in any other language, as the program starts in simplified
; Chinese.
!insertmacro MUI_LANGUAGE SimpChinese
!insertmacro MUI_LANGUAGE TradChinese

LangString MANUAL ${LANG_SIMPCHINESE} "${MANUAL_SIMPLIFIED}"
LangString MANUAL ${LANG_TRADCHINESE} "${MANUAL_TRADITIONAL}"
LangString ALL_USERS_NOT_POSSIBLE ${LANG_SIMPCHINESE} \
  "您的帐户没有为本机所有用户安装 Kestrum 的权限。"
LangString ALL_USERS_NOT_POSSIBLE ${LANG_TRADCHINESE} \
  "您的帳戶沒有為此電腦的所有使用者安裝 Kestrum 的權限。"

; The files installed: one list for the installer and the uninstaller.
!macro ForEachFile DO
  !insertmacro ${DO} "" kestrum.exe
  !insertmacro ${DO} "" kestrum-cli.exe
  !insertmacro ${DO} "" README.txt
  !insertmacro ${DO} "manual\" kestrum.html
  !insertmacro ${DO} "manual\" kestrum-cli.html
!macroend
!macro InstallFile FOLDER NAME
  SetOutPath "$INSTDIR\${FOLDER}"
  File "${STAGE}\${FOLDER}${NAME}"
!macroend
!macro RemoveFile FOLDER NAME
  Delete "$INSTDIR\${FOLDER}${NAME}"
!macroend

; Traditional Chinese where the system's language is Chinese of Taiwan, Hong Kong or Macao, else
; simplified. NSIS alone would take the first Chinese for Hong Kong and Macao, whose language
; ids are neither of the two.
!macro ChooseLanguage
  System::Call "kernel32::GetUserDefaultUILanguage() i .r0"
  ${If} $0 = 0x0404    ; Taiwan
  ${OrIf} $0 = 0x0C04  ; Hong Kong
  ${OrIf} $0 = 0x1404  ; Macao
  ${OrIf} $0 = 0x7C04  ; traditional Chinese, no region
    StrCpy $LANGUAGE ${LANG_TRADCHINESE}
  ${Else}
    StrCpy $LANGUAGE ${LANG_SIMPCHINESE}
  ${EndIf}
!macroend

Function .onInit
  !insertmacro ChooseLanguage
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro ChooseLanguage
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section
  !insertmacro ForEachFile InstallFile
  SetOutPath "$INSTDIR"  ; the shortcuts' working folder
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${START_MENU}"
  CreateShortcut "${START_MENU}\Kestrum.lnk" "$INSTDIR\kestrum.exe"
  CreateShortcut "${START_MENU}\$(MANUAL).lnk" "$INSTDIR\manual\kestrum.html"

  ; The entry of "Apps": the uninstaller is told the mode, so that it looks where this
  ; installation wrote.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "Kestrum"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\kestrum.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $0  ; KiB
SectionEnd

; Removes what the installer laid down and nothing else: a folder that holds more stays.
Section Uninstall
  !insertmacro ForEachFile RemoveFile
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\manual"
  RMDir "$INSTDIR"

  ; Both names of the manual's shortcut: the system's language may have changed since.
  Delete "${START_MENU}\Kestrum.lnk"
  Delete "${START_MENU}\${MANUAL_SIMPLIFIED}.lnk"
  Delete "${START_MENU}\${MANUAL_TRADITIONAL}.lnk"
  RMDir "${START_MENU}"

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
