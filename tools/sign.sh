#!/bin/sh
# Signs the built tilo-update.exe (Authenticode, SHA-256) with the maker's certificate, through osslsigncode.
# Run it after the build, which stamps the exe's own digest: the signature goes after that stamp, and the
# self-check leaves the signature out of what it checks.
#
#   tools/sign.sh --pfx FILE [--password-file FILE]                 [options] [IN [OUT]]
#   tools/sign.sh --pkcs11-module LIB --key URI --cert CERT.pem       [options] [IN [OUT]]
#
#   --pfx FILE             the certificate and key in a PKCS#12 file
#   --password-file FILE   its password, first line of FILE (never on the command line, where `ps` shows it)
#   --pkcs11-module LIB    the PKCS#11 module of a token or HSM (for example opensc-pkcs11.so) ...
#   --key URI              ... the key on it ("pkcs11:object=...;type=private", or its id) ...
#   --cert CERT.pem        ... and the certificate chain that goes with it, in a PEM file
#   --timestamp URL        an RFC 3161 timestamp server (optional): the signature then stays valid after the
#                          certificate expires
#   --name TEXT, --url URL the description and link that Windows shows in its prompts (default "Tilo update")
#   IN                     the exe (default build/windows/tilo-update.exe)
#   OUT                    where the signed exe goes (default: IN itself, replaced only once signing succeeded)
set -eu

usage() { sed -n '2,22s/^# \{0,1\}//p' "$0" >&2; exit 2; }
fail() { echo "sign.sh: $*" >&2; exit 1; }

pfx="" password_file="" module="" key="" cert="" timestamp="" name="Tilo update" url=""
while [ $# -gt 0 ]; do
  case "$1" in
    --pfx) pfx=${2:?}; shift 2 ;;
    --password-file) password_file=${2:?}; shift 2 ;;
    --pkcs11-module) module=${2:?}; shift 2 ;;
    --key) key=${2:?}; shift 2 ;;
    --cert) cert=${2:?}; shift 2 ;;
    --timestamp) timestamp=${2:?}; shift 2 ;;
    --name) name=${2:?}; shift 2 ;;
    --url) url=${2:?}; shift 2 ;;
    -h|--help) usage ;;
    -*) echo "sign.sh: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -le 2 ] || usage
in=${1:-$(dirname "$0")/../build/windows/tilo-update.exe}
out=${2:-$in}

command -v osslsigncode >/dev/null || fail "osslsigncode is missing (tools/install-deps.sh installs it)"
[ -f "$in" ] || fail "$in is missing: build it first (make windows)"
if [ -n "$pfx" ]; then
  [ -z "$module$key$cert" ] || fail "give either --pfx or the PKCS#11 options, not both"
  [ -f "$pfx" ] || fail "no PKCS#12 file $pfx"
  set -- -pkcs12 "$pfx"
  if [ -n "$password_file" ]; then
    [ -f "$password_file" ] || fail "no password file $password_file"
    set -- "$@" -readpass "$password_file"
  fi
elif [ -n "$module" ]; then
  [ -n "$key" ] && [ -n "$cert" ] || fail "--pkcs11-module needs --key and --cert"
  [ -f "$cert" ] || fail "no certificate file $cert"
  set -- -pkcs11module "$module" -key "$key" -certs "$cert"
  [ -z "$password_file" ] || set -- "$@" -readpass "$password_file"
else
  fail "no key: give --pfx FILE or --pkcs11-module LIB --key URI --cert CERT.pem"
fi
set -- "$@" -h sha256 -n "$name"
[ -z "$url" ] || set -- "$@" -i "$url"
[ -z "$timestamp" ] || set -- "$@" -ts "$timestamp"

# Into a temporary file beside OUT, moved over it only when osslsigncode succeeded: never a half-signed exe.
temporary=$(mktemp "$(dirname "$out")/.sign.XXXXXX")
trap 'rm -f "$temporary"' EXIT
rm -f "$temporary"  # osslsigncode writes its output file itself
osslsigncode sign "$@" -in "$in" -out "$temporary" >/dev/null || fail "osslsigncode could not sign $in"
chmod --reference="$in" "$temporary"
mv -f "$temporary" "$out"
trap - EXIT
echo "Signed $out"
