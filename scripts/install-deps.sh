#!/usr/bin/env bash
# Installs every Debian package the build, the programs, the tests and the
# benchmarks need. Only what is missing is installed; safe to run repeatedly.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake pkg-config
  qtbase5-dev libqt5charts5-dev libqt5serialport5-dev
  qttools5-dev qttools5-dev-tools
  libxlsxwriter-dev libminizip-dev
  clang libclang-rt-dev
  # run
  qttranslations5-l10n fonts-wqy-microhei
  # time stamps of .dat files may name a zone of the system database
  tzdata
  # tests, screenshots and independent readers
  xvfb xdotool imagemagick poppler-utils python3-openpyxl desktop-file-utils
  udev
  # the .dat file type as a desktop sees it; unzip tests every part of a workbook
  shared-mime-info libglib2.0-bin unzip
  # the Debian package: manual pages from --help, checked with lintian, installed
  # into a test root (fakeroot when not root); jq reads the exported JSON back
  help2man lintian fakeroot jq
  # benchmarks: the spreadsheet conversion a user would do without this program;
  # tests: the spreadsheet that reads the exported CSV back
  libreoffice-calc-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
