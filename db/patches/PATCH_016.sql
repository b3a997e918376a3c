/* The job views read one state a page at a time in JOBID order: this index
   finds a page without walking the other states' rows, however many jobs
   the table has collected. */

CREATE INDEX IDX_VEX_JOB_STATUS ON VEX_JOB (STATUS, JOBID);
