#!/usr/bin/env bash
# Compiles the program file's resources with the cross resource compiler and checks what they hold.
# usage: check_windows_resources.sh <windres> <resource script> <output folder>
set -euo pipefail
windres=$1 script=$2 out=$3
cd "$(dirname "$script")"
# No cross C compiler is installed; the host preprocessor serves for this script.
"$windres" --preprocessor=cpp "$(basename "$script")" -O coff -o "$out/lunavera_pos.res"
listing=$("$windres" --preprocessor=cpp -J coff -O rc "$out/lunavera_pos.res")
expect() {
  grep -qF -- "$1" <<<"$listing" || { echo "missing in resources: $1"; exit 1; }
}
[ "$(grep -c 'RT_ICON \*/' <<<"$listing")" -eq 4 ] || { echo "expected four icon images"; exit 1; }
expect "RT_GROUP_ICON"
expect "RT_MANIFEST"
expect 'VALUE "CompanyName", "lunavera"'
expect 'VALUE "FileDescription", "Tarvik Digital POS"'
expect 'VALUE "FileVersion", "1.0.0"'
expect 'VALUE "ProductName", "Tarvik Digital POS"'
expect 'VALUE "ProductVersion", "1.0.0"'
expect 'VALUE "Translation", 0x0, 1200'
expect 'FILEVERSION 1, 0, 0, 0'
expect 'PRODUCTVERSION 1, 0, 0, 0'
expect 'FILEOS 0x40004'
expect 'FILETYPE 0x1'
for text in 'name="Microsoft.Windows.Common-Controls"' 'version="6.0.0.0"' \
            'processorArchitecture="*"' 'language="*"'; do
  grep -qaF -- "$text" "$out/lunavera_pos.res" || { echo "manifest lacks $text"; exit 1; }
done
echo "resources ok"
