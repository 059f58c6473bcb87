#!/usr/bin/env bash
# Makes the README's pictures from the screenshots of the end-to-end tests:
#   ./test -L e2e && scripts/readme-screenshots.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
shots=${1:-$here/build/e2e}
convert "$shots/mainwindow-fresh.png" -crop 270x270+490+90 +repage "$here/docs/memo.png"
convert "$shots/settings-dialog-opened.png" -crop 470x370+290+90 +repage "$here/docs/settings.png"
echo "docs/memo.png and docs/settings.png made from $shots"
