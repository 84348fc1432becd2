#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test (core and screens, offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
# Cheap source checks first: text outside ASCII read as Latin-1 (file and line of each).
python3 scripts/verifica-latin1.py
bash scripts/setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 --timeout 300
