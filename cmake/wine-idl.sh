#!/bin/sh
# Unpacks Wine's IDL files into DIR for widl, which the mingw-w64 packages ship without:
# they come from Debian's libwine-dev (i386) package, downloaded with apt but not
# installed (installing it would replace the system's C library headers).
#   wine-idl.sh DIR     leaves DIR/usr/include/wine/wine/windows/*.idl and DIR/unpacked.stamp
set -eu

dir="$1"
mkdir -p "$dir"
cd "$dir"

deb=$(ls libwine-dev_*_i386.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
    apt-get download -q libwine-dev:i386 2>&1 | grep -v '^W: Download is performed unsandboxed' || true
    deb=$(ls libwine-dev_*_i386.deb 2>/dev/null | head -n 1 || true)
fi
if [ -z "$deb" ]; then
    echo "wine-idl.sh: could not download libwine-dev:i386 (run ./polar build, which updates apt's lists)" >&2
    exit 1
fi

dpkg-deb --fsys-tarfile "$deb" | tar -x ./usr/include/wine/wine/windows
test -f usr/include/wine/wine/windows/oaidl.idl
touch unpacked.stamp
