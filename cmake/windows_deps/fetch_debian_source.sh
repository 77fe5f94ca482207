#!/usr/bin/env bash
# Fetches and unpacks one Debian source package, with apt's own checks of the
# archive's signatures and the files' checksums, through a list and state
# folder of its own: the machine's apt configuration is neither read for
# sources nor changed.
# Usage: fetch_debian_source.sh PACKAGE VERSION WORKDIR  (prints the source folder)
set -euo pipefail
package=$1 version=$2 work=$3
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$work/get"

# deb-src lines for the suites the machine's own deb lines name.
suites=$( (grep -hE '^(Suites|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null || true) |
  sed -E 's/^Suites: *//; s/^deb (\[[^]]*\] )?[^ ]+ ([^ ]+).*/\2/' | tr ' ' '\n' | grep -E '^[a-z]+(-[a-z]+)?$' | sort -u)
[ -n "$suites" ] || suites="bookworm bookworm-updates bookworm-security"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
: >"$apt_dir/sources.list"
for suite in $suites; do
  archive=http://deb.debian.org/debian
  case $suite in *-security) archive=http://deb.debian.org/debian-security ;; esac
  echo "deb-src [signed-by=$keyring] $archive $suite main" >>"$apt_dir/sources.list"
done

apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
if [ ! -f "$apt_dir/updated" ]; then
  apt-get "${apt_options[@]}" -qq --error-on=any update >&2 || {
    echo "fetch_debian_source: Debian's source lists cannot be reached (deb-src of: $(echo $suites))" >&2
    exit 1
  }
  touch "$apt_dir/updated"
fi
cd "$work/get"
apt-get "${apt_options[@]}" -qq source --download-only "$package=$version" >&2 || {
  echo "fetch_debian_source: $package $version cannot be fetched from Debian's archive" >&2
  exit 1
}
dsc=$(ls "${package}_${version#*:}.dsc")
rm -rf "$work/src"
# Debian's patches applied, as the Linux package was built.
dpkg-source --no-check -x "$dsc" "$work/src" >&2
echo "$work/src"
