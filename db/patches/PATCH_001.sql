CREATE DOMAIN DMN_VEX_JOB_STATE AS VARCHAR(8) CHARACTER SET NONE NOT NULL
CHECK (value in ("ejsIdle", "ejsDone", "ejsSent", "ejsError")) COLLATE NONE;

CREATE TABLE VEX_JOB (
    JOBID      INTEGER NOT NULL,
    DOKUMENT   VARCHAR(10) NOT NULL,
    KON        INTEGER NOT NULL,
    DATA       DATE NOT NULL,
    DATA_GEN   DATE,
    DATA_SENT  DATE,
    STATUS     DMN_VEX_JOB_STATE,
    ERRMSG     VARCHAR(8192) NOT NULL
);

ALTER TABLE VEX_JOB ADD CONSTRAINT UNQ1_VEX_JOB UNIQUE (JOBID, DOKUMENT);

ALTER TABLE VEX_JOB ADD CONSTRAINT PK_VEX_JOB PRIMARY KEY (JOBID);

SET TERM ^ ;

CREATE OR ALTER TRIGGER T_VEX_JOB_BI FOR VEX_JOB
ACTIVE BEFORE INSERT POSITION 0
AS
begin
  if ((new.jobid is null) or (new.jobid = 0)) then
    select max(jobid) + 1 from vex_job into new.jobid;
  if ((new.jobid is null) or (new.jobid = 0)) then
    new.jobid = 1;
end^

CREATE OR ALTER TRIGGER T_VEX_JOB_BIU0 FOR VEX_JOB
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
begin
  if (new.status = 'ejsIdle') then
    new.data = current_timestamp;
  else if (new.status = 'ejsDone') then
    new.data_gen = current_timestamp;
  else if (new.status = 'ejsSent') then
    new.data_sent = current_timestamp;
end^

SET TERM ; ^
