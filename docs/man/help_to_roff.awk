# Puts the text of `kestrum-cli --help` into the man page's template as roff: the "Usage:" line
# replaces the template line %SYNOPSIS%, the plain paragraphs %DESCRIPTION%, and each list under
# a heading such as "Exit status:" the line named after it (%EXIT_STATUS%). Fails when the help
# has a part the template has no place for, or the template a place that the help leaves empty,
# so that nothing --help says is lost from the page.
# Usage: awk -f help_to_roff.awk HELP_TEXT TEMPLATE

function fail(message) {
  print "help_to_roff: " message > "/dev/stderr"
  failed = 1
  exit 1
}

# Text as roff: backslashes kept, the dashes of options as minus signs (a hyphen elsewhere, as
# in Ctrl-C), and a line that would start with a request kept as text.
function escape(text,    out, i, c, inOption) {
  out = ""
  inOption = 0
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "\\") {
      out = out "\\e"
    } else if (c == "-" && (inOption || i == 1 || substr(text, i - 1, 1) ~ /[ (]/)) {
      out = out "\\-"
      inOption = 1
    } else {
      if (c !~ /[a-z0-9]/) inOption = 0
      out = out c
    }
  }
  return out ~ /^[.']/ ? "\\&" out : out
}

# "kestrum-cli [OPTIONS] DIR": the program in bold, what the user fills in in italics.
function synopsis(line,    words, n, i, out, word) {
  n = split(line, words, " ")
  out = ".B " escape(words[1])
  gsub(/-/, "\\-", out)
  for (i = 2; i <= n; i++) {
    word = words[i]
    if (word ~ /^\[.*\]$/) {
      out = out "\n[\\fI" escape(substr(word, 2, length(word) - 2)) "\\fR]"
    } else {
      out = out "\n\\fI" escape(word) "\\fR"
    }
  }
  return out "\n"
}

# A list entry's term: an option in bold with its value in italics, or an exit status in bold.
function term(text,    space) {
  space = index(text, " ")
  if (space == 0) return ".B " escape(text)
  return ".BI " escape(substr(text, 1, space - 1)) " \" " escape(substr(text, space + 1)) "\""
}

function add(place, roff) {
  if (!(place in content)) order[++places] = place
  content[place] = content[place] roff
}

FNR == NR && /^Usage: / {
  add("%SYNOPSIS%", synopsis(substr($0, 8)))
  next
}
FNR == NR && /^$/ {
  list = ""
  paragraph = 0
  next
}
FNR == NR && /^[A-Z][A-Za-z ]*:$/ {
  list = "%" toupper(substr($0, 1, length($0) - 1)) "%"
  gsub(/ /, "_", list)
  next
}
FNR == NR && list != "" {
  if ($0 !~ /^  [^ ]/) {
    sub(/^ +/, "")
    add(list, escape($0) "\n")
    next
  }
  entry = substr($0, 3)
  if (!match(entry, /  +/)) fail("no text after '" entry "' in " list)
  add(list, ".TP\n" term(substr(entry, 1, RSTART - 1)) "\n")
  add(list, escape(substr(entry, RSTART + RLENGTH)) "\n")
  next
}
FNR == NR {
  if (!paragraph && ("%DESCRIPTION%" in content)) add("%DESCRIPTION%", ".PP\n")
  paragraph = 1
  add("%DESCRIPTION%", escape($0) "\n")
  next
}

/^%[A-Z_]+%$/ {
  if (!($0 in content)) fail("the help has nothing for " $0)
  printf "%s", content[$0]
  used[$0] = 1
  next
}
{ print }

END {
  if (failed) exit 1
  for (i = 1; i <= places; i++) {
    if (!(order[i] in used)) fail("the template has no place for " order[i])
  }
}
