#!/usr/bin/env bash
# Installer tests: PolarLights-Setup.exe and its uninstaller run silently in a Wine prefix
# made fresh for the case, checked from outside: the files, what `wine reg query` prints,
# a probe that creates the Media Player class from its registration, and snapshots of the
# machine's registry and files taken before the install and after the uninstall.
#
#   installer_tests.sh CASE CONTENTS PREFIXES TOOLS TOOLS64
# CONTENTS: the setup's contents file (shell assignments SETUP, WMP_DLL, ITUNES_DLL,
# ENGINE_DLL, their 64-bit twins WMP64_DLL, ITUNES64_DLL, ENGINE64_DLL, BRIDGE_EXE,
# WMP_CLSID, WMP_LIBID); PREFIXES: folder for the prefixes; TOOLS: the folder with
# installer_com_probe.exe, installer_wizard_driver.exe, Unregistrable-Setup.exe (the
# installer made with Media Player plug-ins that cannot register) and Only32-Setup.exe (the
# installer made to install as on 32-bit Windows, as the setups before the 64-bit plug-ins
# did); TOOLS64: the folder with the 64-bit installer_com_probe.exe.
# Cases named x64_* run on 64-bit Windows, in a 64-bit prefix, the others in a 32-bit one.
# Each case's prefix is a copy of one made fresh once for the run by the case template
# (x64_template), which template_removed (x64_template_removed) takes away: making a prefix
# costs several copies of one.
# Exit 0 passed, 1 failed.
set -uo pipefail

CASE=$1 CONTENTS=$2 PREFIXES=$3 TOOLS=$4 TOOLS64=$5
PROBE="$TOOLS/installer_com_probe.exe"
PROBE64="$TOOLS64/installer_com_probe.exe"
ONLY32_SETUP="$TOOLS/Only32-Setup.exe"
DRIVER="$TOOLS/installer_wizard_driver.exe"
UNREGISTRABLE_SETUP="$TOOLS/Unregistrable-Setup.exe"
# shellcheck source=/dev/null
. "$CONTENTS"
for _var in SETUP WMP_DLL ITUNES_DLL ENGINE_DLL WMP64_DLL ITUNES64_DLL ENGINE64_DLL BRIDGE_EXE WMP_CLSID WMP_LIBID; do
  if [ -z "${!_var:-}" ]; then
    echo "FAIL: $CONTENTS has no $_var"; exit 1
  fi
done

WINEARCH=win32 TOOL_LOADER=wine
if [[ $CASE == x64_* ]]; then
  WINEARCH=win64 TOOL_LOADER=/usr/lib/wine/wine64
fi
TEMPLATE="$PREFIXES/template-$WINEARCH"
export WINEPREFIX="$PREFIXES/$CASE" WINEARCH WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
MAKES_TEMPLATE=0
if [ "$CASE" = template ] || [ "$CASE" = x64_template ]; then
  WINEPREFIX=$TEMPLATE MAKES_TEMPLATE=1
fi
C="$WINEPREFIX/drive_c"
WORK="$PREFIXES/$CASE.work"
UNINST='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PolarLights'
EFFECTS='HKLM\Software\Microsoft\MediaPlayer\Objects\Effects\PolarLights'
ITUNES_KEY='HKLM\Software\Apple Computer, Inc.\iTunes'
FAILURES=0

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

# Wine's output always goes to a file: a wine server started from a command whose output
# is a pipe keeps that pipe open, and whoever reads it waits for the server.
# Wine's own tools reg and regedit run as programs of the prefix's architecture: a 32-bit
# reg in a 64-bit prefix sees the 32-bit registry view only (Debian's wine starts the 32-bit
# one of a built-in program).
wine_to() {   # FILE COMMAND...
  local out=$1; shift
  local loader=wine
  case $1 in reg|regedit) loader=$TOOL_LOADER ;; esac
  "$loader" "$@" </dev/null >"$out" 2>&1
}

reg_query() {   # KEY [OPTIONS]: prints what `wine reg query` prints, without carriage returns
  local rc
  wine_to "$WORK/reg.txt" reg query "$@"
  rc=$?
  tr -d '\r' <"$WORK/reg.txt"
  return $rc
}

expect_reg() {   # KEY [OPTIONS] < expected output
  local want got
  want=$(cat)
  got=$(reg_query "$@")
  if [ "$got" != "$want" ]; then
    fail "reg query $* printed something else:"
    diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
  fi
}

expect_no_key() {   # KEY [OPTIONS]: reg query finds no such key or value
  local got
  got=$(reg_query "$@")
  if [ $? -ne 1 ] || ! [[ "$got" =~ ^$'\n'?"reg: Unable to find the specified registry "(key|value)$ ]]; then
    fail "should not exist: $*"; echo "$got" | sed 's/^/    /'
  fi
}

expect_same_file() {   # INSTALLED ORIGINAL
  if ! cmp -s "$1" "$2"; then
    fail "$1 is not a copy of $2"
  fi
}

expect_missing() {   # PATH...
  local path
  for path in "$@"; do
    if [ -e "$path" ]; then
      fail "should not exist: $path"
    fi
  done
}

expect_found_only() {   # NAME [PATH...]: files called NAME under C:, exactly at PATHs
  local name=$1; shift
  local want got
  want=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
  got=$(find "$C" -iname "$name" | sort)
  if [ "$got" != "$want" ]; then
    fail "files named $name:"
    diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
  fi
}

fresh_prefix() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX" "$WORK"
  mkdir -p "$WORK"
  if [ $MAKES_TEMPLATE = 0 ]; then
    if ! [ -f "$TEMPLATE/.made" ] || ! cp -a "$TEMPLATE" "$WINEPREFIX"; then
      echo "FAIL: no prefix to copy in $TEMPLATE (made by the case template or x64_template)"; exit 1
    fi
    rm -f "$WINEPREFIX/.made"
    return
  fi
  if ! wineboot -i </dev/null >/dev/null 2>&1; then
    echo "FAIL: wineboot -i"; exit 1
  fi
  wine_to /dev/null reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
}

