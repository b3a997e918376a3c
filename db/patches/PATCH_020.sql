/* The dashboard shows the jobs of one state newest first, a page at a time,
   and the last delivery: these indexes give a page of the latest jobs of a
   state, and the job sent last, without sorting all the rows the table has
   collected. */

CREATE DESCENDING INDEX IDX_VEX_JOB_STATUS_DESC ON VEX_JOB (STATUS, JOBID);

CREATE DESCENDING INDEX IDX_VEX_JOB_DATA_SENT_DESC ON VEX_JOB (DATA_SENT, JOBID);
