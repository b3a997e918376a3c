/* One row per delivery attempt of a job, the proof of what went to the
   partner: written as begun before anything is sent and completed after,
   with the destination (never a password), the result, the final reply of
   the partner's server, the Message-ID, the size sent and read back, and
   the SHA-256 and name of the copy kept in ARCHIVE/ of the data folder.
   A row still begun after its run has ended was cut short between the send
   and its result: the documents may have arrived twice. */

CREATE GENERATOR GEN_VEX_ATTEMPT;

CREATE TABLE VEX_ATTEMPT (
    ATTEMPTID   INTEGER NOT NULL,
    JOBID       INTEGER NOT NULL,
    DOKUMENT    VARCHAR(10) DEFAULT '' NOT NULL,
    ATTEMPT     INTEGER NOT NULL,
    KIND        VARCHAR(8) NOT NULL,
    STARTED     DATE NOT NULL,
    FINISHED    DATE,
    RESULT      VARCHAR(12) DEFAULT 'begun' NOT NULL,
    DESTINATION VARCHAR(1000) DEFAULT '' NOT NULL,
    REPLY       VARCHAR(1000) DEFAULT '' NOT NULL,
    ERRMSG      VARCHAR(2000) DEFAULT '' NOT NULL,
    MESSAGEID   VARCHAR(250) DEFAULT '' NOT NULL,
    BYTES       DOUBLE PRECISION DEFAULT 0 NOT NULL,
    REMOTE_SIZE DOUBLE PRECISION,
    SHA256      VARCHAR(64) DEFAULT '' NOT NULL,
    KEPT_COPY   VARCHAR(100) DEFAULT '' NOT NULL
);

ALTER TABLE VEX_ATTEMPT ADD CONSTRAINT PK_VEX_ATTEMPT PRIMARY KEY (ATTEMPTID);

CREATE INDEX IDX_VEX_ATTEMPT_JOB ON VEX_ATTEMPT (JOBID, ATTEMPTID);
