#!/usr/bin/env bash
# testing/windows/finder_cli_test.sh FINDER_CLI_EXE: finder-cli.exe under
# Wine against a suggestion service played by nginx on this machine over
# HTTPS, named localhost (Schannel under Wine checks a certificate only
# against a CA file, and then only for DNS names): with the service's CA the
# terms come back, in UTF-8 and in GBK through the Windows code page; with
# another CA the certificate is refused and the lookup is a network error.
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

# A random high port; another one when nginx finds it taken.
start_nginx() {
  port=$((20000 + RANDOM % 40000))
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
      return 200 'jsonp1199({"result":[["\$arg_q one","12"],["中文","3"]]})';
    }
  }
}
CONF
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
