# bash completion for mirrel-count                                  -*- shell-script -*-
# Installed as share/bash-completion/completions/mirrel-count, where bash-completion loads it on
# first use; needs nothing from bash-completion itself.

_mirrel_count() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]:-}
    local option="" prefix=""

    # "--format=js" comes as "--format" "=" "js" when "=" breaks words (the default), else as one word.
    if [[ $cur == "=" && $prev == --* ]]; then
        option=$prev cur=""
    elif [[ $prev == "=" && COMP_CWORD -ge 2 ]]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}
    else
        option=$prev
    fi

    local i pathsOnly=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == "--" ]] && pathsOnly=1 option=""  # only paths after "--"
    done

    local -a values=()
    case $option in
        -t | --type) values=(cpp cs java vb asm all 1 2 3 4 5) ;;
        --format) values=(tsv csv json html) ;;
        --sort) values=(lines files name) ;;
        --by-dir) values=(1 2 3) ;;
        --top) values=(10 20 50) ;;
        --every) values=(day week month year 10 100) ;;
        -j | --jobs) values=(1 2 4 8 16 32) ;;
        --ext) COMPREPLY=(); return 0 ;;  # free text, e.g. c,h
        --rev) values=(HEAD $(git for-each-ref --format='%(refname:short)' 2>/dev/null)) ;;
        --exclude-dir)
            # Patterns match directory names; offer the names of directories here.
            COMPREPLY=($(compgen -d -- "$cur"))
            return 0
            ;;
    esac
    if ((${#values[@]})); then
        COMPREPLY=($(compgen -P "$prefix" -W "${values[*]}" -- "$cur"))
        return 0
    fi

    if [[ $cur == -* && -z $pathsOnly ]]; then
        COMPREPLY=($(compgen -W "--type --ext --exclude-dir --reports --null --format --split --strict
                                 --by-dir --top --sort --jobs --rev --diff --gitignore --tracked
                                 --show-skipped --history --every --languages --help --version
                                 -t -r -0 -j -h -V
                                 --" -- "$cur"))
        return 0
    fi
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -o filenames -F _mirrel_count mirrel-count
