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
;   WMP64_DLL, ITUNES64_DLL, ENGINE64_DLL   the same, built for 64-bit players
;   BRIDGE_EXE   PolarLightsBridge32.exe, put beside each 64-bit plug-in
;   ONLY_32BIT   (optional) behave on 64-bit Windows as on 32-bit Windows, as the setups
;                before the 64-bit plug-ins did; the tests upgrade from such an install
;
; Where things go, on 32-bit Windows (and for 32-bit players on 64-bit Windows, where the
; program files folder is Program Files (x86)):
;   $INSTDIR (default Program Files\Polar Lights, or /D=)   PolarLights_WMP.dll, Uninstall.exe
;   Program Files\Brightfold\Polar Lights                    the reference engine and its
;                                                            Resources\info.txt, unless an
;                                                            engine is there already
;   <iTunes folder>\Plug-Ins                                 PolarLights_iTunes.dll
; and on 64-bit Windows for 64-bit players, besides:
;   Program Files\Polar Lights                               PolarLights_WMP.dll (64-bit),
;                                                            PolarLightsBridge32.exe
;   Program Files\Brightfold\Polar Lights                    the 64-bit reference engine,
;                                                            unless an engine is there already
;   <64-bit iTunes folder>\Plug-Ins                          PolarLights_iTunes.dll (64-bit),
;                                                            PolarLightsBridge32.exe
; Each Media Player plug-in is registered in its own registry view (by the regsvr32 of its
; architecture) and listed in Media Player's visualizations of that view.
;
; iTunes' folder is the string value ProgramFolder under
; HKLM\SOFTWARE\Apple Computer, Inc.\iTunes; when that is missing or names a folder
; without iTunes.exe, Program Files\iTunes. iTunes counts as installed when iTunes.exe is
; in that folder. On 64-bit Windows each registry view names (or defaults to the program
; files folder of its architecture) one iTunes folder; which plug-in an iTunes gets is
; read from the processor field of its iTunes.exe, wherever it lies.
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
; did not exist before); for the 64-bit parts EngineFolder64, iTunesPlugIn64,
; MediaPlayerPlugIn64, CreatedBrightfold64, CreatedPlugIns64 and CreatedMediaPlayerFolder64.
; Folders are removed only when empty. On 64-bit Windows the uninstall key lies in the
; 64-bit registry view; an install of a 32-bit-only setup kept it in the 32-bit view, and
; an upgrade moves its records over.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include x64.nsh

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
; A later run without /D= goes where the earlier one went: upgrade in place (an entry in the
; 64-bit view is looked up in .onInit).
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

Var ITunesFolder     ; where the (32-bit) iTunes is, empty when it is not installed
Var ITunes64Folder   ; where a 64-bit iTunes is, empty when none is installed
Var X64              ; 1 on 64-bit Windows: the 64-bit parts go in too

; The installer's records, and the entries of 64-bit players, lie in the 64-bit view on
; 64-bit Windows; 32-bit players read the 32-bit view, which a 32-bit installer writes by
; default (on 32-bit Windows it is the only one).
!macro PolarRecordView
  ${If} $X64 == 1
    SetRegView 64
  ${Else}
    SetRegView 32
  ${EndIf}
!macroend
!define RecordView "!insertmacro PolarRecordView"

; Without administrator rights nothing of this can be written: say so and stop.
!macro PolarOnInit
  StrCpy $X64 0
  !ifndef ONLY_32BIT
    ${If} ${RunningX64}
      StrCpy $X64 1
    ${EndIf}
  !endif
  ${RecordView}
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
  ; InstallDirRegKey read the 32-bit view: the folder of an earlier install that kept its
  ; records in the 64-bit view is taken here, unless /D= named another.
  ${If} $X64 == 1
  ${AndIf} $INSTDIR == "$PROGRAMFILES\${PRODUCT}"
    ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
  Call ChooseComponents
FunctionEnd

