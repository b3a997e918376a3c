/******************************************************************************/

SET TERM ^ ;

CREATE OR ALTER PROCEDURE PRC_VEX_DOKINSERT (
    DOK VARCHAR(10),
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
    insert into vex_job(dokument, kon, data, status, errmsg)
    values(:dok, :kon, current_timestamp, "ejsIdle", "");
end^

SET TERM ; ^
