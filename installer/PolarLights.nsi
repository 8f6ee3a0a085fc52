; PolarLights-Setup.exe: puts the Media Player plug-in (registered, and listed in Media
; Player's visualizations), the iTunes plug-in and the reference engine in place, and
; writes an uninstaller that takes away exactly what this installer added.
;
; Built by installer/CMakeLists.txt, which passes with /D:
;   OUTFILE      the setup program to write
;   VERSION      product version, four numbers
;   WMP_DLL      PolarLights_WMP.dll
;   WMP_CLSID    its class identifier in registry form, {XXXXXXXX-...}
;   ITUNES_DLL   PolarLights_iTunes.dll
;   ENGINE_DLL   PolarLightsReference.dll
;
; Where things go:
;   $INSTDIR (default Program Files\Polar Lights, or /D=)   PolarLights_WMP.dll, Uninstall.exe
;   Program Files\Brightfold\Polar Lights                    the reference engine and its
;                                                            Resources\info.txt, unless an
;                                                            engine is there already
;   <iTunes folder>\Plug-Ins                                 PolarLights_iTunes.dll
;
; iTunes' folder is the string value ProgramFolder under
; HKLM\SOFTWARE\Apple Computer, Inc.\iTunes; when that is missing or names a folder
; without iTunes.exe, Program Files\iTunes. iTunes counts as installed when iTunes.exe is
; in that folder.
;
; The wizard (Modern UI): welcome, components, folder, progress, finish; the uninstaller
; asks for confirmation. Each component is preselected by the rules that decide a silent
; install (/S), which installs exactly the preselected ones: the Media Player plug-in
; always, the reference engine unless an engine of the user's is installed, the iTunes
; plug-in when iTunes is installed; those two are greyed out with the reason otherwise.
;
; Everything the uninstaller must undo beyond fixed names is recorded as values of the
; uninstall key: EngineFolder (where this installer put the engine), iTunesPlugIn (the
; copied plug-in), CreatedBrightfold, CreatedPlugIns and CreatedInstallFolder (folders that
; did not exist before). Folders are removed only when empty.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT       "Polar Lights"
!define UNINST_KEY    "Software\Microsoft\Windows\CurrentVersion\Uninstall\PolarLights"
!define EFFECTS_ROOT  "Software\Microsoft\MediaPlayer\Objects"
!define EFFECTS_KEY   "${EFFECTS_ROOT}\Effects\PolarLights"
!define ENGINE_FOLDER "Brightfold\Polar Lights"
!define ITUNES_KEY    "Software\Apple Computer, Inc.\iTunes"

Name "${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
Caption "${PRODUCT} Setup"
OutFile "${OUTFILE}"
; A later run without /D= goes where the earlier one went: upgrade in place.
InstallDir "$PROGRAMFILES\${PRODUCT}"
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "Brightfold"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright Brightfold"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

; The wizard's pictures, drawn after the reference engine's: curtains of light over a
; hill, and the sound's ribbon.
!define MUI_ICON "${__FILEDIR__}\PolarLights.ico"
!define MUI_UNICON "${__FILEDIR__}\PolarLights-Uninstall.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}\PolarLights-Wizard.bmp"
!define MUI_ABORTWARNING
; The description under the list, so that the list is wide enough for the reasons.
!define MUI_COMPONENTSPAGE_SMALLDESC

!define MUI_WELCOMEPAGE_TITLE "Welcome to ${PRODUCT} ${VERSION} Setup"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} draws curtains of polar light that follow the music, as a visualization of Windows Media Player and Windows Media Center and as a visualizer of iTunes.$\r$\n$\r$\nSetup will install ${PRODUCT} ${VERSION} on this computer. Close the players before you go on.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
; The details stay in view until the user goes on: they say what was left out and why.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} is installed.$\r$\n$\r$\nIn Windows Media Player, choose $\"${PRODUCT}$\" among the visualizations; in iTunes, in the visualizer menu.$\r$\n$\r$\nClick Finish to close Setup."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var ITunesFolder   ; where iTunes is, empty when it is not installed

; 32-bit players read the 32-bit registry view; a 32-bit installer must write that view
; on 64-bit Windows too, whatever it is started from. Without administrator rights nothing
; of this can be written: say so and stop.
!macro PolarOnInit
  SetRegView 32
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "${PRODUCT} needs administrator rights: it writes to the program files folder and to the machine's registry. Run it again as an administrator." /SD IDOK
    SetErrorLevel 740   ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro PolarOnInit
  Call ChooseComponents
