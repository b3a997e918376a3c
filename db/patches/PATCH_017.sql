/* The job views read one state a page at a time in JOBID order: this index
   finds a page without walking the other states' rows, however many jobs
   the table has collected. The descending index on JOBID answers the
   max(JOBID) with which the insert trigger numbers a new job, so queuing
   does not slow down as the history grows. */

CREATE INDEX IDX_VEX_JOB_STATUS ON VEX_JOB (STATUS, JOBID);

CREATE DESCENDING INDEX IDX_VEX_JOB_JOBID_DESC ON VEX_JOB (JOBID);
