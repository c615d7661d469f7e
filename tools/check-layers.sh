#!/usr/bin/env bash
# Keeps every folder's includes pointing down the program's layers.
#
#   tools/check-layers.sh [SRC]      (SRC defaults to the src/ folder beside this script)
#
# Reads every `#include "folder/…"` in the .h and .cpp files under SRC and fails, naming the file, its
# line and the include, when the included folder is not on the including folder's list below. Includes
# without a folder (files of the same folder) and system includes are not looked at.
#
# The list is the architecture in one place: when the design changes, change the list, not the check.
# A unit is a folder under src/, except that src/settings is two units: the view kit (its own files)
# and the Settings window (settings/window); src/assistant/show, the agent show that paints over the
# main window and reads the timeline canvas, is a unit of the views' level apart from the assistant's
# services; src/assistant/session, the session that runs outside agents against the tool server, is a
# unit above the tool server's; src/assistant/local, the Local tab's requests, which write that
# session's note, is a unit above it; and src/app/main.cpp, the program's entry that wires all
# of it together, is a unit of its own.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=${1:-$here/../src}
[ -d "$src" ] || { echo "check-layers: no folder $src" >&2; exit 2; }

# unit: the units it may include besides itself.
rules=$(cat <<'EOF'
model:
platform:        model
media:           platform model
analysis:        media platform model
render:          analysis media platform model
playback:        render analysis media platform model
export:          playback render analysis media platform model
settings:        platform model
editor:          export playback render analysis media platform model settings
assistant:       editor export playback render analysis media platform model
agents:          assistant editor export playback render analysis media platform model
assistant/session: agents assistant editor export playback render analysis media platform model settings
assistant/local: assistant/session agents assistant editor export playback render analysis media platform model settings
timeline:        agents assistant editor export playback render analysis media platform model settings
assistant/show:  timeline agents assistant editor export playback render analysis media platform model settings
library:         assistant/show agents assistant editor export playback render analysis media platform model settings
inspector:       agents assistant editor export playback render analysis media platform model settings
settings/window: agents assistant editor export playback render analysis media platform model settings
app:             assistant/show timeline library inspector settings/window agents assistant editor export playback render analysis media platform model settings assistant/session assistant/local
selfcheck:       app assistant/show timeline library inspector settings/window agents assistant editor export playback render analysis media platform model settings assistant/session assistant/local
app/main.cpp:    selfcheck app assistant/show timeline library inspector settings/window agents assistant editor export playback render analysis media platform model settings assistant/session assistant/local
EOF
)

cd "$src"
find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/' /dev/null |
  awk -v rules="$rules" '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (lines[i] !~ /:/) continue
        unit = lines[i]; sub(/:.*/, "", unit)
        rest = lines[i]; sub(/^[^:]*:/, "", rest)
        known[unit] = 1
        allowed[unit, unit] = 1
        m = split(rest, list, " ")
        for (j = 1; j <= m; j++) if (list[j] != "") allowed[unit, list[j]] = 1
      }
      bad = 0
    }
    # The unit of a path under src/: its first folder, with settings/window and assistant/show apart.
    function unitOf(path,    parts) {
      split(path, parts, "/")
      if (parts[1] == "settings" && parts[2] == "window") return "settings/window"
      if (parts[1] == "assistant" && parts[2] == "show") return "assistant/show"
      if (parts[1] == "assistant" && parts[2] == "session") return "assistant/session"
      if (parts[1] == "assistant" && parts[2] == "local") return "assistant/local"
      return parts[1]
    }
    {
      file = $0; sub(/^\.\//, "", file); sub(/:.*/, "", file)
      rest = $0; sub(/^[^:]*:/, "", rest)
      line = rest; sub(/:.*/, "", line)
      target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
      from = (file == "app/main.cpp") ? file : unitOf(file)
      to = unitOf(target)
      if (!(to in known)) next
      if (!(from in known)) {
        printf "src/%s:%s: folder \"%s\" is not on the layer list (tools/check-layers.sh)\n", file, line, from
        bad = 1
        next
      }
      if (!((from, to) in allowed)) {
        printf "src/%s:%s: #include \"%s\": %s may not include %s\n", file, line, target, from, to
        bad = 1
      }
    }
    END { exit bad }
  ' || { echo "check-layers: includes against the layers (see the list in tools/check-layers.sh)" >&2; exit 1; }
echo "check-layers: every include goes down the layers"
