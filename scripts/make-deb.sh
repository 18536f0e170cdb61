#!/usr/bin/env bash
# Makes the Debian package htz-710_<version>_<arch>.deb from a build tree:
# the four programs with their translations and style sheets in
# /usr/lib/htz-710 (and in /usr/bin), the launchers in the desktop menu, the
# icon in the hicolor theme, the .dat file type, and the udev rule for the
# instrument's port, applied on install. Depends is computed from the
# programs (dpkg-shlibdeps).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# A relative BUILD_DIR is taken from where the script was started, before any cd.
build_dir=$(realpath -m "${BUILD_DIR:-$root/build}")
out_dir=${OUT_DIR:-$PWD}
packaging=$root/packaging
program_dir=/usr/lib/htz-710
programs=(HTZ-710 flashtool htz-cli htz-sim)
maintainer="HTZ-710 PC software developers <htz710-pc@example.com>"

usage() {
  cat <<USAGE
Usage: scripts/make-deb.sh [--no-build]

Builds the project (scripts/build.sh) unless --no-build is given, then makes
htz-710_<version>_<arch>.deb from the build tree. Install it with
  apt install ./htz-710_<version>_<arch>.deb

Environment: BUILD_DIR the build tree (default: build/), OUT_DIR where the
package goes (default: the current directory).
USAGE
}

die() {
  echo "make-deb.sh: $*" >&2
  exit 1
}

build=1
case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
  --no-build) build=0 ;;
  "") ;;
  *)
    usage >&2
    exit 2
    ;;
esac

if [ "$build" = 1 ]; then
  BUILD_DIR=$build_dir "$root/scripts/build.sh" -DBUILD_TESTING=OFF
fi
for program in "${programs[@]}"; do
  [ -x "$build_dir/bin/$program" ] || die "$build_dir/bin/$program is not built"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
[ -n "$version" ] || die "no project version in $build_dir/CMakeCache.txt"
arch=$(dpkg --print-architecture)
mkdir -p "$out_dir"
deb=$(cd "$out_dir" && pwd)/htz-710_${version}_${arch}.deb

work=$(mktemp -d "${TMPDIR:-/tmp}/htz-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree

# The programs, stripped, with their translations and style sheets.
DESTDIR=$tree cmake --install "$build_dir" --prefix "$program_dir" --component programs --strip >/dev/null

mkdir -p "$tree/usr/bin"
for program in "${programs[@]}"; do
  ln -s "../lib/htz-710/$program" "$tree/usr/bin/$program"
done

# Launchers from the portable folder's templates, naming the programs in
# /usr/bin and the icon by its theme name.
launcher() {
  local template=$1 program=$2 name=$3
  sed -e "s|@HTZ_EXEC@|$program|" -e '/^Path=/d' -e 's|@HTZ_ICON@|htz-710|' \
    "$packaging/$template" >"$tree/usr/share/applications/$name"
}
mkdir -p "$tree/usr/share/applications"
launcher htz-710.desktop.in HTZ-710 htz-710.desktop
launcher flashtool.desktop.in flashtool htz-710-flashtool.desktop

install -D -m 644 "$root/resources/RQ518C/htz710.png" "$tree/usr/share/icons/hicolor/256x256/apps/htz-710.png"
install -D -m 644 "$packaging/deb/htz-710-mime.xml" "$tree/usr/share/mime/packages/htz-710.xml"
install -D -m 644 "$packaging/60-htz710.rules" "$tree/usr/lib/udev/rules.d/60-htz710.rules"

# Manual pages from the programs' own --help, in English: run in the staged
# folder, where they find their translations, with a locale that is not Chinese.
declare -A summaries=(
  [HTZ-710]="download, view and report the measurements of the HTZ-710 hardness tester"
  [flashtool]="upload firmware to the HTZ-710 hardness tester"
  [htz-cli]="the HTZ-710 hardness tester's archives and instrument on the command line"
  [htz-sim]="a simulated HTZ-710 hardness tester on a pseudo-terminal"
)
mkdir -p "$tree/usr/share/man/man1"
for program in "${programs[@]}"; do
  (cd "$tree$program_dir" &&
    env -u DISPLAY -u WAYLAND_DISPLAY -u LANGUAGE LC_ALL=C.UTF-8 \
      help2man --no-info --version-string="$version" --name="${summaries[$program]}" "./$program") |
    gzip -9n >"$tree/usr/share/man/man1/$program.1.gz"
done

doc=$tree/usr/share/doc/htz-710
install -D -m 644 "$packaging/deb/copyright" "$doc/copyright"
changelog_date=$(git -C "$root" log -1 --format=%cD 2>/dev/null || date -R)
cat >"$doc/changelog" <<CHANGELOG
htz-710 ($version) stable; urgency=medium

  * Built from the project's sources; README.md describes the programs.

 -- $maintainer  $changelog_date
CHANGELOG
gzip -9n "$doc/changelog"

# Whatever the umask: folders and programs 755, everything else 644.
find "$tree" -type d -exec chmod 755 {} +
find "$tree" -type f -exec chmod 644 {} +
for program in "${programs[@]}"; do chmod 755 "$tree$program_dir/$program"; done

# dpkg-shlibdeps reads the package's debian/control; an empty one will do.
mkdir -p "$work/shlibs/debian"
: >"$work/shlibs/debian/control"
shlib_depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${programs[@]/#/-e$tree$program_dir/}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$shlib_depends" ] || die "dpkg-shlibdeps found no dependencies"
# The PDF reports need a font with the Chinese characters that poppler reads back correctly.
depends="$shlib_depends, fonts-wqy-microhei"

mkdir -p "$tree/DEBIAN"
installed_size=$(du -sk --apparent-size "$tree" | cut -f1)
control=$(<"$packaging/deb/control.in")
control=${control//@VERSION@/$version}
control=${control//@ARCH@/$arch}
control=${control//@MAINTAINER@/$maintainer}
control=${control//@INSTALLED_SIZE@/$installed_size}
control=${control//@DEPENDS@/$depends}
printf '%s\n' "$control" >"$tree/DEBIAN/control"
install -m 755 "$packaging/deb/postinst" "$packaging/deb/postrm" "$tree/DEBIAN/"
(cd "$tree" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum) \
  >"$tree/DEBIAN/md5sums"
chmod 644 "$tree/DEBIAN/md5sums" "$tree/DEBIAN/control"

dpkg-deb --root-owner-group --build "$tree" "$deb" >/dev/null
echo "$deb"
