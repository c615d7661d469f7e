#!/usr/bin/env bash
# The layer check on small trees: a tree that keeps the layers passes, and each planted include that
# goes against them fails, naming the file, its line and the include.
set -uo pipefail
check=${1:?usage: check-layers-test.sh path/to/check-layers.sh}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
passed=0

# plant FILE LINE…: writes the lines into the tree's src/FILE.
plant() {
  local file=$root/src/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# expect pass|fail NAME [TEXT]: runs the check on the tree as it stands, then empties the tree.
expect() {
  local want=$1 name=$2 text=${3:-} output status
  output=$("$check" "$root/src" 2>&1)
  status=$?
  if [ "$want" = pass ] && [ $status -ne 0 ]; then
    echo "FAIL $name: the check refused a tree that keeps the layers:"; echo "$output"; failures=$((failures + 1))
  elif [ "$want" = fail ] && [ $status -ne 1 ]; then
    echo "FAIL $name: the check let it through (status $status)"; failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$output"; then
    echo "FAIL $name: expected \"$text\" in:"; echo "$output"; failures=$((failures + 1))
  else
    echo "ok   $name"; passed=$((passed + 1))
  fi
  rm -rf "$root/src"
}

base() {
  plant model/Project.h '#pragma once'
  plant media/MediaStore.h '#pragma once' '#include <vector>' '#include "model/Project.h"' '#include "MediaRuntime.h"'
  plant analysis/Warmer.cpp '#include "media/MediaStore.h"' '  #  include "platform/av/Reader.h"'
  plant editor/launch/Checks.cpp '#include "settings/ThemeStore.h"' '#include "editor/EditorModel.h"'
  plant settings/window/SettingsWindow.cpp '#include "settings/Palette.h"' '#include "agents/MCPServer.h"'
  plant app/ContentView.cpp '#include "library/LibraryView.h"' '#include "settings/window/SettingsWindow.h"'
  plant app/main.cpp '#include "selfcheck/SelfCheckDispatcher.h"'
  plant selfcheck/Run.cpp '#include "app/LumivaneApp.h"'
  plant assistant/show/MagicShow.cpp '#include "timeline/TimelineCanvas.h"' '#include "assistant/MagicState.h"'
  plant library/LibraryCanvas.cpp '#include "assistant/show/MagicAnchors.h"'
}

base
expect pass "a tree that keeps the layers"

base; plant media/MediaStore.cpp '#include "media/MediaStore.h"' '' '#include "analysis/Warmer.h"'
expect fail "media reaching up to analysis" 'src/media/MediaStore.cpp:3: #include "analysis/Warmer.h": media may not include analysis'

base; plant media/MediaRuntime.h '#pragma once' '#include "render/SourceColor.h"'
expect fail "an upward include in a header" 'src/media/MediaRuntime.h:2:'

base; plant settings/Splitter.cpp '#include "assistant/MagicState.h"'
expect fail "the view kit reaching up to the assistant" 'settings may not include assistant'

base; plant settings/Theme.cpp '#include "settings/window/SettingsWindow.h"'
expect fail "the view kit including the Settings window" 'settings may not include settings/window'

base; plant library/AddButton.cpp '#include "app/MagicAnchors.h"'
expect fail "one view including another" 'library may not include app'

base; plant assistant/AutoPlanner.cpp '#include "assistant/show/MagicShow.h"'
expect fail "the assistant's services reaching up to the show" 'assistant may not include assistant/show'

base; plant assistant/show/MagicShow.cpp '#include "library/LibraryView.h"'
expect fail "the show including a view above it" 'assistant/show may not include library'

base; plant app/LumivaneApp.cpp '#include "selfcheck/SelfCheckDispatcher.h"'
expect fail "the self-check reached from the app outside its entry" 'app may not include selfcheck'

base; plant model/Clip.h '#include "platform/files/AtomicWrite.h"'
expect fail "the model reaching up to the platform" 'model may not include platform'

base; plant gadgets/Thing.cpp '#include "model/Project.h"'
expect fail "a folder the list does not name" 'folder "gadgets" is not on the layer list'

echo "$passed passed, $failures failed"
[ $failures -eq 0 ]