FunctionEnd

Function un.onInit
  !insertmacro PolarOnInit
FunctionEnd

; The uninstaller and the entry in the list of installed programs, whatever was chosen.
Section "-Install"
  Call LeaveEarlierFolder
  Call RecordCreatedInstallFolder
  SetOutPath "$INSTDIR"
  ; The uninstaller first, so that a run that fails half-way can still be undone.
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "Brightfold"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

; The files are put in place by the sections themselves, so that the folder page counts them.
Section "Media Player plug-in" SecMediaPlayer
  SetOutPath "$INSTDIR"
  File "/oname=PolarLights_WMP.dll" "${WMP_DLL}"
  Call RegisterMediaPlayerPlugIn
SectionEnd

Section "Reference engine" SecEngine
  Call PrepareEngineFolder
  SetOutPath "$PROGRAMFILES\${ENGINE_FOLDER}"
  File "/oname=PolarLightsReference.dll" "${ENGINE_DLL}"
  Call DescribeEngine
SectionEnd

Section "iTunes plug-in" SecITunes
  ${IfNot} ${FileExists} "$ITunesFolder\Plug-Ins\*.*"
    CreateDirectory "$ITunesFolder\Plug-Ins"
    WriteRegStr HKLM "${UNINST_KEY}" "CreatedPlugIns" "$ITunesFolder\Plug-Ins"
  ${EndIf}
  SetOutPath "$ITunesFolder\Plug-Ins"
  File "/oname=PolarLights_iTunes.dll" "${ITUNES_DLL}"
  WriteRegStr HKLM "${UNINST_KEY}" "iTunesPlugIn" "$ITunesFolder\Plug-Ins\PolarLights_iTunes.dll"
SectionEnd

; What was left out, and why.
Section "-Left out"
  ${If} $ITunesFolder == ""
    DetailPrint "iTunes is not installed: the iTunes plug-in is left out."
  ${ElseIfNot} ${SectionIsSelected} ${SecITunes}
    DetailPrint "The iTunes plug-in is left out."
  ${EndIf}
  ${If} ${SectionIsReadOnly} ${SecEngine}
    DetailPrint "An engine is already installed: it is left as it is."
  ${ElseIfNot} ${SectionIsSelected} ${SecEngine}
    DetailPrint "The reference engine is left out."
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecMediaPlayer}
    DetailPrint "The Media Player plug-in is left out."
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMediaPlayer} "The visualization for Windows Media Player and Windows Media Center, registered and listed among the player's visualizations."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecEngine} "The engine that draws the polar lights, in Program Files\${ENGINE_FOLDER}. Both plug-ins need an engine. Left as it is when an engine is installed already."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecITunes} "The visualizer for iTunes, copied into iTunes' Plug-Ins folder. Only when iTunes is installed."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; What a silent install puts in place, as the wizard's preselection: an engine of the
; user's (or one that is not ours where ours would go) is never replaced, and the iTunes
; plug-in needs iTunes. What cannot be installed is greyed out, with the reason.
Function ChooseComponents
  Call FindITunes
  ${If} $ITunesFolder == ""
    SectionSetText ${SecITunes} "iTunes plug-in (iTunes is not installed)"
    !insertmacro SetSectionFlag ${SecITunes} ${SF_RO}
    !insertmacro UnselectSection ${SecITunes}
  ${EndIf}
  Call IsEngineOfTheUser
  ${If} $R0 == 1
    SectionSetText ${SecEngine} "Reference engine (an engine is installed already)"
    !insertmacro SetSectionFlag ${SecEngine} ${SF_RO}
    !insertmacro UnselectSection ${SecEngine}
  ${EndIf}
FunctionEnd

; Out: $ITunesFolder, iTunes' folder, or empty when iTunes is not installed.
Function FindITunes
  ReadRegStr $0 HKLM "${ITUNES_KEY}" "ProgramFolder"
  StrCpy $1 $0 1 -1
  ${If} $1 == "\"
    StrCpy $0 $0 -1
  ${EndIf}
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\iTunes.exe"
    StrCpy $0 "$PROGRAMFILES\iTunes"
  ${EndIf}
  StrCpy $ITunesFolder ""
  ${If} ${FileExists} "$0\iTunes.exe"
    StrCpy $ITunesFolder $0
  ${EndIf}
FunctionEnd

