/* The queuing procedures take the document symbol as wide as any host table
   gives it and never make the ERP's own transaction fail. A symbol that does
   not fit VEX_JOB.DOKUMENT (10 characters) is queued as an error: the job's
   symbol is cut to 10 and ERRMSG names it whole. Any other failure of
   queuing leaves the ERP's save alone. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE PRC_VEX_DOKINSERT (
    DOK VARCHAR(32765),
    KON INTEGER)
AS
declare variable c integer;
begin
  if (dok is null) then
    dok = '  ';
  select count(*) from vex_mod
  where kon=:kon and dokmask containing substring(:dok from 1 for 2)
  into :c;
  if (c > 0) then
  begin
    if (char_length(trim(trailing from :dok)) <= 10) then
      insert into vex_job(dokument, kon, data, status, errmsg)
      values(substring(:dok from 1 for 10), :kon, current_timestamp, "ejsIdle", "");
    else
      insert into vex_job(dokument, kon, data, status, errmsg)
      values(substring(:dok from 1 for 10), :kon, current_timestamp, "ejsError",
             "Symbol dokumentu=[" || trim(trailing from substring(:dok from 1 for 8000)) ||
             "] jest d³u¿szy ni¿ 10 znaków kolumny VEX_JOB.DOKUMENT; zadanie zapisano z symbolem obciêtym");
  end
  when any do
  begin
  end
end^

CREATE OR ALTER PROCEDURE PRC_VEX_AUTO_TASK (
    PARAMETR CHAR(10),
    DOKUMENT VARCHAR(32765),
    KON INTEGER)
AS
declare variable c integer;
begin
  select count(*) from mat_cfg
  where parametr=:parametr and wartosc='T'
  into :c;
  if (c > 0) then
    execute procedure prc_vex_dokinsert(:dokument, :kon);
  when any do
  begin
  end
end^

SET TERM ; ^
