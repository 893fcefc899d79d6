#!/bin/sh
# Installs the Debian packages that the build and the tests need, when they are missing. Idempotent.
set -eu
need=""
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for package in cmake make g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev libssl-dev \
               python3 g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb xdotool locales osslsigncode openssl; do
  have "$package" || need="$need $package"
done
# The Russian locale of the Wine scenario in a Russian Windows, made once (it needs the locales package).
russian_locale() {
  locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8' && return 0
  if [ "$(id -u)" != 0 ]; then echo "Run as root to make the ru_RU.UTF-8 locale." >&2; exit 1; fi
  localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
}
[ -z "$need" ] && { russian_locale; exit 0; }
echo "Installing:$need"
if [ "$(id -u)" != 0 ]; then echo "Run as root to install the packages above." >&2; exit 1; fi
case "$need" in *:i386*) dpkg --print-foreign-architectures | grep -q i386 || dpkg --add-architecture i386 ;; esac
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends $need
russian_locale