Function un.onInit
  !insertmacro PolarOnInit
FunctionEnd

; The 64-bit Media Player plug-in has a folder of its own, with the same file name in it.
Function .onVerifyInstDir
  ${If} $X64 == 1
  ${AndIf} $INSTDIR == "$PROGRAMFILES64\${PRODUCT}"
    Abort
  ${EndIf}
FunctionEnd

; The uninstaller and the entry in the list of installed programs, whatever was chosen.
Section "-Install"
  ${If} $X64 == 1
  ${AndIf} $INSTDIR == "$PROGRAMFILES64\${PRODUCT}"
    MessageBox MB_ICONSTOP "$INSTDIR is the folder of the 64-bit plug-in: choose another folder." /SD IDOK
    Abort "$INSTDIR is the folder of the 64-bit plug-in."
  ${EndIf}
  Call AdoptRecordsOf32BitView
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
  StrCpy $R8 "$INSTDIR\PolarLights_WMP.dll"
  StrCpy $R9 ""
  Call RegisterMediaPlayerPlugIn
SectionEnd

Section "Media Player plug-in (64-bit)" SecMediaPlayer64
  StrCpy $1 "$PROGRAMFILES64\${PRODUCT}"
  ${IfNot} ${FileExists} "$1\*.*"
    CreateDirectory "$1"
    WriteRegStr HKLM "${UNINST_KEY}" "CreatedMediaPlayerFolder64" "$1"
  ${EndIf}
  SetOutPath "$1"
  File "/oname=PolarLights_WMP.dll" "${WMP64_DLL}"
  File "/oname=PolarLightsBridge32.exe" "${BRIDGE_EXE}"
  WriteRegStr HKLM "${UNINST_KEY}" "MediaPlayerPlugIn64" "$1\PolarLights_WMP.dll"
  StrCpy $R8 "$1\PolarLights_WMP.dll"
  StrCpy $R9 "64"
  Call RegisterMediaPlayerPlugIn
SectionEnd

Section "Reference engine" SecEngine
  StrCpy $R8 "$PROGRAMFILES"
  StrCpy $R9 ""
  Call PrepareEngineFolder
  SetOutPath "$PROGRAMFILES\${ENGINE_FOLDER}"
  File "/oname=PolarLightsReference.dll" "${ENGINE_DLL}"
  Call DescribeEngine
SectionEnd

Section "Reference engine (64-bit)" SecEngine64
  StrCpy $R8 "$PROGRAMFILES64"
  StrCpy $R9 "64"
  Call PrepareEngineFolder
  SetOutPath "$PROGRAMFILES64\${ENGINE_FOLDER}"
  File "/oname=PolarLightsReference.dll" "${ENGINE64_DLL}"
  Call DescribeEngine
SectionEnd

Section "iTunes plug-in" SecITunes
  StrCpy $R8 $ITunesFolder
  StrCpy $R9 ""
  Call PreparePlugInsFolder
  File "/oname=PolarLights_iTunes.dll" "${ITUNES_DLL}"
  WriteRegStr HKLM "${UNINST_KEY}" "iTunesPlugIn" "$ITunesFolder\Plug-Ins\PolarLights_iTunes.dll"
  ${If} $X64 == 1
    DetailPrint "The 32-bit iTunes plug-in is installed for the 32-bit iTunes in $ITunesFolder."
  ${EndIf}
SectionEnd

Section "iTunes plug-in (64-bit)" SecITunes64
  StrCpy $R8 $ITunes64Folder
  StrCpy $R9 "64"
  Call PreparePlugInsFolder
  File "/oname=PolarLights_iTunes.dll" "${ITUNES64_DLL}"
  File "/oname=PolarLightsBridge32.exe" "${BRIDGE_EXE}"
  WriteRegStr HKLM "${UNINST_KEY}" "iTunesPlugIn64" "$ITunes64Folder\Plug-Ins\PolarLights_iTunes.dll"
  DetailPrint "The 64-bit iTunes plug-in is installed for the 64-bit iTunes in $ITunes64Folder."
