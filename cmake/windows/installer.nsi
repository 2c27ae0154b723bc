; The Windows installer (64-bit), made on Linux by makensis from the folder
; the zip is packed from (cmake/WindowsPackage.cmake passes the defines):
;   VX_VERSION   the product version, e.g. 1.3.0
;   VX_STAGE     the package folder: VX-Zavazi-STR.vst3, VX-Zavazi-STR.dll,
;                VX-Zavazi-STR.exe, vx-zavazi-render.exe, vx0.vxd
;   VX_LICENCE   the GPL v3 text with Windows line ends
;   VX_OUTFILE   the installer to write
;
; Components: the VST3 plug-in (on by default), the VST 2.4 plug-in (off, into
; a folder of the user's choice), the standalone with a Start-menu entry, the
; renderer. The factory bank always goes to C:\ProgramData\Vexmoor\VX-Zavazi.
; The uninstaller is registered in Apps and Features and removes exactly the
; files it installed: folders are removed only when nothing else is left in
; them, so users' own files stay.
;
; Silent (/S) installs the default components; on the command line
;   /VST2             also installs the VST 2.4 plug-in (default folder, or
;                     where an earlier installation put it)
;   /VST2DIR=FOLDER   the same, into FOLDER
;   /D=FOLDER         the program folder (NSIS's own; last on the line)
; Running the installer again installs the components chosen then and
; removes those not chosen, wherever an earlier run put them.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define VX_PRODUCT "VX-Zavazi STR"
!define VX_PUBLISHER "Vexmoor"
!define VX_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VX-Zavazi STR"
!define VX_BUNDLE "VX-Zavazi-STR.vst3"
!define VX_VST2_DLL "VX-Zavazi-STR.dll"
!define VX_STANDALONE "VX-Zavazi-STR.exe"
!define VX_RENDERER "vx-zavazi-render.exe"
!define VX_BANK "vx0.vxd"
!define VX_SHORTCUT "VX-Zavazi STR.lnk"

Name "${VX_PRODUCT} ${VX_VERSION}"
OutFile "${VX_OUTFILE}"
InstallDir "$PROGRAMFILES64\Vexmoor\VX-Zavazi STR"
InstallDirRegKey HKLM "${VX_UNINSTALL_KEY}" "InstallLocation"
BrandingText "${VX_PUBLISHER} ${VX_PRODUCT} ${VX_VERSION}"

VIProductVersion "${VX_VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${VX_PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${VX_PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${VX_PRODUCT} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VX_VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VX_VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU General Public License v3"

Var Vst2Dir

;--------------------------------------------------------------------------------
; Pages

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!define MUI_WELCOMEPAGE_TEXT "This installs ${VX_PRODUCT} ${VX_VERSION}, a stereo-image effect, as a VST3 and VST 2.4 plug-in, a standalone application and a command-line renderer for audio files.$\r$\n$\r$\nClose your audio software before you go on, so that it sees the new plug-in when it starts again."
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "${VX_PRODUCT} is free software under the GNU General Public License, version 3."
!insertmacro MUI_PAGE_LICENSE "${VX_LICENCE}"
!insertmacro MUI_PAGE_COMPONENTS

; The program folder: the standalone, the renderer and the uninstaller.
!define MUI_DIRECTORYPAGE_TEXT_TOP "The standalone application, the renderer and the uninstaller go into this folder. The VST3 plug-in always goes into the shared VST3 folder (Common Files\VST3), where every VST3 host finds it."
!insertmacro MUI_PAGE_DIRECTORY

; The VST 2.4 folder, only when that component is chosen.
!define MUI_PAGE_CUSTOMFUNCTION_PRE Vst2FolderPre
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir
!define MUI_PAGE_HEADER_TEXT "VST 2.4 Plug-in Folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder your host scans for VST 2.4 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The VST 2.4 plug-in (${VX_VST2_DLL}) goes into this folder. Choose the one your host scans for VST 2.4 plug-ins (its VST plug-in paths), or add this folder there."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST 2.4 plug-in folder"
!insertmacro MUI_PAGE_DIRECTORY

!insertmacro MUI_PAGE_INSTFILES

!define MUI_FINISHPAGE_TEXT "${VX_PRODUCT} is installed. Start your host, let it scan for new plug-ins, and find ${VX_PRODUCT} by ${VX_PUBLISHER} among the effects.$\r$\n$\r$\nThe standalone application is in the Start menu. To remove everything, use Apps and Features (Installed apps)."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

;--------------------------------------------------------------------------------
; Components

Section "VST3 plug-in" SecVst3
    SetOutPath "$COMMONFILES64\VST3\${VX_BUNDLE}"
    File /r "${VX_STAGE}\${VX_BUNDLE}\*.*"
    WriteRegDWORD HKLM "${VX_UNINSTALL_KEY}" "Vst3" 1
SectionEnd

Section /o "VST 2.4 plug-in" SecVst2
    ; A changed folder: the copy an earlier run put elsewhere goes.
    ReadRegStr $0 HKLM "${VX_UNINSTALL_KEY}" "Vst2Folder"
    ${If} $0 != ""
    ${AndIf} $0 != $Vst2Dir
        Delete "$0\${VX_VST2_DLL}"
    ${EndIf}
    SetOutPath $Vst2Dir
    File "${VX_STAGE}\${VX_VST2_DLL}"
    WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "Vst2Folder" $Vst2Dir
SectionEnd

Section "Standalone application" SecStandalone
    SetOutPath $INSTDIR
    File "${VX_STAGE}\${VX_STANDALONE}"
    CreateShortCut "$SMPROGRAMS\${VX_SHORTCUT}" "$INSTDIR\${VX_STANDALONE}" "" "$INSTDIR\${VX_STANDALONE}" 0 \
        SW_SHOWNORMAL "" "${VX_PRODUCT}: the stereo-image effect between your audio interface's input and output"
    WriteRegDWORD HKLM "${VX_UNINSTALL_KEY}" "Standalone" 1
SectionEnd

Section "Command-line renderer" SecRenderer
    SetOutPath $INSTDIR
    File "${VX_STAGE}\${VX_RENDERER}"
    WriteRegDWORD HKLM "${VX_UNINSTALL_KEY}" "Renderer" 1
SectionEnd

; Always: the factory programs, where every format looks first.
Section "-Factory programs"
    SetOutPath "$APPDATA\Vexmoor\VX-Zavazi"
    File "${VX_STAGE}\${VX_BANK}"
SectionEnd

; Always, last: components not chosen this time go (a reinstall with fewer of
; them), then the uninstaller and its entry in Apps and Features.
Section "-Uninstaller"
    ${IfNot} ${SectionIsSelected} ${SecVst3}
        Call RemoveVst3
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SecVst2}
        Call RemoveVst2
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SecStandalone}
        Call RemoveStandalone
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SecRenderer}
        Call RemoveRenderer
    ${EndIf}

    SetOutPath $INSTDIR
    File "/oname=LICENSE.txt" "${VX_LICENCE}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "DisplayName" "${VX_PRODUCT}"
    WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "DisplayVersion" "${VX_VERSION}"
    WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "Publisher" "${VX_PUBLISHER}"
    WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "URLInfoAbout" "https://vexmoor.com"
    WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    ${If} ${SectionIsSelected} ${SecStandalone}
        WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${VX_STANDALONE}"
    ${Else}
        WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe"
    ${EndIf}
    WriteRegDWORD HKLM "${VX_UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${VX_UNINSTALL_KEY}" "NoRepair" 1

    ; Apps and Features shows the size in KiB.
    StrCpy $1 0
    ${ForEach} $2 ${SecVst3} ${SecRenderer} + 1
        ${If} ${SectionIsSelected} $2
            SectionGetSize $2 $3
            IntOp $1 $1 + $3
        ${EndIf}
    ${Next}
    WriteRegDWORD HKLM "${VX_UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