# The machine as the installer could touch it: HKLM\Software (HKCR lies inside it) and
# every file and folder of C:, with contents outside Windows' own folder. Temporary
# folders are left out: the uninstaller runs from a copy there that goes at the next start.
snapshot() {   # NAME
  local reg="$WORK/$1.reg"
  local rc=0
  wine_to "$WORK/regedit.txt" regedit /E "Z:${reg//\//\\}" 'HKEY_LOCAL_MACHINE\Software' || rc=$?
  if [ $rc -ne 0 ] || ! [ -s "$reg" ]; then
    fail "regedit /E for the snapshot $1 exited $rc:"; sed 's/^/    /' "$WORK/regedit.txt"
  fi
  # Wine itself lists the network adapters there once a process asks for them.
  iconv -f UTF-16 -t UTF-8 "$reg" | tr -d '\r' |
    awk '/^\[/ { skip = index($0, "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards") == 1 }
         !skip' >"$WORK/$1.registry"
  (cd "$C" && find . \( -ipath './users/*/temp' -o -ipath './windows/temp' \) -prune \
       -o -type d -printf 'd %p\n' -o -type f -printf 'f %s %p\n' | LC_ALL=C sort) >"$WORK/$1.files"
  (cd "$C" && find . \( -ipath './users/*/temp' -o -ipath './windows' \) -prune -o -type f -print0 |
     LC_ALL=C sort -z | xargs -0 -r md5sum) >"$WORK/$1.sums"
}

expect_same_snapshot() {   # BEFORE AFTER
  local part
  for part in registry files sums; do
    if ! cmp -s "$WORK/$1.$part" "$WORK/$2.$part"; then
      fail "$part differ between $1 and $2:"
      diff "$WORK/$1.$part" "$WORK/$2.$part" | head -40 | sed 's/^/    /'
    fi
  done
}

# The installer reads /D= only unquoted and last, though the folder may hold blanks; wine
# would quote such an argument, cmd passes the line on as it stands. The copy it runs lies
# in a temporary folder, out of the snapshots, at a path without blanks.
setup_exit() {   # SETUP [ARGS]: runs a setup silently, prints its exit code
  local setup=$1; shift
  cp "$setup" "$C/windows/temp/PolarLights-Setup.exe"
  wine_to "$WORK/setup.txt" cmd /c "C:\\windows\\temp\\PolarLights-Setup.exe /S $*"
  echo $?
}

run_setup() {   # [ARGS]: the installer, silently
  local rc
  rc=$(setup_exit "$SETUP" "$@")
  if [ "$rc" -ne 0 ]; then
    fail "PolarLights-Setup.exe /S $* exited $rc"
  fi
}

# The uninstaller runs from a copy of itself and returns at once: wait for the prefix's
# processes to end.
run_uninstaller() {   # INSTALL_FOLDER (Unix path)
  local rc
  wine_to "$WORK/uninstall.txt" "$1/Uninstall.exe" /S
  rc=$?
  if [ $rc -ne 0 ]; then
    fail "Uninstall.exe /S exited $rc"
  fi
  wineserver -w
}

fake_itunes() {   # FOLDER (Unix path, made with iTunes.exe in it)
  mkdir -p "$1"
  printf 'stands in for the player\n' >"$1/iTunes.exe"
}

set_itunes_entry() {   # WINDOWS_FOLDER
  wine_to /dev/null reg add "$ITUNES_KEY" /v ProgramFolder /t REG_SZ /d "$1" /f
}

user_engine() {   # ENGINE_FOLDER (Unix path): an engine of the user's own
  mkdir -p "$1/Resources"
  printf 'My Own Lights\r\nMyLights.dll\r\n' >"$1/Resources/info.txt"
  printf 'the user'"'"'s engine\n' >"$1/MyLights.dll"
}

# What a complete install into FOLDER puts in place (plug-in for iTunes checked apart).
expect_installed() {   # WINDOWS_FOLDER UNIX_FOLDER
  local win=$1 dir=$2
  expect_same_file "$dir/PolarLights_WMP.dll" "$WMP_DLL"
  [ -f "$dir/Uninstall.exe" ] || fail "no $dir/Uninstall.exe"
  expect_same_file "$C/Program Files/Brightfold/Polar Lights/PolarLightsReference.dll" "$ENGINE_DLL"
  printf 'Polar Lights\r\nPolarLightsReference.dll\r\n' >"$WORK/info.want"
  expect_same_file "$C/Program Files/Brightfold/Polar Lights/Resources/info.txt" "$WORK/info.want"

  expect_reg "HKCR\\CLSID\\$WMP_CLSID" /s <<EOF

HKEY_CLASSES_ROOT\\CLSID\\$WMP_CLSID
    (Default)    REG_SZ    Polar Lights for Windows Media Player

HKEY_CLASSES_ROOT\\CLSID\\$WMP_CLSID\\InprocServer32
    (Default)    REG_SZ    $win\\PolarLights_WMP.dll
    ThreadingModel    REG_SZ    Apartment

HKEY_CLASSES_ROOT\\CLSID\\$WMP_CLSID\\TypeLib
    (Default)    REG_SZ    $WMP_LIBID
EOF
  # (reg query /s leaves out the header of the key asked for when it holds no values)
  expect_reg "$EFFECTS" /s <<EOF

HKEY_LOCAL_MACHINE\\Software\\Microsoft\\MediaPlayer\\Objects\\Effects\\PolarLights\\Properties
    classid    REG_SZ    $WMP_CLSID
    description    REG_SZ    Curtains of polar light that follow the music
    name    REG_SZ    Polar Lights
EOF
  expect_probe "$PROBE" "$win\\PolarLights_WMP.dll" 'C:\Program Files\Brightfold\Polar Lights\PolarLightsReference.dll'
}