; Out: $R0 1 when an engine that is not ours is installed where players look.
Function IsEngineOfTheUser
  StrCpy $R1 "$PROGRAMFILES\${ENGINE_FOLDER}"
  Call IsOurEngine
  ${If} $R0 == 1
    StrCpy $R0 0
  ${ElseIf} ${FileExists} "$R1\Resources\info.txt"
  ${OrIf} ${FileExists} "$COMMONFILES\${ENGINE_FOLDER}\Resources\info.txt"
    ; One in the common program files folder counts too: players look in program files
    ; first, so ours would hide it.
    StrCpy $R0 1
  ${Else}
    StrCpy $R0 0
  ${EndIf}
FunctionEnd

; In: $R1 an install folder, emptied already. Removes it and the folders above it that the
; install made for it, up to the recorded one, each only when empty.
!macro PolarRemoveInstallFolder
  RMDir "$R1"
  ReadRegStr $R2 HKLM "${UNINST_KEY}" "CreatedInstallFolder"
  StrLen $R3 "$R2"
  StrCpy $R4 "$R1" $R3
  StrCpy $R6 "$R1" 1 $R3
  ; Only when the recorded folder is $R1 or a folder above it.
  ${If} $R6 != ""
  ${AndIf} $R6 != "\"
    StrCpy $R2 ""
  ${EndIf}
  ${If} $R2 != ""
  ${AndIf} $R4 == $R2
    StrCpy $R5 "$R1"
    ${Do}
      ${If} $R5 == $R2
      ${OrIf} $R5 == ""
        ${ExitDo}
      ${EndIf}
      ${GetParent} "$R5" $R5
      RMDir "$R5"
    ${Loop}
  ${EndIf}
!macroend
Function RemoveInstallFolder
  !insertmacro PolarRemoveInstallFolder
FunctionEnd
Function un.RemoveInstallFolder
  !insertmacro PolarRemoveInstallFolder
FunctionEnd

; Installing into another folder than an earlier run (/D=) moves the install: the earlier
; folder's files go, and its record of made folders with them.
Function LeaveEarlierFolder
  ReadRegStr $R1 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $R1 == ""
  ${OrIf} $R1 == $INSTDIR
    Return
  ${EndIf}
  ; Left out this time, the plug-in of the earlier folder is taken out of the player too.
  ${IfNot} ${SectionIsSelected} ${SecMediaPlayer}
  ${AndIf} ${FileExists} "$R1\PolarLights_WMP.dll"
    Call RemoveEffectsEntry
    UnRegDLL "$R1\PolarLights_WMP.dll"
  ${EndIf}
  Delete "$R1\PolarLights_WMP.dll"
  Delete "$R1\Uninstall.exe"
  Call RemoveInstallFolder
  DeleteRegValue HKLM "${UNINST_KEY}" "CreatedInstallFolder"
FunctionEnd

; The topmost folder of $INSTDIR that is yet to be made, so that the uninstaller takes away
; every folder this run makes for it. An upgrade in place makes none and keeps the record.
Function RecordCreatedInstallFolder
  StrCpy $0 "$INSTDIR"
  StrCpy $1 ""
  ${Do}
    ${If} $0 == ""
    ${OrIf} ${FileExists} "$0\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $1 "$0"
    ${GetParent} "$0" $0
  ${Loop}
  ${If} $1 != ""
    WriteRegStr HKLM "${UNINST_KEY}" "CreatedInstallFolder" "$1"
  ${EndIf}
FunctionEnd

Function RegisterMediaPlayerPlugIn
  ; The effects entry before registration: registering tells running players that the
  ; set of plug-ins changed, and they should find the entry when they look.
  WriteRegStr HKLM "${EFFECTS_KEY}\Properties" "classid" "${WMP_CLSID}"
  WriteRegStr HKLM "${EFFECTS_KEY}\Properties" "name" "${PRODUCT}"
  WriteRegStr HKLM "${EFFECTS_KEY}\Properties" "description" "Curtains of polar light that follow the music"
  ClearErrors
  RegDLL "$INSTDIR\PolarLights_WMP.dll"
  ${If} ${Errors}
    ; Not listed without a class behind the entry; the uninstaller takes away the rest.
    Call RemoveEffectsEntry
    MessageBox MB_ICONSTOP "The Media Player plug-in could not be registered." /SD IDOK
    Abort "The Media Player plug-in could not be registered."
  ${EndIf}
FunctionEnd

