#!/usr/bin/env bash
# Makes the Debian package from the build tree into a scratch directory and
# checks what installing it gives a user: the files and their owners, the
# control fields (a maintainer that is no placeholder, a recommended print
# client that gives lp), run-time dependencies that cover every library the
# binary loads, a manual page that renders without warnings, the licence,
# changelog and sample list, a binary that starts and ends by itself when
# there is no terminal and answers --version, and a lintian run without
# errors or warnings. Then `cmake --install` under another prefix: a stripped
# binary and a manual page that names the sample list where it lies.
#
# Usage: check_package.sh CPACK BUILD_DIR VERSION SOURCE_DIR CMAKE
set -uo pipefail

cpack=$1
build_dir=$2
version=$3
source_dir=$4
cmake=$5
skip=77

for tool in dpkg-deb dpkg-shlibdeps dpkg-query dpkg-parsechangelog objdump ldd man groff lexgrog file perl lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/setup.sh installs what is needed)"
        exit $skip
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The package, made afresh from what the build tree installs.
if ! "$cpack" -G DEB -B "$scratch/out" --config "$build_dir/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack could not make the package"
    exit 1
fi
arch=$(dpkg --print-architecture)
deb=$scratch/out/kelpin_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
    ls "$scratch/out"
    echo "FAIL: no kelpin_${version}_${arch}.deb"
    exit 1
fi

# Files: the binary, the gzipped manual page, the documents, everything owned by root.
contents=$(dpkg-deb -c "$deb")
echo "$contents"
grep -Eq '^-rwxr-xr-x root/root .* \./usr/bin/kelpin$' <<<"$contents" ||
    fail "no executable ./usr/bin/kelpin"
for document in man/man1/kelpin.1.gz doc/kelpin/copyright doc/kelpin/changelog.gz doc/kelpin/examples/FILES.LST; do
    grep -Eq "^-rw-r--r-- root/root .* \./usr/share/$document\$" <<<"$contents" ||
        fail "no ./usr/share/$document"
done
not_root=$(awk '$2 != "root/root"' <<<"$contents")
[ -z "$not_root" ] || fail "entries not owned by root/root: $not_root"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
dpkg-deb -I "$deb"
[ "$(field Package)" = kelpin ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(field Maintainer)" ||
    fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
# An address in a domain reserved for examples and tests (RFC 2606, RFC
# 6761) reaches nobody.
is_placeholder() {
    sed -n 's/.*@\([^>]*\)>$/\1/p' <<<"$1" | tr 'A-Z' 'a-z' |
        grep -Eq '(^|\.)(example(\.(com|net|org))?|invalid|test|localhost|local)$'
}
if is_placeholder "$(field Maintainer)"; then fail "Maintainer '$(field Maintainer)' is a placeholder address"; fi
[ "$(field Description | wc -l)" -ge 2 ] || fail "Description has no long description"
long_lines=$(field Description | awk 'length > 80')
[ -z "$long_lines" ] || fail "Description lines longer than 80 characters: $long_lines"

# The package names of a relationship field, alternatives and versions dropped.
names() { field "$1" | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g' | sed '/^$/d'; }
depends=$(names Depends)
recommends=$(names Recommends)
grep -qx libc6 <<<"$depends" || fail "Depends does not name libc6"
# Printing runs lp, so Recommends is one choice among packages that give it:
# each such package installed here ships lp, and the one that gives this
# machine's lp is among them. cups-bsd and lpr give only the BSD lpr.
[ -n "$recommends" ] || fail "Recommends names no print client"
case "$(field Recommends)" in *,*) fail "Recommends '$(field Recommends)' is more than one choice" ;; esac
for client in $recommends; do
    if grep -qx "$client" <<<"$depends"; then fail "Depends requires $client; printing is optional"; fi
    case "$client" in cups-bsd | lpr) fail "Recommends names $client, which has no lp" ;; esac
    if dpkg-query -W -f='${Status}' "$client" 2>/dev/null | grep -q 'install ok installed' &&
        ! dpkg-query -L "$client" | grep -Eqx '(/usr)?/bin/lp'; then
        fail "Recommends names $client, which ships no lp"
    fi
done
if lp_path=$(command -v lp); then
    lp_owner=$(dpkg-query -S "$(realpath "$lp_path")" 2>/dev/null | sed 's/[:,].*//')
    [ -z "$lp_owner" ] || grep -qx "$lp_owner" <<<"$recommends" ||
        fail "this machine's lp comes from $lp_owner, which Recommends does not name"
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
binary=$root/usr/bin/kelpin
page=$root/usr/share/man/man1/kelpin.1.gz

# Every library the binary asks for comes from a package that Depends names.
owner_of() {
    local path=$1 owner
    for candidate in "$path" "${path#/usr}" "/usr$path"; do
        owner=$(dpkg-query -S "$candidate" 2>/dev/null | head -n 1) && [ -n "$owner" ] && break
    done
    sed 's/[:,].*//' <<<"$owner"
}
libraries=$(ldd "$binary")
echo "$libraries"
for soname in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(awk -v soname="$soname" '$1 == soname && $2 == "=>" { print $3 }' <<<"$libraries")
    package=$(owner_of "$path")
    if [ -z "$package" ]; then
        fail "no installed package holds $soname ($path)"
    elif ! grep -qx "$package" <<<"$depends"; then
        fail "the binary needs $soname from $package, which Depends does not name"
    fi
done
file -b "$binary" | grep -q ', stripped' || fail "the binary is not stripped: $(file -b "$binary")"