# Drawing once makes the plug-in find the engine as it finds it in a player.
expect_probe() {   # PROBE MODULE ENGINE: the class made by PROBE's client is served by MODULE
                   # and draws with ENGINE (Windows paths; "not loaded": draws without one,
                   # for which the probe exits 1)
  local rc=0
  wine_to "$WORK/probe.txt" "$1" "$WMP_CLSID" --render || rc=$?
  if [ $rc -ne 0 ] && ! { [ "$3" = "not loaded" ] && [ $rc -eq 1 ]; }; then
    fail "the class could not be created or draw ($1):"; sed 's/^/    /' "$WORK/probe.txt"
  fi
  local got
  got=$(tr -d '\r' <"$WORK/probe.txt")
  if [ "$got" != "created: yes
module: $2
IWMPEffects: yes
IWMPEffects2: yes
render: 0x00000000
engine: $3" ]; then
    fail "the probe $1 printed:"; echo "$got" | sed 's/^/    /'
  fi
}

# After the uninstall: the machine as before, the class gone, HKCR\CLSID still there.
expect_uninstalled() {   # BEFORE_SNAPSHOT
  snapshot after_uninstall
  expect_same_snapshot "$1" after_uninstall
  expect_no_key "$UNINST"
  expect_no_key "$EFFECTS"
  expect_no_key "HKCR\\CLSID\\$WMP_CLSID"
  expect_no_key "HKCR\\TypeLib\\$WMP_LIBID"
  if ! reg_query 'HKCR\CLSID' /ve >/dev/null; then
    fail "HKCR\\CLSID is gone"
  fi
  wine_to "$WORK/probe.txt" "$PROBE" "$WMP_CLSID"
  if ! grep -q '^hr: 0x80040154' "$WORK/probe.txt"; then   # REGDB_E_CLASSNOTREG
    fail "after the uninstall the probe printed:"; sed 's/^/    /' "$WORK/probe.txt"
  fi
}

# --- cases ------------------------------------------------------------------------------

# iTunes found from its registry entry (with a trailing backslash) in a folder of its own;
# the plug-ins folder into a folder named with /D=, with a space in it.
case_install_and_uninstall() {
  fake_itunes "$C/Apps/iTunes"
  set_itunes_entry 'C:\Apps\iTunes\'
  snapshot before
  run_setup '/D=C:\Polar Test\Lights'
  expect_installed 'C:\Polar Test\Lights' "$C/Polar Test/Lights"
  expect_same_file "$C/Apps/iTunes/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES_DLL"
  expect_found_only PolarLights_iTunes.dll "$C/Apps/iTunes/Plug-Ins/PolarLights_iTunes.dll"
  expect_reg "$UNINST" <<'EOF'

HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\PolarLights
    CreatedBrightfold    REG_SZ    C:\Program Files\Brightfold
    CreatedInstallFolder    REG_SZ    C:\Polar Test
    CreatedPlugIns    REG_SZ    C:\Apps\iTunes\Plug-Ins
    DisplayName    REG_SZ    Polar Lights
    DisplayVersion    REG_SZ    1.0.0.1
    EngineFolder    REG_SZ    C:\Program Files\Brightfold\Polar Lights
    InstallLocation    REG_SZ    C:\Polar Test\Lights
    iTunesPlugIn    REG_SZ    C:\Apps\iTunes\Plug-Ins\PolarLights_iTunes.dll
    NoModify    REG_DWORD    0x1
    NoRepair    REG_DWORD    0x1
    Publisher    REG_SZ    Brightfold
    QuietUninstallString    REG_SZ    "C:\Polar Test\Lights\Uninstall.exe" /S
    UninstallString    REG_SZ    "C:\Polar Test\Lights\Uninstall.exe"
EOF
  run_uninstaller "$C/Polar Test/Lights"
  expect_uninstalled before
}

# The registry entry names a folder without iTunes.exe: the usual folder is used, whose
# plug-ins folder exists already and holds another plug-in; both stay after the uninstall.
case_itunes_default_folder() {
  mkdir -p "$C/Old iTunes"
  set_itunes_entry 'C:\Old iTunes'
  fake_itunes "$C/Program Files/iTunes"
  mkdir -p "$C/Program Files/iTunes/Plug-Ins"
  printf 'another plug-in\n' >"$C/Program Files/iTunes/Plug-Ins/Other.dll"
  snapshot before
  run_setup
  expect_installed 'C:\Program Files\Polar Lights' "$C/Program Files/Polar Lights"
  expect_same_file "$C/Program Files/iTunes/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES_DLL"
  expect_found_only PolarLights_iTunes.dll "$C/Program Files/iTunes/Plug-Ins/PolarLights_iTunes.dll"
  expect_reg "$UNINST" /v iTunesPlugIn <<'EOF'

HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\PolarLights
    iTunesPlugIn    REG_SZ    C:\Program Files\iTunes\Plug-Ins\PolarLights_iTunes.dll
EOF
  expect_no_key "$UNINST" /v CreatedPlugIns
  run_uninstaller "$C/Program Files/Polar Lights"
  expect_uninstalled before
}

# No iTunes anywhere: the rest installs, no plug-ins folder is made.
case_without_itunes() {
  snapshot before
  run_setup
  expect_installed 'C:\Program Files\Polar Lights' "$C/Program Files/Polar Lights"
  expect_found_only PolarLights_iTunes.dll
  expect_found_only Plug-Ins
  expect_no_key "$UNINST" /v iTunesPlugIn
  expect_no_key "$UNINST" /v CreatedPlugIns
  run_uninstaller "$C/Program Files/Polar Lights"
  expect_uninstalled before
}

# A folder whose name holds quotes, as a registration script would read them: the class
# names the plug-in where it lies, and the uninstall leaves nothing behind.
case_quoted_folder() {
  snapshot before
  run_setup "/D=C:\\Probe\\O'Brien's Lights"
  expect_installed "C:\\Probe\\O'Brien's Lights" "$C/Probe/O'Brien's Lights"
  run_uninstaller "$C/Probe/O'Brien's Lights"
  expect_uninstalled before
}

# A second run without /D= goes into the first run's folder and gives the same machine,
# even after the installed files were replaced by others and the registration dropped.
case_upgrade_in_place() {
  fake_itunes "$C/Program Files/iTunes"
  snapshot before
  run_setup '/D=C:\Plug-Ins\Polar Lights'
  snapshot first
  local old="an older version"
  echo "$old" >"$C/Plug-Ins/Polar Lights/PolarLights_WMP.dll"
  echo "$old" >"$C/Program Files/Brightfold/Polar Lights/PolarLightsReference.dll"
  # longer than the new one, so a write that does not truncate shows
  printf 'Polar Lights\r\nPolarLightsReference.dll\r\n%s\r\n' "$old" \
    >"$C/Program Files/Brightfold/Polar Lights/Resources/info.txt"
  echo "$old" >"$C/Program Files/iTunes/Plug-Ins/PolarLights_iTunes.dll"
  wine_to /dev/null reg delete "HKCR\\CLSID\\$WMP_CLSID" /f
  wine_to /dev/null reg delete "$EFFECTS" /f
  run_setup
  snapshot second
  expect_same_snapshot first second
  expect_installed 'C:\Plug-Ins\Polar Lights' "$C/Plug-Ins/Polar Lights"
  expect_missing "$C/Program Files/Polar Lights"
  run_uninstaller "$C/Plug-Ins/Polar Lights"
  expect_uninstalled before
}

# A later run told another folder with /D= moves the install there: nothing stays in the
# first folder or the folders made for it, and the uninstaller takes the second away.
case_moved_by_d() {
  snapshot before
  run_setup '/D=C:\First Place\Polar Lights'
  run_setup '/D=C:\Second Place\Polar Lights'
  expect_missing "$C/First Place"
  expect_installed 'C:\Second Place\Polar Lights' "$C/Second Place/Polar Lights"
  expect_reg "$UNINST" /v CreatedInstallFolder <<'EOF'

HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\PolarLights
    CreatedInstallFolder    REG_SZ    C:\Second Place
EOF
  run_uninstaller "$C/Second Place/Polar Lights"
  expect_uninstalled before
}

# An engine of the user's own, where players look first or in the common program files
# folder: never overwritten (not by an upgrade either), never removed, and ours not put
# beside it.
user_engine_case() {   # ENGINE_FOLDER (Unix path)
  local engine=$1
  user_engine "$engine"
  snapshot before
  run_setup
  run_setup
  expect_same_file "$C/Program Files/Polar Lights/PolarLights_WMP.dll" "$WMP_DLL"
  expect_found_only PolarLightsReference.dll
  printf 'My Own Lights\r\nMyLights.dll\r\n' >"$WORK/info.want"
  expect_same_file "$engine/Resources/info.txt" "$WORK/info.want"
  expect_no_key "$UNINST" /v EngineFolder
  expect_no_key "$UNINST" /v CreatedBrightfold
  run_uninstaller "$C/Program Files/Polar Lights"
  expect_uninstalled before
}
case_user_engine_program_files() { user_engine_case "$C/Program Files/Brightfold/Polar Lights"; }

# The user puts an engine of their own where ours was installed: an upgrade leaves it, and so
# does the uninstaller.
case_user_engine_replaces_ours() {
  local engine="$C/Program Files/Brightfold/Polar Lights"
  run_setup
  rm -f "$engine/PolarLightsReference.dll"
  user_engine "$engine"
  cp -r "$engine" "$WORK/user-engine"
  run_setup
  expect_found_only PolarLightsReference.dll
  run_uninstaller "$C/Program Files/Polar Lights"
  if ! diff -r "$WORK/user-engine" "$engine" >/dev/null; then
    fail "the user's engine changed:"; diff -r "$WORK/user-engine" "$engine" | sed 's/^/    /'
  fi
  expect_no_key "$UNINST"
  expect_missing "$C/Program Files/Polar Lights"
}
case_user_engine_common_files() { user_engine_case "$C/Program Files/Common Files/Brightfold/Polar Lights"; }

# Registration fails: the setup says so with a failing exit code (2, aborted), lists no
# visualization, and what it had put in place goes with the uninstaller.
case_registration_fails() {
  fake_itunes "$C/Program Files/iTunes"
  snapshot before
  local rc
  rc=$(setup_exit "$UNREGISTRABLE_SETUP")
  [ "$rc" = 2 ] || fail "a setup whose plug-in does not register exited $rc"
  expect_no_key 'HKLM\Software\Microsoft\MediaPlayer\Objects'
  run_uninstaller "$C/Program Files/Polar Lights"
  snapshot after_uninstall
  expect_same_snapshot before after_uninstall
}

# Without /S: the wizard, gone through by pressing its default button on every page, installs
# the same; so does the uninstaller's. Its components page shows the preselection.
expect_wizard() {   # CAPTION PROGRAM [DRIVER OPTIONS] < the components and the buttons pressed
                    # in order, then the exit code
  local caption=$1 program=$2 want got
  shift 2
  want=$(cat)
  wine_to "$WORK/wizard.txt" "$DRIVER" "$@" "$caption" "$program"
  got=$(tr -d '\r' <"$WORK/wizard.txt" | grep -v '^detail: \|^space: ')
  if [ "$got" != "$want" ]; then
    fail "the wizard \"$caption\" went otherwise:"
    diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
  fi
}

# The setup's wizard from its welcome page to its finish page, the components page showing
# the lines given, in order ("NAME [STATE]"), after the driver's options, if any.
expect_setup_wizard() {   # [DRIVER OPTIONS --] COMPONENT...
  local options=()
  if [[ " $* " == *" -- "* ]]; then
    while [ "$1" != -- ]; do options+=("$1"); shift; done
    shift
  fi
  expect_wizard "Polar Lights Setup" 'C:\windows\temp\PolarLights-Setup.exe' "${options[@]}" \
    < <(echo '&Next >'; printf 'component: %s\n' "$@"; printf '%s\n' '&Next >' '&Install' '&Next >' '&Finish' 'exit code 0')
}

# The uninstaller's wizard: the confirmation, then the details. It hands over to a copy of
# itself and ends at once (its exit code says only that the copy started): the prefix's
# processes are waited for.
expect_uninstall_wizard() {   # [PROGRAM FILES FOLDER, Windows path]
  expect_wizard "Polar Lights Uninstall" "${1:-C:\\Program Files}\\Polar Lights\\Uninstall.exe" <<'EOF'
&Uninstall
&Close
exit code 0
EOF
  wineserver -w
}

# The space the folder page says the chosen components need: what their files take, each
# counted in whole kilobytes, within the page's rounding to a tenth.
expect_space() {   # FILE...
  local want=0 file got
  for file in "$@"; do
    want=$((want + ($(stat -c %s "$file") + 1023) / 1024))
  done
  got=$(tr -d '\r' <"$WORK/wizard.txt" | grep '^space: ' | tail -1)
  if ! awk -v want="$want" -v line="$got" 'BEGIN {
         if (!match(line, /Space required: [0-9.]+ [KM]B$/)) exit 1
         split(substr(line, RSTART + 16), part, " ")
         kb = part[2] == "MB" ? part[1] * 1024 : part[1]
         tenth = part[2] == "MB" ? 102.4 : 0.1
         exit !(kb > want - tenth && kb < want + tenth) }'; then
    fail "the folder page says \"${got#space: }\"; the files take $want KB"
  fi
}

