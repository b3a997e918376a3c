/******************************************************************************/

SET TERM ^ ;

CREATE OR ALTER PROCEDURE PRC_VEX_AUTO_TASK (
    PARAMETR CHAR(10),
    DOKUMENT VARCHAR(10),
    KON INTEGER)
AS
declare variable c integer;
begin
  select count(*) from mat_cfg
  where parametr=:parametr and wartosc='T'
  into :c;
  if (c > 0) then
    execute procedure prc_vex_dokinsert(:dokument, :kon);
end^

CREATE OR ALTER TRIGGER T_VEX_MAT_OFE_AI0 FOR MAT_OFE
ACTIVE AFTER INSERT POSITION 0
AS
begin
  execute procedure prc_vex_auto_task('VEX_AT_OFE', new.dokument, new.kon);
end^

CREATE OR ALTER TRIGGER T_VEX_MAT_OEW_AI0 FOR MAT_OEW
ACTIVE AFTER INSERT POSITION 0
AS
begin
  execute procedure prc_vex_auto_task('VEX_AT_OEW', new.dokument, new.kon);
end^

CREATE OR ALTER TRIGGER T_VEX_MAT_DZA_AI0 FOR MAT_DZA
ACTIVE AFTER INSERT POSITION 0
AS
begin
  execute procedure prc_vex_auto_task('VEX_AT_DZA', new.dokument, new.kon);
end^

SET TERM ; ^