SectionEnd

; What was left out, and why.
Section "-Left out"
  ${If} $X64 != 1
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
    Return
  ${EndIf}
  ${If} $ITunesFolder == ""
    DetailPrint "No 32-bit iTunes is installed: the 32-bit iTunes plug-in is left out."
  ${ElseIfNot} ${SectionIsSelected} ${SecITunes}
    DetailPrint "The 32-bit iTunes plug-in is left out."
  ${EndIf}
  ${If} $ITunes64Folder == ""
    DetailPrint "No 64-bit iTunes is installed: the 64-bit iTunes plug-in is left out."
  ${ElseIfNot} ${SectionIsSelected} ${SecITunes64}
    DetailPrint "The 64-bit iTunes plug-in is left out."
  ${EndIf}
  ${If} ${SectionIsReadOnly} ${SecEngine}
    DetailPrint "An engine for 32-bit players is already installed: it is left as it is."
  ${ElseIfNot} ${SectionIsSelected} ${SecEngine}
    DetailPrint "The 32-bit reference engine is left out."
  ${EndIf}
  ${If} ${SectionIsReadOnly} ${SecEngine64}
    DetailPrint "An engine for 64-bit players is already installed: it is left as it is."
  ${ElseIfNot} ${SectionIsSelected} ${SecEngine64}
    DetailPrint "The 64-bit reference engine is left out."
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecMediaPlayer}
    DetailPrint "The 32-bit Media Player plug-in is left out."
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecMediaPlayer64}
    DetailPrint "The 64-bit Media Player plug-in is left out."
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMediaPlayer} "The visualization for Windows Media Player and Windows Media Center, registered and listed among the player's visualizations."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMediaPlayer64} "The visualization for Windows Media Player and Windows Media Center as 64-bit programs, in Program Files\${PRODUCT}."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecEngine} "The engine that draws the polar lights, in Program Files\${ENGINE_FOLDER}. Both plug-ins need an engine. Left as it is when an engine is installed already."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecEngine64} "The engine for 64-bit players, in Program Files\${ENGINE_FOLDER}. Left as it is when an engine is installed there already."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecITunes} "The visualizer for iTunes, copied into iTunes' Plug-Ins folder. Only when iTunes is installed."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecITunes64} "The visualizer for a 64-bit iTunes, copied into its Plug-Ins folder. Only when a 64-bit iTunes is installed."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; In: $0 a component, $1 the reason it cannot be installed. Greys it out, unselected.
Function LeaveOutComponent
  SectionGetText $0 $2
  SectionSetText $0 "$2 ($1)"
  !insertmacro SetSectionFlag $0 ${SF_RO}
  !insertmacro UnselectSection $0
FunctionEnd

