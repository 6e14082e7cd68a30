#!/usr/bin/env bash
# Writes the page kestrum-cli(1): its template with the parts that `kestrum-cli --help` holds
# (help_to_roff.awk). KESTRUM_CLI is the program with what runs it, if anything does (Wine, for
# the Windows build).
# Usage: cli_page.sh TEMPLATE PAGE KESTRUM_CLI...
set -euo pipefail
template=$1 page=$2
shift 2

"$@" --help >"$page.help"
awk -f "$(dirname "$0")/help_to_roff.awk" "$page.help" "$template" >"$page.tmp"
mv "$page.tmp" "$page"
