-- SPDX-License-Identifier: GPL-3.0-or-later
-- Call-records database, embedded (SQLite) form.
-- Days are ISO texts 'YYYY-MM-DD', moments 'YYYY-MM-DD HH:MM:SS', so that plain text
-- comparison orders them; durations are REAL seconds; weekdays run 1 Monday .. 7 Sunday.

-- Holdings (client companies); ID 1 is the company the main window starts on.
CREATE TABLE vedun_holding (
    ID   INTEGER PRIMARY KEY,
    NAME TEXT NOT NULL
);

-- Trunks and their routes: the choices of the trunk and route lists.
CREATE TABLE ATS_DB (
    TRUNK_NUMBER       INTEGER,
    trunk_route_number INTEGER
);

-- One row per call. Kept in order of company and start, so that a report reads only
-- the rows of its company and period.
CREATE TABLE v_ats_2 (
    id_company         INTEGER NOT NULL, -- ID of vedun_holding
    start_time         TEXT    NOT NULL, -- start of the call 'YYYY-MM-DD HH:MM:SS'
    call_id            INTEGER NOT NULL, -- tells apart calls of one company and second
    cdate              TEXT    NOT NULL, -- day of start_time 'YYYY-MM-DD'
    hon                INTEGER NOT NULL, -- hour of start_time, 0 .. 23
    dayofweek          INTEGER NOT NULL, -- weekday of start_time, 1 Monday .. 7 Sunday
    inp                REAL,             -- incoming duration, seconds; NULL counts 0
    outp               REAL,             -- outgoing duration, seconds; NULL counts 0
    InpCalls           INTEGER NOT NULL, -- incoming calls this row counts
    OutpCalls          INTEGER NOT NULL, -- outgoing calls this row counts
    trunk_number       INTEGER,          -- TRUNK_NUMBER of ATS_DB
    trunk_route_number INTEGER,          -- trunk_route_number of ATS_DB
    calling_number     INTEGER,          -- may exceed 32 bits (74951234567)
    called_number      TEXT,             -- digits as dialled, leading zeros count
    PRIMARY KEY (id_company, start_time, call_id)
) WITHOUT ROWID;

-- The hour-of-day report: with the statistics of ANALYZE, SQLite steps through the 24 hours
-- and searches each for the company's period, so the rows arrive grouped by hour and no
-- sort of the period's rows is needed. It holds every column the report reads (filters
-- included), so the table itself is not visited.
CREATE INDEX v_ats_2_hour ON v_ats_2 (hon, id_company, start_time, dayofweek, trunk_number,
    trunk_route_number, calling_number, called_number, inp, outp, InpCalls, OutpCalls);

-- The calendar: a row per day with its weekday (calendar_sqlite.sql fills it).
CREATE TABLE v_days (
    day       TEXT    NOT NULL PRIMARY KEY, -- 'YYYY-MM-DD'
    dayofweek INTEGER NOT NULL              -- 1 Monday .. 7 Sunday
) WITHOUT ROWID;