; What a silent install puts in place, as the wizard's preselection: an engine of the
; user's (or one that is not ours where ours would go) is never replaced, and the iTunes
; plug-in needs iTunes. What cannot be installed is greyed out, with the reason. On 32-bit
; Windows the 64-bit components are neither shown nor installed.
Function ChooseComponents
  ${If} $X64 == 1
    SectionSetText ${SecMediaPlayer} "Media Player plug-in (32-bit)"
    SectionSetText ${SecEngine} "Reference engine (32-bit)"
    SectionSetText ${SecITunes} "iTunes plug-in (32-bit)"
  ${Else}
    SectionSetText ${SecMediaPlayer64} ""
    !insertmacro UnselectSection ${SecMediaPlayer64}
    SectionSetText ${SecEngine64} ""
    !insertmacro UnselectSection ${SecEngine64}
    SectionSetText ${SecITunes64} ""
    !insertmacro UnselectSection ${SecITunes64}
  ${EndIf}
  Call FindITunes
  ${If} $ITunesFolder == ""
    StrCpy $0 ${SecITunes}
    StrCpy $1 "iTunes is not installed"
    ${If} $X64 == 1
      StrCpy $1 "no 32-bit iTunes is installed"
    ${EndIf}
    Call LeaveOutComponent
  ${EndIf}
  ${If} $X64 == 1
  ${AndIf} $ITunes64Folder == ""
    StrCpy $0 ${SecITunes64}
    StrCpy $1 "no 64-bit iTunes is installed"
    Call LeaveOutComponent
  ${EndIf}
  StrCpy $R8 "$PROGRAMFILES"
  StrCpy $R7 "$COMMONFILES"
  StrCpy $R9 ""
  Call IsEngineOfTheUser
  ${If} $R0 == 1
    StrCpy $0 ${SecEngine}
    StrCpy $1 "an engine is installed already"
    Call LeaveOutComponent
  ${EndIf}
  ${If} $X64 == 1
    StrCpy $R8 "$PROGRAMFILES64"
    StrCpy $R7 "$COMMONFILES64"
    StrCpy $R9 "64"
    Call IsEngineOfTheUser
    ${If} $R0 == 1
      StrCpy $0 ${SecEngine64}
      StrCpy $1 "an engine is installed already"
      Call LeaveOutComponent
    ${EndIf}
  ${EndIf}
FunctionEnd

; In: $R8 the default iTunes folder of the current registry view. Out: $0 the folder that
; view's entry names when iTunes.exe is there, else the default when it is there, else "".
Function FindITunesOfView
  ReadRegStr $0 HKLM "${ITUNES_KEY}" "ProgramFolder"
  StrCpy $1 $0 1 -1
  ${If} $1 == "\"
    StrCpy $0 $0 -1
  ${EndIf}
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\iTunes.exe"
    StrCpy $0 $R8
  ${EndIf}
  ${IfNot} ${FileExists} "$0\iTunes.exe"
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

; In: $R1 a program file. Out: $R0 the processor it was built for, "x86" or "x64" (the
; Machine field of its PE header), "" when it is neither or no program.
Function ReadMachine
  StrCpy $R0 ""
  ClearErrors
  FileOpen $R2 "$R1" r
  ${If} ${Errors}
    Return
  ${EndIf}
  FileReadByte $R2 $R3
  FileReadByte $R2 $R4
  ${If} $R3 = 77     ; "MZ"
  ${AndIf} $R4 = 90
    FileSeek $R2 60 SET   ; e_lfanew, where the PE header begins
    StrCpy $R5 0
    StrCpy $R6 0
    ${Do}
      FileReadByte $R2 $R3
      IntOp $R3 $R3 << $R6
      IntOp $R5 $R5 | $R3
      IntOp $R6 $R6 + 8
    ${LoopUntil} $R6 >= 32
    FileSeek $R2 $R5 SET
    FileReadByte $R2 $R3
    FileReadByte $R2 $R4
    FileReadByte $R2 $R5
    FileReadByte $R2 $R6
    ${If} $R3 = 80     ; "PE\0\0"
    ${AndIf} $R4 = 69
    ${AndIf} $R5 = 0
    ${AndIf} $R6 = 0
      FileReadByte $R2 $R3
      FileReadByte $R2 $R4
      IntOp $R4 $R4 << 8
      IntOp $R3 $R3 | $R4
      ${IfNot} ${Errors}
        ${If} $R3 = 0x014C       ; IMAGE_FILE_MACHINE_I386
          StrCpy $R0 "x86"
        ${ElseIf} $R3 = 0x8664   ; IMAGE_FILE_MACHINE_AMD64
          StrCpy $R0 "x64"
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${EndIf}
  FileClose $R2
FunctionEnd

