/******************************************************************************/

SET TERM ^ ;

CREATE OR ALTER TRIGGER T_VEX_MAT_OFE_AI0 FOR MAT_OFE
ACTIVE AFTER INSERT POSITION 200
AS
begin
  execute procedure prc_vex_auto_task('VEX_AT_OFE', new.dokument, new.kon);
end^

CREATE OR ALTER TRIGGER T_VEX_MAT_OEW_AI0 FOR MAT_OEW
ACTIVE AFTER INSERT POSITION 200
AS
begin
  execute procedure prc_vex_auto_task('VEX_AT_OEW', new.dokument, new.kon);
end^

CREATE OR ALTER TRIGGER T_VEX_MAT_DZA_AI0 FOR MAT_DZA
ACTIVE AFTER INSERT POSITION 200
AS
begin
  execute procedure prc_vex_auto_task('VEX_AT_DZA', new.dokument, new.kon);
end^

SET TERM ; ^
