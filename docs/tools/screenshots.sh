#!/usr/bin/env bash
# Takes the README's pictures from the real program: kelpin runs in tmux on
# the sample list, and each pane is rendered as a PNG into docs/.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'tmux kill-session -t kelpin-shots 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$top/examples/FILES.LST" "$work/files.lst"

shot() {  # name: capture the pane and render it
    sleep 0.5
    tmux capture-pane -t kelpin-shots -e -p > "$work/$1.txt"
    /usr/bin/python3 "$top/docs/tools/render_pane.py" "$work/$1.txt" "$top/docs/$1.png"
}

cd "$work"
tmux new-session -d -s kelpin-shots -x 80 -y 25 "TERM=xterm-256color $top/build/kelpin"
sleep 0.5
tmux send-keys -t kelpin-shots 'files.lst' Enter
shot main-menu
tmux send-keys -t kelpin-shots 'a' Enter
shot page
tmux send-keys -t kelpin-shots 'x' Enter 'f' Enter
