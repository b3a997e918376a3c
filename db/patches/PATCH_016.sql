/* A delivery that failed for a passing reason is tried again later: the
   failed delivery attempts of the job so far and the earliest time of the
   next one (null when none is due). A write-back that only records another
   failed attempt leaves DATA_GEN as it was: nothing was generated again. */

ALTER TABLE VEX_JOB ADD ATTEMPTS INTEGER DEFAULT 0 NOT NULL;

ALTER TABLE VEX_JOB ADD NEXT_TRY DATE;

SET TERM ^ ;

CREATE OR ALTER TRIGGER T_VEX_JOB_BIU0 FOR VEX_JOB
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
begin
  if (new.status = 'ejsIdle') then
    new.data = current_timestamp;
  else if (new.status = 'ejsDone') then
  begin
    if (inserting or old.status <> 'ejsDone' or new.attempts = old.attempts) then
      new.data_gen = current_timestamp;
  end
  else if (new.status = 'ejsSent') then
    new.data_sent = current_timestamp;
end^

SET TERM ; ^
