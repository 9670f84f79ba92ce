#!/bin/sh
# Runs a command with settings (Qt's file dialog's among them) and a game
# state of its own: fresh XDG_CONFIG_HOME and XDG_STATE_HOME folders, removed
# afterwards, so that a window test never reads or writes the person's, nor
# what another test left there.
home=$(mktemp -d "${TMPDIR:-/tmp}/mosalix-test-home.XXXXXX") || exit 1
XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" "$@"
status=$?
rm -rf "$home"
exit $status
