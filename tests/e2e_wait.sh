# shellcheck shell=bash
# Sourced by the tests that drive a running editor. They wait on what the program itself says (a
# bridge reply, the hand queue played out, a state field, a file it writes), never for a fixed
# time: a frame may take a second on a loaded machine under the sanitizers. Every wait still has
# a bound, so a program that never gets there fails with a message instead of hanging the run.
#
# `fail` is the test's own: it prints the reason (and what the test wants shown) and exits 1.

# The walks read the editor's replies with many short Python runs. Where python3 in PATH is a
# version manager's shim (pyenv's costs half a second a run, most of a walk's time on a small
# machine), the interpreter it stands for is put first in PATH, for the walk and what it starts.
if velmo_python_dir=$(python3 -c 'import os, sys; print(os.path.dirname(sys.executable))' 2>/dev/null) &&
  [ -n "$velmo_python_dir" ] && [ "$(command -v python3)" != "$velmo_python_dir/python3" ]; then
  export PATH="$velmo_python_dir:$PATH"
fi

# How long any one wait may last before the test fails; generous, since only a fault gets there.
E2E_WAIT=${VELMO_E2E_WAIT:-240}

# wait_for <what> <command...>: runs the command until it succeeds; <what> names it in the failure.
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + E2E_WAIT))
  until "$@"; do
    ((SECONDS < deadline)) || fail "waited ${E2E_WAIT} s for $what"
    sleep 0.05
  done
}