LangString DESC_Vst3 ${LANG_ENGLISH} "The VST3 plug-in, into the shared VST3 folder (Common Files\VST3) that every VST3 host scans."
LangString DESC_Vst2 ${LANG_ENGLISH} "The VST 2.4 plug-in, for hosts that load VST 2.4 only; you choose its folder on a later page."
LangString DESC_Standalone ${LANG_ENGLISH} "The effect as a program of its own, between your audio interface's input and output, with a Start-menu entry."
LangString DESC_Renderer ${LANG_ENGLISH} "vx-zavazi-render, which runs WAV, AIFF and FLAC files through the effect from the command line."

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3} $(DESC_Vst3)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecVst2} $(DESC_Vst2)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecStandalone} $(DESC_Standalone)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecRenderer} $(DESC_Renderer)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

;--------------------------------------------------------------------------------
; Removal, shared by a reinstall and the uninstaller (un. copies)

!macro VX_REMOVAL prefix
    Function ${prefix}RemoveVst3
        RMDir /r "$COMMONFILES64\VST3\${VX_BUNDLE}"
        RMDir "$COMMONFILES64\VST3"
        DeleteRegValue HKLM "${VX_UNINSTALL_KEY}" "Vst3"
    FunctionEnd

    Function ${prefix}RemoveVst2
        ReadRegStr $0 HKLM "${VX_UNINSTALL_KEY}" "Vst2Folder"
        ${If} $0 != ""
            Delete "$0\${VX_VST2_DLL}"
            RMDir $0
        ${EndIf}
        DeleteRegValue HKLM "${VX_UNINSTALL_KEY}" "Vst2Folder"
    FunctionEnd

    Function ${prefix}RemoveStandalone
        Delete "$INSTDIR\${VX_STANDALONE}"
        Delete "$SMPROGRAMS\${VX_SHORTCUT}"
        DeleteRegValue HKLM "${VX_UNINSTALL_KEY}" "Standalone"
    FunctionEnd

    Function ${prefix}RemoveRenderer
        Delete "$INSTDIR\${VX_RENDERER}"
        DeleteRegValue HKLM "${VX_UNINSTALL_KEY}" "Renderer"
    FunctionEnd
