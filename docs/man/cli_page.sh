#!/usr/bin/env bash
# Writes the page kestrum-cli(1): its template with the parts that `kestrum-cli --help` holds
# (help_to_roff.awk).
# Usage: cli_page.sh KESTRUM_CLI TEMPLATE PAGE
set -euo pipefail
cli=$1 template=$2 page=$3

"$cli" --help >"$page.help"
awk -f "$(dirname "$0")/help_to_roff.awk" "$page.help" "$template" >"$page.tmp"
mv "$page.tmp" "$page"
