/* A worker on any computer hears of new and re-queued jobs at once, and one
   worker at a time runs jobs: the lease row names it and its last heartbeat. */

CREATE TABLE VEX_WORKER (
    ID     INTEGER NOT NULL,
    OWNER  VARCHAR(100) DEFAULT '' NOT NULL,
    HOST   VARCHAR(100) DEFAULT '' NOT NULL,
    BEAT   DATE
);

ALTER TABLE VEX_WORKER ADD CONSTRAINT PK_VEX_WORKER PRIMARY KEY (ID);

INSERT INTO VEX_WORKER (ID, OWNER, HOST, BEAT) VALUES (1, '', '', NULL);

SET TERM ^ ;

CREATE OR ALTER TRIGGER VEX_JOB_AI_EVENT FOR VEX_JOB
ACTIVE AFTER INSERT POSITION 10
AS
begin
  post_event 'VEX_JOB_NEW';
end^

CREATE OR ALTER TRIGGER VEX_JOB_AU_EVENT FOR VEX_JOB
ACTIVE AFTER UPDATE POSITION 10
AS
begin
  if (new.status = 'ejsIdle' and old.status <> 'ejsIdle') then
    post_event 'VEX_JOB_NEW';
end^

SET TERM ; ^
