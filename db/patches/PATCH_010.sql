SET TERM ^ ;

CREATE OR ALTER PROCEDURE PRC_VEX_CHECKMOD (
    KON INTEGER)
RETURNS (
    RET CHAR(1))
AS
declare variable c integer;
begin
  select count(*) from vex_mod
  where kon=:kon
  into :c;
  if (c > 0) then
    ret = 'T';
  else
    ret = 'N';
  suspend;
end^

CREATE OR ALTER PROCEDURE PRC_VEX_CHECKMOD_EX (
    KON INTEGER,
    TYP CHAR(2))
RETURNS (
    RET CHAR(1))
AS
declare variable c integer;
begin
  select count(*) from vex_mod
  where kon=:kon and dokmask containing :typ
  into :c;
  if (c > 0) then
    ret = 'T';
  else
    ret = 'N';
  suspend;
end^

SET TERM ; ^
