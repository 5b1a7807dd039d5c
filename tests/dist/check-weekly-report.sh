#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs dist/examples/weekly-report.sh as the README and the man page set it up, with a
# `mail` on PATH that records what it was given: last week's reports in their dated folder
# and in the mail, the password in no output, a failed run mailing nothing and ending
# non-zero; and checks the systemd units where systemd-analyze is installed.
#   check-weekly-report.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

script="$src/dist/examples/weekly-report.sh"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/home/.config" \
       XDG_DATA_HOME="$tmp/home/.local/share" QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME" "$tmp/bin"
cat >"$tmp/bin/mail" <<'STUB'
#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done >"$STUB_MAIL_DIR/args"
cat >"$STUB_MAIL_DIR/body"
STUB
chmod +x "$tmp/bin/mail"
export STUB_MAIL_DIR="$tmp/mail" PATH="$tmp/bin:$build:$PATH"
mkdir -p "$STUB_MAIL_DIR"

"$build/data/demo/ats-demo-db" --output "$tmp/calls.db" --days 21 --today 21.12.2026 >/dev/null 2>&1
secret='s3cret-Пароль'
printf '[database]\ndriver=QSQLITE\ndatabase=%s\npassword=%s\n' "$tmp/calls.db" "$secret" >"$tmp/ats.ini"
chmod 600 "$tmp/ats.ini"
now='21.12.2026 06:00:00'

# Monday 21.12.2026: the week 14.12.2026-20.12.2026.
WEEKLY_REPORT_NOW="$now" "$script" --config "$tmp/ats.ini" "$tmp/out" ops@example.org boss@example.org \
  >"$tmp/stdout" 2>"$tmp/stderr" || { cat "$tmp/stderr"; fail "the weekly run ended with status $?"; }
dir="$tmp/out/2026-12-14_2026-12-20"
for f in calls-by-day.pdf traffic.pdf traffic.json report.txt; do
  [ -s "$dir/$f" ] || fail "no $dir/$f"
done
week='14.12.2026–20.12.2026'
printf '%s\n' -s "Отчёты АТС за неделю $week" -A "$dir/calls-by-day.pdf" -A "$dir/traffic.pdf" \
  -A "$dir/traffic.json" ops@example.org boss@example.org >"$tmp/expected-args"
diff "$tmp/expected-args" "$STUB_MAIL_DIR/args" || fail "mail was called with other arguments"
grep -q '^Всего отобрано записей: 7$' "$STUB_MAIL_DIR/body" || fail "the mail's text: $(cat "$STUB_MAIL_DIR/body")"
grep -q '"days": 7,' "$dir/traffic.json" || fail "traffic.json is not of 7 days"

# The reports are those of the week's dates given by hand.
ats-report report --config "$tmp/ats.ini" --kind day --from 14.12.2026 --to 20.12.2026 --now "$now" \
  >"$tmp/by-dates.txt"
cmp -s "$tmp/by-dates.txt" "$dir/report.txt" || fail "report.txt differs from the report of 14.12.2026-20.12.2026"
ats-report traffic --config "$tmp/ats.ini" --from 14.12.2026 --to 20.12.2026 --now "$now" --json \
  >"$tmp/by-dates.json"
cmp -s "$tmp/by-dates.json" "$dir/traffic.json" || fail "traffic.json differs from the analysis of the week's dates"
pdftotext "$dir/calls-by-day.pdf" "$tmp/days.txt"
grep -q '14\.12\.2026' "$tmp/days.txt" && grep -q '20\.12\.2026' "$tmp/days.txt" \
  || fail "the day-by-day PDF does not show the week's days"
[ "$(head -c 5 "$dir/traffic.pdf")" = "%PDF-" ] || fail "traffic.pdf is no PDF"
[ ! -s "$tmp/stderr" ] || fail "the run said on standard error: $(cat "$tmp/stderr")"
if grep -rqF "$secret" "$tmp/out" "$tmp/stdout" "$tmp/stderr" "$STUB_MAIL_DIR"; then
  fail "the password shows in an output"
fi

# A settings file others can read: the program's warning reaches standard error.
chmod 644 "$tmp/ats.ini"
WEEKLY_REPORT_NOW="$now" "$script" --config "$tmp/ats.ini" "$tmp/out" ops@example.org \
  >/dev/null 2>"$tmp/stderr" || fail "the run with a readable settings file failed"
grep -q 'chmod 600' "$tmp/stderr" || fail "no warning about the settings file's permissions"
chmod 600 "$tmp/ats.ini"

# A failed run: the program's reason on standard error, a non-zero status, no mail.
rm -f "$STUB_MAIL_DIR/args"
printf '[database]\ndriver=QSQLITE\ndatabase=%s\n' "$tmp/missing.db" >"$tmp/missing.ini"
set +e
WEEKLY_REPORT_NOW="$now" "$script" --config "$tmp/missing.ini" "$tmp/out" ops@example.org 2>"$tmp/stderr"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "a run on a missing database ended with status $rc"
grep -qF "$tmp/missing.db" "$tmp/stderr" || fail "the failed run did not name the database: $(cat "$tmp/stderr")"
grep -q 'отчёт по дням за 14.12.2026–20.12.2026 не получен' "$tmp/stderr" || fail "the script did not say what failed"
[ ! -e "$STUB_MAIL_DIR/args" ] || fail "a failed run sent mail"

# A mail that fails fails the run.
printf '#!/bin/sh\ncat >/dev/null\nexit 75\n' >"$tmp/bin/mail"
set +e
WEEKLY_REPORT_NOW="$now" "$script" --config "$tmp/ats.ini" "$tmp/out" ops@example.org 2>"$tmp/stderr"
rc=$?
set -e
[ "$rc" -eq 75 ] || fail "a failed mail ended the run with status $rc"

# An address mail would read as an option, a moment that is no date: nothing runs.
for bad in "-rops@example.org|$now" "ops@example.org|31.02.2026 06:00:00"; do
  set +e
  WEEKLY_REPORT_NOW="${bad#*|}" "$script" --config "$tmp/ats.ini" "$tmp/bad" "${bad%%|*}" 2>/dev/null
  rc=$?
  set -e
  [ "$rc" -eq 2 ] && [ ! -e "$tmp/bad" ] || fail "'$bad': status $rc"
done

# The units as the README installs them, with the script where the service looks for it.
if command -v systemd-analyze >/dev/null 2>&1; then
  mkdir -p "$HOME/.local/bin" "$tmp/units"
  cp "$script" "$HOME/.local/bin/"
  cp "$src/dist/examples/ats-report-weekly.service" "$src/dist/examples/ats-report-weekly.timer" "$tmp/units/"
  systemd-analyze --user verify "$tmp/units/ats-report-weekly.timer" "$tmp/units/ats-report-weekly.service" \
    || fail "systemd-analyze verify refused the units"
  next="$(systemd-analyze calendar --iterations=2 "$(sed -n 's/^OnCalendar=//p' "$tmp/units/ats-report-weekly.timer")")"
  [[ "$next" == *"Mon "*" 06:00:00"* ]] || fail "the timer is not on Mondays at 06:00: $next"
else
  echo "systemd-analyze is not installed: the units are not verified"
fi
echo "weekly report checks passed"