# With iTunes or without: the wizard's details say when the iTunes plug-in is left out.
wizard_case() {   # with_itunes | without_itunes
  local skipped='detail: iTunes is not installed: the iTunes plug-in is left out.'
  if [ "$1" = with_itunes ]; then
    fake_itunes "$C/Program Files/iTunes"
  fi
  snapshot before
  cp "$SETUP" "$C/windows/temp/PolarLights-Setup.exe"
  if [ "$1" = with_itunes ]; then
    expect_setup_wizard 'Media Player plug-in [selected]' 'Reference engine [selected]' 'iTunes plug-in [selected]'
    expect_space "$WMP_DLL" "$ENGINE_DLL" "$ITUNES_DLL"
  else
    expect_setup_wizard 'Media Player plug-in [selected]' 'Reference engine [selected]' \
      'iTunes plug-in (iTunes is not installed) [not selected, cannot be chosen]'
    expect_space "$WMP_DLL" "$ENGINE_DLL"
  fi
  expect_installed 'C:\Program Files\Polar Lights' "$C/Program Files/Polar Lights"
  if [ "$1" = with_itunes ]; then
    expect_same_file "$C/Program Files/iTunes/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES_DLL"
    if tr -d '\r' <"$WORK/wizard.txt" | grep -qxF "$skipped"; then
      fail "the wizard says iTunes is not installed"
    fi
  else
    expect_found_only PolarLights_iTunes.dll
    if ! tr -d '\r' <"$WORK/wizard.txt" | grep -qxF "$skipped"; then
      fail "the wizard does not say that the iTunes plug-in was left out:"
      sed 's/^/    /' "$WORK/wizard.txt"
    fi
  fi
  expect_uninstall_wizard
  expect_uninstalled before
}
case_wizard_with_itunes() { wizard_case with_itunes; }
case_wizard_without_itunes() { wizard_case without_itunes; }