; In: $0 a folder with iTunes.exe, or "". Takes it as the iTunes of its architecture,
; unless one of that architecture was found already.
Function TakeITunes
  ${If} $0 == ""
    Return
  ${EndIf}
  StrCpy $R1 "$0\iTunes.exe"
  Call ReadMachine
  ${If} $R0 == "x86"
  ${AndIf} $ITunesFolder == ""
    StrCpy $ITunesFolder $0
  ${ElseIf} $R0 == "x64"
  ${AndIf} $ITunes64Folder == ""
    StrCpy $ITunes64Folder $0
  ${EndIf}
FunctionEnd

; Out: $ITunesFolder and $ITunes64Folder, iTunes' folders, empty when it is not installed.
; On 32-bit Windows there is one view and one architecture: an iTunes.exe is iTunes.
Function FindITunes
  StrCpy $ITunesFolder ""
  StrCpy $ITunes64Folder ""
  ${If} $X64 != 1
    StrCpy $R8 "$PROGRAMFILES\iTunes"
    Call FindITunesOfView
    StrCpy $ITunesFolder $0
    Return
  ${EndIf}
  StrCpy $R8 "$PROGRAMFILES64\iTunes"
  Call FindITunesOfView
  Call TakeITunes
  SetRegView 32
  StrCpy $R8 "$PROGRAMFILES32\iTunes"
  Call FindITunesOfView
  ${RecordView}
  Call TakeITunes
FunctionEnd

; In: $R8 iTunes' folder, $R9 "" or "64". Makes its Plug-Ins folder (recorded) when it is
; missing and goes into it.
Function PreparePlugInsFolder
  ${IfNot} ${FileExists} "$R8\Plug-Ins\*.*"
    CreateDirectory "$R8\Plug-Ins"
    WriteRegStr HKLM "${UNINST_KEY}" "CreatedPlugIns$R9" "$R8\Plug-Ins"
  ${EndIf}
  SetOutPath "$R8\Plug-Ins"
FunctionEnd

; In: $R8 a program files folder, $R7 the common program files folder beside it, $R9 the
; records' suffix ("" or "64"). Out: $R0 1 when an engine that is not ours is installed
; where the players of that architecture look.
Function IsEngineOfTheUser
  StrCpy $R1 "$R8\${ENGINE_FOLDER}"
  Call IsOurEngine
  ${If} $R0 == 1
    StrCpy $R0 0
  ${ElseIf} ${FileExists} "$R1\Resources\info.txt"
  ${OrIf} ${FileExists} "$R7\${ENGINE_FOLDER}\Resources\info.txt"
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

; An install of a 32-bit-only setup on 64-bit Windows kept its records in the 32-bit view:
; they move to the 64-bit view's entry, so that one uninstaller undoes both installs.
!macro PolarAdoptRecord name
  SetRegView 32
  ReadRegStr $1 HKLM "${UNINST_KEY}" "${name}"
  SetRegView 64
  ${If} $1 != ""
    WriteRegStr HKLM "${UNINST_KEY}" "${name}" "$1"
  ${EndIf}
!macroend
Function AdoptRecordsOf32BitView
  ${If} $X64 != 1
    Return
  ${EndIf}
  SetRegView 32
  ReadRegStr $0 HKLM "${UNINST_KEY}" "DisplayName"
  ${RecordView}
  ${If} $0 == ""
    Return
  ${EndIf}
  !insertmacro PolarAdoptRecord "InstallLocation"
  !insertmacro PolarAdoptRecord "CreatedInstallFolder"
  !insertmacro PolarAdoptRecord "EngineFolder"
  !insertmacro PolarAdoptRecord "CreatedBrightfold"
  !insertmacro PolarAdoptRecord "iTunesPlugIn"
  !insertmacro PolarAdoptRecord "CreatedPlugIns"
  SetRegView 32
  DeleteRegKey HKLM "${UNINST_KEY}"
  ${RecordView}
FunctionEnd

