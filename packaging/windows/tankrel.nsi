# SPDX-License-Identifier: MIT
# The per-user installer of Tankrel (NSIS 3, Unicode). No administrator
# rights: the program goes into %LOCALAPPDATA%\Programs\Tankrel, its Start
# menu entry into the user's own Start menu, and its uninstaller is listed
# under the user's installed apps (HKCU). The program keeps its log,
# Tankrel.fig, beside itself there; uninstalling leaves the log and the
# copies kept beside it, and with them the folder. /S installs and
# uninstalls silently. Made by packaging/windows/CMakeLists.txt, which
# defines VERSION, VERSION4, HOME_PAGE, PROGRAM, LICENSE, README and OUTFILE.

Unicode true
# A 64-bit installer for the 64-bit program: it runs where Tankrel.exe runs.
Target amd64-unicode
!include "FileFunc.nsh"
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tankrel"

Name "Tankrel"
Caption "Tankrel ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tankrel"
# A later version installs over the earlier one wherever that went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "Tankrel"
VIAddVersionKey "FileDescription" "Tankrel ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT License"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Tankrel"
  SetOutPath "$INSTDIR"
  File "/oname=Tankrel.exe" "${PROGRAM}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  File "/oname=Read-me.txt" "${README}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tankrel.lnk" "$INSTDIR\Tankrel.exe" "" "$INSTDIR\Tankrel.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tankrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Tankrel authors"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tankrel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  # In KiB, for the list of installed apps.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\Tankrel.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Read-me.txt"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\Tankrel.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  # Removed only when empty: the log and its kept copies stay.
  RMDir "$INSTDIR"
SectionEnd
