SET TERM ^ ;

CREATE OR ALTER PROCEDURE PRC_VEX_DOKINSERT (
    DOK CHAR(10),
    KON INTEGER)
AS
declare variable c integer;
begin
  select count(*) from vex_mod
  where kon=:kon and :dok like dokmask
  into :c;
  if (c > 0) then
    insert into vex_job(dokument, kon, data, status, errmsg)
    values(:dok, :kon, current_timestamp, "ejsIdle", "");
end^

SET TERM ; ^