# An engine of the user's: the wizard greys ours out and says why.
case_wizard_user_engine() {
  user_engine "$C/Program Files/Common Files/Brightfold/Polar Lights"
  cp "$SETUP" "$C/windows/temp/PolarLights-Setup.exe"
  expect_setup_wizard 'Media Player plug-in [selected]' \
    'Reference engine (an engine is installed already) [not selected, cannot be chosen]' \
    'iTunes plug-in (iTunes is not installed) [not selected, cannot be chosen]'
  expect_space "$WMP_DLL"
  expect_same_file "$C/Program Files/Polar Lights/PolarLights_WMP.dll" "$WMP_DLL"
  expect_found_only PolarLightsReference.dll
  expect_no_key "$UNINST" /v EngineFolder
}

# The user leaves out the Media Player plug-in and the engine: only the iTunes plug-in and the
# uninstaller are put in place, nothing is registered, and the uninstaller leaves the machine
# as it was.
case_wizard_leaving_out() {
  fake_itunes "$C/Program Files/iTunes"
  snapshot before
  cp "$SETUP" "$C/windows/temp/PolarLights-Setup.exe"
  expect_setup_wizard --leave-out "Media Player plug-in" --leave-out "Reference engine" -- \
    'Media Player plug-in [not selected]' 'Reference engine [not selected]' 'iTunes plug-in [selected]'
  expect_space "$ITUNES_DLL"
  local said
  for said in 'The Media Player plug-in is left out.' 'The reference engine is left out.'; do
    tr -d '\r' <"$WORK/wizard.txt" | grep -qxF "detail: $said" || fail "the wizard does not say \"$said\""
  done
  expect_same_file "$C/Program Files/iTunes/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES_DLL"
  [ -f "$C/Program Files/Polar Lights/Uninstall.exe" ] || fail "no uninstaller"
  expect_missing "$C/Program Files/Polar Lights/PolarLights_WMP.dll" "$C/Program Files/Brightfold"
  expect_no_key "HKCR\\CLSID\\$WMP_CLSID"
  expect_no_key "$EFFECTS"
  expect_uninstall_wizard
  expect_uninstalled before
}

