#!/usr/bin/env bash
# wait-for-port.sh HOST PORT [PID [SECONDS]]
# Waits until HOST:PORT accepts a connection: at most SECONDS (default 10), and no longer than the
# process PID (the server being waited for) lives. Exit 0 once the port listens, 1 otherwise.
set -u
host=$1 port=$2 pid=${3:-} seconds=${4:-10}
deadline=$((SECONDS + seconds))
while ((SECONDS < deadline)); do
  if (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; then exit 0; fi
  if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
    echo "wait-for-port: the server on $host:$port ended before it listened" >&2
    exit 1
  fi
  sleep 0.05
done
echo "wait-for-port: nothing listens on $host:$port after ${seconds} s" >&2
exit 1
