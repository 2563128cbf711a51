#!/bin/sh
# A browser that is slow to end, for the browser layer's lifetime tests: the real browser runs
# as this shell's child on the protocol pipe (descriptors 3 and 4). This shell writes its id to
# slow-exit.pid in the user data folder and, once the browser ended, stays until the test
# creates slow-exit.release there.
for arg; do
  case $arg in --user-data-dir=*) dir=${arg#--user-data-dir=} ;; esac
done
echo $$ > "$dir/slow-exit.pid"
/usr/bin/chromium "$@"
exec 3<&- 4>&-
while [ ! -e "$dir/slow-exit.release" ]; do sleep 0.05; done