; In: $R7 "/u " to unregister, "" to register; $R8 a Media Player plug-in; $R9 "" (the
; 32-bit one) or "64". Out: $0 0 when it worked. Each goes through the regsvr32 of its own
; architecture on 64-bit Windows; on 32-bit Windows the 32-bit one as before, in process.
!macro PolarRunRegsvr32
  StrCpy $0 ""
  ${If} $X64 != 1
    ClearErrors
    ${If} $R7 == ""
      RegDLL "$R8"
    ${Else}
      UnRegDLL "$R8"
    ${EndIf}
    StrCpy $0 0
    ${If} ${Errors}
      StrCpy $0 1
    ${EndIf}
  ${ElseIf} $R9 == ""
    ExecWait '"$WINDIR\SysWOW64\regsvr32.exe" /s $R7"$R8"' $0
  ${Else}
    ; A 32-bit program asking for System32 gets SysWOW64 unless it says otherwise.
    ${DisableX64FSRedirection}
    ExecWait '"$WINDIR\System32\regsvr32.exe" /s $R7"$R8"' $0
    ${EnableX64FSRedirection}
  ${EndIf}
!macroend
Function RunRegsvr32
  !insertmacro PolarRunRegsvr32
FunctionEnd
Function un.RunRegsvr32
  !insertmacro PolarRunRegsvr32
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
    StrCpy $R9 ""
    Call RemoveEffectsEntry
    StrCpy $R7 "/u "
    StrCpy $R8 "$R1\PolarLights_WMP.dll"
    Call RunRegsvr32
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

; In: $R9 "" (the 32-bit players' view) or "64". Goes into that view (records stay in the
; record view: switch back with RecordView).
!macro PolarPlayerView
  ${If} $R9 == ""
    SetRegView 32
  ${Else}
    SetRegView 64
  ${EndIf}
!macroend

; In: $R8 the Media Player plug-in put in place, $R9 "" (32-bit) or "64".
Function RegisterMediaPlayerPlugIn
  ; The effects entry before registration: registering tells running players that the
  ; set of plug-ins changed, and they should find the entry when they look.
  !insertmacro PolarPlayerView
  WriteRegStr HKLM "${EFFECTS_KEY}\Properties" "classid" "${WMP_CLSID}"
  WriteRegStr HKLM "${EFFECTS_KEY}\Properties" "name" "${PRODUCT}"
  WriteRegStr HKLM "${EFFECTS_KEY}\Properties" "description" "Curtains of polar light that follow the music"
  ${RecordView}
  StrCpy $R7 ""
  Call RunRegsvr32
  ${If} $0 != 0
    ; Not listed without a class behind the entry; the uninstaller takes away the rest.
    Call RemoveEffectsEntry
    MessageBox MB_ICONSTOP "The Media Player plug-in could not be registered." /SD IDOK
    Abort "The Media Player plug-in could not be registered."
  ${EndIf}
FunctionEnd

; In: $R1 an engine folder, $R9 the records' suffix ("" or "64"). Out: $R0 1 when it holds
; our engine: an earlier run recorded it and its description still names our library (a
; user may have put an engine of their own there since). Before an upgrade has moved the
; records of a 32-bit-only install, they are read from the 32-bit view.
!macro PolarIsOurEngine
  StrCpy $R0 0
  ReadRegStr $R2 HKLM "${UNINST_KEY}" "EngineFolder$R9"
  ${If} $R2 == ""
  ${AndIf} $R9 == ""
  ${AndIf} $X64 == 1
    SetRegView 32
    ReadRegStr $R2 HKLM "${UNINST_KEY}" "EngineFolder"
    ${RecordView}
  ${EndIf}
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

; In: $R8 the program files folder, $R9 the records' suffix. The Brightfold folder,
; recorded when this install makes it.
Function PrepareEngineFolder
  ${IfNot} ${FileExists} "$R8\Brightfold\*.*"
    CreateDirectory "$R8\Brightfold"
    WriteRegStr HKLM "${UNINST_KEY}" "CreatedBrightfold$R9" "$R8\Brightfold"
  ${EndIf}
FunctionEnd