# --- 64-bit Windows ---------------------------------------------------------------------
# The 64-bit view's keys are asked for by their names, the 32-bit view's under Wow6432Node.
# Program files folders as the 32-bit and the 64-bit players see them.
PF32='C:\Program Files (x86)' PF64='C:\Program Files'
UPF32="$C/Program Files (x86)" UPF64="$C/Program Files"
WOW='HKLM\Software\Wow6432Node'
CLSID64="HKCR\\CLSID\\$WMP_CLSID"
CLSID32="$WOW\\Classes\\CLSID\\$WMP_CLSID"
EFFECTS32="$WOW\\Microsoft\\MediaPlayer\\Objects\\Effects\\PolarLights"
UNINST32="$WOW\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PolarLights"
ENGINE32_WIN="$PF32\\Brightfold\\Polar Lights\\PolarLightsReference.dll"
ENGINE64_WIN="$PF64\\Brightfold\\Polar Lights\\PolarLightsReference.dll"

# An iTunes.exe that is a program of the architecture given (the tests' probe of it).
fake_itunes_of() {   # x86|x64 FOLDER (Unix path)
  mkdir -p "$2"
  if [ "$1" = x64 ]; then cp "$PROBE64" "$2/iTunes.exe"; else cp "$PROBE" "$2/iTunes.exe"; fi
}

set_itunes_entry32() {   # WINDOWS_FOLDER: the 32-bit view's entry
  wine_to /dev/null reg add "$WOW\\Apple Computer, Inc.\\iTunes" /v ProgramFolder /t REG_SZ /d "$1" /f
}

expect_engine_of() {   # UNIX_PROGRAM_FILES ENGINE_DLL: our engine installed there
  expect_same_file "$1/Brightfold/Polar Lights/PolarLightsReference.dll" "$2"
  printf 'Polar Lights\r\nPolarLightsReference.dll\r\n' >"$WORK/info.want"
  expect_same_file "$1/Brightfold/Polar Lights/Resources/info.txt" "$WORK/info.want"
}

expect_class_key() {   # KEY PRINTED_KEY DLL (Windows path)
  expect_reg "$1" /s <<EOF

$2
    (Default)    REG_SZ    Polar Lights for Windows Media Player

$2\\InprocServer32
    (Default)    REG_SZ    $3
    ThreadingModel    REG_SZ    Apartment

$2\\TypeLib
    (Default)    REG_SZ    $WMP_LIBID
EOF
}