!macroend

!insertmacro VX_REMOVAL ""
!insertmacro VX_REMOVAL "un."

;--------------------------------------------------------------------------------
; Start

Function .onInit
    SetShellVarContext all
    SetRegView 64

    ; The VST 2.4 folder: where an earlier run put the plug-in (then it is
    ; chosen again), else the usual one.
    ReadRegStr $Vst2Dir HKLM "${VX_UNINSTALL_KEY}" "Vst2Folder"
    ${If} $Vst2Dir != ""
        !insertmacro SelectSection ${SecVst2}
    ${Else}
        StrCpy $Vst2Dir "$PROGRAMFILES64\VSTPlugins"
    ${EndIf}

    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/VST2DIR=" $R1
    ${IfNot} ${Errors}
        StrCpy $Vst2Dir $R1
        !insertmacro SelectSection ${SecVst2}
    ${Else}
        ClearErrors
        ${GetOptions} $R0 "/VST2" $R1
        ${IfNot} ${Errors}
            !insertmacro SelectSection ${SecVst2}
        ${EndIf}
    ${EndIf}
FunctionEnd

Function Vst2FolderPre
    ${IfNot} ${SectionIsSelected} ${SecVst2}
        Abort
    ${EndIf}
FunctionEnd

;--------------------------------------------------------------------------------
; Uninstaller

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "Uninstall"
    Call un.RemoveVst3
    Call un.RemoveVst2
    Call un.RemoveStandalone
    Call un.RemoveRenderer

    ; The factory bank; a folder holding a user's own files stays.
    Delete "$APPDATA\Vexmoor\VX-Zavazi\${VX_BANK}"
    RMDir "$APPDATA\Vexmoor\VX-Zavazi"
    RMDir "$APPDATA\Vexmoor"

    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir $INSTDIR
    RMDir "$PROGRAMFILES64\Vexmoor"

    DeleteRegKey HKLM "${VX_UNINSTALL_KEY}"
SectionEnd
