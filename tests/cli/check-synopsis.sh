#!/usr/bin/env bash
# The manual page's SYNOPSIS names every long option that --help lists, and no other.
#   check-synopsis.sh MIRREL_COUNT MANUAL_PAGE_SOURCE
set -uo pipefail
export LC_ALL=C
documented=$("$1" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | paste -sd' ')
# The roff source between ".SH SYNOPSIS" and the next section, with "\-" as "-" and fonts dropped.
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$2" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' |
    grep -o -- '--[a-z][a-z-]*' | sort -u | paste -sd' ')
if [[ $synopsis != "$documented" ]]; then
    echo "FAIL: the synopsis names '$synopsis', the usage '$documented'"
    exit 1
fi