# Both Media Player plug-ins in place, registered and listed in the view of their players, and
# each made through COM by a client of its architecture, drawing with the engine ENGINE32 /
# ENGINE64 loaded (Windows paths, or "not loaded").
expect_media_players_x64() {   # WINDOWS_FOLDER UNIX_FOLDER ENGINE32 ENGINE64
  local win=$1 dir=$2 key
  expect_same_file "$dir/PolarLights_WMP.dll" "$WMP_DLL"
  [ -f "$dir/Uninstall.exe" ] || fail "no $dir/Uninstall.exe"
  expect_same_file "$UPF64/Polar Lights/PolarLights_WMP.dll" "$WMP64_DLL"
  expect_same_file "$UPF64/Polar Lights/PolarLightsBridge32.exe" "$BRIDGE_EXE"
  expect_class_key "$CLSID32" "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes\\CLSID\\$WMP_CLSID" \
    "$win\\PolarLights_WMP.dll"
  expect_class_key "$CLSID64" "HKEY_CLASSES_ROOT\\CLSID\\$WMP_CLSID" "$PF64\\Polar Lights\\PolarLights_WMP.dll"
  for key in "$EFFECTS32" "$EFFECTS"; do
    expect_reg "$key" /s <<EOF

${key/#HKLM/HKEY_LOCAL_MACHINE}\\Properties
    classid    REG_SZ    $WMP_CLSID
    description    REG_SZ    Curtains of polar light that follow the music
    name    REG_SZ    Polar Lights
EOF
  done
  expect_probe "$PROBE" "$win\\PolarLights_WMP.dll" "$3"
  expect_probe "$PROBE64" "$PF64\\Polar Lights\\PolarLights_WMP.dll" "$4"
}

# The machine as before, nothing of ours left in either view.
expect_uninstalled_x64() {   # BEFORE_SNAPSHOT
  snapshot after_uninstall
  expect_same_snapshot "$1" after_uninstall
  local key probe
  for key in "$UNINST" "$UNINST32" "$EFFECTS" "$EFFECTS32" "$CLSID64" "$CLSID32" "HKCR\\TypeLib\\$WMP_LIBID" \
             "$WOW\\Classes\\TypeLib\\$WMP_LIBID"; do
    expect_no_key "$key"
  done
  for probe in "$PROBE" "$PROBE64"; do
    wine_to "$WORK/probe.txt" "$probe" "$WMP_CLSID"
    if ! grep -q '^hr: 0x80040154' "$WORK/probe.txt"; then   # REGDB_E_CLASSNOTREG
      fail "after the uninstall the probe $probe printed:"; sed 's/^/    /' "$WORK/probe.txt"
    fi
  done
}

# Everything for both architectures: a 64-bit iTunes from the 64-bit view's entry (with a
# trailing backslash), a 32-bit one from the 32-bit view's; the 32-bit plug-in's folder from /D=.
case_x64_install_and_uninstall() {
  fake_itunes_of x64 "$C/Apps/iTunes"
  set_itunes_entry 'C:\Apps\iTunes\'
  fake_itunes_of x86 "$C/Apps/iTunes (x86)"
  set_itunes_entry32 'C:\Apps\iTunes (x86)'
  snapshot before
  run_setup '/D=C:\Polar Test\Lights'
  expect_media_players_x64 'C:\Polar Test\Lights' "$C/Polar Test/Lights" "$ENGINE32_WIN" "$ENGINE64_WIN"
  expect_engine_of "$UPF32" "$ENGINE_DLL"
  expect_engine_of "$UPF64" "$ENGINE64_DLL"
  expect_same_file "$C/Apps/iTunes/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES64_DLL"
  expect_same_file "$C/Apps/iTunes/Plug-Ins/PolarLightsBridge32.exe" "$BRIDGE_EXE"
  expect_same_file "$C/Apps/iTunes (x86)/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES_DLL"
  expect_found_only PolarLights_iTunes.dll "$C/Apps/iTunes (x86)/Plug-Ins/PolarLights_iTunes.dll" \
    "$C/Apps/iTunes/Plug-Ins/PolarLights_iTunes.dll"
  expect_no_key "$UNINST32"
  expect_reg "$UNINST" <<'EOF'

HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\PolarLights
    CreatedBrightfold    REG_SZ    C:\Program Files (x86)\Brightfold
    CreatedBrightfold64    REG_SZ    C:\Program Files\Brightfold
    CreatedInstallFolder    REG_SZ    C:\Polar Test
    CreatedMediaPlayerFolder64    REG_SZ    C:\Program Files\Polar Lights
    CreatedPlugIns    REG_SZ    C:\Apps\iTunes (x86)\Plug-Ins
    CreatedPlugIns64    REG_SZ    C:\Apps\iTunes\Plug-Ins
    DisplayName    REG_SZ    Polar Lights
    DisplayVersion    REG_SZ    1.0.0.1
    EngineFolder    REG_SZ    C:\Program Files (x86)\Brightfold\Polar Lights
    EngineFolder64    REG_SZ    C:\Program Files\Brightfold\Polar Lights
    InstallLocation    REG_SZ    C:\Polar Test\Lights
    iTunesPlugIn    REG_SZ    C:\Apps\iTunes (x86)\Plug-Ins\PolarLights_iTunes.dll
    iTunesPlugIn64    REG_SZ    C:\Apps\iTunes\Plug-Ins\PolarLights_iTunes.dll
    MediaPlayerPlugIn64    REG_SZ    C:\Program Files\Polar Lights\PolarLights_WMP.dll
    NoModify    REG_DWORD    0x1
    NoRepair    REG_DWORD    0x1
    Publisher    REG_SZ    Brightfold
    QuietUninstallString    REG_SZ    "C:\Polar Test\Lights\Uninstall.exe" /S
    UninstallString    REG_SZ    "C:\Polar Test\Lights\Uninstall.exe"
EOF
  run_uninstaller "$C/Polar Test/Lights"
  expect_uninstalled_x64 before
}

# Which iTunes plug-in goes where is read from iTunes.exe, not from its folder: a 32-bit iTunes
# in the 64-bit program files folder, a 64-bit one in the 32-bit folder, or a file that is
# no program (neither plug-in).
itunes_x64_case() {   # x86|x64|none UNIX_FOLDER
  if [ "$1" = none ]; then
    mkdir -p "$2"; printf 'not a program\n' >"$2/iTunes.exe"
  else
    fake_itunes_of "$1" "$2"
  fi
  snapshot before
  run_setup
  expect_media_players_x64 "$PF32\\Polar Lights" "$UPF32/Polar Lights" "$ENGINE32_WIN" "$ENGINE64_WIN"
  case $1 in
    x86)
      expect_same_file "$2/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES_DLL"
      expect_found_only PolarLights_iTunes.dll "$2/Plug-Ins/PolarLights_iTunes.dll"
      expect_found_only PolarLightsBridge32.exe "$UPF64/Polar Lights/PolarLightsBridge32.exe"
      expect_no_key "$UNINST" /v iTunesPlugIn64 ;;
    x64)
      expect_same_file "$2/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES64_DLL"
      expect_same_file "$2/Plug-Ins/PolarLightsBridge32.exe" "$BRIDGE_EXE"
      expect_found_only PolarLights_iTunes.dll "$2/Plug-Ins/PolarLights_iTunes.dll"
      expect_no_key "$UNINST" /v iTunesPlugIn ;;
    none)
      expect_found_only PolarLights_iTunes.dll
      expect_found_only Plug-Ins ;;
  esac
  run_uninstaller "$UPF32/Polar Lights"
  expect_uninstalled_x64 before
}
case_x64_itunes_32bit() { itunes_x64_case x86 "$UPF64/iTunes"; }
case_x64_itunes_64bit() { itunes_x64_case x64 "$UPF32/iTunes"; }
case_x64_itunes_neither() { itunes_x64_case none "$UPF64/iTunes"; }

# A user's engine for the players of one architecture: kept (by an upgrade too, and by the
# uninstaller), ours installed for the other.
user_engine_x64_case() {   # x86|x64 (whose engine is the user's) ENGINE_FOLDER (Unix path)
  local kept=$1 engine=$2
  user_engine "$engine"
  snapshot before
  run_setup
  run_setup
  printf 'My Own Lights\r\nMyLights.dll\r\n' >"$WORK/info.want"
  expect_same_file "$engine/Resources/info.txt" "$WORK/info.want"
  if [ "$kept" = x86 ]; then
    expect_engine_of "$UPF64" "$ENGINE64_DLL"
    expect_found_only PolarLightsReference.dll "$UPF64/Brightfold/Polar Lights/PolarLightsReference.dll"
    expect_no_key "$UNINST" /v EngineFolder
    expect_media_players_x64 "$PF32\\Polar Lights" "$UPF32/Polar Lights" "not loaded" "$ENGINE64_WIN"
  else
    expect_engine_of "$UPF32" "$ENGINE_DLL"
    expect_found_only PolarLightsReference.dll "$UPF32/Brightfold/Polar Lights/PolarLightsReference.dll"
    expect_no_key "$UNINST" /v EngineFolder64
    expect_media_players_x64 "$PF32\\Polar Lights" "$UPF32/Polar Lights" "$ENGINE32_WIN" "not loaded"
  fi
  run_uninstaller "$UPF32/Polar Lights"
  expect_uninstalled_x64 before
}
case_x64_user_engine_x86() { user_engine_x64_case x86 "$UPF32/Brightfold/Polar Lights"; }
case_x64_user_engine_x64() { user_engine_x64_case x64 "$UPF64/Common Files/Brightfold/Polar Lights"; }

