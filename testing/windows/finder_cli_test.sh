#!/usr/bin/env bash
# testing/windows/finder_cli_test.sh FINDER_CLI_EXE: finder-cli.exe under
# Wine against a suggestion service played by nginx on this machine over
# HTTPS, named localhost (Schannel under Wine checks a certificate only
# against a CA file, and then only for DNS names): with the service's CA the
# terms come back, in UTF-8 and in GBK through the Windows code page; with
# another CA the certificate is refused and the lookup is a network error.
# Then the history on Windows: the default file under %LOCALAPPDATA%, a file
# in a folder with a Chinese name, a budget-stopped run resumed, and a diff
# after the service changed its answer.
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")/.." && pwd)
command -v nginx >/dev/null || { echo "nginx is missing" >&2; exit 77; }

scratch=$(mktemp -d)
cleanup() {
  [ -s "$scratch/nginx.pid" ] && kill "$(cat "$scratch/nginx.pid")" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/tmp" "$scratch/other"
"$here/e2e/make_certs.sh" "$scratch" localhost
"$here/e2e/make_certs.sh" "$scratch/other" localhost

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The answer to every query; a change takes effect at write_conf and a
# reload of nginx.
reply='jsonp1199({"result":[["$arg_q one","12"],["中文","3"]]})'
write_conf() {
  cat >"$scratch/nginx.conf" <<CONF
daemon off;
pid $scratch/nginx.pid;
error_log $scratch/nginx-error.log;
worker_processes 1;
events { worker_connections 16; }
http {
  access_log off;
  client_body_temp_path $scratch/tmp;
  proxy_temp_path $scratch/tmp;
  fastcgi_temp_path $scratch/tmp;
  uwsgi_temp_path $scratch/tmp;
  scgi_temp_path $scratch/tmp;
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $scratch/server.pem;
    ssl_certificate_key $scratch/server.key;
    location = /sug {
      default_type "text/javascript; charset=utf-8";
      return 200 '$reply';
    }
  }
}
CONF
}
# A random high port; another one when nginx finds it taken.
start_nginx() {
  port=$((20000 + RANDOM % 40000))
  write_conf
  nginx -c "$scratch/nginx.conf" -e "$scratch/nginx-error.log" &
  local pid=$!
  for _ in $(seq 100); do
    [ -s "$scratch/nginx.pid" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
for _ in 1 2 3 4 5; do start_nginx && break; done
[ -s "$scratch/nginx.pid" ] || fail "nginx did not start"

cli() {
  wine "$exe" --no-history --delay 0 --service "https://localhost:$port" "$@" \
    </dev/null
}
trusted=$(winepath -w "$scratch/ca.pem")
untrusted=$(winepath -w "$scratch/other/ca.pem")

out=$(cli --ca-file "$trusted" ab) || fail "lookup failed: $out"
[ "$out" = "$(printf 'ab one\n中文')" ] || fail "unexpected terms: $out"

cli --ca-file "$trusted" --encoding gbk ab >"$scratch/gbk" ||
  fail "GBK lookup failed"
[ "$(od -An -tx1 "$scratch/gbk" | tr -d ' \n')" = \
  "6162206f6e650ad6d0cec40a" ] || fail "unexpected GBK bytes"

status=0
cli --ca-file "$untrusted" -f json ab >"$scratch/refused" 2>/dev/null ||
  status=$?
[ "$status" = 1 ] || fail "an untrusted certificate gave exit status $status"
grep -q '"outcome":"network-error"' "$scratch/refused" ||
  fail "an untrusted certificate was not refused: $(cat "$scratch/refused")"
echo "finder-cli.exe: terms in UTF-8 and GBK; an untrusted certificate refused"

# --- The history ---------------------------------------------------------
with_history() {
  wine "$exe" --delay 0 --service "https://localhost:$port" \
    --ca-file "$trusted" "$@" </dev/null
}

# Without --history, the file is %LOCALAPPDATA%\finder\history.sqlite3 (in
# the test's Wine prefix, where it stays).
local_app_data=$(wine cmd /c echo %LOCALAPPDATA% </dev/null | tr -d '\r')
default=$(winepath -u "$local_app_data\\finder\\history.sqlite3")
marker="probe$RANDOM$RANDOM"
with_history "$marker" >/dev/null || fail "a run with the default history failed"
[ -f "$default" ] || fail "no history at $default"
wine "$exe" --runs </dev/null | grep -q "$marker" ||
  fail "the default history does not list the run"

# A history in a folder whose name is not ASCII: a run stopped by its budget
# is resumed, and the output of the resumed run is that of one whole run.
folder="$scratch/历史"
mkdir -p "$folder"
history=$(winepath -w "$folder/h.sqlite3")
whole=$(with_history --no-history ab cd) || fail "a whole run failed"
with_history --history "$history" --max-requests 1 ab cd >/dev/null 2>&1 || true
[ -f "$folder/h.sqlite3" ] || fail "no history in $folder"
resumed=$(with_history --history "$history" --resume) ||
  fail "the resumed run failed"
[ "$resumed" = "$whole" ] ||
  fail "the resumed run gave '$resumed' where one whole run gave '$whole'"

# The service changes its answer; the diff of the last two runs shows how.
reply='jsonp1199({"result":[["中文","3"],["$arg_q new","7"]]})'
write_conf
kill -HUP "$(cat "$scratch/nginx.pid")"
for _ in $(seq 100); do
  curl -s --cacert "$scratch/ca.pem" "https://localhost:$port/sug?q=ab" |
    grep -q "ab new" && break
  sleep 0.1
done
with_history --history "$history" ab cd >/dev/null || fail "the third run failed"
changes=$(with_history --history "$history" --diff) || fail "--diff failed"
expected="ab
  + ab new (2)
  - ab one (1)
  ~ 中文: 2 -> 1
cd
  + cd new (2)
  - cd one (1)
  ~ 中文: 2 -> 1"
[ "$changes" = "$expected" ] || fail "unexpected diff: $changes"
echo "finder-cli.exe: the history's default place, a resumed run and a diff"
