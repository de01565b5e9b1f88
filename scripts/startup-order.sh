#!/usr/bin/env bash
# Writes app/startup_order.txt: the functions of the app library that a start runs, as the Release link
# lays them out first (see app/CMakeLists.txt). Runs the program of a Release tree under callgrind on an
# X server twice, to the settled main screen and to the first-run setup, each in a fresh home, and lists
# every library function either run executed. Rerun it after large changes to what the start does;
# a stale list costs only memory (its missing names are skipped).
#
# Usage: scripts/startup-order.sh [RELEASE_BUILD_DIR (build/rel)]
# Needs valgrind, xvfb-run and dbus-run-session. SORVANE_ORDER_SECONDS (150): how long each run lasts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/rel}" && pwd)
program=$build/bin/sorvane
library=$build/bin/libsorvane_app.so
seconds=${SORVANE_ORDER_SECONDS:-150}
for tool in valgrind xvfb-run dbus-run-session python3 nm; do
  command -v "$tool" >/dev/null || { echo "startup-order: $tool is needed" >&2; exit 1; }
done
[[ -x $program && -f $library ]] || { echo "startup-order: no program in $build/bin (build the sorvane target)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: HOME of its own, the software scene graph (the library's own functions are the same under
# either; llvmpipe's shader compiles under callgrind would take most of the time), closed by SIGTERM,
# which the program takes as its close button, so callgrind writes its profile on the way out.
profile() { # NAME SETTINGS_JSON
  local home=$work/$1
  mkdir -p "$home/.config/Sorvane" "$home/runtime"
  chmod 0700 "$home/runtime"
  [[ -n $2 ]] && printf '%s' "$2" >"$home/.config/Sorvane/settings.json"
  HOME=$home XDG_RUNTIME_DIR=$home/runtime QT_QUICK_BACKEND=software \
    xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash -c '
      valgrind --tool=callgrind --callgrind-out-file="$1" --dump-instr=no "$2" >"$3" 2>&1 &
      pid=$!
      sleep "$4"
      kill -TERM "$pid"
      wait "$pid" || true' _ "$work/$1.callgrind" "$program" "$work/$1.log" "$seconds"
  [[ -s $work/$1.callgrind ]] || { echo "startup-order: the $1 run left no profile (see its log)" >&2; cat "$work/$1.log" >&2; exit 1; }
}

echo "startup-order: main screen (${seconds} s under callgrind)" >&2
profile main '{"sorvane_onboarding_completed": true, "sorvane_routing_mode": "direct"}'
echo "startup-order: first-run setup (${seconds} s under callgrind)" >&2
profile first ''

python3 - "$library" "$root/app/startup_order.txt" "$work/main.callgrind" "$work/first.callgrind" <<'EOF'
import re, subprocess, sys

library, output, profiles = sys.argv[1], sys.argv[2], sys.argv[3:]
name = library.rsplit('/', 1)[-1]

# The functions callgrind saw run in the library, one set per profile (demangled names; its name tables
# are shared by the ob/cob and fn/cfn lines).
def executed_in(path):
    executed, objects, functions, current = set(), {}, {}, None
    with open(path, errors='replace') as profile:
        for line in profile:
            line = line.rstrip('\n')
            m = re.match(r'^(c?)ob=\((\d+)\)(?: (.*))?$', line)
            if m:
                if m[3]: objects[m[2]] = m[3]
                if not m[1]: current = objects.get(m[2], '')
                continue
            m = re.match(r'^(c?)fn=\((\d+)\)(?: (.*))?$', line)
            if m:
                if m[3]: functions[m[2]] = m[3]
                if not m[1] and current and current.endswith(name):
                    executed.add(re.sub(r"'\d+$", '', functions[m[2]]))  # a recursion's depth mark
    return executed

def symbols(demangle):
    args = ['nm', '--defined-only'] + (['-C'] if demangle else []) + [library]
    table = {}
    for line in subprocess.run(args, capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split(' ', 2)
        if len(parts) == 3 and parts[1] in 'tT':
            table.setdefault(int(parts[0], 16), []).append(parts[2])
    return table

demangled, mangled = symbols(True), symbols(False)
# The main screen's functions first, then what only the first-run setup adds: a main screen whose
# windows held the setup's functions as well would fault them in too. The compiled views whose code
# ran were read as well: their units (data) are laid out together after the code.
code, units, total = [], [], set()
for path in profiles:
    executed = executed_in(path)
    total |= executed
    for address in sorted(demangled):
        if any(n in executed for n in demangled[address]):
            code.extend(mangled.get(address, []))
    for function in sorted(executed):
        m = re.match(r'(?:.* )?QmlCacheGeneratedCode::(_qt_qml_\w+?_(?:qml|js))::', function)
        if m: units.append(f'_ZN21QmlCacheGeneratedCode{len(m[1])}{m[1]}7qmlDataE')
ordered = list(dict.fromkeys(code + units))
with open(output, 'w') as out:
    out.write('\n'.join(ordered) + '\n')
print(f'startup-order: {len(total)} functions run, {len(ordered)} symbols written to {output}', file=sys.stderr)
EOF