# The manual page.
gzip -t "$page" || fail "the manual page is not a valid gzip file"
warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>"$scratch/man.err")
[ ! -s "$scratch/man.err" ] || fail "man -l complains: $(cat "$scratch/man.err")"
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES "SEE ALSO"; do
    grep -qx "$section" <<<"$rendered" || fail "the rendered page has no $section section"
done
widest=$(LC_ALL=C.UTF-8 wc -L <<<"$rendered")
[ "$widest" -le 80 ] || fail "the page renders $widest columns wide at MANWIDTH=80"
lexgrog "$page" | grep -q ': "kelpin - ' || fail "mandb cannot read the NAME line: $(lexgrog "$page")"

# The documents: the licence of LICENSE in Debian's machine-readable form,
# a changelog whose latest entry is this version, the sample list as shipped.
doc=$root/usr/share/doc/kelpin
copyright=$doc/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file does not name the machine-readable format"
grep -qx 'Copyright: 2026 The Kelpin Developers' "$copyright" || fail "the copyright file names no copyright holder"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not give the MIT (Expat) licence"
grep -qx 'Copyright (C) 2026 The Kelpin Developers' "$source_dir/LICENSE" || fail "LICENSE names no copyright holder"
licence_in_package=$(sed -n '/^License: Expat$/,$ { /^License:/d; s/^ //; s/^\.$//; p }' "$copyright")
licence_in_source=$(sed -n '/^Permission is hereby granted/,$ p' "$source_dir/LICENSE")
[ "$licence_in_package" = "$licence_in_source" ] || fail "the copyright file's licence text is not that of LICENSE"
changelog_version=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)
[ "$changelog_version" = "$version" ] || fail "the changelog's latest entry is '$changelog_version', not $version"
changelog_maintainer=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Maintainer 2>&1)
if is_placeholder "$changelog_maintainer"; then
    fail "the changelog's latest entry is signed with a placeholder address: $changelog_maintainer"
fi
cmp -s "$doc/examples/FILES.LST" "$source_dir/examples/FILES.LST" || fail "the sample list differs from examples/FILES.LST"
zcat "$page" | grep -q '/usr/share/doc/kelpin/examples/FILES.LST' || fail "the manual page does not name the sample list"

# The binary without a terminal: in a session of its own (no controlling
# terminal), input from /dev/null, output to a file. It must end by itself,
# not by a signal, and say why when it fails.
mkdir "$scratch/run"
status=$(cd "$scratch/run" && TERM=xterm perl -MPOSIX -e '
    my ($output, @command) = @ARGV;
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) {
        POSIX::setsid();
        open(STDOUT, ">", $output) or POSIX::_exit(126);
        open(STDERR, ">&", \*STDOUT) or POSIX::_exit(126);
        exec { $command[0] } @command or POSIX::_exit(127);
    }
    $SIG{ALRM} = sub { kill "KILL", -$pid; waitpid($pid, 0); print "timeout\n"; exit 0 };
    alarm 10;
    waitpid($pid, 0);
    printf "exit %d signal %d core %d\n", $? >> 8, $? & 127, ($? & 128) ? 1 : 0;
' "$scratch/output" "$binary" </dev/null)
echo "kelpin without a terminal: $status; it wrote:"
cat "$scratch/output"
read -r what code _ signal _ core <<<"$status"
if [ "$what" = timeout ]; then
    fail "kelpin without a terminal was still running after 10 seconds"
elif [ "$signal" -ne 0 ] || [ "$core" -ne 0 ]; then
    fail "kelpin without a terminal died of signal $signal (core $core)"
elif [ "$code" -ne 0 ] && [ ! -s "$scratch/output" ]; then
    fail "kelpin without a terminal exited with $code without a message"
fi
cores=$(find "$scratch/run" -name 'core*')
[ -z "$cores" ] || fail "kelpin left a core file: $cores"
[ "$("$binary" --version)" = "kelpin $version" ] || fail "kelpin --version says '$("$binary" --version)'"

# lintian, Debian's package checker: no error and no warning. Its notes
# (I:) are printed for the record.
lintian_output=$(lintian --display-info "$deb" 2>&1)
lintian_status=$?
echo "lintian: exit $lintian_status"
echo "$lintian_output"
[ "$lintian_status" -eq 0 ] || fail "lintian exited with $lintian_status"
objections=$(grep -E '^[EW]: ' <<<"$lintian_output")
[ -z "$objections" ] || fail "lintian objects: $objections"

# `cmake --install` as a user runs it, under a prefix of its own and into a
# scratch DESTDIR: a stripped binary, and a manual page that names the sample
# list in that prefix, where it lies, and nowhere else.
prefix=/opt/kelpin-check
installed=$scratch/installed
if DESTDIR=$installed "$cmake" --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    installed_binary=$installed$prefix/bin/kelpin
    file -b "$installed_binary" | grep -q ', stripped' ||
        fail "cmake --install put an unstripped binary in place: $(file -b "$installed_binary")"
    installed_page=$(zcat "$installed$prefix/share/man/man1/kelpin.1.gz")
    grep -q "$prefix/share/doc/kelpin/examples/FILES.LST" <<<"$installed_page" ||
        fail "the manual page installed under $prefix does not name $prefix/share/doc/kelpin/examples/FILES.LST"
    if grep -q '/usr/share/doc/kelpin\|/usr/local/share/doc/kelpin' <<<"$installed_page"; then
        fail "the manual page installed under $prefix names the sample list under another prefix"
    fi
    [ -f "$installed$prefix/share/doc/kelpin/examples/FILES.LST" ] ||
        fail "cmake --install put no sample list in $prefix/share/doc/kelpin/examples"
else
    cat "$scratch/install.log"
    fail "cmake --install --prefix $prefix failed"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package checks passed"
