#!/usr/bin/env bash
# The shell completion of mirrel-count. bash: the function is called as bash calls it, with
# COMP_WORDS and COMP_CWORD, and its COMPREPLY checked. zsh: the script must parse, and, typed into
# a real interactive zsh on a pseudo-terminal, Tab must complete what it should.
#   check-completion.sh MIRREL_COUNT BASH_SCRIPT ZSH_SCRIPT
set -uo pipefail
export LC_ALL=C
tool=$(realpath "$1")
bash_script=$(realpath "$2")
zsh_script=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cd "$work"
mkdir build src
touch bin setup.py -- --tricky

# shellcheck source=/dev/null
source "$bash_script"
completions() {  # the words of a command line, the last one being completed
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _mirrel_count
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}
check() {
    local expected=$1
    shift
    local got
    got=$(completions "$@")
    [[ $got == "$expected" ]] || fail "bash: $* -> '$got', expected '$expected'"
}
check "--format" mirrel-count --fo
check "--strict" mirrel-count -t cpp --st
check "--show-skipped --sort --split --strict" mirrel-count -t cpp --s
check "csv html json tsv" mirrel-count --format ""
check "json" mirrel-count --format j
check "csv html json tsv" mirrel-count --format =        # "--format=" with "=" breaking words
check "json" mirrel-count --format = j
check "--format=json" mirrel-count --format=j      # "=" not breaking words
check "cpp cs" mirrel-count -t c
check "java" mirrel-count --type = j
check "" mirrel-count --ext ""
check "build src" mirrel-count --exclude-dir ""    # directories only
check "setup.py src" mirrel-count -t cpp s
check "--tricky" mirrel-count -t cpp -- --t        # after "--" only paths
check "--tricky" mirrel-count -t cpp -- --format --t

# Every long option of the usage is offered, and nothing else.
offered=$(completions mirrel-count - | tr ' ' '\n' | grep -- '^--.' | sort -u | paste -sd' ')
documented=$("$tool" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | paste -sd' ')
[[ $offered == "$documented" ]] || fail "bash offers '$offered', the usage names '$documented'"

if ! command -v zsh >/dev/null; then
    echo "zsh is not installed"
    exit 1
fi
zsh -n "$zsh_script" || fail "zsh: syntax"
# zsh's own options as the usage names them.
for option in $documented; do
    grep -q -- "$option" "$zsh_script" || fail "zsh does not know $option"
done

# Type each line and Tab into one interactive zsh; a widget bound to ^T appends the edited line to
# a file, and ^U clears it for the next.
mkdir fpath
cp "$zsh_script" fpath/_mirrel-count
typed=(
    "mirrel-count --form"           "mirrel-count --format="
    "mirrel-count --format=j"       "mirrel-count --format=json "
    "mirrel-count -t j"             "mirrel-count -t java "
    "mirrel-count --type ja"        "mirrel-count --type java "
    "mirrel-count --str"            "mirrel-count --strict "
    "mirrel-count --exclude-dir b"  "mirrel-count --exclude-dir build/"
    "mirrel-count -t cpp sr"        "mirrel-count -t cpp src/"
    "mirrel-count --ext c --ty"     "mirrel-count --ext c --ty"  # --ext and --type exclude each other
    "mirrel-count -t cpp --ex"      "mirrel-count -t cpp --exclude-dir="
)
inputs=()
for ((i = 0; i < ${#typed[@]}; i += 2)); do inputs+=("${typed[i]}"); done
# One line at a time: keys typed while a completion still runs are not all taken.
HOME=$work ZDOTDIR=$work zsh -f -c '
    zmodload zsh/zpty
    zpty -b shell "zsh -f -i"
    zpty -w shell "fpath=($PWD/fpath \$fpath); autoload -Uz compinit; compinit -u -D"
    zpty -w shell "save-line() { print -r -- \"\$BUFFER\" >> $PWD/lines; }; zle -N save-line; bindkey \"^T\" save-line"
    n=0
    for input in "$@"; do
        zpty -w -n shell "$input"$'"'"'\t\x14'"'"'
        (( ++n ))
        for i in {1..100}; do [[ -f lines && $(wc -l < lines) -ge $n ]] && break; sleep 0.05; done
        zpty -w -n shell $'"'"'\x15'"'"'
    done
    zpty -d shell
' check "${inputs[@]}"
mapfile -t got <lines 2>/dev/null
for ((i = 0; i < ${#typed[@]}; i += 2)); do
    [[ ${got[i / 2]-} == "${typed[i + 1]}" ]] ||
        fail "zsh: '${typed[i]}' + Tab -> '${got[i / 2]-}', expected '${typed[i + 1]}'"
done
exit $status
