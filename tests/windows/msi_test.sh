#!/usr/bin/env bash
# The Windows installer under Wine's msiexec, as a user installs it: the files
# land in Program Files\Kelpie, kelpie.exe runs from there and by name from a
# new console (it is on the system PATH), the Start menu has Kelpie; after
# uninstalling, nothing of it is left: no file, no folder, no shortcut, no
# PATH entry, no registry key.
# Usage: msi_test.sh WINE WINEPREFIX MSI VERSION
set -euo pipefail
WINE=$1
export WINEPREFIX=$2
MSI=$3
VERSION=$4
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
fail() { echo "msi test: $*" >&2; exit 1; }
step() { echo "msi test: $*"; }

drive_c="$WINEPREFIX/drive_c"
folder="$drive_c/Program Files/Kelpie"
# The installer is for all users; Windows puts the shortcut in the common
# Start menu, Wine in the installing user's.
shortcuts() { find "$drive_c/ProgramData" "$drive_c/users" -path '*/Start Menu/Programs/Kelpie.lnk' 2>/dev/null; }
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
system_path() { "$WINE" reg query "$environment" /v PATH 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_[A-Z_]*SZ *//p'; }
msi_windows=$("$WINE" winepath -w "$MSI" 2>/dev/null | tr -d '\r')

[ -f "$MSI" ] || fail "$MSI is missing"
[ ! -e "$folder" ] || fail "$folder is there before the installer ran"
# Wine's msiexec takes the folder off the PATH but leaves its ';' behind, and
# Wine's cmd stops its search at an empty entry: a run before this one may
# have left one, which is cleared first. Windows ignores empty entries, so
# the PATH is compared without them.
entries() { tr ';' '\n' | sed '/^$/d'; }
path_before=$(system_path | entries | paste -sd ';')
"$WINE" reg add "$environment" /v PATH /t REG_EXPAND_SZ /d "$path_before" /f >/dev/null 2>&1

step "install"
"$WINE" msiexec /i "$msi_windows" /qn </dev/null || fail "msiexec /i ended with $?"
for file in kelpie.exe Kelpie_AP.exe Kelpie_DLL.dll Kelpie_Platform.dll Kelpie_UI.dll Hopwire.dll Spanlink.dll \
            README.txt kelpie_api.h; do
  [ -f "$folder/$file" ] || fail "$file is not in Program Files\\Kelpie"
done
[ -n "$(shortcuts)" ] || fail "the Start menu has no Kelpie"
! grep -qv $'\r$' "$folder/README.txt" || fail "README.txt has lines without CRLF: $(grep -nv $'\r$' "$folder/README.txt")"

step "kelpie.exe from where it is installed, and by name from a new console"
version=$("$WINE" 'C:\Program Files\Kelpie\kelpie.exe' --version </dev/null | tr -d '\r')
grep -q "$VERSION" <<<"$version" || fail "kelpie.exe --version says: $version"
grep -q "^Kelpie_DLL.dll " <<<"$version" || fail "kelpie.exe --version does not name Kelpie_DLL.dll: $version"

step "an installed program keeps its settings and trusted keys in the user's folder"
listed=$("$WINE" 'C:\Program Files\Kelpie\kelpie.exe' recipe trust --list </dev/null | tr -d '\r')
grep -qi 'AppData.Roaming.Kelpie.trusted' <<<"$listed" || fail "the station's own trusted folder is not the user's: $listed"
! grep -qi 'Program Files' <<<"$listed" || fail "the station looks for keys in Program Files: $listed"
case ";$(system_path | tr 'A-Z' 'a-z');" in
  *';c:\program files\kelpie\;'* | *';c:\program files\kelpie;'*) ;;
  *) fail "the system PATH does not name Program Files\\Kelpie: $(system_path)" ;;
esac
by_name=$("$WINE" cmd /c 'kelpie parts' </dev/null | tr -d '\r')
grep -q '^RZ-510' <<<"$by_name" || fail "kelpie by name in a new console says: $by_name"

step "uninstall"
"$WINE" msiexec /x "$msi_windows" /qn </dev/null || fail "msiexec /x ended with $?"
[ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
[ -z "$(shortcuts)" ] || fail "the Start menu still has Kelpie: $(shortcuts)"
[ "$(system_path | entries | paste -sd ';')" = "$path_before" ] || fail "the system PATH is not as before: $(system_path)"
! "$WINE" reg query 'HKLM\Software\Kelpie' >/dev/null 2>&1 || fail "HKLM\\Software\\Kelpie is left behind"
step "nothing left"
