; The Windows setup program of Application Kestal Orvane: one file the customer downloads
; (the version service's URLWindows) and runs, in French, without administrator rights.
;   makensis -DVERSION=1.1.0.9 -DSTAGING=<installed tree> -DOUTFILE=<setup.exe>
;            -DICON=<.ico> -DLICENSE=<LICENSE> kestal.nsi
; STAGING is what `cmake --install` put in a prefix: bin\ with the program, its network
; module, the DLLs they load and Qt's plugins (scripts/package --windows makes it).
;
; Installed for the user, into the user's own programs folder (%LOCALAPPDATA%\Programs), where
; only the user, the system and the administrators may write: no administrator is needed,
; and the program's check on its network module (a folder nobody else can write) holds there.
; An Apps entry (the user's Uninstall key), a Start menu shortcut carrying the application id
; the running window's task bar button has, an uninstaller. A newer version installs over an
; older one in place, also while it runs (it is asked to close); the customer's settings and
; icon cache (%LOCALAPPDATA%\Application Kestal Orvane) are kept, by an upgrade always and by
; an uninstall unless the customer asks to remove them. /S installs and removes silently.

!ifndef VERSION | STAGING | OUTFILE | ICON | LICENSE
  !error "VERSION, STAGING, OUTFILE, ICON and LICENSE must be defined"
!endif

Unicode true
; 64 bits only: the program is, and Windows on 64 bits runs the 32-bit stub only through
; its 32-bit layer.
Target amd64-unicode
SetCompressor /SOLID lzma
; The same files give the same setup program: no file's time is kept in it.
SetDateSave off
RequestExecutionLevel user
ManifestDPIAware true

!define NAME "Application Kestal Orvane"
!define APPID "fr.orvane.Kestal"
!define PUBLISHER "Orvane"
!define EXE "kestal.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APPID}"
!define SHORTCUT "$SMPROGRAMS\${NAME}.lnk"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
; An earlier installation stays where it is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PUBLISHER}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1036 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de ${NAME}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Win\COM.nsh"
!include "Win\Propkey.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
; NSIS's own French titles read "de Application..." and run past the page's two lines.
!define MUI_WELCOMEPAGE_TITLE "Installation d'Application Kestal Orvane"
!define MUI_WELCOMEPAGE_TEXT "Vous allez installer Application Kestal Orvane, qui vous permet de demander à un conseiller Orvane de vous rappeler.$\r$\n$\r$\nSi une version précédente est ouverte, elle sera fermée. Vos réglages sont conservés.$\r$\n$\r$\nCliquez sur Suivant pour continuer."
!define MUI_FINISHPAGE_TITLE "Installation terminée"
!define MUI_FINISHPAGE_TEXT "Application Kestal Orvane est installé sur votre ordinateur. Vous le retrouverez dans le menu Démarrer.$\r$\n$\r$\nCliquez sur Fermer pour quitter l'installation."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "French"

LangString RunningText ${LANG_FRENCH} "${NAME} est ouvert. Fermez-le, puis cliquez sur Réessayer pour continuer l'installation."
LangString UnRunningText ${LANG_FRENCH} "${NAME} est ouvert. Fermez-le, puis cliquez sur Réessayer pour continuer la désinstallation."
LangString SettingsSection ${LANG_FRENCH} "Vos réglages"
LangString SettingsDescription ${LANG_FRENCH} "Le client dont cet ordinateur se souvient, les réglages du proxy et les icônes enregistrées. Laissez la case vide pour les garder."

; --- The running program -----------------------------------------------------------------

; Asks a running copy to close (its window takes WM_CLOSE as a closing by the window
; system), then waits until the program's file can be replaced; when it cannot, the customer
; is asked to close it. A silent run gives up with status 2 rather than wait for someone.
!macro CloseRunningProgram UN
Function ${UN}closeRunningProgram
  IfFileExists "$INSTDIR\${EXE}" 0 done
  FindWindow $0 "" "${NAME}"
  ${If} $0 <> 0
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
  ${EndIf}
  StrCpy $1 0
  wait:
    ClearErrors
    Rename "$INSTDIR\${EXE}" "$INSTDIR\${EXE}.closing"
    IfErrors 0 released
    IntOp $1 $1 + 1
    ${If} $1 < 50
      Sleep 100
      Goto wait
    ${EndIf}
    IfSilent 0 +3
      SetErrorLevel 2
      Quit
    !if "${UN}" == "un."
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(UnRunningText)" IDRETRY wait
    !else
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RunningText)" IDRETRY wait
    !endif
    Quit
  released:
    Rename "$INSTDIR\${EXE}.closing" "$INSTDIR\${EXE}"
  done:
FunctionEnd
!macroend
!insertmacro CloseRunningProgram ""
!insertmacro CloseRunningProgram "un."

; --- The shortcut ------------------------------------------------------------------------

; The Start menu's shortcut, carrying the application id that the running program declares,
; so that the task bar groups the window under the shortcut (and a pinned one starts it).
Function makeShortcut
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
  ${If} $0 P<> 0
    ${IShellLink::SetPath} $0 '("$INSTDIR\${EXE}").r1'
    ${IShellLink::SetWorkingDirectory} $0 '("$INSTDIR").r2'
    ${IShellLink::SetIconLocation} $0 '("$INSTDIR\${EXE}",0).r3'
    ${IShellLink::SetDescription} $0 '("${NAME}").r4'
    ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r1)'
    ${If} $1 P<> 0
      System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r2'
      System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,&w${NSIS_MAX_STRLEN} "${APPID}")p.r3'
      ${IPropertyStore::SetValue} $1 '($2,$3)'
      System::Free $2
      System::Free $3
      ${IPropertyStore::Commit} $1 ""
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
    ${If} $1 P<> 0
      ${IPersistFile::Save} $1 '("${SHORTCUT}",1)'
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::Release} $0 ""
  ${EndIf}
  ; Where the shell offers no such interface, a plain shortcut all the same.
  IfFileExists "${SHORTCUT}" +2 0
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
FunctionEnd

; --- Installation ------------------------------------------------------------------------

Section "-${NAME}"
  SetShellVarContext current
  Call closeRunningProgram
  ; What an earlier version installed and this one does not is removed with it: the program's
  ; folder holds nothing of the customer's.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  Delete "$INSTDIR\*.dll"
  SetOutPath "$INSTDIR"
  File /r "${STAGING}/bin/*.*"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  Call makeShortcut

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; --- Removal -----------------------------------------------------------------------------

Section "-un.${NAME}"
  SetShellVarContext current
  Call un.closeRunningProgram
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\*.dll"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Not chosen unless the customer ticks it (and never in a silent removal).
Section /o "un.$(SettingsSection)" settingsSection
  RMDir /r "$LOCALAPPDATA\${NAME}"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${settingsSection} "$(SettingsDescription)"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