; In: $R1 an engine folder. Out: $R0 1 when it holds our engine: an earlier run recorded
; it and its description still names our library (a user may have put an engine of their
; own there since).
!macro PolarIsOurEngine
  StrCpy $R0 0
  ReadRegStr $R2 HKLM "${UNINST_KEY}" "EngineFolder"
  ${If} $R1 != ""
  ${AndIf} $R2 == $R1
    ClearErrors
    FileOpen $R3 "$R1\Resources\info.txt" r
    ${IfNot} ${Errors}
      FileRead $R3 $R4
      FileRead $R3 $R5
      FileClose $R3
      ${If} $R4 S== "${PRODUCT}$\r$\n"
      ${AndIf} $R5 S== "PolarLightsReference.dll$\r$\n"
        StrCpy $R0 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend
Function IsOurEngine
  !insertmacro PolarIsOurEngine
FunctionEnd
Function un.IsOurEngine
  !insertmacro PolarIsOurEngine
FunctionEnd

; The Brightfold folder, recorded when this install makes it.
Function PrepareEngineFolder
  ${IfNot} ${FileExists} "$PROGRAMFILES\Brightfold\*.*"
    CreateDirectory "$PROGRAMFILES\Brightfold"
    WriteRegStr HKLM "${UNINST_KEY}" "CreatedBrightfold" "$PROGRAMFILES\Brightfold"
  ${EndIf}
FunctionEnd

; The engine's description beside the library just put in place, and the record of it.
Function DescribeEngine
  StrCpy $1 "$PROGRAMFILES\${ENGINE_FOLDER}"
  CreateDirectory "$1\Resources"
  ; Line 1 the display name, line 2 the library relative to the engine folder.
  ClearErrors
  FileOpen $2 "$1\Resources\info.txt" w
  FileWrite $2 "${PRODUCT}$\r$\nPolarLightsReference.dll$\r$\n"
  FileClose $2
  ${If} ${Errors}
    Abort "The engine's description could not be written."
  ${EndIf}
  WriteRegStr HKLM "${UNINST_KEY}" "EngineFolder" "$1"
FunctionEnd

; The entry, and the keys above it when nothing else is left in them.
!macro PolarRemoveEffectsEntry
  DeleteRegKey HKLM "${EFFECTS_KEY}"
  DeleteRegKey /ifempty HKLM "${EFFECTS_ROOT}\Effects"
  DeleteRegKey /ifempty HKLM "${EFFECTS_ROOT}"
!macroend
Function RemoveEffectsEntry
  !insertmacro PolarRemoveEffectsEntry
FunctionEnd
Function un.RemoveEffectsEntry
  !insertmacro PolarRemoveEffectsEntry
FunctionEnd

Section "Uninstall"
  ; Out of Media Player's list first, then unregistered: unregistering tells running
  ; players to look again.
  Call un.RemoveEffectsEntry
  ${If} ${FileExists} "$INSTDIR\PolarLights_WMP.dll"
    UnRegDLL "$INSTDIR\PolarLights_WMP.dll"
    Delete "$INSTDIR\PolarLights_WMP.dll"
  ${EndIf}

  ReadRegStr $R1 HKLM "${UNINST_KEY}" "EngineFolder"
  Call un.IsOurEngine
  ${If} $R0 == 1
    Delete "$R1\PolarLightsReference.dll"
    Delete "$R1\Resources\info.txt"
    RMDir "$R1\Resources"
    RMDir "$R1"
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINST_KEY}" "CreatedBrightfold"
  ${If} $0 != ""
    RMDir "$0"
  ${EndIf}

  ReadRegStr $0 HKLM "${UNINST_KEY}" "iTunesPlugIn"
  ${If} $0 != ""
    Delete "$0"
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINST_KEY}" "CreatedPlugIns"
  ${If} $0 != ""
    RMDir "$0"
  ${EndIf}

  ; Started from here, the uninstaller hands over to a copy of itself and ends; until that
  ; process is gone its file cannot be deleted. Failing that, the file goes at the next start.
  StrCpy $0 0
  ${Do}
    ClearErrors
    Delete "$INSTDIR\Uninstall.exe"
    ${IfNot} ${Errors}
      ${ExitDo}
    ${EndIf}
    Sleep 100
    IntOp $0 $0 + 1
  ${LoopUntil} $0 >= 100
  ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
    Delete /REBOOTOK "$INSTDIR\Uninstall.exe"
    RMDir /REBOOTOK "$INSTDIR"
  ${Else}
    StrCpy $R1 "$INSTDIR"
    Call un.RemoveInstallFolder
  ${EndIf}
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
