# Sourced by the project's scripts: installs Debian packages that are missing.
#   ensure_packages NAME-FOR-MESSAGES PACKAGE...
# Idempotent and quiet when everything is there (apt is not called at all);
# works as root or through sudo.
ensure_packages() {
    local who="$1"
    shift
    local missing=() p

    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done

    ((${#missing[@]})) || return 0

    local sudo=()
    if [[ $EUID -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "$who: run as root or install sudo" >&2; exit 1; }
        sudo=(sudo)
    fi

    echo "$who: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
}