; In: $R8, $R9 as above. The engine's description beside the library just put in place,
; and the record of it.
Function DescribeEngine
  StrCpy $1 "$R8\${ENGINE_FOLDER}"
  CreateDirectory "$1\Resources"
  ; Line 1 the display name, line 2 the library relative to the engine folder.
  ClearErrors
  FileOpen $2 "$1\Resources\info.txt" w
  FileWrite $2 "${PRODUCT}$\r$\nPolarLightsReference.dll$\r$\n"
  FileClose $2
  ${If} ${Errors}
    Abort "The engine's description could not be written."
  ${EndIf}
  WriteRegStr HKLM "${UNINST_KEY}" "EngineFolder$R9" "$1"
FunctionEnd

; In: $R9 the players' view ("" or "64"). The entry, and the keys above it when nothing
; else is left in them.
!macro PolarRemoveEffectsEntry
  !insertmacro PolarPlayerView
  DeleteRegKey HKLM "${EFFECTS_KEY}"
  DeleteRegKey /ifempty HKLM "${EFFECTS_ROOT}\Effects"
  DeleteRegKey /ifempty HKLM "${EFFECTS_ROOT}"
  ${RecordView}
!macroend
Function RemoveEffectsEntry
  !insertmacro PolarRemoveEffectsEntry
FunctionEnd
Function un.RemoveEffectsEntry
  !insertmacro PolarRemoveEffectsEntry
FunctionEnd

; In: $R9 the records' suffix. Our engine of that architecture, if the install put it there.
Function un.RemoveEngine
  ReadRegStr $R1 HKLM "${UNINST_KEY}" "EngineFolder$R9"
  Call un.IsOurEngine
  ${If} $R0 == 1
    Delete "$R1\PolarLightsReference.dll"
    Delete "$R1\Resources\info.txt"
    RMDir "$R1\Resources"
    RMDir "$R1"
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINST_KEY}" "CreatedBrightfold$R9"
  ${If} $0 != ""
    RMDir "$0"
  ${EndIf}
FunctionEnd

; In: $R9 the records' suffix. The iTunes plug-in of that architecture (and the bridge beside
; a 64-bit one), and the Plug-Ins folder if the install made it.
Function un.RemoveITunesPlugIn
  ReadRegStr $0 HKLM "${UNINST_KEY}" "iTunesPlugIn$R9"
  ${If} $0 != ""
    Delete "$0"
    ${If} $R9 != ""
      ${GetParent} "$0" $1
      Delete "$1\PolarLightsBridge32.exe"
    ${EndIf}
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINST_KEY}" "CreatedPlugIns$R9"
  ${If} $0 != ""
    RMDir "$0"
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Out of Media Player's list first, then unregistered: unregistering tells running
  ; players to look again.
  StrCpy $R9 ""
  Call un.RemoveEffectsEntry
  ${If} ${FileExists} "$INSTDIR\PolarLights_WMP.dll"
    StrCpy $R7 "/u "
    StrCpy $R8 "$INSTDIR\PolarLights_WMP.dll"
    Call un.RunRegsvr32
    Delete "$INSTDIR\PolarLights_WMP.dll"
  ${EndIf}
  Call un.RemoveEngine
  Call un.RemoveITunesPlugIn

  ${If} $X64 == 1
    StrCpy $R9 "64"
    Call un.RemoveEffectsEntry
    ReadRegStr $R8 HKLM "${UNINST_KEY}" "MediaPlayerPlugIn64"
    ${If} $R8 != ""
    ${AndIf} ${FileExists} "$R8"
      StrCpy $R7 "/u "
      Call un.RunRegsvr32
      Delete "$R8"
      ${GetParent} "$R8" $1
      Delete "$1\PolarLightsBridge32.exe"
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINST_KEY}" "CreatedMediaPlayerFolder64"
    ${If} $0 != ""
      RMDir "$0"
    ${EndIf}
    Call un.RemoveEngine
    Call un.RemoveITunesPlugIn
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
