/******************************************************************************/

SET TERM ^ ;

CREATE OR ALTER TRIGGER T_VEX_MOD_BI FOR VEX_MOD
ACTIVE BEFORE INSERT POSITION 0
AS
begin
  if ((new.modid is null) or (new.modid = 0)) then
    select max(modid) + 1 from vex_mod into new.modid;
  if ((new.modid is null) or (new.modid = 0)) then
    new.modid = 1;
end^

SET TERM ; ^
