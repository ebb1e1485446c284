#!/usr/bin/env bash
# Runs scripts/test.sh in a fresh chroot of another Debian release, as on a
# new machine of that release: `scripts/test-in.sh trixie`. Needs root.
#
# The release's base system is made with debootstrap from Debian's mirror,
# with the test dependencies installed (scripts/install-deps.sh test), and
# kept in FLURRYBASH_CHROOT_CACHE (default /var/cache/flurrybash/chroots) for later
# runs; it is made again once it is a week old. Each run sees the base
# through an overlay that is thrown away afterwards, so the suite always starts
# from the same system, and the base never holds a build, a test's user or an
# installed game.
#
# The suite runs in namespaces of its own: its processes see only each other
# (the screen reader refuses to start while another of the same user runs),
# its X servers and buses listen on a network of their own, and it has its own
# /dev, /dev/pts and /dev/shm. Every mount lives in a mount namespace of its
# own, so nothing stays mounted when the run ends, however it ends.
#
# The source is the checkout as it is, committed or not. What the suite
# leaves for people to look at (screenshots, what Orca said, lintian's
# report) is copied to build/in-RELEASE/.
#
# usage: scripts/test-in.sh RELEASE [ARGUMENTS FOR scripts/test.sh...]
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
mirror=http://deb.debian.org/debian
max_age_days=7

# Mounts what a system needs under the root and runs the rest of the
# arguments there, as root, with a clean environment. The root is $1, or, when
# $2 names a base, an overlay of the base under the layer $1/upper, mounted
# on $1/root. Runs as the first process of a new PID namespace, in a mount
# namespace of its own.
inside() {
    local root=$1 lower=$2
    shift 2
    mount --make-rprivate /
    if [[ -n $lower ]]; then
        mount -t overlay overlay -o "lowerdir=$lower,upperdir=$root/upper,workdir=$root/work" "$root/root"
        root=$root/root
    fi
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount -t tmpfs -o mode=0755,nosuid dev "$root/dev"
    local node name major minor
    for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
        IFS=: read -r name major minor <<<"$node"
        mknod -m 0666 "$root/dev/$name" c "$major" "$minor"
    done
    mkdir "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
    # A network namespace of its own starts with its loopback down.
    [[ $NETWORK == online ]] || ip link set lo up
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# Runs the rest of the arguments as inside() does, in new namespaces: a
# network of its own unless $1 is "online", to fetch packages.
in_namespaces() {
    local network=$1
    shift
    local spaces=(--mount --pid --fork --kill-child)
    [[ $network == online ]] || spaces+=(--net)
    NETWORK=$network unshare "${spaces[@]}" bash "$checkout/scripts/test-in.sh" --inside "$@"
}

if [[ ${1:-} == --inside ]]; then
    shift
    inside "$@"
fi

release=${1:?usage: scripts/test-in.sh RELEASE [ARGUMENTS FOR scripts/test.sh...]}
shift
[[ $(id -u) -eq 0 ]] || { echo "$0: making and entering a chroot needs root" >&2; exit 2; }
"$checkout/scripts/install-deps.sh" chroot

cache=${FLURRYBASH_CHROOT_CACHE:-/var/cache/flurrybash/chroots}
base=$cache/$release
mkdir -p "$cache"
exec {lock}>"$cache/$release.lock"

# Makes the base anew, or brings a kept one's packages up to what
# install-deps.sh asks for. Another run holds the lock only shared, while its
# overlay needs the base unchanged.
flock "$lock"
made=$cache/$release.made
if [[ ! -f $made || ! -d $base || -n $(find "$made" -mtime +"$((max_age_days - 1))") ]]; then
    echo "== making a $release base system from $mirror"
    rm -rf "$base" "$base.new"
    debootstrap --variant=minbase "$release" "$base.new" "$mirror" >"$cache/$release.debootstrap.log" 2>&1 || {
        tail -n 20 "$cache/$release.debootstrap.log" >&2
        exit 1
    }
    mv "$base.new" "$base"
    date -u +%FT%TZ >"$made"
fi
echo "== installing what the tests need into the $release base"
cp /etc/resolv.conf "$base/etc/resolv.conf"
cp "$checkout/scripts/install-deps.sh" "$base/root/install-deps.sh"
in_namespaces online "$base" "" bash -c '/root/install-deps.sh test && apt-get clean' \
    >"$cache/$release.install.log" 2>&1 || {
    tail -n 20 "$cache/$release.install.log" >&2
    exit 1
}
flock --shared "$lock"

run=$(mktemp -d "$cache/$release.run.XXXXXX")
cleanup() { rm -rf "$run"; }
trap cleanup EXIT
mkdir "$run/upper" "$run/work" "$run/root"

# The source, copied in as it is now; ignored files (builds) stay out.
mkdir -p "$run/upper/src"
if git -C "$checkout" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$checkout" ls-files -z --cached --others --exclude-standard |
        tar -C "$checkout" --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -C "$run/upper/src" -xf -
else
    tar -C "$checkout" --exclude=./build -cf - . | tar -C "$run/upper/src" -xf -
fi

echo "== scripts/test.sh $* in $release"
status=0
in_namespaces offline "$run" "$base" bash -c 'cd /src && scripts/test.sh "$@"' test.sh "$@" || status=$?

# What the suite leaves for people, from the overlay's own layer.
out=$checkout/build/in-$release
rm -rf "$out"
mkdir -p "$out"
for build in "$run/upper/src/build"/*/; do
    [[ -d $build ]] || continue
    name=$(basename "$build")
    for artifacts in "$build"*-artifacts "$build"Testing/Temporary/LastTest.log; do
        [[ -e $artifacts ]] && mkdir -p "$out/$name" && cp -r "$artifacts" "$out/$name/"
    done
done
echo "== $release: scripts/test.sh exited with $status; what the tests left is in $out"
exit "$status"
