#!/bin/sh
# What the install step strips a program or library with: the symbols, as
# strip does, and the compiler's notes (.comment) that no package needs.
exec strip --remove-section=.comment "$@"
