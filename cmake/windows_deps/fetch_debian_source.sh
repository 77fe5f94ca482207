#!/usr/bin/env bash
# Fetches and unpacks one Debian source package, with apt's own checks of the
# archive's signatures and the files' checksums, through a list and state
# folder of its own: the machine's apt configuration is neither read for
# sources nor changed.
# Usage: fetch_debian_source.sh PACKAGE VERSION WORKDIR
# Prints the source folder and the version fetched, between a tab.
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
# Lists a few hours old serve every library of one build; older ones are renewed.
find "$apt_dir" -maxdepth 1 -name updated -mmin +360 -delete
if [ ! -f "$apt_dir/updated" ]; then
  apt-get "${apt_options[@]}" -qq --error-on=any update >&2 || {
    echo "fetch_debian_source: Debian's source lists cannot be reached (deb-src of: $(echo $suites))" >&2
    exit 1
  }
  touch "$apt_dir/updated"
fi
cd "$work/get"
# The version asked for first. A security update's binaries can reach a mirror
# before its source does: then the newest older source of the package that
# the archive does serve, said on the way.
fetched=
for candidate in "$version" $(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null |
                                sed -n 's/^Version: //p' | sort -u | sort -r -V); do
  [ -n "$fetched" ] && break
  [ "$candidate" != "$version" ] && ! dpkg --compare-versions "$candidate" lt "$version" && continue
  rm -f ./*
  if apt-get "${apt_options[@]}" -qq source --download-only "$package=$candidate" >&2; then
    fetched=$candidate
  else
    echo "fetch_debian_source: $package $candidate cannot be fetched from Debian's archive" >&2
  fi
done
[ -n "$fetched" ] || exit 1
dsc=$(ls "${package}_${fetched#*:}.dsc")
rm -rf "$work/src"
# Debian's patches applied, as the Linux package was built.
dpkg-source --no-check -x "$dsc" "$work/src" >&2
printf '%s\t%s\n' "$work/src" "$fetched"