# An install of the 32-bit-only setup (records in the 32-bit view, nothing for 64-bit
# players), upgraded: the 64-bit parts are added, the records move to the 64-bit view, the
# earlier folder is kept; a further run changes nothing, and the uninstaller leaves the
# machine as it was before the first install.
case_x64_upgrade_from_32bit_only() {
  fake_itunes_of x86 "$UPF32/iTunes"
  fake_itunes_of x64 "$UPF64/iTunes"
  snapshot before
  local rc
  rc=$(setup_exit "$ONLY32_SETUP" '/D=C:\Plug-Ins\Polar Lights')
  [ "$rc" = 0 ] || fail "the 32-bit-only setup exited $rc"
  expect_reg "$UNINST32" /v EngineFolder <<'EOF'

HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\PolarLights
    EngineFolder    REG_SZ    C:\Program Files (x86)\Brightfold\Polar Lights
EOF
  expect_no_key "$UNINST"
  expect_missing "$UPF64/Polar Lights" "$UPF64/Brightfold" "$UPF64/iTunes/Plug-Ins"
  run_setup
  snapshot second
  expect_no_key "$UNINST32"
  expect_reg "$UNINST" /v CreatedInstallFolder <<'EOF'

HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\PolarLights
    CreatedInstallFolder    REG_SZ    C:\Plug-Ins
EOF
  expect_media_players_x64 'C:\Plug-Ins\Polar Lights' "$C/Plug-Ins/Polar Lights" "$ENGINE32_WIN" "$ENGINE64_WIN"
  expect_engine_of "$UPF32" "$ENGINE_DLL"
  expect_engine_of "$UPF64" "$ENGINE64_DLL"
  expect_same_file "$UPF32/iTunes/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES_DLL"
  expect_same_file "$UPF64/iTunes/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES64_DLL"
  expect_missing "$UPF32/Polar Lights"
  run_setup
  snapshot third
  expect_same_snapshot second third
  run_uninstaller "$C/Plug-Ins/Polar Lights"
  expect_uninstalled_x64 before
}

# Registration fails: exit code 2, no visualization listed in either view, and the
# uninstaller takes away what was put in place.
case_x64_registration_fails() {
  snapshot before
  local rc
  rc=$(setup_exit "$UNREGISTRABLE_SETUP")
  [ "$rc" = 2 ] || fail "a setup whose plug-in does not register exited $rc"
  expect_no_key 'HKLM\Software\Microsoft\MediaPlayer\Objects'
  expect_no_key "$WOW\\Microsoft\\MediaPlayer\\Objects"
  run_uninstaller "$UPF32/Polar Lights"
  snapshot after_uninstall
  expect_same_snapshot before after_uninstall
}

# /D= naming the 64-bit plug-in's folder is refused before anything is put in place.
case_x64_folder_of_the_64bit_plugin() {
  snapshot before
  local rc
  rc=$(setup_exit "$SETUP" '/D=C:\Program Files\Polar Lights')
  [ "$rc" = 2 ] || fail "the setup told the 64-bit plug-in's folder exited $rc"
  snapshot after
  expect_same_snapshot before after
}

# The wizard offers each plug-in and engine per architecture, and says what it installed
# for which iTunes and what it left out.
case_x64_wizard() {
  fake_itunes_of x64 "$UPF64/iTunes"
  snapshot before
  cp "$SETUP" "$C/windows/temp/PolarLights-Setup.exe"
  expect_setup_wizard 'Media Player plug-in (32-bit) [selected]' 'Media Player plug-in (64-bit) [selected]' \
    'Reference engine (32-bit) [selected]' 'Reference engine (64-bit) [selected]' \
    'iTunes plug-in (32-bit) (no 32-bit iTunes is installed) [not selected, cannot be chosen]' \
    'iTunes plug-in (64-bit) [selected]'
  expect_space "$WMP_DLL" "$WMP64_DLL" "$BRIDGE_EXE" "$ENGINE_DLL" "$ENGINE64_DLL" "$ITUNES64_DLL" "$BRIDGE_EXE"
  local said
  for said in 'No 32-bit iTunes is installed: the 32-bit iTunes plug-in is left out.' \
              'The 64-bit iTunes plug-in is installed for the 64-bit iTunes in C:\Program Files\iTunes.'; do
    tr -d '\r' <"$WORK/wizard.txt" | grep -qxF "detail: $said" || fail "the wizard does not say \"$said\""
  done
  expect_media_players_x64 "$PF32\\Polar Lights" "$UPF32/Polar Lights" "$ENGINE32_WIN" "$ENGINE64_WIN"
  expect_same_file "$UPF64/iTunes/Plug-Ins/PolarLights_iTunes.dll" "$ITUNES64_DLL"
  expect_uninstall_wizard "$PF32"
  expect_uninstalled_x64 before
}

# The prefix the cases copy, made once; template_removed takes it away.
case_template() {
  wineserver -w
  touch "$WINEPREFIX/.made"
}
case_x64_template() { case_template; }

if [ "$CASE" = template_removed ] || [ "$CASE" = x64_template_removed ]; then
  rm -rf "$TEMPLATE" "$PREFIXES/${CASE%_removed}.work"
  echo "passed: $CASE"
  exit 0
fi
if ! declare -F "case_$CASE" >/dev/null; then
  echo "no such case: $CASE"; exit 2
fi
fresh_prefix
"case_$CASE"
wineserver -k >/dev/null 2>&1
if [ "$FAILURES" -eq 0 ]; then
  # kept for a look when the case failed; the template for the cases that copy it
  [ $MAKES_TEMPLATE = 1 ] || rm -rf "$WINEPREFIX"
  rm -rf "$WORK"
  echo "passed: $CASE"
  exit 0
fi
echo "$FAILURES failure(s) in $CASE; prefix kept in $WINEPREFIX"
exit 1
