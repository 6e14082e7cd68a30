#!/usr/bin/env bash
# The manual pages as installed (gzipped): both render without a warning in a UTF-8 locale and
# in the C locale; kestrum-cli(1) has an entry for every option and exit status that
# `kestrum-cli --help` lists and no other; neither page names an option that --help lacks; and
# every dialog text that kestrum(1) names is still one of the dialogs' own.
# Usage: man_pages_test.sh KESTRUM_CLI MAN_DIR SOURCE_DIR
set -euo pipefail
cli=$1 man_dir=$2 source_dir=$3
pages=("$man_dir/kestrum.1.gz" "$man_dir/kestrum-cli.1.gz")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The page as man shows it in LOCALE, 80 columns wide, into FILE; any warning fails.
render() {
  local page=$1 locale=$2 file=$3
  if ! LC_ALL=$locale MANWIDTH=80 man --warnings=w -l "$page" >"$file" 2>"$file.err"; then
    fail "man -l $page in $locale failed"
  fi
  if [ -s "$file.err" ]; then
    fail "man -l $page in $locale warns:"
    cat "$file.err" >&2
  fi
}

# The tags of a rendered section's entries (the first word at the entries' indent), sorted;
# a minus sign or hyphen of another device is read as '-'.
entries() {
  sed -e 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g' "$1" |
    awk -v section="$2" '/^[A-Z]/ { inside = $0 == section; next }
                         inside && /^       [^ ]/ { print $1 }' | sort
}

for page in "${pages[@]}"; do
  for locale in C.UTF-8 C; do
    render "$page" "$locale" "$scratch/$(basename "$page").$locale.txt"
  done
done

"$cli" --help >"$scratch/help.txt"
# The first words of the entries of a list of --help, such as "Options:", sorted.
help_list() {
  awk -v heading="$1" '/^$/ { inside = 0 }
                       inside && /^  [^ ]/ { print $1 }
                       $0 == heading { inside = 1 }' "$scratch/help.txt" | sort
}
cli_page="$scratch/kestrum-cli.1.gz.C.UTF-8.txt"
if [ -z "$(help_list Options:)" ]; then fail "no options found in --help"; fi
if ! diff -u <(help_list Options:) <(entries "$cli_page" OPTIONS); then
  fail "kestrum-cli(1)'s OPTIONS differ from the options of --help (above)"
fi
if ! diff -u <(help_list "Exit status:") <(entries "$cli_page" "EXIT STATUS"); then
  fail "kestrum-cli(1)'s EXIT STATUS differs from the exit statuses of --help (above)"
fi

# Options named anywhere in the pages' text (comments left out), as roff writes them.
for page in "${pages[@]}"; do
  for option in $(zcat "$page" | grep -v '^\.\\"' | sed 's/\\-/-/g' |
    grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u); do
    if ! help_list Options: | grep -qxF -- "$option"; then
      fail "$(basename "$page") names $option, which --help does not list"
    fi
  done
done

# kestrum(1) names the dialogs' texts with .LABEL; each must be a text of the dialogs.
labels=$(zcat "$man_dir/kestrum.1.gz" | awk '$1 == ".LABEL" { print $2 }')
if [ -z "$labels" ]; then fail "kestrum(1) names no dialog text"; fi
for label in $labels; do
  if ! grep -rqF "L\"$label\"" "$source_dir/resources" "$source_dir/ui"; then
    fail "kestrum(1) names '$label', which no dialog shows"
  fi
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "the manual pages agree with --help and the dialogs"
