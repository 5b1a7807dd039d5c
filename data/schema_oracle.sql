-- Call-records database, Oracle form: the four objects the client reads, for the
-- administrator who sets them up in the schema of the user the client logs in as
-- (vedun), or elsewhere with synonyms under these plain names.
-- The client only reads them. How the exchange's records reach ats_call is up to the site;
-- v_ats_2 derives the day, hour and weekday from start_time, so they always agree.
-- Run in SQL*Plus or SQLcl as that user.

-- Holdings (client companies). The client's company lookup shows NAME and keys on ID;
-- the main window starts on ID 1, so a holding with ID 1 must exist.
CREATE TABLE vedun_holding (
    ID   NUMBER(10)          NOT NULL, -- company key, the id_company of the calls
    NAME VARCHAR2(200 CHAR)  NOT NULL, -- name shown and typed in the lookup
    CONSTRAINT vedun_holding_pk PRIMARY KEY (ID)
);

-- Trunks and their routes: the distinct values are the choices of the trunk and route lists.
CREATE TABLE ATS_DB (
    TRUNK_NUMBER       NUMBER(10), -- trunk number, as in ats_call.trunk_number
    trunk_route_number NUMBER(10)  -- route number, as in ats_call.trunk_route_number
);

-- The calls as the exchange recorded them, one row per call.
CREATE TABLE ats_call (
    id_company         NUMBER(10)        NOT NULL, -- ID of vedun_holding
    start_time         DATE              NOT NULL, -- start of the call, to the second
    inp                NUMBER(12,3)      DEFAULT 0 NOT NULL, -- incoming duration, seconds
    outp               NUMBER(12,3)      DEFAULT 0 NOT NULL, -- outgoing duration, seconds
    InpCalls           NUMBER(10)        DEFAULT 0 NOT NULL, -- incoming calls the row counts
    OutpCalls          NUMBER(10)        DEFAULT 0 NOT NULL, -- outgoing calls the row counts
    trunk_number       NUMBER(10),                 -- TRUNK_NUMBER of ATS_DB
    trunk_route_number NUMBER(10),                 -- trunk_route_number of ATS_DB
    calling_number     NUMBER(20),                 -- calling number (11 digits and more)
    called_number      VARCHAR2(40 CHAR),          -- digits as dialled; leading zeros count
    CONSTRAINT ats_call_company_fk FOREIGN KEY (id_company) REFERENCES vedun_holding (ID)
);

-- A report reads the calls of one company in one period; the zero rows of the
-- day-by-day report look calls up by period alone.
CREATE INDEX ats_call_company_start ON ats_call (id_company, start_time);
CREATE INDEX ats_call_start ON ats_call (start_time);

-- The call records as the client reads them.
--   cdate      the day of start_time, without time of day (same type as v_days.day)
--   hon        the hour of start_time, 0 .. 23
--   dayofweek  1 Monday .. 7 Sunday, whatever NLS_TERRITORY says (days since the ISO
--              week's Monday)
CREATE OR REPLACE VIEW v_ats_2 AS
SELECT TRUNC(c.start_time)                                   AS cdate,
       TO_NUMBER(TO_CHAR(c.start_time, 'HH24'))              AS hon,
       TRUNC(c.start_time) - TRUNC(c.start_time, 'IW') + 1   AS dayofweek,
       c.start_time,
       c.inp,
       c.outp,
       c.InpCalls,
       c.OutpCalls,
       c.id_company,
       c.trunk_number,
       c.trunk_route_number,
       c.calling_number,
       c.called_number
FROM ats_call c;

-- The calendar: one row per day from 30.12.1899 (day 0 of the client's day count) to
-- 31.12.2199, so that the day-by-day report has a zero row for every day without calls.
CREATE TABLE ats_calendar (
    day       DATE      NOT NULL, -- the day, at 00:00:00
    dayofweek NUMBER(1) NOT NULL, -- 1 Monday .. 7 Sunday
    CONSTRAINT ats_calendar_pk PRIMARY KEY (day)
) ORGANIZATION INDEX;

INSERT INTO ats_calendar (day, dayofweek)
SELECT d, d - TRUNC(d, 'IW') + 1
FROM (SELECT DATE '1899-12-30' + LEVEL - 1 AS d
      FROM dual
      CONNECT BY LEVEL <= DATE '2199-12-31' - DATE '1899-12-30' + 1);
COMMIT;

CREATE OR REPLACE VIEW v_days AS
SELECT day, dayofweek FROM ats_calendar;

-- The client compares date texts 'DD.MM.YYYY' with start_time through the session's
-- default date format, so the sessions it opens must read that form, for example by a
-- logon trigger of the client's user:
--   CREATE OR REPLACE TRIGGER vedun_date_format AFTER LOGON ON vedun.SCHEMA
--   BEGIN
--       EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_DATE_FORMAT = ''DD.MM.YYYY HH24:MI:SS''';
--   END;
--   /
