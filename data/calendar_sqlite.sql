-- SPDX-License-Identifier: GPL-3.0-or-later
-- The calendar of the embedded form: every day from day 0 (1899-12-30) to 2199-12-31
-- with its weekday, 1 Monday .. 7 Sunday.
INSERT INTO v_days (day, dayofweek)
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 109574)
SELECT date('1899-12-30', '+' || i || ' days'),
       (CAST(strftime('%w', '1899-12-30', '+' || i || ' days') AS INTEGER) + 6) % 7 + 1
FROM n;
