#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Last week's call reports into a dated folder, mailed as attachments: the day-by-day
# report as PDF, the traffic analysis as PDF and JSON. For a systemd timer or cron on
# Mondays; see ats-report(1), EXAMPLES.
#   weekly-report.sh [--config FILE] FOLDER ADDRESS...
# The reports go to FOLDER/YYYY-MM-DD_YYYY-MM-DD (the week's Monday and Sunday). No
# password is given here: it is in the settings file (chmod 600), or in ATS_REPORT_PASSWORD
# from the unit's EnvironmentFile (chmod 600). WEEKLY_REPORT_NOW="DD.MM.YYYY HH:MM:SS"
# makes the reports of that moment's last week (for a run that was missed).
# `mail -A FILE` is GNU Mailutils' mail (Debian's package mailutils).
# A failed step ends the script with the step's status and its reason on standard error
# (under systemd the journal, under cron its mail); nothing is mailed then.
set -eu

me=weekly-report.sh
fail() { status=$1; shift; echo "$me: $*" >&2; exit "$status"; }

config=
if [ "${1-}" = --config ]; then
  [ $# -ge 2 ] || fail 2 "после --config нужен файл настроек"
  config=$2
  shift 2
fi
[ $# -ge 2 ] || fail 2 "использование: $me [--config ФАЙЛ] ПАПКА АДРЕС..."
folder=$1
shift
for address in "$@"; do
  # mail would take an address that begins with "-" for an option.
  case $address in
    -* | '') fail 2 "адрес «$address» не годится" ;;
  esac
done

# One moment for both reports and the folder's name.
now=${WEEKLY_REPORT_NOW:-$(date '+%d.%m.%Y %H:%M:%S')}
case $now in
  [0-3][0-9].[01][0-9].[0-9][0-9][0-9][0-9]\ [0-2][0-9]:[0-5][0-9]:[0-5][0-9]) ;;
  *) fail 2 "момент «$now» не в виде ДД.ММ.ГГГГ ЧЧ:ММ:СС" ;;
esac
day=${now%% *}
iso=$(echo "$day" | sed 's/^\(..\)\.\(..\)\.\(....\)$/\3-\2-\1/')
# Whole days in UTC, which has no daylight saving to skip an hour.
noon=$(date -u -d "$iso 12:00" +%s 2>/dev/null) || fail 2 "нет такой даты: $day"
weekday=$(date -u -d "@$noon" +%u)
# Last week as the program counts it: the Monday to Sunday before this week's Monday.
monday=$((noon - (weekday + 6) * 86400))
sunday=$((noon - weekday * 86400))
week="$(date -u -d "@$monday" +%d.%m.%Y)–$(date -u -d "@$sunday" +%d.%m.%Y)"

dir=$folder/$(date -u -d "@$monday" +%Y-%m-%d)_$(date -u -d "@$sunday" +%Y-%m-%d)
mkdir -p -- "$dir"

# ats-report COMMAND OPTIONS..., with the settings and last week's period.
ats() {
  command=$1
  shift
  if [ -n "$config" ]; then
    set -- --config "$config" "$@"
  fi
  ats-report "$command" --period last-week --now "$now" "$@"
}

status=0
ats report --kind day --pdf "$dir/calls-by-day.pdf" >"$dir/report.txt" || status=$?
[ "$status" -eq 0 ] || fail "$status" "отчёт по дням за $week не получен (ats-report: статус $status)"
ats traffic --pdf "$dir/traffic.pdf" --json >"$dir/traffic.json" || status=$?
[ "$status" -eq 0 ] || fail "$status" "анализ нагрузки за $week не получен (ats-report: статус $status)"

{
  echo "Отчёты АТС за неделю $week."
  echo
  cat "$dir/report.txt"
  echo
  echo "Во вложении: отчёт по дням (calls-by-day.pdf), анализ нагрузки (traffic.pdf, traffic.json)."
} | mail -s "Отчёты АТС за неделю $week" -A "$dir/calls-by-day.pdf" -A "$dir/traffic.pdf" \
      -A "$dir/traffic.json" "$@" || status=$?
[ "$status" -eq 0 ] || fail "$status" "письмо с отчётами за $week не отправлено (mail: статус $status)"
echo "$me: отчёты за $week в $dir отправлены: $*"
