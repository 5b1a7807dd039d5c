-- SPDX-License-Identifier: GPL-3.0-or-later
-- Call-records database, Oracle form: the four objects the client reads (v_ats_2, v_days,
-- ATS_DB, vedun_holding), the tables behind them, and a read-only role through which a
-- reporting user sees them under those plain names.
--
-- Run it in SQL*Plus or SQLcl, connected as the schema that is to own the call records
-- (for example ATS), not as the reporting user:
--     sqlplus ats@CALLS @data/schema_oracle.sql
-- First set the reporting user's name in the DEFINE below (the user of the client's
-- settings file, vedun by default). That user must exist and be able to log in:
--     CREATE USER vedun IDENTIFIED BY "...";
--     GRANT CREATE SESSION TO vedun;
-- (done by a DBA; the user needs no other privilege and no quota).
--
-- Privileges of the owning schema that runs this script:
--     CREATE SESSION, CREATE TABLE, CREATE VIEW, CREATE ROLE, CREATE ANY SYNONYM,
--     and a quota on its default tablespace (about 5 MB for the calendar, plus the calls).
--
-- The script can be run again: each object is dropped first when it is there. Running it
-- again therefore DROPS THE CALL RECORDS and holdings with their tables; it is for
-- setting up, not for a database in use.
--
-- The client only reads these objects. How the exchange's records reach ats_call is up to
-- the site; v_ats_2 derives the day, hour and weekday from start_time, so they always
-- agree. The client's statements give every date with to_date('DD.MM.YYYY ...') and so do
-- not depend on the session's NLS_DATE_FORMAT or NLS_TERRITORY.

DEFINE report_user = VEDUN
DEFINE report_role = ATS_REPORT_READER

WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK
SET DEFINE ON
SET VERIFY OFF

-- The owning schema's name, for the synonyms.
COLUMN owner_name NEW_VALUE owner_name NOPRINT
SELECT USER AS owner_name FROM dual;

-- The reporting user sees the objects through synonyms in its own schema; they would
-- clash with the objects themselves if it were the owner.
BEGIN
    IF UPPER('&report_user') = USER THEN
        RAISE_APPLICATION_ERROR(-20001, 'Run this script as the owner of the call records, '
            || 'not as the reporting user &report_user (set report_user at its top).');
    END IF;
END;
/

-- ---------------------------------------------------------------------------------------
-- Drop what is there. ORA-00942: no such table or view; ORA-01418: no such index;
-- ORA-01919: no such role. Any other error stops the script.
-- ---------------------------------------------------------------------------------------
BEGIN
    EXECUTE IMMEDIATE 'DROP VIEW v_ats_2';
EXCEPTION
    WHEN OTHERS THEN
        IF SQLCODE != -942 THEN RAISE; END IF;
END;
/
BEGIN
    EXECUTE IMMEDIATE 'DROP VIEW v_days';
EXCEPTION
    WHEN OTHERS THEN
        IF SQLCODE != -942 THEN RAISE; END IF;
END;
/
BEGIN
    EXECUTE IMMEDIATE 'DROP INDEX ats_call_company_start';
EXCEPTION
    WHEN OTHERS THEN
        IF SQLCODE != -1418 THEN RAISE; END IF;
END;
/
BEGIN
    EXECUTE IMMEDIATE 'DROP INDEX ats_call_start';
EXCEPTION
    WHEN OTHERS THEN
        IF SQLCODE != -1418 THEN RAISE; END IF;
END;
/
BEGIN
    EXECUTE IMMEDIATE 'DROP TABLE ats_call CASCADE CONSTRAINTS PURGE';
EXCEPTION
    WHEN OTHERS THEN
        IF SQLCODE != -942 THEN RAISE; END IF;
END;
/
BEGIN
    EXECUTE IMMEDIATE 'DROP TABLE ats_calendar CASCADE CONSTRAINTS PURGE';
EXCEPTION
    WHEN OTHERS THEN
        IF SQLCODE != -942 THEN RAISE; END IF;
END;
/
BEGIN
    EXECUTE IMMEDIATE 'DROP TABLE ATS_DB CASCADE CONSTRAINTS PURGE';
EXCEPTION
    WHEN OTHERS THEN
        IF SQLCODE != -942 THEN RAISE; END IF;
END;
/
BEGIN
    EXECUTE IMMEDIATE 'DROP TABLE vedun_holding CASCADE CONSTRAINTS PURGE';
EXCEPTION
    WHEN OTHERS THEN
        IF SQLCODE != -942 THEN RAISE; END IF;
END;
/
BEGIN
    EXECUTE IMMEDIATE 'DROP ROLE &report_role';
EXCEPTION
    WHEN OTHERS THEN
        IF SQLCODE != -1919 THEN RAISE; END IF;
END;
/

-- ---------------------------------------------------------------------------------------
-- The objects.
-- ---------------------------------------------------------------------------------------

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

-- The call records as the client reads them. Its statements bound start_time with
-- to_date(...) on both sides of BETWEEN, group on cdate or hon, and sum inp, outp,
-- InpCalls and OutpCalls.
--   cdate      the day of start_time, without time of day (a DATE, as v_days.day)
--   hon        the hour of start_time, 0 .. 23 (the client shows hon + 1)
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

-- ---------------------------------------------------------------------------------------
-- The reporting role: SELECT on exactly the four objects the client reads, nothing else
-- (not the tables behind the views). Its creator holds it WITH ADMIN OPTION and so may
-- grant it. A user who is logged in gets the role at the next login.
-- ---------------------------------------------------------------------------------------
CREATE ROLE &report_role;
GRANT SELECT ON v_ats_2 TO &report_role;
GRANT SELECT ON v_days TO &report_role;
GRANT SELECT ON ATS_DB TO &report_role;
GRANT SELECT ON vedun_holding TO &report_role;
GRANT &report_role TO &report_user;

-- Private synonyms in the reporting user's schema, so that the client's unqualified names
-- find the owner's objects. Private rather than public: public synonyms are seen by every
-- user of the database and would catch any other application's v_days or ATS_DB; these
-- concern the reporting user alone. (With public synonyms instead, the owner needs CREATE
-- PUBLIC SYNONYM and DROP PUBLIC SYNONYM rather than CREATE ANY SYNONYM.) CREATE OR
-- REPLACE makes them again on every run. For a second reporting user, grant the role
-- and make the same four synonyms in that user's schema.
CREATE OR REPLACE SYNONYM &report_user..v_ats_2 FOR &owner_name..v_ats_2;
CREATE OR REPLACE SYNONYM &report_user..v_days FOR &owner_name..v_days;
CREATE OR REPLACE SYNONYM &report_user..ATS_DB FOR &owner_name..ATS_DB;
CREATE OR REPLACE SYNONYM &report_user..vedun_holding FOR &owner_name..vedun_holding;

WHENEVER SQLERROR CONTINUE
